// World objects (the lists and their operations are still to come).
#include "game/object.h"

#include "plib/vxw/memory.h"

namespace drovane {

Object* obj_dude = nullptr;
Object* obj_egg = nullptr;

// pending: destroys each item (flag 0x400 cleared first) with its scripts and own inventory; for now only
// the slot array is released, items are left to their owner.
int obj_inven_free(Inventory* inventory)
{
    if (inventory == nullptr)
        return 0;
    mem_free(inventory->items);
    inventory->items = nullptr;
    inventory->length = 0;
    inventory->capacity = 0;
    return 0;
}

// pending: also unlinks and re-inserts the object in its hex list and reports the redraw area.
int obj_toggle_flat(Object* object, Rect* rect)
{
    (void)rect;
    if (object == nullptr)
        return -1;
    object->flags ^= OBJECT_FLAT;
    return 0;
}

// pending: also reports the old and new area with the light for redrawing.
int obj_change_fid(Object* object, int fid, Rect* rect)
{
    (void)rect;
    if (object == nullptr)
        return -1;
    object->fid = fid;
    return 0;
}

} // namespace drovane
