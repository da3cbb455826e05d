// Items and inventories (still to come).
#include "game/rules/item.h"

#include <climits>

#include "game/rules/critter.h"
#include "plib/vxw/memory.h"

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
    // Only an item's prototype is as long as an item record.
    if (weapon == nullptr || pid_type(weapon->pid) != OBJ_TYPE_ITEM || proto_ptr(weapon->pid, &proto) == -1) {
        return 0;
    }
    return proto->item.data.weapon.damageType;
}

// pending: the sound code of the weapon's prototype, by the item rules.
int item_w_sound_id(Object* weapon)
{
    Proto* proto = nullptr;
    // Only an item's prototype is as long as an item record.
    if (weapon == nullptr || pid_type(weapon->pid) != OBJ_TYPE_ITEM || proto_ptr(weapon->pid, &proto) == -1) {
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

namespace {

Proto* item_proto_of(Object* item)
{
    Proto* proto;
    if (item == nullptr || pid_type(item->pid) != OBJ_TYPE_ITEM || proto_ptr(item->pid, &proto) == -1)
        return nullptr;
    return proto;
}

} // namespace

// pending: by the item rules.
int item_get_type(Object* item)
{
    Proto* proto = item_proto_of(item);
    return proto != nullptr ? proto->item.data.type : 0;
}

// pending: the checked add with capacity, weight, body type and merged stacks; until then a plain append.
int item_add_mult(Object* owner, Object* item, int quantity)
{
    if (owner == nullptr || item == nullptr || quantity < 1 || owner == item)
        return -1;
    Inventory* inventory = &owner->inventory;
    if (inventory->length == inventory->capacity) {
        int capacity = inventory->capacity + 10;
        void* grown = mem_realloc(inventory->items, sizeof(InventoryItem) * static_cast<size_t>(capacity));
        if (grown == nullptr)
            return -1;
        inventory->items = static_cast<InventoryItem*>(grown);
        inventory->capacity = capacity;
    }
    inventory->items[inventory->length++] = {item, quantity};
    item->owner = owner;
    return 0;
}

// pending: the loaded ammunition's calibre (an ammunition object its own).
int item_w_caliber(Object* item)
{
    Proto* proto = item_proto_of(item);
    if (proto == nullptr)
        return 0;
    if (proto->item.data.type == ITEM_TYPE_AMMO)
        return proto->item.data.ammo.caliber;
    int pid = item->data.weapon.ammoTypePid;
    Proto* ammo;
    if (pid == -1 || pid_type(pid) != OBJ_TYPE_ITEM || proto_ptr(pid, &ammo) == -1 || ammo->item.data.type != ITEM_TYPE_AMMO)
        return 0;
    return ammo->item.data.ammo.caliber;
}

// pending: by the item rules.
int item_w_curr_ammo(Object* item)
{
    return item_proto_of(item) != nullptr ? item->data.weapon.ammoQuantity : 0;
}

// pending: by the item rules.
int item_w_max_ammo(Object* item)
{
    Proto* proto = item_proto_of(item);
    return proto != nullptr && proto->item.data.type == ITEM_TYPE_WEAPON ? proto->item.data.weapon.ammoCapacity : 0;
}

// pending: by the item rules.
int item_w_ammo_pid(Object* weapon)
{
    Proto* proto = item_proto_of(weapon);
    return proto != nullptr && proto->item.data.type == ITEM_TYPE_WEAPON ? weapon->data.weapon.ammoTypePid : -1;
}

// pending: by the misc item rules.
int item_m_uses_charges(Object* item)
{
    Proto* proto = item_proto_of(item);
    return proto != nullptr && proto->item.data.type == ITEM_TYPE_MISC && proto->item.data.misc.charges != 0 ? 1 : 0;
}

// pending: switches a device on or off, or runs the motion sensor.
int item_m_use_charged_item(Object* /*critter*/, Object* /*item*/)
{
    return 0;
}

// pending: by the money rules.
int item_caps_get_amount(Object* money)
{
    return money != nullptr && money->pid == 41 ? money->data.misc.quantity : -1;
}

// pending: by the money rules.
int item_caps_set_amount(Object* money, int amount)
{
    if (money == nullptr || money->pid != 41)
        return -1;
    money->data.misc.quantity = amount;
    return 0;
}

// pending: applies the drug's effects, its delayed events and addiction.
int item_d_take_drug(Object* critter, Object* /*drug*/)
{
    if (critter_is_dead(critter) || critter_body_type(critter) == 2)
        return -1;
    return 1;
}

// pending: merges stacks of one pid and marks the item as held.
int item_add_force(Object* owner, Object* item, int quantity)
{
    if (owner == nullptr || item == nullptr || owner == item || quantity < 1 || item->owner != nullptr)
        return -1;
    Inventory* inventory = &owner->inventory;
    for (int i = 0; i < inventory->length; i++) {
        if (inventory->items[i].item == item) {
            if (inventory->items[i].quantity > INT_MAX - quantity)
                return -1;
            inventory->items[i].quantity += quantity;
            item->owner = owner;
            return 0;
        }
    }
    if (inventory->length == inventory->capacity) {
        int capacity = inventory->capacity + 10;
        void* items = mem_realloc(inventory->items, sizeof(InventoryItem) * static_cast<size_t>(capacity));
        if (items == nullptr)
            return -1;
        inventory->items = static_cast<InventoryItem*>(items);
        inventory->capacity = capacity;
    }
    inventory->items[inventory->length++] = InventoryItem{item, quantity};
    item->owner = owner;
    return 0;
}

namespace {

int count_in(const Inventory* inventory, const Object* item)
{
    for (int i = 0; i < inventory->length; i++) {
        const InventoryItem& slot = inventory->items[i];
        if (slot.item == item)
            return slot.quantity;
        int inner = slot.item != nullptr ? count_in(&slot.item->inventory, item) : 0;
        if (inner > 0)
            return inner;
    }
    return 0;
}

} // namespace

int item_count(Object* owner, Object* item)
{
    return owner != nullptr && item != nullptr ? count_in(&owner->inventory, item) : 0;
}

// pending: sums the weight of the inventory.
int item_total_weight(Object* /*owner*/)
{
    return 0;
}

// pending: counts money stacks, containers included.
int item_caps_total(Object* /*owner*/)
{
    return 0;
}

// pending: adds or takes money stacks.
int item_caps_adjust(Object* /*owner*/, int /*amount*/)
{
    return -1;
}

// pending: moves every stack to the other object.
int item_move_all(Object* /*from*/, Object* /*to*/)
{
    return 0;
}

// pending: moves the armour class, damage threshold and resistance bonuses and the armour perks.
void adjust_ac(Object* /*critter*/, Object* /*old_armour*/, Object* /*new_armour*/)
{
}


} // namespace drovane
