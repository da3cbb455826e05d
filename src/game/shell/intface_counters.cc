// The interface bar's counters (hit points and armour class), action-point lights and ammunition gauge.
#include <cstdlib>

#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/stat.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface_local.h"
#include "game/world/object.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Paints numbers, lights and a gauge into interfaceBuffer, then redraws the changed rectangle of
// interfaceWindow, a step left out while insideInit is set. The two counters share one rolling
// routine that blocks until the roll ends. Their updaters read the present value from obj_dude,
// roll from the remembered last value and store the new one afterwards. The light and gauge
// updaters remember nothing and repaint in full on each call. Each updater returns early while
// interfaceWindow is -1.
constexpr int COUNTER_LEFT = 473;
constexpr int NUMBERS_WIDTH = 360;
constexpr int DIGIT_HEIGHT = 17;
constexpr int FRAME_90 = 90;
constexpr int FRAME_99 = 99;
// Each colour's strip is 120 wide: ten digits (0 to 89), two rolling frames at 90 and 99, then the
// signs at 108 and 114.
constexpr int MINUS_CELL = 108;
constexpr int PLUS_CELL = 114;

// A cell of the number art (9 wide, or 6 for the signs) into the bar at column x of the counter's row.
void draw_cell(int row, int x, int color, int cell, int width)
{
    // The furthest read is the plus sign of the last colour, 240 + 114 + 6 = 360, so art of at
    // least this size covers every cell; with less, nothing is drawn.
    if (numbersArt.data == nullptr || numbersArt.width < NUMBERS_WIDTH || numbersArt.height < DIGIT_HEIGHT) {
        return;
    }
    buf_to_buf(numbersArt.data + color + cell, width, DIGIT_HEIGHT, numbersArt.width,
               interfaceBuffer + row * INTFACE_WIDTH + x, INTFACE_WIDTH);
}

// The sign takes 6 columns and each digit 9, 33 in all, which is the width of the rectangle the
// rolling routine redraws.
void draw_digits(int row, int color, int hundreds, int tens, int ones, bool negative)
{
    draw_cell(row, COUNTER_LEFT, color, negative ? MINUS_CELL : PLUS_CELL, 6);
    draw_cell(row, COUNTER_LEFT + 6, color, 9 * hundreds, 9);
    draw_cell(row, COUNTER_LEFT + 15, color, 9 * tens, 9);
    draw_cell(row, COUNTER_LEFT + 24, color, 9 * ones, 9);
}

// kFull draws and presents, kNoPresent draws without presenting, and kSleep only waits, so that
// frame's change shows with the next draw.
enum class Wait { kFull, kNoPresent, kSleep };

void counter_wait(const Rect& rect, int delay, Wait kind)
{
    if (kind != Wait::kSleep) {
        // The roll blocks its caller, so the mouse is serviced here between frames.
        mouse_info();
        gmouse_bk_process();
        win_draw_rect(interfaceWindow, &rect);
        if (kind == Wait::kFull) {
            renderPresent();
        }
    }
    block_for_tocks(static_cast<uint32_t>(delay));
}

int clamp_counter(int value)
{
    // There are three digit cells: 1000 / 100 would give digit 10, whose cell at 90 is a rolling
    // frame. The limit also bounds the length of a roll.
    return value > 999 ? 999 : value < -999 ? -999 : value;
}

// Draws a counter at the row, rolling it from `from` to `to` one unit at a time with the delay between frames,
// or at once without a delay.
void intface_rotate_numbers(int row, int from, int to, int color, int delay)
{
    if (interfaceBuffer == nullptr) {
        return;
    }
    to = clamp_counter(to);
    Rect rect = {COUNTER_LEFT, row, COUNTER_LEFT + 33, row + DIGIT_HEIGHT};
    // During init the digits go into the buffer only, with no window redraw and no waiting, even
    // if a delay was given.
    if (delay == 0 || insideInit) {
        int magnitude = std::abs(to);
        draw_digits(row, color, magnitude / 100, magnitude / 10 % 10, magnitude % 10, to < 0);
        if (!insideInit) {
            win_draw_rect(interfaceWindow, &rect);
        }
        return;
    }
    from = clamp_counter(from);
    int magnitude = std::abs(from);
    int hundreds = magnitude / 100;
    int tens = magnitude / 10 % 10;
    int ones = magnitude % 10;
    draw_digits(row, color, hundreds, tens, ones, from < 0);
    win_draw_rect(interfaceWindow, &rect);

    int value = from;
    int step = to >= from ? 1 : -1;
    int units = COUNTER_LEFT + 24;
    int tens_x = COUNTER_LEFT + 15;
    int hundreds_x = COUNTER_LEFT + 6;
    while (value != to) {
        // Digits roll as a magnitude: away from zero they count up, towards it down.
        int digit_step = (value >= 0) == (step > 0) ? 1 : -1;
        // Zero is apart because the magnitude grows in both directions from it. Stepping from 0 to
        // -1 through the branch below would borrow through all three digits and show -999.
        if (hundreds == 0 && tens == 0 && ones == 0) {
            draw_cell(row, units, color, FRAME_99, 9);
            counter_wait(rect, delay, Wait::kFull);
            ones = 1;
        } else {
            draw_cell(row, units, color, FRAME_99, 9);
            counter_wait(rect, delay, Wait::kFull);
            ones += digit_step;
            // Carry or borrow: 199 to 200 takes ones to 10, then tens to 10, and hundreds to 2;
            // 200 to 199 runs the same path through -1 and leaves 9 in both.
            if (ones == 10 || ones == -1) {
                draw_cell(row, tens_x, color, FRAME_99, 9);
                counter_wait(rect, delay, Wait::kFull);
                tens += digit_step;
                ones = ones == 10 ? 0 : 9;
                if (tens == 10 || tens == -1) {
                    draw_cell(row, hundreds_x, color, FRAME_99, 9);
                    counter_wait(rect, delay, Wait::kNoPresent);
                    hundreds = (hundreds + digit_step + 10) % 10;
                    tens = tens == 10 ? 0 : 9;
                    draw_cell(row, hundreds_x, color, FRAME_90, 9);
                    counter_wait(rect, delay, Wait::kFull);
                    draw_cell(row, tens_x, color, FRAME_90, 9);
                    counter_wait(rect, delay, Wait::kSleep);
                }
            }
            draw_cell(row, units, color, FRAME_90, 9);
            counter_wait(rect, delay, Wait::kFull);
        }
        // value only decides the sign and the end of the loop; the digits are carried separately
        // and must move in step with it.
        value += step;
        draw_digits(row, color, hundreds, tens, ones, value < 0);
        counter_wait(rect, delay, Wait::kFull);
    }
}

} // namespace

void intface_update_hit_points(bool animate)
{
    if (interfaceWindow == -1 || obj_dude == nullptr) {
        return;
    }
    int hp = critter_get_hits(obj_dude);
    int max = stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
    int t25 = static_cast<int>(max * 0.25);
    int t50 = static_cast<int>(max * 0.5);
    // The number is the colour's offset in the art. With a maximum of 30 the limits truncate to 7
    // and 15, so 7 points already take the middle colour, 120.
    int color = hp < t25 ? 240 : hp < t50 ? 120 : 0;
    if (!animate) {
        intface_rotate_numbers(40, last_points, hp, color, 0);
    } else {
        // Wide: scripts can leave the points anywhere in the int range.
        int delay = static_cast<int>(250 / (std::llabs(static_cast<long long>(last_points) - hp) + 1));
        // A roll is cut where it crosses a colour limit, into three stretches at most, plus the
        // end point. With a maximum of 40, falling from 30 to 5 gives points 30, 20, 10, 5 and
        // colours 0, 120, 240.
        int points[4];
        int colors[4];
        int count = 0;
        points[count] = last_points;
        colors[count++] = last_points_color;
        if (color != last_points_color) {
            if (hp >= last_points) {
                if (hp >= t25 && t25 > last_points) {
                    points[count] = t25;
                    colors[count++] = 120;
                }
                if (hp >= t50 && t50 > last_points) {
                    points[count] = t50;
                    colors[count++] = 0;
                }
            } else {
                // Falling meets the half limit before the quarter one, the reverse of rising; the
                // points must stay in the order the roll passes them.
                if (hp < t50 && t50 <= last_points) {
                    points[count] = t50;
                    colors[count++] = 120;
                }
                if (hp < t25 && t25 <= last_points) {
                    points[count] = t25;
                    colors[count++] = 240;
                }
            }
        }
        points[count] = hp;
        for (int i = 0; i < count; i++) {
            intface_rotate_numbers(40, points[i], points[i + 1], colors[i], delay);
        }
    }
    last_points = hp;
    last_points_color = color;
}

void intface_update_ac(bool animate)
{
    if (interfaceWindow == -1 || obj_dude == nullptr) {
        return;
    }
    int ac = stat_level(obj_dude, STAT_ARMOR_CLASS);
    // The longer the way, the shorter each frame: 10 to 14 waits 250 / 5 = 50. A change of 250 or
    // more gives 0, which draws at once.
    int delay = animate ? static_cast<int>(250 / (std::llabs(static_cast<long long>(last_ac) - ac) + 1)) : 0;
    intface_rotate_numbers(75, last_ac, ac, 0, delay);
    last_ac = ac;
}

void intface_update_move_points(int points)
{
    if (interfaceWindow == -1) {
        return;
    }
    unsigned char* lights = interfaceBuffer + 14 * INTFACE_WIDTH + 316;
    // The saved background goes down first, or lights from a higher count would stay lit.
    buf_to_buf(movePointBackground, 90, 5, 90, lights, INTFACE_WIDTH);
    const IntfaceArt& art = points == -1 ? redLightArt : greenLightArt;
    // Exactly -1 lights all ten in red; other values light green ones, limited to 0 to 10.
    int count = points == -1 ? 10 : points > 10 ? 10 : points < 0 ? 0 : points;
    if (art.data != nullptr && art.width >= 5 && art.height >= 5) {
        for (int i = 0; i < count; i++) {
            buf_to_buf(art.data, 5, 5, art.width, lights + 9 * i, INTFACE_WIDTH);
        }
    }
    if (!insideInit) {
        win_draw_rect(interfaceWindow, &movePointRect);
    }
}

int intface_update_ammo_lights()
{
    if (interfaceWindow == -1) {
        return -1;
    }
    const HandSlot& slot = itemButtonItems[itemCurrentItem];
    // Stays 0, an empty gauge, for an empty slot, an item of another kind or a maximum of 0.
    double ratio = 0.0;
    Object* item = obj_from_handle(slot.item);
    if (item != nullptr && slot.isWeapon) {
        int max = item_w_max_ammo(item);
        if (max > 0) {
            ratio = static_cast<double>(item_w_curr_ammo(item)) / max;
        }
    } else if (item != nullptr && item_get_type(item) == 5) {
        int max = item_m_max_charges(item);
        if (max > 0) {
            ratio = static_cast<double>(item_m_curr_charges(item)) / max;
        }
    }
    int n = static_cast<int>(ratio * 70.0);
    n = n < 0 ? 0 : n > 70 ? 70 : n;
    // An even height keeps the lit rows on the same even rows at every level, so the stripes do
    // not shift as the gauge moves.
    if (n % 2 != 0) {
        n--;
    }
    unsigned char* column = interfaceBuffer + 26 * INTFACE_WIDTH + 463;
    for (int row = 0; row < 70; row++) {
        // k counts down from the top of the filled part. With 7 of 12 rounds n is 40: rows 0 to 29
        // are dark, and from row 30 every second row is lit.
        int k = row - (70 - n);
        column[row * INTFACE_WIDTH] = k < 0 ? 14 : k % 2 == 0 ? 196 : 14;
    }
    if (!insideInit) {
        Rect rect = {463, 26, 464, 96};
        win_draw_rect(interfaceWindow, &rect);
    }
    return 0;
}

} // namespace drovane
