// Keyboard: key state, lock keys, the 64-entry key buffer and its conversion to key codes.
#pragma once

#include <cstdint>

#include "plib/vxw/keycode.h"

namespace drovane {

struct KeyboardData {
    int32_t key;        // key number
    uint8_t down;       // 1 pressed, anything else released
    uint32_t press = 0; // the press log's record of a press the player gave (press.h), 0 for a repeat, a release
                        // or a key nobody gave
};

// Key numbers (platform scan codes) the rest of the system names.
enum KeyNumber {
    KEY_NUM_CAPS_LOCK = 57,
    KEY_NUM_SCROLL_LOCK = 71,
    KEY_NUM_NUM_LOCK = 83,
    KEY_NUM_PAGE_UP = 157,
    KEY_NUM_KP_DECIMAL = 220,
    KEY_NUM_LCTRL = 224,
    KEY_NUM_LSHIFT = 225,
    KEY_NUM_LALT = 226,
    KEY_NUM_RCTRL = 228,
    KEY_NUM_RSHIFT = 229,
    KEY_NUM_RALT = 230,
};

constexpr int KB_LOCK_NUM = 0x01;
constexpr int KB_LOCK_CAPS = 0x02;
constexpr int KB_LOCK_SCROLL = 0x04;

// Platform scan code to key number; -1 ignores the key. Written by kb_build_key_map (from
// VXW_input_init), read by the event pump.
extern int32_t VXW95_key_map[512];
// State of every key by key number: 0 up, 1 down, 2 held. Written by kb_simulate_key; game code reads
// it to test modifiers.
extern uint8_t keys[256];

void kb_build_key_map();

int VXW_kb_set();
void VXW_kb_restore();
void kb_simulate_key(KeyboardData* data);
// Takes the oldest entry: one whose press the gate drops is passed over for the next.
int kb_getch();
// Whether a key waits in the buffer.
bool kb_has_key();
// Forgets every key the player has given: nothing is down nor waiting, except Shift, Ctrl and Alt, which stay
// down while the platform (in a replay, the replayed records) holds them: no repeat would bring them back.
void kb_clear();
// As kb_clear, but what the platform still queues is left to be read, and so are the keys in the buffer.
void kb_drop_presses();
// As kb_clear, the modifiers too: a recording or a replay starts from a keyboard with nothing down.
void kb_reset();
void kb_wait();
void kb_disable();
void kb_enable();
bool kb_is_disabled();
void kb_disable_numpad();
void kb_enable_numpad();
bool kb_numpad_is_disabled();
void kb_disable_numlock();
void kb_enable_numlock();
bool kb_numlock_is_disabled();
void kb_set_layout(int layout);
int kb_get_layout();
int kb_ascii_to_scan(int code);
uint32_t kb_elapsed_time();
void kb_reset_elapsed_time();
int kb_next_ascii_English_US();
void kb_map_ascii_English_US();
// Shift, Ctrl, Alt, the GUI keys and the lock keys, by key number: held with others or switching a state, none
// ends a screen nor is a second press of one.
bool kb_is_modifier_or_lock(int key);
// A key that gives a code, by key number: only such a press can end a screen or be the next press after one. Keys
// outside the key table (number 0: Print Screen, Pause, the volume keys), modifiers and lock keys are none.
bool kb_key_is_press(int key);
// Lock state: KB_LOCK_* bits.
int kb_get_lock_flags();

} // namespace drovane
