// The long play-through's second half: the world map, the mill's tower and its elevator, back home over the
// world map, the automap,
// the wrist computer's rest, the options and the quit.
#include "support/playthru_tail.h"
#include "game/base/game_shared.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "game/rules/critter.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/screens/worldmap_data.h"
#include "game/screens/worldmap_travel.h"
#include "game/shell/game_main.h"
#include "game/shell/options.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/color/color.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/pixel_count.h"
#include "support/playthru_input.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"
#include "support/shell_sample.h"
#include "support/worldmap_writer.h"

namespace drovane::test {

namespace {

constexpr int16_t KEY_P = 19;
constexpr int16_t KEY_O = 18;
constexpr int16_t KEY_1 = 30;
constexpr int16_t KEY_2 = 31;
constexpr int16_t KEY_TAB = 43;
constexpr int16_t KEY_RETURN = 40;
constexpr int16_t KEY_PAGE_DOWN = 78;
// A point of the lift cabin's picture above its hex.
constexpr int LIFT_RISE = 40;
// The passes a hex of walking takes at most (sideways), and the room a walk gets beyond its hexes.
constexpr uint32_t HEX_PASSES = 112;
constexpr uint32_t WALK_ROOM = 100;
// The wrist computer's buttons and lines: STATUS, the data disk's title, the alarm clock, and the alarm
// page's line for three hours (line 5 + 2 x 4 of the 9-pixel small print, from y 46).
constexpr int STATUS_X = 60;
constexpr int STATUS_Y = 348;
constexpr int DISK_X = 450;
constexpr int DISK_Y = 46 + 2 * 9 + 4;
constexpr int ALARM_X = 137;
constexpr int ALARM_Y = 25;
constexpr int REST_X = 300;
constexpr int REST_Y = 46 + 13 * 9 + 4;
// The preferences screen's game difficulty knob.
constexpr int KNOB_X = 76 + 23;
constexpr int KNOB_Y = 71 + 21;
// The automap's window width and the colours of a seen wall and the player's dot.
constexpr int AUTOMAP_WIDTH = 519;

int high_roll(int, int high)
{
    return high;
}

// On the map of that base name: a map entered again, or loaded from a save, runs from its saved copy.
bool in_map(const char* base)
{
    return obj_dude != nullptr && std::strncmp(map_data.name, base, std::strlen(base)) == 0;
}

// The hot spot of the tower, the mill's first entrance, on the town map.
TownHotSpot tower_spot()
{
    return sample_world_tables().hotspots[sample::SAMPLE_TOWER_TOWN][0];
}

// A hash of a window's pixels inside a rectangle: it changes when what is drawn there changes.
int pixel_sum(int window, int x0, int y0, int x1, int y1)
{
    const unsigned char* buf = win_get_buf(window);
    int pitch = win_width(window);
    uint32_t sum = 0;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            sum = sum * 31 + buf[y * pitch + x];
        }
    }
    return static_cast<int>(sum & 0x7FFFFFFF);
}

// The world as two runs of the same input should leave it: the map, every object of it, the player's
// inventory, the clock and the party's place on the world map.
std::string tail_digest()
{
    std::ostringstream out;
    out << map_data.name << " elevation " << map_elevation << " time " << game_time() << " world " << world_xpos
        << ',' << world_ypos << '\n';
    for (int elevation = 0; elevation < 3; elevation++) {
        for (Object* object = obj_find_first_at(elevation); object != nullptr; object = obj_find_next_at()) {
            out << object->pid << '@' << object->tile << '/' << object->elevation << '/' << object->rotation
                << " fid " << object->fid << " frame " << object->frame << " flags " << object->flags;
            if (fid_type(object->fid) == OBJ_TYPE_CRITTER) {
                out << " hp " << critter_get_hits(object);
            }
            out << '\n';
        }
    }
    for (int i = 0; i < obj_dude->inventory.length; i++) {
        out << "carried " << obj_dude->inventory.items[i].item->pid << " x"
            << obj_dude->inventory.items[i].quantity << '\n';
    }
    return out.str();
}

} // namespace

PlaythruTailStages playthru_tail(InputPlan& plan, uint32_t start, int player_tile)
{
    PlaythruTailStages at{};
    int x = 0;
    int y = 0;

    // The pointer is pushed into the screen's corner, so that its moves from here land where they are meant
    // to, and straight out of it again (resting at the edge, it would scroll the view). Then Home: the view
    // centres on the player, wherever the steps before left it.
    at.centre = start;
    plan.corner(at.centre).point(at.centre, 320, 200).key(at.centre + 4, REC_KEY_HOME);

    // Out through the grid to the world map; the walk gets room by its length.
    at.world_grid = at.centre + 20;
    playthru_hex_point(sample::SAMPLE_WORLD_GRID, player_tile, &x, &y);
    plan.point(at.world_grid, x, y).click(at.world_grid + 4);
    uint32_t walk = HEX_PASSES * static_cast<uint32_t>(tile_dist(player_tile, sample::SAMPLE_WORLD_GRID));

    // The mill's button on the town list: the party travels there; the button again enters the town.
    at.travel = at.world_grid + walk + WALK_ROOM;
    plan.point(at.travel, 508 + 7, BttnYtab[sample::SAMPLE_TOWER_TOWN] + 7).click(at.travel + 4);
    at.enter = at.travel + 320;
    plan.click(at.enter);

    // The tower's hot spot on the town map.
    at.tower = at.enter + 100;
    const TownHotSpot spot = tower_spot();
    plan.point(at.tower, spot.x - 57 + 82, spot.y - 6 + 18).click(at.tower + 4);

    // Command mode and a click on the cabin: the panel opens, and floor 2.
    at.lift_up = at.tower + 100;
    playthru_hex_point(sample::sample_lift_tile(0), sample::SAMPLE_TOWER_ENTRANCE, &x, &y);
    plan.click(at.lift_up, true).point(at.lift_up + 6, x, y - LIFT_RISE).click(at.lift_up + 10);
    plan.key(at.lift_up + TAIL_FLOOR_KEY, KEY_2);

    // Upstairs the cabin again (still in command mode), and floor 1. The walks to the cabins take the passes
    // before the floor keys.
    at.lift_down = at.lift_up + TAIL_FLOOR_KEY + 150;
    playthru_hex_point(sample::sample_lift_tile(1), TAIL_UPSTAIRS_TILE, &x, &y);
    plan.point(at.lift_down, x, y - LIFT_RISE).click(at.lift_down + 4);
    plan.key(at.lift_down + TAIL_FLOOR_KEY, KEY_1);

    // Downstairs, the wrist computer's alarm clock and three hours rested on it; the device closes. The tower
    // lets the player rest; the start map does not while its guard, of another team, stands there.
    at.rest = at.lift_down + TAIL_FLOOR_KEY + 100;
    plan.key(at.rest, KEY_P);
    plan.point(at.rest + 10, ALARM_X, ALARM_Y).click(at.rest + 12);
    plan.point(at.rest + 20, REST_X, REST_Y).click(at.rest + 22);
    plan.key(at.rest + 120, REC_KEY_ESCAPE);

    // Move mode and a walk onto the yard's grid: the world map opens with the party at the mill.
    at.yard = at.rest + 140;
    playthru_hex_point(sample::SAMPLE_TOWER_YARD_GRID + 1, TAIL_DOWNSTAIRS_TILE, &x, &y);
    plan.click(at.yard, true).point(at.yard + 6, x, y).click(at.yard + 10);

    // The home town's button: the party travels back; the button again enters the town, whose map opens, and
    // its first hot spot leads to the start map's entrance.
    at.home = at.yard + 300;
    plan.point(at.home, 508 + 7, BttnYtab[0] + 7).click(at.home + 4);
    at.home_enter = at.home + 320;
    plan.click(at.home_enter);
    at.home_spot = at.home_enter + 100;
    const TownHotSpot start_spot = sample_world_tables().hotspots[0][0];
    plan.point(at.home_spot, start_spot.x - 57 + 82, start_spot.y - 6 + 18).click(at.home_spot + 4);

    // The automap, and closed again.
    at.automap = at.home_spot + 200;
    plan.key(at.automap, KEY_TAB).key(at.automap + 20, REC_KEY_ESCAPE);

    // The wrist computer: its status page, the data disk and its second page; the alarm clock refuses a rest
    // here while the raider stands, and Escape closes its box, then Return the device. Where the raider fell
    // days before, the rest is not refused: Escape closes the device, and Return falls on the map, which takes
    // no action for it.
    at.wrist = at.automap + 40;
    plan.key(at.wrist, KEY_P);
    plan.point(at.wrist + 10, STATUS_X, STATUS_Y).click(at.wrist + 12);
    plan.point(at.wrist + 30, DISK_X, DISK_Y).click(at.wrist + 32);
    plan.key(at.wrist + 50, KEY_PAGE_DOWN);
    plan.point(at.wrist + 60, ALARM_X, ALARM_Y).click(at.wrist + 62);
    plan.key(at.wrist + 80, REC_KEY_ESCAPE).key(at.wrist + 90, KEY_RETURN);

    // The options menu, its preferences, the game difficulty knob a step up, Done, and out of the menu.
    at.options = at.wrist + 110;
    plan.key(at.options, KEY_O).key(at.options + 10, KEY_P);
    plan.point(at.options + 20, KNOB_X, KNOB_Y).click(at.options + 24);
    plan.key(at.options + 40, KEY_P).key(at.options + 50, REC_KEY_ESCAPE);

    // Ctrl-Q and yes in the quit box: the main menu, which Escape leaves.
    at.quit = at.options + 70;
    plan.key(at.quit, REC_KEY_Q, true).key(at.quit + 10, REC_KEY_Y);
    at.leave = at.quit + 60;
    plan.key(at.leave, REC_KEY_ESCAPE);
    at.end = at.leave + 2;
    return at;
}

const WorldTravelTestHooks* playthru_tail_hooks()
{
    static const WorldTravelTestHooks hooks = {high_roll, nullptr, nullptr};
    return &hooks;
}

void playthru_tail_observe(const PlaythruTailStages& at, PlaythruTailSeen* seen)
{
    // The pass counter keeps its last value between runs: only a running recording's counts.
    const uint32_t pass = vcr_counter;
    if ((vcr_status() & ~VCR_STATE_STOP_REQUESTED) == VCR_STATE_IDLE || pass < at.centre || pass > at.end) {
        return;
    }
    int window = win_get_top_win(320, 240);
    bool overlay = window != display_win && win_width(window) == 640;

    if (pass == at.world_grid - 2 && in_map("S13ENT.")) {
        seen->centred_tile = tile_center_tile;
        seen->player_tile = obj_dude->tile;
    }
    // The world map: the frame round the view and the standing party's marker where it stands.
    if (pass == at.travel - 10 && overlay) {
        const unsigned char* buf = win_get_buf(window);
        int vx = std::min(std::max(world_xpos - 247, 0), WORLD_WIDTH - 450);
        int vy = std::min(std::max(world_ypos - 242, 0), WORLD_HEIGHT - 442);
        int px = world_xpos - vx + 10;
        int py = world_ypos - vy + 15;
        seen->world_party = count_color(buf, 640, px, py, px + 25, py + 13, WORLD_PARTY_COLOR);
        seen->world_frame = buf[5 * 640 + 5];
        seen->travel_start = game_time();
    }
    if (pass == at.enter - 10) {
        seen->arrival_time = game_time();
        seen->mill_column = world_xpos / WORLD_SECTION;
    }
    // The town map: the tower's hot spot marker at its place.
    if (pass == at.tower - 10 && overlay) {
        const TownHotSpot spot = tower_spot();
        seen->town_marker = count_color(win_get_buf(window), 640, spot.x - 57, spot.y - 6, spot.x - 57 + 164,
            spot.y - 6 + 25, WORLD_PARTY_COLOR);
    }
    if (pass == at.lift_up - 10 && in_map("TOWER.")) {
        seen->tower_tile = obj_dude->tile;
        seen->tower_elevation = obj_dude->elevation;
    }
    // The elevator panel, its gauge showing the car.
    if (pass == at.lift_up + TAIL_FLOOR_KEY - 10 && win_width(window) == ELEVATOR_PANEL_WIDTH) {
        seen->panel_car = count_color(win_get_buf(window), ELEVATOR_PANEL_WIDTH, 0, 0, ELEVATOR_PANEL_WIDTH,
            ELEVATOR_PANEL_HEIGHT, ELEVATOR_CAR_COLOR);
    }
    if (pass == at.lift_down - 10 && in_map("TOWER.")) {
        seen->upstairs_elevation = obj_dude->elevation;
        seen->upstairs_tile = obj_dude->tile;
    }
    if (pass == at.rest - 10 && in_map("TOWER.")) {
        seen->downstairs_elevation = obj_dude->elevation;
        seen->downstairs_tile = obj_dude->tile;
    }
    if (pass == at.home - 10 && overlay) {
        seen->yard_time = game_time();
        seen->yard_column = world_xpos / WORLD_SECTION;
        seen->yard_row = world_ypos / WORLD_SECTION;
    }
    if (pass == at.automap - 10 && in_map("S13ENT.")) {
        seen->home_tile = obj_dude->tile;
        seen->home_time = game_time();
    }
    // The automap: a dot of two pixels for each seen wall hexagon, five for the player.
    if (pass == at.automap + 10 && win_width(window) == AUTOMAP_WIDTH) {
        const unsigned char* buf = win_get_buf(window);
        seen->automap_walls = count_color(buf, AUTOMAP_WIDTH, 49, 6, 452, 410, colorTable[0x3E0]);
        int dx = 449 - 2 * (obj_dude->tile % 200);
        int dy = 8 + 2 * (obj_dude->tile / 200);
        seen->automap_player = count_color(buf, AUTOMAP_WIDTH, dx - 1, dy - 1, dx + 2, dy + 2, colorTable[0x7C00]);
    }
    if (pass == at.automap + 30) {
        seen->automap_closed = win_width(window) != AUTOMAP_WIDTH;
    }
    // The wrist computer's pages: green text in the page area.
    if (overlay && win_height(window) == 480) {
        int green = count_color(win_get_buf(window), 640, 254, 82, 628, 430, colorTable[0x3E0]);
        if (pass == at.wrist + 25) {
            seen->status_text = green;
        }
        if (pass == at.rest + 18) {
            seen->alarm_text = green;
            seen->rest_before = game_time();
            seen->clock_before = pixel_sum(window, 155, 17, 191, 34);
            seen->rest_hp_before = critter_get_hits(obj_dude);
            seen->max_hp = stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
        }
        if (pass == at.rest + 110) {
            seen->rest_after = game_time();
            seen->clock_after = pixel_sum(window, 155, 17, 191, 34);
            seen->rest_hp_after = critter_get_hits(obj_dude);
            seen->wrist_open_after_rest = true;
        }
    }
    if (pass == at.wrist + 70 && in_map("S13ENT.")) {
        seen->rest_refused = win_width(window) == SHELL_LARGE_BOX_WIDTH;
    }
    // The options menu and its preferences screen.
    if (pass > at.options && pass < at.quit && in_map("S13ENT.")) {
        int width = win_width(win_get_top_win(320, 200));
        seen->options_menu = seen->options_menu || width == SHELL_OPTIONS_WIDTH;
        seen->preferences = seen->preferences || width == 640;
    }
    if (pass == at.options - 2) {
        seen->difficulty_before = preferences.game_difficulty;
    }
    if (pass == at.quit - 2) {
        seen->difficulty_after = preferences.game_difficulty;
        if (in_map("S13ENT.")) {
            seen->digest = tail_digest();
        }
    }
    if (pass > at.quit && pass < at.leave && game_user_wants_to_quit == 0 && obj_dude != nullptr) {
        seen->quit_box = seen->quit_box || win_width(win_get_top_win(320, 200)) == SHELL_LARGE_BOX_WIDTH;
    }
    if (pass > at.quit && pass <= at.leave && main_menu_is_shown()) {
        seen->menu_after_quit = true;
    }
}

} // namespace drovane::test
