// The software mouse cursor and the mouse state: shape, position, event bits, idle time and wheel.
#pragma once

#include <cstdint>

#include "plib/vxw/rect.h"

namespace drovane {

// Event bits of mouse_get_buttons.
constexpr int MOUSE_EVENT_LEFT_BUTTON_DOWN = 0x01;
constexpr int MOUSE_EVENT_RIGHT_BUTTON_DOWN = 0x02;
constexpr int MOUSE_EVENT_LEFT_BUTTON_REPEAT = 0x04;
constexpr int MOUSE_EVENT_RIGHT_BUTTON_REPEAT = 0x08;
constexpr int MOUSE_EVENT_LEFT_BUTTON_UP = 0x10;
constexpr int MOUSE_EVENT_RIGHT_BUTTON_UP = 0x20;
constexpr int MOUSE_EVENT_WHEEL = 0x40;

// Platform button bits of a sample.
// Hot spots come from scripts and cursor files as any int; they are cut to this far from the picture's corner,
// well past any screen, so that the position arithmetic cannot overflow.
constexpr int MOUSE_MAX_HOT_SPOT = 65536;

constexpr int MOUSE_STATE_LEFT_BUTTON_DOWN = 0x01;
constexpr int MOUSE_STATE_RIGHT_BUTTON_DOWN = 0x02;

int VXW_mouse_init();
void VXW_mouse_exit();

// 0, or -1 without memory (the old cursor stays) or for a shape that cannot be a cursor.
int mouse_set_shape(unsigned char* buf, int width, int length, int full, int hotx, int hoty, unsigned char trans);
void mouse_get_shape(unsigned char** buf, int* width, int* length, int* full, int* hotx, int* hoty, unsigned char* trans);
// frames: count blocks of width * length bytes. 0, or -1 without memory or without frames.
int mouse_set_anim_frames(unsigned char* frames, int count, int first, int width, int length, int hotx, int hoty,
                          unsigned char trans, int speed);
// -1 when no animation is set.
int mouse_get_anim(unsigned char** frames, int* count, int* curr, int* width, int* length, int* hotx, int* hoty,
                   unsigned char* trans, int* speed);

void mouse_show();
void mouse_hide();
bool mouse_hidden();
void mouse_info();
void mouse_simulate_input(int dx, int dy, int buttons);
// A screen's end: clears the reported button events. A button down then reports nothing (no press, hold or
// release) until let go, live or replayed, as the press log holds it (press_held).
void mouse_clear_button_events();
// While the pointer is hidden or off, the buttons down or pressed at the last read that the gate let through
// (MOUSE_STATE_* bits); 0 while it shows.
int mouse_hidden_buttons();
void mouse_get_position(int* x, int* y);
void mouse_set_position(int x, int y);
void mouse_get_hotspot(int* x, int* y);
void mouse_set_hotspot(int x, int y);
void mouse_get_rect(Rect* rect);
bool mouse_in(int left, int top, int right, int bottom);
bool mouse_click_in(int left, int top, int right, int bottom);
void mouseGetPositionInWindow(int win, int* x, int* y);
bool mouseHitTestInWindow(int win, int left, int top, int right, int bottom);
int mouse_get_buttons();
// The modifiers (PRESS_MOD_*, press.h) held when the button's press (0 left, 1 right) was given, while it shows
// down and in the read that shows it let go: a click acts with those it was given with. -1 when no press of it
// shows (a click a program makes up).
int mouse_press_modifiers(int button);
bool mouse_query_exist();
void mouse_get_raw_state(int* x, int* y, int* buttons);
void mouse_disable();
void mouse_enable();
bool mouse_is_disabled();
// The pointer's speed, the factor its motion is scaled by: above 0 and at most MOUSE_SENSITIVITY_MAX, else
// ignored.
constexpr double MOUSE_SENSITIVITY_MAX = 2.5;
void mouse_set_sensitivity(double value);
double mouse_get_sensitivity();
uint32_t mouse_elapsed_time();
void mouse_reset_elapsed_time();
void mouseGetWheel(int* x, int* y);
int convertMouseWheelToArrowKey(int code);
// Background process of an animated cursor.
void mouse_anim();

} // namespace drovane
