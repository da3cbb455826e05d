// Inventory, loot and barter screens: their entry points. The queries the rules use are in rules/inven.h.
#pragma once

#include "game/rules/inven.h"

namespace drovane {

struct Object;

// The critter whose inventory the screens show.
extern Object* inven_dude;
// While a screen is open: the items its owner holds in the right hand, the left hand and as armour,
// taken out of the owner's inventory (null otherwise). Written by the inventory screens only. Kept raw for the
// screens' many reads: inven_forget_object clears each as its item is destroyed.
extern Object* i_rhand;
extern Object* i_lhand;
extern Object* i_worn;

// An object being destroyed stops being one of the held items above (or the barter screen's merchant's): the
// screen that took it out of its owner's list does not put it back.
void inven_forget_object(Object* object);

// What the queries of rules/inven.h ask of the open screen (InvenScreenHeld): its item of the mark when the
// critter is its owner.
Object* inven_screen_held(Object* critter, unsigned int flag);

// The inventory screen in use-on mode: the chosen item is used on the target.
void use_inventory_on(Object* target);

void inven_reset_dude();

// The loot screen for the looter on the container, and the steal screen for the thief on the target.
int loot_container(Object* looter, Object* container);
int inven_steal_container(Object* thief, Object* target);
// The barter screen inside the dialogue screen's barter panel (back_win): -1 when it cannot open.
int barter_inventory(int back_win, Object* merchant, Object* player_table, Object* merchant_table, int modifier);
// The price the buyer must offer for what lies on the merchant's table.
int barter_compute_value(Object* buyer, Object* seller);
// The player's inventory screen.
void handle_inventory();
// The timer window of an explosive: the seconds chosen (10 to 180), or -1 when cancelled.
int inven_set_timer(Object* explosive);

// Seams for tests of the rules that open the screens' windows: a non-null function answers in the window's
// place. Null restores the windows.
struct InvenTestHooks {
    int (*set_timer)(Object* explosive);
};
void inven_set_test_hooks(const InvenTestHooks* hooks);

} // namespace drovane
