// The game's mouse pointer and its modes.
#pragma once

namespace drovane {

struct Object;

// Sets the pointer to that entry of the game's pointer table; nothing before the game mouse is up.
// 0 on success, -1 otherwise.
int gmouse_set_cursor(int index);

// The two objects that follow the mouse on the map; they never count as occupying a hexagon.
extern Object* obj_mouse;
extern Object* obj_mouse_flat;
// Removes the hover outline from the object when it is the highlighted one (before it is destroyed).
void gmouse_remove_item_outline(Object* object);

// The mouse over the map view.
void gmouse_3d_on();
void gmouse_3d_off();
void gmouse_3d_reset_fid();
// The 3D cursor's mode (0 movement, 2 crosshair) and its redraw.
int gmouse_3d_get_mode();
void gmouse_3d_set_mode(int mode);
void gmouse_3d_refresh();
void gmouse_enable();
void gmouse_disable(int flags);
void gmouse_enable_scrolling();
void gmouse_disable_scrolling();
void gmouse_bk_process();
// Redraws the animated cursor during long reads.
void gameMouseRefreshImmediately();

} // namespace drovane
