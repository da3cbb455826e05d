// Menu bars, pull-downs, the debug window and the timed-message settings of the window system.
#pragma once

#include "plib/vxw/rect.h"

namespace drovane {

struct MenuPulldown {
    Rect rect;
    int key_code;
    int item_count;
    char** items;
    int foreground_color;
    int background_color;
};

// At most one per window, released with it.
struct MenuBar {
    int win;
    Rect rect;
    int pulldown_count;
    MenuPulldown pulldowns[15];
    int border_color;
    int background_color;
};

// Opens pull-down `index` of `bar` below the bar; always -1.
int VXW_process_menu(MenuBar* bar, int index);
// Resets the timed-message settings; called by win_init.
void VXW_intr_init();
// Drops pending timed messages; called by win_exit.
void VXW_intr_exit();

} // namespace drovane
