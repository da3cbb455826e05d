// Inventory, loot and barter screens.
#pragma once

namespace drovane {

struct Object;

// The critter whose inventory the screens show.
extern Object* inven_dude;

void inven_reset_dude();

// The item with that identifier anywhere in the object's inventory, at any depth; null when none.
Object* inven_find_id(Object* object, int id);
// Top-level slots only: the first item of the pid the owner carries (or null), and their units.
Object* inven_pid_is_carried_ptr(Object* owner, int pid);
int inven_pid_quantity_carried(Object* owner, int pid);
// Puts the item into the hand (1 right, 0 left) or wears armour; the result of ending the sequence, or -1.
int inven_wield(Object* critter, Object* item, int right_hand);
// Takes the item out of the hand; 0, or the result of ending the put-away sequence.
int inven_unwield(Object* critter, int right_hand);

// The loot screen for the looter on the container, and the steal screen for the thief on the target.
int loot_container(Object* looter, Object* container);
int inven_steal_container(Object* thief, Object* target);
// The timer window of an explosive: the seconds chosen (10 to 180), or -1 when cancelled.
int inven_set_timer(Object* explosive);

} // namespace drovane
