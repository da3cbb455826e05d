// State of the game mouse shared by its files.
#pragma once

#include <cstdint>

#include "game/shell/gmouse.h"

namespace drovane {

struct Art;
struct Object;
struct Rect;
struct CacheEntry;

// A built image: an interface art held locked so a world object can show it while its pixels are rewritten.
struct GmouseImage {
    CacheEntry* key = nullptr;
    Art* art = nullptr;
    unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    int hot_x = 0;
    int hot_y = 0;
};

extern bool gmouse_initialized;
extern bool gmouse_3d_initialized;
extern int gmouse_enabled;
extern int gmouse_scrolling_enabled;
extern int gmouse_click_to_scroll;
extern bool gmouse_clicked_on_edge;
extern int gmouse_current_cursor;
extern int gmouse_bk_last_cursor;
extern int gmouse_3d_current_mode;
extern bool gmouse_3d_item_highlight;
extern bool gmouse_3d_hover_test;
extern int gmouse_3d_last_mouse_x;
extern int gmouse_3d_last_mouse_y;
extern uint32_t gmouse_3d_last_move_time;

extern const int gmouse_3d_mode_nums[GMOUSE_MODE_COUNT];
extern const int gmouse_skill_table[7];

extern GmouseImage gmouse_menu_image;
extern GmouseImage gmouse_pick_image;
extern GmouseImage gmouse_to_hit_image;
// The text drawn over the world cursor's hexagon in move mode (a cost or an X).
extern GmouseImage gmouse_hex_text_image;

// The interface art id of the number.
int gmouse_art(int num);
// The current rules hooks.
const GmouseActions& gmouse_actions();
// gmouse_3d_move_to as the given mode places the world cursor.
int gmouse_3d_move_to_mode(int x, int y, int elevation, Rect* rect, int mode);
// Scrolls the map when the pointer is on a screen edge; 0 there, -1 elsewhere or with edge scrolling off.
int gmouse_check_scrolling(int x, int y);
// Clears the hover state after a click that showed its own information.
void gmouse_hover_done(int x, int y, uint32_t when);

} // namespace drovane
