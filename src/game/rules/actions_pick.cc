// Interactive pickers of the action module: an object, a new player or a hexagon chosen with the mouse.
// Nothing in the game calls them; they are kept for debugging.
#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/rules/actions.h"
#include "game/rules/stat.h"
#include "game/base/game_mouse.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vxw95.h"

namespace drovane {

// Both stay -1 until switch_dude picks a critter. They then hold that critter's fid and the pid it
// had before being overwritten.
int obj_fid = -1;
int obj_pid_old = -1;

namespace {

constexpr int CURSOR_PICK = 21;
constexpr int CURSOR_ARROW = 1;
constexpr int KEY_TURN_CLOCKWISE = 372;
constexpr int KEY_TURN_COUNTER_CLOCKWISE = 371;
// The interface bar's height below the map view.
constexpr int INTERFACE_BAR_HEIGHT = 100;

// One pass of a picker's loop: the input code of the pass.
int pick_input()
{
    sharedFpsLimiter.mark();
    int code = get_input();
    renderPresent();
    sharedFpsLimiter.throttle();
    return code;
}

bool in_map_view(int x, int y)
{
    // The upper bounds are inclusive: with right - left at 639 and bottom - top at 479, x passes
    // from 0 to 639 and y from 0 to 379.
    return x >= 0 && y >= 0 && x <= scr_size.right - scr_size.left
        && y <= scr_size.bottom - scr_size.top - INTERFACE_BAR_HEIGHT;
}

void turn_hex_cursor(bool clockwise)
{
    Object* cursor = game_mouse_flat_object();
    if (cursor == nullptr) {
        return;
    }
    Rect rect;
    // The rotation call fills rect with the area to redraw, so rect is used only when the call
    // returns 0.
    int result = clockwise ? obj_inc_rotation(cursor, &rect) : obj_dec_rotation(cursor, &rect);
    if (result == 0) {
        tile_refresh_rect(&rect, map_elevation);
    }
}

} // namespace

Object* pick_object(int type, bool includePlayer)
{
    // A left button still held from an earlier click is waited out first, because the loop below
    // takes a left release as the pick.
    while ((mouse_get_buttons() & MOUSE_EVENT_LEFT_BUTTON_REPEAT) != 0) {
        pick_input();
    }
    game_mouse_set_cursor(CURSOR_PICK);
    game_mouse_3d_off();
    Object* picked = nullptr;
    // A right press or a quit request ends the loop with picked still null. Every way out passes
    // through the cursor and input clean-up below.
    while (game_user_wants_to_quit == QUIT_REQUEST_NONE) {
        if (pick_input() != INPUT_MOUSE) {
            continue;
        }
        int buttons = mouse_get_buttons();
        if ((buttons & MOUSE_EVENT_LEFT_BUTTON_UP) != 0) {
            picked = game_mouse_object_under(type, includePlayer, map_elevation);
            break;
        }
        if ((buttons & MOUSE_EVENT_RIGHT_BUTTON_DOWN) != 0) {
            break;
        }
    }
    game_mouse_set_cursor(CURSOR_ARROW);
    game_mouse_3d_on();
    flush_all_input();
    return picked;
}

void switch_dude()
{
    Object* critter = pick_object(OBJ_TYPE_CRITTER, false);
    if (critter == nullptr) {
        return;
    }
    // obj_dude still names the old player here. After the next assignment both calls would act on
    // the picked critter and copy its gender onto itself.
    stat_set_base(obj_dude, STAT_GENDER, stat_get_base(critter, STAT_GENDER));
    obj_dude = critter;
    obj_fid = critter->fid;
    // The pid has to be kept before the next line replaces it.
    obj_pid_old = critter->pid;
    critter->pid = 0x1000000;
}

int pick_hex()
{
    while (game_user_wants_to_quit == QUIT_REQUEST_NONE) {
        int code = pick_input();
        switch (code) {
        case KEY_TURN_CLOCKWISE:
            turn_hex_cursor(true);
            break;
        case KEY_TURN_COUNTER_CLOCKWISE:
            turn_hex_cursor(false);
            break;
        case KEY_CODE_PAGE_UP:
            map_set_elevation(map_elevation + 1);
            break;
        case KEY_CODE_PAGE_DOWN:
            map_set_elevation(map_elevation - 1);
            break;
        case INPUT_MOUSE: {
            int x = 0;
            int y = 0;
            mouse_get_position(&x, &y);
            // A mouse event ends the picking whatever it is: a left press inside the map view
            // gives a tile, the rest give -1. Position and buttons are read before the flush.
            bool picked = (mouse_get_buttons() & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0 && in_map_view(x, y);
            flush_all_input();
            return picked ? tile_num(x, y, map_elevation) : -1;
        }
        default:
            break;
        }
    }
    return -1;
}

} // namespace drovane
