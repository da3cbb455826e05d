// Debug output: formats diagnostics and hands them to the current channel (none by default).
#pragma once

#include <cstdint>

namespace drovane {

// A channel takes a NUL-terminated text and returns its own result.
using DebugFunc = int (*)(const char* text);

// Text-console geometry of the mono and colour console pages.
constexpr int DEBUG_CONSOLE_COLUMNS = 80;
constexpr int DEBUG_CONSOLE_ROWS = 25;

// Formats into a 260-byte buffer (longer output is cut) and passes it to the channel.
// Returns -1 without formatting when no channel is registered.
int debug_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Passes the text unformatted; -1 with no channel.
int debug_puts(const char* text);

void debug_register_func(DebugFunc func);
void debug_register_screen();
void debug_register_mono();
void debug_register_log(const char* file_name, const char* mode);
void debug_register_env();
void debug_clear();

// Registers debug_exit to run at process exit; returns what atexit returns.
int VXW_debug_init();
void debug_exit();

// The built-in channels: standard output and the emulated 80x25 text console.
int debug_screen(const char* text);
int debug_mono(const char* text);

// The current channel (null for none).
DebugFunc debug_current_func();

// The emulated text pages: 80x25 cells of a character byte and an attribute byte.
const uint8_t* debug_mono_page();
const uint8_t* debug_console_page();
void debug_mono_cursor(int* column, int* row);

} // namespace drovane
