// The message monitor: a ring of lines, word-wrapped at the monitor's width and scrolled by two invisible
// buttons over its halves.
#include "game/shell/display.h"

#include <cstring>
#include <string>

#include "game/rules/combat.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// display_print cuts a message into pieces that fit the monitor and stores them in the ring at
// disp_start; display_redraw then lays the saved background over the monitor and draws the lines
// that end just before disp_curr. The two indexes are equal while the newest line is in view, and
// scrolling moves disp_curr alone. display_init has to succeed before anything is drawn: until
// then disp_init is false, redraws return at once and messages go to the debug output.
constexpr int DISP_X = 23;
constexpr int DISP_Y = 24;
constexpr int DISP_WIDTH = 167;
constexpr int DISP_HEIGHT = 60;
constexpr int DISP_FONT = 101;
constexpr unsigned char BULLET = 149;

char disp_str[DISPLAY_LINES][DISPLAY_LINE_SIZE];
int disp_start;
// Slot just past the bottom line shown, so the view ends at disp_curr - 1, wrapped round the ring.
int disp_curr;
// Rows that fit in the monitor; also the pixels kept free at a line's right for the slant
// display_redraw gives the rows.
int max_disp_ptr;
// Copy of the bar art under the monitor, laid down before the text so that old lines do not show
// through new ones.
unsigned char* disp_buf;
int intface_full_wid;
const Rect disp_rect = {DISP_X, DISP_Y, DISP_X + DISP_WIDTH - 1, DISP_Y + DISP_HEIGHT - 1};
bool disp_init;
DisplayPrintHook print_hook = nullptr;
bool display_enabled;
int up_bid = -1;
int dn_bid = -1;
uint32_t monitor_sound_time;
bool monitor_sound_played;

void clear_lines()
{
    std::memset(disp_str, 0, sizeof(disp_str));
    disp_start = 0;
    disp_curr = 0;
}

// Stores one line in the next ring slot: the bullet and at most 78 characters, or at most 79.
void store_line(const std::string& text, bool bullet)
{
    char* line = disp_str[disp_start];
    size_t at = 0;
    if (bullet) {
        line[at++] = static_cast<char>(BULLET);
    }
    size_t n = text.copy(line + at, DISPLAY_LINE_SIZE - 1 - at);
    line[at + n] = '\0';
    disp_start = (disp_start + 1) % DISPLAY_LINES;
}

} // namespace

int display_init()
{
    if (disp_init) {
        return 0;
    }
    int old_font = text_curr();
    text_font(DISP_FONT);
    int height = text_height();
    // A font 10 pixels high gives 60 / 10 = 6 rows; a height of 0 gives no rows instead of a
    // division by zero.
    max_disp_ptr = height > 0 ? DISP_HEIGHT / height : 0;
    text_font(old_font);

    disp_buf = static_cast<unsigned char*>(mem_malloc(DISP_WIDTH * DISP_HEIGHT));
    if (disp_buf == nullptr) {
        return -1;
    }
    CacheEntry* key = nullptr;
    Art* art = art_ptr_lock(art_id(6, 16, 0, 0, 0), &key);
    unsigned char* data = art != nullptr ? art_frame_data(art, 0, 0) : nullptr;
    int width = art != nullptr ? art_frame_width(art, 0, 0) : 0;
    int length = art != nullptr ? art_frame_length(art, 0, 0) : 0;
    // The copy below reads up to column 189 and row 83, so art smaller than 190 x 84 is refused,
    // and both the lock and the buffer are given back.
    if (data == nullptr || width < DISP_X + DISP_WIDTH || length < DISP_Y + DISP_HEIGHT) {
        if (art != nullptr) {
            art_ptr_unlock(key);
        }
        mem_free(disp_buf);
        disp_buf = nullptr;
        return -1;
    }
    buf_to_buf(data + DISP_Y * width + DISP_X, DISP_WIDTH, DISP_HEIGHT, width, disp_buf, DISP_WIDTH);
    intface_full_wid = width;
    art_ptr_unlock(key);

    up_bid = win_register_button(interfaceWindow, DISP_X, DISP_Y, DISP_WIDTH, DISP_HEIGHT / 2, -1, -1, -1, -1,
                                 nullptr, nullptr, nullptr, 0);
    // A button that could not be made costs its half the scrolling; the set-up still goes on and
    // succeeds.
    if (up_bid != -1) {
        win_register_button_func(up_bid, display_arrow_up, display_arrow_restore, display_scroll_up, nullptr);
    }
    dn_bid = win_register_button(interfaceWindow, DISP_X, DISP_Y + DISP_HEIGHT / 2, DISP_WIDTH, DISP_HEIGHT / 2, -1,
                                 -1, -1, -1, nullptr, nullptr, nullptr, 0);
    if (dn_bid != -1) {
        win_register_button_func(dn_bid, display_arrow_down, display_arrow_restore, display_scroll_down, nullptr);
    }
    display_enabled = true;
    // Has to be set before display_redraw below, which does nothing while it is false.
    disp_init = true;
    monitor_sound_played = false;
    clear_lines();
    display_redraw();
    return 0;
}

int display_reset()
{
    clear_lines();
    display_redraw();
    return 0;
}

void display_clear()
{
    display_reset();
}

void display_exit()
{
    if (!disp_init) {
        return;
    }
    // The buttons go with the interface window.
    mem_free(disp_buf);
    disp_buf = nullptr;
    up_bid = -1;
    dn_bid = -1;
    disp_init = false;
}

void display_set_print_hook(DisplayPrintHook hook)
{
    print_hook = hook;
}

void display_print(const char* text)
{
    if (text == nullptr) {
        return;
    }
    if (print_hook != nullptr) {
        print_hook(text);
    }
    if (!disp_init) {
        // Without the bar (tools, tests, before start-up) the message goes to the debug output, not lost.
        debug_printf("%s\n", text);
        return;
    }
    int old_font = text_curr();
    text_font(DISP_FONT);

    if (!combat_running()) {
        uint32_t now = get_bk_time();
        // Outside combat the sound starts again after 500 tocks at the earliest; the flag lets the
        // first message sound whatever the clock says.
        if (!monitor_sound_played || elapsed_tocks(now, monitor_sound_time) >= 500) {
            gsound_play_sfx_file("monitor");
            monitor_sound_time = now;
            monitor_sound_played = true;
        }
    }

    // Split a copy: callers pass literals and their own buffers, and keep them whole.
    std::string rest = text;
    const char bullet_text[2] = {static_cast<char>(BULLET), '\0'};
    int bullet_width = text_width(bullet_text);
    bool bullet = true;
    while (true) {
        // Row i is drawn i pixels to the right, so a line gives up max_disp_ptr pixels to fit on
        // whichever row it lands. With 6 rows the room is 167 - 6 = 161 pixels, less the bullet's
        // width on the first line.
        int room = DISP_WIDTH - max_disp_ptr - (bullet ? bullet_width : 0);
        std::string candidate = rest;
        bool cut = false;
        size_t cut_at = 0;
        bool unbreakable = false;
        // Drops the last word until the rest fits. If "one two three" is too wide but "one two"
        // fits, cut_at ends as 7, the place of the blank after "two".
        while (text_width(candidate.c_str()) >= room) {
            size_t blank = candidate.rfind(' ');
            if (blank == std::string::npos) {
                unbreakable = true;
                break;
            }
            candidate.resize(blank);
            cut = true;
            cut_at = blank;
        }
        store_line(candidate, bullet);
        bullet = false;
        if (unbreakable || !cut) {
            break;
        }
        // The blank at the break goes too: erasing 7 + 1 characters leaves "three". At least one
        // character goes on each pass, so the loop ends.
        rest.erase(0, cut_at + 1);
    }

    text_font(old_font);
    // A new message brings the view back to the newest line, even when it had been scrolled up.
    disp_curr = disp_start;
    display_redraw();
}

void display_redraw()
{
    if (!disp_init) {
        return;
    }
    unsigned char* buf = win_get_buf(interfaceWindow);
    if (buf == nullptr) {
        return;
    }
    int pitch = intface_full_wid;
    buf_to_buf(disp_buf, DISP_WIDTH, DISP_HEIGHT, DISP_WIDTH, buf + DISP_Y * pitch + DISP_X, pitch);
    int old_font = text_curr();
    text_font(DISP_FONT);
    int height = text_height();
    int color = colorTable[0x3E0];
    for (int i = 0; i < max_disp_ptr; i++) {
        // Adding DISPLAY_LINES keeps the index from going negative near the start of the ring:
        // with disp_curr 2 and 6 rows, the slots are 96 to 99, then 0 and 1.
        int slot = (disp_curr + DISPLAY_LINES + i - max_disp_ptr) % DISPLAY_LINES;
        text_to_buf(buf + (DISP_Y + i * height) * pitch + DISP_X + i, disp_str[slot], DISP_WIDTH, pitch, color);
    }
    win_draw_rect(interfaceWindow, &disp_rect);
    text_font(old_font);
}

void display_disable()
{
    if (!display_enabled) {
        return;
    }
    win_disable_button(dn_bid);
    win_disable_button(up_bid);
    display_enabled = false;
}

void display_enable()
{
    if (display_enabled) {
        return;
    }
    win_enable_button(dn_bid);
    win_enable_button(up_bid);
    display_enabled = true;
}

// Stops one step short of disp_start, because equal indexes mean the newest line is in view: with
// disp_start 5, going from 6 to 5 would jump back to the bottom.
void display_scroll_up(int, int)
{
    int candidate = (disp_curr - 1 + DISPLAY_LINES) % DISPLAY_LINES;
    if (candidate != disp_start) {
        disp_curr = candidate;
        display_redraw();
    }
}

void display_scroll_down(int, int)
{
    if (disp_curr != disp_start) {
        disp_curr = (disp_curr + 1) % DISPLAY_LINES;
        display_redraw();
    }
}

void display_arrow_up(int, int)
{
    gmouse_set_cursor(2);
}

void display_arrow_down(int, int)
{
    gmouse_set_cursor(3);
}

void display_arrow_restore(int, int)
{
    gmouse_set_cursor(1);
}

const char* display_line(int slot)
{
    return slot >= 0 && slot < DISPLAY_LINES ? disp_str[slot] : "";
}

int display_start()
{
    return disp_start;
}

int display_current()
{
    return disp_curr;
}

int display_visible_lines()
{
    return max_disp_ptr;
}

} // namespace drovane
