// The long play-through's second half on its own: a new game from the main menu straight into the start map,
// then the half (the world map, the mill's tower and its elevator, home, the automap, the wrist computer's
// rest, the options and the quit), replayed twice to the same world.
#include <gtest/gtest.h>

#include "game/rules/critter.h"
#include "game/screens/worldmap_travel.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/vxw/vcr.h"
#include "support/playthrough.h"
#include "support/playthru_tail.h"
#include "support/playthru_tail_check.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr uint32_t kStart = 130;
constexpr int kWounds = 10;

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
    bool wounded = false;
    EXPECT_TRUE(play.built());
    PlaythruTailStages at = plan_new_game_and_tail(play);
    play.observe([&] { playthru_tail_observe(at, &seen); });
    play.observe([&] {
        if (scrolled_centre != nullptr && vcr_counter == kStart - 5 && obj_dude != nullptr) {
            *scrolled_centre = tile_center_tile;
        }
        // A new game is unhurt: the rest is given wounds to heal, as the first half's fight leaves them.
        if (vcr_counter == at.rest - 5 && !wounded && obj_dude != nullptr) {
            wounded = true;
            critter_adjust_hits(obj_dude, -kWounds);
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
    // The view was off the player when the half began.
    EXPECT_NE(scrolled_centre, -1);
    EXPECT_NE(scrolled_centre, WORLD_ENTRANCE);
    expect_playthru_tail(seen, WORLD_ENTRANCE, true);
    EXPECT_EQ(seen.rest_hp_before, seen.max_hp - kWounds);

    // The same recording again: the same world at the quit.
    ASSERT_FALSE(seen.digest.empty());
    PlaythruTailSeen again = run_tail();
    EXPECT_EQ(again.digest, seen.digest);
}

} // namespace
