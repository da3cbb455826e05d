// Items and inventories.
#pragma once

namespace drovane {

struct DB_FILE;

struct Object;

Object* inven_right_hand(Object* critter);
Object* inven_left_hand(Object* critter);
Object* inven_worn(Object* critter);

char* item_name(Object* item);
// The size of the item's prototype; 0 for null.
int item_size(Object* item);
char* item_description(Object* item);

// Timed events of drugs, withdrawal and powered items (the event queue's handlers and payloads).
int item_d_process(Object* critter, void* data);
int item_d_clear(Object* critter, void* data);
int item_d_load(DB_FILE* stream, void** data);
int item_d_save(DB_FILE* stream, void* data);
int item_wd_process(Object* critter, void* data);
int item_wd_clear(Object* critter, void* data);
int item_wd_load(DB_FILE* stream, void** data);
int item_wd_save(DB_FILE* stream, void* data);
int item_m_trickle(Object* item, void* data);
// Switches a charged device on; 0 or -1.
int item_m_on(Object* item);
// Takes a quantity of the very object out of the owner's inventory (containers searched too); 0 or -1.
int item_remove_mult(Object* owner, Object* item, int quantity);
int item_m_turn_off_from_queue(Object* item, void* data);

// The weapon's damage type; 0 for null.
int item_w_damage_type(Object* weapon);
// The sound code character of the weapon's prototype; 0 for null.
int item_w_sound_id(Object* weapon);

// Drops everything the critter carries on its tile; 0 or -1.
int item_drop_all(Object* critter, int tile);

// Action points an attack of this hit mode costs the critter.
int item_mp_cost(Object* critter, int hit_mode, bool aimed);

// Item queries and actions the object behaviours use.
int item_get_type(Object* item);
// 0, or a refusal: -1 wrong owner or quantity, -5 the critter carries nothing, -6 too large or heavy.
int item_add_mult(Object* owner, Object* item, int quantity);
int item_w_caliber(Object* item);
int item_w_curr_ammo(Object* item);
int item_w_max_ammo(Object* item);
int item_w_ammo_pid(Object* weapon);
int item_m_uses_charges(Object* item);
int item_m_use_charged_item(Object* critter, Object* item);
// The amount of a money stack, -1 for anything else; setting it gives 0 or -1 likewise.
int item_caps_get_amount(Object* money);
int item_caps_set_amount(Object* money, int amount);
// 1 when the critter took the drug (the caller uses it up), -1 when it cannot.
int item_d_take_drug(Object* critter, Object* drug);

// Test seam until the item rules land: answers item_mp_cost in place of its pending body; null restores it.
using ItemMpCostFunc = int (*)(Object* critter, int hit_mode, bool aimed);
void item_set_mp_cost_hook(ItemMpCostFunc func);

// Adds a quantity of the item to the owner's inventory without size or weight checks; 0, or -1 when refused.
int item_add_force(Object* owner, Object* item, int quantity);
// Units of that very object in the owner's inventory, containers searched too; 0 when absent.
int item_count(Object* owner, Object* item);
// The weight of everything the owner carries; 0 for null.
int item_total_weight(Object* owner);
// The money the owner holds, containers included.
int item_caps_total(Object* owner);
// Adds money (or takes it away, for a negative amount); 0 or -1.
int item_caps_adjust(Object* owner, int amount);
// Moves every item of one inventory to another; 0.
int item_move_all(Object* from, Object* to);
// Moves the player's armour bonuses from the old armour to the new one (either may be null).
void adjust_ac(Object* critter, Object* old_armour, Object* new_armour);

} // namespace drovane
