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

// Sources of presses: a key number, or a mouse button.
constexpr int INPUT_PRESS_MOUSE_LEFT = KEY_STAMP_COUNT;
constexpr int INPUT_PRESS_MOUSE_RIGHT = KEY_STAMP_COUNT + 1;
// The gate every fresh press the player gives goes through: a key that gives a code, a mouse button or a tap, as
// the platform takes it in, and again at a screen's end for keys taken in and not yet read; in a replay, each
// replayed key press as it is replayed. clicks is the platform's count of quick clicks for a button, else 0;
// time is when the press was given (input_press_time of the platform's stamp; in a replay, when the recorded
// press was given). False when it belongs to the screen that ended last and is to be dropped whole: it is the
// first press given after the press that ended that screen, of the same key or button, within the double-click
// time of that press or counted by the platform as the next click of its run. Only that one repeat is dropped;
// any other press given after the ending press closes the window (another key or button taken in at the very
// instant of the ending press counts as given with it, not after).
bool input_take_press(int source, int clicks, uint32_t time);
// The time a live press counts as given: the platform's stamp, or now for a press it did not stamp or stamped by
// another clock.
uint32_t input_press_time(uint32_t stamp);
// A press the gate let through reaches a reader now (a key when it leaves the keyboard's buffer, a button or a
// tap at once; in a replay, a replayed press likewise): the press that ended a screen is the last one noted
// before its hand-over.
void input_note_press(int source, int clicks, uint32_t time);
// The next key press kb_simulate_key takes in is the player's press of this key at this time (as the gate counts
// it), noted when read and judged again at a screen's end while not read.
void kb_mark_next_press(int source, uint32_t time);
// Shift, Ctrl, Alt, the GUI keys and the lock keys, by key number: held with others or switching a state, none
// ends a screen nor is a second press of one.
bool kb_is_modifier_or_lock(int key);
// A key that gives a code, by key number: only such a press can end a screen or be the next press after one. Keys
// outside the key table (number 0: Print Screen, Pause, the volume keys), modifiers and lock keys are none.
bool kb_key_is_press(int key);
// What the quit event does: the installed exit function, else the process ends with status 0.
void input_quit();
ScreenDumpFunc input_screendump_func();

} // namespace drovane
