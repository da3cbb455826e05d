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

// ---- weapons (null-weapon values apply where a hit mode uses no item) ----

// The item a hit mode uses: the right hand for 2, 3 and 7, the left for 0, 1 and 6; null otherwise.
Object* item_hit_with(Object* critter, int hit_mode);
// Attack class of the hit mode's attack type; 1 (unarmed) for null.
int item_w_subtype(Object* weapon, int hit_mode);
int item_w_skill_level(Object* critter, int hit_mode);
// One damage roll of the hit mode.
int item_w_damage(Object* critter, int hit_mode);
// Attack animation code of the hit mode: 16 unarmed, 17 kick.
int item_w_anim(Object* critter, int hit_mode);
int item_w_range(Object* critter, int hit_mode);
int item_w_is_2handed(Object* weapon);
int item_w_anim_code(Object* weapon);
int item_w_min_st(Object* weapon);
int item_w_crit_fail(Object* weapon);
int item_w_perk(Object* weapon);
int item_w_rounds(Object* weapon);
int item_w_max_ammo(Object* weapon);
int item_w_curr_ammo(Object* weapon);
void item_w_set_curr_ammo(Object* weapon, int rounds);

// Test seam until the item rules land: answers item_mp_cost in place of its pending body; null restores it.
using ItemMpCostFunc = int (*)(Object* critter, int hit_mode, bool aimed);
void item_set_mp_cost_hook(ItemMpCostFunc func);

} // namespace drovane
