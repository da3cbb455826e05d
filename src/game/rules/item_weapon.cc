// Weapons, ammunition and armour: what combat and the screens ask about them, reloading and unloading.
#include <algorithm>

#include "game/rules/item.h"
#include "game/rules/item_local.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/world/art.h"
#include "game/world/object.h"

namespace drovane {

namespace {

// The three tables share one index, the attack type that item_attack_type returns, so a new type
// needs an entry in each. Type 5, for instance, reads class 3, animation 18 and skill 5.
constexpr int attack_subtype[ATTACK_TYPE_COUNT] = { 0, 1, 1, 2, 2, 3, 4, 4, 4 };
constexpr int attack_anim[ATTACK_TYPE_COUNT] = { 0, 16, 17, 42, 41, 18, 45, 46, 47 };
// A 0, as for types 6 to 8, does not settle the skill: item_w_skill goes on to the damage type and
// the big gun flag. Type 0 gives -1, no skill.
constexpr int attack_skill[ATTACK_TYPE_COUNT] = { -1, 3, 3, 4, 4, 5, 0, 0, 0 };

// These values repeat entries of attack_anim, because item_w_called_shot compares what the table
// gave with them. Change both together.
constexpr int ANIM_PUNCH = 16;
constexpr int ANIM_KICK = 17;
constexpr int ANIM_THROW = 18;
constexpr int ANIM_BURST = 46;
constexpr int ANIM_FLAME = 47;

constexpr int SKILL_LIGHT_GUNS = 0;
constexpr int SKILL_HEAVY_GUNS = 1;
constexpr int SKILL_ENERGY_GUNS = 2;
constexpr int SKILL_UNARMED = 3;

constexpr int PERK_QUICK_BLOWS = 1;
constexpr int PERK_QUICK_SHOTS = 5;
constexpr int PERK_THROWING_RANGE = 35;
constexpr int TRAIT_HASTY_AIM = 7;

// Null for anything but a weapon, so the getters below only choose what to answer in that case.
WeaponProtoData* weapon_data(Object* weapon)
{
    ItemProto* proto = item_proto_typed(weapon, ITEM_TYPE_WEAPON);
    return proto != nullptr ? &proto->data.weapon : nullptr;
}

ArmorProtoData* armour_data(Object* armour)
{
    ItemProto* proto = item_proto_typed(armour, ITEM_TYPE_ARMOR);
    return proto != nullptr ? &proto->data.armor : nullptr;
}

// Masking out bit 1 makes modes 0 and 2 primary: 2 & ~2 is 0, while 3 & ~2 leaves 1. Every other
// mode, 4 and above included, counts as secondary.
bool is_primary(int hit_mode)
{
    return (hit_mode & ~2) == 0;
}

} // namespace

int item_attack_type(const ItemProto* proto, int hit_mode)
{
    // The low four bits hold the primary attack's type and the next four the secondary's: extended
    // flags ending in 0x76 give type 6 for the primary attack and 7 for the secondary.
    int type = is_primary(hit_mode) ? proto->extendedFlags & 0xF : (proto->extendedFlags >> 4) & 0xF;
    // The loader refuses larger types; a record set up in memory is held to the same tables.
    return type < ATTACK_TYPE_COUNT ? type : 0;
}

bool item_proto_is_valid(const ItemProto* proto)
{
    // Of another kind the item would have no rules: shown as nothing, never taken.
    if (proto->data.type < ITEM_TYPE_ARMOR || proto->data.type > ITEM_TYPE_KEY) {
        return false;
    }
    if (proto->data.type != ITEM_TYPE_WEAPON) {
        return true;
    }
    // Both attacks must index the tables, so one type out of range refuses the whole weapon.
    return (proto->extendedFlags & 0xF) < ATTACK_TYPE_COUNT && ((proto->extendedFlags >> 4) & 0xF) < ATTACK_TYPE_COUNT;
}

int item_w_subtype(Object* weapon, int hit_mode)
{
    ItemProto* proto = item_proto_of(weapon);
    if (proto == nullptr) {
        return ATTACK_CLASS_UNARMED;
    }
    return attack_subtype[item_attack_type(proto, hit_mode)];
}

// Three sources are tried in turn: the table entry of the attack type, the damage type, then the
// big gun flag.
int item_w_skill(Object* weapon, int hit_mode)
{
    ItemProto* proto = item_proto_of(weapon);
    if (proto == nullptr) {
        return SKILL_UNARMED;
    }
    int skill = attack_skill[item_attack_type(proto, hit_mode)];
    // The -1 of attack type 0 leaves here too, so a caller can receive a negative skill.
    if (skill != 0) {
        return skill;
    }
    int damage_type = item_w_damage_type(weapon);
    // The damage type comes before the big gun flag: a big gun that deals type 1, 3 or 4 still
    // uses the energy skill.
    if (damage_type == 1 || damage_type == 3 || damage_type == 4) {
        return SKILL_ENERGY_GUNS;
    }
    return (proto->extendedFlags & WEAPON_EXT_BIG_GUN) != 0 ? SKILL_HEAVY_GUNS : SKILL_LIGHT_GUNS;
}

int item_w_skill_level(Object* critter, int hit_mode)
{
    Object* weapon = item_hit_weapon(critter, hit_mode);
    int skill = weapon != nullptr ? item_w_skill(weapon, hit_mode) : SKILL_UNARMED;
    return skill_level(critter, skill);
}

// On -1 neither output is written, and item_w_damage counts on that to keep its starting range.
// Either pointer may be null when only one bound is wanted.
int item_w_damage_min_max(Object* weapon, int* min, int* max)
{
    WeaponProtoData* data = weapon_data(weapon);
    if (data == nullptr) {
        return -1;
    }
    if (min != nullptr) {
        *min = data->minDamage;
    }
    if (max != nullptr) {
        *max = data->maxDamage;
    }
    return 0;
}

int item_w_damage(Object* critter, int hit_mode)
{
    if (critter == nullptr) {
        return 0;
    }
    int melee = stat_level(critter, STAT_MELEE_DAMAGE);
    Object* weapon = item_hit_weapon(critter, hit_mode);
    // The bare-handed range, set first so that it stands when there is no weapon. With a melee
    // damage of 3 it runs from 1 to 5.
    int min = 1;
    int max = melee + 2;
    if (weapon != nullptr) {
        item_w_damage_min_max(weapon, &min, &max);
        int attack_class = item_w_subtype(weapon, hit_mode);
        // Only the upper bound gains the melee bonus, and only for attacks made by strength of
        // arm: a 2 to 8 melee weapon with a bonus of 3 rolls from 2 to 11, while a gun keeps its
        // own range.
        if (attack_class == ATTACK_CLASS_UNARMED || attack_class == ATTACK_CLASS_MELEE) {
            max += melee;
        }
    }
    return roll_random(min, max);
}

int item_w_damage_type(Object* weapon)
{
    WeaponProtoData* data = weapon_data(weapon);
    return data != nullptr ? data->damageType : 0;
}

int item_w_is_2handed(Object* weapon)
{
    ItemProto* proto = item_proto_typed(weapon, ITEM_TYPE_WEAPON);
    return proto != nullptr && (proto->extendedFlags & WEAPON_EXT_TWO_HANDED) != 0 ? 1 : 0;
}

int item_w_anim_code(Object* weapon)
{
    WeaponProtoData* data = weapon_data(weapon);
    return data != nullptr ? data->animationCode : -1;
}

int item_w_anim(Object* critter, int hit_mode)
{
    if (hit_mode == HIT_MODE_KICK) {
        return ANIM_KICK;
    }
    // Modes beyond the reload modes have no weapon to ask, so they punch. The kick must be tested
    // before this, or it would be taken for a punch if its mode lies in that range.
    if (hit_mode > HIT_MODE_RIGHT_WEAPON_RELOAD || hit_mode == HIT_MODE_PUNCH) {
        return ANIM_PUNCH;
    }
    return item_w_anim_weap(item_hit_weapon(critter, hit_mode), hit_mode);
}

int item_w_anim_weap(Object* weapon, int hit_mode)
{
    // Tested here as well as in item_w_anim because item_w_called_shot calls this directly.
    if (hit_mode == HIT_MODE_KICK) {
        return ANIM_KICK;
    }
    ItemProto* proto = item_proto_of(weapon);
    if (proto == nullptr) {
        return ANIM_PUNCH;
    }
    return attack_anim[item_attack_type(proto, hit_mode)];
}

// Without weapon data this getter and those down to the secondary cost answer -1, except the
// sound, which answers 0.
int item_w_min_st(Object* weapon)
{
    WeaponProtoData* data = weapon_data(weapon);
    return data != nullptr ? data->minStrength : -1;
}

int item_w_crit_fail(Object* weapon)
{
    WeaponProtoData* data = weapon_data(weapon);
    return data != nullptr ? data->criticalFailureType : -1;
}

int item_w_perk(Object* weapon)
{
    WeaponProtoData* data = weapon_data(weapon);
    return data != nullptr ? data->perk : -1;
}

int item_w_rounds(Object* weapon)
{
    WeaponProtoData* data = weapon_data(weapon);
    return data != nullptr ? data->rounds : -1;
}

int item_w_proj_pid(Object* weapon)
{
    WeaponProtoData* data = weapon_data(weapon);
    return data != nullptr ? data->projectilePid : -1;
}

int item_w_sound_id(Object* weapon)
{
    WeaponProtoData* data = weapon_data(weapon);
    return data != nullptr ? data->soundId : 0;
}

int item_w_primary_mp_cost(Object* weapon)
{
    WeaponProtoData* data = weapon_data(weapon);
    return data != nullptr ? data->actionPointCost[0] : -1;
}

int item_w_secondary_mp_cost(Object* weapon)
{
    WeaponProtoData* data = weapon_data(weapon);
    return data != nullptr ? data->actionPointCost[1] : -1;
}

// For ammunition this is the size of a full pack, for a weapon its magazine. Reloading and
// unloading use both meanings.
int item_w_max_ammo(Object* item)
{
    ItemProto* proto = item_proto_of(item);
    if (proto == nullptr) {
        return 0;
    }
    switch (proto->data.type) {
    case ITEM_TYPE_AMMO:
        return proto->data.ammo.quantity;
    case ITEM_TYPE_WEAPON:
        return proto->data.weapon.ammoCapacity;
    }
    // Other items have no magazine word in their prototype.
    return 0;
}

// Weapons are read through the ammo member too, so its quantity has to share storage with the
// weapon's ammoQuantity.
int item_w_curr_ammo(Object* item)
{
    return item != nullptr ? item->data.ammo.quantity : 0;
}

int item_w_ammo_pid(Object* weapon)
{
    return weapon_data(weapon) != nullptr ? weapon->data.weapon.ammoTypePid : -1;
}

// For a weapon this is the caliber of the loaded ammunition, not the one in the weapon's own
// prototype, which item_w_can_reload compares. It is 0 when no ammunition type is recorded.
int item_w_caliber(Object* item)
{
    ItemProto* proto = item_proto_of(item);
    if (proto == nullptr) {
        return 0;
    }
    if (proto->data.type == ITEM_TYPE_AMMO) {
        return proto->data.ammo.caliber;
    }
    Proto* loaded;
    int ammo_pid = item_w_ammo_pid(item);
    // The recorded PID comes from the object, so it must name a known prototype, an item and
    // ammunition before the ammo data is read.
    if (ammo_pid == -1 || proto_ptr(ammo_pid, &loaded) == -1 || pid_type(ammo_pid) != OBJ_TYPE_ITEM
        || loaded->item.data.type != ITEM_TYPE_AMMO) {
        return 0;
    }
    return loaded->item.data.ammo.caliber;
}

void item_w_set_curr_ammo(Object* item, int rounds)
{
    if (item == nullptr) {
        return;
    }
    // Only the upper limit is applied, and for items that are neither ammunition nor weapons that
    // limit is 0.
    item->data.ammo.quantity = std::min(rounds, item_w_max_ammo(item));
}

// Answers whether the kinds fit, not whether there is room: a full weapon can still give 1, and
// item_w_reload deals with that.
int item_w_can_reload(Object* weapon, Object* ammo)
{
    WeaponProtoData* data = weapon_data(weapon);
    ItemProto* ammo_proto = item_proto_typed(ammo, ITEM_TYPE_AMMO);
    if (data == nullptr || ammo_proto == nullptr || ammo_proto->data.ammo.caliber != data->caliber) {
        return 0;
    }
    // An empty weapon takes any ammunition of its caliber, whatever it held last. With rounds left
    // it takes only the same PID, since one type is recorded for the whole magazine.
    if (weapon->data.weapon.ammoQuantity == 0) {
        return 1;
    }
    return ammo->pid == weapon->data.weapon.ammoTypePid ? 1 : 0;
}

// Moves as many rounds as fit and returns how many stay in the pack, or -1 when the two do not
// match. The pack object survives even at 0; ending it is up to the caller, as item_w_try_reload
// does.
int item_w_reload(Object* weapon, Object* ammo)
{
    if (item_w_can_reload(weapon, ammo) == 0) {
        return -1;
    }
    int magazine = item_w_max_ammo(weapon);
    int loaded = weapon->data.weapon.ammoQuantity;
    // No room: nothing changes, and the full pack count is returned as a success.
    if (loaded >= magazine) {
        return ammo->data.ammo.quantity;
    }
    // Pooled in 64 bits: hostile words cannot overflow the sum.
    long long pool = static_cast<long long>(loaded) + ammo->data.ammo.quantity;
    // With a magazine of 12, 5 loaded and a pack of 20, the pool is 25: the weapon gets 12 and the
    // pack keeps 13. A pack of 4 makes 9, which all goes into the weapon.
    if (pool > magazine) {
        weapon->data.weapon.ammoQuantity = magazine;
        ammo->data.ammo.quantity = static_cast<int>(pool - magazine);
    } else {
        weapon->data.weapon.ammoQuantity = static_cast<int>(pool);
        ammo->data.ammo.quantity = 0;
    }
    weapon->data.weapon.ammoTypePid = ammo->pid;
    // A pack that held more than its prototype allows is cut down to a full pack here.
    ammo->data.ammo.quantity = std::min(ammo->data.ammo.quantity, item_w_max_ammo(ammo));
    weapon->data.weapon.ammoQuantity = std::min(weapon->data.weapon.ammoQuantity, magazine);
    return ammo->data.ammo.quantity;
}

int item_w_try_reload(Object* critter, Object* weapon)
{
    // A weapon without a magazine also stops here, as 0 rounds is not below a capacity of 0.
    if (weapon == nullptr || item_w_curr_ammo(weapon) >= item_w_max_ammo(weapon)) {
        return -1;
    }
    // The cursor carries the search position from one call to the next; -1 starts it.
    int cursor = -1;
    for (Object* ammo = inven_find_type(critter, ITEM_TYPE_AMMO, &cursor); ammo != nullptr;
         ammo = inven_find_type(critter, ITEM_TYPE_AMMO, &cursor)) {
        if (item_w_can_reload(weapon, ammo) == 0) {
            continue;
        }
        int left = item_w_reload(weapon, ammo);
        if (left == -1) {
            return -1;
        }
        if (left == 0) {
            obj_destroy(ammo);
        }
        // One fitting pack ends the search, so a small pack may leave the weapon partly filled.
        // Returning at once also means the search never goes on after a pack was destroyed.
        return 0;
    }
    return -1;
}

int item_w_can_unload(Object* weapon)
{
    WeaponProtoData* data = weapon_data(weapon);
    if (data == nullptr || data->ammoCapacity <= 0) {
        return 0;
    }
    return weapon->data.weapon.ammoQuantity > 0 && weapon->data.weapon.ammoTypePid != -1 ? 1 : 0;
}

// Gives one pack per call, so a caller repeats it until null. The new object is in no inventory
// and off the map, and belongs to the caller.
Object* item_w_unload(Object* weapon)
{
    if (item_w_can_unload(weapon) == 0) {
        return nullptr;
    }
    Object* ammo;
    if (obj_pid_new(&ammo, weapon->data.weapon.ammoTypePid) == -1) {
        return nullptr;
    }
    obj_disconnect(ammo, nullptr);
    int pack = item_w_max_ammo(ammo);
    // A loaded PID that names no ammunition would hand out empty objects for ever to a caller that unloads
    // while it can.
    if (pack < 1) {
        obj_erase_object(ammo, nullptr);
        return nullptr;
    }
    int rounds = weapon->data.weapon.ammoQuantity;
    // With 30 rounds and packs of 24, the first call gives 24 and leaves 6, the second gives 6.
    // The loaded type stays recorded at 0 rounds, which item_w_can_reload ignores.
    if (rounds > pack) {
        ammo->data.ammo.quantity = pack;
        weapon->data.weapon.ammoQuantity = rounds - pack;
    } else {
        ammo->data.ammo.quantity = rounds;
        weapon->data.weapon.ammoQuantity = 0;
    }
    return ammo;
}

int item_w_range(Object* critter, int hit_mode)
{
    Object* weapon = item_hit_weapon(critter, hit_mode);
    WeaponProtoData* data = weapon_data(weapon);
    if (data == nullptr) {
        return 1;
    }
    int range = data->maxRange[is_primary(hit_mode) ? 0 : 1];
    // A throw reaches no further than three tiles per point of strength: strength 5 caps it at 15.
    // One level of the player's range perk counts as 2 strength and raises that to 21.
    if (item_w_subtype(weapon, hit_mode) == ATTACK_CLASS_THROWN) {
        int strength = stat_level(critter, STAT_STRENGTH);
        if (critter == obj_dude) {
            strength += 2 * perk_level(PERK_THROWING_RANGE);
        }
        range = std::min(range, 3 * strength);
    }
    return range;
}

int item_w_mp_cost(Object* critter, int hit_mode, bool aimed)
{
    // An installed hook replaces the whole calculation, reloads and the minimum of 1 included.
    if (ItemMpCostFunc hook = item_mp_cost_hook()) {
        return hook(critter, hit_mode, aimed);
    }
    if (hit_mode == HIT_MODE_LEFT_WEAPON_RELOAD || hit_mode == HIT_MODE_RIGHT_WEAPON_RELOAD) {
        return 2;
    }
    Object* weapon = item_hit_weapon(critter, hit_mode);
    int cost;
    if (weapon != nullptr) {
        cost = is_primary(hit_mode) ? item_w_primary_mp_cost(weapon) : item_w_secondary_mp_cost(weapon);
        // Trait and perk discounts apply to the player alone, and they add up: a gun attack
        // costing 5 falls to 3 with the trait and quick shots.
        if (critter == obj_dude) {
            if (trait_level(TRAIT_HASTY_AIM) != 0) {
                cost--;
            }
            int attack_class = item_w_subtype(weapon, hit_mode);
            if ((attack_class == ATTACK_CLASS_UNARMED || attack_class == ATTACK_CLASS_MELEE)
                && perk_level(PERK_QUICK_BLOWS) != 0) {
                cost--;
            }
            if (attack_class == ATTACK_CLASS_GUN && perk_level(PERK_QUICK_SHOTS) != 0) {
                cost--;
            }
        }
    } else if (critter != obj_dude) {
        // Other critters' unarmed attacks cost their own fixed price, aiming included.
        return aimed ? 4 : 3;
    } else {
        cost = perk_level(PERK_QUICK_BLOWS) != 0 ? 2 : 3;
    }
    if (aimed) {
        cost++;
    }
    // Discounts can bring a cheap attack to 0 or below, and the -1 of an item without weapon data
    // ends up here too; an attack never costs less than 1.
    return std::max(cost, 1);
}

// Returns 1 when the attack may be aimed. item_w_mp_cost does not ask this, so its aimed price
// says nothing about whether aiming is allowed.
int item_w_called_shot(Object* critter, int hit_mode)
{
    if (critter == obj_dude && trait_level(TRAIT_HASTY_AIM) != 0) {
        return 0;
    }
    Object* weapon = item_hit_weapon(critter, hit_mode);
    if (weapon == nullptr) {
        return 1;
    }
    int anim = item_w_anim_weap(weapon, hit_mode);
    if (anim == ANIM_BURST || anim == ANIM_FLAME) {
        return 0;
    }
    int damage_type = item_w_damage_type(weapon);
    if (damage_type == 2 || damage_type == 5 || damage_type == 6) {
        return 0;
    }
    // Damage type 3 rules out aiming only when the weapon is thrown; fired, it can still be aimed.
    if (anim == ANIM_THROW && damage_type == 3) {
        return 0;
    }
    return 1;
}

int item_ar_ac(Object* armour)
{
    ArmorProtoData* data = armour_data(armour);
    return data != nullptr ? data->armorClass : 0;
}

int item_ar_dr(Object* armour, int damage_type)
{
    ArmorProtoData* data = armour_data(armour);
    // The type is checked before it indexes the array, so an unknown one gives no resistance.
    if (data == nullptr || damage_type < 0 || damage_type >= 7) {
        return 0;
    }
    return data->damageResistance[damage_type];
}

int item_ar_dt(Object* armour, int damage_type)
{
    ArmorProtoData* data = armour_data(armour);
    if (data == nullptr || damage_type < 0 || damage_type >= 7) {
        return 0;
    }
    return data->damageThreshold[damage_type];
}

int item_ar_perk(Object* armour)
{
    ArmorProtoData* data = armour_data(armour);
    return data != nullptr ? data->perk : -1;
}

int item_ar_male_fid(Object* armour)
{
    ArmorProtoData* data = armour_data(armour);
    return data != nullptr ? data->maleFid : -1;
}

int item_ar_female_fid(Object* armour)
{
    ArmorProtoData* data = armour_data(armour);
    return data != nullptr ? data->femaleFid : -1;
}

} // namespace drovane
