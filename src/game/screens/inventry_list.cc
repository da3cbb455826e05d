// The inventory screens' item lists: drawing each list with its quantity labels, the equipment slots and
// the weight lines, the item behind a button, the hover cursor with its look-at texts, and the text area of
// the main screen with its own line breaking.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/stat.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/shell/gmouse.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/color/color.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"

namespace drovane {

// Draws straight into the pixel buffer of the open window, at offsets of y times the window's
// width plus x, and turns button codes back into the items shown there. A row code is counted from
// the scroll offset of the open level, so picture and item agree while the list was drawn from
// that same offset. Hovering shares three values: the cursor mode, the code under the pointer and
// the handle last described. The message counter is kept between calls, so one message continues
// below the last.
int inven_display_msg_line = 1;

namespace {

constexpr int kTextAreaX = 297;
constexpr int kTextAreaY = 44;
constexpr int kTextAreaWidth = 152;
constexpr int kTextLines = 17;

// The item last looked at by hover, by handle: a new item in a destroyed one's memory is looked at anew.
ObjectHandle last_target = OBJ_HANDLE_NONE;

int list_background_art(int mode)
{
    return iscr_data[mode].art;
}

// Text into the open window, cut to its edges.
void print(const char* text, int x, int y, int limit, int color)
{
    int width = win_width(i_wid);
    int height = win_height(i_wid);
    // A line that would cross the bottom edge is dropped whole, while one too long for the right
    // edge is only shortened below.
    if (text == nullptr || x < 0 || y < 0 || x >= width || y + text_height() > height) {
        return;
    }
    if (x + limit > width) {
        limit = width - x;
    }
    text_to_buf(win_get_buf(i_wid) + y * width + x, text, limit, width, color);
}

void draw_list(Inventory* inventory, int first, int dragged_row, int art, int art_x, int pic_x, int mode)
{
    (void)mode;
    // The strip is restored before the rows are drawn, so rows past the end of the list show bare
    // panel instead of an earlier item.
    inven_restore_art(art, art_x, 35, 64, INVEN_ROW_HEIGHT * inven_cur_disp, art_x, 35);
    int pitch = win_width(i_wid);
    for (int r = 0; r < inven_cur_disp && first + r < inventory->length; r++) {
        InventoryItem& slot = inventory->items[first + r];
        int y = 39 + INVEN_ROW_HEIGHT * r;
        inven_draw_item(slot.item, pic_x, y, 56, 40);
        display_inventory_info(slot.item, slot.quantity, win_get_buf(i_wid) + y * pitch + pic_x, pitch,
                               r == dragged_row);
    }
}

// Writes the load centred under a list: weight against the limit for a critter, fill against
// capacity for a container item, and weight alone for an owner that is no item. With no owner, or
// another kind of item, the old text is only erased.
void weight_line(Object* owner, int center_x)
{
    char text[32] = "";
    if (owner != nullptr) {
        if (fid_type(owner->fid) == OBJ_TYPE_CRITTER) {
            std::snprintf(text, sizeof(text), "%d/%d", item_total_weight(owner), stat_level(owner, 12));
        } else if (fid_type(owner->fid) != OBJ_TYPE_ITEM) {
            std::snprintf(text, sizeof(text), "%d", item_total_weight(owner));
        } else if (item_get_type(owner) == ITEM_TYPE_CONTAINER) {
            std::snprintf(text, sizeof(text), "%d/%d", item_c_curr_size(owner), item_c_max_size(owner));
        }
    }
    int y = 37 + INVEN_ROW_HEIGHT * inven_cur_disp;
    int old_font = text_curr();
    // The font is set before anything is measured, because both the height of the restored strip
    // and the centring depend on it.
    text_font(101);
    inven_restore_art(iscr_data[INVENTORY_WINDOW_TYPE_LOOT].art, center_x - 32, y, 64, text_height(),
                      center_x - 32, y);
    print(text, center_x - text_width(text) / 2, y, 64, colorTable[992]);
    text_font(old_font);
}

Object* entry(Inventory* inventory, int index, int* quantity)
{
    // An index outside the list is an ordinary case, since a button below the last item still
    // sends its code. It gives null with quantity 0, while a real entry reports at least 1.
    if (inventory == nullptr || index < 0 || index >= inventory->length) {
        *quantity = 0;
        return nullptr;
    }
    InventoryItem& slot = inventory->items[index];
    *quantity = slot.quantity > 0 ? slot.quantity : 1;
    return slot.item;
}

} // namespace

void inven_draw_item(Object* item, int x, int y, int width, int height)
{
    if (i_wid == -1 || item == nullptr) {
        return;
    }
    int pitch = win_width(i_wid);
    // The box must lie wholly inside the window. A box that sticks out is not drawn at all,
    // because the scaler writes to the buffer by raw offset.
    if (x < 0 || y < 0 || x + width > pitch || y + height > win_height(i_wid)) {
        return;
    }
    int fid = item_inv_fid(item);
    if (fid != -1) {
        scale_art(fid, win_get_buf(i_wid) + y * pitch + x, width, height, pitch);
    }
}

// Labels a row with its count, one item fewer while one is being dragged off it. Ammunition is
// counted in rounds and labelled even for a single item.
void display_inventory_info(Object* item, int quantity, unsigned char* dest, int pitch, bool dragged)
{
    long long shown;
    if (item_get_type(item) == ITEM_TYPE_AMMO) {
        // All items but one count as full and the last adds its current load: three items of 24
        // with 10 in the last give 24 * 2 + 10 = 58, or 48 while dragged. The product is widened
        // first so that a large stack cannot overflow.
        shown = static_cast<long long>(item_w_max_ammo(item)) * (quantity - 1);
        if (!dragged) {
            shown += item_w_curr_ammo(item);
        }
    } else {
        if (quantity <= 1) {
            return;
        }
        shown = dragged ? quantity - 1 : quantity;
    }
    // The cap keeps the label to six characters and makes the cast to int below lossless.
    if (shown > 99999) {
        shown = 99999;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "x%d", static_cast<int>(shown));
    int old_font = text_curr();
    text_font(101);
    text_to_buf(dest, text, 80, pitch, colorTable[0x7FFF]);
    text_font(old_font);
}

void display_inventory(int first, int dragged_row, int mode)
{
    if (i_wid == -1 || pud == nullptr) {
        return;
    }
    int pitch = win_width(i_wid);
    int art = list_background_art(mode);
    // Only the source column differs for this screen: its panel is read from x 44, yet the strip
    // still lands at x 46 like the others.
    int art_x = mode == INVENTORY_WINDOW_TYPE_USE_ITEM_ON ? 44 : 46;
    if (mode == INVENTORY_WINDOW_TYPE_TRADE) {
        barter_draw_cells(pud, first, dragged_row, 29, 30);
        win_draw(i_wid);
        return;
    }
    inven_restore_art(art, art_x, 35, 64, INVEN_ROW_HEIGHT * inven_cur_disp, 46, 35);
    for (int r = 0; r < inven_cur_disp && first + r < pud->length; r++) {
        InventoryItem& slot = pud->items[first + r];
        int y = 39 + INVEN_ROW_HEIGHT * r;
        inven_draw_item(slot.item, 50, y, 56, 40);
        display_inventory_info(slot.item, slot.quantity, win_get_buf(i_wid) + y * pitch + 50, pitch,
                               r == dragged_row);
    }
    if (mode == INVENTORY_WINDOW_TYPE_NORMAL) {
        inven_restore_art(art, 154, 183, 90, 61, 154, 183);
        // One item held in both hands gets a single plate across both slots. Two empty hands are
        // equal too, hence the null test.
        if (i_lhand != nullptr && i_lhand == i_rhand) {
            CacheEntry* key = nullptr;
            int w = 0;
            int h = 0;
            unsigned char* data = art_lock(art_id(OBJ_TYPE_INTERFACE, 32, 0, 0, 0), &key, &w, &h);
            if (data != nullptr) {
                // The copy is cut to what remains of the window right of 152 and below 284, while
                // the source pitch stays the full width w so that rows stay aligned.
                int cw = std::min(w, pitch - 152);
                int ch = std::min(h, win_height(i_wid) - 284);
                if (cw > 0 && ch > 0) {
                    buf_to_buf(data, cw, ch, w, win_get_buf(i_wid) + 284 * pitch + 152, pitch);
                }
                art_ptr_unlock(key);
            }
        } else {
            inven_restore_art(art, 154, 286, 180, 61, 154, 286);
        }
        if (i_rhand != nullptr) {
            inven_draw_item(i_rhand, 245, 286, i_rhand == i_lhand ? 180 : 90, 61);
        }
        // An item held in both hands was already drawn by the right-hand branch, so it is not
        // drawn a second time here.
        if (i_lhand != nullptr && i_lhand != i_rhand) {
            inven_draw_item(i_lhand, 154, 286, 90, 61);
        }
        if (i_worn != nullptr) {
            inven_draw_item(i_worn, 154, 183, 90, 61);
        }
    } else if (mode == INVENTORY_WINDOW_TYPE_LOOT) {
        // The player's line always weighs the player, the bottom level, even while a bag is open;
        // the target's line follows its open level.
        weight_line(inven_stack[0], 78);
    }
    win_draw(i_wid);
}

// Only the barter branch shows the window itself. In the loot screen the caller must follow with
// win_draw, or with display_inventory, which ends in one.
void display_target_inventory(int first, int dragged_row, Inventory* inventory, int mode)
{
    if (i_wid == -1 || inventory == nullptr) {
        return;
    }
    if (mode == INVENTORY_WINDOW_TYPE_TRADE) {
        barter_draw_cells(inventory, first, dragged_row, 388, 30);
        win_draw(i_wid);
        return;
    }
    if (mode != INVENTORY_WINDOW_TYPE_LOOT) {
        return;
    }
    draw_list(inventory, first, dragged_row, list_background_art(mode), 422, 428, mode);
    weight_line(target_stack[target_curr_stack], 456);
}

// Finds what a button code stands for and returns its quantity, 0 when nothing is there. Any of
// the out pointers may be null. The slot is set only for the hands and armour, and the owner is
// set even when the row is empty.
int inven_from_button(int code, Object** item_out, Object*** slot_out, Object** owner_out)
{
    Object* item = nullptr;
    Object** slot = nullptr;
    Object* owner = nullptr;
    int quantity = 0;
    switch (code) {
    case INVEN_RIGHT_HAND:
        slot = &i_rhand;
        break;
    case INVEN_LEFT_HAND:
        slot = &i_lhand;
        break;
    case INVEN_ARMOUR:
        slot = &i_worn;
        break;
    default:
        break;
    }
    if (slot != nullptr) {
        item = *slot;
        owner = inven_stack[0];
        quantity = item != nullptr ? 1 : 0;
    } else if (code >= INVEN_PLAYER_ROW && code < INVEN_PLAYER_ROW + 6) {
        owner = inven_stack[curr_stack];
        // The scroll offset is added to the row: with offset 3, code 1002 names entry 5. Rows end
        // at 1005 because 1006 is already the right hand.
        item = entry(pud, inven_stack_offset[curr_stack] + code - INVEN_PLAYER_ROW, &quantity);
    } else if (code >= INVEN_TARGET_ROW && code < INVEN_TARGET_ROW + 6) {
        owner = target_stack[target_curr_stack];
        item = entry(target_pud, target_stack_offset[target_curr_stack] + code - INVEN_TARGET_ROW, &quantity);
    } else if (code >= INVEN_PLAYER_TABLE_ROW && code < INVEN_PLAYER_TABLE_ROW + 3) {
        owner = ptable;
        item = entry(ptable_pud, ptable_offset + code - INVEN_PLAYER_TABLE_ROW, &quantity);
    } else if (code >= INVEN_MERCHANT_TABLE_ROW && code < INVEN_MERCHANT_TABLE_ROW + 3) {
        owner = btable;
        item = entry(btable_pud, btable_offset + code - INVEN_MERCHANT_TABLE_ROW, &quantity);
    }
    if (item_out != nullptr) {
        *item_out = item;
    }
    if (slot_out != nullptr) {
        *slot_out = slot;
    }
    if (owner_out != nullptr) {
        *owner_out = owner;
    }
    return quantity;
}

static void hover_pick(int code)
{
    Object* item = nullptr;
    inven_from_button(code, &item, nullptr, nullptr);
    if (item == nullptr) {
        // Forgetting the item on an empty row means that coming back to it prints its description
        // again.
        last_target = OBJ_HANDLE_NONE;
        inven_show_cursor_record(INVEN_CURSOR_HAND);
        return;
    }
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    // If the pick image can't be built the pointer stays as it is, but the item is still described
    // below.
    if (gmouse_3d_build_pick_frame(x, y, 3, i_wid_max_x, i_wid_max_y) == 0) {
        int hot_x = 0;
        int hot_y = 0;
        gmouse_3d_pick_frame_hot(&hot_x, &hot_y);
        inven_show_pick_cursor(hot_x, hot_y);
    }
    ObjectHandle handle = obj_handle(item);
    // The description is printed only when the item changes, so setting the hand cursor again over
    // the same item does not repeat the text.
    if (handle != last_target) {
        obj_look_at_func(inven_stack[0], item, display_msg);
    }
    last_target = handle;
}

void inven_hover_on(int /*button*/, int code)
{
    if (immode == INVEN_CURSOR_HAND) {
        hover_pick(code);
    }
    // The code is noted in every cursor mode, so that a later switch to the hand can examine the
    // item already under the pointer.
    im_value = code;
}

void inven_hover_off(int /*button*/, int /*code*/)
{
    // Forgotten first: the hand set over an item would build that item's pick cursor again.
    im_value = -1;
    if (immode == INVEN_CURSOR_HAND) {
        inven_set_mouse(INVEN_CURSOR_HAND);
    }
}

void inven_display_msg(const char* text)
{
    if (i_wid == -1 || text == nullptr) {
        return;
    }
    int old_font = text_curr();
    text_font(101);
    int pitch = win_width(i_wid);
    std::string rest = text;
    size_t start = 0;
    while (start < rest.size()) {
        // The counter moves before the test and is not taken back, so once it passes the limit
        // further messages draw nothing until it is reset.
        inven_display_msg_line++;
        if (inven_display_msg_line > kTextLines) {
            debug_printf("\nError: inven_display_msg: out of bounds!");
            break;
        }
        std::string line = rest.substr(start);
        size_t next = rest.size();
        bool last = false;
        if (text_width(line.c_str()) > kTextAreaWidth) {
            // The search starts at 1 because a break at a leading blank would give an empty line.
            // With no later blank the text is drawn once, limited to the area's width, and the
            // message ends.
            size_t blank = line.find(' ', 1);
            if (blank == std::string::npos) {
                last = true;
            } else {
                // The break moves on to each later blank while the text before it still fits.
                size_t candidate = line.find(' ', blank + 1);
                // For "aa bb cc", too wide as a whole, the break starts at blank 2 and moves to 5
                // if "aa bb" fits. The next line then starts at 6, so the blank itself is dropped.
                while (candidate != std::string::npos
                       && text_width(line.substr(0, candidate).c_str()) <= kTextAreaWidth - 1) {
                    blank = candidate;
                    candidate = line.find(' ', blank + 1);
                }
                next = start + blank + 1;
                line = line.substr(0, blank);
                // Even the text before the first blank is too wide, so the rest of the message is
                // given up. Leaving by break still restores the font below.
                if (text_width(line.c_str()) > kTextAreaWidth) {
                    debug_printf("\nError: inven_display_msg: word too long!");
                    break;
                }
            }
        }
        int y = kTextAreaY + inven_display_msg_line * text_height();
        if (y + text_height() <= win_height(i_wid)) {
            text_to_buf(win_get_buf(i_wid) + y * pitch + kTextAreaX, line.c_str(), kTextAreaWidth, pitch,
                        colorTable[992]);
        }
        if (last) {
            break;
        }
        start = next;
    }
    text_font(old_font);
}

// Sets the mode and the matching pointer. The hand over a button goes through hover_pick, which
// also describes the item there.
void inven_set_mouse(int mode)
{
    immode = mode;
    if (mode == INVEN_CURSOR_HAND && im_value != -1) {
        hover_pick(im_value);
        return;
    }
    inven_show_cursor_record(mode);
}

} // namespace drovane
