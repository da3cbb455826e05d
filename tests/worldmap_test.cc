// The world map and town map screens on the sample data set, driven by injected input and a fake clock:
// entering a town directly, travelling with the calendar running and dropping onto the terrain, the town map's
// entrances, the fog and the party drawn, and leaving when the game quits.
#include "game/screens/worldmap.h"

#include "game/rules/party.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/world/cycle.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/color/color.h"
#include "plib/vxw/win.h"
#include "support/debug_capture.h"
#include "support/fake_clock.h"
#include "support/sample_world.h"
#include "support/shell_game.h"
#include "support/worldmap_writer.h"

#include <cstring>
#include <string>

using namespace drovane;
using namespace drovane::test;

namespace {

class WorldMap : public ShellGame {
protected:
    std::unique_ptr<FakeClock> clock;
    void SetUp() override
    {
        ShellGame::SetUp();
        clock = std::make_unique<FakeClock>(5000);
        ASSERT_EQ(map_load("TEST.MAP"), 0);
        init_world_map();
    }
    void TearDown() override
    {
        KillWorldWin();
        clock.reset();
        ShellGame::TearDown();
    }
    static unsigned char* window_buffer()
    {
        return win_get_buf(win_get_top_win(250, 250));
    }
    // Where a world point is drawn while the view follows the party.
    static int view_x(int x)
    {
        int vx = std::min(std::max(world_xpos - 247, 0), WORLD_WIDTH - 450);
        return x - vx + 22;
    }
    static int view_y(int y)
    {
        int vy = std::min(std::max(world_ypos - 242, 0), WORLD_HEIGHT - 442);
        return y - vy + 21;
    }
};

TEST_F(WorldMap, EnteringTheTownThePartyStandsInLoadsItsEntranceWithoutTheScreen)
{
    DebugCapture log;
    EXPECT_EQ(world_map(WorldMapContext{2, 0, 0}), 0);
    EXPECT_EQ(game_get_global_var(32), wmap_tables()->hotspots[0][0].code);
    EXPECT_EQ(our_town, 0);
    EXPECT_NE(log.text().find("WORLD MAP: Loading map, filename: TEST.MAP, map index#: 1."), std::string::npos)
        << log.text();
    EXPECT_EQ(win_get_top_win(250, 250), display_win) << "no world map window was shown";
}

TEST_F(WorldMap, AQuitRequestOnEntryReturnsAtOnce)
{
    game_user_wants_to_quit = 2;
    EXPECT_EQ(world_map(WorldMapContext{0, 0, 0}), 0);
    EXPECT_EQ(win_get_top_win(250, 250), display_win) << "no world map window was shown";
    game_user_wants_to_quit = 0;
    // The map was saved for leaving; the party the save set aside comes back with the next map.
    EXPECT_EQ(map_load("TEST.MAP"), 0);
}

TEST_F(WorldMap, AScreenThatFailsAfterSavingTheMapGivesThePartyItsScriptsBack)
{
    Object* guard = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->id == WORLD_GUARD_ID) {
            guard = object;
        }
    }
    ASSERT_NE(guard, nullptr);
    ASSERT_EQ(partyMemberAdd(guard), 0);
    // The save for leaving sets the member's script aside; the answer -1 then loads no map.
    EXPECT_EQ(world_map(WorldMapContext{-1, 0, 0}), -1);
    EXPECT_EQ(map_data.name[0], '\0');
    Script* script = nullptr;
    EXPECT_EQ(scr_ptr(guard->sid, &script), 0) << "the member keeps a script";
    EXPECT_EQ(partyMemberRemove(guard), 0) << "the party is not left prepared for a map";
}

TEST_F(WorldMap, ThePartyTravelsWithTheClockAndDropsOntoTheTerrain)
{
    int start = game_time();
    unsigned char unseen = 1;
    unsigned char party = 0;
    unsigned char frame = 0;
    DebugCapture log;
    int result = run([&](InputScript& s) {
        s.then([&] {
            unsigned char* buf = window_buffer();
            // Far south of the party nothing was seen yet; the party's marker stands on its place.
            unseen = buf[(view_y(world_ypos + 300)) * 640 + view_x(world_xpos)];
            party = buf[view_y(world_ypos) * 640 + view_x(world_xpos)];
            frame = buf[5 * 640 + 5];
        });
        // A point 60 pixels east, outside the town.
        s.click(view_x(world_xpos + 60), view_y(world_ypos + 10));
        s.wait_for([] { return world_xpos == 825 + 60; });
        s.idle();
        s.then([&s] { s.click(view_x(world_xpos), view_y(world_ypos)); });
    }, [] { return world_map(WorldMapContext{0, 0, 0}); });
    EXPECT_EQ(result, 0) << log.text();
    EXPECT_EQ(unseen, colorTable[0]);
    EXPECT_EQ(party, WORLD_PARTY_COLOR);
    EXPECT_NE(frame, 0) << "the frame is drawn round the view";
    EXPECT_EQ(world_xpos, 885);
    // Sixty steps of 14400 ticks at least (the sample player's outdoorsman skill sets the rest).
    EXPECT_GT(game_time() - start, 60 * 7200);
    EXPECT_EQ(game_get_global_var(32), 1);
    EXPECT_NE(log.text().find("\nWORLD MAP: Droping out to random terrain area map.\n"), std::string::npos);
    EXPECT_EQ(WorldGrid[1][17], 2) << "the sections passed were revealed";
    EXPECT_TRUE(cycle_is_enabled()) << "colour cycling runs again";
}

TEST_F(WorldMap, AFoundTownOpensItsTownMapAndTheEntranceChosenLoads)
{
    int buttons = -1;
    DebugCapture log;
    int result = run([&](InputScript& s) {
        // The home town's button while the party stands in it: the town map opens.
        s.click(508 + 7, 61 + 7);
        s.idle();
        s.then([&] { buttons = win_get_top_win(140 - 57 + 80, 90 - 6 + 12); });
        s.click(140 - 57 + 81, 90 - 6 + 18);
    }, [] { return world_map(WorldMapContext{0, 0, 0}); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(log.text().find("The tparm is 0\n"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("button total bcount=1\n"), std::string::npos) << "only the first entrance is known";
    EXPECT_EQ(game_get_global_var(32), wmap_tables()->hotspots[0][0].code);
    (void)buttons;
}

TEST_F(WorldMap, TheTownMapRefusesTownsOutsideTheWorld)
{
    for (int town : {12, -1}) {
        WorldMapContext answer = town_map(WorldMapContext{0, static_cast<int16_t>(town), 0});
        EXPECT_EQ(answer.state, -1);
        EXPECT_EQ(answer.entrance, 0);
    }
}

} // namespace
