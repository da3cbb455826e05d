// Debug output channels: standard output, an emulated monochrome console, or any registered function.
#include "plib/vxw/debug.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plib/vxw/memory.h"
#include "plib/vxw/win_debug.h"

namespace drovane {

namespace {

// Debug text goes through one current channel, the function pointer debug_func, which the
// registration functions replace and both output calls invoke, returning its result. The two
// built-in channels act only while they are current, so a direct call at another time does nothing
// and returns 0. The mono channel interprets control characters and writes cells into an in-memory
// page at a shared cursor, which the helpers keep inside the page between calls.
constexpr int kCells = DEBUG_CONSOLE_COLUMNS * DEBUG_CONSOLE_ROWS;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kAttribute = 7;

DebugFunc debug_func = nullptr;
// No operation opens a log, but channel changes and the exit handler close one when it is set.
FILE* fd = nullptr;
int curx = 0;
int cury = 0;
// Substitutes for the hardware text pages: character and attribute per cell.
uint8_t mono_page[kCells * 2];
uint8_t console_page[kCells * 2];

void close_log()
{
    // Clearing the pointer makes a repeated close harmless, as when a channel change is followed
    // by the exit handler.
    if (fd != nullptr) {
        std::fclose(fd);
        fd = nullptr;
    }
}

void blank_page(uint8_t* page)
{
    for (int i = 0; i < kCells; i++) {
        page[i * 2] = kBlank;
        page[i * 2 + 1] = kAttribute;
    }
}

void mono_put_cell(uint8_t ch)
{
    // Two bytes per cell: column 5 of row 2 is cell 165, so its character is byte 330 and its
    // attribute byte 331.
    int cell = cury * DEBUG_CONSOLE_COLUMNS + curx;
    mono_page[cell * 2] = ch;
    mono_page[cell * 2 + 1] = kAttribute;
}

void mono_scroll()
{
    // Source and destination overlap, hence memmove: 24 rows of 160 bytes move up one row.
    std::memmove(mono_page, mono_page + DEBUG_CONSOLE_COLUMNS * 2, (kCells - DEBUG_CONSOLE_COLUMNS) * 2);
    uint8_t* last = mono_page + (kCells - DEBUG_CONSOLE_COLUMNS) * 2;
    for (int i = 0; i < DEBUG_CONSOLE_COLUMNS; i++) {
        last[i * 2] = kBlank;
        last[i * 2 + 1] = kAttribute;
    }
}

void mono_next_row()
{
    curx = 0;
    cury++;
    if (cury >= DEBUG_CONSOLE_ROWS) {
        mono_scroll();
        cury = DEBUG_CONSOLE_ROWS - 1;
    }
}

void mono_advance()
{
    curx++;
    // Wrapping happens as soon as column 79 is filled, so the cursor never rests at column 80. A
    // newline after exactly 80 characters therefore leaves an empty row.
    if (curx >= DEBUG_CONSOLE_COLUMNS) {
        mono_next_row();
    }
}

void select_mono()
{
    // Selecting the channel again while it is current keeps the page and cursor.
    if (debug_func == debug_mono) {
        return;
    }
    close_log();
    debug_func = debug_mono;
    blank_page(mono_page);
    curx = 0;
    cury = 0;
}

} // namespace

int debug_printf(const char* format, ...)
{
    if (debug_func == nullptr) {
        return -1;
    }
    char buffer[260];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return debug_func(buffer);
}

int debug_puts(const char* text)
{
    if (debug_func == nullptr) {
        return -1;
    }
    return debug_func(text);
}

void debug_register_func(DebugFunc func)
{
    // Registering the current function again keeps an open log; null turns output off.
    if (func != debug_func) {
        close_log();
    }
    debug_func = func;
}

void debug_register_screen()
{
    debug_register_func(debug_screen);
}

void debug_register_mono()
{
    select_mono();
}

void debug_register_log(const char*, const char*)
{
}

void debug_register_env()
{
    const char* value = std::getenv("DEBUGACTIVE");
    if (value == nullptr) {
        return;
    }
    // The environment's own string must not be modified, so lowercasing works on a copy. An
    // unrecognised value leaves the channel as it was.
    char* copy = mem_strdup(value);
    if (copy == nullptr) {
        return;
    }
    for (char* p = copy; *p != '\0'; p++) {
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    if (std::strcmp(copy, "mono") == 0) {
        select_mono();
    } else if (std::strcmp(copy, "screen") == 0) {
        debug_register_screen();
    } else if (std::strcmp(copy, "vxw") == 0) {
        debug_register_func(win_debug);
    }
    mem_free(copy);
}

void debug_clear()
{
    if (debug_func == debug_mono) {
        blank_page(mono_page);
        curx = 0;
        cury = 0;
    } else if (debug_func == debug_screen) {
        blank_page(console_page);
    }
}

int VXW_debug_init()
{
    return std::atexit(debug_exit);
}

void debug_exit()
{
    close_log();
}

int debug_screen(const char* text)
{
    if (debug_func == debug_screen) {
        std::printf("%s", text);
    }
    return 0;
}

int debug_mono(const char* text)
{
    if (debug_func != debug_mono) {
        return 0;
    }
    // Unsigned bytes keep characters above 127 positive.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0'; p++) {
        switch (*p) {
        case 7:
            std::putchar(7);
            break;
        case 8:
            // Backspace erases within the row and stops at column 0.
            if (curx > 0) {
                curx--;
                mono_put_cell(kBlank);
            }
            break;
        case 9:
            // Blanks up to and including the next column that is a multiple of 4.
            for (;;) {
                int column = curx;
                mono_put_cell(kBlank);
                mono_advance();
                // The test uses the column just blanked: from column 5, columns 5 to 8 are blanked
                // and the cursor ends at 9; from column 0, only one is.
                if (column % 4 == 0) {
                    break;
                }
            }
            break;
        case 13:
            curx = 0;
            break;
        case 10:
            mono_next_row();
            break;
        default:
            mono_put_cell(*p);
            mono_advance();
            break;
        }
    }
    return 0;
}

DebugFunc debug_current_func()
{
    return debug_func;
}

const uint8_t* debug_mono_page()
{
    // This is the live page, so later output shows through the pointer.
    return mono_page;
}

const uint8_t* debug_console_page()
{
    return console_page;
}

void debug_mono_cursor(int* column, int* row)
{
    if (column != nullptr) {
        *column = curx;
    }
    if (row != nullptr) {
        *row = cury;
    }
}

} // namespace drovane
