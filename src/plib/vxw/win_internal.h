// State shared by the window manager's files (win.cc, win_refresh.cc, win_draw.cc, button.cc).
#pragma once

#include "plib/vxw/win.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vcr.h"

namespace drovane {

extern Window* window[WIN_MAX];     // stacking order, position 0 = window 0
extern int window_index[WIN_MAX];   // identifier -> position, -1 when free
extern int num_windows;
extern int window_flags;
extern int bk_color;
extern bool VXW_win_init_flag;
extern unsigned char* screen_buffer;
extern bool buffering;
extern bool doing_refresh_all;
extern int last_button_winID;

int win_screen_width();
int win_screen_height();
// The window's buffer rectangle of `r` (screen coordinates), clipped to the window; false when empty.
bool win_clip_to_window(const Window* w, const Rect* r, Rect* out);

} // namespace drovane
