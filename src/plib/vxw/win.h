// The window manager: window records and their stacking, start-up and shut-down of the window system,
// the refresh that copies visible window areas to the screen, and drawing on a window's buffer.
#pragma once

#include <cstddef>
#include <string>

#include "plib/vxw/rect.h"
#include "plib/vxw/vxw95.h"

namespace drovane {

struct Button;
struct MenuBar;

using WindowId = int;

// Window flags.
constexpr int WIN_USE_DEFAULTS = 0x1;  // adds the flags given to win_init
constexpr int WIN_DONT_RAISE = 0x2;    // win_show and win_drag leave it at its stacking position
constexpr int WIN_ON_TOP = 0x4;        // ordinary windows stay below every window with this flag
constexpr int WIN_HIDDEN = 0x8;
constexpr int WIN_MODAL = 0x10;        // button and menu dispatch stops at it
constexpr int WIN_TRANSPARENT = 0x20;  // pixel 0 shows what lies below, in screen-buffer mode only
constexpr int WIN_NO_CLICK_RAISE = 0x40;
constexpr int WIN_DRAGGABLE = 0x80;    // a press on the background drags it
constexpr int WIN_ALIGN4 = 0x100;      // left edge on a multiple of 4

constexpr int WIN_MAX = 50;

// win_init failure codes.
constexpr int WIN_ERR_MODE = 1;
constexpr int WIN_ERR_MEMORY = 2;
constexpr int WIN_ERR_TEXT = 3;
constexpr int WIN_ERR_ALREADY_UP = 4;
constexpr int WIN_ERR_DATABASE = 7;
constexpr int WIN_ERR_MODE_SPECIAL = 8;
constexpr int WIN_ERR_INPUT = 11;

// Colour values of the drawing operations: 0..255 palette index, 0x101..0x106 scheme colours, 0x100 the
// window background (scheme colour 1, no texture is ever loaded).
constexpr int WIN_COLOR_BACKGROUND = 0x100;

// Block copy with the signature of buf_to_buf.
using WinBlitFunc = void (*)(unsigned char* src, int width, int height, int src_pitch, unsigned char* dst,
                             int dst_pitch);
using VideoResetFunc = void (*)();

struct Window {
    int id;
    int flags;
    Rect rect;  // on the screen, inclusive
    int width;
    int height;
    int color;  // palette index of the background
    int tx;     // texture offsets
    int ty;
    unsigned char* buf;  // width x height, pitch = width; null for window 0
    Button* button_list; // newest first
    Button* last_over;   // the hovered button
    Button* last_pressed;
    MenuBar* menu;
    WinBlitFunc trans_b2b;
};

// Start and stop. win_init returns 0 or one of the WIN_ERR_* codes; the reset function is not used.
int win_init(VideoModeFunc mode, VideoResetFunc reset, int flags);
void win_exit();
bool win_active();

// File access handed to the colour module: the archive database.
void* colorOpen(const char* name);
int colorRead(void* handle, void* buf, size_t count);
int colorClose(void* handle);

// Windows. win_add answers the new identifier or -1 (full, too large, non-positive size, no memory).
int win_add(int x, int y, int width, int height, int color, int flags);
// Window 0 cannot be deleted.
void win_delete(int id);
void win_show(int id);
void win_hide(int id);
void win_move(int id, int x, int y);
void win_drag(int id);
unsigned char* win_get_buf(int id);
int win_width(int id);
int win_height(int id);
int win_get_rect(int id, Rect* out);
// The topmost window containing the point, hidden windows included; -1 off screen.
int win_get_top_win(int x, int y);
Window* VXW_find(int id);

// Dispatch, once per input pass.
int win_check_all_buttons();
// Whether a mouse button is held down on a window's button that acts when that mouse button is let go: a click
// in progress, whose code is still to come.
bool win_button_held();
int VXW_check_menu_bars(int code);
// The window whose buttons last handled the mouse, -1 when none.
int win_last_button_winID();
void win_set_last_button_winID(int id);

void win_set_minimized_title(const char* text);
// Shows the text in the platform's error box; returns 1 and ends nothing.
int VXWSystemError(const char* text);
// Replaces the platform message box (tests, headless runs); null restores it.
using SystemErrorBoxFunc = void (*)(const char* text);
void win_set_system_error_box(SystemErrorBoxFunc func);
// The platform box does not wrap its text: the default box breaks it into lines that fit the screen it shows on.
// The text broken at blanks into lines of at most `columns` characters (a longer word is cut), keeping its own
// line breaks and dropping blanks at the end of a line.
std::string win_wrap_text(const char* text, int columns);
// Columns of box text that fit in three quarters of a screen `screen_width` pixels wide, 20 to 80
// (60 for an unknown width).
int win_error_box_columns(int screen_width);

// Refresh. `dest`, when given, is a buffer exactly as large as `rect` (pitch = its width).
void VXW_win_refresh(Window* w, const Rect* rect, unsigned char* dest);
void win_draw(int id);
// r in window coordinates.
void win_draw_rect(int id, const Rect* r);
void win_refresh_all(Rect* r);
// Composes what lies under the cursor, cursor excluded, into `buf` (cursor width x height).
void win_get_mouse_buf(unsigned char* buf);
void win_set_bk_color(int index);
void win_buffering(bool on);
void win_set_trans_b2b(int id, WinBlitFunc func);

// Drawing on a window's buffer, window coordinates; areas outside the window are clipped or skipped.
void win_fill(int id, int x, int y, int width, int height, int color);
void win_line(int id, int x1, int y1, int x2, int y2, int color);
void win_box(int id, int x1, int y1, int x2, int y2, int color);
void win_shaded_box(int id, int left, int top, int right, int bottom, int ul_color, int lr_color);
void win_border(int id);
void win_print(int id, const char* text, int width, int x, int y, int flags);
void win_text(int id, char** lines, int count, int width, int x, int y, int flags);
void win_no_texture();

// Palette index of a colour value: the low 16 bits of a scheme colour value are replaced, other bits kept.
int VXW_resolve_color(int color);
// The six scheme colours as 15-bit RGB; index 0 is scheme colour 1.
extern int VXW_wcolor[6];

} // namespace drovane
