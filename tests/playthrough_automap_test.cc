// The play-through's legs of the automap and the wrist computer: a new game on the sample map, Tab opens the
// plan with the house the player has seen; 'p' opens the wrist computer, whose status page leads to the data
// disk, read over two pages; wounded, the player rests until healed on the alarm page while the calendar moves
// on; the quit box ends the game.
#include <gtest/gtest.h>

#include <cstring>

#include "game/rules/critter.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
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
constexpr int16_t KEY_P = 19;
constexpr int16_t KEY_PAGE_DOWN = 78;
constexpr int kHour = 36000;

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

TEST(PlaythroughAutomap, TheWristComputerReadsTheDataDiskAndRestsUntilHealed)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.key(30, KEY_N).key(80, KEY_T).key(130, KEY_P);
    play.plan().point(140, 60, 348).click(142);                  // STATUS
    // The data disk's title: the page's first hot line, its third line of 9-pixel rows from y 46.
    play.plan().point(160, 450, 68).click(162);
    play.key(180, KEY_PAGE_DOWN)                                 // its second page
        .key(200, Playthrough::KEY_ESCAPE)
        .key(220, KEY_P);
    play.plan().point(230, 137, 25).click(232);                  // the alarm clock
    // Rest until healed: the thirteenth choice, on line 29 of the page.
    play.plan().point(250, 300, 311).click(252);
    play.key(1000, Playthrough::KEY_ESCAPE)
        .key(1020, KEY_Q, true).key(1030, KEY_Y)
        .key(1080, Playthrough::KEY_ESCAPE);

    int status_text = -1;
    int disk_text = -1;
    int wounded_at = -1;
    int healed_hours = -1;
    bool healed = false;
    play.observe([&] {
        if (obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0) {
            return;
        }
        int window = win_get_top_win(320, 240);
        if (win_width(window) == 640 && win_height(window) == 480) {
            const unsigned char* buf = win_get_buf(window);
            int green = count_color(buf, 640, 254, 82, 628, 430, colorTable[0x3E0]);
            if (vcr_counter == 155) {
                status_text = green;
            }
            if (vcr_counter == 175) {
                disk_text = green;
            }
        }
        // The fight's wounds. The start map counts as a town where no one rests beside critters of another
        // team, so the sample's critters are made the player's friends.
        if (vcr_counter == 210 && wounded_at == -1) {
            critter_adjust_hits(obj_dude, -3 * stat_level(obj_dude, STAT_HEALING_RATE));
            wounded_at = game_time();
            for (int t = 0; t < 40000; t++) {
                for (ObjectListNode* node = obj_list_at(t); node != nullptr; node = node->next) {
                    if ((node->object->pid >> 24) == 1) {
                        node->object->data.critter.combat.team = obj_dude->data.critter.combat.team;
                    }
                }
            }
        }
        if (wounded_at != -1 && !healed
            && critter_get_hits(obj_dude) == stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS)) {
            healed = true;
        }
        if (vcr_counter == 990 && healed_hours == -1 && wounded_at != -1) {
            healed_hours = (game_time() - wounded_at) / kHour;
        }
    });
    EXPECT_EQ(play.run(40000), 0);
    EXPECT_FALSE(play.overran()) << play.waits();
    // The data disk's page is full of lines where the status page lists two locations.
    EXPECT_GT(status_text, 0);
    EXPECT_GT(disk_text, 3 * status_text);
    EXPECT_TRUE(healed);
    // Nine hours heal the three rates lost; a last step of three hours begins at full health.
    EXPECT_EQ(healed_hours, 12);
}

} // namespace
