// Items and inventories (still to come).
#include "game/item.h"

#include "game/object.h"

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

} // namespace drovane
