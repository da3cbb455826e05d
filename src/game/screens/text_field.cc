// The one-line text entry field: typing, erasing and a blinking cursor, one pass per frame.
#include "game/screens/text_field.h"

#include <algorithm>
#include <cstring>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/sound/gsound.h"
#include "plib/db/fname.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Edits a line in a local buffer and writes it back to the caller on acceptance. The buffer holds
// n characters, a space for the cursor and a terminator, and each edit erases the old line,
// changes the buffer and redraws. The loop handles one input code per frame, then blinks the
// cursor, waits out the frame and presents it.
constexpr int kFrameMs = 41;
constexpr int kBlinkFrames = 3;

// Fills a rectangle of the window, clipped to it.
void fill(int win, int x, int y, int width, int height, int color)
{
    unsigned char* buf = win_get_buf(win);
    int pitch = win_width(win);
    int rows = win_height(win);
    if (buf == nullptr || x < 0 || y < 0) {
        return;
    }
    width = std::min(width, pitch - x);
    height = std::min(height, rows - y);
    if (width > 0 && height > 0) {
        buf_fill(buf + y * pitch + x, width, height, pitch, color);
    }
}

// Text that starts outside the window or is too tall for the room below y is not drawn at all; the
// width is cut at the right edge.
void draw_text(int win, const char* text, int x, int y, int color)
{
    unsigned char* buf = win_get_buf(win);
    int pitch = win_width(win);
    if (buf == nullptr || x < 0 || y < 0 || x >= pitch || y + text_height() > win_height(win)) {
        return;
    }
    text_to_buf(buf + y * pitch + x, text, pitch - x, pitch, color);
}

// The range keeps control and special key codes out of the buffer.
bool typeable(int code, int flags)
{
    if (code < 32 || code > 122) {
        return false;
    }
    return flags == 0 || isdoschar(code) != 0;
}

} // namespace

int get_input_str(int win, int accept, char* text, int max_length, int x, int y, int text_color, int fill_color,
                  int flags)
{
    // Typing needs n < 254, so the terminator written at n + 2 reaches at most index 255, the last
    // of the buffer.
    max_length = std::clamp(max_length, 0, TEXT_FIELD_MAX);
    // The text, then the cursor's space and the terminator.
    char buffer[TEXT_FIELD_MAX + 2];
    // A start text past the limit stays whole: the limit holds what is typed, not what the caller had.
    int n = static_cast<int>(strnlen(text, TEXT_FIELD_MAX));
    std::memcpy(buffer, text, n);
    buffer[n] = ' ';
    buffer[n + 1] = '\0';

    int cursor_width = text_width("_") - 4;
    int height = text_height();
    fill(win, x, y, text_width(buffer), height, fill_color);
    draw_text(win, buffer, x, y, text_color);
    win_draw(win);
    beginTextInput();

    int blink = kBlinkFrames;
    bool cursor_shown = false;
    int result = 1;
    // 1 means still editing; 0 accepts and -1 cancels.
    while (result == 1) {
        sharedFpsLimiter.mark();
        uint32_t start = get_time();
        int code = get_input();
        // Tested first, so the caller's code wins even when it equals a key handled below, and
        // then no sound plays.
        if (code == accept) {
            result = 0;
        } else if (code == 13) {
            gsound_play_sfx_file("ib1p1xx1");
            result = 0;
        } else if (code == 27 || game_user_wants_to_quit != 0) {
            result = -1;
        } else if ((code == 8 || code == 339) && n > 0) {
            // The old text is erased before the buffer changes, because its width comes from the
            // buffer.
            fill(win, x, y, text_width(buffer), height, fill_color);
            // The last character becomes the cursor's space: "AB " turns into "A ".
            buffer[n - 1] = ' ';
            buffer[n] = '\0';
            draw_text(win, buffer, x, y, text_color);
            win_draw(win);
            n--;
        } else if (n < max_length && typeable(code, flags)) {
            fill(win, x, y, text_width(buffer), height, fill_color);
            buffer[n] = static_cast<char>(code);
            buffer[n + 1] = ' ';
            buffer[n + 2] = '\0';
            draw_text(win, buffer, x, y, text_color);
            win_draw(win);
            n++;
        }
        if (result != 1) {
            break;
        }
        // The cursor flips every third frame, about 123 ms at 41 ms each.
        if (--blink == 0) {
            blink = kBlinkFrames;
            cursor_shown = !cursor_shown;
            // Covers the right end of the trailing space, so the cursor does not touch the
            // characters.
            fill(win, x + text_width(buffer) - cursor_width, y, cursor_width, height - 2,
                 cursor_shown ? text_color : fill_color);
        }
        win_draw(win);
        uint32_t spent = elapsed_time(start);
        if (spent < kFrameMs) {
            block_for_tocks(kFrameMs - spent);
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    endTextInput();
    if (result == 0) {
        // Cuts off the cursor's space before the text is handed back.
        buffer[n] = '\0';
        std::memcpy(text, buffer, n + 1);
    }
    return result;
}

} // namespace drovane
