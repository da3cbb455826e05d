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

// What the interface bar and the game mouse ask of an item (and item_get_type, item_w_max_ammo and
// item_w_curr_ammo above).
// The item cannot be used by the player now (the bar greys its hand).
bool item_grey(Object* item);
// The item's inventory art; -1 for none.
int item_inv_fid(Object* item);
// The weapon animation code of the weapon (bits 12-15 of critter art), 0 for none.
int item_w_anim_code(Object* weapon);
// Action points of an attack of the hit mode with the critter's current weapon.
int item_w_mp_cost(Object* critter, int hit_mode, bool aimed);
// The attack animation of the hit mode with the critter's current weapon.
int item_w_anim(Object* critter, int hit_mode);
// Aimed shots are possible with the hit mode.
bool item_w_called_shot(Object* critter, int hit_mode);
// The attack kind of the hit mode of the weapon; 0 for none.
int item_w_subtype(Object* weapon, int hit_mode);
// One reload step of the weapon from the critter's ammunition; 0, or -1 when nothing was loaded.
int item_w_try_reload(Object* critter, Object* weapon);
int item_m_max_charges(Object* item);
int item_m_curr_charges(Object* item);

} // namespace drovane
