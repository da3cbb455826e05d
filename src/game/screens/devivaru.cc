// The skill panel: a small modal window above the interface bar listing the eight skills the player can
// use on things, each with its value, that returns the one picked.
#include "game/screens/devivaru.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/base/message.h"
#include "game/rules/skill.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/cycle.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Builds a modal window from cached art and a message file, then polls input until a choice, a
// cancel or a quit ends the loop. devivaru_start takes its resources one by one and gives back
// what it holds if a step fails; devivaru_close does the full clean-up after the loop. The two
// share the file's globals, so only one panel can be open at a time. Button i shows the level of
// skill sklxref[i], but the caller gets i + 1, not the skill number.
constexpr int kArtCount = 6;
constexpr int grphfid[kArtCount] = {121, 119, 120, 8, 9, 170};
constexpr int kButtonCount = 8;
// The skill number behind each button, top to bottom. The fifth button (i = 4) shows skill 6 and
// makes devivaru_select return 5, so reordering this table changes the levels shown but not the
// results.
constexpr int sklxref[kButtonCount] = {8, 9, 10, 11, 6, 7, 12, 13};
// One below the first skill code, so that code - kCancelCode turns 501 to 508 into the results 1
// to 8.
constexpr int kCancelCode = 500;
constexpr int kFirstSkillCode = 501;

// Indexes into grphfid and the four arrays below; the order must match grphfid, so ART_DIGITS is
// entry 5.
enum { ART_BACKGROUND, ART_PRESSED, ART_RELEASED, ART_RED_UP, ART_RED_DOWN, ART_DIGITS };

unsigned char* skldxbmp[kArtCount];
CacheEntry* grphkey[kArtCount];
int ginfo_width[kArtCount];
int ginfo_height[kArtCount];
// Image 2i is button i released, 2i + 1 pressed, each sized from the art it copies.
unsigned char* skldxbtn[kButtonCount * 2];
int skldxwin = -1;
MessageList skldxmsg;
// Lets the clean-up skip message_exit when the list was never loaded or is already gone.
bool skldxmsg_loaded = false;
int fontsave = 0;
// What map_disable_bk_processes returned; devivaru_close restarts the background processes only if
// it is not 0.
int bk_enable = 0;

// Works on a half-filled table: a null key marks a slot with no lock, and clearing the slots keeps
// a second call from unlocking twice.
void release_art()
{
    for (int i = 0; i < kArtCount; i++) {
        if (grphkey[i] != nullptr) {
            art_ptr_unlock(grphkey[i]);
        }
        grphkey[i] = nullptr;
        skldxbmp[i] = nullptr;
    }
}

void free_images()
{
    for (unsigned char*& image : skldxbtn) {
        mem_free(image);
        image = nullptr;
    }
}

void free_messages()
{
    if (skldxmsg_loaded) {
        message_exit(&skldxmsg);
        skldxmsg_loaded = false;
    }
}

// Null when the number is not in the list, so callers test the result before drawing.
const char* panel_message(int num)
{
    MessageListItem item;
    item.num = num;
    return message_search(&skldxmsg, &item) ? item.text : nullptr;
}

// Label centred on an image of the art's own size, cut to it.
void label_image(unsigned char* image, int width, int height, const char* text, int color)
{
    if (text == nullptr) {
        return;
    }
    // An image 100 wide and a text 40 wide give x = 31. A text wider than the image starts at 0
    // and is cut by the width - x passed below.
    int x = std::max((width - text_width(text)) / 2 + 1, 0);
    int y = (height - text_height()) / 2 + 1;
    // The text call is given no height limit, so a label that would run past the last row is left
    // out. One exactly as tall as the image gets y = 1 and is dropped too.
    if (y < 0 || y + text_height() > height || x >= width) {
        return;
    }
    text_to_buf(image + y * width + x, text, width - x, width, color);
}

void draw_digits(unsigned char* buf, int pitch, int value, int x, int y)
{
    // Only three digits fit; anything outside stays inside the strip.
    value = std::clamp(value, 0, 999);
    // Leading zeros are kept: 47 gives 0, 4, 7 and is drawn as 047.
    int digits[3] = {value / 100, value / 10 % 10, value % 10};
    int strip = ginfo_width[ART_DIGITS];
    for (int i = 0; i < 3; i++) {
        // Each digit is a cell of 14 by 24 pixels in a horizontal strip, so a 9 needs a strip at
        // least 140 wide. A digit that the strip or the row cannot hold is skipped on its own.
        if (14 * digits[i] + 14 <= strip && ginfo_height[ART_DIGITS] >= 24 && x + 14 * i + 14 <= pitch) {
            buf_to_buf(skldxbmp[ART_DIGITS] + 14 * digits[i], 14, 24, strip, buf + y * pitch + x + 14 * i, pitch);
        }
    }
}

void devivaru_close()
{
    // The window goes first, because its buttons were registered with pointers into the images and
    // the locked art released next.
    if (skldxwin != -1) {
        win_delete(skldxwin);
        skldxwin = -1;
    }
    free_images();
    release_art();
    free_messages();
    text_font(fontsave);
    if (bk_enable != 0) {
        map_enable_bk_processes();
    }
    cycle_enable();
    gmouse_set_cursor(1);
}

} // namespace

int devivaru_start()
{
    fontsave = text_curr();
    bk_enable = 0;
    gmouse_3d_off();
    gmouse_set_cursor(1);

    if (!message_init(&skldxmsg)) {
        return -1;
    }
    char path[260];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "devivaru.msg");
    if (!message_load(&skldxmsg, path)) {
        message_exit(&skldxmsg);
        return -1;
    }
    skldxmsg_loaded = true;

    for (int i = 0; i < kArtCount; i++) {
        skldxbmp[i] = art_lock(art_id(OBJ_TYPE_INTERFACE, grphfid[i], 0, 0, 0), &grphkey[i], &ginfo_width[i],
                               &ginfo_height[i]);
        if (skldxbmp[i] == nullptr) {
            release_art();
            free_messages();
            return -1;
        }
    }
    // Labels are drawn onto the button faces, so every button gets its own pair of copies; writing
    // into the locked art would put all the labels on one shared image.
    for (int i = 0; i < kButtonCount; i++) {
        for (int pressed = 0; pressed < 2; pressed++) {
            int art = pressed != 0 ? ART_PRESSED : ART_RELEASED;
            size_t size = static_cast<size_t>(ginfo_width[art]) * ginfo_height[art];
            unsigned char* image = static_cast<unsigned char*>(mem_malloc(size));
            if (image == nullptr) {
                free_images();
                release_art();
                free_messages();
                return -1;
            }
            std::memcpy(image, skldxbmp[art], size);
            skldxbtn[2 * i + pressed] = image;
        }
    }

    int width = ginfo_width[ART_BACKGROUND];
    int height = ginfo_height[ART_BACKGROUND];
    // Places the panel's right edge 4 pixels inside a centred area 640 wide. On a screen 800 wide,
    // a panel of 185 starts at 80 + 636 - 185 = 531.
    int x = (screenGetWidth() - 640) / 2 + 636 - width;
    int y = screenGetHeight() - height - 107;
    skldxwin = win_add(x, y, width, height, 256, WIN_MODAL | WIN_DONT_RAISE);
    if (skldxwin == -1) {
        free_images();
        release_art();
        free_messages();
        return -1;
    }
    // Done only once the window exists, so the failure returns above have no processes or colour
    // cycling to restart.
    bk_enable = map_disable_bk_processes();
    cycle_disable();
    gmouse_set_cursor(1);

    unsigned char* buf = win_get_buf(skldxwin);
    buf_to_buf(skldxbmp[ART_BACKGROUND], width, height, width, buf, width);
    text_font(103);
    const char* title = panel_message(100);
    if (title != nullptr && 14 + text_height() <= height) {
        text_to_buf(buf + 14 * width + 55, title, std::max(width - 55, 0), width, colorTable[0x4A23]);
    }
    for (int i = 0; i < kButtonCount; i++) {
        int value = skill_level(obj_dude, sklxref[i]);
        if (value == -1) {
            value = 0;
        }
        // Rows are 36 pixels apart, the last one covering 300 to 323. The three digits start at x
        // = 110, 124 and 138, hence the check on 138 + 14.
        if (48 + 36 * i + 24 <= height && 138 + 14 <= width) {
            draw_digits(buf, width, value, 110, 48 + 36 * i);
        }
    }
    for (int i = 0; i < kButtonCount; i++) {
        // Messages 102 to 109 are the labels, in button order; a missing one leaves its button
        // blank.
        const char* label = panel_message(102 + i);
        label_image(skldxbtn[2 * i], ginfo_width[ART_RELEASED], ginfo_height[ART_RELEASED], label,
                    colorTable[0x4A23]);
        label_image(skldxbtn[2 * i + 1], ginfo_width[ART_PRESSED], ginfo_height[ART_PRESSED], label,
                    colorTable[0x3983]);
        // Both images are read at the released art's size: only a pressed art at least as large fits it.
        if (ginfo_width[ART_PRESSED] < ginfo_width[ART_RELEASED]
            || ginfo_height[ART_PRESSED] < ginfo_height[ART_RELEASED]) {
            continue;
        }
        int button = win_register_button(skldxwin, 15, 45 + 36 * i, ginfo_width[ART_RELEASED],
                                         ginfo_height[ART_RELEASED], -1, -1, -1, kFirstSkillCode + i,
                                         skldxbtn[2 * i], skldxbtn[2 * i + 1], nullptr, BUTTON_TRANSPARENT);
        if (button != -1) {
            win_register_button_sound_func(button, gsound_lrg_butt_press, gsound_lrg_butt_release);
        }
    }
    const char* cancel = panel_message(101);
    if (cancel != nullptr && 337 + text_height() <= height && 72 < width) {
        text_to_buf(buf + 337 * width + 72, cancel, width - 72, width, colorTable[0x4A23]);
    }
    // No text is drawn on these faces, so the locked art is used directly and must stay locked
    // while the window lives.
    int button = win_register_button(skldxwin, 48, 338, ginfo_width[ART_RED_UP], ginfo_height[ART_RED_UP], -1, -1,
                                     -1, kCancelCode, skldxbmp[ART_RED_UP], skldxbmp[ART_RED_DOWN], nullptr,
                                     BUTTON_TRANSPARENT);
    if (button != -1) {
        win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
    }
    win_draw(skldxwin);
    return 0;
}

int devivaru_select()
{
    if (devivaru_start() == -1) {
        debug_printf("\n ** Error loading devivaru dialog data! **\n");
        return -1;
    }
    int result = -1;
    while (result == -1) {
        sharedFpsLimiter.mark();
        int code = get_input();
        // '3' becomes 501 + 2 = 503 and so returns 3, the same as the third button.
        if (code >= '1' && code < '1' + kButtonCount) {
            // The number keys choose as the buttons they count do.
            code = kFirstSkillCode + code - '1';
        }
        // A quit request also ends the loop with 0, so the panel cannot hold up the shutdown.
        if (code == 'S' || code == 's' || code == KEY_CODE_ESCAPE || code == kCancelCode
            || game_user_wants_to_quit != 0) {
            result = 0;
        } else if (code == 13) {
            gsound_play_sfx_file("ib1p1xx1");
            result = 0;
        } else if (code >= kFirstSkillCode && code < kFirstSkillCode + kButtonCount) {
            // Only the eight skill buttons answer: a code past them is no choice.
            result = code - kCancelCode;
            renderPresent();
            block_for_tocks(111);
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    devivaru_close();
    // Drops input still queued, so that keys pressed in the panel do not reach the caller's
    // screen.
    flush_all_input();
    return result;
}

} // namespace drovane
