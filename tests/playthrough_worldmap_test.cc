// The play-through's legs off the start map: the exit grid to the tower, the tower's elevator between its
// floors, and the world map: out from the start map, travel to the mill with the calendar running, its town
// map, the tower entered through it, its yard's grid back out to the world map and the way home.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "game/screens/worldmap.h"
#include "game/screens/worldmap_data.h"
#include "game/screens/worldmap_travel.h"
#include "game/scripts/scripts.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/color/color.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/playthrough.h"
#include "support/playthru_input.h"
#include "support/sample_look.h"
#include "support/sample_world.h"
#include "support/scratch.h"
#include "support/vcr_writer.h"
#include "support/worldmap_writer.h"

using namespace drovane;
using namespace drovane::test;
using namespace drovane::sample;

namespace {

constexpr int16_t KEY_N = 17;
constexpr int16_t KEY_T = 23;
constexpr int16_t KEY_Q = 20;
constexpr int16_t KEY_Y = 28;
constexpr int16_t KEY_1 = 30;
constexpr int16_t KEY_2 = 31;
// A point of the lift cabin's picture above its hex.
constexpr int LIFT_RISE = 40;
constexpr int kDay = 864000;

// Travel's dice always roll high: no encounter interrupts the journey, and a town's target point is fixed.
int high_roll(int, int high)
{
    return high;
}

bool in_map(const char* name)
{
    return obj_dude != nullptr && std::strcmp(map_data.name, name) == 0;
}

TEST(PlaythroughWorldMap, TheGridLeadsToTheTowerEntrance)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    int x = 0;
    int y = 0;
    playthru_hex_point(SAMPLE_TOWER_GRID, WORLD_ENTRANCE, &x, &y);
    play.key(30, KEY_N).key(80, KEY_T);
    play.plan().point(140, x, y).click(144);
    play.key(900, KEY_Q, true).key(910, KEY_Y).key(960, Playthrough::KEY_ESCAPE);

    int arrived_tile = -1;
    int arrived_elevation = -1;
    int arrived_at = -1;
    play.observe([&] {
        if (arrived_tile == -1 && in_map("TOWER.MAP")) {
            arrived_tile = obj_dude->tile;
            arrived_elevation = obj_dude->elevation;
            arrived_at = static_cast<int>(vcr_counter);
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_EQ(arrived_tile, SAMPLE_TOWER_ENTRANCE);
    EXPECT_EQ(arrived_elevation, 0);
    EXPECT_GT(arrived_at, 144);
}

// A plan made out of pass order is written in pass order: a replay holds back every record behind one of a
// later pass. The pointer is where it was planned to be at each pass.
TEST(PlaythroughWorldMap, ThePlanWritesItsInputInPassOrder)
{
    InputPlan plan(320, 240);
    plan.point(100, 50, 60).click(104);
    plan.key(30, KEY_N);
    plan.point(20, 10, 10).click(22, true);
    std::vector<VcrRecord> records = read_vcr(plan.bytes());
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(records[0].type, 1u);
    int x = records[0].a;
    int y = records[0].b;
    struct Seen {
        uint32_t counter;
        uint32_t type;
        int x, y, buttons;
    };
    std::vector<Seen> seen;
    for (size_t i = 1; i < records.size(); i++) {
        const VcrRecord& r = records[i];
        if (r.type == 3) {
            x += r.a;
            y += r.b;
        }
        seen.push_back({r.counter, r.type, x, y, r.type == 3 ? r.c : r.a});
    }
    const Seen expected[] = {
        {20, 3, 10, 10, 0},
        {22, 3, 10, 10, MOUSE_STATE_RIGHT_BUTTON_DOWN},
        {24, 3, 10, 10, 0},
        {30, 2, 10, 10, KEY_N},
        {31, 2, 10, 10, KEY_N},
        {100, 3, 50, 60, 0},
        {104, 3, 50, 60, MOUSE_STATE_LEFT_BUTTON_DOWN},
        {106, 3, 50, 60, 0},
    };
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); i++) {
        EXPECT_EQ(seen[i].counter, expected[i].counter) << i;
        EXPECT_EQ(seen[i].type, expected[i].type) << i;
        EXPECT_EQ(seen[i].x, expected[i].x) << i;
        EXPECT_EQ(seen[i].y, expected[i].y) << i;
        EXPECT_EQ(seen[i].buttons, expected[i].buttons) << i;
    }
}

// The stages of the journey, by input pass.
constexpr uint32_t kWorldGrid = 140;    // a click on the start map's grid to the world
constexpr uint32_t kToMill = 700;       // the mill's town button: the party travels
constexpr uint32_t kEnterMill = 1200;    // the button again: the party enters, and the town map opens
constexpr uint32_t kTower = 1300;       // the tower's hot spot on the town map
constexpr uint32_t kLiftUp = 1500;      // command mode, a click on the cabin, then floor 2
constexpr uint32_t kLiftDown = 2100;    // the cabin upstairs, then floor 1
constexpr uint32_t kYard = 2700;        // a walk onto the yard's grid: the world map at the mill
constexpr uint32_t kHome = 3000;        // the home town's button: the party travels back
constexpr uint32_t kEnterHome = 3320;   // the button again: the party enters, and the town map opens
constexpr uint32_t kStartSpot = 3420;   // the start map's hot spot on it
constexpr uint32_t kQuit = 3700;
// The panel's key comes this many passes after the click on the cabin.
constexpr uint32_t kFloorKey = 400;

TEST(PlaythroughWorldMap, OutToTheWorldToTheMillUpTheTowerAndHomeOverTheWorld)
{
    static const WorldTravelTestHooks hooks = {high_roll, nullptr, nullptr};
    wmap_set_test_hooks(&hooks);
    Playthrough play;
    ASSERT_TRUE(play.built());
    int x = 0;
    int y = 0;
    play.key(30, KEY_N).key(80, KEY_T);
    playthru_hex_point(SAMPLE_WORLD_GRID, WORLD_ENTRANCE, &x, &y);
    play.plan().point(kWorldGrid, x, y).click(kWorldGrid + 4);
    const int button_y = BttnYtab[SAMPLE_TOWER_TOWN] + 7;
    play.plan().point(kToMill, 508 + 7, button_y).click(kToMill + 4);
    play.plan().click(kEnterMill);
    const TownHotSpot spot = sample_world_tables().hotspots[SAMPLE_TOWER_TOWN][0];
    play.plan().point(kTower, spot.x - 57 + 82, spot.y - 6 + 18).click(kTower + 4);
    playthru_hex_point(sample_lift_tile(0), SAMPLE_TOWER_ENTRANCE, &x, &y);
    play.plan().click(kLiftUp, true).point(kLiftUp + 6, x, y - LIFT_RISE).click(kLiftUp + 10);
    play.key(kLiftUp + kFloorKey, KEY_2);
    playthru_hex_point(sample_lift_tile(1), 22504, &x, &y);
    play.plan().point(kLiftDown, x, y - LIFT_RISE).click(kLiftDown + 4);
    // The pointer stays on the cabin through the ride, and so rests on the cabin downstairs after it.
    play.key(kLiftDown + kFloorKey, KEY_1);
    playthru_hex_point(SAMPLE_TOWER_YARD_GRID + 1, 14104, &x, &y);
    play.plan().click(kYard, true).point(kYard + 6, x, y).click(kYard + 10);
    play.plan().point(kHome, 508 + 7, BttnYtab[0] + 7).click(kHome + 4);
    play.plan().click(kEnterHome);
    const TownHotSpot start_spot = sample_world_tables().hotspots[0][0];
    play.plan().point(kStartSpot, start_spot.x - 57 + 82, start_spot.y - 6 + 18).click(kStartSpot + 4);
    // The game's own screenshots (F12) of the world map after the journey and of the town map, planned after
    // later input: the plan writes them at their passes. With DROVANE_SHOTS naming a directory, those of the
    // tower before each ride and before the walk to the yard's grid are taken too, and all are kept there as BMP.
    play.key(kEnterMill - 20, LOOK_KEY_F12).key(kTower - 20, LOOK_KEY_F12);
    const char* shots = std::getenv("DROVANE_SHOTS");
    if (shots != nullptr) {
        for (uint32_t pass : {kLiftUp - 20, kLiftDown - 20, kYard - 20}) {
            play.key(pass, LOOK_KEY_F12);
        }
    }
    play.key(kQuit, KEY_Q, true).key(kQuit + 10, KEY_Y).key(kQuit + 60, Playthrough::KEY_ESCAPE);

    int left_at = -1;
    int world_party = -1;
    int world_frame = -1;
    int town_marker = -1;
    int travel_start = -1;
    int arrival_time = -1;
    int mill_x = -1;
    int tower_tile = -1;
    int panel_car = -1;
    int upstairs_tile = -1;
    int downstairs_elevation = -1;
    int downstairs_tile = -1;
    int yard_before = -1;
    int yard_time = -1;
    int yard_x = -1;
    int yard_y = -1;
    int home_tile = -1;
    int home_time = -1;
    int panels = 0;
    bool panel_shown = false;
    play.observe([&] {
        int window = win_get_top_win(320, 240);
        bool panel = win_width(window) == ELEVATOR_PANEL_WIDTH;
        panels += panel && !panel_shown ? 1 : 0;
        panel_shown = panel;
        if (in_map("S13ENT.MAP") && left_at == -1 && vcr_counter < kWorldGrid) {
            return;
        }
        // The world map: the frame round the view and the standing party's marker where it stands.
        if (vcr_counter == kToMill - 10 && window != display_win && win_width(window) == 640) {
            const unsigned char* buf = win_get_buf(window);
            int vx = std::min(std::max(world_xpos - 247, 0), WORLD_WIDTH - 450);
            int vy = std::min(std::max(world_ypos - 242, 0), WORLD_HEIGHT - 442);
            int px = world_xpos - vx + 10;
            int py = world_ypos - vy + 15;
            world_party = count_color(buf, 640, px, py, px + 25, py + 13, WORLD_PARTY_COLOR);
            world_frame = buf[5 * 640 + 5];
            travel_start = game_time();
        }
        if (vcr_counter == kEnterMill - 10) {
            arrival_time = game_time();
            mill_x = world_xpos;
        }
        // The town map: the tower's hot spot marker at its place.
        if (vcr_counter == kTower - 10 && window != display_win && win_width(window) == 640) {
            const unsigned char* buf = win_get_buf(window);
            town_marker = count_color(buf, 640, spot.x - 57, spot.y - 6, spot.x - 57 + 164, spot.y - 6 + 25,
                WORLD_PARTY_COLOR);
        }
        if (vcr_counter == kLiftUp - 10 && in_map("TOWER.MAP")) {
            tower_tile = obj_dude->tile;
        }
        // The elevator panel, its gauge showing the car.
        if (vcr_counter == kLiftUp + kFloorKey - 10 && win_width(window) == ELEVATOR_PANEL_WIDTH) {
            panel_car = count_color(win_get_buf(window), ELEVATOR_PANEL_WIDTH, 0, 0, ELEVATOR_PANEL_WIDTH,
                ELEVATOR_PANEL_HEIGHT, ELEVATOR_CAR_COLOR);
        }
        if (vcr_counter == kLiftDown - 10 && in_map("TOWER.MAP") && obj_dude->elevation == 1) {
            upstairs_tile = obj_dude->tile;
        }
        if (vcr_counter == kYard - 10 && in_map("TOWER.MAP")) {
            downstairs_elevation = obj_dude->elevation;
            downstairs_tile = obj_dude->tile;
            yard_before = game_time();
        }
        if (vcr_counter == kHome - 10 && window != display_win && win_width(window) == 640) {
            yard_time = game_time();
            yard_x = world_xpos;
            yard_y = world_ypos;
        }
        // Home again, the start map is the copy saved when the party left it.
        if (vcr_counter == kQuit - 10 && in_map("S13ENT.SAV")) {
            home_tile = obj_dude->tile;
            home_time = game_time();
        }
        if (left_at == -1 && !in_map("S13ENT.MAP") && vcr_counter > kWorldGrid) {
            left_at = static_cast<int>(vcr_counter);
        }
    });
    EXPECT_EQ(play.run(), 0);
    wmap_set_test_hooks(nullptr);
    // The pictures, rows bottom up after the header and palette: the world map's frame, and the town map's
    // hot spot marker.
    const std::vector<uint8_t> world_shot = read_file(play.dir().join("scr00000.bmp"));
    const std::vector<uint8_t> town_shot = read_file(play.dir().join("scr00001.bmp"));
    ASSERT_EQ(world_shot.size(), 1078u + 640 * 480);
    ASSERT_EQ(town_shot.size(), 1078u + 640 * 480);
    EXPECT_EQ(world_shot[1078 + (479 - 5) * 640 + 5], world_frame);
    int shot_marker = 0;
    for (int y = spot.y - 6; y < spot.y - 6 + 25; y++) {
        const uint8_t* row = town_shot.data() + 1078 + (479 - y) * 640;
        shot_marker += count_color(row, 640, spot.x - 57, 0, spot.x - 57 + 164, 1, WORLD_PARTY_COLOR);
    }
    EXPECT_EQ(shot_marker, town_marker);
    if (shots != nullptr) {
        for (int i = 0; i < 5; i++) {
            char name[16];
            std::snprintf(name, sizeof(name), "scr%05d.bmp", i);
            std::rename(play.dir().join(name).c_str(), (std::string(shots) + "/worldmap-" + name).c_str());
        }
    }
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_GT(left_at, static_cast<int>(kWorldGrid));
    EXPECT_GT(world_party, 25 * 13 / 2);
    EXPECT_NE(world_frame, 0);
    // The mill lies nine sections south: at least 450 steps of a day's 120 at most.
    EXPECT_GE(arrival_time - travel_start, 450 * (kDay / 120)) << arrival_time << " " << travel_start;
    EXPECT_EQ(mill_x / WORLD_SECTION, city_location[SAMPLE_TOWER_TOWN][0]);
    EXPECT_GT(town_marker, 0);
    EXPECT_EQ(tower_tile, SAMPLE_TOWER_ENTRANCE);
    EXPECT_GT(panel_car, 0);
    EXPECT_EQ(panels, 2) << "one panel a ride";
    EXPECT_EQ(upstairs_tile, 22504);
    EXPECT_EQ(downstairs_elevation, 0);
    EXPECT_EQ(downstairs_tile, 14104);
    // The yard's grid leads out to the world map with the party still at the mill and the clock moved on only
    // by the steps to the grid; the way home is travelled there, with the calendar, as the way out was.
    EXPECT_NE(yard_before, -1);
    EXPECT_GE(yard_time, yard_before);
    EXPECT_LT(yard_time - yard_before, kDay / 24);
    EXPECT_EQ(yard_x / WORLD_SECTION, city_location[SAMPLE_TOWER_TOWN][0]);
    EXPECT_EQ(yard_y / WORLD_SECTION, city_location[SAMPLE_TOWER_TOWN][1]);
    EXPECT_EQ(home_tile, WORLD_ENTRANCE);
    EXPECT_GE(home_time - yard_time, 450 * (kDay / 120));
}

} // namespace
