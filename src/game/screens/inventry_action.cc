// The item action menu of the inventory screens (a click looks, a held button opens the menu), the examine
// text of the main screen, and the screen that picks an item to use on something in the world.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/base/message_format.h"
#include "game/rules/actions.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Turns a press on an inventory button into a look, a drop, a use or an unload, and runs a
// separate screen that applies an item to a world object. inven_action_cursor finds the item, its
// slot and its owner from the button code, waits to see whether the press becomes a hold, lets the
// pointer choose an entry and hands the choice to a helper. Frames run in between, so an InvenHold
// taken at the start is tested before the item is acted on. A null slot means that the item sits
// in a list, and the helpers branch on that.
enum Action { ACTION_CANCEL = 0, ACTION_DROP = 1, ACTION_LOOK = 3, ACTION_USE = 6, ACTION_UNLOAD = 7 };

// Each table ends with ACTION_CANCEL, because the menu falls back on its last entry when the game
// is quitting. The tables carry no length, so whoever picks one must set the matching
// action_count, 4 for this one.
constexpr int act_use[] = {ACTION_LOOK, ACTION_USE, ACTION_DROP, ACTION_CANCEL};
constexpr int act_no_use[] = {ACTION_LOOK, ACTION_DROP, ACTION_CANCEL};
constexpr int act_just_use[] = {ACTION_LOOK, ACTION_USE, ACTION_CANCEL};
constexpr int act_nothing[] = {ACTION_LOOK, ACTION_CANCEL};
constexpr int act_weap[] = {ACTION_LOOK, ACTION_UNLOAD, ACTION_DROP, ACTION_CANCEL};
constexpr int act_weap2[] = {ACTION_LOOK, ACTION_UNLOAD, ACTION_CANCEL};

// Units of this prototype dropped together are merged into one object instead of being dropped one
// by one.
constexpr int kMoneyPid = 41;

// The two prototypes whose drop raises dropped_explosive. drop_item lets them go one at a time,
// without asking for a count.
bool is_explosive(Object* item)
{
    return item->pid == 206 || item->pid == 209;
}

// One frame of the press and menu loops. The code from get_input is thrown away, since those loops
// read the mouse state instead.
void run_frame(int mode)
{
    sharedFpsLimiter.mark();
    get_input();
    if (mode == INVENTORY_WINDOW_TYPE_NORMAL) {
        display_body(-1, INVENTORY_WINDOW_TYPE_NORMAL);
    }
    renderPresent();
    sharedFpsLimiter.throttle();
}

// The item now behind the button (a list row shows the next unit of a stack at the same place).
Object* item_behind(int code)
{
    Object* item = nullptr;
    inven_from_button(code, &item, nullptr, nullptr);
    return item;
}

// The item must already be out of its list or slot. use_item sees to that first, so that no
// inventory keeps a pointer to the destroyed object.
void place_and_destroy(Object* item)
{
    obj_connect(item, obj_dude->tile, obj_dude->elevation, nullptr);
    obj_destroy(item);
}

// The quantity window runs frames: what it was asked about may be gone when it answers.
void drop_item(int code, Object* item, Object** slot, Object* owner, int count, const InvenHold& hold)
{
    if (slot != nullptr) {
        item->flags &= ~(OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND | OBJECT_WORN);
        if (item_add_force(owner, item, 1) == -1) {
            return;
        }
        // The slot is emptied only after the owner's list has accepted the item, because obj_drop
        // is then asked to drop it from that owner.
        inven_clear_slot(slot);
        if (item->pid == kMoneyPid) {
            item_caps_set_amount(item, 1);
        }
        if (is_explosive(item)) {
            dropped_explosive = true;
        }
        obj_drop(owner, item);
        return;
    }
    if (item->pid == kMoneyPid) {
        int amount = 1;
        if (count > 1) {
            amount = do_move_timer(INVENTORY_WINDOW_TYPE_MOVE_ITEMS, item, count);
            if (amount == -1 || !inven_held(hold, item)) {
                return;
            }
        }
        // Traced with a stack of 50 and an answer of 20: 19 units are taken off and 31 stay, the
        // unit now behind the button is given the amount 20, and dropping it leaves 30.
        if (amount > 1) {
            // The units dropped together become one object that carries them all as its amount.
            if (item_remove_mult(owner, item, amount - 1) == -1) {
                return;
            }
            // item left the list with the removed units, so another unit of the row has to be
            // dropped. If the row now shows nothing, or another prototype, the removed units go
            // back and the drop is given up.
            Object* rest = item_behind(code);
            if (rest == nullptr || rest->pid != kMoneyPid) {
                item_add_force(owner, item, amount - 1);
                return;
            }
            obj_erase_object(item, nullptr);
            item_caps_set_amount(rest, amount);
            obj_drop(owner, rest);
        } else {
            item_caps_set_amount(item, 1);
            obj_drop(owner, item);
        }
        return;
    }
    if (is_explosive(item)) {
        dropped_explosive = true;
        obj_drop(owner, item);
        return;
    }
    int times = 1;
    if (count > 1) {
        times = do_move_timer(INVENTORY_WINDOW_TYPE_MOVE_ITEMS, item, count);
        if (times == -1 || !inven_held(hold, item)) {
            return;
        }
    }
    for (int i = 0; i < times; i++) {
        // A drop procedure may have destroyed the item or the open bag it came from: the drops end there.
        if (i > 0 && !inven_held(hold, item)) {
            break;
        }
        // The first pass drops the item asked about, and later passes look the row up again. When
        // the stack runs out, another entry may have moved into the row, and the prototype test
        // keeps it from being dropped.
        Object* next = i == 0 ? item : item_behind(code);
        if (next == nullptr || next->pid != item->pid) {
            break;
        }
        obj_drop(owner, next);
    }
}

// The item's procedures may destroy the item, or the bag it was taken out of for the use.
void use_item(int code, int mode, Object* item, Object** slot, Object* owner, const InvenHold& hold)
{
    Object* user = inven_stack[0];
    int type = item_get_type(item);
    if (type == ITEM_TYPE_CONTAINER) {
        container_enter(code, mode);
        return;
    }
    // Taken before the item's procedures run, because afterwards the owner pointer may be stale
    // and can only be compared with what the handle yields.
    ObjectHandle owner_handle = obj_handle(owner);
    if (type == ITEM_TYPE_DRUG) {
        // The drug stays in its list or slot while it is taken, unlike the items further down, and
        // is removed only when the answer is 1.
        int taken = item_d_take_drug(user, item);
        // item may be stale here, so only its pointer value is compared. The hit points are
        // refreshed on this path too, since the drug may have worked before the item went.
        if (obj_from_handle(hold.item) != item) {
            intface_update_hit_points(true);
            return;
        }
        if (taken == 1) {
            if (slot != nullptr) {
                inven_clear_slot(slot);
            } else {
                item_remove_mult(owner, item, 1);
            }
            place_and_destroy(item);
        }
        intface_update_hit_points(true);
        return;
    }
    if (type != ITEM_TYPE_WEAPON && type != ITEM_TYPE_MISC) {
        return;
    }
    // One unit leaves the list before its procedure runs, so the rest of the stack is not
    // involved. An item in a slot stays there, and the slot is cleared only if the use consumes
    // it.
    bool from_list = slot == nullptr;
    if (from_list && item_remove_mult(owner, item, 1) == -1) {
        return;
    }
    // Without a use action of its own, the item is used on the user, who is then both actor and
    // target.
    int result = proto_action_can_use(item->pid) ? protinst_use_item(user, item)
                                                 : protinst_use_item_on(user, user, item);
    if (obj_from_handle(hold.item) != item) {
        return;
    }
    if (from_list && obj_from_handle(owner_handle) != owner) {
        // Out of its holder for the use when the holder went: it goes as it would have gone inside it.
        obj_erase_object(item, nullptr);
        return;
    }
    // A result of 1 means that the item is used up. After any other result a unit from a list goes
    // back, while an item in a slot has not moved.
    if (result == 1) {
        if (slot != nullptr) {
            inven_clear_slot(slot);
        }
        place_and_destroy(item);
    } else if (from_list) {
        item_add_force(owner, item, 1);
    }
}

// A list row is one object with a quantity, so unloading it in place would touch the whole stack.
// One unit is taken out, emptied and added back; a weapon in a slot is emptied where it is.
void unload_item(Object* item, Object** slot, Object* owner)
{
    bool from_list = slot == nullptr;
    if (from_list && item_remove_mult(owner, item, 1) == -1) {
        return;
    }
    // item_w_unload is called until it returns null, and each object it gives is disconnected
    // before it joins the owner's list.
    for (Object* ammo = item_w_unload(item); ammo != nullptr; ammo = item_w_unload(item)) {
        obj_disconnect(ammo, nullptr);
        item_add_force(owner, ammo, 1);
    }
    if (from_list) {
        item_add_force(owner, item, 1);
    }
}

} // namespace

// Does nothing while no inventory window is open. The calls share inven_display_msg_line, which is
// reset first, so name, description and weight must be printed in this order.
void inven_obj_examine_func(Object* looker, Object* item)
{
    if (i_wid == -1) {
        return;
    }
    int old_font = text_curr();
    text_font(101);
    inven_restore_art(iscr_data[INVENTORY_WINDOW_TYPE_NORMAL].art, 297, 44, 152, 188, 297, 44);
    inven_display_msg_line = 0;
    inven_display_msg(object_name(item));
    inven_display_msg_line++;
    // With a text height of 10 this gives 10 * 3 / 2 + 49 = 64. The line counter was stepped once
    // more just above, which leaves room for the rule between the name and the description.
    int y = text_height() * 3 / 2 + 49;
    if (y < win_height(i_wid)) {
        draw_line(win_get_buf(i_wid), win_width(i_wid), 297, y, 440, y, colorTable[992]);
    }
    obj_examine_func(looker, item, inven_display_msg);
    int weight = item_weight(item);
    // An item without weight gets no weight line. Message 541 serves a weight of exactly 1, and
    // 540 the others.
    if (weight != 0) {
        MessageListItem entry;
        entry.num = weight == 1 ? 541 : 540;
        if (message_search(&proto_main_msg_file, &entry)) {
            char text[40];
            message_format_int(text, sizeof(text), entry.text, weight);
            inven_display_msg(text);
        } else {
            debug_printf("\nError: Couldn't find message!");
        }
    }
    text_font(old_font);
    win_draw(i_wid);
}

// Runs its own frames until the button is released or held, and then until the choice is made, so
// a caller must expect the item, its owner and the open levels to have changed on return.
void inven_action_cursor(int code, int mode)
{
    Object* item = nullptr;
    Object** slot = nullptr;
    Object* owner = nullptr;
    int count = inven_from_button(code, &item, &slot, &owner);
    if (item == nullptr) {
        return;
    }
    int type = item_get_type(item);
    // The menu's frames may destroy the item or the level it is listed in: then it does nothing.
    InvenHold hold = inven_hold(item);

    // A click looks; a button held down opens the menu.
    bool held = false;
    while (game_user_wants_to_quit == 0) {
        run_frame(mode);
        int buttons = mouse_get_buttons();
        if ((buttons & MOUSE_EVENT_LEFT_BUTTON_UP) != 0) {
            break;
        }
        // Down alone is the first press. Down together with repeat means that the button has been
        // held long enough for the menu.
        if ((buttons & (MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_LEFT_BUTTON_REPEAT))
            == (MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_LEFT_BUTTON_REPEAT)) {
            held = true;
            break;
        }
    }
    // The level that listed the item may be gone as well, so the levels are redrawn and none of
    // the pointers found earlier is used again.
    if (!inven_held(hold, item)) {
        inven_redraw_levels(mode);
        return;
    }
    if (!held) {
        if (mode == INVENTORY_WINDOW_TYPE_NORMAL) {
            inven_obj_examine_func(inven_stack[0], item);
        } else {
            obj_look_at_func(inven_stack[0], item, display_msg);
        }
        win_draw(i_wid);
        return;
    }

    inven_set_mouse(INVEN_CURSOR_MENU);
    int mouse_x = 0;
    int mouse_y = 0;
    mouse_get_position(&mouse_x, &mouse_y);

    const int* actions;
    int action_count;
    // True for what the player carries at any depth and for what he owns directly. Outside the
    // main screen it decides whether Drop is offered.
    bool players = obj_top_environment(item) == obj_dude || owner == obj_dude;
    if (type == ITEM_TYPE_WEAPON && item_w_can_unload(item) != 0) {
        bool full = mode == INVENTORY_WINDOW_TYPE_NORMAL || players;
        actions = full ? act_weap : act_weap2;
        action_count = full ? 4 : 3;
    } else if (mode == INVENTORY_WINDOW_TYPE_NORMAL) {
        // A container in a slot gets no Use, so it cannot be opened from there.
        if (type == ITEM_TYPE_CONTAINER && slot != nullptr) {
            actions = act_no_use;
            action_count = 3;
        } else if (proto_action_can_use(item->pid) || proto_action_can_use_on(item->pid)) {
            actions = act_use;
            action_count = 4;
        } else {
            actions = act_no_use;
            action_count = 3;
        }
    } else if (players) {
        actions = type == ITEM_TYPE_CONTAINER ? act_use : act_no_use;
        action_count = type == ITEM_TYPE_CONTAINER ? 4 : 3;
    } else {
        actions = type == ITEM_TYPE_CONTAINER ? act_just_use : act_nothing;
        action_count = type == ITEM_TYPE_CONTAINER ? 3 : 2;
    }

    int selected = 0;
    // Stays -1 if the menu picture cannot be built or registered. The choice still follows the
    // pointer then, and only the drawing steps are skipped.
    int button = -1;
    Rect area = {0, 0, -1, -1};
    unsigned char* image = nullptr;
    int image_width = 0;
    int image_height = 0;
    if (gmouse_3d_build_menu_frame(mouse_x, mouse_y, actions, action_count, i_wid_max_x, i_wid_max_y) == 0
        && inven_cursor_image(3, &image, &image_width, &image_height)) {
        Rect window{};
        win_get_rect(i_wid, &window);
        int hot_x = 0;
        int hot_y = 0;
        gmouse_3d_menu_frame_hot(&hot_x, &hot_y);
        // Screen coordinates become window coordinates, shifted by the picture's hot point. In a
        // window 500 wide, a picture 40 wide is held between 0 and 460. The inner max keeps the
        // upper bound from dropping below 0, which std::clamp does not allow.
        int x = mouse_x - window.left - hot_x;
        int y = mouse_y - window.top - hot_y;
        x = std::clamp(x, 0, std::max(win_width(i_wid) - image_width, 0));
        y = std::clamp(y, 0, std::max(win_height(i_wid) - image_height, 0));
        button = win_register_button(i_wid, x, y, image_width, image_height, -1, -1, -1, -1, image, image, nullptr,
                                     BUTTON_TRANSPARENT);
        area = {x, y, x + image_width - 1, y + image_height - 1};
        win_draw_rect(i_wid, &area);
    }
    int reference = mouse_y;
    while (game_user_wants_to_quit == 0) {
        run_frame(mode);
        if ((mouse_get_buttons() & MOUSE_EVENT_LEFT_BUTTON_UP) != 0) {
            break;
        }
        int x = 0;
        int y = 0;
        mouse_get_position(&x, &y);
        // The choice follows movement, not position, by one entry a frame at most. From a
        // reference of 200, row 210 does nothing and row 211 selects the next entry. reference
        // moves along even at the ends of the menu, so turning back takes just another 11 pixels.
        if (std::abs(y - reference) > 10) {
            int next = y > reference ? selected + 1 : selected - 1;
            if (next >= 0 && next < action_count) {
                selected = next;
                if (button != -1 && gmouse_3d_highlight_menu_frame(selected) == 0) {
                    win_draw_rect(i_wid, &area);
                }
            }
            reference = y;
        }
    }
    // Quitting selects the last entry, which is ACTION_CANCEL in each table.
    if (game_user_wants_to_quit != 0) {
        selected = action_count - 1;
    }
    if (button != -1) {
        win_delete_button(button);
        // The trade window takes its background from the dialogue window, so it cannot be repaired
        // from iscr_data as the others are.
        if (mode == INVENTORY_WINDOW_TYPE_TRADE) {
            barter_restore_background(area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1);
        } else {
            inven_restore_art(iscr_data[mode].art, area.left, area.top, area.right - area.left + 1,
                              area.bottom - area.top + 1, area.left, area.top);
        }
        win_draw_rect(i_wid, &area);
    }
    // Choosing an entry moved the pointer, so it goes back to where the menu was opened.
    mouse_set_position(mouse_x, mouse_y);
    display_inventory(inven_stack_offset[curr_stack], -1, mode);

    // With the item gone the action becomes a cancel, which skips the helpers but still lets the
    // cursor and the lists be refreshed below.
    int action = inven_held(hold, item) ? actions[selected] : ACTION_CANCEL;
    switch (action) {
    case ACTION_DROP:
        drop_item(code, item, slot, owner, count, hold);
        break;
    case ACTION_LOOK:
        if (mode == INVENTORY_WINDOW_TYPE_NORMAL) {
            inven_obj_examine_func(inven_stack[0], item);
        } else {
            obj_examine_func(inven_stack[0], item, display_msg);
        }
        break;
    case ACTION_USE:
        use_item(code, mode, item, slot, owner, hold);
        break;
    case ACTION_UNLOAD:
        unload_item(item, slot, owner);
        break;
    default:
        break;
    }

    inven_set_mouse(INVEN_CURSOR_HAND);
    // After a look the examine text is left standing, so the stats are not drawn.
    if (mode == INVENTORY_WINDOW_TYPE_NORMAL && action != ACTION_LOOK) {
        display_stats();
    }
    if (mode == INVENTORY_WINDOW_TYPE_LOOT || mode == INVENTORY_WINDOW_TYPE_TRADE) {
        display_target_inventory(target_stack_offset[target_curr_stack], -1, target_pud, mode);
    }
    display_inventory(inven_stack_offset[curr_stack], -1, mode);
    adjust_fid();
}

// Runs until Escape, one use of an item, the loss of the target or a quit. The arrow cursor uses
// the clicked item at once, and the hand cursor opens the action menu on it.
void use_inventory_on(Object* target)
{
    if (inven_init() == -1) {
        return;
    }
    int bk_was_running = setup_inventory(INVENTORY_WINDOW_TYPE_USE_ITEM_ON);
    display_inventory(inven_stack_offset[curr_stack], -1, INVENTORY_WINDOW_TYPE_USE_ITEM_ON);
    inven_set_mouse(INVEN_CURSOR_ARROW);
    // By handle: the target may be destroyed while the screen is open, and a new object take its memory.
    ObjectHandle target_handle = obj_handle(target);
    unsigned levels_seen = inven_levels_serial;
    bool done = false;
    while (!done && game_user_wants_to_quit == 0) {
        sharedFpsLimiter.mark();
        int code = get_input();
        // The target gone, there is nothing to use an item on: the screen closes.
        if (obj_from_handle(target_handle) != target) {
            break;
        }
        if (levels_seen != inven_levels_serial) {
            levels_seen = inven_levels_serial;
            inven_redraw_levels(INVENTORY_WINDOW_TYPE_USE_ITEM_ON);
        }
        display_body(-1, INVENTORY_WINDOW_TYPE_USE_ITEM_ON);
        // A reference, so the cases below scroll by writing the offset of the current level in
        // place. before then tells whether the list needs a redraw.
        int& first = inven_stack_offset[curr_stack];
        int entries = pud->length;
        int rows = inven_cur_disp;
        int before = first;
        switch (code) {
        case KEY_CODE_HOME:
            first = 0;
            break;
        case KEY_CODE_END:
            first = std::max(entries - rows, 0);
            break;
        case KEY_CODE_UP:
            if (first > 0) {
                first--;
            }
            break;
        case KEY_CODE_DOWN:
            if (first + rows < entries) {
                first++;
            }
            break;
        case KEY_CODE_PAGE_UP:
            first = std::max(first - rows, 0);
            break;
        case KEY_CODE_PAGE_DOWN:
            // With 10 entries, 6 rows and first at 0, first becomes 6, 6 + 6 passes 10, and the
            // list settles at 4 with its last row filled. A list shorter than the window settles
            // at 0.
            first += rows;
            if (first + rows >= entries) {
                first = std::max(entries - rows, 0);
            }
            break;
        case INVEN_PLAYER_BODY:
            container_exit(code, INVENTORY_WINDOW_TYPE_USE_ITEM_ON);
            break;
        case KEY_CODE_ESCAPE:
            done = true;
            break;
        default: {
            int buttons = mouse_get_buttons();
            if ((buttons & MOUSE_EVENT_RIGHT_BUTTON_DOWN) != 0) {
                inven_set_mouse(immode == INVEN_CURSOR_ARROW ? INVEN_CURSOR_HAND : INVEN_CURSOR_ARROW);
            } else if ((buttons & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0 && code >= INVEN_PLAYER_ROW
                       && code < INVEN_PLAYER_ROW + rows) {
                if (immode == INVEN_CURSOR_HAND) {
                    inven_action_cursor(code, INVENTORY_WINDOW_TYPE_USE_ITEM_ON);
                } else {
                    Object* item = item_behind(code);
                    if (item != nullptr) {
                        // The screen closes whatever comes of the use, so one visit uses one item.
                        action_use_an_item_on_object(inven_stack[0], target, item);
                        done = true;
                    }
                }
            } else if ((buttons & MOUSE_EVENT_WHEEL) != 0
                       && mouseHitTestInWindow(i_wid, 46, 35, 110, 35 + INVEN_ROW_HEIGHT * rows)) {
                int wheel_x = 0;
                int wheel_y = 0;
                mouseGetWheel(&wheel_x, &wheel_y);
                if (wheel_y > 0 && first > 0) {
                    first--;
                } else if (wheel_y < 0 && first + rows < entries) {
                    first++;
                }
            }
            break;
        }
        }
        if (first != before) {
            display_inventory(first, -1, INVENTORY_WINDOW_TYPE_USE_ITEM_ON);
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    exit_inventory(bk_was_running);
    inven_exit();
}

} // namespace drovane
