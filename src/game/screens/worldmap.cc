// The world map screen: the world picture under its fog with the party, its route and target, the found
// towns with their buttons and the date; the party travels to a clicked point or a town, and the screen ends
// by loading a town's entrance, an encounter or the terrain under the party.
#include "game/screens/worldmap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "fps_limiter.h"
#include "game/base/game_shared.h"
#include "game/screens/lzs_color.h"
#include "game/screens/worldmap_local.h"
#include "game/rules/party.h"
#include "game/scripts/scripts.h"
#include "game/shell/dbox.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/shell/options.h"
#include "game/shell/select.h"
#include "game/sound/gsound.h"
#include "game/world/cycle.h"
#include "game/world/map.h"
#include "game/world/obj_render.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/press.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"

namespace drovane {

// Runs a visit to the world map. world_map checks the tables and saves the current map, then
// world_map_after_save opens the screen and repeats frames of input, travel and drawing until a
// request, a quit or a timed event ends them. The request then picks the closing effect and the
// map to load, or shows the town map, whose answer may reopen the screen. WorldScreen holds the
// state of one visit. Images, messages and the route are released at each closing, while the
// window and its buttons stay for reuse until KillWorldWin.
int world_win = -1;
// Belongs to world_win and is reset with it; drawing through wmap_blit does nothing while it is
// null.
unsigned char* world_buf = nullptr;
// -1 marks a button not registered in the present window. wmap_make_buttons uses this to choose
// between creating a button and renewing it.
int town_buttons[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int town_map_button = -1;
// The answer of disable_box_bar_win at the latest opening, kept to decide whether the bar is
// turned on again when the town map fails.
bool bx_enable = false;

namespace {

// The map view: 450 x 442 window pixels at (22, 21), its origin inside the world's range.
constexpr int VIEW_X = 22;
constexpr int VIEW_Y = 21;
constexpr int VIEW_WIDTH = 450;
constexpr int VIEW_HEIGHT = 442;
// Largest view origin that still leaves a full view of world pixels to its right.
constexpr int VIEW_MAX_X = WORLD_WIDTH - VIEW_WIDTH;
constexpr int VIEW_MAX_Y = WORLD_HEIGHT - VIEW_HEIGHT;
constexpr int SCROLL_STEP = 16;
constexpr int FOG_LIGHT = 0x8012;

// These indexes tie together wmapids, the size table in open_screen and wmapbmp, so a new entry
// needs the same place in each.
enum {
    IMG_BUTTON_UP,
    IMG_BUTTON_DOWN,
    IMG_FRAME,
    IMG_LABELS,
    IMG_TRAVELLING,
    IMG_TARGET,
    IMG_SPECIAL_BLINK,
    IMG_RANDOM_BLINK_A,
    IMG_RANDOM_BLINK_B,
    IMG_WORLD,
    IMG_MONTHS,
    IMG_DIGITS,
    IMG_STANDING,
    IMG_ENTERING,
    IMG_COUNT
};
// The month names are the wrist computer's (art 128): art 129 is its note, which the two screens cannot share.
constexpr int wmapids[IMG_COUNT] = {8, 9, 136, 137, 138, 139, 153, 154, 155, 135, 128, 82, 168, 223};

// What ends the frame loop. Entering a town and dropping down break out at once; the others let
// the current frame be drawn and are noticed at the top of the next.
enum WorldRequest {
    REQUEST_NONE,
    REQUEST_ENTER_TOWN,
    REQUEST_DROP_DOWN,
    REQUEST_RANDOM,
    REQUEST_SPECIAL,
    REQUEST_TOWN_MAP,
};

// Locked art, filled by open_screen and unlocked by release_screen. The buttons also point into
// the first two images.
WmapImage wmapbmp[IMG_COUNT];
// One bit per world pixel, painted over the view during travel. The travel state borrows this
// pointer, which is replaced at each opening.
std::unique_ptr<uint8_t[]> route;
MessageList wmap_messages;
bool wmap_messages_loaded = false;
bool tbutntgl = false;

// The screen's state for one call of world_map.
struct WorldScreen {
    // World coordinates of the view's top left pixel, kept within 0 to VIEW_MAX_X and 0 to
    // VIEW_MAX_Y.
    int vx;
    int vy;
    // While set, the view is centred on the party each frame; scrolling clears it.
    bool follow;
    bool travelling;
    // Tells end_journey whether a town under the party should be remembered in pending.
    bool targetIsTown;
    bool overParty;
    // Town index to enter or head for, -1 when there is none.
    int pending;
    int request;
    // Index of a special encounter; -1 makes an encounter a random one.
    int special;
    // Whether the map's processes and colour cycling ran when this screen first opened.
    bool bkEnable;
    bool cycleEnable;
    // Keeps a reopening from recording bkEnable and cycleEnable again, when both are already
    // switched off.
    bool opened;
    WorldTravel travel;
};

// 1 while the party stands and 0 once a journey starts. On entering a town it decides whether to
// wait for the mouse button to be let go.
int dropbtn = 1;
// Set when the town map names a town the party is not in; cleared when a town is entered or the
// player makes a new choice in the view.
int reselect = 0;

int clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// The clamp lets the party leave the centre near the world's borders: a world_xpos of 100 gives
// -147, so vx becomes 0.
void centre_view(WorldScreen* s)
{
    s->vx = clamp(world_xpos - 247, 0, VIEW_MAX_X);
    s->vy = clamp(world_ypos - 242, 0, VIEW_MAX_Y);
}

// Recomputed from the screen size at each call; the frame loop subtracts it to turn screen
// coordinates into window ones.
int window_x()
{
    return (screenGetWidth() - WMAP_WIN_WIDTH) / 2;
}

int window_y()
{
    return (screenGetHeight() - WMAP_WIN_HEIGHT) / 2;
}

// The grid is indexed row first, the reverse of the argument order.
int section_value(int column, int row)
{
    return WorldGrid[row][column];
}

// Lays the border strips over the view again, because markers near its edge spill outside: the
// standing picture may reach column 485, and the right strip runs to 487.
void draw_frame_edges()
{
    const WmapImage& frame = wmapbmp[IMG_FRAME];
    wmap_blit(frame, 0, 0, 35, 480, 0, 0, true);
    wmap_blit(frame, 455, 0, 32, 480, 455, 0, true);
    wmap_blit(frame, 35, 0, 421, 21, 35, 0, true);
    wmap_blit(frame, 35, 463, 421, 17, 35, 463, true);
}

// The text over the party: its town's name once found, "unknown town" before, else the terrain.
const char* hover_text()
{
    int town = wmap_town_at(world_xpos, world_ypos);
    if (town != -1) {
        // Either the town's global variable being 1 or its bit in first_visit_flag counts as
        // found.
        if (game_get_global_var(cityXgvar[town]) == 1 || (first_visit_flag & (1 << town)) != 0) {
            return wmap_map_message(500 + town);
        }
        return wmap_message(1004);
    }
    return wmap_message(1000 + wmap_terrain_at(world_xpos, world_ypos));
}

void draw_hover(const WorldScreen& s)
{
    const char* text = hover_text();
    int dy = world_ypos - s.vy;
    // Without a text, or with the party too near or past the top or bottom, no label is drawn.
    if (text == nullptr || dy < 8 || dy > 458) {
        return;
    }
    int height = text_height();
    int top = dy + 4;
    if (top < 0 || top + height > WMAP_WIN_HEIGHT) {
        return;
    }
    // The label is drawn on a copy of the view's strip under it, so that it is cut to the view.
    constexpr int LEFT = 22;
    constexpr int WIDTH = 472 - 22;
    std::vector<unsigned char> strip(static_cast<size_t>(WIDTH) * height);
    buf_to_buf(world_buf + top * WMAP_WIN_WIDTH + LEFT, WIDTH, height, WMAP_WIN_WIDTH, strip.data(), WIDTH);
    // Centres the text on the 25-pixel party picture, which starts at dx + 10, then shifts into
    // strip coordinates. With dx = 100 and a text 45 wide: 110 - 10 - 22 = 78.
    int left = world_xpos - s.vx + 10 + (25 - text_width(text)) / 2 - LEFT;
    if (left < WIDTH) {
        // A label reaching past the view's left edge starts at it.
        text_to_buf(strip.data() + std::max(left, 0), text, WIDTH - std::max(left, 0) - 1, WIDTH,
                    colorTable[0x03E0] | TEXT_SHADOW);
    }
    buf_to_buf(strip.data(), WIDTH, height, WIDTH, world_buf + top * WMAP_WIN_WIDTH + LEFT, WMAP_WIN_WIDTH);
}

// The offsets put each picture's middle on the party's point: 10 + 12 and 20 + 2 both give the
// view's left edge 22, and 15 + 6 and 19 + 2 its top 21.
void draw_party(const WorldScreen& s)
{
    int dx = world_xpos - s.vx;
    int dy = world_ypos - s.vy;
    if (!s.travelling) {
        if (dx + 12 >= 0 && dx + 12 <= 485 && dy + 6 >= 0 && dy + 6 <= 453) {
            int left = dx + 10;
            // Stops the picture at column 485, so a left of 470 leaves 15 of its 25 pixels.
            int width = left > 460 ? 485 - left : 25;
            wmap_blit(wmapbmp[IMG_STANDING], 0, 0, width, 13, left, dy + 15, true);
        }
    } else if (dx + 2 >= 0 && dx + 2 <= 455 && dy + 2 >= 0 && dy + 2 <= 445) {
        wmap_blit(wmapbmp[IMG_TRAVELLING], 0, 0, 5, 5, dx + 20, dy + 19, true);
    }
}

// Repaints the view from the bottom up: world, fog, party, label, target and route, then the
// border over them. The caller still has to call win_draw. The town labels lie outside this area
// and are left as open_screen drew them.
void redraw_view(WorldScreen* s)
{
    buf_to_buf(wmapbmp[IMG_WORLD].data + s->vy * WORLD_WIDTH + s->vx, VIEW_WIDTH, VIEW_HEIGHT, WORLD_WIDTH,
               world_buf + VIEW_Y * WMAP_WIN_WIDTH + VIEW_X, WMAP_WIN_WIDTH);
    // Has to follow the fresh copy of the world: it darkens what the buffer holds, so a second
    // pass over the same pixels would darken them again.
    block_map(s->vx, s->vy, world_buf);
    draw_party(*s);
    if (s->overParty) {
        draw_hover(*s);
    }
    if (s->travelling) {
        int tx = target_xpos - s->vx;
        int ty = target_ypos - s->vy;
        if (tx + 5 >= 0 && tx + 5 <= 461 && ty + 5 >= 0 && ty + 5 <= 451) {
            wmap_blit(wmapbmp[IMG_TARGET], 0, 0, 11, 11, tx + 17, ty + 16, true);
        }
        // The source rectangle is the visible part of the world, so the mask and the picture stay
        // aligned at any scroll position.
        bit1exbit8(s->vx, s->vy, s->vx + VIEW_WIDTH - 1, s->vy + VIEW_HEIGHT - 1, VIEW_X, VIEW_Y, route.get(),
                   world_buf, WORLD_WIDTH, WMAP_WIN_WIDTH, colorTable[0x6C00]);
    }
    draw_frame_edges();
    wmap_draw_time(wmapbmp[IMG_DIGITS], wmapbmp[IMG_MONTHS]);
}

bool pointer_over_party(const WorldScreen& s, int mx, int my)
{
    int dx = std::abs(s.vx + mx - 22 - world_xpos);
    // Measured from the row above the view's top (20), not from the top itself as a click's target is.
    int dy = std::abs(s.vy + my - 20 - world_ypos);
    // A cheap distance, the longer side plus half the shorter: offsets 8 and 4 give 10 and count
    // as over the party, 8 and 6 give 11 and do not.
    return std::max(dx, dy) + std::min(dx, dy) / 2 <= 10;
}

// Can run after a partly failed opening, since images without a key are skipped. The window, its
// buttons and the world tables are left alone.
void release_screen()
{
    route.reset();
    wmap_free_messages();
    for (WmapImage& image : wmapbmp) {
        wmap_release(&image);
    }
}

// Turns on just what was running at the first opening. If the screen did not get that far both
// flags are false and nothing happens.
void restore_map(const WorldScreen& s)
{
    if (s.bkEnable) {
        map_enable_bk_processes();
    }
    if (s.cycleEnable) {
        cycle_enable();
    }
}

// Opens (or reopens after the town map) the screen; false, logged, when something it needs is missing.
bool open_screen(WorldScreen* s)
{
    if (wmap_tables_load() == -1 || !wmap_load_messages()) {
        debug_printf("\n *** WORLD MAP: Error loading world map graphics! ***\n");
        return false;
    }
    for (int i = 0; i < IMG_COUNT; i++) {
        // On a failure the images locked so far are given back before leaving.
        if (!wmap_lock(wmapids[i], &wmapbmp[i])) {
            debug_printf("\n *** WORLD MAP: Error loading world map graphics! ***\n");
            release_screen();
            return false;
        }
    }
    // Every image is read at the size the screen draws it; a smaller one would be read past its end.
    const int sizes[IMG_COUNT][2] = {{15, 15}, {15, 15}, {640, 480}, {82, 18 * 12}, {5, 5}, {11, 11}, {11, 11},
        {7, 11}, {7, 11}, {WORLD_WIDTH, WORLD_HEIGHT}, {29, 15 * 11 + 14}, {90, 17}, {25, 13}, {25, 13}};
    for (int i = 0; i < IMG_COUNT; i++) {
        // The world picture must match exactly in width, because the copies use WORLD_WIDTH as its
        // row length.
        if (wmapbmp[i].width < sizes[i][0] || wmapbmp[i].height < sizes[i][1]
            || (i == IMG_WORLD && wmapbmp[i].width != WORLD_WIDTH)) {
            debug_printf("\n *** WORLD MAP: Error loading world map graphics! ***\n");
            release_screen();
            return false;
        }
    }
    // The trailing parentheses zero the bitmap, so no stale route shows; nothrow gives null on
    // failure instead of an exception.
    route.reset(new (std::nothrow) uint8_t[WMAP_ROUTE_SIZE]());
    if (route == nullptr || !wmap_make_window()) {
        if (route != nullptr) {
            debug_printf("\n *** WORLD MAP: Error adding world map window! ***\n");
        }
        release_screen();
        return false;
    }
    wmap_make_buttons(wmapbmp[IMG_BUTTON_UP].data, wmapbmp[IMG_BUTTON_DOWN].data);
    tbutntgl = true;
    // Lends the bitmap to the travel code; route keeps ownership.
    s->travel.route = route.get();

    UpdateTownStatus();
    // draw_hover measures and draws with the current font, so it relies on this choice.
    text_font(101);
    bx_enable = disable_box_bar_win();

    centre_view(s);
    UpdVisualArea();
    buf_to_buf(wmapbmp[IMG_WORLD].data + s->vy * WORLD_WIDTH + s->vx, VIEW_WIDTH, VIEW_HEIGHT, WORLD_WIDTH,
               world_buf + VIEW_Y * WMAP_WIN_WIDTH + VIEW_X, WMAP_WIN_WIDTH);
    block_map(s->vx, s->vy, world_buf);
    // The whole frame and the town labels are drawn here once per opening; later frames repaint
    // just the view, its border and the date.
    wmap_blit(wmapbmp[IMG_FRAME], 0, 0, WMAP_WIN_WIDTH, WMAP_WIN_HEIGHT, 0, 0, true);
    DrawTownLabels(wmapbmp[IMG_LABELS]);
    draw_party(*s);
    wmap_draw_time(wmapbmp[IMG_DIGITS], wmapbmp[IMG_MONTHS]);
    win_draw(world_win);

    // Runs at the first opening alone. By a reopening the processes and cycling are already off,
    // and recording them again would make restore_map leave them off for good.
    if (!s->opened) {
        intface_hide();
        win_fill(display_win, 0, 0, win_width(display_win), win_height(display_win), colorTable[0]);
        win_draw(display_win);
        s->bkEnable = map_disable_bk_processes() != 0;
        s->cycleEnable = cycle_is_enabled();
        cycle_disable();
        s->opened = true;
    }
    gmouse_set_cursor(1);
    gsound_background_play_level_music("03WRLDMP", 12);
    // The map or screen left for this one was ended by a click or a key: that press and its quick repeat, and a
    // button still held, stay with it.
    flush_all_input();
    // The world shows from here. A click given before, while the screen was made, was not aimed at it however late
    // it came: it stays silent until let go, so its release in the view sets off no journey. Keys given meanwhile
    // still act.
    renderPresent();
    press_silence_buttons_until_now();
    return true;
}

// A journey set off from the town map finds the screen closed and its route freed: the screen's reopening
// starts a blank one.
void clear_route(WorldScreen* s)
{
    s->travel.route = route.get();
    if (route != nullptr) {
        std::memset(route.get(), 0, WMAP_ROUTE_SIZE);
    }
}

// A new journey toward (x, y) from where the party stands.
void start_journey(WorldScreen* s, bool town)
{
    // Read before travelling is set: a journey begun while standing follows the party, a change of
    // course turns following off. Callers set the target beforehand.
    s->follow = !s->travelling;
    s->travelling = true;
    s->targetIsTown = town;
    dropbtn = 0;
    wmap_travel_start(&s->travel);
    // Removes the line of the previous journey and passes on the current route pointer, which is
    // null while the screen is closed.
    clear_route(s);
}

// Stops where the party is and notes a town there when a town was the target. No request is made,
// so the player still has to click to enter.
void end_journey(WorldScreen* s)
{
    s->travelling = false;
    dropbtn = 1;
    clear_route(s);
    int town = wmap_town_at(world_xpos, world_ypos);
    if (s->targetIsTown && town != -1) {
        s->pending = town;
    }
}

// Scrolls by the pointer on a screen edge, showing the direction or its blocked form.
bool edge_scroll(WorldScreen* s)
{
    int mx;
    int my;
    mouse_get_position(&mx, &my);
    // Uses screen coordinates rather than window ones, so the view scrolls at the edge of the
    // display; a corner scrolls both ways.
    int dx = mx <= 0 ? -1 : (mx >= screenGetWidth() - 1 ? 1 : 0);
    int dy = my <= 0 ? -1 : (my >= screenGetHeight() - 1 ? 1 : 0);
    if (dx == 0 && dy == 0) {
        gmouse_set_cursor(1);
        return false;
    }
    // Cursor by direction (row: up, level, down; column: left, none, right), free and blocked.
    static const int free[3][3] = {{4, 5, 6}, {11, 1, 7}, {10, 9, 8}};
    static const int blocked[3][3] = {{12, 13, 14}, {19, 1, 15}, {18, 17, 16}};
    // The last step may be shorter: from vx = 10 a step left ends at 0 and still counts as moved.
    int nx = clamp(s->vx + dx * SCROLL_STEP, 0, VIEW_MAX_X);
    int ny = clamp(s->vy + dy * SCROLL_STEP, 0, VIEW_MAX_Y);
    bool moved = nx != s->vx || ny != s->vy;
    // With the pointer at the left edge dx = -1 and dy = 0, which picks cursor 11 when the view
    // moved and 19 when it could not.
    gmouse_set_cursor(moved ? free[dy + 1][dx + 1] : blocked[dy + 1][dx + 1]);
    s->vx = nx;
    s->vy = ny;
    if (moved) {
        // Without this the next centring would undo the scroll. A blocked scroll leaves following
        // as it was.
        s->follow = false;
    }
    return moved;
}

// Ends following even when the view is already at its limit, unlike edge_scroll.
bool step_view(WorldScreen* s, int dx, int dy)
{
    int nx = clamp(s->vx + dx * SCROLL_STEP, 0, VIEW_MAX_X);
    int ny = clamp(s->vy + dy * SCROLL_STEP, 0, VIEW_MAX_Y);
    bool moved = nx != s->vx || ny != s->vy;
    s->vx = nx;
    s->vy = ny;
    s->follow = false;
    return moved;
}

// One frame's input; true when the view must be redrawn.
bool handle_input(WorldScreen* s, int input, int mx, int my)
{
    bool redraw = false;
    int buttons = mouse_get_buttons();
    bool released = (buttons & MOUSE_EVENT_LEFT_BUTTON_UP) != 0;
    // One pixel inside the view's border on the near sides, so clicks on the frame do not start
    // journeys.
    bool inView = mx >= 23 && mx <= 471 && my >= 22 && my <= 462;
    if (input >= WMAP_FIRST_TOWN_CODE && input < WMAP_FIRST_TOWN_CODE + TOWN_COUNT) {
        int town = input - WMAP_FIRST_TOWN_CODE;
        // A town whose bit is clear ignores its button.
        if ((first_visit_flag & (1 << town)) != 0) {
            // Standing in the town already, the button enters it; otherwise it sets a course.
            if (!s->travelling && wmap_town_at(world_xpos, world_ypos) == town) {
                s->pending = town;
                // The frame loop tests for this request right after handle_input returns.
                s->request = REQUEST_ENTER_TOWN;
            } else if (!(s->travelling && s->targetIsTown && wmap_town_at(target_xpos, target_ypos) == town)) {
                // Saved first, because start_journey sets travelling.
                bool standing = !s->travelling;
                TargetTown(town);
                start_journey(s, true);
                s->follow = standing;
                redraw = true;
            }
        }
    } else if (input == WMAP_TOWN_MAP_CODE) {
        s->request = REQUEST_TOWN_MAP;
        reselect = 0;
    } else if (released && inView) {
        // A click on the standing party means going in here: the town if there is one, else the
        // terrain map.
        if (!s->travelling && s->overParty) {
            gsound_play_sfx_file("ib2p1xx1");
            reselect = 0;
            int town = wmap_town_at(world_xpos, world_ypos);
            if (town != -1) {
                s->pending = town;
                s->request = REQUEST_ENTER_TOWN;
            } else {
                s->request = REQUEST_DROP_DOWN;
            }
        } else {
            bool standing = !s->travelling;
            gsound_play_sfx_file("ib1p1xx1");
            // Turns the click into world coordinates: window point (122, 121) with the view at
            // (300, 200) gives (400, 300).
            wmap_start_line(s->vx + mx - 22, s->vy + my - 21);
            // A clicked point inside a town counts as a journey to that town, just as its button
            // does.
            start_journey(s, wmap_town_at(target_xpos, target_ypos) != -1);
            s->follow = standing;
            redraw = true;
        }
    } else if (!released) {
        // Keys are skipped on a frame in which the left button was let go.
        if (kb_is_quit_key(input)) {
            game_quit_with_confirm();
        }
        switch (input) {
        case 'A':
        case 'a':
            // When turned on, the centring further down takes effect in this same frame.
            s->follow = !s->follow;
            break;
        case 16:
        case 'P':
        case 'p':
        case 281:
            PauseWindow(true);
            break;
        case '-':
        case '_':
            DecGamma();
            break;
        case '=':
        case '+':
            IncGamma();
            break;
        case KEY_CODE_F12:
            dump_screen();
            break;
        default:
            break;
        }
    }
    // A quit outranks whatever was requested in this frame and skips the scrolling.
    if (game_user_wants_to_quit != 0) {
        s->request = REQUEST_NONE;
        return redraw;
    }

    // Comparing the origin at the end catches movement by centring, screen edge, key and wheel
    // alike.
    int oldX = s->vx;
    int oldY = s->vy;
    // Home is centred here and then has vy set to 0 below, so it shows the top of the world at the
    // party's column.
    if (input == 'C' || input == 'c' || input == KEY_CODE_HOME || s->follow) {
        centre_view(s);
    }
    // Comes after the centring, so a player at the edge can scroll away from a followed party.
    edge_scroll(s);
    switch (input) {
    case KEY_CODE_LEFT:
        step_view(s, -1, 0);
        break;
    case KEY_CODE_RIGHT:
        step_view(s, 1, 0);
        break;
    case KEY_CODE_UP:
        step_view(s, 0, -1);
        break;
    case KEY_CODE_DOWN:
        step_view(s, 0, 1);
        break;
    case KEY_CODE_HOME:
        s->vy = 0;
        s->follow = false;
        break;
    case KEY_CODE_END:
        s->vy = VIEW_MAX_Y;
        s->follow = false;
        break;
    default:
        break;
    }
    // The wheel counts when no key arrived in this frame and the pointer is over the view.
    if (input == -1 && (buttons & MOUSE_EVENT_WHEEL) != 0 && mx >= 22 && mx <= 472 && my >= 21 && my <= 463) {
        int wx;
        int wy;
        mouseGetWheel(&wx, &wy);
        if (wy != 0) {
            // A positive vertical turn moves the view up, while a positive horizontal one moves it
            // right.
            step_view(s, 0, wy > 0 ? -1 : 1);
        }
        if (wx != 0) {
            step_view(s, wx > 0 ? 1 : -1, 0);
        }
    }
    return redraw || oldX != s->vx || oldY != s->vy;
}

// The party's travel this frame; true when it moved.
bool travel_frame(WorldScreen* s)
{
    if (!s->travelling) {
        return false;
    }
    // Up to two travel steps per frame, cut short once the journey ends or something is requested.
    for (int i = 0; i < 2 && s->travelling && s->request == REQUEST_NONE; i++) {
        int stop = wmap_travel_iteration(&s->travel);
        switch (stop) {
        case WMAP_TRAVEL_ARRIVED:
        case WMAP_TRAVEL_BLOCKED:
            // A blocked journey ends like a finished one, at the point reached.
            end_journey(s);
            break;
        case WMAP_TRAVEL_ENCOUNTER:
            s->travelling = false;
            s->special = s->travel.special;
            // The travel code leaves -1 in special when the encounter is not a special one.
            s->request = s->special == -1 ? REQUEST_RANDOM : REQUEST_SPECIAL;
            break;
        // Ends the journey and goes in where the party stands, without a click: a town if there is
        // one, otherwise the terrain.
        case WMAP_TRAVEL_QUEUE: {
            s->travelling = false;
            int town = wmap_town_at(world_xpos, world_ypos);
            if (town != -1) {
                s->pending = town;
                s->request = REQUEST_ENTER_TOWN;
            } else {
                s->request = REQUEST_DROP_DOWN;
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// The encounter blink: two images in turn, seven times, where the party stands when that is in view.
void blink(const WorldScreen& s, int first, int second, int offset, int check, int limit, int width)
{
    int dx = world_xpos - s.vx;
    int dy = world_ypos - s.vy;
    // offset + check is 22 for both kinds of blink, the view's left edge, so the pictures are
    // centred on the party's point.
    bool shown = dx + check >= 0 && dx + check <= limit && dy + 5 >= 0 && dy + 5 <= 451;
    for (int i = 0; i < 7; i++) {
        for (int image : {first, second}) {
            if (shown) {
                wmap_blit(wmapbmp[image], 0, 0, width, 11, dx + offset, dy + 16, true);
                win_draw(world_win);
                renderPresent();
            }
            // Waits even when nothing is drawn, so the effect lasts the same off view: 14 waits of
            // 199 make 2786.
            block_for_tocks(199);
        }
    }
}

// The terrain map of the party's section, as a drop down or a random encounter.
int load_random_map(int code)
{
    const WorldTables* tables = wmap_tables();
    // Keeps a position on the far border of the world inside the last column and row of the
    // tables.
    int column = clamp(world_xpos / WORLD_SECTION, 0, WORLD_COLUMNS - 1);
    int row = clamp(world_ypos / WORLD_SECTION, 0, WORLD_ROWS - 1);
    // Stored before the load, so that it describes the section the new map belongs to.
    game_set_global_var(65, tables->ecount[row][column]);
    int terrain = tables->terra[row][column];
    // The tables file gives every terrain a map, so this ends.
    int r = wmap_roll(0, 2);
    // An empty name marks an unused slot, so the roll is repeated until it finds a filled one.
    while (tables->rand[terrain][r][0] == '\0') {
        r = wmap_roll(0, 2);
    }
    const char* name = tables->rand[terrain][r];
    // The code picks the log text and is passed on to LoadTownMap: 1 for a drop down, 2 for an
    // encounter.
    if (code == 1) {
        debug_printf("\nWORLD MAP: Loading rand \"drop down\" map index #%d, name: %s\n", r, name);
    } else {
        debug_printf("\nWORLD MAP: Loading rand encounter map index #%d, name: %s\n", r, name);
    }
    wmap_disable_buttons();
    return LoadTownMap(name, code);
}

int load_hot_spot(int town, int entrance)
{
    const TownHotSpot& spot = wmap_tables()->hotspots[town][clamp(entrance, 0, TOWN_SLOTS - 1)];
    // An entrance with x or y at 0 is treated as unset, and the town's first one is loaded in its
    // place.
    const TownHotSpot& load = spot.x != 0 && spot.y != 0 ? spot : wmap_tables()->hotspots[town][0];
    wmap_disable_buttons();
    return LoadTownMap(load.name, load.code);
}

// LEAVE_DONE ends the visit with the load's result, LEAVE_REOPEN runs the outer loop once more,
// and LEAVE_FAILED returns -1.
enum LeaveResult { LEAVE_DONE, LEAVE_REOPEN, LEAVE_FAILED };

// Acts on the town map's answer; LEAVE_REOPEN sends the screen back to the party's travel or standing.
int act_on_town_map(WorldScreen* s, WorldMapContext answer, int* loadResult)
{
    // State 2 carries a chosen town: load it if the party stands there, else travel to it. The
    // range check comes first because the number later indexes the hot spots.
    if (answer.state == 2 && answer.town >= 0 && answer.town < TOWN_COUNT) {
        if (wmap_town_at(world_xpos, world_ypos) == answer.town) {
            our_town = answer.town;
            reselect = 0;
            *loadResult = load_hot_spot(answer.town, answer.entrance);
            return LEAVE_DONE;
        }
        reselect = 1;
        TargetTown(answer.town);
        // Keeps the chosen entrance through the journey.
        our_section = answer.entrance;
        s->pending = answer.town;
        start_journey(s, true);
        // start_journey turns following off when a journey was already under way; the reopened
        // screen should start with it on.
        s->follow = true;
        return LEAVE_REOPEN;
    }
    // State 3 returns to the world map with the party standing, which drops a journey in progress.
    if (answer.state == 3) {
        dropbtn = 1;
        reselect = 0;
        s->travelling = false;
        return LEAVE_REOPEN;
    }
    if (answer.state == -1) {
        return LEAVE_FAILED;
    }
    // Other answers end the visit without a load, and the caller's result stays 0.
    return LEAVE_DONE;
}

} // namespace

// On failure the key is cleared, so a later wmap_release does not unlock art that was not locked.
bool wmap_lock(int index, WmapImage* image)
{
    image->data = art_lock(art_id(OBJ_TYPE_INTERFACE, index, 0, 0, 0), &image->key, &image->width, &image->height);
    if (image->data == nullptr) {
        image->key = nullptr;
        return false;
    }
    return true;
}

// Resets the image after unlocking, so a second release does nothing.
void wmap_release(WmapImage* image)
{
    if (image->key != nullptr) {
        art_ptr_unlock(image->key);
    }
    *image = WmapImage{};
}

// Keeps a window that is already there, which is how a reopened screen goes on in the same one.
bool wmap_make_window()
{
    if (world_win != -1) {
        return true;
    }
    world_win = win_add(window_x(), window_y(), WMAP_WIN_WIDTH, WMAP_WIN_HEIGHT, 256, WIN_DONT_RAISE);
    if (world_win == -1) {
        return false;
    }
    world_buf = win_get_buf(world_win);
    world_map_window_created = true;
    return true;
}

// The first opening registers the buttons; later ones renew them, since wmap_disable_buttons may
// have switched them off.
void wmap_make_buttons(unsigned char* up, unsigned char* down)
{
    for (int town = 0; town < TOWN_COUNT; town++) {
        if (town_buttons[town] == -1) {
            town_buttons[town] = win_register_button(world_win, 508, BttnYtab[town], 15, 15, -1, -1, -1,
                                                     WMAP_FIRST_TOWN_CODE + town, up, down, nullptr,
                                                     BUTTON_TRANSPARENT);
            // The sounds are attached only to a button that was really created; a failed one stays
            // at -1 and is tried again at the next opening.
            if (town_buttons[town] != -1) {
                win_register_button_sound_func(town_buttons[town], gsound_red_butt_press, gsound_red_butt_release);
            }
        } else {
            // The art was unlocked and locked again since the last opening, so the button needs
            // the new pointers.
            win_register_button_image(town_buttons[town], up, down, nullptr, false);
            win_enable_button(town_buttons[town]);
        }
    }
    if (town_map_button == -1) {
        town_map_button = win_register_button(world_win, 520, 439, 15, 15, -1, -1, -1, WMAP_TOWN_MAP_CODE, up, down,
                                              nullptr, BUTTON_TRANSPARENT);
        if (town_map_button != -1) {
            win_register_button_sound_func(town_map_button, gsound_red_butt_press, gsound_red_butt_release);
        }
    } else {
        win_register_button_image(town_map_button, up, down, nullptr, false);
        win_enable_button(town_map_button);
    }
}

// Repeated calls are cheap while the list is loaded. A failed load closes the list again, so the
// flag stays false and a later call starts over.
bool wmap_load_messages()
{
    if (wmap_messages_loaded) {
        return true;
    }
    if (!message_init(&wmap_messages)) {
        return false;
    }
    char path[260];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "worldmap.msg");
    if (!message_load(&wmap_messages, path)) {
        message_exit(&wmap_messages);
        return false;
    }
    wmap_messages_loaded = true;
    return true;
}

void wmap_free_messages()
{
    if (wmap_messages_loaded) {
        message_exit(&wmap_messages);
        wmap_messages_loaded = false;
    }
}

// Gives null when the list is not loaded or lacks the number, so callers have to test the result.
const char* wmap_message(int number)
{
    if (!wmap_messages_loaded) {
        return nullptr;
    }
    MessageListItem item;
    item.num = number;
    return message_search(&wmap_messages, &item) ? item.text : nullptr;
}

// Reports a failure to the player in a box, with the mouse switched off beforehand and on again
// after it.
bool wmap_tables_or_box()
{
    if (wmap_tables_load() == 0) {
        return true;
    }
    char text[300];
    load_error_text(WMAP_TABLES_FILE, text, sizeof(text));
    gmouse_disable(0);
    gmouse_set_cursor(1);
    gsound_play_sfx_file("iisxxxx1");
    dialog_out(text, nullptr, 0, 169, 116, colorTable[0x7E48], nullptr, colorTable[0x7E48], DIALOG_BOX_LARGE);
    gmouse_enable();
    return false;
}

const char* wmap_map_message(int number)
{
    return map_message(number);
}

// Clips to the image first and then to the window, so callers may pass positions partly outside;
// what falls wholly outside is skipped.
void wmap_blit(const WmapImage& image, int sx, int sy, int width, int height, int dx, int dy, bool transparent)
{
    if (image.data == nullptr || world_buf == nullptr) {
        return;
    }
    width = std::min(width, image.width - sx);
    height = std::min(height, image.height - sy);
    // A start left of the window skips source columns: dx = -4 with a width of 11 draws 7 columns
    // from sx + 4 at column 0.
    if (dx < 0) {
        sx -= dx;
        width += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        height += dy;
        dy = 0;
    }
    width = std::min(width, WMAP_WIN_WIDTH - dx);
    height = std::min(height, WMAP_WIN_HEIGHT - dy);
    if (width <= 0 || height <= 0 || sx < 0 || sy < 0) {
        return;
    }
    unsigned char* src = image.data + sy * image.width + sx;
    unsigned char* dst = world_buf + dy * WMAP_WIN_WIDTH + dx;
    if (transparent) {
        trans_buf_to_buf(src, width, height, image.width, dst, WMAP_WIN_WIDTH);
    } else {
        buf_to_buf(src, width, height, image.width, dst, WMAP_WIN_WIDTH);
    }
}

// The labels share one picture with 18 rows per town, so town 3 begins at row 54. Each label lines
// up with its button through BttnYtab.
void DrawTownLabels(const WmapImage& labels)
{
    for (int town = 0; town < TOWN_COUNT; town++) {
        if ((first_visit_flag & (1 << town)) != 0) {
            wmap_blit(labels, 0, town * 18, 82, 18, 531, BttnYtab[town], true);
        }
    }
}

void wmap_draw_time(const WmapImage& digits, const WmapImage& months)
{
    int month;
    int day;
    int year;
    game_time_date(&month, &day, &year);
    // Draws the last decimal digit of the value, so day 27 is passed as 2 and then 27. Copying
    // without transparency overwrites the old digit.
    auto digit = [&](int value, int x) { wmap_blit(digits, 9 * (value % 10), 0, 9, 17, x, 12, false); };
    digit(day / 10, 487);
    digit(day, 496);
    // Month pictures are 15 rows apart: month 3 starts at row 30. The clamp keeps a month outside
    // 1 to 12 within the strip.
    wmap_blit(months, 0, clamp(month - 1, 0, 11) * 15, 29, 14, 513, 12, false);
    for (int i = 0; i < 4; i++) {
        static const int divisor[4] = {1000, 100, 10, 1};
        digit(year / divisor[i], 548 + 9 * i);
    }
    int hour = game_time_hour();
    for (int i = 0; i < 4; i++) {
        static const int divisor[4] = {1000, 100, 10, 1};
        // Four fixed places, so an hour value of 930 shows as 0930.
        digit(hour / divisor[i], 593 + 9 * i);
    }
}

// Shows the time with this screen's images; once those are released, wmap_blit finds no data and
// draws nothing.
void DrawMapTime(int /*townMap*/)
{
    wmap_draw_time(wmapbmp[IMG_DIGITS], wmapbmp[IMG_MONTHS]);
}

// Covers the visible sections by their WorldGrid value: 0 blanks, 1 darkens, and other values
// leave the picture clear. The buffer must have rows of WMAP_WIN_WIDTH bytes with the world
// already drawn.
void block_map(int vx, int vy, unsigned char* buffer)
{
    // Taken from the last visible pixel, hence the - 1; without it a view ending on a section
    // border would count one section too many.
    int lastColumn = std::min((vx + VIEW_WIDTH - 1) / WORLD_SECTION, WORLD_COLUMNS - 1);
    int lastRow = std::min((vy + VIEW_HEIGHT - 1) / WORLD_SECTION, WORLD_ROWS - 1);
    for (int row = vy / WORLD_SECTION; row <= lastRow; row++) {
        // Cuts the section to the view, since those at the border are partly scrolled out.
        int top = std::max(row * WORLD_SECTION, vy);
        int bottom = std::min(row * WORLD_SECTION + WORLD_SECTION, vy + VIEW_HEIGHT);
        for (int column = vx / WORLD_SECTION; column <= lastColumn; column++) {
            int left = std::max(column * WORLD_SECTION, vx);
            int right = std::min(column * WORLD_SECTION + WORLD_SECTION, vx + VIEW_WIDTH);
            int x = left - vx + VIEW_X;
            int y = top - vy + VIEW_Y;
            int value = section_value(column, row);
            if (value == 0) {
                for (int r = 0; r < bottom - top; r++) {
                    std::memset(buffer + (y + r) * WMAP_WIN_WIDTH + x, colorTable[0], right - left);
                }
            } else if (value == 1) {
                unsigned char* at = buffer + y * WMAP_WIN_WIDTH + x;
                // Source and destination are the same pixels, so the darkening happens in place.
                dark_trans_buf_to_buf(at, right - left, bottom - top, WMAP_WIN_WIDTH, buffer, x, y, WMAP_WIN_WIDTH,
                                      FOG_LIGHT);
            }
        }
    }
}

// Called before a map is loaded, so the buttons cannot send codes meanwhile; the next opening
// enables them again.
void wmap_disable_buttons()
{
    for (int id : town_buttons) {
        if (id != -1) {
            win_disable_button(id);
        }
    }
    if (town_map_button != -1) {
        win_disable_button(town_map_button);
    }
}

// Clears and shows the window without closing it, so its buttons stay registered.
void wmap_blank_window()
{
    if (world_win != -1 && world_buf != nullptr) {
        std::memset(world_buf, colorTable[0], WMAP_WIN_WIDTH * WMAP_WIN_HEIGHT);
        win_draw(world_win);
    }
}

void KillWorldWin()
{
    if (world_win != -1) {
        win_delete(world_win);
        world_win = -1;
        world_buf = nullptr;
    }
    // The ids belonged to the deleted window. Resetting them makes the next opening register new
    // buttons.
    for (int& id : town_buttons) {
        id = -1;
    }
    town_map_button = -1;
    tbutntgl = false;
    dropbtn = 0;
    world_map_window_created = false;
}

namespace {
int world_map_after_save(WorldMapContext ctx);
} // namespace

int world_map(WorldMapContext ctx)
{
    // Without the world's tables the screen cannot open: refused before the map is saved and left, so the
    // party stays where it is rather than in no map at all.
    if (!wmap_tables_or_box()) {
        return -1;
    }
    const char* saveError = wmap_map_message(1000);
    // A failed save gives up the visit and asks for the main menu after the message.
    if (map_save_in_game(true) == -1) {
        debug_printf("\nWORLD MAP: ** Error saving map! **\n");
        gmouse_disable(0);
        gmouse_set_cursor(1);
        gsound_play_sfx_file("iisxxxx1");
        const char* body[1] = {saveError != nullptr ? saveError : ""};
        dialog_out("", body, 1, 169, 116, colorTable[0x7E48], nullptr, colorTable[0x7E48], 1);
        gmouse_enable();
        game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU;
        return -1;
    }
    int result = world_map_after_save(ctx);
    // The save set the party's scripts aside for the next map; a failure that loaded none gives them back
    // rather than leaving the party prepared, its members scriptless and its list locked.
    if (result == -1 && map_data.name[0] == '\0') {
        partyMemberRecoverLoad();
    }
    return result;
}

namespace {

int world_map_after_save(WorldMapContext ctx)
{
    reselect = 0;
    dropbtn = 1;
    wmap_mile = 0;
    wmap_compute_speed();
    art_flush();
    // A quit raised by this point ends the visit before any screen is made.
    if (game_user_wants_to_quit != 0) {
        intface_update_hit_points(false);
        return 0;
    }

    // Zeroed, so opened, bkEnable and cycleEnable start false and restore_map does nothing if the
    // first opening fails.
    WorldScreen s{};
    s.pending = -1;
    s.special = -1;
    s.follow = true;
    // The state asks for a failure (-1), an immediate return (1) or a trip to a town (2); other
    // values open the screen with the party standing.
    switch (ctx.state) {
    case -1:
        return -1;
    case 1:
        intface_update_hit_points(false);
        return 0;
    case 2:
        if (ctx.town < 0 || ctx.town >= TOWN_COUNT) {
            return -1;
        }
        // Already in the town: its map is loaded directly and the world screen does not appear.
        if (wmap_town_at(world_xpos, world_ypos) == ctx.town) {
            our_town = ctx.town;
            our_section = ctx.entrance;
            reselect = 0;
            wmap_disable_buttons();
            if (load_hot_spot(ctx.town, ctx.entrance) == -1) {
                return -1;
            }
            intface_update_hit_points(false);
            return 0;
        }
        reselect = 1;
        TargetTown(ctx.town);
        our_section = ctx.entrance;
        s.pending = ctx.town;
        // Set by hand rather than through start_journey, because the route does not exist until
        // the screen is open.
        s.travelling = true;
        s.targetIsTown = true;
        dropbtn = 0;
        break;
    default:
        break;
    }

    int loadResult = 0;
    // Each pass is one opening of the screen; a town map answer of LEAVE_REOPEN starts another.
    for (;;) {
        if (!open_screen(&s)) {
            restore_map(s);
            return -1;
        }
        // Covers both a trip asked for by the caller and one chosen on the town map, now that
        // there is a bitmap to draw the route in.
        if (s.travelling) {
            wmap_travel_start(&s.travel);
            s.travel.route = route.get();
        }
        s.request = REQUEST_NONE;
        bool leave = false;
        while (!leave) {
            sharedFpsLimiter.mark();
            // Requests for an encounter or the town map end the loop here, after the frame that
            // raised them was shown.
            if (s.request != REQUEST_NONE) {
                break;
            }
            uint32_t start = get_time();
            int input = get_input();
            int mx;
            int my;
            mouse_get_position(&mx, &my);
            mx -= window_x();
            my -= window_y();
            bool over = pointer_over_party(s, mx, my);
            // Moving the pointer on or off the party has to show or erase its label, so it forces
            // a redraw.
            bool redraw = over != s.overParty;
            s.overParty = over;
            // The call stands first in the expression, so that it runs even when a redraw is
            // already due.
            redraw = handle_input(&s, input, mx, my) || redraw;
            if (game_user_wants_to_quit != 0) {
                s.request = REQUEST_NONE;
                leave = true;
            } else if (s.request == REQUEST_ENTER_TOWN || s.request == REQUEST_DROP_DOWN) {
                break;
            } else {
                // Travel follows input, so a new target takes effect in the same frame.
                bool moved = travel_frame(&s);
                if (s.request == REQUEST_ENTER_TOWN || s.request == REQUEST_DROP_DOWN) {
                    break;
                }
                // Centred again after the party moved, so that the picture matches its new
                // position.
                if (s.follow) {
                    centre_view(&s);
                }
                redraw = redraw || moved;
                // Leaves at once with 0, so the cleanup is repeated here instead of being reached
                // after the loop.
                if (wmap_timed_events() != WMAP_TIMED_NONE) {
                    release_screen();
                    intface_update_hit_points(false);
                    art_flush();
                    restore_map(s);
                    return 0;
                }
            }
            if (redraw) {
                redraw_view(&s);
                while (elapsed_time(start) <= 40) {
                    block_for_tocks(41 - elapsed_time(start));
                }
            } else {
                // Nothing moved, so refreshing the date and hour is enough.
                wmap_draw_time(wmapbmp[IMG_DIGITS], wmapbmp[IMG_MONTHS]);
            }
            win_draw(world_win);
            renderPresent();
            sharedFpsLimiter.throttle();
        }

        if (s.request == REQUEST_RANDOM) {
            blink(s, IMG_RANDOM_BLINK_A, IMG_RANDOM_BLINK_B, 19, 3, 455, 7);
        } else if (s.request == REQUEST_SPECIAL) {
            blink(s, IMG_SPECIAL_BLINK, IMG_TARGET, 17, 5, 461, 11);
        } else if (s.request == REQUEST_ENTER_TOWN) {
            // Draws the final position first, since the loop was left before this frame's redraw;
            // the entering picture then covers the party's.
            redraw_view(&s);
            wmap_blit(wmapbmp[IMG_ENTERING], 0, 0, 25, 13, world_xpos - s.vx + 10, world_ypos - s.vy + 15, true);
            if (s.overParty) {
                draw_hover(s);
            }
            win_draw(world_win);
            renderPresent();
            if (dropbtn != 0) {
                // Waits for the button to be let go, so the press does not carry over to what
                // follows; get_input keeps the input state moving.
                while ((mouse_get_buttons() & MOUSE_EVENT_LEFT_BUTTON_REPEAT) != 0) {
                    get_input();
                }
                block_for_tocks(300);
            } else {
                block_for_tocks(500);
            }
        }
        // The images go before a map or the town map takes over. The tables stay loaded and are
        // still read below.
        release_screen();
        intface_update_hit_points(false);
        art_flush();
        flush_all_input();

        int next = LEAVE_DONE;
        switch (s.request) {
        case REQUEST_DROP_DOWN:
            debug_printf("\nWORLD MAP: Droping out to random terrain area map.\n");
            loadResult = load_random_map(1);
            break;
        case REQUEST_RANDOM:
            loadResult = load_random_map(2);
            break;
        case REQUEST_SPECIAL: {
            debug_printf("\nWORLD MAP: Doing specail map index #%d...\n", s.special);
            // The same clamp as in load_random_map, for a party on the world's far border.
            int column = clamp(world_xpos / WORLD_SECTION, 0, WORLD_COLUMNS - 1);
            int row = clamp(world_ypos / WORLD_SECTION, 0, WORLD_ROWS - 1);
            game_set_global_var(65, wmap_tables()->ecount[row][column]);
            wmap_disable_buttons();
            loadResult = LoadTownMap(wmap_tables()->special[clamp(s.special, 0, SPECIAL_COUNT - 1)], 0);
            break;
        }
        case REQUEST_ENTER_TOWN: {
            int town = s.pending;
            debug_printf("\nWORLD MAP: Entering into city index #%d.\n", town);
            our_town = town;
            // A first visit skips the town map and uses entrance 0. The bit is set after the load,
            // whatever its result, so the next entry offers the town map.
            if ((first_visit_flag & (1 << town)) == 0) {
                wmap_disable_buttons();
                loadResult = load_hot_spot(town, 0);
                first_visit_flag |= 1 << town;
                reselect = 0;
                break;
            }
            WorldMapContext answer = town_map(WorldMapContext{0, static_cast<int16_t>(town), 0});
            // The town the party is standing at was picked, so its chosen entrance is loaded here.
            if (answer.state == 2 && answer.town == town) {
                our_town = town;
                reselect = 0;
                loadResult = load_hot_spot(town, answer.entrance);
                break;
            }
            // Other answers may begin a journey elsewhere, reopen the screen or fail.
            next = act_on_town_map(&s, answer, &loadResult);
            if (next == LEAVE_FAILED && bx_enable) {
                enable_box_bar_win();
            }
            break;
        }
        case REQUEST_TOWN_MAP: {
            int town = reselect != 0 && s.pending != -1 ? s.pending : our_town;
            WorldMapContext answer = town_map(WorldMapContext{0, static_cast<int16_t>(town), 0});
            next = act_on_town_map(&s, answer, &loadResult);
            break;
        }
        // A quit arrives here with no request, so nothing is loaded and the result stays 0.
        default:
            break;
        }
        if (next == LEAVE_FAILED) {
            restore_map(s);
            return -1;
        }
        // restore_map is skipped on purpose in this path: the processes and cycling stay off while
        // the screen is open again.
        if (next == LEAVE_REOPEN) {
            continue;
        }
        break;
    }
    // The map's processes come back whatever the load did: a failed load must not leave them stopped.
    restore_map(s);
    return loadResult == -1 ? -1 : 0;
}

} // namespace

} // namespace drovane
