// The loot and steal screen: the player's items beside a container's or a critter's, Take All, paging
// through the bodies on one hexagon, and stealing and planting with their rolls and experience.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/base/message_format.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/party.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/scripts/scripts.h"
#include "game/shell/dbox.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/sound/gsound.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// Runs one modal screen for both looting and stealing, with gIsSteal choosing between them; it
// must be set before loot_screen starts. The target's script runs first when looting, then the
// window opens, and a loop turns input codes into scrolling, paging, Take All and drags through
// move_inventory. When stealing, the target's held and worn items are taken out before the lists
// appear and put back after the loop. Since scripts and frames can destroy objects at any point,
// objects kept across them are looked up again by handle.
constexpr int kPickupProc = 4;
constexpr int kScratchPid = 467;
constexpr int kStealSkill = 10;

// A container item counts as closed when it stands on frame 0 of a picture with several frames.
// One with a single frame has no open position and so passes as open, as do critters and items
// whose art can't be locked.
bool is_closed_container(Object* target)
{
    if (fid_type(target->fid) != OBJ_TYPE_ITEM || item_get_type(target) != ITEM_TYPE_CONTAINER
        || target->frame != 0) {
        return false;
    }
    CacheEntry* key = nullptr;
    Art* art = art_ptr_lock(target->fid, &key);
    if (art == nullptr) {
        return false;
    }
    bool closed = art_frame_max_frame(art) > 1;
    art_ptr_unlock(key);
    return closed;
}

// Runs the target's pickup procedure with the source; true when the script overrides what follows.
bool run_pickup(Object* target, Object* source)
{
    int sid = -1;
    // A target without a script can't override anything, so the screen goes on.
    if (obj_sid(target, &sid) == -1) {
        return false;
    }
    return scr_run_obj_proc(target, kPickupProc, source, nullptr).overridden();
}

// Points the right-hand list at the target itself with no bag open and no scrolling. All four
// values change together, because the lists read the stack, the offset and the inventory pointer
// as one state.
void restore_target_side(Object* target)
{
    target_curr_stack = 0;
    target_stack[0] = target;
    target_stack_offset[0] = 0;
    target_pud = &target->inventory;
}

void redraw_lists()
{
    // The target's list goes first because it does not show the window; display_inventory ends
    // with win_draw and brings both to the screen at once.
    display_target_inventory(target_stack_offset[target_curr_stack], -1, target_pud, INVENTORY_WINDOW_TYPE_LOOT);
    display_inventory(inven_stack_offset[curr_stack], -1, INVENTORY_WINDOW_TYPE_LOOT);
}

bool over_player_list()
{
    // The height follows the number of visible rows: with six rows the area runs from 35 to 35 +
    // 48 * 6 = 323.
    return mouseHitTestInWindow(i_wid, 46, 35, 110, 35 + INVEN_ROW_HEIGHT * inven_cur_disp);
}

bool over_target_list()
{
    return mouseHitTestInWindow(i_wid, 424, 35, 488, 35 + INVEN_ROW_HEIGHT * inven_cur_disp);
}

// Moves the first visible row by at most one and keeps the list filled to the bottom. With 8
// entries and 6 rows the offset stops at 2, since 2 + 6 is no longer below 8.
void scroll(int* first, int count, int delta)
{
    if (delta < 0 && *first > 0) {
        (*first)--;
    } else if (delta > 0 && *first + inven_cur_disp < count) {
        (*first)++;
    }
}

} // namespace

// One drag between the lists: 0 nothing moved, 1 caught stealing, 2 moved.
int move_inventory(Object* item, int row, Object* other, bool from_player)
{
    // Both the list and its offset come from the level now open on the side the drag started from,
    // which may be a bag rather than the player or the target.
    Inventory* inventory = from_player ? pud : target_pud;
    int first = from_player ? inven_stack_offset[curr_stack] : target_stack_offset[target_curr_stack];
    int quantity = 0;
    for (int i = 0; i < inventory->length; i++) {
        if (inventory->items[i].item == item) {
            quantity = inventory->items[i].quantity;
        }
    }
    // A stack stays in its row with its label one lower while the item is on the pointer. A single
    // item is wiped from the row instead, so it seems to have left the list.
    if (quantity > 1) {
        if (from_player) {
            display_inventory(first, row, INVENTORY_WINDOW_TYPE_LOOT);
        } else {
            display_target_inventory(first, row, inventory, INVENTORY_WINDOW_TYPE_LOOT);
            win_draw(i_wid);
        }
    } else {
        int x = from_player ? 46 : 424;
        inven_restore_art(iscr_data[INVENTORY_WINDOW_TYPE_LOOT].art, x, 35 + INVEN_ROW_HEIGHT * row, 64,
                          INVEN_ROW_HEIGHT, x, 35 + INVEN_ROW_HEIGHT * row);
        // The rectangle's right and bottom edges are inclusive, hence 63 and 47 for a cell of 64
        // by 48.
        Rect rect = {x, 35 + INVEN_ROW_HEIGHT * row, x + 63, 35 + INVEN_ROW_HEIGHT * row + 47};
        win_draw_rect(i_wid, &rect);
    }
    // The frames of the drag and of the quantity window may destroy the item or either list's level.
    InvenHold hold = inven_hold(item);
    inven_drag_cursor_on(item);
    gsound_play_sfx_file("ipickup1");
    inven_wait_for_release(false);
    gsound_play_sfx_file("iputdown");

    int result = 0;
    Object* player_side = inven_stack[curr_stack];
    // The hold is tested before the pointer position, because the item may be gone by the time the
    // button is released. A release anywhere but over the opposite list moves nothing.
    bool onto_other = inven_held(hold, item) && (from_player ? over_target_list() : over_player_list());
    if (onto_other) {
        // A single item moves without a question; only a stack opens the quantity window.
        int n = 1;
        if (quantity > 1) {
            n = do_move_timer(INVENTORY_WINDOW_TYPE_MOVE_ITEMS, item, quantity);
        }
        // The quantity window has run frames of its own, so the item and the open levels are
        // checked a second time before they are used.
        if (n > 0 && inven_held(hold, item)) {
            Object* thief = inven_stack[0];
            // The roll is made only when stealing, and a failed one returns before anything is
            // moved. The last argument tells planting from taking.
            if (gIsSteal != 0 && skill_check_stealing(thief, other, item, from_player) == 0) {
                result = 1;
            } else if (from_player) {
                // A refused move leaves the result at 0 and only prints a message, so the caller
                // counts neither a success nor a capture.
                if (item_move(player_side, other, item, n) == -1) {
                    if (const char* text = inven_message(26)) {
                        display_print(text);
                    }
                } else {
                    result = 2;
                }
            } else {
                // Noted before the move, while the item is still with its owner, because the
                // picture change below depends on how it was held until now.
                bool held = (item->flags & OBJECT_IN_RIGHT_HAND) != 0;
                if (item_move(other, player_side, item, n) == -1) {
                    if (const char* text = inven_message(25)) {
                        display_print(text);
                    }
                } else {
                    // A corpse that lost the weapon in its hand shows empty-handed.
                    if (held && fid_type(other->fid) == OBJ_TYPE_CRITTER) {
                        int fid = art_id(fid_type(other->fid), fid_index(other->fid), fid_anim_code(other->fid), 0,
                                         other->rotation);
                        obj_change_fid(other, fid, nullptr);
                    }
                    result = 2;
                }
            }
        }
    }
    // Every outcome after the drag began comes through here, so the arrow pointer is always put
    // back.
    inven_drag_cursor_off();
    return result;
}

// Only the player can open the screen. The result is 0 on every path, whether it opened, was
// refused or failed, so callers can't tell these apart.
static int loot_screen(Object* looter, Object* target)
{
    if (looter != inven_dude || target == nullptr || is_closed_container(target)) {
        return 0;
    }
    // The procedure may end either of them, and make a new object in the memory of one: handles tell.
    ObjectHandle target_handle = obj_handle(target);
    ObjectHandle looter_handle = obj_handle(looter);
    // When stealing, the pickup procedure is not run on opening; it runs after the screen closes,
    // and only if the thief was caught.
    if (gIsSteal == 0 && run_pickup(target, looter)) {
        return 0;
    }
    if (obj_from_handle(target_handle) != target || obj_from_handle(looter_handle) != looter) {
        return 0;
    }
    if (inven_init() == -1) {
        return 0;
    }
    restore_target_side(target);
    Object* scratch = nullptr;
    // A temporary object for the length of the screen; whatever it holds at the end goes to the
    // target. If it can't be made, the set-up done by inven_init has to be undone before leaving.
    if (obj_new(&scratch, 0, kScratchPid) == -1) {
        inven_exit();
        return 0;
    }

    // The target, its hidden items and the other bodies are kept by handle: a script run from the screen may
    // destroy any of them, and a new object take its memory.
    ObjectHandle hidden[3] = {OBJ_HANDLE_NONE, OBJ_HANDLE_NONE, OBJ_HANDLE_NONE};
    if (gIsSteal != 0) {
        // The order left hand, right hand, worn must match the marks used to put the items back,
        // since both arrays share one index.
        Object* held[3] = {inven_left_hand(target), inven_right_hand(target), inven_worn(target)};
        // An item held in both hands appears twice and must be removed only once, so its second
        // place is cleared. The worn item is compared in the same way.
        if (held[1] == held[0]) {
            held[1] = nullptr;
        }
        if (held[2] == held[0] || held[2] == held[1]) {
            held[2] = nullptr;
        }
        for (int i = 0; i < 3; i++) {
            // Only an item that was really removed is recorded. One that could not be removed
            // stays in the list and is not added back at the end.
            if (held[i] != nullptr && item_remove_mult(target, held[i], 1) == 0) {
                hidden[i] = obj_handle(held[i]);
            }
        }
    }

    int bk_was_running = setup_inventory(INVENTORY_WINDOW_TYPE_LOOT);

    std::vector<ObjectHandle> bodies;
    int body_index = 0;
    CacheEntry* page_keys[4] = {nullptr, nullptr, nullptr, nullptr};
    if (gIsSteal == 0 && fid_type(target->fid) == OBJ_TYPE_CRITTER) {
        Object** list = nullptr;
        int count = obj_create_list(target->tile, target->elevation, OBJ_TYPE_CRITTER, &list);
        if (count > 0) {
            int kept = 0;
            for (int i = 0; i < count; i++) {
                // Keeps the critters with at least one of the two bits of 0x81 set, packing them
                // to the front of the same list.
                if ((list[i]->data.critter.combat.results & 0x81) != 0) {
                    list[kept++] = list[i];
                }
            }
            for (int i = 0; i < kept; i++) {
                // The position is taken in the filtered list, so paging starts from the body that
                // was opened.
                if (list[i] == target) {
                    body_index = i;
                }
            }
            // With fewer than two bodies the list stays empty, which both leaves out the page
            // buttons and makes their codes do nothing in the loop.
            if (kept >= 2) {
                for (int i = 0; i < kept; i++) {
                    bodies.push_back(obj_handle(list[i]));
                }
            }
            obj_delete_list(list);
        }
        if (!bodies.empty()) {
            const int arts[4] = {122, 123, 124, 125};
            unsigned char* images[4];
            bool all = true;
            for (int i = 0; i < 4; i++) {
                images[i] = art_ptr_lock_data(art_id(OBJ_TYPE_INTERFACE, arts[i], 0, 0, 0), 0, 0, &page_keys[i]);
                // The buttons are made only if all four images are there. Those that did lock are
                // kept in page_keys and released after the loop either way.
                all = all && images[i] != nullptr;
            }
            if (all) {
                int previous = win_register_button(i_wid, 307, 149, 20, 18, -1, -1, 329, -1, images[0], images[1],
                                                   nullptr, 0);
                int next = win_register_button(i_wid, 327, 149, 20, 18, -1, -1, 337, -1, images[2], images[3],
                                               nullptr, 0);
                for (int button : {previous, next}) {
                    if (button != -1) {
                        win_register_button_sound_func(button, gsound_red_butt_press, gsound_red_butt_release);
                    }
                }
            }
        }
    }

    redraw_lists();
    display_body(target->fid, INVENTORY_WINDOW_TYPE_LOOT);
    inven_set_mouse(INVEN_CURSOR_ARROW);

    int experience = 0;
    int successes = 0;
    bool caught = false;
    // Compared on each pass to notice when an open bag was destroyed, after which the lists must
    // be drawn again at the levels that remain.
    unsigned levels_seen = inven_levels_serial;
    while (game_user_wants_to_quit == 0 && !caught) {
        sharedFpsLimiter.mark();
        int code = get_input();
        // The body or container shown destroyed: the screen ends as if closed.
        if (target_stack[0] == nullptr) {
            break;
        }
        if (levels_seen != inven_levels_serial) {
            levels_seen = inven_levels_serial;
            inven_redraw_levels(INVENTORY_WINDOW_TYPE_LOOT);
        }
        if (kb_is_quit_key(code)) {
            game_quit_with_confirm();
        }
        if (game_user_wants_to_quit != 0) {
            break;
        }
        if (code == KEY_CODE_ESCAPE) {
            break;
        }
        Object* body = target_stack[0];
        if (code == 'A' && gIsSteal == 0) {
            // Take All is all or nothing and weighs the whole body, not just an open bag. With a
            // limit of 150 and 120 carried there is room for 30: a body of 30 is taken, one of 31
            // only brings up the message.
            int room = stat_level(looter, 12) - item_total_weight(looter);
            if (room < item_total_weight(body)) {
                const char* text = inven_message(31);
                if (text != nullptr) {
                    const char* lines[1] = {text};
                    dialog_out(nullptr, lines, 1, 169, 117, colorTable[0x7E48], nullptr, colorTable[0x7E48], 0);
                }
            } else {
                item_move_all(body, looter);
                redraw_lists();
            }
        } else if (code == INVEN_SCROLL_UP || code == INVEN_SCROLL_DOWN) {
            scroll(&inven_stack_offset[curr_stack], pud->length, code == INVEN_SCROLL_UP ? -1 : 1);
            display_inventory(inven_stack_offset[curr_stack], -1, INVENTORY_WINDOW_TYPE_LOOT);
        } else if (code == INVEN_TARGET_SCROLL_UP || code == INVEN_TARGET_SCROLL_DOWN) {
            scroll(&target_stack_offset[target_curr_stack], target_pud->length,
                   code == INVEN_TARGET_SCROLL_UP ? -1 : 1);
            display_target_inventory(target_stack_offset[target_curr_stack], -1, target_pud,
                                     INVENTORY_WINDOW_TYPE_LOOT);
            win_draw(i_wid);
        } else if ((code == 329 || code == 337) && !bodies.empty()) {
            // The next body still there, passing over those destroyed since the screen opened.
            int count = static_cast<int>(bodies.size());
            Object* next = nullptr;
            for (int step = 0; step < count && next == nullptr; step++) {
                // The count is added before stepping back so that the index never goes negative:
                // with three bodies, index 0 goes to (0 + 3 - 1) % 3 = 2. At most one full round
                // is made, and if no body is left the view stays as it is.
                body_index = code == 329 ? (body_index + count - 1) % count : (body_index + 1) % count;
                next = obj_from_handle(bodies[body_index]);
            }
            if (next != nullptr) {
                // Any bag opened on the previous body is closed by this. The handle of the first
                // target is left alone, so the clean-up after the loop still deals with that one.
                restore_target_side(next);
                redraw_lists();
                display_body(next->fid, INVENTORY_WINDOW_TYPE_LOOT);
            }
        } else if (code == INVEN_PLAYER_BODY || code == INVEN_TARGET_BODY) {
            container_exit(code, INVENTORY_WINDOW_TYPE_LOOT);
        } else {
            int buttons = mouse_get_buttons();
            if ((buttons & MOUSE_EVENT_RIGHT_BUTTON_DOWN) != 0) {
                inven_set_mouse(immode == INVEN_CURSOR_ARROW ? INVEN_CURSOR_HAND : INVEN_CURSOR_ARROW);
            } else if ((buttons & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0) {
                bool player_row = code >= INVEN_PLAYER_ROW && code < INVEN_PLAYER_ROW + inven_cur_disp;
                bool target_row = code >= INVEN_TARGET_ROW && code < INVEN_TARGET_ROW + inven_cur_disp;
                if (player_row || target_row) {
                    if (immode == INVEN_CURSOR_HAND) {
                        inven_action_cursor(code, INVENTORY_WINDOW_TYPE_LOOT);
                    } else {
                        Object* item = nullptr;
                        inven_from_button(code, &item, nullptr, nullptr);
                        if (item != nullptr) {
                            // Counted before the drag, so it holds the attempts, including those
                            // that moved nothing.
                            gStealCount++;
                            int row = player_row ? code - INVEN_PLAYER_ROW : code - INVEN_TARGET_ROW;
                            int moved = move_inventory(item, row, target_stack[target_curr_stack], player_row);
                            if (moved == 1) {
                                caught = true;
                            } else if (moved == 2) {
                                successes++;
                                // Each success is worth 10 more than the one before: three of them
                                // give 10 + 20 + 30 = 60. The sum is kept while looting too, but
                                // is paid out only for stealing.
                                experience += 10 * successes;
                            }
                            // Needed even when nothing moved, because the start of the drag wiped
                            // the row or lowered its label.
                            redraw_lists();
                        }
                    }
                }
            } else if ((buttons & MOUSE_EVENT_WHEEL) != 0) {
                int wheel_x = 0;
                int wheel_y = 0;
                mouseGetWheel(&wheel_x, &wheel_y);
                // Turning the wheel up gives -1, one row towards the top. The pointer's place then
                // decides which list scrolls.
                int delta = wheel_y > 0 ? -1 : wheel_y < 0 ? 1 : 0;
                if (delta != 0 && over_player_list()) {
                    scroll(&inven_stack_offset[curr_stack], pud->length, delta);
                    display_inventory(inven_stack_offset[curr_stack], -1, INVENTORY_WINDOW_TYPE_LOOT);
                } else if (delta != 0 && over_target_list()) {
                    scroll(&target_stack_offset[target_curr_stack], target_pud->length, delta);
                    display_target_inventory(target_stack_offset[target_curr_stack], -1, target_pud,
                                             INVENTORY_WINDOW_TYPE_LOOT);
                    win_draw(i_wid);
                }
            }
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }

    for (CacheEntry* key : page_keys) {
        if (key != nullptr) {
            art_ptr_unlock(key);
        }
    }
    // A target destroyed meanwhile would have taken its hidden items with it: they go the same way.
    Object* kept = obj_from_handle(target_handle);
    if (gIsSteal != 0) {
        const unsigned int marks[3] = {OBJECT_IN_LEFT_HAND, OBJECT_IN_RIGHT_HAND, OBJECT_WORN};
        for (int i = 0; i < 3; i++) {
            // An entry that finds no object was either never filled or has been destroyed since,
            // and is passed over.
            Object* item = obj_from_handle(hidden[i]);
            if (item == nullptr) {
                continue;
            }
            if (kept != nullptr) {
                // The mark is set again before the item goes back, so the target holds or wears it
                // as before. The items return even if the thief was caught.
                item->flags |= marks[i];
                item_add_force(kept, item, 1);
            } else {
                obj_erase_object(item, nullptr);
            }
        }
    }
    if (kept != nullptr) {
        item_move_all(scratch, kept);
    }
    // The temporary object is erased whether or not the target survived; its contents are passed
    // on first, when there is someone to receive them.
    obj_erase_object(scratch, nullptr);

    // Being caught forfeits everything earned on this visit, and stealing from a party member
    // earns nothing.
    if (gIsSteal != 0 && !caught && experience > 0 && (kept == nullptr || !isPartyMember(kept))) {
        int cap = 300 - skill_level(looter, kStealSkill);
        debug_printf("\n[[[%d]]]", cap);
        // The cap falls as the skill rises. At skill 120 it is 180, so six successes worth 210 pay
        // 180, while four worth 100 are paid in full.
        int award = std::min(experience, cap);
        if (const char* format = inven_message(29)) {
            char text[200];
            message_format_int(text, sizeof(text), format, award);
            display_print(text);
        }
        // Outside the message test on purpose of order: the experience is granted even when the
        // text is missing.
        stat_pc_add_experience(award);
    }
    exit_inventory(bk_was_running);
    inven_exit();
    // Looked up again because the closing calls ran in between. The script for a caught thief
    // starts only now, with the window gone, and its override result is not used.
    kept = obj_from_handle(target_handle);
    if (gIsSteal != 0 && caught && gStealCount > 0 && kept != nullptr) {
        scr_run_obj_proc(kept, kPickupProc, looter, nullptr);
    }
    return 0;
}

int loot_container(Object* looter, Object* container)
{
    // Relies on gIsSteal being 0, the value inven_steal_container leaves behind, to open as plain
    // looting.
    return loot_screen(looter, container);
}

// Stealing from oneself is refused with -1. Otherwise the flag and counters are set for the length
// of one screen.
int inven_steal_container(Object* thief, Object* target)
{
    if (thief == target) {
        return -1;
    }
    // Only an active target can be stolen from. For any other the flag stays 0 and the same screen
    // opens as ordinary looting, with no rolls and no experience.
    gIsSteal = fid_type(thief->fid) == OBJ_TYPE_CRITTER && critter_is_active(target) ? 1 : 0;
    gStealCount = 0;
    gStealSize = 0;
    int result = loot_screen(thief, target);
    // Cleared after the screen has closed, not before, because its last steps still read the flag
    // and the attempt count.
    gIsSteal = 0;
    gStealCount = 0;
    gStealSize = 0;
    return result;
}

} // namespace drovane
