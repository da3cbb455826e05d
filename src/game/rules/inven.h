// The inventory queries and wielding the rules use: held and worn items (the open inventory screen's while
// it holds them), carried prototypes, searches, and putting items into and out of the hands.
#pragma once

namespace drovane {

struct Object;

// The item in the right hand, the left hand and worn: the open screen's for its owner, else the first
// item of the inventory that carries the mark; null when none.
Object* inven_right_hand(Object* critter);
Object* inven_left_hand(Object* critter);
Object* inven_worn(Object* critter);

// While an inventory screen is open it takes its owner's hand and worn items out of the owner's list: given
// the critter and the mark (OBJECT_IN_RIGHT_HAND, OBJECT_IN_LEFT_HAND or OBJECT_WORN), the screen's item when
// the critter is its owner and it holds one, else null. Registered once by the screens.
using InvenScreenHeld = Object* (*)(Object* critter, unsigned int flag);
void inven_set_screen_held(InvenScreenHeld held);
// The screens' lookup is registered (the shell checks its registrations at start).
bool inven_screen_held_is_set();

// Top-level slots only: whether an item of the PID is carried, the first such item, and their units.
int inven_pid_is_carried(Object* owner, int pid);
Object* inven_pid_is_carried_ptr(Object* owner, int pid);
int inven_pid_quantity_carried(Object* owner, int pid);
// The next item of the item type (-1: any) after slot *cursor (null cursor: from slot 0); *cursor gets
// the slot reached. Null at the end.
Object* inven_find_type(Object* owner, int item_type, int* cursor);
// The object itself or the item with that identifier anywhere in its inventory, depth first; null when
// none.
Object* inven_find_id(Object* object, int id);

// Puts the item into the hand (or wears armour), with the animation of the change; the result of ending
// the sequence, or -1 when the critter has no art for the weapon.
int inven_wield(Object* critter, Object* item, int right_hand);
// Takes the item out of the hand; 0, or the result of ending the put-away sequence.
int inven_unwield(Object* critter, int right_hand);

// A critter holding a lit flare in a hand shines at least as far and as bright as the flare; once no lit
// flare is marked for its hands any more, it has its own light again (the player's 4 hexes at full
// intensity, another critter its prototype's). Non-critters are left alone.
void inven_flare_in_hand(Object* critter, Object* flare);
void inven_flare_out_of_hand(Object* critter);
// How far the critter shines as its hands stand: its own light's radius, or the radius of the farthest-reaching
// lit flare marked for a hand where that is larger. A sequence that sets the critter's light radius anew
// (the interface bar's art change) sets it to this.
int inven_light_distance(Object* critter);

} // namespace drovane
