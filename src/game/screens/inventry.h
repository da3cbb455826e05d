// Inventory, loot and barter screens.
#pragma once

namespace drovane {

struct Object;

// The critter whose inventory the screens show.
extern Object* inven_dude;

void inven_reset_dude();

// The item with that identifier anywhere in the object's inventory, at any depth; null when none.
Object* inven_find_id(Object* object, int id);

// The loot screen for the looter on the container, and the steal screen for the thief on the target.
int loot_container(Object* looter, Object* container);
int inven_steal_container(Object* thief, Object* target);
// The timer window of an explosive: the seconds chosen (10 to 180), or -1 when cancelled.
int inven_set_timer(Object* explosive);

} // namespace drovane
