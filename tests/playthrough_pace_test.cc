// The play-through's walk and run: a new game on the sample map, a click eight rows down walks the player
// there, Home centres the view on the player, and a click back at the entrance with Shift held runs. Each is
// timed by the program's own clock from the first hex stepped onto to the last, in the game loop as a player
// sees it: a walk at about two hexes a second, the run in its own art clearly faster.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "game/base/game_shared.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/vxw/input.h"
#include "plib/vxw/vcr.h"
#include "support/playthrough.h"
#include "support/playthru_input.h"
#include "support/sample_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The walk's goal, eight rows below the entrance, clear of the house, the critters and the grids.
constexpr int kGoal = WORLD_ENTRANCE + 8 * 200;
// The passes of the leg.
constexpr uint32_t kWalk = 200;   // a click on the goal
constexpr uint32_t kHome = 700;   // Home: the view on the player
constexpr uint32_t kRun = 760;    // Shift held, a click on the entrance
constexpr uint32_t kQuit = 1200;

// The player's hexes while one leg lasts: when the first and the last were stepped onto, how many, and the
// animations seen on the way.
struct Leg {
    uint32_t first = 0;
    uint32_t last = 0;
    int hexes = 0;
    std::set<int> anims;

    double pace() const { return last > first ? (hexes - 1) * 1000.0 / (last - first) : 0.0; }
};

TEST(PlaythroughPace, AShiftClickRunsClearlyFasterThanAClickWalks)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    InputPlan& plan = play.plan();
    int x = 0;
    int y = 0;
    play.key(30, REC_KEY_N).key(80, REC_KEY_T);
    playthru_hex_point(kGoal, WORLD_ENTRANCE, &x, &y);
    plan.point(kWalk, x, y).click(kWalk + 4);
    play.key(kHome, REC_KEY_HOME);
    playthru_hex_point(WORLD_ENTRANCE, kGoal, &x, &y);
    plan.hold(kRun, kRun + 20, REC_KEY_LSHIFT).point(kRun + 4, x, y).click(kRun + 8);
    play.key(kQuit, REC_KEY_Q, true).key(kQuit + 10, REC_KEY_Y).key(kQuit + 60, REC_KEY_ESCAPE);

    Leg walk;
    Leg run;
    int tile = -1;
    play.observe([&] {
        if (obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0 || vcr_counter < kWalk) {
            return;
        }
        Leg& leg = vcr_counter < kRun ? walk : run;
        if (tile != -1 && obj_dude->tile != tile) {
            uint32_t now = get_time();
            leg.first = leg.hexes == 0 ? now : leg.first;
            leg.last = now;
            leg.hexes++;
            leg.anims.insert(fid_anim_code(obj_dude->fid));
        }
        tile = obj_dude->tile;
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();

    // Arriving, the player stands: the last hex shows the standing frame.
    walk.anims.erase(0);
    run.anims.erase(0);
    SCOPED_TRACE("walk " + std::to_string(walk.pace()) + " hexes a second, run " + std::to_string(run.pace()));
    // Eight rows down and back, a hex a row.
    EXPECT_EQ(walk.hexes, 8);
    EXPECT_EQ(run.hexes, 8);
    EXPECT_EQ(walk.anims, std::set<int>({1})) << "a click walks";
    EXPECT_EQ(run.anims, std::set<int>({19})) << "a click with Shift held runs";
    // A walk keeps up with a player's expectation, about two hexes a second; a run is half as fast again.
    EXPECT_GE(walk.pace(), 1.7);
    EXPECT_LE(walk.pace(), 2.5);
    EXPECT_GE(run.pace(), 1.5 * walk.pace());
}

} // namespace
