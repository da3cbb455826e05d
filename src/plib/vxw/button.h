// Buttons of windows: images, event codes and callbacks, toggles, check and radio groups, and the
// per-window check that turns mouse activity into button event codes.
#pragma once

#include "plib/vxw/win.h"

namespace drovane {

// Button flags.
constexpr int BUTTON_TOGGLE = 0x1;
constexpr int BUTTON_TOGGLE_ON_PRESS = 0x2;  // toggles only
constexpr int BUTTON_NO_UNCHECK = 0x4;       // toggles only
constexpr int BUTTON_DISABLED = 0x8;
constexpr int BUTTON_DRAG = 0x10;
constexpr int BUTTON_TRANSPARENT = 0x20;
constexpr int BUTTON_KEEP_CODE = 0x40;       // the code is returned even when a callback handled it
constexpr int BUTTON_CALLER_IMAGES = 0x10000;
constexpr int BUTTON_CHECKED = 0x20000;
constexpr int BUTTON_RADIO = 0x40000;
constexpr int BUTTON_RIGHT = 0x80000;

constexpr int BUTTON_GROUP_MAX = 64;
constexpr int BUTTON_GROUP_SIZE = 64;

// win_set_button_rest_state options.
constexpr int BUTTON_REST_QUEUE_CODE = 0x1;
constexpr int BUTTON_REST_NO_DRAW = 0x2;

using ButtonCallback = void (*)(int id, int code);
using RadioButtonCallback = void (*)(int id);

struct ButtonGroup;

struct Button {
    int id;
    int flags;
    Rect rect;  // window coordinates, inclusive
    int mouse_enter_code;
    int mouse_exit_code;
    int left_down_code;
    int left_up_code;
    int right_down_code;
    int right_up_code;
    unsigned char* up;
    unsigned char* down;
    unsigned char* hover;
    unsigned char* dis_up;
    unsigned char* dis_down;
    unsigned char* dis_hover;
    unsigned char* current;
    unsigned char* mask;
    ButtonCallback mouse_enter_func;
    ButtonCallback mouse_exit_func;
    ButtonCallback left_down_func;
    ButtonCallback left_up_func;
    ButtonCallback right_down_func;
    ButtonCallback right_up_func;
    ButtonCallback press_sound_func;
    ButtonCallback release_sound_func;
    ButtonGroup* group;
    Button* prev;
    Button* next;
};

struct ButtonGroup {
    int max_checked;
    int checked;
    RadioButtonCallback func;
    int member_count;  // 0: the slot is free
    Button* members[BUTTON_GROUP_SIZE];
};

// Registration: identifier, or -1. Images are width x height, pitch = width.
int win_register_button(int win, int x, int y, int width, int height, int enter_code, int exit_code,
                        int left_down_code, int left_up_code, unsigned char* up, unsigned char* down,
                        unsigned char* hover, int flags);
int win_register_text_button(int win, int x, int y, int enter_code, int exit_code, int left_down_code,
                             int left_up_code, const char* text, int flags);
int win_register_button_disable(int id, unsigned char* up, unsigned char* down, unsigned char* hover);
int win_register_button_image(int id, unsigned char* up, unsigned char* down, unsigned char* hover, bool draw);
int win_register_button_func(int id, ButtonCallback enter, ButtonCallback exit, ButtonCallback left_down,
                             ButtonCallback left_up);
int win_register_right_button(int id, int right_down_code, int right_up_code, ButtonCallback right_down,
                              ButtonCallback right_up);
int win_register_button_sound_func(int id, ButtonCallback press, ButtonCallback release);
int win_register_button_mask(int id, unsigned char* mask);

// State changes: 0, or -1 when the system is down or no such button exists.
int win_enable_button(int id);
int win_disable_button(int id);
int win_set_button_rest_state(int id, bool checked, int options);
int win_button_press_and_release(int id);
int win_delete_button(int id);
void VXW_delete_button(Button* button);
// Deletes the button's window and queues `code`; 0 when no such button exists.
int win_delete_button_win(int id, int code);

// Groups: 0 or -1.
int win_group_check_buttons(int count, const int* ids, int max_checked, RadioButtonCallback func);
int win_group_radio_buttons(int count, const int* ids);

// Queries.
bool win_button_down(int id);
int win_button_winID(int id);
Button* VXW_find_button(int id, Window** win_out);

// Draws the buttons of `w` that overlap `rect` (screen coordinates, null = all) into the window buffer.
void VXW_button_refresh(Window* w, const Rect* rect);
// Checks the buttons of one window against the mouse: 0 when the window took the event, -1 otherwise.
int VXW_check_buttons(Window* w, int* code_out);

} // namespace drovane
