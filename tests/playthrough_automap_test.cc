// The play-through's leg of the automap: a new game on the sample map, Tab opens the plan with the house the
// player has seen, Escape closes it, and the quit box ends the game.
#include <gtest/gtest.h>

#include <cstring>

#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/color/color.h"
#include "plib/vxw/win.h"
#include "support/playthrough.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int16_t KEY_N = 17;
constexpr int16_t KEY_T = 23;
constexpr int16_t KEY_Q = 20;
constexpr int16_t KEY_Y = 28;
constexpr int16_t KEY_TAB = 43;

int count_color(const unsigned char* buf, int pitch, int x0, int y0, int x1, int y1, int color)
{
    int count = 0;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            count += buf[y * pitch + x] == color ? 1 : 0;
        }
    }
    return count;
}

TEST(PlaythroughAutomap, TabShowsTheSeenHouseOnThePlan)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.key(30, KEY_N).key(80, KEY_T)
        .key(130, KEY_TAB)                  // the automap
        .key(150, Playthrough::KEY_ESCAPE)  // closed
        .key(170, KEY_Q, true).key(180, KEY_Y)
        .key(230, Playthrough::KEY_ESCAPE);

    int walls = -1;
    int player = -1;
    bool closed = false;
    play.observe([&] {
        if (obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0) {
            return;
        }
        int window = win_get_top_win(320, 240);
        if (win_width(window) == 519 && walls == -1) {
            const unsigned char* buf = win_get_buf(window);
            walls = count_color(buf, 519, 49, 6, 452, 410, colorTable[0x3E0]);
            int x = 449 - 2 * (obj_dude->tile % 200);
            int y = 8 + 2 * (obj_dude->tile / 200);
            player = count_color(buf, 519, x - 1, y - 1, x + 2, y + 2, colorTable[0x7C00]);
        }
        if (walls != -1 && vcr_counter == 160) {
            closed = win_width(window) != 519;
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();
    // The house's walls: a dot of two pixels for each seen wall hexagon.
    EXPECT_GT(walls, 2 * 10);
    EXPECT_EQ(player, 5);
    EXPECT_TRUE(closed);
}

} // namespace
