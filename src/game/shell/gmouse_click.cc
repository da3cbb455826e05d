// The pointer over the map: clicks by cursor mode, the press-and-hold action menu, the hover information
// and edge scrolling.
#include <cstdio>
#include <cstdlib>

#include "fps_limiter.h"
#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/shell/gmouse_local.h"
#include "game/shell/intface.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/obj_render.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/color/color.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/press.h"
#include "plib/vxw/rect.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

namespace {

// The object whose name the hover process printed last (also the last target whose chance was shown). A
// handle: an object made where a destroyed one was is another object, whose name is printed.
ObjectHandle last_object = OBJ_HANDLE_NONE;
// What the resting pointer's information was built over, and the grid's change count when that was last
// checked: a change under a pointer that stays put (an item taken, a door opened, a critter walking in)
// takes the information away as a move would.
ObjectHandle hover_object = OBJ_HANDLE_NONE;
uint32_t hover_changes = 0;

// Action numbers of the menu and pick images.
enum {
    ACTION_CANCEL = 0,
    ACTION_USE_ON = 2,
    ACTION_LOOK = 3,
    ACTION_ROTATE = 4,
    ACTION_TALK = 5,
    ACTION_USE = 6,
    ACTION_SKILL = 8,
};

int screen_width()
{
    return scr_size.right - scr_size.left + 1;
}

int screen_height()
{
    return scr_size.bottom - scr_size.top + 1;
}

bool critter_down(Object* object)
{
    return fid_type(object->fid) == 1 && (object->data.critter.combat.results & 0x81) != 0;
}

bool can_talk_to(Object* object)
{
    return obj_action_can_talk_to(object) != 0;
}

void redraw(Rect* rect)
{
    tile_refresh_rect(rect, map_elevation);
}

// Examines, and looks when there is nothing to examine.
void examine(Object* object)
{
    // The examination runs the object's description procedure, which may destroy it: then nothing is looked at.
    ObjectHandle handle = obj_handle(object);
    if (gmouse_actions().examine(obj_dude, object) == -1) {
        object = obj_from_handle(handle);
        if (object != nullptr) {
            gmouse_actions().look_at(obj_dude, object);
        }
    }
}

void rotate(Object* object)
{
    Rect rect;
    if (obj_inc_rotation(object, &rect) == 0) {
        redraw(&rect);
    }
}

void back_to_move_mode()
{
    gmouse_set_cursor(0);
    gmouse_3d_set_mode(0);
}

// The flat cursor shows its mode's art again, redrawn when it changed.
void restore_mode_art()
{
    int fid = gmouse_art(gmouse_3d_mode_nums[gmouse_3d_current_mode]);
    if (obj_mouse_flat->fid != fid) {
        Rect rect;
        Rect more;
        obj_bound(obj_mouse_flat, &rect);
        if (obj_change_fid(obj_mouse_flat, fid, &more) == 0) {
            rect_min_bound(&rect, &more, &rect);
            redraw(&rect);
        }
    }
}

// Shows a built image (art 282, 283 or 284) on the flat cursor at the pointer.
int show_image(int num, int x, int y)
{
    Rect rect;
    Rect more;
    obj_bound(obj_mouse_flat, &rect);
    if (obj_change_fid(obj_mouse_flat, gmouse_art(num), nullptr) != 0) {
        return -1;
    }
    if (gmouse_3d_move_to_mode(x, y, map_elevation, &more, 1) != 0) {
        return -1;
    }
    rect_min_bound(&rect, &more, &rect);
    redraw(&rect);
    return 0;
}

// The entries of the action menu for the object; 0 for none.
int menu_actions(Object* object, int* actions)
{
    int count = 0;
    auto add = [&](int action) { actions[count++] = action; };
    int pid = object->pid;
    switch (fid_type(object->fid)) {
    case 0:
        add(ACTION_USE);
        add(ACTION_LOOK);
        if (item_get_type(object) == 1) {
            add(ACTION_USE_ON);
            add(ACTION_SKILL);
        }
        add(ACTION_CANCEL);
        break;
    case 1:
        if (object == obj_dude) {
            add(ACTION_ROTATE);
        } else if (can_talk_to(object)) {
            if (!combat_running()) {
                add(ACTION_TALK);
            }
        } else {
            add(ACTION_USE);
        }
        add(ACTION_LOOK);
        add(ACTION_USE_ON);
        add(ACTION_SKILL);
        add(ACTION_CANCEL);
        break;
    case 2:
        if (proto_action_can_use(pid)) {
            add(ACTION_USE);
        }
        add(ACTION_LOOK);
        add(ACTION_USE_ON);
        add(ACTION_SKILL);
        add(ACTION_CANCEL);
        break;
    case 3:
        add(ACTION_LOOK);
        if (proto_action_can_use(pid)) {
            add(ACTION_USE_ON);
        }
        add(ACTION_CANCEL);
        break;
    default:
        break;
    }
    return count;
}

void perform_menu_action(Object* object, int action)
{
    const GmouseActions& act = gmouse_actions();
    switch (action) {
    case ACTION_USE_ON:
        act.use_inventory_on(object);
        break;
    case ACTION_LOOK:
        examine(object);
        break;
    case ACTION_ROTATE:
        rotate(object);
        break;
    case ACTION_TALK:
        act.talk_to(obj_dude, object);
        break;
    case ACTION_USE:
        switch (fid_type(object->fid)) {
        case 1:
            act.loot_container(obj_dude, object);
            break;
        case 2:
            act.use_an_object(obj_dude, object);
            break;
        default:
            act.get_an_object(obj_dude, object);
            break;
        }
        break;
    case ACTION_SKILL: {
        static const int skills[7] = {9, 10, 11, 6, 7, 12, 13};
        int choice = act.select_skill();
        if (choice == 1) {
            act.skill_use(8);
        } else if (choice >= 2 && choice <= 8) {
            act.use_skill_on(obj_dude, object, skills[choice - 2]);
        }
        break;
    }
    default:
        break;
    }
}

void action_menu(int x, int y)
{
    Object* object = object_under_mouse(-1, true, map_elevation);
    if (object == nullptr) {
        return;
    }
    int actions[GMOUSE_MENU_MAX];
    int count = menu_actions(object, actions);
    if (count == 0) {
        return;
    }
    if (gmouse_3d_build_menu_frame(x, y, actions, count, screen_width(), screen_height() - 100) != 0) {
        return;
    }
    if (show_image(283, x, y) != 0) {
        return;
    }
    map_disable_bk_processes();
    int selected = 0;
    int reference = y;
    while ((mouse_get_buttons() & MOUSE_EVENT_LEFT_BUTTON_UP) == 0) {
        sharedFpsLimiter.mark();
        get_input();
        if (game_user_wants_to_quit != QUIT_REQUEST_NONE) {
            actions[selected] = ACTION_CANCEL;
        }
        int mx = 0;
        int my = 0;
        mouse_get_position(&mx, &my);
        if (std::abs(my - reference) > 10) {
            int next = my > reference ? selected + 1 : selected - 1;
            if (next >= 0 && next < count) {
                selected = next;
                if (gmouse_3d_highlight_menu_frame(selected) == 0) {
                    Rect rect;
                    obj_bound(obj_mouse_flat, &rect);
                    redraw(&rect);
                }
            }
            reference = my;
        }
        renderPresent();
        sharedFpsLimiter.throttle();
    }
    map_enable_bk_processes();
    gmouse_3d_hover_test = false;
    gmouse_3d_last_mouse_x = x;
    gmouse_3d_last_mouse_y = y;
    gmouse_3d_last_move_time = get_time();
    mouse_set_position(x, reference);
    restore_mode_art();
    perform_menu_action(object, actions[selected]);
}

void command_click(Object* object)
{
    const GmouseActions& act = gmouse_actions();
    switch (fid_type(object->fid)) {
    case 0:
        act.get_an_object(obj_dude, object);
        break;
    case 1:
        if (object == obj_dude) {
            if (fid_anim_code(obj_dude->fid) == 0) {
                rotate(obj_dude);
            }
        } else if (can_talk_to(object)) {
            if (combat_running()) {
                examine(object);
            } else {
                act.talk_to(obj_dude, object);
            }
        } else {
            act.loot_container(obj_dude, object);
        }
        break;
    case 2:
        if (proto_action_can_use(object->pid)) {
            act.use_an_object(obj_dude, object);
        } else {
            examine(object);
        }
        break;
    case 3:
        examine(object);
        break;
    default:
        break;
    }
}

void move_click()
{
    int budget = combat_running() ? combat_free_move + obj_dude->data.critter.combat.ap : -1;
    int running = 0;
    config_get_value(&game_config, "preferences", "running", &running);
    // The click acts with the Shift it was given with, though let go by the time its release is read; a click no
    // press shows for (a program's) with the Shift held now.
    int modifiers = mouse_press_modifiers(0);
    bool shift = modifiers >= 0 ? (modifiers & PRESS_MOD_SHIFT) != 0
                                : keys[KEY_NUM_LSHIFT] != 0 || keys[KEY_NUM_RSHIFT] != 0;
    if ((running != 0) != shift) {
        gmouse_actions().dude_run(budget);
    } else {
        gmouse_actions().dude_move(budget);
    }
}

void use_on_click()
{
    Object* target = object_under_mouse(-1, true, map_elevation);
    Object* item = nullptr;
    if (target != nullptr && intface_get_current_item(&item) == 0 && item != nullptr) {
        const GmouseActions& act = gmouse_actions();
        if (combat_running()) {
            int cost = item_mp_cost(obj_dude, intface_is_item_right_hand() == 1 ? 2 : 0, false);
            int& ap = obj_dude->data.critter.combat.ap;
            if (ap >= cost && act.use_an_item_on_object(obj_dude, target, item) != -1) {
                ap = cost > ap ? 0 : ap - cost;
                intface_update_move_points(ap);
            }
        } else {
            act.use_an_item_on_object(obj_dude, target, item);
        }
    }
    back_to_move_mode();
}

// The hover information of move mode: the cost of the path to the hexagon, or a red X.
void hover_move()
{
    int length = obj_mouse_flat->tile == -1 ? 0 : make_path(obj_dude, obj_dude->tile, obj_mouse_flat->tile, nullptr, 1);
    char text[16];
    int color = colorTable[0x7C00];
    if (length == 0) {
        std::snprintf(text, sizeof(text), "%c", 'X');
    } else if (!combat_running()) {
        text[0] = '\0';
    } else {
        int cost = critter_compute_ap_from_distance(obj_dude, length) - combat_free_move;
        cost = cost < 0 ? 0 : cost;
        if (obj_dude->data.critter.combat.ap >= cost) {
            std::snprintf(text, sizeof(text), "%d", cost);
            color = colorTable[0x7FFF];
        } else {
            std::snprintf(text, sizeof(text), "%c", 'X');
        }
    }
    if (gmouse_3d_build_hex_frame(text, color) == 0) {
        Rect rect;
        Rect more;
        obj_bound(obj_mouse_flat, &rect);
        obj_bound(obj_mouse, &more);
        rect_min_bound(&rect, &more, &rect);
        redraw(&rect);
    }
}

void hover_command(int x, int y)
{
    gmouse_3d_hover_test = true;
    gmouse_3d_last_move_time = get_bk_time();
    Object* object = object_under_mouse(-1, true, map_elevation);
    if (object == nullptr) {
        return;
    }
    int action = -1;
    switch (fid_type(object->fid)) {
    case 0:
        if (gmouse_3d_item_highlight) {
            Rect rect;
            if (obj_outline_object(object, 16, &rect) == 0) {
                redraw(&rect);
                outlined_object = obj_handle(object);
            }
        }
        action = ACTION_USE;
        break;
    case 1:
        if (object == obj_dude) {
            action = ACTION_ROTATE;
        } else if (can_talk_to(object)) {
            action = combat_running() ? ACTION_LOOK : ACTION_TALK;
        } else {
            action = ACTION_USE;
        }
        break;
    case 2:
        action = proto_action_can_use(object->pid) ? ACTION_USE : ACTION_LOOK;
        break;
    case 3:
        action = ACTION_LOOK;
        break;
    default:
        break;
    }
    if (action != -1 && gmouse_3d_build_pick_frame(x, y, action, screen_width(), screen_height() - 100) == 0) {
        show_image(282, x, y);
    }
    if (obj_handle(object) != last_object) {
        last_object = obj_handle(object);
        gmouse_actions().look_at(obj_dude, object);
    }
}

void hover_attack(int x, int y)
{
    Object* target = object_under_mouse(1, false, map_elevation);
    if (target == nullptr) {
        restore_mode_art();
        return;
    }
    int percent = 0;
    char text[16];
    int color;
    // The rules answer 1 when the attack can be made, with its chance.
    if (gmouse_actions().to_hit(target, &percent) != 0) {
        std::snprintf(text, sizeof(text), "%d%%", percent);
        color = colorTable[0x7FFF];
    } else {
        std::snprintf(text, sizeof(text), " %c ", 'X');
        color = colorTable[0x7C00];
    }
    if (gmouse_3d_build_to_hit_frame(text, color) == 0) {
        show_image(284, x, y);
    }
    last_object = obj_handle(target);
}

// Edge scrolling at the pointer; at an edge the shape shown before is remembered for afterwards, unless it
// was a scroll shape itself. True at an edge.
bool try_scroll(int x, int y)
{
    int before = gmouse_current_cursor;
    if (gmouse_check_scrolling(x, y) != 0) {
        return false;
    }
    if (before < 4 || before > 19) {
        gmouse_bk_last_cursor = before;
    }
    return true;
}

void restore_scroll_shape()
{
    if (gmouse_bk_last_cursor != -1) {
        gmouse_set_cursor(gmouse_bk_last_cursor);
        gmouse_bk_last_cursor = -1;
    }
}

// What the hover information of the cursor mode is about: the critter to attack, else any object.
Object* pointed_object()
{
    return gmouse_3d_current_mode == 2 ? object_under_mouse(1, false, map_elevation)
                                       : object_under_mouse(-1, true, map_elevation);
}

// Takes the hover images and the outline away, redrawing what they leave (the cursor then waits for the
// pointer to rest again).
void drop_hover(int x, int y)
{
    Rect changed;
    obj_bound(obj_mouse, &changed);
    gmouse_3d_reset_fid();
    redraw(&changed);
    int fid = gmouse_art(gmouse_3d_mode_nums[gmouse_3d_current_mode]);
    if (obj_mouse_flat->fid != fid) {
        if (obj_change_fid(obj_mouse_flat, fid, &changed) == 0) {
            redraw(&changed);
        }
        if (gmouse_3d_move_to(x, y, map_elevation, &changed) == 0) {
            redraw(&changed);
        }
    }
    if (Object* outlined = obj_from_handle(outlined_object); outlined != nullptr) {
        Rect outline;
        if (obj_remove_outline(outlined, &outline) == 0) {
            redraw(&outline);
        }
    }
    outlined_object = OBJ_HANDLE_NONE;
    Rect area;
    obj_bound(obj_mouse_flat, &area);
    redraw(&area);
}

} // namespace

// The object under the pointer. Only an object whose own pixels are under the pointer is ever answered: the
// topmost live one that is not seen through the player's ring, else the topmost one seen through it, else
// the lowest one under the pointer. The
// ring shows what stands behind a wall or door near the player, not the wall behind a door: a wall under an
// object seen through the ring leaves the click to that object.
Object* object_under_mouse(int type, bool include_player, int elevation)
{
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    if (type == -1 && square_roof_intersect(x, y, elevation)) {
        if (obj_egg == nullptr || obj_intersects_with(obj_egg, x, y) == 0) {
            return nullptr;
        }
    }
    ObjectWithFlags* list = nullptr;
    int count = obj_create_intersect_list(x, y, elevation, type, &list);
    Object* found = nullptr;
    Object* fallback = nullptr;
    Object* seen_through = nullptr;
    for (int i = count - 1; i >= 0; i--) {
        Object* object = list[i].object;
        if (!include_player && object == obj_dude) {
            continue;
        }
        // Without a qualifying entry the lowest one examined answers, so that a door or wall seen through the
        // ring around the player can still be clicked.
        fallback = object;
        if ((list[i].flags & 0x4) != 0) {
            if (seen_through == nullptr) {
                seen_through = object;
            }
            continue;
        }
        if ((list[i].flags & 0x1) != 0 && !critter_down(object)) {
            found = seen_through != nullptr && fid_type(object->fid) == OBJ_TYPE_WALL ? seen_through : object;
            break;
        }
    }
    if (list != nullptr) {
        obj_delete_intersect_list(&list);
    }
    if (found == nullptr && seen_through != nullptr) {
        // Everything here is seen through the ring: the one drawn on top is the one the player points at.
        found = seen_through;
    }
    return found != nullptr ? found : fallback;
}

void gmouse_handle_event(int x, int y, int buttons)
{
    if (!gmouse_initialized || !gmouse_enabled || gmouse_current_cursor > 24
        || (gmouse_clicked_on_edge && gmouse_click_to_scroll)) {
        return;
    }
    if (x < 0 || y < 0 || x > screen_width() - 1 || y > screen_height() - 1 - 100) {
        return;
    }
    if ((buttons & MOUSE_EVENT_RIGHT_BUTTON_DOWN) != 0) {
        if ((buttons & MOUSE_EVENT_RIGHT_BUTTON_REPEAT) == 0 && gmouse_3d_is_on()) {
            gmouse_3d_toggle_mode();
        }
        return;
    }
    const GmouseActions& act = gmouse_actions();
    if ((buttons & MOUSE_EVENT_LEFT_BUTTON_UP) != 0) {
        int mode = gmouse_3d_current_mode;
        if (mode == 0) {
            move_click();
        } else if (mode == 1) {
            Object* object = object_under_mouse(-1, true, map_elevation);
            if (object != nullptr) {
                command_click(object);
            }
        } else if (mode == 2) {
            Object* target = object_under_mouse(1, false, map_elevation);
            if (target != nullptr) {
                ObjectHandle attacked = obj_handle(target);
                act.attack(target);
                gmouse_hover_done(x, y, get_time() - 250);
                // The click stands for the hover over the target: the attack's own moves bring it back only
                // when something else comes under the pointer.
                hover_object = attacked;
                hover_changes = obj_grid_changes();
            }
        } else if (mode == 3) {
            use_on_click();
        } else if (mode >= 4 && mode <= 10) {
            Object* target = object_under_mouse(-1, true, map_elevation);
            if (target == nullptr
                || act.use_skill_on(obj_dude, target, gmouse_skill_table[mode - 4]) != -1) {
                back_to_move_mode();
            }
        }
        return;
    }
    if ((buttons & 5) == 5 && gmouse_3d_current_mode == 1) {
        action_menu(x, y);
    }
}

int gmouse_check_scrolling(int x, int y)
{
    if (!gmouse_scrolling_enabled) {
        return -1;
    }
    int edges = 0;
    if (x <= scr_size.left) {
        edges |= 1;
    }
    if (x >= scr_size.right) {
        edges |= 2;
    }
    if (y <= scr_size.top) {
        edges |= 4;
    }
    if (y >= scr_size.bottom) {
        edges |= 8;
    }
    struct Edge {
        int bits;
        int dx;
        int dy;
        int scrolled;
        int blocked;
    };
    static const Edge table[] = {
        {1, -1, 0, 11, 19}, {2, 1, 0, 7, 15},  {4, 0, -1, 5, 13}, {5, -1, -1, 4, 12},
        {6, 1, -1, 6, 14},  {8, 0, 1, 9, 17},  {9, -1, 1, 10, 18}, {10, 1, 1, 8, 16},
    };
    for (const Edge& edge : table) {
        if (edge.bits == edges) {
            int result = map_scroll(edge.dx, edge.dy);
            if (result == 0) {
                gmouse_set_cursor(edge.scrolled);
            } else if (result == -1) {
                gmouse_set_cursor(edge.blocked);
            }
            return 0;
        }
    }
    return -1;
}

bool gmouse_is_scrolling()
{
    if (!gmouse_scrolling_enabled) {
        return false;
    }
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    bool edge = x == scr_size.left || x == scr_size.right || y == scr_size.top || y == scr_size.bottom;
    return edge && gmouse_current_cursor >= 4 && gmouse_current_cursor <= 19;
}

void gmouse_bk_process()
{
    if (!gmouse_initialized) {
        return;
    }
    int x = 0;
    int y = 0;
    if (gmouse_current_cursor > 24) {
        mouse_info();
        if (!gmouse_scrolling_enabled) {
            gmouse_set_cursor(gmouse_current_cursor);
            return;
        }
        mouse_get_position(&x, &y);
        if (try_scroll(x, y)) {
            return;
        }
        if (gmouse_bk_last_cursor != -1) {
            restore_scroll_shape();
        } else {
            gmouse_set_cursor(gmouse_current_cursor);
        }
        return;
    }
    mouse_get_position(&x, &y);
    if (!gmouse_enabled) {
        if (gmouse_scrolling_enabled && !try_scroll(x, y)) {
            restore_scroll_shape();
        }
        return;
    }
    if (try_scroll(x, y)) {
        return;
    }
    restore_scroll_shape();

    if (win_get_top_win(x, y) != display_win) {
        if (gmouse_current_cursor == 0) {
            gmouse_3d_off();
            gmouse_set_cursor(1);
            if (!combat_running() && gmouse_3d_current_mode >= 2) {
                gmouse_3d_set_mode(0);
            }
        }
        return;
    }
    switch (gmouse_current_cursor) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 20:
    case 23:
        gmouse_set_cursor(0);
        if (!gmouse_3d_is_on()) {
            gmouse_3d_on();
        }
        break;
    default:
        break;
    }
    Rect rect;
    if (gmouse_3d_move_to(x, y, map_elevation, &rect) == 0) {
        redraw(&rect);
    }
    if (!gmouse_3d_is_on()) {
        return;
    }
    if (x != gmouse_3d_last_mouse_x || y != gmouse_3d_last_mouse_y) {
        gmouse_3d_last_move_time = get_bk_time();
        gmouse_3d_hover_test = false;
        gmouse_3d_last_mouse_x = x;
        gmouse_3d_last_mouse_y = y;
        // The move above already drew the hover images at the new place: each change that takes them away
        // redraws what it leaves, or an icon, a text or the old arrow stays on the map.
        drop_hover(x, y);
        return;
    }
    // Only a change on the grid can change what lies under the resting pointer; the look is taken then alone.
    if (gmouse_3d_hover_test && obj_grid_changes() != hover_changes) {
        hover_changes = obj_grid_changes();
        if (obj_handle(pointed_object()) != hover_object) {
            drop_hover(x, y);
            gmouse_3d_hover_test = false;
            gmouse_3d_last_move_time = get_bk_time();
        }
    }
    if (gmouse_3d_hover_test || elapsed_tocks(get_bk_time(), gmouse_3d_last_move_time) <= 249) {
        return;
    }
    switch (gmouse_3d_current_mode) {
    case 0:
        hover_move();
        break;
    case 1:
        hover_command(x, y);
        break;
    case 2:
        hover_attack(x, y);
        break;
    default:
        return;
    }
    gmouse_3d_last_move_time = get_bk_time();
    gmouse_3d_hover_test = true;
    // After the hover, whose look may run a script that changes the grid.
    hover_object = obj_handle(pointed_object());
    hover_changes = obj_grid_changes();
}

void gmouse_forget_object(Object* object)
{
    if (obj_mouse == object) {
        obj_mouse = nullptr;
    }
    if (obj_mouse_flat == object) {
        obj_mouse_flat = nullptr;
    }
}

} // namespace drovane
