// Misc items with charges (switched on and off, a charge spent each period), containers' sizes, and money
// totalled and adjusted across an inventory and the containers inside it.
// Up the layers: the motion sensor opens the automap.
#include <algorithm>
#include <climits>

#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/item_local.h"
#include "game/screens/automap.h"
#include "game/base/game_bar.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/queue.h"

namespace drovane {

namespace {

// Ticks between charges: a minute for the stealth device, five for anything else.
constexpr int STEALTH_TRICKLE_TICKS = 600;
constexpr int DEVICE_TRICKLE_TICKS = 3000;
// Texts of the device messages are cut here.
constexpr int DEVICE_TEXT_LIMIT = 80;

// Doubles as the type check of the charge functions: null for null or for an item that is not a
// misc item.
MiscItemProtoData* misc_data(Object* item)
{
    ItemProto* proto = item_proto_typed(item, ITEM_TYPE_MISC);
    return proto != nullptr ? &proto->data.misc : nullptr;
}

// Accepts the device in either state; the item must not be null.
bool is_stealth_device(Object* item)
{
    return item->pid == PID_STEALTH_DEVICE || item->pid == PID_STEALTH_DEVICE_ON;
}

void device_print(int num, Object* item)
{
    item_print(num, DEVICE_TEXT_LIMIT, 0, object_name(item));
}

// Callers must have checked that the item is a misc item, since anything but a stealth device
// leaves here with the PID of the switched-off counter.
int turn_off(Object* item)
{
    queue_remove_this(item, EVENT_TYPE_ITEM_TRICKLE);
    Object* holder = obj_top_environment(item);
    // Tested before the PID changes below, after which the device would no longer count as on. The
    // item itself is passed as the exception, so its own "on" PID does not keep the holder
    // translucent.
    if (item->pid == PID_STEALTH_DEVICE_ON) {
        item_stealth_off(holder, item);
    }
    item->pid = is_stealth_device(item) ? PID_STEALTH_DEVICE : PID_RADIATION_COUNTER;
    if (holder != nullptr && holder == obj_dude) {
        game_bar_update_items(false);
        device_print(7, item);
    }
    return 0;
}

bool is_money(Object* item)
{
    return item != nullptr && item->pid == PID_MONEY;
}

} // namespace

// ---- misc items ----

int item_m_max_charges(Object* item)
{
    MiscItemProtoData* data = misc_data(item);
    return data != nullptr ? data->charges : 0;
}

int item_m_curr_charges(Object* item)
{
    return misc_data(item) != nullptr ? item->data.misc.quantity : 0;
}

// Caps the charges at the prototype's maximum but sets no lower limit: with a maximum of 25, a
// request for 40 stores 25.
int item_m_set_charges(Object* item, int charges)
{
    if (misc_data(item) == nullptr) {
        return -1;
    }
    item->data.misc.quantity = std::min(charges, item_m_max_charges(item));
    return 0;
}

int item_m_cell_pid(Object* item)
{
    MiscItemProtoData* data = misc_data(item);
    return data != nullptr ? data->powerTypePid : -1;
}

int item_m_cell(Object* item)
{
    MiscItemProtoData* data = misc_data(item);
    return data != nullptr ? data->powerType : 0;
}

int item_m_uses_charges(Object* item)
{
    return item_m_max_charges(item) != 0 ? 1 : 0;
}

// Gives -1 when nothing is left, and also for null or a non-misc item, whose charges read as 0.
int item_m_dec_charges(Object* item)
{
    int charges = item_m_curr_charges(item);
    if (charges <= 0) {
        return -1;
    }
    item_m_set_charges(item, charges - 1);
    return 0;
}

// The queued event decides, not the PID.
int item_m_on(Object* item)
{
    if (item == nullptr || item_m_uses_charges(item) == 0) {
        return 0;
    }
    return queue_find(item, EVENT_TYPE_ITEM_TRICKLE) != 0 ? 1 : 0;
}

// Spends the first charge at once, then changes the PID and queues the first period. A stealth
// device with 3 charges pays at 0, 600 and 1200 ticks, and finds none left at 1800, when
// item_m_trickle switches it off. The early exits come before the PID and the queue are touched.
int item_m_turn_on(Object* item)
{
    if (misc_data(item) == nullptr) {
        return -1;
    }
    Object* holder = obj_top_environment(item);
    // A device must be in someone's possession to be switched on; this comes before the charge is
    // spent, so the refusal costs nothing.
    if (holder == nullptr) {
        device_print(9, item);
        return -1;
    }
    if (item_m_dec_charges(item) == -1) {
        if (holder == obj_dude) {
            device_print(5, item);
        }
        return -1;
    }
    if (is_stealth_device(item)) {
        item->pid = PID_STEALTH_DEVICE_ON;
        queue_add(STEALTH_TRICKLE_TICKS, item, nullptr, EVENT_TYPE_ITEM_TRICKLE);
        // The area is redrawn only when the flag really changes.
        if ((holder->flags & OBJECT_TRANS_GLASS) == 0) {
            holder->flags |= OBJECT_TRANS_GLASS;
            item_refresh_bounds(holder);
        }
    } else {
        // Any misc item other than a stealth device takes this PID, so the caller has to choose
        // the item; item_m_use_charged_item does so by its switch.
        item->pid = PID_RADIATION_COUNTER_ON;
        queue_add(DEVICE_TRICKLE_TICKS, item, nullptr, EVENT_TYPE_ITEM_TRICKLE);
    }
    if (holder == obj_dude) {
        device_print(6, item);
        if (item->pid == PID_RADIATION_COUNTER_ON) {
            item_print(8, DEVICE_TEXT_LIMIT, critter_get_rads(obj_dude), nullptr);
        }
    }
    return 0;
}

// Only a misc item switches: an event that reaches anything else (a loaded event resolved to the item's
// holder) must not rename it.
int item_m_turn_off(Object* item)
{
    if (misc_data(item) == nullptr) {
        return 0;
    }
    return turn_off(item);
}

int item_m_turn_off_from_queue(Object* item, void* /*data*/)
{
    if (misc_data(item) != nullptr) {
        turn_off(item);
    }
    // The event is dropped even when the item was not one that switches.
    return 1;
}

// Each event covers a single period: while a charge can be paid the next event is queued here,
// otherwise the device goes off.
int item_m_trickle(Object* item, void* /*data*/)
{
    if (misc_data(item) == nullptr) {
        return 0;
    }
    if (item_m_dec_charges(item) == 0) {
        queue_add(is_stealth_device(item) ? STEALTH_TRICKLE_TICKS : DEVICE_TRICKLE_TICKS, item, nullptr, EVENT_TYPE_ITEM_TRICKLE);
        return 0;
    }
    // The null test keeps an item without a holder from matching an obj_dude that is itself null.
    if (obj_top_environment(item) == obj_dude && obj_dude != nullptr) {
        device_print(5, item);
    }
    turn_off(item);
    return 0;
}

// Toggles the switchable devices and fires the motion sensor, which pays one charge per use and
// queues nothing. The result is 0 whatever happened, so it does not tell whether the device
// worked.
int item_m_use_charged_item(Object* /*critter*/, Object* item)
{
    if (item == nullptr) {
        return 0;
    }
    switch (item->pid) {
    case PID_RADIATION_COUNTER:
    case PID_STEALTH_DEVICE:
    case PID_RADIATION_COUNTER_ON:
    case PID_STEALTH_DEVICE_ON:
        // The same test as item_m_on: a device carrying an "on" PID but no queued event is
        // switched on again, not off.
        if (item_m_uses_charges(item) == 0 || queue_find(item, EVENT_TYPE_ITEM_TRICKLE) == 0) {
            item_m_turn_on(item);
        } else {
            item_m_turn_off(item);
        }
        break;
    case PID_MOTION_SENSOR:
        if (item_m_dec_charges(item) == 0) {
            automap(true, true);
        } else {
            device_print(5, item);
        }
        break;
    }
    return 0;
}

// ---- containers ----

int item_c_max_size(Object* container)
{
    ItemProto* proto = item_proto_typed(container, ITEM_TYPE_CONTAINER);
    return proto != nullptr ? proto->data.container.maxSize : 0;
}

// Sums size times quantity over the container's own slots, in 64 bits until the final clamp: three
// items of size 4 and one of size 10 make 22.
int item_c_curr_size(Object* container)
{
    if (container == nullptr) {
        return 0;
    }
    long long size = 0;
    for (int i = 0; i < container->inventory.length; i++) {
        const InventoryItem& slot = container->inventory.items[i];
        size += static_cast<long long>(item_size(slot.item)) * slot.quantity;
    }
    return static_cast<int>(std::clamp<long long>(size, INT_MIN, INT_MAX));
}

// ---- money ----

int item_caps_total(Object* owner)
{
    if (owner == nullptr) {
        return 0;
    }
    long long total = 0;
    for (int i = 0; i < owner->inventory.length; i++) {
        const InventoryItem& slot = owner->inventory.items[i];
        if (is_money(slot.item)) {
            // Money is counted by slot quantity; the amount stored in the object is not consulted.
            total += slot.quantity;
        } else if (item_get_type(slot.item) == ITEM_TYPE_CONTAINER) {
            // Goes down through containers within containers, to any depth.
            total += item_caps_total(slot.item);
        }
    }
    return static_cast<int>(std::clamp<long long>(total, 0, INT_MAX));
}

// Works on the owner's own stacks first and turns to containers only for what is left, calling
// itself for each. The total is checked beforehand, so a debt the owner cannot cover fails before
// any stack is touched.
int item_caps_adjust(Object* owner, int amount)
{
    if (owner == nullptr) {
        return -1;
    }
    long long total = item_caps_total(owner);
    // In 64 bits even INT_MIN can be negated below.
    long long remaining = amount;
    if (remaining < 0 && -remaining > total) {
        return -1;
    }
    // With no stack anywhere to add to, a new money object is made and given to the owner; if it
    // cannot be added, it is destroyed again.
    if (remaining > 0 && total == 0) {
        Object* money;
        if (obj_pid_new(&money, PID_MONEY) == -1) {
            return -1;
        }
        obj_disconnect(money, nullptr);
        if (item_add_force(owner, money, amount) == -1) {
            obj_erase_object(money, nullptr);
            return -1;
        }
        return 0;
    }
    Inventory* inventory = &owner->inventory;
    for (int i = 0; remaining != 0 && i < inventory->length; i++) {
        InventoryItem* slot = &inventory->items[i];
        if (!is_money(slot->item)) {
            continue;
        }
        if (remaining > 0) {
            // Refuses a sum beyond INT_MAX. Nothing has changed at this point, because an addition
            // goes whole into the first stack found.
            if (slot->quantity > INT_MAX - remaining) {
                return -1;
            }
            slot->quantity += static_cast<int>(remaining);
            remaining = 0;
        } else if (slot->quantity > -remaining) {
            // The remainder is negative, so adding it takes money away: a stack of 50 with 30 owed
            // keeps 20. A stack that exactly matches the debt goes to the branch below, so no
            // empty slot stays behind.
            slot->quantity += static_cast<int>(remaining);
            remaining = 0;
        } else {
            // A stack the debt uses up goes, and the scan starts again from the first slot.
            remaining += slot->quantity;
            Object* spent = slot->item;
            // Closes the gap by hand. With 70 owed, a first stack of 50 is removed here, and the
            // 20 still owed comes from the next stack.
            for (int j = i; j < inventory->length - 1; j++) {
                inventory->items[j] = inventory->items[j + 1];
            }
            inventory->length--;
            // Out of the inventory before it goes, so its destruction finds no slot of its own to take.
            spent->owner = nullptr;
            obj_erase_object(spent, nullptr);
            // The loop's increment turns this into 0.
            i = -1;
        }
    }
    // An addition gets here only if the owner has no stack of his own, and goes to the first
    // container that holds money.
    for (int i = 0; remaining != 0 && i < inventory->length; i++) {
        Object* container = inventory->items[i].item;
        if (item_get_type(container) != ITEM_TYPE_CONTAINER) {
            continue;
        }
        int held = item_caps_total(container);
        if (remaining > 0) {
            if (held > 0) {
                item_caps_adjust(container, static_cast<int>(remaining));
                remaining = 0;
            }
        } else if (held < -remaining) {
            // Empties a container that cannot cover the debt: with 70 owed and 30 held, 40 is
            // carried on to the next one.
            item_caps_adjust(container, -held);
            remaining += held;
        } else {
            item_caps_adjust(container, static_cast<int>(remaining));
            remaining = 0;
        }
    }
    return 0;
}

// Reads the amount stored in the money object, which is separate from the slot quantity that
// item_caps_total and item_caps_adjust work with. Anything but money gives -1.
int item_caps_get_amount(Object* money)
{
    return is_money(money) ? money->data.misc.quantity : -1;
}

// Stores the amount as given, without a range check, and leaves the slot quantity alone.
int item_caps_set_amount(Object* money, int amount)
{
    if (!is_money(money)) {
        return -1;
    }
    money->data.misc.quantity = amount;
    return 0;
}

} // namespace drovane
