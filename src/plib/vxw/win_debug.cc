// The debug window: text written character by character into a scrolling area.
#include "plib/vxw/win_debug.h"

#include <cstring>

#include "plib/vxw/button.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"

namespace drovane {

// The text area covers columns 9 to 290 and rows 26 to 159. debug_width is also the buffer's
// pitch, which scroll_up uses to step from row to row.
static constexpr int debug_width = 300;
static constexpr int debug_height = 192;
static constexpr int area_left = 9;
static constexpr int area_top = 26;
static constexpr int area_width = 282;
static constexpr int area_right = 291;  // a character may not pass this column
static constexpr int area_bottom = 160; // a line may not pass this row

// -1 while no window is open. The pen position below outlives a call, so the next text continues
// on the same line.
static int wd = -1;
static int currx;
static int curry;

static void close_button(int /*id*/, int /*code*/)
{
    win_debug_delete();
}

static bool open_window()
{
    int th = text_height();
    int id = win_add(80, 80, debug_width, debug_height, 0x100, WIN_ON_TOP);
    if (id == -1) {
        return false;
    }
    win_border(id);
    win_fill(id, 8, 8, 284, th, 0x101);
    win_print(id, "Debug", 0, (debug_width - text_width("Debug")) / 2, 8, 0x104 | TEXT_NO_FILL);
    win_shaded_box(id, 8, 8, 291, th + 8, 0x103, 0x102);
    win_fill(id, area_left, area_top, area_width, 135, 0x101);
    win_shaded_box(id, 8, 25, 291, th + 145, 0x103, 0x102);
    currx = area_left;
    curry = area_top;
    int close = win_register_text_button(id, (debug_width - text_width("Close")) / 2, 178 - th, -1, -1, -1, -1,
                                         "Close", 0);
    if (close != -1) {
        win_register_button_func(close, nullptr, nullptr, nullptr, close_button);
    }
    win_register_button(id, 8, 8, 284, th, -1, -1, -1, -1, nullptr, nullptr, nullptr, BUTTON_DRAG);
    wd = id;
    return true;
}

// Moves the text up one line and clears the freed line.
static void scroll_up(int th)
{
    unsigned char* buf = win_get_buf(wd);
    // With text 10 pixels high, 123 rows move up: rows 36 to 158 land on 26 to 148, and rows 149
    // to 158 are cleared.
    int rows = 133 - th;
    if (buf != nullptr && rows > 0) {
        for (int y = 0; y < rows; y++) {
            std::memmove(buf + (area_top + y) * debug_width + area_left,
                         buf + (area_top + th + y) * debug_width + area_left, area_width);
        }
        win_fill(wd, area_left, area_top + rows, area_width, th, 0x101);
    }
    curry -= th;
}

int win_debug(const char* text)
{
    if (!win_active()) {
        return -1;
    }
    // The window can also be deleted through win_delete; a stale identifier is dropped here so
    // that a new window opens.
    if (wd != -1 && VXW_find(wd) == nullptr) {
        wd = -1;
    }
    if (wd == -1 && !open_window()) {
        return -1;
    }
    if (text == nullptr) {
        text = "";
    }
    int th = text_height();
    // At least one line must fit into the area, or the scroll loop below would carry curry above
    // area_top.
    if (th <= 0 || area_top + th > area_bottom) {
        win_draw(wd);
        return 0;
    }
    for (const char* p = text; *p != '\0'; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            currx = area_left;
            curry += th;
        } else if (currx + text_char_width(c) > area_right) {
            currx = area_left;
            curry += th;
        }
        // With a height of 10 the last line starts at row 146; the next, at 156, would end past
        // 160 and is scrolled back to 146. A newline passes here too, before it is skipped as a
        // character.
        while (curry + th > area_bottom) {
            scroll_up(th);
        }
        if (c == '\n') {
            continue;
        }
        char s[2] = {static_cast<char>(c), '\0'};
        win_print(wd, s, 0, currx, curry, 0x104 | TEXT_NO_FILL);
        currx += text_char_width(c) + text_spacing();
    }
    // The characters only change the buffer; the window is drawn once, after the last of them.
    win_draw(wd);
    return 0;
}

void win_debug_delete()
{
    if (wd == -1) {
        return;
    }
    win_delete(wd);
    wd = -1;
}

int win_debug_window()
{
    return wd;
}

void VXW_debug_win_forget()
{
    wd = -1;
}

} // namespace drovane
