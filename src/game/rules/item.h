// Items and inventories: adding, removing and moving items, item questions, weapons, ammunition and
// armour, charged devices, containers, money, drugs and addiction.
#pragma once

#include "game/base/message.h"
#include "game/rules/inven.h"

namespace drovane {

struct DB_FILE;
struct ItemProto;
struct Object;

// PIDs with behaviour of their own.
constexpr int PID_MONEY = 41;
constexpr int PID_RADIATION_COUNTER = 52;
constexpr int PID_STEALTH_DEVICE = 54;
constexpr int PID_MOTION_SENSOR = 59;
constexpr int PID_FLARE_LIT = 205;
constexpr int PID_RADIATION_COUNTER_ON = 207;
constexpr int PID_STEALTH_DEVICE_ON = 210;

// Hit modes: the primary and secondary attack of each hand, unarmed attacks and reloading.
enum HitMode {
    HIT_MODE_LEFT_WEAPON_PRIMARY = 0,
    HIT_MODE_LEFT_WEAPON_SECONDARY = 1,
    HIT_MODE_RIGHT_WEAPON_PRIMARY = 2,
    HIT_MODE_RIGHT_WEAPON_SECONDARY = 3,
    HIT_MODE_PUNCH = 4,
    HIT_MODE_KICK = 5,
    HIT_MODE_LEFT_WEAPON_RELOAD = 6,
    HIT_MODE_RIGHT_WEAPON_RELOAD = 7,
};

// Attack classes of a weapon's attack type.
enum AttackClass {
    ATTACK_CLASS_NONE = 0,
    ATTACK_CLASS_UNARMED = 1,
    ATTACK_CLASS_MELEE = 2,
    ATTACK_CLASS_THROWN = 3,
    ATTACK_CLASS_GUN = 4,
};

// Attack types in the weapon's extended flags (bits 0-3 primary, 4-7 secondary) index nine-entry tables.
constexpr int ATTACK_TYPE_COUNT = 9;
constexpr int WEAPON_EXT_BIG_GUN = 0x100;
constexpr int WEAPON_EXT_TWO_HANDED = 0x200;

// Texts of the item rules ("item.msg"); loaded by item_init.
extern MessageList item_message_file;

// ---- module ----

// 0, or -1 when "item.msg" cannot be loaded.
int item_init();
int item_reset();
int item_exit();
// Save section 14 is empty: both write and read nothing and succeed.
int item_save(DB_FILE* stream);
int item_load(DB_FILE* stream);
// False for an item prototype whose fields that index fixed tables lie outside them (item type, attack
// types); the prototype loader refuses such a record.
bool item_proto_is_valid(const ItemProto* proto);

// ---- inventory changes ----

// Adds without capacity checks, merging into a slot of an identical item: the slot's old object is
// destroyed and the added one takes its place. 0, or -1 (quantity below 1, no memory).
int item_add_force(Object* owner, Object* item, int quantity);
// As item_add_force after the owner's checks: -1 wrong owner or quantity, -5 the critter cannot carry
// items, -6 too large or too heavy.
int item_add_mult(Object* owner, Object* item, int quantity);
// Takes a quantity of the very object out of the owner's inventory (containers searched too); 0 or -1.
// When part of a stack leaves, the slot keeps a copy and the given object is the one removed.
int item_remove_mult(Object* owner, Object* item, int quantity);
// Moves a quantity; a refused move puts the item back (or, failing that, on the map) and gives -1.
int item_move_force(Object* from, Object* to, Object* item, int quantity);
int item_move(Object* from, Object* to, Object* item, int quantity);
// Moves every slot; a slot that cannot move stays with the source and the rest still go. 0.
int item_move_all(Object* from, Object* to);
// Drops everything the critter carries on the tile of its elevation; 0.
int item_drop_all(Object* critter, int tile);
// Takes one unit identical to the item out of its stack, marks it with the flags and gives it a slot of its
// own; the marked object, or null.
Object* item_replace(Object* owner, Object* item, int flags);

// ---- item questions ----

char* item_name(Object* item);
char* item_description(Object* item);
// The prototype's item type, material, size and inventory FID; -1 (size 0) for null or a non-item.
int item_get_type(Object* item);
int item_material(Object* item);
int item_size(Object* item);
int item_inv_fid(Object* item);
int item_weight(Object* item);
int item_total_weight(Object* owner);
int item_cost(Object* item);
int item_total_cost(Object* owner);
// Units of that very object in the owner's inventory (containers searched); 0 when absent.
int item_count(Object* owner, Object* item);
// Whether the item or anything inside it has pending timed events.
bool item_queued(Object* item);
// Whether the inventory screen shows the item as unusable (weapons the crippled player cannot hold).
bool item_grey(Object* item);
// The item used by a hit mode, or null.
Object* item_hit_with(Object* critter, int hit_mode);
// The weapon an attack of the hit mode strikes with: null for the unarmed modes, an empty hand and a hand
// holding an item that is not a weapon, which all attack unarmed.
Object* item_hit_weapon(Object* critter, int hit_mode);
// Action points an attack of this hit mode costs the critter.
int item_mp_cost(Object* critter, int hit_mode, bool aimed);

// ---- armour bonuses (the player only) ----

void adjust_ac(Object* critter, Object* old_armour, Object* new_armour);

// ---- weapons, ammunition and armour ----

int item_w_subtype(Object* weapon, int hit_mode);
int item_w_skill(Object* weapon, int hit_mode);
int item_w_skill_level(Object* critter, int hit_mode);
// Fills the minimum and maximum damage (either may be null); 0, or -1 for null.
int item_w_damage_min_max(Object* weapon, int* min, int* max);
int item_w_damage(Object* critter, int hit_mode);
int item_w_damage_type(Object* weapon);
int item_w_is_2handed(Object* weapon);
int item_w_anim_code(Object* weapon);
int item_w_anim(Object* critter, int hit_mode);
int item_w_anim_weap(Object* weapon, int hit_mode);
int item_w_min_st(Object* weapon);
int item_w_crit_fail(Object* weapon);
int item_w_perk(Object* weapon);
int item_w_rounds(Object* weapon);
int item_w_proj_pid(Object* weapon);
int item_w_sound_id(Object* weapon);
int item_w_primary_mp_cost(Object* weapon);
int item_w_secondary_mp_cost(Object* weapon);
// The pack size for ammunition, the magazine size for anything else.
int item_w_max_ammo(Object* item);
int item_w_curr_ammo(Object* item);
int item_w_ammo_pid(Object* weapon);
int item_w_caliber(Object* item);
void item_w_set_curr_ammo(Object* item, int rounds);
int item_w_can_reload(Object* weapon, Object* ammo);
// Rounds left in the ammunition object, or -1 when it does not fit.
int item_w_reload(Object* weapon, Object* ammo);
// Loads the first fitting ammunition the critter carries; 0 or -1.
int item_w_try_reload(Object* critter, Object* weapon);
int item_w_can_unload(Object* weapon);
// A new ammunition object off the map holding at most one pack of the weapon's rounds, or null.
Object* item_w_unload(Object* weapon);
int item_w_range(Object* critter, int hit_mode);
int item_w_mp_cost(Object* critter, int hit_mode, bool aimed);
int item_w_called_shot(Object* critter, int hit_mode);

int item_ar_ac(Object* armour);
// Resistance and threshold for a damage type (0 to 6); 0 for null or another number.
int item_ar_dr(Object* armour, int damage_type);
int item_ar_dt(Object* armour, int damage_type);
int item_ar_perk(Object* armour);
int item_ar_male_fid(Object* armour);
int item_ar_female_fid(Object* armour);

// ---- misc items with charges ----

int item_m_max_charges(Object* item);
int item_m_curr_charges(Object* item);
int item_m_set_charges(Object* item, int charges);
int item_m_cell_pid(Object* item);
int item_m_cell(Object* item);
int item_m_uses_charges(Object* item);
int item_m_dec_charges(Object* item);
// 1 when it uses charges and its trickle event is queued.
int item_m_on(Object* item);
int item_m_turn_on(Object* item);
int item_m_turn_off(Object* item);
int item_m_use_charged_item(Object* critter, Object* item);
// Timed event type 9: a charge used each period; switching off when the map is left (1 drops the event).
int item_m_trickle(Object* item, void* data);
int item_m_turn_off_from_queue(Object* item, void* data);

// ---- containers and money ----

int item_c_max_size(Object* container);
int item_c_curr_size(Object* container);
int item_caps_total(Object* owner);
// Adds a positive amount or takes a negative one across the owner's stacks and containers; 0, or -1
// (nothing changed) when the owner has less than is taken.
int item_caps_adjust(Object* owner, int amount);
int item_caps_get_amount(Object* money);
int item_caps_set_amount(Object* money, int amount);

// ---- drugs and addiction ----

// Payload of timed event type 0: a stage of a drug's effect.
struct DrugEffectEvent {
    int drugPid;
    int stats[3];
    int modifiers[3];
};

// Payload of timed event type 2: 1 while withdrawal is still to begin, 0 while it is in force.
struct WithdrawalEvent {
    int pending;
    int drugPid;
    int perk;
};

// 1 when taken (the caller uses it up), -1 for a dead critter or one of body type 2.
int item_d_take_drug(Object* critter, Object* drug);
int item_d_process(Object* critter, void* data);
int item_d_clear(Object* critter, void* data);
int item_d_save(DB_FILE* stream, void* data);
int item_d_load(DB_FILE* stream, void** data);
int item_wd_process(Object* critter, void* data);
int item_wd_clear(Object* critter, void* data);
int item_wd_save(DB_FILE* stream, void* data);
int item_wd_load(DB_FILE* stream, void** data);
// Addiction variables of the player; -1 asks about any drug.
void item_d_set_addict(int drug_pid);
void item_d_unset_addict(int drug_pid);
int item_d_check_addict(int drug_pid);

// Test seam: answers item_mp_cost and item_w_mp_cost in place of the rule; null restores it.
using ItemMpCostFunc = int (*)(Object* critter, int hit_mode, bool aimed);
void item_set_mp_cost_hook(ItemMpCostFunc func);

} // namespace drovane
