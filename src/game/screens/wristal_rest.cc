// The wrist computer's alarm page, where the player rests while game time runs on its clock, its special
// dates, and its idle screen.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/rules/critter.h"
#include "game/base/game_shared.h"
#include "game/base/game_time.h"
#include "game/rules/party.h"
#include "game/rules/roll.h"
#include "game/rules/stat.h"
#include "game/screens/wristal.h"
#include "game/screens/wristal_local.h"
#include "game/scripts/scripts.h"
#include "game/shell/dbox.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/sound/gsound.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "plib/color/color.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Runs the resting page of the wrist computer, paints its special-day picture and caption, and
// plays its idle animation. A click on the page arrives in WrxAlarm as an event, rest_choice turns
// it into hours and minutes, and TimedRest plays those as short frames through rest_frames. Each
// frame moves the clock with run_time_to, which fires due events, then adds healing minutes and
// redraws the clock and hit points. A true result anywhere down that chain means the rest was cut
// short and the callers stop. The code shares the window, the art, rest_time and proc_bail_flag
// with the rest of the device.
constexpr int kTicksPerMinute = 600;
// In minutes: each three hours rested earns one healing step, and rest_time counts towards it.
constexpr int kHealStep = 180;
constexpr int kFrameMs = 50;

// {month, day, message}: the days the front page announces.
constexpr short SpclDate[8][3] = {
    {1, 1, 100}, {2, 14, 101}, {3, 21, 102}, {6, 21, 103}, {9, 22, 104}, {10, 31, 105}, {12, 1, 106}, {12, 21, 107},
};

void redraw_clock()
{
    wrx_date();
    wrx_note();
}

// Redraws only the hit point line, so a running rest can update it each frame without repainting
// the page. It does nothing without a window or a player.
void DrawAlrmHitPnts()
{
    if (wrx_win == -1 || obj_dude == nullptr) {
        return;
    }
    const char* label = wrx_message(301);
    char text[128];
    std::snprintf(text, sizeof(text), "%s %d/%d", label != nullptr ? label : "", critter_get_hits(obj_dude),
                  stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS));
    unsigned char* buf = win_get_buf(wrx_win);
    // Row 66 of the page, 350 x 10 restored from the frame first.
    int y = 66;
    if (wrxbmp[WRX_ART_FRAME] != nullptr) {
        buf_to_buf(wrxbmp[WRX_ART_FRAME] + y * WRX_WIDTH + WRX_PAGE_X, 350, 10, WRX_WIDTH,
                   buf + y * WRX_WIDTH + WRX_PAGE_X, WRX_WIDTH);
    }
    // Text wider than the restored strip is cut to 350 pixels, so it cannot leave remains the next
    // redraw would miss. A width of 100 starts at 255 + 125 = 380.
    int width = std::min(text_width(text), 350);
    int x = 255 + (350 - width) / 2;
    if (y + text_height() <= WRX_HEIGHT) {
        text_to_buf(buf + y * WRX_WIDTH + x, text, width, WRX_WIDTH, colorTable[0x3E0]);
    }
    Rect rect = {WRX_PAGE_X, y, WRX_PAGE_X + 350, y + 10};
    win_draw_rect(wrx_win, &rect);
}

// Repaints the whole page with choice `selected`, counted from 1, highlighted; 0 highlights none.
// The page is restored first because that wipes whatever was printed before.
void DrawAlarmText(int selected)
{
    if (wrx_win == -1) {
        return;
    }
    wrx_restore_page();
    cursor_line = 0;
    wrx_print(wrx_message(300), WRX_CENTRED | WRX_UNDERLINE, colorTable[0x3E0]);
    DrawAlrmHitPnts();
    for (int i = 0; i < 13; i++) {
        cursor_line = 5 + 2 * i;
        if (cursor_line >= bottom_line) {
            break;
        }
        wrx_print(wrx_message(302 + i), 0, i + 1 == selected ? colorTable[0x7FEB] : colorTable[0x3E0]);
    }
    Rect rect = {WRX_PAGE_X, WRX_PAGE_Y, WRX_PAGE_X + WRX_PAGE_W - 1, WRX_PAGE_Y + WRX_PAGE_H - 1};
    win_draw_rect(wrx_win, &rect);
}

// Adds rested minutes and heals the party for every full three hours, keeping the remainder.
void add_rest(int minutes)
{
    // The remainder outlives a single rest: 170 minutes already counted plus 30 gives 200, which
    // heals once and leaves 20.
    rest_time += minutes;
    while (rest_time >= kHealStep) {
        debug_printf("\n health added!\n");
        rest_time -= kHealStep;
        partyMemberRestingHeal(3);
    }
}

// Moves game time on to `target`, firing the timed events due on the way; true when one asked to stop.
bool run_time_to(int target)
{
    for (;;) {
        // 0 is taken as an empty queue. The queue is asked again after each event, because running
        // one may add or remove others.
        int next = queue_next_time();
        if (next == 0 || next > target) {
            break;
        }
        // Just past the event, so the clock left by a rest it cuts short is later than what woke the player;
        // at the clock's end, on it.
        set_game_time(std::max(game_time_plus(next, 1), game_time()));
        if (queue_process() != 0) {
            debug_printf("WRISTAL: Returning from Queue trigger...\n");
            proc_bail_flag = true;
            return true;
        }
        if (queue_next_time() == next) {
            // The event stayed: nothing more can run before the target.
            break;
        }
    }
    // The clock never goes back: if an event moved it past the target, the later time stays.
    set_game_time(std::max(target, game_time()));
    return false;
}

// One part of a rest: `frames` frames of at least 50 ms spread `ticks` of game time and `minutes` of
// healing time over them. True when it was cut short.
bool rest_frames(int frames, long long ticks, int minutes)
{
    // Each frame's target is measured from this start and not from the previous frame, so rounding
    // does not add up and the last frame lands on the full amount. Ten minutes are 6000 ticks,
    // which over 5 frames gives steps of 1200.
    int start = game_time();
    for (int frame = 1; frame <= frames; frame++) {
        uint32_t began = get_time();
        int target = game_time_plus(start, static_cast<long long>(ticks) * frame / frames);
        if (run_time_to(target)) {
            return true;
        }
        // Taking the difference of two running totals makes the shares add up to exactly
        // `minutes`. An hour over 7 frames gives 8, 9, 8, 9, 8, 9 and 9, where a plain 60 / 7
        // would lose 4 minutes.
        add_rest(minutes * frame / frames - minutes * (frame - 1) / frames);
        // Input is read after the clock and healing have moved, so a rest stopped by Escape keeps
        // the time already passed.
        int code = get_input();
        if (code == KEY_CODE_ESCAPE) {
            // A second Escape would close the page the rest was taken from.
            flush_all_input();
            return true;
        }
        if (game_user_wants_to_quit != 0) {
            return true;
        }
        redraw_clock();
        DrawAlrmHitPnts();
        uint32_t spent = elapsed_time(began);
        if (spent < static_cast<uint32_t>(kFrameMs)) {
            pause_for_tocks(kFrameMs - spent);
        }
    }
    return false;
}

void rest_choice(int event)
{
    int line = event - 3;
    gsound_play_sfx_file("ib1p1xx1");
    DrawAlarmText(line);
    gmouse_set_cursor(26);
    if (event == 4) {
        TimedRest(0, 10);
    } else if (event == 5) {
        TimedRest(0, 30);
    } else if (event >= 6 && event <= 11) {
        TimedRest(event - 5, 0);
    } else if (event >= 12 && event <= 15) {
        const int targets[4] = {6, 12, 18, 0};
        // The hour comes as hhmm, so 1430 splits into 14 and 30.
        int hhmm = game_time_hour();
        int hours = 0;
        int minutes = 0;
        wrx_rest_until(hhmm / 100, hhmm % 100, targets[event - 12], &hours, &minutes);
        TimedRest(hours, minutes);
    } else if (event == 16) {
        int hp = critter_get_hits(obj_dude);
        int max = stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
        int rate = stat_level(obj_dude, STAT_HEALING_RATE);
        // A rate below 1 heals nothing: resting for it would never end.
        if (hp < max && rate >= 1) {
            // Estimates the hours needed, counting `rate` points for every three hours. With 40
            // points missing and a rate of 4 that is 30 hours, rested as 24 and then 6.
            int n = static_cast<int>(static_cast<double>(max - hp) / rate * 3);
            bool cut = false;
            while (n >= 25 && !cut) {
                cut = TimedRest(24, 0) != 0;
                n -= 24;
            }
            if (!cut && n > 0) {
                cut = TimedRest(n, 0) != 0;
            }
            // The estimate may fall short, so rests of three hours follow until one starts at full
            // hits, heals nothing or is cut. Fullness is read before the step, so at least one
            // step runs unless the estimate was cut.
            while (!cut) {
                int before = critter_get_hits(obj_dude);
                bool full = before >= stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
                cut = TimedRest(3, 0) != 0;
                // A step that heals nothing ends it too: a player who can no longer heal would rest on
                // until Escape.
                if (full || critter_get_hits(obj_dude) <= before) {
                    break;
                }
            }
        }
    }
    // Needed even though TimedRest resets the cursor too: with hits already full no rest runs, and
    // the waiting cursor set above would stay.
    gmouse_set_cursor(1);
    gsound_play_sfx_file("ib2lu1x1");
    DrawAlarmText(0);
}

} // namespace

// Minutes past the hour use up part of one hour, so one hour fewer is counted. From 04:20 to 6
// gives 1 h 40 min, and from 14:30 to midnight gives 9 h 30 min. At 06:10 a target of 6 means the
// next day, 23 h 50 min.
void wrx_rest_until(int hour, int minute, int target, int* hours, int* minutes)
{
    if (hour < target) {
        *hours = minute == 0 ? target - hour : target - 1 - hour;
        *minutes = minute == 0 ? 0 : 60 - minute;
    } else if (hour == target && minute == 0) {
        *hours = 24;
        *minutes = 0;
    } else {
        *hours = target + 23 - hour + (minute == 0 ? 1 : 0);
        *minutes = minute == 0 ? 0 : 60 - minute;
    }
}

// Rests the minutes first and then the hours, skipping the hours when the minutes were cut. A
// total of zero or less returns 0 and changes nothing.
int TimedRest(int hours, int minutes)
{
    long long total = 60LL * hours + minutes;
    if (total <= 0) {
        return 0;
    }
    gmouse_set_cursor(26);
    // The animation's length in seconds: a quarter second plus 3.5 for a full day, shared between
    // minutes and hours by their size. At 20 frames a second, ten minutes take 5 frames and 24
    // hours take 75.
    double g = total / 1440.0 * 3.5 + 0.25;
    double minutes_part = g * minutes / total;
    bool cut = false;
    if (minutes > 0) {
        int start = game_time();
        int frames = static_cast<int>(minutes_part * 20);
        // A few minutes beside many hours can round to no frames, as with 23 h 1 min. Then
        // rest_frames does nothing, and the clock and healing minutes are moved on below instead.
        cut = rest_frames(frames, 1LL * minutes * kTicksPerMinute, frames > 0 ? minutes : 0);
        if (!cut) {
            set_game_time(std::max(game_time(), game_time_plus(start, 1LL * minutes * kTicksPerMinute)));
            if (frames == 0) {
                add_rest(minutes);
            }
        }
        redraw_clock();
        DrawAlrmHitPnts();
    }
    if (hours > 0 && !cut) {
        int start = game_time();
        int frames = static_cast<int>((g - minutes_part) * 20);
        if (frames < 1) {
            cut = run_time_to(game_time_plus(start, 60LL * hours * kTicksPerMinute));
            if (!cut) {
                add_rest(hours * 60);
            }
        } else {
            cut = rest_frames(frames, 60LL * hours * kTicksPerMinute, hours * 60);
        }
        if (!cut) {
            set_game_time(std::max(game_time(), game_time_plus(start, 60LL * hours * kTicksPerMinute)));
        }
    }
    // An event due exactly at the target leaves the clock one tick past it, so another event due
    // on that tick is caught here.
    if (!cut) {
        int next = queue_next_time();
        if (next != 0 && next <= game_time() && queue_process() != 0) {
            debug_printf("WRISTAL: Returning from Queue trigger...\n");
            proc_bail_flag = true;
            cut = true;
        }
    }
    redraw_clock();
    DrawAlrmHitPnts();
    gmouse_set_cursor(1);
    return cut ? 1 : 0;
}

// Event 1024 opens the page and 4 to 16 choose a rest; other events are ignored. False comes only
// from a refused opening.
bool WrxAlarm(int event)
{
    if (event == 1024) {
        // A refusal leaves the page shown and its lines as they are: deleting the lines blanks them in the
        // window's picture, and nothing would answer the page still on the screen.
        if (!critter_can_obj_dude_rest()) {
            gsound_play_sfx_file("iisxxxx1");
            dialog_out(wrx_message(215), nullptr, 0, 192, 135, colorTable[0x7E48], nullptr, colorTable[0x7E48], 0);
            return false;
        }
        wrx_delete_hot_lines();
        // The thirteen choices from text line 5 give events 4 to 16.
        DrawAlarmText(0);
        AddHotLinesAt(5, 4, 13);
        return true;
    }
    if (event >= 4 && event <= 16) {
        rest_choice(event);
    }
    return true;
}

// Paints into the window's buffer only, so the caller has to show the result. Without the picture,
// or if it would not fit the window, the caption is left out too.
void wrx_special_date()
{
    int w = wrx_art_w[WRX_ART_PICTURE];
    int h = wrx_art_h[WRX_ART_PICTURE];
    if (wrxbmp[WRX_ART_PICTURE] == nullptr || 323 + w > WRX_WIDTH || 156 + h > WRX_HEIGHT) {
        return;
    }
    unsigned char* buf = win_get_buf(wrx_win);
    trans_buf_to_buf(wrxbmp[WRX_ART_PICTURE], w, h, w, buf + 156 * WRX_WIDTH + 323, WRX_WIDTH);
    int month = 0;
    int day = 0;
    int year = 0;
    game_time_date(&month, &day, &year);
    for (const auto& date : SpclDate) {
        if (date[0] == month && date[1] == day) {
            const char* text = wrx_message(date[2]);
            if (text == nullptr) {
                break;
            }
            // Capping the width at one less than the window keeps the clamp's upper bound above
            // its lower one.
            int width = std::min(text_width(text), WRX_WIDTH - 1);
            int x = std::clamp(329 + w / 2 - width / 2, 0, WRX_WIDTH - width);
            int y = 174 + h;
            if (y + text_height() <= WRX_HEIGHT) {
                text_to_buf(buf + y * WRX_WIDTH + x, text, width, WRX_WIDTH, colorTable[0x3E0]);
            }
            break;
        }
    }
}

// Animates sprites drifting left and down over the page until a key, a mouse move or a quit
// request, then puts the page back.
int ScreenSaver()
{
    struct Sprite {
        int x;
        int y;
        double speed;
        double distance;
        bool active;
    };
    Sprite sprites[16] = {};
    int w = wrx_art_w[WRX_ART_SPRITE];
    int h = wrx_art_h[WRX_ART_SPRITE];
    unsigned char* buf = win_get_buf(wrx_win);
    // The copy of the page is allocated before the mouse is disabled, so a failure returns with
    // nothing to undo.
    std::vector<unsigned char> saved;
    try {
        saved.resize(static_cast<size_t>(WRX_PAGE_W) * WRX_PAGE_H);
    } catch (...) {
        return -1;
    }
    gmouse_disable(0);
    unsigned char* page = buf + WRX_PAGE_Y * WRX_WIDTH + WRX_PAGE_X;
    buf_to_buf(page, WRX_PAGE_W, WRX_PAGE_H, WRX_WIDTH, saved.data(), WRX_PAGE_W);
    int mouse_x = 0;
    int mouse_y = 0;
    mouse_get_position(&mouse_x, &mouse_y);
    for (int frame = 0;; frame++) {
        uint32_t began = get_time();
        int x = 0;
        int y = 0;
        mouse_get_position(&x, &y);
        if (get_input() != -1 || x != mouse_x || y != mouse_y || game_user_wants_to_quit != 0) {
            break;
        }
        // About one frame in eleven starts a sprite in the first free slot; with all 16 in use
        // none starts.
        if (roll_random(0, 32767) < 3048) {
            for (Sprite& s : sprites) {
                if (!s.active) {
                    // One random number picks a point along the right and top edges together. For
                    // a 40 x 40 sprite, 100 starts it on the right at (602, 148), and 500 starts
                    // it at the top at (364, 8).
                    double o = roll_random(0, 32767) / 32767.0 * (756 - w / 4 - h / 4);
                    if (o > 410 - h / 4) {
                        s.x = static_cast<int>(h / 4 + o + w / 4 - 156);
                        s.y = 48 - h;
                    } else {
                        s.x = 602;
                        s.y = static_cast<int>(o) + 48;
                    }
                    s.speed = roll_random(0, 32767) * 0.0000839259 + 0.15;
                    s.distance = 0;
                    s.active = true;
                    break;
                }
            }
        }
        // The first 50 frames run undrawn and without pauses, so sprites are already spread out
        // when the animation appears.
        if (frame >= 50) {
            buf_to_buf(saved.data(), WRX_PAGE_W, WRX_PAGE_H, WRX_PAGE_W, page, WRX_WIDTH);
        }
        for (Sprite& s : sprites) {
            if (!s.active) {
                continue;
            }
            if (s.x + w < 254 || s.y > 451 || s.x > 603 || s.y + h < 46) {
                // Sprites move only left and down, so passing either of those edges frees the slot
                // for a new one.
                if (s.x + w < 254 || s.y > 451) {
                    s.active = false;
                    continue;
                }
            }
            if (frame >= 50 && wrxbmp[WRX_ART_SPRITE] != nullptr) {
                // Clips the sprite to its part of the page and skips the hidden part of the art.
                // At x 244 with width 40, drawing starts 10 columns in and covers 30.
                int left = std::max(s.x, 254);
                int top = std::max(s.y, 46);
                int right = std::min(s.x + w, 604);
                int bottom = std::min(s.y + h, 452);
                if (left < right && top < bottom) {
                    trans_buf_to_buf(wrxbmp[WRX_ART_SPRITE] + (top - s.y) * w + (left - s.x), right - left,
                                     bottom - top, w, buf + top * WRX_WIDTH + left, WRX_WIDTH);
                }
            }
            // Speeds run from 0.15 to about 2.9 pixels a frame, so slow sprites gather distance
            // over several frames before they move.
            s.distance += s.speed;
            if (s.distance >= 1) {
                s.x = static_cast<int>(s.x - s.distance);
                s.y = static_cast<int>(s.y + s.distance);
                s.distance = 0;
            }
        }
        if (frame >= 50) {
            Rect rect = {WRX_PAGE_X, WRX_PAGE_Y, WRX_PAGE_X + WRX_PAGE_W - 1, WRX_PAGE_Y + WRX_PAGE_H - 1};
            win_draw_rect(wrx_win, &rect);
            uint32_t spent = elapsed_time(began);
            if (spent < static_cast<uint32_t>(kFrameMs)) {
                pause_for_tocks(kFrameMs - spent);
            }
        }
    }
    buf_to_buf(saved.data(), WRX_PAGE_W, WRX_PAGE_H, WRX_PAGE_W, page, WRX_WIDTH);
    Rect rect = {WRX_PAGE_X, WRX_PAGE_Y, WRX_PAGE_X + WRX_PAGE_W - 1, WRX_PAGE_Y + WRX_PAGE_H - 1};
    win_draw_rect(wrx_win, &rect);
    gmouse_enable();
    // The press that woke the screen is not also one for the page under it.
    flush_all_input();
    return 0;
}

} // namespace drovane
