// Inventory queries: held and worn items (the open screen's while it holds them), carried prototypes, and
// searches by item type and identifier.
#include "game/rules/inven.h"
#include "game/rules/item.h"
#include "game/world/object.h"
#include "game/world/proto.h"

namespace drovane {

namespace {

// Lookup of the open inventory screen, null until one is registered. It answers before the
// inventory list for items in the hands or worn, through held_item; the other searches walk the
// owner's slots directly and do not consult it. All of them return pointers to items still owned
// by the inventory and change nothing in it.
InvenScreenHeld screen_held = nullptr;

Object* held_item(Object* critter, unsigned int flag)
{
    if (critter == nullptr) {
        return nullptr;
    }
    // A null answer is not final: the critter may not be the screen's owner, so the flagged items
    // of its own list are tried next.
    Object* screen_item = screen_held != nullptr ? screen_held(critter, flag) : nullptr;
    if (screen_item != nullptr) {
        return screen_item;
    }
    Inventory* inventory = &critter->inventory;
    for (int i = 0; i < inventory->length; i++) {
        Object* item = inventory->items[i].item;
        if (item != nullptr && (item->flags & flag) != 0) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

void inven_set_screen_held(InvenScreenHeld held)
{
    // Passing null removes the lookup, and held_item then relies on the list alone.
    screen_held = held;
}

bool inven_screen_held_is_set()
{
    return screen_held != nullptr;
}

Object* inven_right_hand(Object* critter)
{
    return held_item(critter, OBJECT_IN_RIGHT_HAND);
}

Object* inven_left_hand(Object* critter)
{
    return held_item(critter, OBJECT_IN_LEFT_HAND);
}

Object* inven_worn(Object* critter)
{
    return held_item(critter, OBJECT_WORN);
}

int inven_pid_is_carried(Object* owner, int pid)
{
    return inven_pid_is_carried_ptr(owner, pid) != nullptr ? 1 : 0;
}

Object* inven_pid_is_carried_ptr(Object* owner, int pid)
{
    if (owner == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < owner->inventory.length; i++) {
        if (owner->inventory.items[i].item->pid == pid) {
            return owner->inventory.items[i].item;
        }
    }
    return nullptr;
}

int inven_pid_quantity_carried(Object* owner, int pid)
{
    if (owner == nullptr) {
        return 0;
    }
    // Summed in 64 bits and capped: two stacks of 2000000000 units report 2147483647 instead of a
    // negative count.
    long long total = 0;
    for (int i = 0; i < owner->inventory.length; i++) {
        if (owner->inventory.items[i].item->pid == pid) {
            total += owner->inventory.items[i].quantity;
        }
    }
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
}

Object* inven_find_type(Object* owner, int item_type, int* cursor)
{
    // Starting at -1 makes the first slot looked at 0. To walk all matches, a caller sets its
    // cursor to -1 and passes it again after each hit: with matches in slots 0 and 2 of three it
    // becomes 0, 2, then 3 with null.
    int local = -1;
    if (cursor == nullptr) {
        cursor = &local;
    }
    if (owner == nullptr) {
        return nullptr;
    }
    int i = *cursor + 1;
    // A cursor left behind by a shrunken inventory starts again below the end, never inside the array.
    if (i < 0) {
        // Reached by a cursor of -2 or less; one past the end fails the loop test instead.
        i = 0;
    }
    for (; i < owner->inventory.length; i++) {
        Object* item = owner->inventory.items[i].item;
        if (item_type == -1 || item_get_type(item) == item_type) {
            *cursor = i;
            return item;
        }
    }
    *cursor = i;
    return nullptr;
}

Object* inven_find_id(Object* object, int id)
{
    if (object == nullptr) {
        return nullptr;
    }
    if (object->id == id) {
        return object;
    }
    for (int i = 0; i < object->inventory.length; i++) {
        Object* item = object->inventory.items[i].item;
        if (item->id == id) {
            return item;
        }
        // Only containers are entered, and their contents come before the next slot, so with
        // duplicate identifiers the first in that order wins.
        if (item_get_type(item) == ITEM_TYPE_CONTAINER) {
            Object* found = inven_find_id(item, id);
            if (found != nullptr) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace drovane
