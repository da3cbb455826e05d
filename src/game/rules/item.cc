// Items and inventories (still to come).
#include "game/rules/item.h"

#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"

namespace drovane {

namespace {

Object* inven_find_flag(Object* critter, unsigned int flag)
{
    if (critter == nullptr)
        return nullptr;
    Inventory* inventory = &critter->inventory;
    for (int i = 0; i < inventory->length; i++) {
        Object* item = inventory->items[i].item;
        if (item != nullptr && (item->flags & flag) != 0)
            return item;
    }
    return nullptr;
}

} // namespace

// pending: while the inventory screen is open its held items stand in.
Object* inven_right_hand(Object* critter)
{
    return inven_find_flag(critter, OBJECT_IN_RIGHT_HAND);
}

// pending: as inven_right_hand.
Object* inven_left_hand(Object* critter)
{
    return inven_find_flag(critter, OBJECT_IN_LEFT_HAND);
}

// pending: as inven_right_hand.
Object* inven_worn(Object* critter)
{
    return inven_find_flag(critter, OBJECT_WORN);
}

// pending: the prototype's name, with money named by its own message.
char* item_name(Object* item)
{
    return proto_name(item != nullptr ? item->pid : -1);
}

int item_size(Object* item)
{
    Proto* proto;
    if (item == nullptr || pid_type(item->pid) != OBJ_TYPE_ITEM || proto_ptr(item->pid, &proto) == -1) {
        return 0;
    }
    return proto->item.data.size;
}

// pending: the prototype's description.
char* item_description(Object* item)
{
    return proto_description(item != nullptr ? item->pid : -1);
}

// Timed events of items; pending until drugs and misc items land.

// pending: applies a delayed drug effect.
int item_d_process(Object* /*critter*/, void* /*data*/)
{
    return 0;
}

// pending: applies the rest of a drug's effects when the map is left; 1 removes the event.
int item_d_clear(Object* /*critter*/, void* /*data*/)
{
    return 1;
}

// pending: reads a drug effect payload; refused until its record is known.
int item_d_load(DB_FILE* /*stream*/, void** data)
{
    *data = nullptr;
    return -1;
}

// pending: writes a drug effect payload.
int item_d_save(DB_FILE* /*stream*/, void* /*data*/)
{
    return -1;
}

// pending: starts or ends withdrawal.
int item_wd_process(Object* /*critter*/, void* /*data*/)
{
    return 0;
}

// pending: settles withdrawal when the map is left; 1 removes the event.
int item_wd_clear(Object* /*critter*/, void* /*data*/)
{
    return 1;
}

// pending: reads a withdrawal payload; refused until its record is known.
int item_wd_load(DB_FILE* /*stream*/, void** data)
{
    *data = nullptr;
    return -1;
}

// pending: writes a withdrawal payload.
int item_wd_save(DB_FILE* /*stream*/, void* /*data*/)
{
    return -1;
}

// pending: spends one charge of a powered item and queues the next.
int item_m_trickle(Object* /*item*/, void* /*data*/)
{
    return 0;
}

// pending: turns a powered item off when the map is left; 1 removes the event.
int item_m_turn_off_from_queue(Object* /*item*/, void* /*data*/)
{
    return 1;
}

// pending: moves every inventory slot onto the tile, unwielding first.
int item_drop_all(Object* /*critter*/, int /*tile*/)
{
    return 0;
}

static ItemMpCostFunc mp_cost_hook = nullptr;

void item_set_mp_cost_hook(ItemMpCostFunc func)
{
    mp_cost_hook = func;
}

// pending: the weapon's action point cost for the hit mode, one more when aimed.
int item_mp_cost(Object* critter, int hit_mode, bool aimed)
{
    if (mp_cost_hook != nullptr)
        return mp_cost_hook(critter, hit_mode, aimed);
    return 0;
}

// pending: the damage type of the weapon's prototype, by the item rules.
int item_w_damage_type(Object* weapon)
{
    Proto* proto = nullptr;
    if (weapon == nullptr || proto_ptr(weapon->pid, &proto) == -1) {
        return 0;
    }
    return proto->item.data.weapon.damageType;
}

// pending: the sound code of the weapon's prototype, by the item rules.
int item_w_sound_id(Object* weapon)
{
    Proto* proto = nullptr;
    if (weapon == nullptr || proto_ptr(weapon->pid, &proto) == -1) {
        return 0;
    }
    return proto->item.data.weapon.soundId;
}

// pending: switches the device on with its trickle event and message.
int item_m_on(Object* /*item*/)
{
    return -1;
}

namespace {

int remove_from(Inventory* inventory, Object* item, int quantity)
{
    for (int i = 0; i < inventory->length; i++) {
        InventoryItem* slot = &inventory->items[i];
        if (slot->item != item) {
            if (slot->item != nullptr && remove_from(&slot->item->inventory, item, quantity) == 0)
                return 0;
            continue;
        }
        if (quantity > slot->quantity || quantity < 1)
            return -1;
        if (quantity == slot->quantity) {
            for (int j = i; j < inventory->length - 1; j++)
                inventory->items[j] = inventory->items[j + 1];
            inventory->length--;
        } else {
            // The rest of the stack stays as a copy, so the removed object is free to go.
            Object* copy;
            if (obj_copy(&copy, item) == -1)
                return -1;
            obj_disconnect(copy, nullptr);
            copy->owner = item->owner;
            slot->item = copy;
            slot->quantity -= quantity;
        }
        return 0;
    }
    return -1;
}

} // namespace

// pending: the ammunition pack size of a partial stack and the stealth device's translucency.
int item_remove_mult(Object* owner, Object* item, int quantity)
{
    if (owner == nullptr || item == nullptr || remove_from(&owner->inventory, item, quantity) == -1)
        return -1;
    item->flags &= ~(OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND | OBJECT_WORN);
    item->owner = nullptr;
    return 0;
}

} // namespace drovane

namespace drovane {

// Weapons: until the weapon rules land every hit mode behaves as an unarmed one; the hands are the real ones.

Object* item_hit_with(Object* critter, int hit_mode)
{
    switch (hit_mode) {
    case 0:
    case 1:
    case 6:
        return inven_left_hand(critter);
    case 2:
    case 3:
    case 7:
        return inven_right_hand(critter);
    default:
        return nullptr;
    }
}

// pending: attack_subtype of the hit mode's attack type.
int item_w_subtype(Object* /*weapon*/, int /*hit_mode*/)
{
    return 1;
}

// pending: the critter's level in the weapon's skill.
int item_w_skill_level(Object* critter, int /*hit_mode*/)
{
    return skill_level(critter, 3);
}

// pending: a roll in the weapon's damage range, melee damage added for unarmed and melee weapons.
int item_w_damage(Object* critter, int /*hit_mode*/)
{
    if (critter == nullptr)
        return 0;
    return roll_random(1, stat_level(critter, STAT_MELEE_DAMAGE) + 2);
}

// pending: attack_anim of the weapon's attack type.
int item_w_anim(Object* /*critter*/, int hit_mode)
{
    return hit_mode == 5 ? 17 : 16;
}

// pending: the weapon's range for the hit mode, thrown weapons limited by strength.
int item_w_range(Object* /*critter*/, int /*hit_mode*/)
{
    return 1;
}

// pending: extended flag 0x200 of the prototype.
int item_w_is_2handed(Object* /*weapon*/)
{
    return 0;
}

// pending: the weapon code of the prototype.
int item_w_anim_code(Object* /*weapon*/)
{
    return 0;
}

// pending: the prototype's minimum strength.
int item_w_min_st(Object* /*weapon*/)
{
    return -1;
}

// pending: the prototype's critical failure table.
int item_w_crit_fail(Object* /*weapon*/)
{
    return -1;
}

// pending: the prototype's perk.
int item_w_perk(Object* /*weapon*/)
{
    return -1;
}

// pending: the prototype's rounds per burst.
int item_w_rounds(Object* /*weapon*/)
{
    return -1;
}

// pending: the prototype's magazine size.
int item_w_max_ammo(Object* /*weapon*/)
{
    return 0;
}

// pending: the rounds in the quantity word.
int item_w_curr_ammo(Object* /*weapon*/)
{
    return 0;
}

// pending: the quantity word becomes the rounds, at most the magazine size.
void item_w_set_curr_ammo(Object* /*weapon*/, int /*rounds*/)
{
}

} // namespace drovane
