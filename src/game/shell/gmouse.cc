// The game's mouse pointer.
#include "game/shell/gmouse.h"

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

// pending: shows the hex cursor objects.
void gmouse_3d_on()
{
}

// pending: hides the hex cursor objects.
void gmouse_3d_off()
{
}

// pending: gives the hex cursor its art for the current mode.
void gmouse_3d_reset_fid()
{
}

// pending: lets the mouse act on the map.
// pending: the mode of the cursor over the map.
int gmouse_3d_get_mode()
{
    return 0;
}

// pending: switches the cursor over the map to the mode.
void gmouse_3d_set_mode(int /*mode*/)
{
}

// pending: redraws the cursor over the map at the mouse.
void gmouse_3d_refresh()
{
}

void gmouse_enable()
{
}

// pending: stops the mouse acting on the map.
void gmouse_disable(int /*flags*/)
{
}

// pending: scrolls the map when the mouse touches the screen edge.
void gmouse_enable_scrolling()
{
}

// pending: stops edge scrolling.
void gmouse_disable_scrolling()
{
}

// pending: moves the hex cursor with the mouse and scrolls at the screen edge.
void gmouse_bk_process()
{
}

// pending: advances and draws the animated cursor.
void gameMouseRefreshImmediately()
{
}

} // namespace drovane
