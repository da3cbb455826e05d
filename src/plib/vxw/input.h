// The input queue every screen loop reads, the event pump behind it, background processes and the
// millisecond clock ("tocks").
#pragma once

#include <cstdint>

namespace drovane {

// What get_input returns: -1 nothing, -2 mouse button activity, otherwise a key or button event code.
using InputCode = int;

constexpr int INPUT_NONE = -1;
constexpr int INPUT_MOUSE = -2;
constexpr int INPUT_BUFFER_SIZE = 40;
constexpr int KEY_STAMP_COUNT = 512;

struct InputEvent {
    int32_t code;
    int32_t x; // cursor hot spot when the code was queued
    int32_t y;
};

using BackgroundProcessFunc = void (*)();

struct BackgroundProcess {
    uint32_t flags; // bit 0: marked for removal
    BackgroundProcessFunc func;
    BackgroundProcess* next;
};

struct KeyRepeatStamp {
    uint32_t tick;  // last press or repeat, 0xFFFFFFFF when the key is not held
    uint16_t count; // 0 until the first repeat
};

using PauseWinFunc = int (*)();
using ScreenDumpFunc = int (*)(int width, int height, unsigned char* pixels, unsigned char* palette);
using FocusFunc = void (*)(int active);
using IdleFunc = void (*)();

// Set-up. VXW_input_init returns 0, or -1 when the platform input, keyboard or mouse fails to start.
int VXW_input_init(int ignored);
void VXW_input_exit();
int VXW95_input_init();
void VXW95_input_exit();

// Reading input.
InputCode get_input();
void process_bk();
void VXW_add_input_buffer(int code);
void flush_input_buffer();
// A screen or a modal loop that ends on a key, a click or a tap calls this as it hands over to the next. The
// queue and the keyboard's buffer are emptied, mouse buttons and keys held now report nothing until let go and
// pressed again (Shift, Ctrl and Alt stay down), and the press that ended the screen becomes the ending press:
// its one repeat within the double-click time, even if the platform still holds it, is dropped at the gate.
// Everything else the player gives, even while the next screen is drawn or fades in, reaches that screen in
// order, and codes the program queues after the call stay.
void flush_all_input();
void get_input_position(int* x, int* y);
// Takes in what the platform holds, as get_input does but reading nothing: whether a key, a button press or a
// gesture now waits for the next get_input. For a wait that should end as soon as the player gives something.
bool input_press_waiting();
void VXW95_process_message();
void VXW95_clear_time_stamps();
void VXW95_lost_focus();
void beginTextInput();
void endTextInput();

// Background processes: newest first; removal only marks, the node goes at the next walk. A function runs at
// most once a walk: registering one already active is refused (false), so two owners of one process cannot
// leave it running behind a screen after only one of them let go.
bool add_bk_process(BackgroundProcessFunc func);
void remove_bk_process(BackgroundProcessFunc func);
// Whether the function is registered and not marked for removal.
bool bk_process_active(BackgroundProcessFunc func);
void enable_bk();
void disable_bk();
void VXW_do_bk_process();
uint32_t get_bk_time();

// Pause and screendump keys; a null function restores the default.
void register_pause(int key, PauseWinFunc func);
void register_screendump(int key, ScreenDumpFunc func);
void dump_screen();
// Writes the next free "scr%.5d.bmp" in the current directory. 0, or -1 when no file could be written.
int default_screendump(int width, int height, unsigned char* pixels, unsigned char* palette);
int default_pause_window();

// Time in milliseconds of the platform tick (or the installed tick source).
uint32_t get_time();
// now - start, or 0x7FFFFFFF when the clock is below start.
uint32_t elapsed_time(uint32_t start);
uint32_t elapsed_tocks(uint32_t end, uint32_t start);
void block_for_tocks(uint32_t ms);
void pause_for_tocks(uint32_t ms);

void set_repeat_rate(unsigned int rate);
unsigned int get_repeat_rate();
void set_repeat_delay(unsigned int delay);
unsigned int get_repeat_delay();
void set_focus_func(FocusFunc func);
FocusFunc get_focus_func();
void set_idle_func(IdleFunc func);
IdleFunc get_idle_func();
// The default idle function: sleeps 125 ms so an inactive window does not spin.
void idleImpl();

} // namespace drovane
