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
// A screen that ends on a key or a click calls this as it hands over to the next. The queue is emptied, and
// everything the player types or clicks until the next get_input is dropped there, before the pump: events the
// platform still holds, the keyboard's buffer and key state. Mouse buttons down at the next read report nothing
// until let go, and keys held now stay silent until pressed again, so a key or click meant for the old screen
// never acts on the new.
void flush_all_input();
void get_input_position(int* x, int* y);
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
