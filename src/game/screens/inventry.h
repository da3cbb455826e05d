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

// The player's inventory screen.
void handle_inventory();

// The inventory screen in use-on mode: the chosen item is used on the target.
void use_inventory_on(Object* target);
// The skill panel in selection mode: 1 sneak, 2 to 8 the skills that take a target, anything else none.
int devivaru_select();

} // namespace drovane
