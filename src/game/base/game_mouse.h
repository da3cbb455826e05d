// The game mouse as the modules below the shell see it: its pointer shape, its cursor modes, its switches and
// the two cursor objects on the map; the shell registers its mouse at start.
#pragma once

namespace drovane {

struct Object;

// Sets the pointer shape (0 to 26); 0, or -1 when refused or without a mouse.
int game_mouse_set_cursor(int shape);
// The cursor mode (0 move, 1 command, 2 attack, 3 use item on, 4 to 10 skills); 0 without a mouse.
int game_mouse_3d_get_mode();
void game_mouse_3d_set_mode(int mode);
void game_mouse_3d_on();
void game_mouse_3d_off();
void game_mouse_3d_refresh();
void game_mouse_3d_reset_fid();
// Clicks and hover over the map; disable keeps edge scrolling when bit 0 of flags is set.
void game_mouse_enable();
void game_mouse_disable(int flags);
void game_mouse_enable_scrolling();
void game_mouse_disable_scrolling();
// Runs and stops the mouse's background process with the map; the same process the shell adds itself, so it
// never runs twice.
void game_mouse_add_bk_process();
void game_mouse_remove_bk_process();
// Runs the hover process and presents the screen (the long reads' progress callback).
void game_mouse_refresh_immediately();
// The two objects that follow the pointer on the map, or null; they never count as occupying a hexagon.
Object* game_mouse_object();
Object* game_mouse_flat_object();
// The object under the pointer at the elevation (type -1 any), the player only with include_player; null when
// nothing is there or without a mouse.
Object* game_mouse_object_under(int type, bool include_player, int elevation);

// What the calls above do; registered once by the shell. Null, or a null member, does nothing (the questions
// answer as before the mouse starts).
struct GameMouse {
    int (*set_cursor)(int shape);
    int (*get_3d_mode)();
    void (*set_3d_mode)(int mode);
    void (*on_3d)();
    void (*off_3d)();
    void (*refresh_3d)();
    void (*reset_3d_fid)();
    void (*enable)();
    void (*disable)(int flags);
    void (*enable_scrolling)();
    void (*disable_scrolling)();
    void (*bk_process)();
    void (*refresh_immediately)();
    Object* (*object)();
    Object* (*flat_object)();
    Object* (*object_under)(int type, bool include_player, int elevation);
};
void game_mouse_register(const GameMouse* mouse);
// A mouse is registered with every member (the shell checks its registrations at start).
bool game_mouse_is_registered();

} // namespace drovane
