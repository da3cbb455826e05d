// Dragging on the main inventory screen: the drop places (list, hands, armour slot, body picture), hand
// swaps, putting items into containers, reloading by dropping ammunition on a weapon, containers as list
// levels, and the quantity and timer windows every inventory screen uses.
#include <algorithm>
#include <cstdio>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/base/message_format.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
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
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// The item picture as the pointer while it is dragged, hot spot at its centre.
CacheEntry* drag_key = nullptr;

} // namespace

// The art stays locked through drag_key after this returns, so each call needs
// inven_drag_cursor_off later to release it. An item with no inventory picture, or whose art can't
// be locked, leaves the pointer as it was, and the drag goes on all the same.
void inven_drag_cursor_on(Object* item)
{
    int fid = item_inv_fid(item);
    if (fid == -1) {
        return;
    }
    Art* art = art_ptr_lock(fid, &drag_key);
    if (art == nullptr) {
        drag_key = nullptr;
        return;
    }
    int w = art_frame_width(art, 0, 0);
    int h = art_frame_length(art, 0, 0);
    mouse_set_shape(art_frame_data(art, 0, 0), w, h, w, w / 2, h / 2, 0);
}

void inven_drag_cursor_off()
{
    // The pointer goes back to the arrow before the art is unlocked, so the item's picture is no
    // longer the pointer when its lock is given up. A null drag_key means the picture was never
    // locked, and only the pointer changes.
    inven_set_mouse(INVEN_CURSOR_ARROW);
    if (drag_key != nullptr) {
        art_ptr_unlock(drag_key);
        drag_key = nullptr;
    }
}

// Runs whole frames until the left button comes up or the game is asked to quit, so a drag ends in
// both cases and the caller must still tidy up. Input codes read here are thrown away: keys
// pressed during a drag do nothing. turn_body keeps the body picture drawn meanwhile.
void inven_wait_for_release(bool turn_body)
{
    while (game_user_wants_to_quit == 0) {
        sharedFpsLimiter.mark();
        get_input();
        if (turn_body) {
            display_body(-1, INVENTORY_WINDOW_TYPE_NORMAL);
        }
        renderPresent();
        sharedFpsLimiter.throttle();
        if ((mouse_get_buttons() & MOUSE_EVENT_LEFT_BUTTON_UP) != 0) {
            break;
        }
    }
}

namespace {

bool over(int left, int top, int right, int bottom)
{
    return mouseHitTestInWindow(i_wid, left, top, right, bottom);
}

// The bottom of the stack of open levels: whoever the screen was opened for, even while a bag is
// open. inven_stack[curr_stack] is the level whose list is on show, and the two differ as soon as
// curr_stack is above 0.
Object* player_owner()
{
    return inven_stack[0];
}

// Takes the worn armour's effect off the player's armour class. It reads i_worn, so it must run
// before the slot is emptied; for other slots, or when the screen's owner isn't the player, it
// does nothing.
void leave_armour_slot(Object** slot)
{
    if (slot == &i_worn && i_worn != nullptr && player_owner() == obj_dude) {
        adjust_ac(obj_dude, i_worn, nullptr);
    }
}

// Puts a dragged item into a hand; the source slot is the slot it came from (null from the list).
void switch_hand(Object* item, Object** hand, Object** source, int row)
{
    Object* owner = inven_stack[curr_stack];
    // With the hand empty nothing has to make room: the item is cleared from its old slot, or one
    // of it is taken from the open list.
    if (*hand == nullptr) {
        if (source != nullptr) {
            inven_clear_slot(source);
        } else if (row != -1) {
            item_remove_mult(owner, item, 1);
        }
        *hand = item;
        return;
    }
    // Reached when ammunition was refused by the held weapon or its quantity window was cancelled.
    // Without this return the ammunition would push the weapon out of the hand; instead both stay
    // where they are.
    if (item_get_type(*hand) == ITEM_TYPE_WEAPON && item_get_type(item) == ITEM_TYPE_AMMO) {
        return;
    }
    // From one hand to the other the two items simply trade places, so the list isn't touched and
    // no weight or room has to be checked.
    if (source != nullptr && source != &i_worn && (source == &i_lhand || source == &i_rhand)) {
        Object* other = *hand;
        *hand = item;
        *source = other;
        return;
    }
    // Worn armour dropped on a hand that holds armour is exchanged for it. The armour class is
    // adjusted while i_worn still names the old piece, since both the old and the new one are
    // needed.
    if (source == &i_worn && item_get_type(*hand) == ITEM_TYPE_ARMOR) {
        if (player_owner() == obj_dude) {
            adjust_ac(obj_dude, i_worn, *hand);
        }
        Object* held = *hand;
        *hand = item;
        i_worn = held;
        return;
    }
    // The new item leaves the list before the held one goes in. If the held one can't be added,
    // the new item is put back and the hand is left holding what it had.
    if (row != -1 && source == nullptr) {
        item_remove_mult(owner, item, 1);
    }
    Object* held = *hand;
    held->flags &= ~(OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND | OBJECT_WORN);
    if (item_add_force(owner, held, 1) == -1) {
        if (row != -1 && source == nullptr) {
            item_add_force(owner, item, 1);
        }
        return;
    }
    // An item held in both hands went back to the list from both: the other hand keeping it would put it
    // back a second time when the screen closes.
    inven_clear_slot(hand);
    // Worn armour dropped on a hand holding something other than armour ends up here. Clearing
    // through inven_clear_slot also takes its bonus off the player's armour class.
    if (source != nullptr) {
        inven_clear_slot(source);
    }
    *hand = item;
}

// An item from a slot goes back into the owner's list; if that fails it stays in its slot.
void slot_back_to_list(Object** slot)
{
    Object* item = *slot;
    Object* owner = player_owner();
    item->flags &= ~(OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND | OBJECT_WORN);
    if (item_add_force(owner, item, 1) == -1) {
        return;
    }
    inven_clear_slot(slot);
}

// Only armour is accepted. The piece already worn goes to the hand the new one came from, or else
// into the list of the screen's owner, and the armour class is adjusted once, from the old piece
// (null if there was none) to the new one.
void drop_on_armour_slot(Object* item, Object** source, int row)
{
    if (item_get_type(item) != ITEM_TYPE_ARMOR) {
        return;
    }
    Object* owner = inven_stack[curr_stack];
    // One piece is taken from the open list before anything else changes, so a failed removal
    // leaves the slots as they were.
    if (source == nullptr && row != -1) {
        if (item_remove_mult(owner, item, 1) == -1) {
            return;
        }
    }
    Object* old = i_worn;
    if (old != nullptr) {
        if (source == &i_lhand || source == &i_rhand) {
            // An item that fills both hands is named by both fields. Both are emptied first, and
            // then the old armour goes only into the hand the drag started from; otherwise the new
            // armour would be worn and still be in the other hand.
            if (*source == i_lhand && i_lhand == i_rhand) {
                i_lhand = nullptr;
                i_rhand = nullptr;
            }
            *source = old;
        } else {
            old->flags &= ~(OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND | OBJECT_WORN);
            // When the old armour can't go back into the list, it stays worn and a new piece taken
            // from the list is returned there.
            if (item_add_force(player_owner(), old, 1) == -1) {
                if (source == nullptr) {
                    item_add_force(owner, item, 1);
                }
                return;
            }
        }
    } else if (source != nullptr) {
        if (source == &i_lhand || source == &i_rhand) {
            if (i_lhand == i_rhand) {
                i_lhand = nullptr;
                i_rhand = nullptr;
            } else {
                *source = nullptr;
            }
        }
    }
    if (player_owner() == obj_dude) {
        adjust_ac(obj_dude, old, item);
    }
    i_worn = item;
}

// Picks one decimal digit, hundreds first: for 347, index 0 gives 347 / 100 % 10 = 3, index 1
// gives 34 % 10 = 4 and index 2 gives 7. The index must be 0 to 2.
int quantity_window_digit(int value, int index)
{
    static const int divisors[3] = {100, 10, 1};
    return value / divisors[index] % 10;
}

} // namespace

// Empties a slot with its side effects: an item held in both hands leaves both, and worn armour
// stops counting for the player. It doesn't put the item anywhere, so the caller must have placed
// or destroyed it. A null slot, meaning the item came from the list, is accepted.
void inven_clear_slot(Object** slot)
{
    if (slot == nullptr) {
        return;
    }
    if ((slot == &i_lhand || slot == &i_rhand) && i_lhand != nullptr && i_lhand == i_rhand) {
        i_lhand = nullptr;
        i_rhand = nullptr;
        return;
    }
    leave_armour_slot(slot);
    *slot = nullptr;
}

// Returns 0 when the item was moved, otherwise -1 or the container's own refusal code. With a
// count above 1 the player is asked how many, and cancelling moves nothing. A held item is added
// first and then cleared from its slot; one from the list is removed first and put back if
// refused.
int drop_into_container(Object* container, Object* item, int row, Object** slot, int count)
{
    int quantity = 1;
    if (count > 1) {
        // The window's frames may destroy either of them.
        InvenHold hold = inven_hold(item);
        ObjectHandle container_handle = obj_handle(container);
        quantity = do_move_timer(INVENTORY_WINDOW_TYPE_MOVE_ITEMS, item, count);
        if (quantity == -1 || !inven_held(hold, item) || obj_from_handle(container_handle) != container) {
            return -1;
        }
    }
    if (slot != nullptr) {
        // A held item already counts in the weight its holder carries: out of the slots while the container
        // checks the load, or a player at his limit could not put it into his own bag.
        Object* held[3] = {i_lhand, i_rhand, i_worn};
        for (Object** s : {&i_lhand, &i_rhand, &i_worn}) {
            if (*s == item) {
                *s = nullptr;
            }
        }
        int result = item_add_mult(container, item, quantity);
        // The slots are restored whether or not the container took the item. After a refusal it
        // must still be held, and after a success inven_clear_slot needs the old values to see a
        // two-handed item or to take off the armour bonus.
        i_lhand = held[0];
        i_rhand = held[1];
        i_worn = held[2];
        if (result != 0) {
            return result;
        }
        item->flags &= ~(OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND | OBJECT_WORN);
        inven_clear_slot(slot);
        return 0;
    }
    (void)row;
    Object* owner = inven_stack[curr_stack];
    if (item_remove_mult(owner, item, quantity) == -1) {
        return -1;
    }
    int result = item_add_mult(container, item, quantity);
    if (result != 0) {
        // The container refused, so the same quantity goes back to the list it was just taken
        // from, and the refusal code is passed on.
        item_add_force(owner, item, quantity);
        return result;
    }
    return 0;
}

// Returns 0 once at least one box went into the weapon, and -1 when nothing was loaded: wrong item
// types, ammunition that doesn't fit, or a cancelled window. Callers use -1 to try another meaning
// for the drop, such as putting the item into the hand.
int drop_ammo_into_weapon(Object* weapon, Object* ammo, Object** slot, int count, int code)
{
    if (item_get_type(weapon) != ITEM_TYPE_WEAPON || item_get_type(ammo) != ITEM_TYPE_AMMO
        || item_w_can_reload(weapon, ammo) == 0) {
        return -1;
    }
    int boxes = 1;
    if (count > 1) {
        // The window's frames may destroy either of them.
        InvenHold hold = inven_hold(ammo);
        ObjectHandle weapon_handle = obj_handle(weapon);
        boxes = do_move_timer(INVENTORY_WINDOW_TYPE_MOVE_ITEMS, ammo, count);
        // Covers cancelling (-1) as well as the loss of either object while the window was open.
        // Nothing has been changed yet at this point, so it can simply give up.
        if (boxes <= 0 || !inven_held(hold, ammo) || obj_from_handle(weapon_handle) != weapon) {
            return -1;
        }
    }
    Object* owner = inven_stack[curr_stack];
    // The weapon leaves the list for the reload and comes back at the end. The next box is looked up by
    // the ammunition's own entry, found after the weapon left, so rows that shift never offer another item.
    bool weapon_taken = weapon->owner == owner && item_remove_mult(owner, weapon, 1) == 0;
    int ammo_pid = ammo->pid;
    int entry = -1;
    if (slot == nullptr) {
        for (int i = 0; i < pud->length; i++) {
            if (pud->items[i].item == ammo) {
                entry = i;
                break;
            }
        }
    }
    (void)code;
    bool loaded = false;
    int result = 0;
    // A result of 0 from the reload means the box is used up: it is destroyed and the next one
    // tried. Above 0 the box still holds rounds and the loop ends; -1 is a refusal. With three
    // boxes and results 0, 0 and 5, two boxes are destroyed, the third stays, and the function
    // returns 0.
    for (int i = 0; i < boxes && ammo != nullptr; i++) {
        int left = item_w_reload(weapon, ammo);
        if (left == -1) {
            result = loaded ? 0 : -1;
            break;
        }
        loaded = true;
        if (left > 0) {
            break;
        }
        obj_destroy(ammo);
        if (slot != nullptr) {
            inven_clear_slot(slot);
            ammo = nullptr;
        } else if (entry >= 0 && entry < pud->length && pud->items[entry].item->pid == ammo_pid) {
            ammo = pud->items[entry].item;
        } else {
            ammo = nullptr;
        }
    }
    // The weapon goes back even if no round was loaded, since it left the list before the first
    // attempt.
    if (weapon_taken) {
        item_add_force(owner, weapon, 1);
    }
    if (result == 0 && loaded) {
        gsound_play_sfx_file(gsnd_build_weapon_sfx_name(0, weapon, 2, nullptr));
    }
    return loaded ? 0 : -1;
}

// Runs one whole drag, from the press on an item to its placing. first is the list index of the
// top visible row. The source is either a row (slot null, row 0 or more) or a slot (row -1), and
// the drop helpers rely on exactly one of the two being set.
void inven_pickup(int code, int first)
{
    Object* item = nullptr;
    Object** slot = nullptr;
    int count = inven_from_button(code, &item, &slot, nullptr);
    if (item == nullptr) {
        return;
    }
    int row = slot == nullptr ? code - INVEN_PLAYER_ROW : -1;
    int pitch = win_width(i_wid);
    // Several of an item: the list is redrawn with this row passed along, as the rest of the stack
    // stays behind. A single item, or one in a slot, instead has its picture covered by a piece of
    // the background.
    if (row != -1 && count > 1) {
        display_inventory(first, row, INVENTORY_WINDOW_TYPE_NORMAL);
    } else {
        Rect rect;
        if (row != -1) {
            rect = {44, 35 + INVEN_ROW_HEIGHT * row, 44 + 64 - 1, 35 + INVEN_ROW_HEIGHT * row + 47};
        } else if (i_lhand != nullptr && i_lhand == i_rhand && (slot == &i_lhand || slot == &i_rhand)) {
            rect = {154, 286, 154 + 180 - 1, 286 + 60};
        } else if (slot == &i_lhand) {
            rect = {154, 286, 154 + 89, 286 + 60};
        } else if (slot == &i_rhand) {
            rect = {245, 286, 245 + 89, 286 + 60};
        } else {
            rect = {154, 183, 154 + 89, 183 + 60};
        }
        // The rectangle's right and bottom edges are inclusive, hence the + 1: a list picture from
        // 44 to 107 is 64 wide.
        inven_restore_art(iscr_data[0].art, rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1,
                          rect.left, rect.top);
        win_draw_rect(i_wid, &rect);
    }
    (void)pitch;
    // The drag's frames may destroy the item or the open bag: then it is dropped nowhere.
    InvenHold hold = inven_hold(item);
    inven_drag_cursor_on(item);
    gsound_play_sfx_file("ipickup1");
    inven_wait_for_release(true);
    gsound_play_sfx_file("iputdown");

    if (!inven_held(hold, item)) {
        // Nothing to place.
    } else if (over(46, 35, 110, 35 + INVEN_ROW_HEIGHT * inven_cur_disp)) {
        int x = 0;
        int y = 0;
        mouseGetPositionInWindow(i_wid, &x, &y);
        // Turns the pointer's height into a list index. Division truncates toward zero, so the few
        // lines from 35 to 38, above the origin of 39, still count as the first row. Below the
        // last item the index is past the end and target stays null.
        int index = first + (y - 39) / INVEN_ROW_HEIGHT;
        Object* target = index >= 0 && index < pud->length ? pud->items[index].item : nullptr;
        int result = -1;
        if (target != nullptr && target != item) {
            if (item_get_type(target) == ITEM_TYPE_CONTAINER) {
                result = drop_into_container(target, item, row, slot, count);
            } else {
                result = drop_ammo_into_weapon(target, item, slot, count, code);
            }
        }
        // An item from a hand or the armour slot that no row took goes into the list itself. The
        // slot is compared with the item again because loading ammunition or the quantity window
        // may have changed it. An item from the list needs nothing, as it never left.
        if (slot != nullptr && result != 0 && *slot == item) {
            slot_back_to_list(slot);
        }
    } else if (over(154, 286, 244, 347) || over(245, 286, 335, 347)) {
        Object** hand = over(154, 286, 244, 347) ? &i_lhand : &i_rhand;
        Object* held = *hand;
        // What the hand holds decides the meaning of the drop: a container takes the item in, a
        // weapon is first offered it as ammunition, and only if that fails, or the hand is empty,
        // does the item go into the hand. Dropping an item on itself changes nothing.
        if (held != nullptr && held != item && item_get_type(held) == ITEM_TYPE_CONTAINER) {
            drop_into_container(held, item, row, slot, count);
        } else if (held == nullptr || held == item || drop_ammo_into_weapon(held, item, slot, count, code) == -1) {
            if (held != item) {
                switch_hand(item, hand, slot, row);
            }
        }
    } else if (over(154, 183, 244, 244)) {
        drop_on_armour_slot(item, slot, row);
    } else if (over(176, 37, 236, 137) && curr_stack > 0) {
        drop_into_container(inven_stack[curr_stack - 1], item, row, slot, count);
    }

    // Runs for every drag that got this far, including one whose item was lost: the pointer's art
    // must be unlocked, and the slots or list may have changed.
    inven_drag_cursor_off();
    adjust_fid();
    display_stats();
    display_inventory(inven_stack_offset[curr_stack], -1, INVENTORY_WINDOW_TYPE_NORMAL);
    inven_set_mouse(INVEN_CURSOR_ARROW);
}

// Opens the container in a clicked row as a new list level. Codes below INVEN_TARGET_ROW belong to
// the player's side, the others to the target's, which has its own stack. Returns -1, with nothing
// changed, for an empty row or an item that isn't a container.
int container_enter(int code, int mode)
{
    if (code < INVEN_TARGET_ROW) {
        int index = inven_stack_offset[curr_stack] + code - INVEN_PLAYER_ROW;
        // From level 8 one more can still be opened, so the deepest is 9 and the stack arrays need
        // at least ten entries.
        if (index < 0 || index >= pud->length || curr_stack > 8) {
            return -1;
        }
        Object* container = pud->items[index].item;
        if (item_get_type(container) != ITEM_TYPE_CONTAINER) {
            return -1;
        }
        curr_stack++;
        inven_stack[curr_stack] = container;
        // A new level starts at the top of its list. The outer level's offset stays in its own
        // entry, so container_exit can show that list where it was left.
        inven_stack_offset[curr_stack] = 0;
        inven_dude = container;
        pud = &container->inventory;
        adjust_fid();
        display_body(-1, mode);
        display_inventory(0, -1, mode);
        return 0;
    }
    int index = target_stack_offset[target_curr_stack] + code - INVEN_TARGET_ROW;
    if (target_pud == nullptr || index < 0 || index >= target_pud->length || target_curr_stack > 8) {
        return -1;
    }
    Object* container = target_pud->items[index].item;
    if (item_get_type(container) != ITEM_TYPE_CONTAINER) {
        return -1;
    }
    target_curr_stack++;
    target_stack[target_curr_stack] = container;
    target_stack_offset[target_curr_stack] = 0;
    target_pud = &container->inventory;
    display_body(container->fid, mode);
    display_target_inventory(0, -1, target_pud, mode);
    win_draw(i_wid);
    return 0;
}

// Goes back one level on the side whose body picture was clicked. Level 0 is the owner and can't
// be left. The list pointer has to move together with the level, because the drop code reads the
// list through pud.
void container_exit(int code, int mode)
{
    if (code == INVEN_PLAYER_BODY) {
        if (curr_stack <= 0) {
            return;
        }
        curr_stack--;
        inven_dude = inven_stack[curr_stack];
        pud = &inven_dude->inventory;
        adjust_fid();
        display_body(-1, mode);
        display_inventory(inven_stack_offset[curr_stack], -1, mode);
    } else if (code == INVEN_TARGET_BODY) {
        if (target_curr_stack <= 0) {
            return;
        }
        target_curr_stack--;
        Object* target = target_stack[target_curr_stack];
        target_pud = &target->inventory;
        display_body(target->fid, mode);
        display_target_inventory(target_stack_offset[target_curr_stack], -1, target_pud, mode);
        win_draw(i_wid);
    }
}

// ---- the quantity and timer windows ----

namespace {

// The quantity window locks eleven pieces of art (its background, and up and down images of plus, minus, All,
// Done and Cancel); with fewer handles its last buttons were never made and only the keys answered.
constexpr int kMtKeys = 12;
CacheEntry* mt_key[kMtKeys];
int mt_key_count = 0;
int mt_wid = -1;
unsigned char* mt_all_images[2] = {nullptr, nullptr};

// Locks a piece of interface art and records its handle, so that mt_close can release everything
// in one loop. Returns null when the art can't be locked or the handles are used up; width and
// height are then left unwritten.
unsigned char* mt_lock(int art, int* width = nullptr, int* height = nullptr)
{
    if (mt_key_count >= kMtKeys) {
        return nullptr;
    }
    CacheEntry* key = nullptr;
    int w = 0;
    int h = 0;
    unsigned char* data = art_lock(art_id(OBJ_TYPE_INTERFACE, art, 0, 0, 0), &key, &w, &h);
    if (data == nullptr) {
        return nullptr;
    }
    mt_key[mt_key_count++] = key;
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
    return data;
}

// Makes a button that sends one code when pressed and another when released, with -1 for none. If
// either image is missing there is no button, but an image that was locked stays recorded and is
// released by mt_close.
void mt_button(int x, int y, int w, int h, int up_art, int down_art, int press, int release)
{
    unsigned char* up = mt_lock(up_art);
    unsigned char* down = mt_lock(down_art);
    if (up == nullptr || down == nullptr) {
        return;
    }
    win_register_button(mt_wid, x, y, w, h, -1, -1, press, release, up, down, nullptr, BUTTON_TRANSPARENT);
}

void mt_close()
{
    for (int i = 0; i < mt_key_count; i++) {
        art_ptr_unlock(mt_key[i]);
    }
    mt_key_count = 0;
    if (mt_wid != -1) {
        win_delete(mt_wid);
        mt_wid = -1;
    }
    // The All button was given these copies as its images, so they are freed only after its window
    // is deleted.
    for (unsigned char*& image : mt_all_images) {
        delete[] image;
        image = nullptr;
    }
}

} // namespace

// Builds the window for a quantity or a timer and leaves it open for do_move_timer, which closes
// it through mt_close. Only a failed window returns -1; missing art just leaves out its part.
int setup_move_timer_win(int mode, Object* item)
{
    const InventoryWindowDescription& d = iscr_data[mode];
    // The described position fits a 640 by 480 screen; at other sizes the window is centred. A
    // window 260 wide on a screen 800 wide would start at (800 - 260) / 2 = 270.
    int x = screenGetWidth() == 640 ? d.x : (screenGetWidth() - d.width) / 2;
    int y = screenGetHeight() == 480 ? d.y : (screenGetHeight() - d.height) / 2;
    mt_key_count = 0;
    mt_wid = win_add(x, y, d.width, d.height, 257, WIN_MODAL | WIN_ON_TOP);
    if (mt_wid == -1) {
        return -1;
    }
    unsigned char* buf = win_get_buf(mt_wid);
    int bw = 0;
    int bh = 0;
    unsigned char* background = mt_lock(d.art, &bw, &bh);
    if (background != nullptr) {
        // Copies no more than the window holds, so art larger than the window can't write past its
        // buffer; bw remains the step between the art's rows.
        buf_to_buf(background, std::min(bw, d.width), std::min(bh, d.height), bw, buf, d.width);
    }
    int old_font = text_curr();
    text_font(103);
    const char* title = inven_message(mode == INVENTORY_WINDOW_TYPE_MOVE_ITEMS ? 21 : 23);
    if (title != nullptr) {
        int tw = std::min(text_width(title), 200);
        text_to_buf(buf + 9 * d.width + (d.width - tw) / 2, title, 200, d.width, colorTable[0x5263]);
    }
    if (mode == INVENTORY_WINDOW_TYPE_MOVE_ITEMS) {
        int fid = item_inv_fid(item);
        if (fid != -1) {
            scale_art(fid, buf + 46 * d.width + 16, 90, 61, d.width);
        }
        mt_button(200, 46, 16, 12, 193, 194, INVEN_QUANTITY_PLUS, -1);
        mt_button(200, 58, 17, 12, 191, 192, INVEN_QUANTITY_MINUS, -1);
        int aw = 0;
        int ah = 0;
        unsigned char* all_up = mt_lock(307, &aw, &ah);
        unsigned char* all_down = mt_lock(308);
        const char* label = inven_message(22);
        // The copies below have a fixed size of 94 by 33, so art of another size would be read
        // wrongly. In that case no All button is made.
        if (all_up != nullptr && all_down != nullptr && aw == 94 && ah == 33) {
            // The label is drawn on copies: the cached art stays as it is for the next window.
            for (int i = 0; i < 2; i++) {
                mt_all_images[i] = new unsigned char[94 * 33];
                buf_to_buf(i == 0 ? all_up : all_down, 94, 33, 94, mt_all_images[i], 94);
                if (label != nullptr) {
                    int lw = std::min(text_width(label), 94);
                    text_to_buf(mt_all_images[i] + 4 * 94 + (94 - lw) / 2, label, 94, 94,
                                colorTable[i == 0 ? 0x5263 : 0x4A21]);
                }
            }
            win_register_button(mt_wid, 120, 80, 94, 33, -1, -1, -1, INVEN_QUANTITY_ALL, mt_all_images[0],
                                mt_all_images[1], nullptr, BUTTON_TRANSPARENT);
        }
    } else {
        int pw = 0;
        int ph = 0;
        unsigned char* panel = mt_lock(306, &pw, &ph);
        if (panel != nullptr) {
            buf_to_buf(panel, std::min(pw, d.width - 113), std::min(ph, d.height - 34), pw, buf + 34 * d.width + 113,
                       d.width);
        }
        mt_button(194, 64, 16, 12, 193, 194, INVEN_QUANTITY_PLUS, -1);
        mt_button(194, 76, 17, 12, 191, 192, INVEN_QUANTITY_MINUS, -1);
    }
    // Done and Cancel send the same codes as the Enter and Escape keys, so do_move_timer handles
    // click and key in one place.
    mt_button(98, 128, 15, 16, 8, 9, -1, 13);
    mt_button(148, 128, 15, 16, 8, 9, -1, KEY_CODE_ESCAPE);
    text_font(old_font);
    win_draw(mt_wid);
    inven_set_mouse(INVEN_CURSOR_HAND);
    return 0;
}

// Draws the value as three digits cut from one strip of art, each 14 wide and 24 high, with digit
// n starting at 14 * n. The strip is locked only for this call.
void draw_amount(int value, int mode)
{
    if (mt_wid == -1) {
        return;
    }
    CacheEntry* key = nullptr;
    int w = 0;
    int h = 0;
    unsigned char* digits = art_lock(art_id(OBJ_TYPE_INTERFACE, 170, 0, 0, 0), &key, &w, &h);
    if (digits == nullptr) {
        return;
    }
    int pitch = win_width(mt_wid);
    unsigned char* buf = win_get_buf(mt_wid);
    int shown[3];
    int xs[3];
    int y;
    if (mode == INVENTORY_WINDOW_TYPE_MOVE_ITEMS) {
        value = std::clamp(value, 0, 999);
        for (int i = 0; i < 3; i++) {
            shown[i] = quantity_window_digit(value, i);
            xs[i] = 153 + 14 * i;
        }
        y = 45;
    } else {
        // A timer is shown as minutes and two digits of seconds: 130 gives 130 / 60 = 2, then 10 /
        // 10 = 1, then 0, read as 2:10. The wider gap after the first digit separates the minutes.
        shown[0] = value / 60 % 10;
        shown[1] = value % 60 / 10;
        shown[2] = value % 10;
        xs[0] = 133;
        xs[1] = 161;
        xs[2] = 175;
        y = 64;
    }
    for (int i = 0; i < 3; i++) {
        if (14 * shown[i] + 14 <= w && h >= 24) {
            buf_to_buf(digits + 14 * shown[i], 14, 24, w, buf + y * pitch + xs[i], pitch);
        }
    }
    art_ptr_unlock(key);
    Rect rect = {xs[0], y, xs[2] + 13, y + 23};
    win_draw_rect(mt_wid, &rect);
}

// Runs the window until the player confirms, cancels or quits. Returns the chosen number, or -1
// for cancelling, quitting or a window that couldn't be made. Frames keep running here, so callers
// must check afterwards that their objects still exist. most matters only for quantities.
int do_move_timer(int mode, Object* item, int most)
{
    if (setup_move_timer_win(mode, item) == -1) {
        return -1;
    }
    bool timer = mode == INVENTORY_WINDOW_TYPE_SET_TIMER;
    // A quantity has three digits on screen, so a stack of more than 999 is capped there.
    int largest = timer ? 180 : std::min(most, 999);
    int value = timer ? 60 : 1;
    bool typing = false;
    draw_amount(value, mode);
    int result = -1;
    while (game_user_wants_to_quit == 0) {
        sharedFpsLimiter.mark();
        int code = get_input();
        if (code == KEY_CODE_ESCAPE) {
            break;
        }
        if (code == 13) {
            // The check waits for confirmation because a typed quantity may pass through 0 or
            // exceed the stack on the way. Timers ignore digits and move in tens from 60, so they
            // stay within 10 to 180.
            bool ok = timer ? value >= 10 && value <= 180 && value % 10 == 0 : value >= 1 && value <= largest;
            if (ok) {
                gsound_play_sfx_file("ib1p1xx1");
                result = value;
                break;
            }
            gsound_play_sfx_file("iisxxxx1");
            if (!timer) {
                // Said as well as sounded, and the next digit starts a new number rather than growing this one.
                const char* text = inven_message(INVEN_MSG_ONLY_SO_MANY);
                if (text != nullptr) {
                    char line[120];
                    message_format_int(line, sizeof(line), text, largest);
                    display_msg(line);
                }
                typing = false;
            }
        } else if (code == INVEN_QUANTITY_PLUS) {
            if (timer) {
                if (value <= 179) {
                    value = std::min(value + 10, 180);
                }
            } else if (value < largest) {
                value++;
            }
            typing = false;
        } else if (code == INVEN_QUANTITY_MINUS) {
            if (timer) {
                if (value > 10) {
                    value -= 10;
                }
            } else if (value > 1) {
                value--;
            }
            typing = false;
        } else if (code == INVEN_QUANTITY_ALL) {
            value = largest;
            typing = false;
        } else if (!timer && code >= '0' && code <= '9') {
            int digit = code - '0';
            // The first digit replaces the shown number and later ones are appended, keeping the
            // last three: from 1, typing 2, 5, 1, 7 gives 2, 25, 251 and then 2517 % 1000 = 517.
            // Plus, minus and All end the typing, so the next digit starts afresh.
            value = typing ? (value * 10 + digit) % 1000 : digit;
            typing = true;
        } else if (!timer && code == 8) {
            // Backspace drops the last typed digit, 25 becoming 2 and then 0; on a number that
            // wasn't typed it clears to 0 at once.
            value = typing ? value / 10 : 0;
            typing = true;
        }
        draw_amount(value, mode);
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    mt_close();
    // Input still waiting was meant for this window and would otherwise be read by the screen
    // underneath.
    flush_all_input();
    return result;
}

static const InvenTestHooks* inven_test_hooks = nullptr;

// Keeps the pointer itself, so the hooks must outlive their use. Passing null brings back the
// normal timer window.
void inven_set_test_hooks(const InvenTestHooks* hooks)
{
    inven_test_hooks = hooks;
}

// Asks for a timer in seconds, or -1 if cancelled or the inventory couldn't be set up. It may be
// called with no inventory screen open: the inventory is then initialised just for this window and
// closed again, while one already in use is left alone.
int inven_set_timer(Object* explosive)
{
    if (inven_test_hooks != nullptr && inven_test_hooks->set_timer != nullptr) {
        return inven_test_hooks->set_timer(explosive);
    }
    bool own_init = !inven_is_initialized;
    if (own_init && inven_init() == -1) {
        return -1;
    }
    int seconds = do_move_timer(INVENTORY_WINDOW_TYPE_SET_TIMER, explosive, 1);
    if (own_init) {
        inven_exit();
    }
    return seconds;
}

} // namespace drovane
