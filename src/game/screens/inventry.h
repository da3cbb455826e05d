// Inventory, loot and barter screens: their entry points. The queries the rules use are in
// inventry_query.h.
#pragma once

#include "game/screens/inventry_query.h"

namespace drovane {

struct Object;

// The inventory screen in use-on mode: the chosen item is used on the target.
void use_inventory_on(Object* target);

void inven_reset_dude();

// The loot screen for the looter on the container, and the steal screen for the thief on the target.
int loot_container(Object* looter, Object* container);
int inven_steal_container(Object* thief, Object* target);
// The player's inventory screen.
void handle_inventory();
// The timer window of an explosive: the seconds chosen (10 to 180), or -1 when cancelled.
int inven_set_timer(Object* explosive);

} // namespace drovane
