// The story's end on the start map, played from a new game: the one hexagon that ends it lies behind the house
// under a sigil. No way the game finds between the places a new player goes to crosses it, walks there
// through the game never end the story, and a walk onto the sigil does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/game_shared.h"
#include "game/rules/protinst.h"
#include "game/shell/display.h"
#include "game/shell/endgame.h"
#include "game/shell/game_main.h"
#include "game/screens/inventry_local.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/tile.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/playthrough.h"
#include "support/playthru_input.h"
#include "support/sample_look.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"

using namespace drovane;
using namespace drovane::test;
using sample::SAMPLE_TOWER_GRID;
using sample::SAMPLE_WORLD_GRID;

namespace {

constexpr int16_t REC_KEY_UP = 82;
// The map's view: the screen above the interface bar.
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 380;
constexpr uint32_t kClick = 150;
constexpr uint32_t kSettled = 1100;  // a walk across the start view is over, with time to spare

// Frames of the end-game slideshow drawn so far.
int slideshow_frames = 0;
const EndgameTestHooks kCountFrames = {[] { slideshow_frames++; }};

bool in_map(const char* name)
{
    return obj_dude != nullptr && std::strcmp(map_data.name, name) == 0;
}

// The view's centre after the arrow keys scroll it `right` and `up` times from `centre`, as the map's scroll
// moves it: a hexagon's width or the height of two rows a key.
int scrolled_centre(int centre, int right, int up)
{
    tile_geometry_init(100, 100, 200, 200);
    for (int step = 0; step < right + up; step++) {
        tile_set_reference(centre, kViewWidth, kViewHeight);
        int x = 0;
        int y = 0;
        tile_coord(centre, &x, &y, 0);
        centre = step < right ? tile_num(x + 16 + 32, y + 8, 0) : tile_num(x + 16, y + 8 - 24, 0);
    }
    return centre;
}

struct Place {
    const char* name;
    int tile;
};

// The places a new player goes to, and open ground south and north of the house, where a player who looked
// round first sets out from towards them.
const Place kPlaces[] = {
    {"the entrance", WORLD_ENTRANCE},
    {"the door", WORLD_DOOR_TILE},
    {"the chest", LOOK_CHEST_TILE},
    {"the guard", WORLD_GUARD_TILE},
    {"the raider", WORLD_RAIDER_TILE},
    {"the sword", WORLD_LAMP_TILE},
    {"the tower's grid", SAMPLE_TOWER_GRID},
    {"the tower's second grid", SAMPLE_TOWER_GRID + 1},
    {"the world's grid", SAMPLE_WORLD_GRID},
    {"the world's second grid", SAMPLE_WORLD_GRID + 1},
    {"the ground south of the house", 112 * 200 + 96},
    {"the ground north of the house", 90 * 200 + 86},
};

// The tiles of the way the game's path finder picks for the player from one tile to another, the goal
// included; empty when it finds none.
std::vector<int> way(int from, int to)
{
    uint8_t directions[PATH_MAX_STEPS];
    int steps = make_path(obj_dude, from, to, directions, 0);
    std::vector<int> tiles;
    int tile = from;
    for (int i = 0; i < steps; i++) {
        tile = tile_num_in_direction(tile, directions[i], 1);
        tiles.push_back(tile);
    }
    return tiles;
}

// In a new game, the ways from every place to every other: each is found, and none crosses the end of the
// story, which a way from the entrance does reach.
TEST(PlaythroughEnding, NoWayBetweenThePlacesCrossesTheEnd)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.key(30, REC_KEY_N).key(80, REC_KEY_T);
    play.key(kClick + 20, REC_KEY_Q, true).key(kClick + 30, REC_KEY_Y).key(kClick + 80, Playthrough::KEY_ESCAPE);
    int checked = 0;
    std::vector<std::string> missing;
    std::vector<std::string> crossing;
    int to_end = 0;
    play.observe([&] {
        if (vcr_counter != kClick || !in_map("S13ENT.MAP") || checked != 0) {
            return;
        }
        for (const Place& from : kPlaces) {
            for (const Place& to : kPlaces) {
                if (from.tile == to.tile) {
                    continue;
                }
                checked++;
                std::vector<int> tiles = way(from.tile, to.tile);
                std::string leg = std::string(from.name) + " to " + to.name;
                if (tiles.empty()) {
                    missing.push_back(leg);
                }
                for (int tile : tiles) {
                    if (tile == sample::SAMPLE_ENDGAME_TILE) {
                        crossing.push_back(leg);
                    }
                }
            }
        }
        std::vector<int> tiles = way(WORLD_ENTRANCE, sample::SAMPLE_ENDGAME_TILE);
        to_end = tiles.empty() || tiles.back() != sample::SAMPLE_ENDGAME_TILE ? 0 : static_cast<int>(tiles.size());
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_EQ(checked, static_cast<int>(std::size(kPlaces) * (std::size(kPlaces) - 1)));
    EXPECT_TRUE(missing.empty()) << missing.front();
    EXPECT_TRUE(crossing.empty()) << crossing.front();
    EXPECT_GT(to_end, 0);
}

struct Leg {
    const char* what;
    int tile;
    int rise;      // pixels above the hexagon's centre where the pointer goes
    bool command;  // a use in command mode, or a walk in move mode
    const char* leaves_for;  // the map a walk onto a grid leads to ("" for the world map), null for none
};

// From a new game the player walks to each place by the way the game picks, clicked as a player clicks:
// the story never ends on the way, and each walk gets where it went. The last leg comes to the chest from the
// ground south of the house.
TEST(PlaythroughEnding, WalksToThePlacesNeverEndTheStory)
{
    const Leg legs[] = {
        {"the door, used", WORLD_DOOR_TILE, 30, true, nullptr},
        {"the chest, used", LOOK_CHEST_TILE, 8, true, nullptr},
        {"beside the guard", WORLD_GUARD_TILE, 0, false, nullptr},
        {"beside the raider", WORLD_RAIDER_TILE, 0, false, nullptr},
        {"the tower's grid", SAMPLE_TOWER_GRID, 0, false, "TOWER.MAP"},
        {"the world's grid", SAMPLE_WORLD_GRID, 0, false, ""},
        {"south of the house, then the chest, used", LOOK_CHEST_TILE, 8, true, nullptr},
    };
    const int south = kPlaces[10].tile;
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.what);
        const bool via_south = &leg == &legs[std::size(legs) - 1];
        const uint32_t at = via_south ? kSettled : kClick;
        const uint32_t settled = at + kSettled - kClick;
        Playthrough play;
        ASSERT_TRUE(play.built());
        int x = 0;
        int y = 0;
        play.key(30, REC_KEY_N).key(80, REC_KEY_T);
        if (via_south) {
            playthru_hex_point(south, WORLD_ENTRANCE, &x, &y);
            play.plan().point(kClick, x, y).click(kClick + 4);
        }
        playthru_hex_point(leg.tile, WORLD_ENTRANCE, &x, &y);
        if (leg.command) {
            play.plan().click(at, true).point(at + 6, x, y - leg.rise).click(at + 10);
        } else {
            play.plan().point(at, x, y - leg.rise).click(at + 4);
        }
        // The chest's loot screen, when the use opened it, is closed before the quit.
        play.key(settled - 50, REC_KEY_ESCAPE);
        play.key(settled + 100, REC_KEY_Q, true).key(settled + 110, REC_KEY_Y)
            .key(settled + 160, Playthrough::KEY_ESCAPE);
        slideshow_frames = 0;
        endgame_set_test_hooks(&kCountFrames);
        bool on_end = false;
        bool went_south = false;
        int stood = -1;
        bool door_open = false;
        bool looted = false;
        std::string left_for = "S13ENT.MAP";
        int map_window = -1;
        play.observe([&] {
            if (obj_dude == nullptr || vcr_counter < kClick || vcr_counter >= settled + 100) {
                return;
            }
            if (!in_map("S13ENT.MAP")) {
                // A grid to another map loads it; one to the world opens the world map over the map.
                left_for = map_data.name;
                return;
            }
            // The world map is a window of the screen's width over the map's.
            int top = win_get_top_win(320, 240);
            if (map_window == -1) {
                map_window = top;
            } else if (top != map_window && win_width(top) == 640) {
                left_for = "";
            }
            on_end = on_end || obj_dude->tile == sample::SAMPLE_ENDGAME_TILE;
            went_south = went_south || obj_dude->tile == south;
            looted = looted || i_wid != -1;
            if (vcr_counter == settled - 60) {
                stood = obj_dude->tile;
                Object* door = find_map_object(WORLD_DOOR_ID);
                door_open = door != nullptr && obj_is_open(door);
            }
        });
        EXPECT_EQ(play.run(), 0);
        endgame_set_test_hooks(nullptr);
        EXPECT_FALSE(play.overran()) << play.waits();
        EXPECT_FALSE(on_end);
        EXPECT_EQ(slideshow_frames, 0);
        EXPECT_EQ(went_south, via_south);
        if (leg.leaves_for != nullptr) {
            EXPECT_EQ(left_for, leg.leaves_for);
            continue;
        }
        EXPECT_EQ(left_for, "S13ENT.MAP");
        EXPECT_EQ(tile_dist(stood, leg.tile), 1) << stood;
        EXPECT_EQ(door_open, leg.tile == WORLD_DOOR_TILE);
        EXPECT_EQ(looted, leg.tile == LOOK_CHEST_TILE);
    }
}

std::vector<std::string> printed;

// From a new game the view is scrolled past the house: the sigil is drawn there, the arrow resting on it
// names it, and the player walks onto it. The story ends there, with the slideshow, and the game goes back to
// the main menu.
TEST(PlaythroughEnding, AWalkOntoTheSigilEndsTheStory)
{
    constexpr int kRight = 14;
    constexpr int kUp = 4;
    constexpr uint32_t kShot = 190;
    constexpr uint32_t kRest = 200;
    constexpr uint32_t kAtSigil = 300;
    constexpr uint32_t kMenu = 4000;
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.key(30, REC_KEY_N).key(80, REC_KEY_T);
    for (int i = 0; i < kRight + kUp; i++) {
        play.key(100 + 4 * i, i < kRight ? REC_KEY_RIGHT : REC_KEY_UP);
    }
    int x = 0;
    int y = 0;
    const int centre = scrolled_centre(WORLD_ENTRANCE, kRight, kUp);
    playthru_hex_point(sample::SAMPLE_ENDGAME_TILE, centre, &x, &y);
    play.key(kShot, LOOK_KEY_F12);
    // Command mode to rest the pointer on it, which looks at it; move mode again for the walk.
    play.plan().click(kRest, true).point(kRest + 6, x, y).click(kAtSigil - 10, true).click(kAtSigil);
    play.key(kMenu, Playthrough::KEY_ESCAPE);
    slideshow_frames = 0;
    endgame_set_test_hooks(&kCountFrames);
    printed.clear();
    display_set_print_hook([](const char* text) { printed.emplace_back(text); });
    int view_centre = -1;
    int ending_tile = -1;
    bool ended_before_click = false;
    bool menu = false;
    play.observe([&] {
        if (vcr_counter == kShot - 5 && in_map("S13ENT.MAP")) {
            view_centre = tile_center_tile;
        }
        if (slideshow_frames > 0 && ending_tile == -1) {
            ending_tile = obj_dude != nullptr ? obj_dude->tile : -2;
            ended_before_click = vcr_counter < kAtSigil;
        }
        menu = menu || (ending_tile != -1 && vcr_counter < kMenu && in_main_menu);
    });
    EXPECT_EQ(play.run(), 0);
    endgame_set_test_hooks(nullptr);
    display_set_print_hook(nullptr);
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_EQ(view_centre, centre);

    // The sigil on the map: its ring's violet glow fills its hexagon.
    const std::vector<uint8_t> shot = read_file(play.dir().join("scr00000.bmp"));
    ASSERT_EQ(shot.size(), 1078u + 640 * 480);
    int glow = 0;
    for (int row = y - 8; row < y + 8; row++) {
        const uint8_t* line = shot.data() + 1078 + (479 - row) * 640;
        glow += count_color(line, 640, x - 16, 0, x + 16, 1, sample::cube(4, 3, 5));
        glow += count_color(line, 640, x - 16, 0, x + 16, 1, sample::cube(2, 1, 4));
    }
    EXPECT_GT(glow, 32 * 16 / 4);
    if (const char* shots = std::getenv("DROVANE_SHOTS"); shots != nullptr) {
        std::rename(play.dir().join("scr00000.bmp").c_str(), (std::string(shots) + "/road-end.bmp").c_str());
    }

    EXPECT_NE(std::find(printed.begin(), printed.end(), "You see: Road's end."), printed.end());
    EXPECT_EQ(ending_tile, sample::SAMPLE_ENDGAME_TILE);
    EXPECT_FALSE(ended_before_click);
    EXPECT_TRUE(menu);
}

} // namespace
