// Modal dialogs built from windows, buttons and scheme colours.
#include "plib/vxw/win_dialog.h"

#include <cstring>

#include "fps_limiter.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

static constexpr int dialog_flags = WIN_MODAL | WIN_ON_TOP;
static constexpr int dialog_color = 0x100;
// Scheme colour values, not palette indices: the win_ drawing calls resolve them, so they can be
// combined with text flags in the higher bits.
static constexpr int scheme1 = 0x101;
static constexpr int scheme2 = 0x102;
static constexpr int scheme3 = 0x103;
static constexpr int scheme4 = 0x104;
static constexpr int scheme5 = 0x105;

// One pass of a dialog loop on the shared frame limiter.
static int dialog_input()
{
    sharedFpsLimiter.mark();
    int code = get_input();
    renderPresent();
    sharedFpsLimiter.throttle();
    return code;
}

static int width_of(const char* s)
{
    return s != nullptr ? text_width(s) : 0;
}

// Lightens a rectangle of a window's buffer, cut to the buffer.
static void lighten_area(int id, int x, int y, int width, int height)
{
    unsigned char* buf = win_get_buf(id);
    int ww = win_width(id);
    int wh = win_height(id);
    // An origin outside the window draws nothing; only the far edges are cut. The test also keeps
    // the subtractions below positive.
    if (buf == nullptr || x < 0 || y < 0 || x >= ww || y >= wh) {
        return;
    }
    if (width > ww - x) {
        width = ww - x;
    }
    if (height > wh - y) {
        height = wh - y;
    }
    if (width > 0 && height > 0) {
        // Lightening works on the pixels already there, so doing it twice to one area lightens it
        // twice. Callers refill the area first.
        lighten_buf(buf + y * ww + x, width, height, ww);
    }
}

int win_msg(const char* text, int x, int y, int color)
{
    if (!win_active()) {
        return -1;
    }
    if (text == nullptr) {
        text = "";
    }
    int th = text_height();
    int tw = text_width(text);
    // A short text gets a width of 96, which leaves 16 pixels on both sides of the 64 reserved for
    // the button. A text 100 pixels wide gives 132, with the same margin around the text.
    int width = tw < 64 ? 96 : tw + 32;
    int id = win_add(x, y, width, 3 * th + 16, dialog_color, dialog_flags);
    if (id == -1) {
        return -1;
    }
    win_border(id);
    win_print(id, text, 0, 16, 8, color);
    // The button gives 27, the one code the loop below waits for, so key and button end the dialog
    // the same way.
    win_register_text_button(id, width / 2 - 32, 2 * th + 2, -1, -1, -1, 27, "Done", 0);
    win_draw(id);
    while (dialog_input() != 27) {
    }
    win_delete(id);
    flush_all_input();
    return 0;
}

// Builds the frame and the two buttons, then leaves the editing to win_input_str. The buttons give
// 13 and 27, the codes with which that editor accepts and cancels.
int win_get_str(char* buffer, int max_length, const char* prompt, int x, int y)
{
    if (!win_active() || buffer == nullptr || max_length < 0) {
        return -1;
    }
    if (prompt == nullptr) {
        prompt = "";
    }
    int th = text_height();
    // Computed in long long because max_length times the widest character can exceed an int. For
    // 20 characters of 8 pixels and a prompt of 80, the field's 160 beats 92 and the window
    // becomes 176 wide.
    long long content = static_cast<long long>(text_width(prompt)) + 12;
    long long field = static_cast<long long>(max_length) * text_max();
    if (field > content) {
        content = field;
    }
    long long width_ll = content + 16 < 160 ? 160 : content + 16;
    // A width beyond any screen cannot make a window.
    if (width_ll > 0x7FFF) {
        return -1;
    }
    int width = static_cast<int>(width_ll);
    int id = win_add(x, y, width, 5 * th + 16, dialog_color, dialog_flags);
    if (id == -1) {
        return -1;
    }
    win_border(id);
    // The editor starts 2 pixels inside this field and must be given the same background colour,
    // since it refills the text's area on each redraw.
    win_fill(id, 14, th + 14, width - 28, th + 2, scheme1);
    win_print(id, prompt, 0, 8, 8, scheme5);
    win_shaded_box(id, 14, th + 14, width - 14, 2 * th + 16, scheme3, scheme2);
    win_register_text_button(id, width / 2 - 72, 4 * th + 2, -1, -1, -1, 13, "Done", 0);
    win_register_text_button(id, width / 2 + 8, 4 * th + 2, -1, -1, -1, 27, "Cancel", 0);
    win_draw(id);
    int result = win_input_str(id, buffer, max_length, 16, th + 16, scheme4, scheme1);
    win_delete(id);
    return result;
}

// Shows the text with its cursor over the area the previous text took (clear_width), refreshed.
static void input_redraw(int id, const char* text, int x, int y, int clear_width, int text_color,
                         int background_color)
{
    int th = text_height();
    int width = text_width(text);
    // The wider of the old and the new text is cleared, so that a shortened text leaves no pixels
    // behind.
    if (clear_width < width) {
        clear_width = width;
    }
    win_fill(id, x, y, clear_width, th, background_color);
    win_print(id, text, width, x, y, text_color | TEXT_NO_FILL | TEXT_CLIP);
    Rect r{x, y, x + clear_width, y + th};
    win_draw_rect(id, &r);
}

// Edits the caller's buffer in place. The cursor is a real '_' stored at buffer[len], with the
// terminator after it, which is why two bytes beyond max_length are needed. Both key exits put the
// terminator back over the cursor.
int win_input_str(int win, char* buffer, int max_length, int x, int y, int text_color, int background_color)
{
    if (!win_active() || buffer == nullptr || max_length < 0 || VXW_find(win) == nullptr) {
        return -1;
    }
    // The buffer holds max_length + 2 bytes: a text already beyond the maximum is left as it is,
    // before the cursor could be appended past the end.
    size_t len = strnlen(buffer, static_cast<size_t>(max_length) + 1);
    if (len > static_cast<size_t>(max_length)) {
        return 0;
    }
    buffer[len] = '_';
    buffer[len + 1] = '\0';
    input_redraw(win, buffer, x, y, 0, text_color, background_color);

    // Until the first edit, Backspace clears the whole initial text. "Tom" becomes empty at once,
    // but after typing "y" it only goes from "Tomy" back to "Tom".
    bool first_key = true;
    for (;;) {
        int code = dialog_input();
        if (code == 13) {
            buffer[len] = '\0';
            flush_all_input();
            return 0;
        }
        if (code == 27) {
            buffer[len] = '\0';
            flush_all_input();
            return -1;
        }
        if (code == 8) {
            // A Backspace on an empty text is no character to append.
            if (len == 0) {
                continue;
            }
            // Measured before the cut and with the cursor included, so the redraw clears all that
            // the longer text covered.
            int old_width = text_width(buffer);
            if (first_key) {
                len = 0;
            } else {
                len--;
            }
            buffer[len] = '_';
            buffer[len + 1] = '\0';
            input_redraw(win, buffer, x, y, old_width, text_color, background_color);
            first_key = false;
            continue;
        }
        // Codes outside 1 to 255, and characters beyond the maximum, are ignored. With max_length
        // 3 the last accepted character goes to index 2, the cursor to 3 and the terminator to 4,
        // the last byte of the buffer.
        if (code >= 1 && code <= 255 && len < static_cast<size_t>(max_length)) {
            buffer[len] = static_cast<char>(code);
            len++;
            buffer[len] = '_';
            buffer[len + 1] = '\0';
            // No old width is needed here: the text has only grown, so its new width covers the
            // old one.
            input_redraw(win, buffer, x, y, 0, text_color, background_color);
            first_key = false;
        }
    }
}

int win_list_select(const char* title, char** items, int count, ListSelectCallback callback, int x, int y,
                    int color)
{
    return win_list_select_at(title, items, count, callback, x, y, color, 0);
}

namespace {

// State shared by the list helpers. The selected entry is always top + row, and a list with more
// than n entries keeps top between 0 and count - n so that the page stays full.
struct ListDialog {
    int id;
    char** items;
    int count;
    int n;       // visible rows
    int top;     // first visible entry
    int row;     // selected row, relative to top
    int th;
    int lw;      // item width
    int width;
    int y0;      // first row
    // In window coordinates. It records where the thumb was last drawn, which redraw_list needs to
    // erase it and the trough press to compare with the mouse.
    int thumb_y; // thumb top
    int color;
};

} // namespace

static const char* list_item(const ListDialog& d, int index)
{
    // A null entry reads as an empty string, so the letter search can look at its first character.
    const char* s = d.items[index];
    return s != nullptr ? s : "";
}

// Maps top from 0..count - n onto the thumb's travel. It needs count > n, otherwise it divides by
// zero. With n 10, th 10, y0 26, count 30 and top 10, the travel is 49, the share 24 and the
// result 67, between the ends 43 and 92.
static int thumb_position(const ListDialog& d)
{
    long long travel = static_cast<long long>(d.n) * d.th - 2LL * d.th - 31;
    return static_cast<int>(travel * d.top / (d.count - d.n)) + d.y0 + d.th + 7;
}

static void draw_thumb(const ListDialog& d)
{
    // Needs a freshly filled trough beneath it, because the thumb is made by lightening.
    lighten_area(d.id, d.width - 21, d.thumb_y, 14, 14);
    win_shaded_box(d.id, d.width - 21, d.thumb_y, d.width - 7, d.thumb_y + 14, scheme2, scheme3);
}

static void draw_rows(const ListDialog& d)
{
    // Limits the rows to the entries that exist, since win_text reads one pointer from the array
    // for every row.
    int visible = d.count - d.top < d.n ? d.count - d.top : d.n;
    if (visible > 0) {
        win_text(d.id, d.items + d.top, visible, d.lw, 8, d.y0, d.color | TEXT_NO_FILL);
    }
    lighten_area(d.id, 8, d.y0 + d.row * d.th, d.lw, d.th);
}

// Refreshes one row's rectangle of the window.
static void refresh_row(const ListDialog& d, int row)
{
    Rect r{8, d.y0 + row * d.th, 8 + d.lw - 1, d.y0 + (row + 1) * d.th - 1};
    win_draw_rect(d.id, &r);
}

// Moves the highlight within the visible page; the caller makes sure that the row exists. Filling
// and reprinting the old row is what removes its lightening, and this must use d.row before it
// changes. Only the two rows are refreshed.
static void move_selection(ListDialog& d, int row)
{
    int y = d.y0 + d.row * d.th;
    win_fill(d.id, 8, y, d.lw, d.th, scheme1);
    win_print(d.id, list_item(d, d.top + d.row), d.lw, 8, y, d.color | TEXT_NO_FILL);
    refresh_row(d, d.row);
    d.row = row;
    lighten_area(d.id, 8, d.y0 + d.row * d.th, d.lw, d.th);
    refresh_row(d, d.row);
}

// After a change of the top entry: the list area as first drawn (its fill covers the bevel's sides over the
// rows), the thumb, then the whole window.
static void redraw_list(ListDialog& d)
{
    win_fill(d.id, 5, d.y0 - 2, d.lw + 6, d.n * d.th + 2, scheme1);
    draw_rows(d);
    if (d.count > d.n) {
        // Erases the thumb at its old place before thumb_y is replaced. The square is 15 wide
        // because the bevel reaches one pixel beyond the lightened 14.
        win_fill(d.id, d.width - 21, d.thumb_y, 15, 15, scheme1);
        d.thumb_y = thumb_position(d);
        draw_thumb(d);
    }
    win_draw(d.id);
}

// The caller keeps top within range. The row stays, so the selection moves along with the list:
// with top 5 and row 3, entry 8 is selected, and after set_top(6) entry 9.
static void set_top(ListDialog& d, int top)
{
    d.top = top;
    redraw_list(d);
}

static int lower_case(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// Measures the entries, builds the window and then runs the loop. Without a callback a choice
// closes the list and returns its index; with one, the callback is run for each choice and only
// code 27 ends the loop.
int win_list_select_at(const char* title, char** items, int count, ListSelectCallback callback, int x, int y,
                       int color, int start)
{
    if (!win_active() || count < 0 || (items == nullptr && count > 0)) {
        return -1;
    }
    if (title == nullptr) {
        title = "";
    }
    ListDialog d{};
    d.items = items;
    d.count = count;
    d.color = color;
    d.th = text_height();
    for (int i = 0; i < count; i++) {
        int w = width_of(items[i]);
        if (w > d.lw) {
            d.lw = w;
        }
    }
    int title_width = text_width(title);
    int b = d.lw + 16;
    // A title wider than the rows and their margins widens the rows instead. Entries of 100 and a
    // title of 150 give b 150, lw 134 and a window width of 170.
    if (title_width > b) {
        b = title_width;
        d.lw = b - 16;
    }
    // An item or title wider than any screen cannot make a window.
    if (b > 0x7FFF) {
        return -1;
    }
    d.width = b + 20;
    int height = 0;
    d.id = -1;
    // Starts with ten rows and gives up one at a time, down to six, until a window can be made.
    // With text 10 pixels high the heights tried run from 152 to 112. d.n keeps the number that
    // worked.
    for (d.n = 10; d.n >= 6; d.n--) {
        height = (d.n + 3) * d.th + 22;
        d.id = win_add(x, y, d.width, height, dialog_color, dialog_flags);
        if (d.id != -1) {
            break;
        }
    }
    if (d.id == -1) {
        return -1;
    }
    const int id = d.id;
    const int w = d.width;
    const int th = d.th;
    const int n = d.n;
    d.y0 = th + 16;
    const int list_bottom = d.y0 + n * th;
    const int trough_top = d.y0 + th + 7;

    if (start < 0 || start >= count) {
        d.top = 0;
        d.row = 0;
    } else {
        d.top = start;
        // Near the end, top is pulled back to fill the page. With 30 entries and 10 rows, start 25
        // gives top 20 and row 5, while start 12 gives top 12 and row 0.
        if (count - start < n) {
            d.top = count - n > 0 ? count - n : 0;
        }
        d.row = start - d.top;
    }

    win_box(id, 0, 0, w - 1, height - 1, colorTable[0]);
    win_shaded_box(id, 1, 1, w - 2, height - 2, scheme2, scheme3);
    win_fill(id, 5, 5, w - 11, th + 3, scheme1);
    win_print(id, title, 0, w / 2 - title_width / 2, 8, scheme4);
    win_shaded_box(id, 5, 5, w - 6, th + 8, scheme3, scheme2);

    // The bevel comes after this fill and the rows because the fill covers its sides.
    win_fill(id, 5, d.y0 - 2, d.lw + 6, n * th + 2, scheme1);
    draw_rows(d);
    win_shaded_box(id, 5, th + 13, d.lw + 10, list_bottom, scheme3, scheme2);

    // The two arrow buttons give 328 and 336, which the loop takes as one step up and one step
    // down. The trough's 2048 carries no direction; the loop works that out from the mouse
    // position.
    win_register_text_button(id, w - 25, th + 13, -1, -1, 328, -1, "\x18", 0);
    win_register_text_button(id, w - 25, list_bottom - th - 5, -1, -1, 336, -1, "\x19", 0);
    int trough_height = list_bottom - trough_top - th - 8;
    win_fill(id, w - 21, trough_top, 15, trough_height, scheme1);
    win_register_button(id, w - 21, trough_top, 15, trough_height, -1, -1, 2048, -1, nullptr, nullptr, nullptr, 0);
    win_shaded_box(id, w - 22, d.y0 + th + 6, w - 6, list_bottom - th - 9, scheme3, scheme2);
    d.thumb_y = trough_top;
    // A list that fits has no travel, so the thumb stays at the top of the trough and
    // thumb_position is not called.
    if (count > n) {
        d.thumb_y = thumb_position(d);
    }
    draw_thumb(d);

    win_register_text_button(id, w / 2 - 32, (n + 2) * th + 8, -1, -1, -1, 27, "Done", 0);
    // Code 512 + i moves the selection to row i and 1024 + i accepts. Rows below the end of a
    // short list get buttons too; the loop ignores their selection codes.
    for (int i = 0; i < n; i++) {
        win_register_button(id, 8, d.y0 + i * th, d.lw, th, 512 + i, -1, 1024 + i, -1, nullptr, nullptr, nullptr,
                            0);
    }
    win_register_button(id, 0, 0, w, th + 8, -1, -1, -1, -1, nullptr, nullptr, nullptr, BUTTON_DRAG);
    win_draw(id);

    for (;;) {
        int code = dialog_input();
        if (code == 13 || (code >= 1024 && code < 1024 + n)) {
            // The accepted entry comes from the selection, not from the row number in the code, so
            // a click relies on the 512 code having moved the selection first.
            int index = d.top + d.row;
            // False for an empty list, where index and count are both 0: accepting does nothing
            // and only 27 leaves.
            if (index < count) {
                if (callback == nullptr) {
                    win_delete(id);
                    flush_all_input();
                    return index;
                }
                callback(items, index);
            }
        } else if (code == 27) {
            win_delete(id);
            flush_all_input();
            return -1;
        } else if (code >= 512 && code < 512 + n) {
            int row = code - 512;
            if (row != d.row && row < count) {
                move_selection(d, row);
            }
        } else if (code == 328) {
            // Within the page only the highlight moves. At the first row the list scrolls by one
            // instead and the row stays.
            if (d.row > 0) {
                move_selection(d, d.row - 1);
            } else if (d.top > 0) {
                set_top(d, d.top - 1);
            }
        } else if (code == 336) {
            // The second test stops the selection at the last entry of a list shorter than the
            // page.
            if (d.row < n - 1 && d.row < count - 1) {
                move_selection(d, d.row + 1);
            } else if (d.top + n < count) {
                set_top(d, d.top + 1);
            }
        } else if (code == 327) {
            // Going to the first or last page keeps the row. With 30 entries, 10 rows and row 3,
            // code 335 selects entry 23, not the last one.
            if (d.top > 0) {
                set_top(d, 0);
            }
        } else if (code == 335) {
            if (count - n > d.top) {
                set_top(d, count - n);
            }
        } else if (code == 329 || code == 337 || code == 2048) {
            bool up = code == 329;
            bool down = code == 337;
            if (code == 2048) {
                Rect r;
                int mx = 0;
                int my = 0;
                get_input_position(&mx, &my);
                if (win_get_rect(id, &r) == -1) {
                    continue;
                }
                // The mouse position is on the screen and thumb_y in the window, hence r.top. With
                // the window at 100 and the thumb at 67, a press above 167 pages up, one below 181
                // pages down, and one between them does nothing.
                up = my < r.top + d.thumb_y;
                down = my > r.top + d.thumb_y + 14;
            }
            if (up && d.top > 0) {
                set_top(d, d.top - n > 0 ? d.top - n : 0);
            } else if (down && count - n > d.top) {
                // Pages stop at the last full page: with 25 entries, 10 rows and top 10, the new
                // top is 15 rather than 20.
                set_top(d, d.top + n < count - n ? d.top + n : count - n);
            }
        } else if (((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) && count > n) {
            int letter = lower_case(code);
            // The search starts at the first entry each time, so repeating a letter finds the same
            // entry again.
            for (int i = 0; i < count; i++) {
                if (lower_case(static_cast<unsigned char>(list_item(d, i)[0])) == letter) {
                    // Set before set_top, which redraws with it. Entry 27 of 30 with 10 rows gives
                    // row 7 and top 20.
                    d.row = i - (i < count - n ? i : count - n);
                    set_top(d, i < count - n ? i : count - n);
                    break;
                }
            }
        }
    }
}

} // namespace drovane
