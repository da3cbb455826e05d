// The game's mouse: the pointer shapes, the world cursor that follows the pointer over the map in each
// cursor mode, the images it shows while hovering, the clicks over the map and edge scrolling.
#pragma once

#include "game/world/object.h"

namespace drovane {

struct Rect;

constexpr int GMOUSE_CURSOR_COUNT = 27;
constexpr int GMOUSE_MODE_COUNT = 11;
constexpr int GMOUSE_MENU_MAX = 8;

// The two objects that follow the mouse on the map; they never count as occupying a hexagon. Only
// gmouse_exit destroys them; gmouse_forget_object clears them should anything else.
extern Object* obj_mouse;
extern Object* obj_mouse_flat;
// The item outlined while hovering, or none; it may be destroyed while outlined.
extern ObjectHandle outlined_object;

// Start, stop and the reset when a map starts; 0 or -1.
int gmouse_init();
void gmouse_exit();
int gmouse_reset();

// Clicks on the map and hover work; disable keeps edge scrolling when bit 0 of flags is set.
void gmouse_enable();
void gmouse_disable(int flags);
bool gmouse_is_enabled();
void gmouse_enable_scrolling();
void gmouse_disable_scrolling();
bool gmouse_scrolling_is_enabled();
void gmouse_set_click_to_scroll(int on);
int gmouse_get_click_to_scroll();
// Set by the game's key handler for a left press on a screen edge.
void gmouse_set_clicked_on_edge(bool on);
// Edge scrolling is on and the pointer lies on an edge with a scroll shape showing.
bool gmouse_is_scrolling();

// Sets the pointer to that shape (0 to 26); 0, or -1 before start-up, for missing art, for the shape already
// shown (but 1, 25 and 26) or for a wait shape whose next frame is not due.
int gmouse_set_cursor(int shape);
int gmouse_get_cursor();
void gmouse_set_mapper_mode(int mode);

// Cursor modes: 0 move, 1 command, 2 attack, 3 use item on, 4 to 10 use a skill on.
void gmouse_3d_enable_modes();
void gmouse_3d_disable_modes();
bool gmouse_3d_modes_are_enabled();
int gmouse_3d_get_mode();
void gmouse_3d_set_mode(int mode);
void gmouse_3d_toggle_mode();

// The overlay object's art; 0 or -1.
int gmouse_3d_set_fid(int fid);
int gmouse_3d_get_fid();
void gmouse_3d_reset_fid();
void gmouse_3d_on();
void gmouse_3d_off();
bool gmouse_3d_is_on();
// Places the world cursor at the pointer; 0, or -1 when no hexagon lies there in move mode.
int gmouse_3d_move_to(int x, int y, int elevation, Rect* rect);

// The images the world cursor shows while hovering and while the action menu is open; 0 or -1.
int gmouse_3d_build_pick_frame(int x, int y, int action, int max_x, int max_y);
void gmouse_3d_pick_frame_hot(int* x, int* y);
int gmouse_3d_build_menu_frame(int x, int y, const int* actions, int count, int max_x, int max_y);
void gmouse_3d_menu_frame_hot(int* x, int* y);
int gmouse_3d_highlight_menu_frame(int index);
int gmouse_3d_build_to_hit_frame(const char* text, int color);
int gmouse_3d_build_hex_frame(const char* text, int color);

void gmouse_3d_synch_item_highlight();
// Removes the hover outline from the object when it is the highlighted one (before it is destroyed).
void gmouse_remove_item_outline(Object* object);
// Clears the cursor object being destroyed; what else the mouse keeps of objects it keeps by handle.
void gmouse_forget_object(Object* object);
// Makes the hover information due at once.
void gmouse_3d_refresh();
// Runs the hover process and presents the screen.
void gameMouseRefreshImmediately();

// The object under the pointer at the elevation, of the art type (-1 any, 1 critters), the player only with
// include_player; null when nothing is there.
Object* object_under_mouse(int type, bool include_player, int elevation);

// A mouse report over the game (position and event bits).
void gmouse_handle_event(int x, int y, int buttons);
// The background process: the world cursor, edge scrolling and the hover information.
void gmouse_bk_process();

// What the clicks over the map do, by default the game rules' own functions. Tests replace them to watch
// the clicks; null members, or a null table, restore the defaults.
struct GmouseActions {
    int (*dude_move)(int ap);
    int (*dude_run)(int ap);
    int (*get_an_object)(Object* critter, Object* item);
    int (*talk_to)(Object* critter, Object* target);
    int (*loot_container)(Object* critter, Object* container);
    int (*use_an_object)(Object* critter, Object* object);
    int (*use_an_item_on_object)(Object* critter, Object* target, Object* item);
    int (*use_skill_on)(Object* critter, Object* target, int skill);
    int (*skill_use)(int skill);
    int (*examine)(Object* critter, Object* object);
    int (*look_at)(Object* critter, Object* object);
    int (*attack)(Object* target);
    int (*to_hit)(Object* target, int* percent);
    void (*use_inventory_on)(Object* target);
    int (*select_skill)();
};
void gmouse_set_actions(const GmouseActions* actions);

// What the action menu holds, for tests: the actions shown and the highlighted entry.
int gmouse_3d_menu_count();
int gmouse_3d_menu_action(int index);
int gmouse_3d_menu_current();

} // namespace drovane
