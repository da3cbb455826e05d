// The stat panel of the main inventory screen and the turning body views of the owner and the target.
#include <algorithm>
#include <cstdio>

#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/stat.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/color/color.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Draws the panel into the buffer of i_wid and keeps the body pictures turning. display_stats
// picks the font, restores the background art and then prints downward, with every position
// derived from the font height; hand_block adds the part for each hand. display_body is meant for
// repeated calls: it returns until the delay has passed, then restores each box from the
// background, draws the body and refreshes that rectangle. curr_rot, ticker and ticker_set carry
// its state from call to call.
constexpr int kStats1[7] = {35, 9, 17, 18, 19, 20, 23};
// Second value of each row, paired by index with kStats1; -1 marks a row with a single value. Row
// 0 prints stat 35 / stat 7, row 1 stat 9 alone, and row 2 stat 17 / stat 24 with a percent sign.
constexpr int kStats2[7] = {7, -1, 24, 25, 26, 27, 30};

// Rotation of the owner's body, 0 to 5. It advances on each drawn pass, even while a target is
// shown and the owner is held at rotation 3.
int curr_rot = 0;
uint32_t ticker = 0;
// While false, ticker holds no usable time and the next display_body draws without waiting.
bool ticker_set = false;

// A line that would not fit vertically in the current font is dropped whole, while one too wide is
// cut. The font must therefore be set before the call.
void print(const char* text, int x, int y, int limit)
{
    if (text == nullptr || i_wid == -1) {
        return;
    }
    int width = win_width(i_wid);
    if (x < 0 || y < 0 || x >= width || y + text_height() > win_height(i_wid)) {
        return;
    }
    // With a window 400 wide, x = 297 and a limit of 140, the text gets 103 pixels.
    limit = std::min(limit, width - x);
    text_to_buf(win_get_buf(i_wid) + y * width + x, text, limit, width, colorTable[992]);
}

// Only y is checked; the fixed span from 297 to 440 has to lie inside the window.
void hline(int y)
{
    if (y >= 0 && y < win_height(i_wid)) {
        draw_line(win_get_buf(i_wid), win_width(i_wid), 297, y, 440, y, colorTable[992]);
    }
}

// Turns a missing message into an empty string, because the result goes straight into "%s"
// formats.
const char* msg(int num)
{
    const char* text = inven_message(num);
    return text != nullptr ? text : "";
}

// The block of one hand: what it holds, its damage and range, and its magazine; four lines tall.
void hand_block(Object* owner, Object* item, int hit_mode, int y, int th)
{
    char text[200];
    // An empty hand shows unarmed damage: with stat 11 at 3 the line reads 1-5.
    if (item == nullptr) {
        print(msg(14), 297, y, 120);
        std::snprintf(text, sizeof(text), "%s 1-%d", msg(24), stat_level(owner, 11) + 2);
        print(text, 297, y + th, 120);
        return;
    }
    print(item_name(item), 297, y, 140);
    int type = item_get_type(item);
    if (type == ITEM_TYPE_ARMOR) {
        print(msg(18), 297, y + th, 120);
        return;
    }
    // Anything that is neither armour nor a weapon shows just its name.
    if (type != ITEM_TYPE_WEAPON) {
        return;
    }
    int min = 0;
    int max = 0;
    item_w_damage_min_max(item, &min, &max);
    int attack_class = item_w_subtype(item, hit_mode);
    // Stat 11 raises the maximum alone: 3-10 with a stat of 2 is shown as 3-12.
    if (attack_class == 1 || attack_class == 2) {
        max += stat_level(owner, 11);
    }
    int range = item_w_range(owner, hit_mode);
    // Class 4 shows its range even when that is 1; other classes show it from 2 up.
    if (attack_class == 4 || range > 1) {
        std::snprintf(text, sizeof(text), "%s %d-%d   %s %d", msg(15), min, max, msg(16), range);
    } else {
        std::snprintf(text, sizeof(text), "%s %d-%d", msg(15), min, max);
    }
    print(text, 297, y + th, 140);
    if (item_w_max_ammo(item) > 0) {
        int ammo_pid = item_w_ammo_pid(item);
        // -1 means no ammunition type is set, so there is no proto to name and just the counts are
        // printed.
        if (ammo_pid != -1) {
            std::snprintf(text, sizeof(text), "%s %d/%d %s", msg(17), item_w_curr_ammo(item), item_w_max_ammo(item),
                          proto_name(ammo_pid));
        } else {
            std::snprintf(text, sizeof(text), "%s %d/%d", msg(17), item_w_curr_ammo(item), item_w_max_ammo(item));
        }
        print(text, 297, y + 2 * th, 140);
    }
}

// Copies frame `frame` of the art into a 60 x 100 box, centred, colour 0 transparent.
void draw_in_box(int fid, int frame, int rotation, int window, int box_x, int box_y)
{
    CacheEntry* key = nullptr;
    Art* art = art_ptr_lock(fid, &key);
    if (art == nullptr) {
        return;
    }
    // A negative frame asks for the last one: 10 frames give index 9, and a count of 0 still gives
    // 0.
    if (frame < 0) {
        frame = std::max(0, art_frame_max_frame(art) - 1);
    }
    int w = 0;
    int h = 0;
    unsigned char* data = art_frame_data(art, frame, rotation);
    if (data != nullptr && art_frame_width_length(art, frame, rotation, &w, &h) == 0 && w > 0 && h > 0) {
        // Larger art loses its right and bottom parts; smaller art is centred, so 40 x 80 lands 10
        // pixels in from the left and from the top.
        int cw = std::min(w, 60);
        int ch = std::min(h, 100);
        int pitch = win_width(window);
        if (box_x + 60 <= pitch && box_y + 100 <= win_height(window)) {
            trans_buf_to_buf(data, cw, ch, w,
                             win_get_buf(window) + (box_y + (100 - ch) / 2) * pitch + box_x + (60 - cw) / 2, pitch);
        }
    }
    art_ptr_unlock(key);
}

// Erases a body box by copying the same rectangle from the background art, which shares its origin
// with the window.
void restore_box(int window, int art, int x, int y)
{
    CacheEntry* key = nullptr;
    int w = 0;
    int h = 0;
    unsigned char* data = art_lock(art_id(OBJ_TYPE_INTERFACE, art, 0, 0, 0), &key, &w, &h);
    if (data == nullptr) {
        return;
    }
    int pitch = win_width(window);
    // The copy is limited by the box, the art and the window, whichever ends first.
    int cw = std::min({60, w - x, pitch - x});
    int ch = std::min({100, h - y, win_height(window) - y});
    if (cw > 0 && ch > 0) {
        buf_to_buf(data + y * w + x, cw, ch, w, win_get_buf(window) + y * pitch + x, pitch);
    }
    art_ptr_unlock(key);
}

} // namespace

void display_stats()
{
    if (i_wid == -1) {
        return;
    }
    Object* owner = inven_stack[0];
    int old_font = text_curr();
    // Set before text_height is read, since the whole layout scales with it; the caller's font is
    // put back at the end.
    text_font(101);
    int th = text_height();
    // Wipes the old text first, as print lays new glyphs over whatever the buffer holds.
    inven_restore_art(iscr_data[INVENTORY_WINDOW_TYPE_NORMAL].art, 297, 44, 152, 188, 297, 44);
    print(critter_name(owner), 297, 44, 80);
    hline(th * 3 / 2 + 44);

    char text[80];
    int y = 44 + 2 * th;
    for (int stat = 0; stat < 7; stat++) {
        print(msg(stat), 297, y + stat * th, 80);
        std::snprintf(text, sizeof(text), "%d", stat_level(owner, stat));
        print(text, 321, y + stat * th, 80);
    }
    for (int row = 0; row < 7; row++) {
        print(msg(7 + row), 337, y + row * th, 80);
        if (kStats2[row] == -1) {
            std::snprintf(text, sizeof(text), "   %d", stat_level(owner, kStats1[row]));
        } else if (row == 0) {
            std::snprintf(text, sizeof(text), "%d/%d", stat_level(owner, kStats1[row]),
                          stat_level(owner, kStats2[row]));
        } else {
            std::snprintf(text, sizeof(text), "%d/%d%%", stat_level(owner, kStats1[row]),
                          stat_level(owner, kStats2[row]));
        }
        print(text, 401, y + row * th, 80);
    }
    hline(9 * th + 48);
    hline(13 * th + 48);

    // With th = 10 the rows start at 64, the hands at 144 and 184, and the weight at 224.
    int hand_y = y + 8 * th;
    hand_block(owner, i_lhand, 0, hand_y, th);
    hand_block(owner, i_rhand, 2, hand_y + 4 * th, th);

    int weight_y = hand_y + 8 * th;
    // A critter shows its load against stat 12; another kind of owner has no limit to show.
    if (fid_type(owner->fid) == OBJ_TYPE_CRITTER) {
        std::snprintf(text, sizeof(text), "%s %d/%d", msg(20), item_total_weight(owner), stat_level(owner, 12));
        print(text, 312, weight_y, 120);
    } else {
        std::snprintf(text, sizeof(text), "%s %d", msg(20), item_total_weight(owner));
        print(text, 327, weight_y, 80);
    }
    text_font(old_font);
}

// Keeps curr_rot, so the body goes on turning from where it was.
void display_body_restart()
{
    ticker_set = false;
}

// A target_fid of -1 means there is no target and the owner turns; otherwise the owner faces
// rotation 3 and the target uses its object's rotation.
void display_body(int target_fid, int mode)
{
    if (ticker_set && elapsed_time(ticker) < static_cast<uint32_t>(INVEN_BODY_DELAY)) {
        return;
    }
    int window = mode == INVENTORY_WINDOW_TYPE_TRADE ? barter_back_win : i_wid;
    if (window == -1) {
        return;
    }
    curr_rot = curr_rot == 5 ? 0 : curr_rot + 1;
    int art = mode == INVENTORY_WINDOW_TYPE_TRADE ? 111 : 114;
    int player_x = mode == INVENTORY_WINDOW_TYPE_TRADE ? 15 : 176;
    int player_y = mode == INVENTORY_WINDOW_TYPE_TRADE ? 25 : 37;
    int target_x = mode == INVENTORY_WINDOW_TYPE_TRADE ? 560 : 297;

    // Must precede drawing: colour 0 is skipped, so the previous rotation would show through.
    restore_box(window, art, player_x, player_y);
    draw_in_box(i_fid, 0, target_fid == -1 ? curr_rot : 3, window, player_x, player_y);
    // The rectangle's far edges are inclusive, hence 59 and 99 for a 60 x 100 box.
    Rect box = {player_x, player_y, player_x + 59, player_y + 99};
    win_draw_rect(window, &box);
    if (target_fid != -1) {
        Object* target = target_stack[target_curr_stack];
        restore_box(window, art, target_x, player_y);
        draw_in_box(target_fid, -1, target != nullptr ? target->rotation : 0, window, target_x, player_y);
        Rect target_box = {target_x, player_y, target_x + 59, player_y + 99};
        win_draw_rect(window, &target_box);
    }
    // Taken after the drawing, so the delay runs from the end of this pass.
    ticker = get_time();
    ticker_set = true;
}

} // namespace drovane
