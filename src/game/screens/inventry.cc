// Inventory screens (still to come).
#include "game/screens/inventry.h"

#include <climits>

#include "game/world/object.h"

namespace drovane {

Object* inven_dude = nullptr;

// The player becomes the screens' owner again.
void inven_reset_dude()
{
    inven_dude = obj_dude;
}

// pending: the items module's own search; this one already walks nested containers.
Object* inven_find_id(Object* object, int id)
{
    if (object == nullptr) {
        return nullptr;
    }
    Inventory* inventory = &object->inventory;
    for (int i = 0; i < inventory->length; i++) {
        Object* item = inventory->items[i].item;
        if (item == nullptr) {
            continue;
        }
        if (item->id == id) {
            return item;
        }
        Object* found = inven_find_id(item, id);
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}


// pending: the loot screen.
int loot_container(Object* /*looter*/, Object* /*container*/)
{
    return 0;
}

// pending: the steal screen.
int inven_steal_container(Object* /*thief*/, Object* /*target*/)
{
    return 0;
}

// pending: the timer window; until then the setting it opens with.
int inven_set_timer(Object* /*explosive*/)
{
    return 60;
}

// pending: counts stacks of the pid, top-level slots.
int inven_pid_quantity_carried(Object* object, int pid)
{
    int total = 0;
    if (object == nullptr)
        return 0;
    for (int i = 0; i < object->inventory.length; i++) {
        const InventoryItem& slot = object->inventory.items[i];
        if (slot.item != nullptr && slot.item->pid == pid && total <= INT_MAX - slot.quantity)
            total += slot.quantity;
    }
    return total;
}

// pending: the first stack of the pid, top-level slots.
Object* inven_pid_is_carried_ptr(Object* object, int pid)
{
    if (object == nullptr)
        return nullptr;
    for (int i = 0; i < object->inventory.length; i++) {
        Object* item = object->inventory.items[i].item;
        if (item != nullptr && item->pid == pid)
            return item;
    }
    return nullptr;
}

// pending: marks the hand or armour and plays the change as one sequence.
int inven_wield(Object* /*critter*/, Object* /*item*/, int /*right_hand*/)
{
    return -1;
}

// pending: clears the hand flag and puts the weapon away.
int inven_unwield(Object* /*critter*/, int /*right_hand*/)
{
    return 0;
}

} // namespace drovane
