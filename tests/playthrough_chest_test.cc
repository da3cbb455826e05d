// The start map's chest as furniture, played with the pointer from the entrance, across the map: the door
// beside it used, the chest itself used, and a walk to its hexagon. Nobody walks onto the chest or ends a walk
// on it; each walk ends beside its goal. Opened from a new game, the chest's loot screen is the README's
// picture (with DROVANE_SHOTS naming a directory, kept there as loot.bmp).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/base/game_shared.h"
#include "game/base/game_vars.h"
#include "game/rules/protinst.h"
#include "game/screens/inventry_local.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/dialog_sample.h"
#include "support/playthrough.h"
#include "support/playthru_input.h"
#include "support/sample_look.h"
#include "support/sample_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr uint32_t kClick = 150;
constexpr uint32_t kSettled = 1100;  // every walk of the leg is over, with time to spare
constexpr uint32_t kQuit = 1200;

struct Approach {
    const char* what;
    int tile;
    int rise;      // pixels above the hexagon's centre where the pointer goes
    bool command;  // a use in command mode, or a walk in move mode
};

TEST(PlaythroughChest, NobodyStandsOnTheChestWhateverTheWalkIsFor)
{
    const Approach cases[] = {
        {"the door, used", WORLD_DOOR_TILE, 30, true},
        {"the chest, used", LOOK_CHEST_TILE, 8, true},
        {"the chest's hexagon, walked to", LOOK_CHEST_TILE, 0, false},
    };
    for (const Approach& c : cases) {
        SCOPED_TRACE(c.what);
        Playthrough play;
        ASSERT_TRUE(play.built());
        int x = 0;
        int y = 0;
        playthru_hex_point(c.tile, WORLD_ENTRANCE, &x, &y);
        play.key(30, REC_KEY_N).key(80, REC_KEY_T);
        if (c.command) {
            play.plan().click(kClick, true).point(kClick + 6, x, y - c.rise).click(kClick + 10);
        } else {
            play.plan().point(kClick, x, y - c.rise).click(kClick + 4);
        }
        // The chest's loot screen, when the use opened it, is closed before the quit.
        play.key(kSettled - 50, REC_KEY_ESCAPE);
        play.key(kQuit, REC_KEY_Q, true).key(kQuit + 10, REC_KEY_Y).key(kQuit + 60, REC_KEY_ESCAPE);

        bool on_chest = false;
        bool moved = false;
        int settled = -1;
        bool door_open = false;
        bool looted = false;
        play.observe([&] {
            if (obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0 || game_user_wants_to_quit != 0
                || vcr_counter < kClick) {
                return;
            }
            on_chest = on_chest || obj_dude->tile == LOOK_CHEST_TILE;
            moved = moved || obj_dude->tile != WORLD_ENTRANCE;
            looted = looted || i_wid != -1;
            if (vcr_counter >= kSettled && vcr_counter < kQuit && settled == -1) {
                settled = obj_dude->tile;
                Object* door = find_map_object(WORLD_DOOR_ID);
                door_open = door != nullptr && obj_is_open(door);
            }
        });
        EXPECT_EQ(play.run(), 0);
        EXPECT_TRUE(moved);
        EXPECT_FALSE(on_chest);
        EXPECT_NE(settled, LOOK_CHEST_TILE);
        EXPECT_EQ(tile_dist(settled, c.tile), 1) << settled;
        if (c.tile == WORLD_DOOR_TILE) {
            EXPECT_TRUE(door_open);
        } else if (c.command) {
            EXPECT_TRUE(looted);
        }
    }
}

// The wrist computer's quests of the home town are open in a new game (a global of 1: listed, not struck) and
// the chest's is struck (2) once the chest is opened; the guard's stays open, as nobody talked to him. The
// loot screen's screenshot is taken as the player first sees it: the player's list empty, the chest's holding
// all it was filled with.
TEST(PlaythroughChest, OpeningTheChestStrikesItsQuestAlone)
{
    constexpr uint32_t kShot = kSettled - 80;
    Playthrough play;
    ASSERT_TRUE(play.built());
    int x = 0;
    int y = 0;
    playthru_hex_point(LOOK_CHEST_TILE, WORLD_ENTRANCE, &x, &y);
    play.key(30, REC_KEY_N).key(80, REC_KEY_T);
    play.plan().click(kClick, true).point(kClick + 6, x, y - 8).click(kClick + 10);
    play.key(kShot, LOOK_KEY_F12);
    play.key(kSettled - 50, REC_KEY_ESCAPE);
    play.key(kQuit, REC_KEY_Q, true).key(kQuit + 10, REC_KEY_Y).key(kQuit + 60, REC_KEY_ESCAPE);
    Rect window{};
    int shot_player_items = -1;
    int shot_chest_items = -1;
    int chest_at_start = -1;
    int guard_at_start = -1;
    int chest_after = -1;
    int guard_after = -1;
    bool looted = false;
    play.observe([&] {
        if (obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0 || game_user_wants_to_quit != 0) {
            return;
        }
        if (chest_at_start == -1) {
            chest_at_start = game_get_global_var(WORLD_CHEST_QUEST_VAR);
            guard_at_start = game_get_global_var(DIALOG_GUARD_QUEST_VAR);
        }
        looted = looted || i_wid != -1;
        if (vcr_counter == kShot - 5 && i_wid != -1) {
            shot_player_items = pud->length;
            shot_chest_items = target_pud->length;
            win_get_rect(i_wid, &window);
        }
        if (vcr_counter >= kSettled && vcr_counter < kQuit) {
            chest_after = game_get_global_var(WORLD_CHEST_QUEST_VAR);
            guard_after = game_get_global_var(DIALOG_GUARD_QUEST_VAR);
        }
    });
    EXPECT_EQ(play.run(), 0);
    ASSERT_TRUE(looted);
    EXPECT_EQ(shot_player_items, 0);
    EXPECT_EQ(shot_chest_items, static_cast<int>(sample_chest_items().size()));
    // The picture shows both figures, the player's and the chest's, each in its box (60 x 100 from (176, 37)
    // and (297, 37) of the window): more colours there than the empty box's.
    const std::string shot = play.dir().join("scr00000.bmp");
    const std::vector<uint8_t> picture = read_file(shot);
    ASSERT_EQ(picture.size(), 1078u + 640 * 480);
    for (int box_x : {176, 297}) {
        std::set<uint8_t> colours;
        for (int y = window.top + 37; y < window.top + 137; y++) {
            const uint8_t* row = picture.data() + 1078 + (479 - y) * 640 + window.left + box_x;
            colours.insert(row, row + 60);
        }
        EXPECT_GT(colours.size(), 4u) << box_x;
    }
    if (const char* shots = std::getenv("DROVANE_SHOTS"); shots != nullptr) {
        std::rename(shot.c_str(), (std::string(shots) + "/loot.bmp").c_str());
    }
    EXPECT_EQ(chest_at_start, 1);
    EXPECT_EQ(guard_at_start, 1);
    EXPECT_EQ(chest_after, 2);
    EXPECT_EQ(guard_after, 1);
}

} // namespace
