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
// The gate every fresh press the player gives goes through: a key (not a modifier nor a lock key), a mouse button
// or a tap, never a replayed one; clicks is the platform's count of quick clicks for a button, else 0, and time
// when the platform took the press. False when it belongs to the screen that ended last and is to be dropped
// whole: it is the first press after that end, of the same key or button as the press that ended it, within the
// double-click time of that press or counted by the platform as the next click of its run. Only that one repeat
// is dropped; any other press closes the window.
bool input_take_press(int source, int clicks, uint32_t time);
// A press the gate let through reaches a reader now (a key when it leaves the keyboard's buffer, a button or a
// tap at once): the press that ended a screen is the last one noted before its hand-over.
void input_note_press(int source, int clicks, uint32_t time);
// The next key press kb_simulate_key takes in is the player's press of this scan code at this time, noted when
// read.
void kb_mark_next_press(int source, uint32_t time);
// What the quit event does: the installed exit function, else the process ends with status 0.
void input_quit();
ScreenDumpFunc input_screendump_func();

} // namespace drovane
