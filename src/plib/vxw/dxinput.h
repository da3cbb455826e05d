// The thin platform input layer: starts event handling, reads the relative mouse and collects the wheel.
// Everything it asks of the platform goes through InputPlatform so tests can stand in for it.
#pragma once

#include <cstdint>

union SDL_Event;

namespace drovane {

struct MouseData {
    int32_t x; // relative motion up to the read's button change
    int32_t y;
    uint8_t buttons[2];  // left, right; 1 = down (a press the gate dropped is up until let go)
    uint8_t pressed[2];  // 1: a press let through, shown in this read for the first time
    uint8_t released[2]; // 1: the press shown down until now was let go
    uint8_t clicks[2];   // the platform's count of quick clicks for a press shown here, 0 none or unknown
    uint32_t times[2];   // when that press was given, 0 none
    uint8_t modifiers[2]; // PRESS_MOD_* held when that press was given
    uint8_t raw[2];      // the platform's own state of the buttons, 1 = down
    int32_t wheelX;
    int32_t wheelY;
};

// The platform as the input layer sees it. Every member must be set.
struct InputPlatform {
    bool (*start)();                                 // event subsystem and relative mouse mode
    void (*stop)();
    bool (*poll_event)(SDL_Event* event);            // false when no event is pending
    void (*flush_events)(uint32_t first, uint32_t last); // drops pending events of these types
    uint32_t (*relative_mouse_state)(int* dx, int* dy); // platform button mask, after taking in what is pending
    bool (*take_event)(SDL_Event* event, uint32_t first, uint32_t last); // the next queued event of these types
    bool (*peek_event)(SDL_Event* event);            // the next queued event of any type, left queued
    uint32_t (*mod_state)();                         // platform key modifier state
    void (*text_input)(bool on);
    uint32_t (*double_click_time)();                 // milliseconds
    // Takes in what the system holds for the program into the queue, stamping each event with the time it is
    // taken in (the system's own time of a press does not reach the program): polling, a flush and a read of
    // the relative mouse do this too.
    void (*pump)();
    // Whether the platform holds a key down, by the scan code its key events carry: it changes as events are
    // taken in, so a key held here has its release still to come under that code.
    bool (*key_held)(int scancode);
};

// Installs a platform; null restores the real one. The pointer must stay valid while installed.
void dxinput_set_platform(const InputPlatform* platform);
const InputPlatform* dxinput_platform();

bool dxinput_init();
void dxinput_exit();
bool dxinput_acquire_mouse();
bool dxinput_unacquire_mouse();
bool dxinput_acquire_keyboard();
bool dxinput_unacquire_keyboard();
bool dxinput_get_mouse_state(MouseData* data);
bool dxinput_flush_keyboard_buffer();
bool dxinput_read_keyboard_buffer(void* data);
// Collects wheel movement; a press or release of the left or right button, and the pointer's motion, go to the
// press log in the order the platform hands them over (never during a replay, whose pointer is recorded). The
// motion and the buttons of a read are the log's (press_read_pointer).
void handleMouseEvent(SDL_Event* event);
// The platform takes in what the player has given, so each press is stamped with about the time it came; nothing
// is read. Does nothing before dxinput_init or after dxinput_exit.
void dxinput_take_in();

} // namespace drovane
