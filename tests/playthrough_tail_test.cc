// The long play-through's second half on its own: a new game from the main menu straight into the start map,
// then the half (the world map, the mill's tower and its elevator, home, the automap, the wrist computer's
// rest, the options and the quit), replayed twice to the same world.
#include <gtest/gtest.h>

#include "game/screens/worldmap_data.h"
#include "game/screens/worldmap_travel.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/vxw/vcr.h"
#include "support/playthrough.h"
#include "support/playthru_tail.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kDay = 864000;
constexpr int kHour = 36000;
constexpr uint32_t kStart = 130;

// A new game: N in the main menu, T takes the first character; the player stands on the start map's entrance,
// and the view is scrolled off it so that the half has to find it again.
PlaythruTailStages plan_new_game_and_tail(Playthrough& play)
{
    play.key(30, REC_KEY_N).key(80, REC_KEY_T).key(110, REC_KEY_RIGHT).key(115, REC_KEY_RIGHT);
    return playthru_tail(play.plan(), kStart, WORLD_ENTRANCE);
}

PlaythruTailSeen run_tail(int* scrolled_centre = nullptr)
{
    wmap_set_test_hooks(playthru_tail_hooks());
    Playthrough play;
    PlaythruTailSeen seen;
    EXPECT_TRUE(play.built());
    PlaythruTailStages at = plan_new_game_and_tail(play);
    play.observe([&] { playthru_tail_observe(at, &seen); });
    play.observe([&] {
        if (scrolled_centre != nullptr && vcr_counter == kStart - 5 && obj_dude != nullptr) {
            *scrolled_centre = tile_center_tile;
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();
    wmap_set_test_hooks(nullptr);
    return seen;
}

TEST(PlaythroughTail, WorldMapTownElevatorHomeAutomapRestOptionsAndQuitTwiceAlike)
{
    int scrolled_centre = -1;
    PlaythruTailSeen seen = run_tail(&scrolled_centre);

    // Home put the view back on the player.
    EXPECT_NE(scrolled_centre, -1);
    EXPECT_NE(scrolled_centre, WORLD_ENTRANCE);
    EXPECT_EQ(seen.centred_tile, WORLD_ENTRANCE);
    EXPECT_EQ(seen.player_tile, WORLD_ENTRANCE);

    // The world map with its frame and the party's marker; nine sections south to the mill, at least 450
    // steps of a day's 120 at most.
    EXPECT_GT(seen.world_party, 25 * 13 / 2);
    EXPECT_NE(seen.world_frame, 0);
    ASSERT_NE(seen.travel_start, -1);
    EXPECT_GE(seen.arrival_time - seen.travel_start, 450 * (kDay / 120));
    EXPECT_EQ(seen.mill_column, city_location[sample::SAMPLE_TOWER_TOWN][0]);
    EXPECT_GT(seen.town_marker, 0);

    // The tower and its elevator: up to the second floor's arrival hex, down to the first's.
    EXPECT_EQ(seen.tower_tile, sample::SAMPLE_TOWER_ENTRANCE);
    EXPECT_EQ(seen.tower_elevation, 0);
    EXPECT_GT(seen.panel_car, 0);
    EXPECT_EQ(seen.upstairs_elevation, 1);
    EXPECT_EQ(seen.upstairs_tile, TAIL_UPSTAIRS_TILE);
    EXPECT_EQ(seen.downstairs_elevation, 0);
    EXPECT_EQ(seen.downstairs_tile, TAIL_DOWNSTAIRS_TILE);

    // Home across the world with the clock.
    EXPECT_EQ(seen.home_tile, WORLD_ENTRANCE);
    EXPECT_GT(seen.home_time, seen.arrival_time + kDay);

    // The automap shows the house's walls and the player's dot, and Escape closes it.
    EXPECT_GT(seen.automap_walls, 2 * 10);
    EXPECT_EQ(seen.automap_player, 5);
    EXPECT_TRUE(seen.automap_closed);

    // Downstairs in the tower, the wrist computer's alarm page lists the rests; three hours rested there: the
    // clock moved on by them and the device stayed open.
    EXPECT_GT(seen.alarm_text, 13 * 20);
    ASSERT_NE(seen.rest_before, -1);
    EXPECT_GE(seen.rest_after - seen.rest_before, TAIL_REST_HOURS * kHour);
    EXPECT_LT(seen.rest_after - seen.rest_before, TAIL_REST_HOURS * kHour + kHour / 60);
    EXPECT_NE(seen.clock_after, seen.clock_before);
    EXPECT_TRUE(seen.wrist_open_after_rest);

    // At home the status page, and the alarm clock's box: no rest beside the guard.
    EXPECT_GT(seen.status_text, 0);
    EXPECT_TRUE(seen.rest_refused);

    // The options menu and its preferences: the difficulty knob stepped up.
    EXPECT_TRUE(seen.options_menu);
    EXPECT_TRUE(seen.preferences);
    EXPECT_EQ(seen.difficulty_before, 1);
    EXPECT_EQ(seen.difficulty_after, 2);

    // The quit box, then the main menu.
    EXPECT_TRUE(seen.quit_box);
    EXPECT_TRUE(seen.menu_after_quit);

    // The same recording again: the same world at the quit.
    ASSERT_FALSE(seen.digest.empty());
    PlaythruTailSeen again = run_tail();
    EXPECT_EQ(again.digest, seen.digest);
}

} // namespace
