// The game's mouse pointer.
#include "game/gmouse.h"

namespace drovane {

static bool gmouse_initialized;

int gmouse_set_cursor(int index)
{
    if (!gmouse_initialized) {
        return -1;
    }
    // pending: loads the pointer art of the entry and hands its frames to the mouse.
    (void)index;
    return -1;
}

Object* obj_mouse = nullptr;
Object* obj_mouse_flat = nullptr;

// pending: clears the outline of the highlighted item when it is this object.
void gmouse_remove_item_outline(Object* object)
{
    (void)object;
}

} // namespace drovane
