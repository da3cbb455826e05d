// Menu bars, pull-downs and the timed-message settings of the window system.
#pragma once

#include "plib/vxw/rect.h"

namespace drovane {

constexpr int MENU_PULLDOWN_MAX = 15;

struct MenuPulldown {
    Rect rect;  // the title, window coordinates
    int key_code;
    int item_count;
    char** items;  // the caller's, not copied
    int foreground_color;
    int background_color;
};

// At most one per window, released with it.
struct MenuBar {
    int win;
    Rect rect;  // window coordinates, inclusive
    int pulldown_count;
    MenuPulldown pulldowns[MENU_PULLDOWN_MAX];
    int border_color;  // also the titles' colour
    int background_color;
};

// 0, or -1 when the system is down, the window is missing or has a bar, the bar does not fit inside
// the window, or memory runs out. Fills and outlines the bar; nothing is refreshed.
int win_register_menu_bar(int win, int x, int y, int width, int height, int border_color, int background_color);
// Adds a title at bar left + x whose button produces key_code on a left press. 0 or -1.
int win_register_menu_pulldown(int win, int x, const char* title, int key_code, int item_count, char** items,
                               int foreground_color, int background_color);
// Clears the bar's area to the window colour and releases it; the title buttons stay.
void win_delete_menu_bar(int win);

// Opens pull-down `index` of `bar` below the bar and runs it until it is closed; always -1.
int VXW_process_menu(MenuBar* bar, int index);
// Opens a pull-down at (x, y) in `color` on scheme colour 1 and runs it until it is closed; always -1.
int win_pull_down(char** items, int count, int x, int y, int color);
// Creates and draws a pull-down window and copies its screen rectangle to `out` (when given).
// The window identifier, or -1.
int create_pull_down(char** items, int count, int x, int y, int foreground_color, int background_color, Rect* out);
// The widest item's text width, 0 for no items.
int win_width_needed(char** items, int count);

// Resets the timed-message settings; called by win_init.
void VXW_intr_init();
// Drops pending timed messages; called by win_exit.
void VXW_intr_exit();
void win_timed_msg_defaults(unsigned int milliseconds);
// The current settings, for callers that lay out or time a message.
unsigned int win_timed_msg_persistence();
int win_timed_msg_text_y();

} // namespace drovane
