// Private records shared by the files of the input module.
#pragma once

#include "plib/vxw/input.h"

namespace drovane {

extern unsigned int VXW95_repeat_delay;
extern unsigned int VXW95_repeat_rate;
extern KeyRepeatStamp VXW95_key_time_stamps[KEY_STAMP_COUNT];
// The stamps that hold a key down (tick not 0xFFFFFFFF): the repeat pass skips its scan when none does.
extern int VXW95_keys_held;

void input_free_bk_list();

// Sources of presses: a platform scan code, or a mouse button.
constexpr int INPUT_PRESS_MOUSE_LEFT = KEY_STAMP_COUNT;
constexpr int INPUT_PRESS_MOUSE_RIGHT = KEY_STAMP_COUNT + 1;
// A fresh press of a key (not a modifier nor a lock key) or a button, as the player gives it (never a
// replayed one); clicks is the platform's count of quick clicks for a button, else 0. False when it belongs
// to the screen that ended last and is to be dropped whole: it is the same key or button as the press that
// ended that screen, and comes within the double-click time of it or continues that click's run of clicks.
// Any press that goes through closes that window.
bool input_take_press(int source, int clicks);
// What the quit event does: the installed exit function, else the process ends with status 0.
void input_quit();
ScreenDumpFunc input_screendump_func();

} // namespace drovane
