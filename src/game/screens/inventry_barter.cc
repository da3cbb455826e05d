// The barter screen: the player's and the merchant's lists beside two offer tables inside the dialogue
// screen's barter panel, the price of the merchant's table, and the drags between the lists and the tables.
#include <algorithm>
#include <cstdio>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/reaction.h"
#include "game/rules/skill.h"
#include "game/screens/gdialog.h"
#include "game/screens/gdialog_local.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/text.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Runs a trade as a loop in which goods pass between two owners and two offer tables, and prices
// the merchant's offer. barter_inventory sets the merchant's equipment aside, opens the window and
// turns each input into a scroll, a drag, an item menu or an offer. The drags move goods between a
// list and the table on the same side, and an accepted offer swaps the contents of the tables. The
// table pointers are shared state, set before the loop and cleared after it, and barter_mod feeds
// each price that is worked out.
Object* ptable = nullptr;
Object* btable = nullptr;
// Both point into the table objects themselves, so they are valid only as long as ptable and
// btable are.
Inventory* ptable_pud = nullptr;
Inventory* btable_pud = nullptr;
// Index of the first entry shown in each table. Visible row r stands for entry offset + r.
int ptable_offset = 0;
int btable_offset = 0;
// The caller's modifier, to which the loop adds the one for the merchant's reaction.
// barter_compute_value reads it from here.
int barter_mod = 0;

namespace {

constexpr int kScratchPid = 467;
constexpr int kPerkMasterTrader = 17;
constexpr int kMessageMerchantRefused = 25;
constexpr int kMessagePlayerRefused = 26;
constexpr int kMessageAccepted = 27;
constexpr int kMessageOfferRefused = 28;
// Codes sent by the arrows of the tables. They must differ from the other codes of this screen,
// because the main loop tests its input in one chain and the first match wins.
constexpr int kPlayerTableUp = 329;
constexpr int kPlayerTableDown = 337;
constexpr int kMerchantTableUp = 388;
constexpr int kMerchantTableDown = 374;
// Visible rows of each list and table. Buttons, drawing, scrolling and hit areas all use it, so
// they stay in step.
constexpr int kRows = 3;
// Column of the dialogue window that matches column 0 of the barter window.
constexpr int kBackX = 80;

// The cells of the lists and tables, in barter window coordinates.
constexpr int kPlayerListX = 29;
constexpr int kMerchantListX = 388;
constexpr int kListY = 30;
constexpr int kPlayerTableX = 165;
constexpr int kMerchantTableX = 250;
constexpr int kTableY = 20;

// Worked out once from the merchant's reaction, just before the loop: 50, 0 or -25.
int reaction_modifier = 0;
// The merchant's items the screen took out of his list; barter_forget_object clears each as it is destroyed.
Object* merchant_armour = nullptr;
Object* merchant_hand = nullptr;
// Filled only when the merchant has nothing in his right hand.
Object* merchant_weapon = nullptr;
// Keys of the locked arrow images. Eight arrows with two images each fill exactly these 16 places,
// so a ninth arrow would need a larger array.
CacheEntry* barter_keys[16] = {};
int barter_key_count = 0;

// Goes through display_msg, which leads to the dialogue while the screen is open. A message
// without text is skipped.
void message(int number)
{
    const char* text = inven_message(number);
    if (text != nullptr) {
        display_msg(text);
    }
}

// Calls display_print directly, so a refused drag is not reported through the dialogue as the
// answers to an offer are.
void print_monitor(int number)
{
    const char* text = inven_message(number);
    if (text != nullptr) {
        display_print(text);
    }
}

} // namespace

// Copies a piece of the dialogue window into the barter window at the same row and kBackX columns
// further left: what belongs at 165, 20 is read from 245, 20.
void barter_restore_background(int x, int y, int width, int height)
{
    if (i_wid == -1 || barter_back_win == -1) {
        return;
    }
    int back_width = win_width(barter_back_win);
    int back_height = win_height(barter_back_win);
    int win_w = win_width(i_wid);
    int win_h = win_height(i_wid);
    // The size is cut to what both windows can hold. A rectangle that starts past the right or
    // lower edge ends up with a size of zero or less, and the test below turns it away before the
    // buffers are touched.
    width = std::min({width, win_w - x, back_width - kBackX - x});
    height = std::min({height, win_h - y, back_height - y});
    if (x < 0 || y < 0 || width <= 0 || height <= 0) {
        return;
    }
    buf_to_buf(win_get_buf(barter_back_win) + y * back_width + kBackX + x, width, height, back_width,
        win_get_buf(i_wid) + y * win_w + x, win_w);
}

// The background is painted first, so a list that has become shorter leaves no old pictures
// behind, and a null inventory just clears the cells. dragged_row counts from the first visible
// row, and -1 marks none.
void barter_draw_cells(Inventory* inventory, int first, int dragged_row, int x, int y)
{
    barter_restore_background(x, y, 64, INVEN_ROW_HEIGHT * kRows);
    int pitch = win_width(i_wid);
    for (int r = 0; r < kRows && inventory != nullptr && first + r < inventory->length; r++) {
        InventoryItem& slot = inventory->items[first + r];
        // The picture of 56 by 40 starts 4 pixels inside the cell, which leaves 4 of its 64
        // columns free on either side.
        int cell_y = y + INVEN_ROW_HEIGHT * r + 4;
        inven_draw_item(slot.item, x + 4, cell_y, 56, 40);
        display_inventory_info(slot.item, slot.quantity, win_get_buf(i_wid) + cell_y * pitch + x + 4, pitch,
            r == dragged_row);
    }
}

namespace {

// The money line under a table: what the player's table is worth, or what the merchant asks for his.
void draw_money_line(int table_x, int value)
{
    int old_font = text_curr();
    text_font(101);
    int x = table_x + 4;
    int y = kTableY + 4 + INVEN_ROW_HEIGHT * kRows;
    // Wiped before each print, so that a shorter sum leaves no digits of a longer one behind.
    barter_restore_background(x, y, 64, text_height() + 1);
    // text_to_buf writes straight into the window's buffer, so a line that would run over the edge
    // is left out.
    if (y + text_height() <= win_height(i_wid) && x + 64 <= win_width(i_wid)) {
        char text[32];
        std::snprintf(text, sizeof(text), "$%d", value);
        int pitch = win_width(i_wid);
        text_to_buf(win_get_buf(i_wid) + y * pitch + x, text, 64, pitch, colorTable[0x7FFF]);
    }
    text_font(old_font);
}

// The player's table shows its plain cost, the merchant's the price with skills and modifiers
// worked in. Both come from the functions that offer compares.
void display_table_inventories(int dragged_player_row, int dragged_merchant_row)
{
    if (i_wid == -1) {
        return;
    }
    barter_draw_cells(ptable_pud, ptable_offset, dragged_player_row, kPlayerTableX, kTableY);
    barter_draw_cells(btable_pud, btable_offset, dragged_merchant_row, kMerchantTableX, kTableY);
    if (ptable != nullptr) {
        draw_money_line(kPlayerTableX, item_total_cost(ptable));
    }
    if (btable != nullptr && target_stack[0] != nullptr) {
        draw_money_line(kMerchantTableX, barter_compute_value(inven_dude, target_stack[0]));
    }
    win_draw(i_wid);
}

// Hit test for a column as tall as the visible rows, used to end a drag and to choose what the
// wheel scrolls.
bool over(int left, int top, int right)
{
    return mouseHitTestInWindow(i_wid, left, top, right, top + INVEN_ROW_HEIGHT * kRows);
}

// Gives both images or neither, so a button does not end up with a single face. A key is recorded
// even when its image is refused for its size, because the lock has to be released at the end all
// the same.
void lock_button_images(int up_art, int down_art, int width, int height, unsigned char** up, unsigned char** down)
{
    *up = nullptr;
    *down = nullptr;
    unsigned char* images[2] = {};
    int arts[2] = {up_art, down_art};
    for (int k = 0; k < 2 && barter_key_count < 16; k++) {
        CacheEntry* key = nullptr;
        int w = 0;
        int h = 0;
        images[k] = art_lock(art_id(OBJ_TYPE_INTERFACE, arts[k], 0, 0, 0), &key, &w, &h);
        if (images[k] != nullptr) {
            barter_keys[barter_key_count++] = key;
            // Art smaller than its button would be read past its end.
            if (w != width || h < height) {
                images[k] = nullptr;
            }
        }
    }
    if (images[0] != nullptr && images[1] != nullptr) {
        *up = images[0];
        *down = images[1];
    }
}

// Without images the button is still registered and sends its code, so scrolling does not depend
// on the art.
void add_arrow(int x, int y, int width, int height, int up_art, int down_art, int code)
{
    unsigned char* up = nullptr;
    unsigned char* down = nullptr;
    lock_button_images(up_art, down_art, width, height, &up, &down);
    int button = win_register_button(i_wid, x, y, width, height, -1, -1, code, -1, up, down, nullptr, 0);
    if (button != -1) {
        win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
    }
}

// The row has no images, because the cell under it is painted separately. It supplies the code and
// the hover calls.
void add_row(int x, int y, int code)
{
    int button = win_register_button(i_wid, x, y, 64, INVEN_ROW_HEIGHT, code, -1, code, -1, nullptr, nullptr,
        nullptr, 0);
    if (button != -1) {
        win_register_button_func(button, inven_hover_on, inven_hover_off, nullptr, nullptr);
    }
}

void add_controls()
{
    for (int r = 0; r < kRows; r++) {
        // Each code is the base of its list plus the row, and the main loop subtracts the base to
        // get the row back.
        add_row(kPlayerListX, kListY + INVEN_ROW_HEIGHT * r, INVEN_PLAYER_ROW + r);
        add_row(kMerchantListX, kListY + INVEN_ROW_HEIGHT * r, INVEN_TARGET_ROW + r);
        add_row(kPlayerTableX, kTableY + INVEN_ROW_HEIGHT * r, INVEN_PLAYER_TABLE_ROW + r);
        add_row(kMerchantTableX, kTableY + INVEN_ROW_HEIGHT * r, INVEN_MERCHANT_TABLE_ROW + r);
    }
    add_arrow(109, 56, 23, 24, 100, 101, INVEN_SCROLL_UP);
    add_arrow(342, 56, 23, 24, 100, 101, INVEN_TARGET_SCROLL_UP);
    add_arrow(109, 82, 24, 25, 93, 94, INVEN_SCROLL_DOWN);
    add_arrow(342, 82, 24, 25, 93, 94, INVEN_TARGET_SCROLL_DOWN);
    add_arrow(128, 113, 22, 23, 49, 50, kPlayerTableUp);
    add_arrow(333, 113, 22, 23, 49, 50, kMerchantTableUp);
    add_arrow(128, 136, 22, 23, 51, 52, kPlayerTableDown);
    add_arrow(333, 136, 22, 23, 51, 52, kMerchantTableDown);
    // The body buttons belong to the dialogue window because they lie outside the barter window:
    // this one covers columns 15 to 74, left of kBackX.
    win_register_button(barter_back_win, 15, 25, 60, 100, -1, -1, INVEN_PLAYER_BODY, -1, nullptr, nullptr, nullptr,
        0);
    win_register_button(barter_back_win, 560, 25, 60, 100, -1, -1, INVEN_TARGET_BODY, -1, nullptr, nullptr,
        nullptr, 0);
}

// Looks only at the owner's own entries, not inside bags, and returns null when none carries the
// mark.
Object* first_marked(Object* owner, unsigned int mark)
{
    for (int i = 0; i < owner->inventory.length; i++) {
        if ((owner->inventory.items[i].item->flags & mark) != 0) {
            return owner->inventory.items[i].item;
        }
    }
    return nullptr;
}

// Takes the worn armour and the item in the right hand out of the list, so they cannot be dragged
// into the trade. With that hand empty, the first weapon listed is held back instead.
// restore_merchant_items must follow on each way out.
void hide_merchant_items(Object* merchant)
{
    merchant_armour = first_marked(merchant, OBJECT_WORN);
    if (merchant_armour != nullptr) {
        item_remove_mult(merchant, merchant_armour, 1);
    }
    merchant_hand = first_marked(merchant, OBJECT_IN_RIGHT_HAND);
    merchant_weapon = nullptr;
    if (merchant_hand != nullptr) {
        item_remove_mult(merchant, merchant_hand, 1);
    } else {
        for (int i = 0; i < merchant->inventory.length; i++) {
            Object* item = merchant->inventory.items[i].item;
            if (item_get_type(item) == ITEM_TYPE_WEAPON) {
                merchant_weapon = item;
                item_remove_mult(merchant, item, 1);
                // The walk has to end here, since the removal changed the list it runs over.
                break;
            }
        }
    }
}

// Back into the merchant's list; with the merchant destroyed meanwhile (null) they go as they would have
// gone inside it.
void restore_merchant_items(Object* merchant)
{
    if (merchant == nullptr) {
        for (Object** held : {&merchant_armour, &merchant_hand, &merchant_weapon}) {
            if (*held != nullptr) {
                // The global is cleared before the erase, so it does not point at an object that
                // is being destroyed.
                Object* item = *held;
                *held = nullptr;
                obj_erase_object(item, nullptr);
            }
        }
        return;
    }
    if (merchant_armour != nullptr) {
        // The marks are set again, so armour and hand item come back as equipped. The weapon held
        // back in place of a hand item gets no mark.
        merchant_armour->flags |= OBJECT_WORN;
        item_add_force(merchant, merchant_armour, 1);
    }
    if (merchant_hand != nullptr) {
        merchant_hand->flags |= OBJECT_IN_RIGHT_HAND;
        item_add_force(merchant, merchant_hand, 1);
    }
    if (merchant_weapon != nullptr) {
        item_add_force(merchant, merchant_weapon, 1);
    }
    // Cleared so that a second restore cannot add the same items twice.
    merchant_armour = nullptr;
    merchant_hand = nullptr;
    merchant_weapon = nullptr;
}

void redraw_all()
{
    display_target_inventory(target_stack_offset[target_curr_stack], -1, target_pud, INVENTORY_WINDOW_TYPE_TRADE);
    display_inventory(inven_stack_offset[curr_stack], -1, INVENTORY_WINDOW_TYPE_TRADE);
    display_table_inventories(-1, -1);
}

// A single queued item is enough to have the player's whole offer refused.
bool table_has_queued_item(Object* table)
{
    for (int i = 0; i < table->inventory.length; i++) {
        if (item_queued(table->inventory.items[i].item)) {
            return true;
        }
    }
    return false;
}

// An empty player's table is refused if the merchant's holds something, and ignored if both are
// empty. Equal worth is enough: against a price of 600, an offer of 600 goes through and one of
// 599 does not.
void offer(Object* merchant)
{
    if (ptable->inventory.length == 0) {
        if (btable->inventory.length != 0) {
            message(kMessageOfferRefused);
        }
        return;
    }
    if (table_has_queued_item(ptable) || barter_compute_value(inven_dude, merchant) > item_total_cost(ptable)) {
        message(kMessageOfferRefused);
        return;
    }
    // Both sums depend on what lies on the tables, so the goods change hands only after the
    // comparison.
    item_move_all(btable, inven_dude);
    item_move_all(ptable, merchant);
    redraw_all();
    message(kMessageAccepted);
}

// Moves by one entry at most. With 5 entries and 3 rows, first can go from 0 to 2, where 2 + 3 is
// no longer below 5. A delta of 0 changes nothing.
void scroll_list(int* first, int count, int delta)
{
    if (delta < 0 && *first > 0) {
        (*first)--;
    } else if (delta > 0 && *first + kRows < count) {
        (*first)++;
    }
}

// The drag itself: the item's picture as the pointer until the button is released.
void drag_item(Object* item)
{
    inven_drag_cursor_on(item);
    gsound_play_sfx_file("ipickup1");
    inven_wait_for_release(false);
    gsound_play_sfx_file("iputdown");
}

// A single item moves without a question. The callers take an answer below 1 as no move.
int drag_count(Object* item, int quantity)
{
    return quantity > 1 ? do_move_timer(INVENTORY_WINDOW_TYPE_MOVE_ITEMS, item, quantity) : 1;
}

// Both drags end here even when the item is gone or nothing was moved, so the pointer does not
// keep the item's picture.
void end_drag()
{
    inven_drag_cursor_off();
    inven_set_mouse(INVEN_CURSOR_ARROW);
}

} // namespace

// Carries an item from a list to the given table. Nothing changes hands before item_move_force, so
// an item released elsewhere stays where it was, and the caller's redraw shows it again.
void barter_move_inventory(Object* item, int quantity, int row, int first, Object* merchant, Object* table,
    bool from_player)
{
    // A stack may leave units behind, so its list is redrawn with the row marked as dragged. For a
    // single item a cell of background is painted instead.
    if (quantity > 1) {
        if (from_player) {
            display_inventory(first, row, INVENTORY_WINDOW_TYPE_TRADE);
        } else {
            display_target_inventory(first, row, target_pud, INVENTORY_WINDOW_TYPE_TRADE);
        }
    } else {
        int x = from_player ? 23 : 395;
        int y = (from_player ? 34 : 31) + INVEN_ROW_HEIGHT * row;
        barter_restore_background(x, y, 64, INVEN_ROW_HEIGHT);
        // The corners of a Rect are inclusive, so 64 columns starting at x end at x + 63.
        Rect rect{x, y, x + 63, y + INVEN_ROW_HEIGHT - 1};
        win_draw_rect(i_wid, &rect);
    }
    // The frames of the drag and of the quantity window may destroy the item, the merchant or a table.
    InvenHold hold = inven_hold(item);
    drag_item(item);
    // Read right after the release, before the quantity window gives the pointer a chance to move.
    bool onto_table = from_player ? over(kPlayerTableX, 10, kPlayerTableX + 64)
                                  : over(kMerchantTableX, 10, kMerchantTableX + 64);
    bool dropped = inven_held(hold, item) && onto_table;
    if (dropped) {
        int count = drag_count(item, quantity);
        if (count > 0 && inven_held(hold, item)) {
            // The player's goods come from the level now open, which may be a bag, and not always
            // from the player himself.
            Object* owner = from_player ? inven_stack[curr_stack] : merchant;
            if (item_move_force(owner, table, item, count) == -1) {
                print_monitor(from_player ? kMessagePlayerRefused : kMessageMerchantRefused);
            }
        }
    }
    end_drag();
}

// The way back from a table to the list on the same side, with the same steps and the same two
// hold tests as barter_move_inventory.
void barter_move_from_table_inventory(Object* item, int quantity, int row, Object* merchant, Object* table,
    bool from_player_table)
{
    if (quantity > 1) {
        display_table_inventories(from_player_table ? row : -1, from_player_table ? -1 : row);
    } else {
        // The corner of the picture, 4 pixels inside the cell: 165 + 4 or 250 + 4 across and 20 +
        // 4 down.
        int x = from_player_table ? 169 : 254;
        int y = 24 + INVEN_ROW_HEIGHT * row;
        barter_restore_background(x, y, 64, INVEN_ROW_HEIGHT);
        Rect rect{x, y, x + 63, y + INVEN_ROW_HEIGHT - 1};
        win_draw_rect(i_wid, &rect);
    }
    InvenHold hold = inven_hold(item);
    drag_item(item);
    bool dropped = inven_held(hold, item) && (from_player_table ? over(0, 10, 64) : over(395, 10, 459));
    if (dropped) {
        int count = drag_count(item, quantity);
        if (count > 0 && inven_held(hold, item)) {
            Object* owner = from_player_table ? inven_stack[curr_stack] : merchant;
            if (item_move_force(table, owner, item, count) == -1) {
                print_monitor(from_player_table ? kMessagePlayerRefused : kMessageMerchantRefused);
            }
        }
    }
    end_drag();
}

// Lets restore_merchant_items pass over an item that no longer exists, since a null entry is
// skipped there.
void barter_forget_object(Object* object)
{
    for (Object** held : {&merchant_armour, &merchant_hand, &merchant_weapon}) {
        if (*held == object) {
            *held = nullptr;
        }
    }
}

// Returns -1 if the screen could not be opened and 0 once it has run, however it ended. The two
// tables belong to the caller and are not destroyed here.
int barter_inventory(int back_win, Object* merchant, Object* player_table, Object* merchant_table, int modifier)
{
    if (back_win == -1 || merchant == nullptr || player_table == nullptr || merchant_table == nullptr) {
        return -1;
    }
    barter_mod = modifier;
    if (inven_init() == -1) {
        return -1;
    }
    // Done before the first drawing, so the held back items do not show in the list. From here on
    // each early return has to restore them.
    hide_merchant_items(merchant);
    Object* scratch = nullptr;
    if (obj_new(&scratch, 0, kScratchPid) == -1) {
        restore_merchant_items(merchant);
        inven_exit();
        return -1;
    }
    ptable = player_table;
    btable = merchant_table;
    ptable_pud = &player_table->inventory;
    btable_pud = &merchant_table->inventory;
    ptable_offset = 0;
    btable_offset = 0;
    target_curr_stack = 0;
    target_stack[0] = merchant;
    target_stack_offset[0] = 0;
    target_pud = &merchant->inventory;
    // barter_restore_background does nothing while this is -1, so it must be set before the window
    // is first painted.
    barter_back_win = back_win;
    int bk_was_running = setup_inventory(INVENTORY_WINDOW_TYPE_TRADE);
    if (bk_was_running == -1) {
        obj_erase_object(scratch, nullptr);
        restore_merchant_items(merchant);
        inven_exit();
        barter_back_win = -1;
        return -1;
    }
    // The item menu and the answers to an offer now speak through the dialogue. The end of the
    // method puts display_print back.
    display_msg = gdialog_display_msg;
    barter_key_count = 0;
    barter_restore_background(0, 0, win_width(i_wid), win_height(i_wid));
    add_controls();
    redraw_all();
    display_body(merchant->fid, INVENTORY_WINDOW_TYPE_TRADE);
    win_draw(barter_back_win);
    inven_set_mouse(INVEN_CURSOR_ARROW);

    int level = reaction_to_level(reaction_get(merchant));
    // A higher modifier lowers the price. With equal skills, no perk, no other modifier and no
    // money on the table, goods worth 300 cost 200 at 50 and 400 at -25.
    reaction_modifier = level == 2 ? 50 : level == 0 ? -25 : 0;

    // By handle past the loop: a script may destroy the merchant while the screen is open.
    ObjectHandle merchant_handle = obj_handle(merchant);
    unsigned levels_seen = inven_levels_serial;
    while (true) {
        sharedFpsLimiter.mark();
        int code = get_input();
        // The merchant or an offer table destroyed: the screen ends as if closed.
        if (target_stack[0] == nullptr || ptable == nullptr) {
            break;
        }
        // inven_redraw_levels is followed by a separate redraw of the tables, so that both parts
        // of the window match the changed levels.
        if (levels_seen != inven_levels_serial) {
            levels_seen = inven_levels_serial;
            inven_redraw_levels(INVENTORY_WINDOW_TYPE_TRADE);
            display_table_inventories(-1, -1);
        }
        // Set in each pass before an offer, a menu or a redraw below works out a price.
        barter_mod = modifier + reaction_modifier;
        if (kb_is_quit_key(code)) {
            game_quit_with_confirm();
        }
        if (game_user_wants_to_quit != 0) {
            break;
        }
        if (code == 'm') {
            offer(merchant);
        } else if (code == 't') {
            // This key calls the trade off: each table goes back to its own side before the talk
            // resumes.
            item_move_all(btable, merchant);
            item_move_all(ptable, inven_dude);
            barter_end_to_talk_to();
            break;
        } else if (code == KEY_CODE_ESCAPE) {
            break;
        } else if (code == INVEN_SCROLL_UP || code == INVEN_SCROLL_DOWN) {
            scroll_list(&inven_stack_offset[curr_stack], pud->length, code == INVEN_SCROLL_UP ? -1 : 1);
            display_inventory(inven_stack_offset[curr_stack], -1, INVENTORY_WINDOW_TYPE_TRADE);
        } else if (code == INVEN_TARGET_SCROLL_UP || code == INVEN_TARGET_SCROLL_DOWN) {
            scroll_list(&target_stack_offset[target_curr_stack], target_pud->length,
                code == INVEN_TARGET_SCROLL_UP ? -1 : 1);
            display_target_inventory(target_stack_offset[target_curr_stack], -1, target_pud,
                INVENTORY_WINDOW_TYPE_TRADE);
        } else if (code == kPlayerTableUp || code == kPlayerTableDown) {
            scroll_list(&ptable_offset, ptable_pud->length, code == kPlayerTableUp ? -1 : 1);
            display_table_inventories(-1, -1);
        } else if (code == kMerchantTableUp || code == kMerchantTableDown) {
            scroll_list(&btable_offset, btable_pud->length, code == kMerchantTableUp ? -1 : 1);
            display_table_inventories(-1, -1);
        } else if (code == INVEN_PLAYER_BODY || code == INVEN_TARGET_BODY) {
            container_exit(code, INVENTORY_WINDOW_TYPE_TRADE);
        } else {
            // Reached with any code not matched above, so the mouse state decides. A row code by
            // itself starts nothing unless the left button is down.
            int buttons = mouse_get_buttons();
            if ((buttons & MOUSE_EVENT_RIGHT_BUTTON_DOWN) != 0) {
                inven_set_mouse(immode == INVEN_CURSOR_ARROW ? INVEN_CURSOR_HAND : INVEN_CURSOR_ARROW);
            } else if ((buttons & MOUSE_EVENT_WHEEL) != 0) {
                int wheel_x = 0;
                int wheel_y = 0;
                mouseGetWheel(&wheel_x, &wheel_y);
                // Rolling up moves towards the start of the list, by one entry a pass however far
                // the wheel turned.
                int delta = wheel_y > 0 ? -1 : wheel_y < 0 ? 1 : 0;
                if (over(0, 10, 64)) {
                    scroll_list(&inven_stack_offset[curr_stack], pud->length, delta);
                } else if (over(kPlayerTableX, 10, kPlayerTableX + 64)) {
                    scroll_list(&ptable_offset, ptable_pud->length, delta);
                } else if (over(395, 10, 459)) {
                    scroll_list(&target_stack_offset[target_curr_stack], target_pud->length, delta);
                } else if (over(kMerchantTableX, 10, kMerchantTableX + 64)) {
                    scroll_list(&btable_offset, btable_pud->length, delta);
                }
                redraw_all();
            } else if ((buttons & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0) {
                bool row_code = (code >= INVEN_PLAYER_ROW && code < INVEN_PLAYER_ROW + kRows)
                    || (code >= INVEN_TARGET_ROW && code < INVEN_TARGET_ROW + kRows)
                    || (code >= INVEN_PLAYER_TABLE_ROW && code < INVEN_PLAYER_TABLE_ROW + kRows)
                    || (code >= INVEN_MERCHANT_TABLE_ROW && code < INVEN_MERCHANT_TABLE_ROW + kRows);
                // The hand cursor opens the item menu, while the arrow cursor starts a drag on the
                // same press.
                if (row_code && immode == INVEN_CURSOR_HAND) {
                    inven_action_cursor(code, INVENTORY_WINDOW_TYPE_TRADE);
                    display_table_inventories(-1, -1);
                } else if (row_code) {
                    Object* item = nullptr;
                    int quantity = inven_from_button(code, &item, nullptr, nullptr);
                    if (item != nullptr) {
                        // These tests need the row bases in rising order: player's list,
                        // merchant's list, player's table, merchant's table. row_code has already
                        // ruled out the codes between the ranges.
                        if (code < INVEN_TARGET_ROW) {
                            barter_move_inventory(item, quantity, code - INVEN_PLAYER_ROW,
                                inven_stack_offset[curr_stack], merchant, ptable, true);
                        } else if (code < INVEN_PLAYER_TABLE_ROW) {
                            barter_move_inventory(item, quantity, code - INVEN_TARGET_ROW,
                                target_stack_offset[target_curr_stack], merchant, btable, false);
                        } else if (code < INVEN_MERCHANT_TABLE_ROW) {
                            barter_move_from_table_inventory(item, quantity, code - INVEN_PLAYER_TABLE_ROW,
                                merchant, ptable, true);
                        } else {
                            barter_move_from_table_inventory(item, quantity, code - INVEN_MERCHANT_TABLE_ROW,
                                merchant, btable, false);
                        }
                        redraw_all();
                    }
                }
            }
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }

    // merchant may be stale by now, so the handle decides. A null result makes the restore erase
    // the held back items instead of adding them to him.
    Object* kept = obj_from_handle(merchant_handle);
    if (kept != nullptr) {
        item_move_all(scratch, kept);
    }
    obj_erase_object(scratch, nullptr);
    restore_merchant_items(kept);
    for (int i = 0; i < barter_key_count; i++) {
        art_ptr_unlock(barter_keys[i]);
    }
    barter_key_count = 0;
    exit_inventory(bk_was_running);
    inven_exit();
    barter_back_win = -1;
    ptable = nullptr;
    btable = nullptr;
    ptable_pud = nullptr;
    btable_pud = nullptr;
    display_msg = display_print;
    return 0;
}

// Prices what lies on btable. Skills of 60 and 40, base 100 and no modifier give a level of 120; a
// table worth 700, of which 100 is money, then costs 100 + 600 * 100 / 120 = 600.
int barter_compute_value(Object* buyer, Object* seller)
{
    // The perk raises the level by 25, and only when the buyer is obj_dude.
    int base = buyer == obj_dude && perk_level(kPerkMasterTrader) > 0 ? 125 : 100;
    long long level = static_cast<long long>(skill_level(buyer, SKILL_BARTER)) - skill_level(seller, SKILL_BARTER)
        + barter_mod + base;
    // The lower bound keeps the division below from meeting zero. The two bounds let goods cost
    // from ten times their worth down to a third of it.
    level = std::clamp(level, 10LL, 300LL);
    if (btable == nullptr) {
        return 0;
    }
    long long cost = item_total_cost(btable);
    long long money = item_caps_total(btable);
    // Money is left out of the scaling and counts at face value, and the division drops any
    // fraction.
    long long price = money + (cost - money) * 100 / level;
    // The sum is worked out in 64 bits, because ten times a large cost can pass the range of int,
    // and is then held to that range.
    return static_cast<int>(std::clamp(price, static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX)));
}

} // namespace drovane
