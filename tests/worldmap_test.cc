// The world map and town map screens on the sample data set, driven by injected input and a fake clock:
// entering a town directly, travelling with the calendar running and dropping onto the terrain, the town map's
// entrances, the fog and the party drawn, and leaving when the game quits.
#include "game/screens/worldmap.h"
#include "game/base/game_shared.h"
#include "game/screens/worldmap_data.h"
#include "game/screens/worldmap_local.h"
#include "game/screens/worldmap_travel.h"

#include "game/rules/critter.h"
#include "game/rules/inven.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/party.h"
#include "game/rules/protinst.h"
#include "game/world/anim.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/shell/gmouse.h"
#include "game/shell/loadsave.h"
#include "game/sound/moviefx.h"
#include "game/world/cycle.h"
#include "game/world/map.h"
#include "game/world/tile.h"
#include "platform.h"
#include "plib/db/db.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/text.h"
#include "game/world/object.h"
#include "plib/color/color.h"
#include "plib/vxw/win.h"
#include "support/box_text.h"
#include "support/day_event_watch.h"
#include "support/debug_capture.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/screen_shot.h"
#include "support/scratch.h"
#include "support/fake_clock.h"
#include "support/proto_writer.h"
#include "sample_data/sample_draw.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"
#include "support/world_sample.h"
#include "support/shell_game.h"
#include "support/worldmap_game.h"
#include "support/worldmap_writer.h"
#include "support/object_place.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

class WorldMap : public WorldMapGame {
protected:
    // Ends the screen at the end of the frame, as the game loop's quit request does.
    static void leave(InputScript& s)
    {
        s.then([] { game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU; });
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
    EXPECT_NE(log.text().find("WORLD MAP: Loading map, filename: S13ENT.MAP, map index#: 1."), std::string::npos)
        << log.text();
    EXPECT_EQ(win_get_top_win(250, 250), display_win) << "no world map window was shown";
}

// Refused tables of the world: the exit to the world map says so in a box naming the file, and the party stays on
// its map, which is neither saved nor left.
TEST_F(WorldMap, RefusedTablesAreNamedInABoxAndThePartyStays)
{
    ASSERT_TRUE(write_file("data/data/worldmap.dat", std::vector<uint8_t>(64, 0xA5)));
    ASSERT_EQ(db_reset_hash_tables(), 0);
    wmap_tables_reset();
    bool shown = false;
    int result = 0;
    {
        InputScript s(driver);
        s.idle().then([&] {
            shown = box_shows(win_get_top_win(320, 240), "Could not load WORLDMAP.DAT!",
                colorTable[0x7E48]);
        }).code(KEY_CODE_ESCAPE);
        result = world_map(WorldMapContext{0, 0, 0});
        EXPECT_EQ(s.overruns(), 0);
    }
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(shown);
    EXPECT_STREQ(map_data.name, "TEST.MAP");
    EXPECT_FALSE(std::filesystem::exists("data/MAPS/TEST.SAV"));
    EXPECT_EQ(game_user_wants_to_quit, 0);
    std::filesystem::remove("data/data/worldmap.dat");
    ASSERT_EQ(db_reset_hash_tables(), 0);
    wmap_tables_reset();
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

// A game ended while the world map had the party set aside (its scripts copied for the next map) leaves no
// copy behind: the next game in the same process starts and ends with the blocks a plain game leaves.
TEST_F(WorldMap, AGameQuitFromTheWorldMapLeavesNothingToTheNextGame)
{
    // Each game as the fixture starts and ends one.
    auto next_game = [this] {
        moviefx_forget();
        ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
        ASSERT_EQ(map_load("TEST.MAP"), 0);
        init_world_map();
    };
    auto end_game = [] {
        KillWorldWin();
        game_exit();
        text_remove_manager(100);
    };
    end_game();
    next_game();
    end_game();
    const int plain = mem_get_stats().num_blocks;

    next_game();
    game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU;
    ASSERT_EQ(world_map(WorldMapContext{0, 0, 0}), 0);
    ASSERT_EQ(map_data.name[0], '\0') << "the world map did not leave the map: the test shows less than it should";
    game_user_wants_to_quit = 0;
    end_game();
    next_game();
    end_game();
    EXPECT_EQ(mem_get_stats().num_blocks, plain);
    next_game();
}

TEST_F(WorldMap, AScreenThatFailsAfterSavingTheMapGivesThePartyItsScriptsBack)
{
    // The guard stands on the start map as the data set has it, whatever an earlier test left in the data; the
    // encounters' map is open country.
    ASSERT_TRUE(KeptGame::fresh_data());
    ASSERT_EQ(map_load("S13ENT.MAP"), 0);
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
        keep_shot(s, "worldmap", false);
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

// A game saved two hours before the clock's end and loaded again travels on the world map: the trip arrives, the
// clock stays at its end, and no day event runs again and again at the stopped clock (support/day_event_watch.h
// holds them so that a wrapping queue fails instead of hanging). The dice keep encounters away.
TEST_F(WorldMap, AGameLoadedTwoHoursBeforeTheClocksEndTravelsToItsPointAndTheClockStaysAtItsEnd)
{
    static const WorldTravelTestHooks hooks = {[](int, int high) { return high; }, nullptr, nullptr};
    wmap_set_test_hooks(&hooks);
    struct Restore {
        ~Restore()
        {
            wmap_set_test_hooks(nullptr);
            // No slot or map copy left for a later test.
            EXPECT_TRUE(KeptGame::fresh_data());
        }
    } restore;
    DayEventWatch watch;
    // A game on the start map, whatever map an earlier test left.
    ASSERT_EQ(map_load("S13ENT.MAP"), 0);
    // The day events as a game that reached this time holds them, not the start's midnight long past.
    set_game_time(GAME_TIME_END - 2 * 36000);
    queue_clear_type(EVENT_TYPE_GAME_TIME, nullptr);
    queue_clear_type(EVENT_TYPE_MAP_UPDATE, nullptr);
    ASSERT_EQ(gtime_q_add(), 0);
    slot_cursor = 0;
    std::snprintf(LSData[0].description, sizeof(LSData[0].description), "%s", "The clock's end");
    ASSERT_EQ(SaveSlot(), 0);
    ASSERT_EQ(LoadSlot(0), 0);
    ASSERT_EQ(game_time(), GAME_TIME_END - 2 * 36000);
    const int from = world_xpos;
    DebugCapture log;
    int result = run([&](InputScript& s) {
        s.idle();
        s.click(view_x(world_xpos + 60), view_y(world_ypos));
        s.wait_for([from] { return world_xpos == from + 60; });
        s.idle();
        s.then([&s] { s.click(view_x(world_xpos), view_y(world_ypos)); });
    }, [] { return world_map(WorldMapContext{0, 0, 0}); });
    EXPECT_EQ(result, 0) << log.text();
    EXPECT_EQ(world_xpos, from + 60);
    EXPECT_EQ(game_time(), GAME_TIME_END);
    EXPECT_TRUE(watch.midnights.empty());
    EXPECT_LE(watch.most_runs_at_one_clock, 1);
    EXPECT_NE(log.text().find("\nWORLD MAP: Droping out to random terrain area map.\n"), std::string::npos);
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

// On a slow frame the pointer's whole move from the button that opened the town map onto an entrance's plate
// comes in the pass that reads the press: the button it left is still the hovered one, and the click enters.
TEST_F(WorldMap, APlateClickedAsThePointerArrivesFromTheOpeningButtonEnters)
{
    struct Case {
        const char* name;
        int x;
        int y;
    };
    const Case cases[] = {
        {"the home town's button", 508 + 7, 61 + 7},
        {"TOWN MAP", 520 + 7, 439 + 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugCapture log;
        int result = run([&](InputScript& s) {
            s.click(c.x, c.y);
            s.idle();
            s.then([&s] {
                mouse_set_position(140 - 57 + 81, 90 - 6 + 18);
                s.driver().mouse_left(true);
            });
            s.press(false);
            s.idle();
            s.idle();
            // A lost click would leave the town map open: it takes no Escape.
            leave(s);
        }, [] { return world_map(WorldMapContext{0, 0, 0}); });
        EXPECT_EQ(result, 0);
        EXPECT_NE(log.text().find("The tparm is 0\n"), std::string::npos) << "the click entered";
    }
}

// The town map opened from the world map names the town last entered; an entrance chosen there while the party
// stands elsewhere sets the party off to that town, with the world map closed for the town map meanwhile.
TEST_F(WorldMap, AnEntranceOfATownThePartyIsNotInSetsItOffThere)
{
    int at_choice = 0;
    DebugCapture log;
    int result = run([&](InputScript& s) {
        // Sixty pixels east of home, outside the town.
        s.click(view_x(world_xpos + 60), view_y(world_ypos + 10));
        s.wait_for([] { return world_xpos == 825 + 60; });
        s.idle();
        s.code(WMAP_TOWN_MAP_CODE);
        s.idle();
        s.then([&] { at_choice = world_xpos; });
        s.click(140 - 57 + 81, 90 - 6 + 18);
        s.wait_for([] { return world_xpos < 825 + 50; });
        leave(s);
    }, [] { return world_map(WorldMapContext{0, 0, 0}); });
    EXPECT_EQ(result, 0) << log.text();
    EXPECT_EQ(at_choice, 825 + 60) << "the town map opened where the party stood";
    EXPECT_LT(world_xpos, 825 + 50) << "the party set off home";
    EXPECT_NE(log.text().find("The tparm is 0\n"), std::string::npos) << "the home town's map was shown";
}

// F12 pressed on the keyboard on either screen writes the game's screenshot of that screen into the current
// directory.
TEST_F(WorldMap, F12OnTheWorldMapAndTheTownMapWritesTheScreenshot)
{
    struct Case {
        const char* name;
        std::function<void()> open;
        int leave;  // the code that closes the screen
    };
    const Case cases[] = {
        {"world map", [] { world_map(WorldMapContext{0, 0, 0}); }, 0},
        {"town map", [] { town_map(WorldMapContext{0, 0, 0}); }, 512},
    };
    const char* name = "scr00000.bmp";
    for (const Case& c : cases) {
        std::remove(name);
        std::vector<unsigned char> top;
        std::vector<uint8_t> file;
        run([&](InputScript& s) {
            s.idle().then([&] { driver.key_tap(SDL_SCANCODE_F12); }).idle().idle();
            s.then([&] {
                file = read_file(name);
                unsigned char* buf = window_buffer();
                top.assign(buf, buf + 21 * 640);
            });
            if (c.leave != 0) {
                s.code(c.leave);
            } else {
                leave(s);
            }
        }, [&] {
            c.open();
            return 0;
        });
        game_user_wants_to_quit = 0;
        std::remove(name);
        // An 8-bit picture of the 640 x 480 screen, rows stored bottom up after the header and palette.
        ASSERT_EQ(file.size(), 1078u + 640 * 480) << c.name;
        int same = 0;
        for (int y = 0; y < 21; y++) {
            const uint8_t* row = file.data() + 1078 + (479 - y) * 640;
            same += std::equal(row, row + 640, top.begin() + y * 640) ? 1 : 0;
        }
        EXPECT_EQ(same, 21) << c.name << ": the picture is the screen's top rows";
        KillWorldWin();
    }
    EXPECT_EQ(map_load("TEST.MAP"), 0);
}

TEST_F(WorldMap, TheTownMapRefusesTownsOutsideTheWorld)
{
    for (int town : {12, -1}) {
        WorldMapContext answer = town_map(WorldMapContext{0, static_cast<int16_t>(town), 0});
        EXPECT_EQ(answer.state, -1);
        EXPECT_EQ(answer.entrance, 0);
    }
}

TEST_F(WorldMap, ThePointerOnAScreenEdgeScrollsTheViewOrShowsWhyItCannot)
{
    struct Case {
        int x, y;     // the party
        int mx, my;   // the pointer
        int cursor;
        bool moves;
    };
    // The view starts centred on the party, clamped to the world: (0, 0) for the first case, the world's
    // bottom for the last.
    const Case cases[] = {
        {100, 75, 0, 0, 12, false},        // top-left corner, the view at the world's corner
        {825, 75, 0, 240, 11, true},       // left edge
        {825, 75, 639, 479, 8, true},      // bottom-right corner
        {825, 75, 320, 0, 13, false},      // top edge, the view at the world's top
        {825, 1450, 320, 479, 17, false},  // bottom edge, the view at the world's bottom
    };
    for (const Case& c : cases) {
        world_xpos = old_world_xpos = c.x;
        world_ypos = old_world_ypos = c.y;
        int cursor = -1;
        std::string before;
        std::string after;
        run([&](InputScript& s) {
            s.move(c.mx, c.my).idle();
            s.then([&] { before = view_pixels(); }).idle().idle();
            s.then([&] {
                after = view_pixels();
                cursor = gmouse_get_cursor();
            });
            leave(s);
        }, [] { return world_map(WorldMapContext{0, 0, 0}); });
        game_user_wants_to_quit = 0;
        KillWorldWin();
        EXPECT_EQ(cursor, c.cursor) << c.mx << "," << c.my;
        EXPECT_EQ(after != before, c.moves) << c.mx << "," << c.my;
    }
    // The party the save set aside comes back with a map, as after the game goes on.
    EXPECT_EQ(map_load("TEST.MAP"), 0);
}

TEST_F(WorldMap, ThePointerOnThePartyLabelsItsTownOrTheTerrain)
{
    struct Case {
        int x, y;
        const char* label;
    };
    // The ridge (town 2) is not found from the start; the rest is open country.
    const Case cases[] = {
        {21 * 50 + 25, 75, "UNKNOWN TOWN"},
        {825, 300, "GRASSLAND"},
        {825, 800, "HILLS"},
    };
    for (const Case& c : cases) {
        world_xpos = old_world_xpos = c.x;
        world_ypos = old_world_ypos = c.y;
        int first = -1;
        int last = -1;
        int width = 0;
        int away = -1;
        // Green label pixels in the rows over the party, within the view: where they start and end.
        auto label = [&](int* left, int* right) {
            unsigned char* buf = window_buffer();
            int count = 0;
            int top = view_y(world_ypos) - 17;
            for (int y = top; y < top + text_height(); y++) {
                for (int x = 22; x < 472; x++) {
                    if (buf[y * 640 + x] == colorTable[0x03E0]) {
                        count++;
                        *left = *left == -1 ? x : std::min(*left, x);
                        *right = std::max(*right, x);
                    }
                }
            }
            return count;
        };
        run([&](InputScript& s) {
            s.then([&] {
                int l = -1;
                int r = -1;
                away = label(&l, &r);
            });
            s.move(view_x(world_xpos) + 2, view_y(world_ypos) + 1).idle();
            s.then([&] {
                label(&first, &last);
                width = text_width(c.label);
            });
            leave(s);
        }, [] { return world_map(WorldMapContext{0, 0, 0}); });
        game_user_wants_to_quit = 0;
        KillWorldWin();
        EXPECT_EQ(away, 0) << c.label << ": no label before the pointer comes";
        // The text and its shadow, one pixel right of it, centred on the party's marker.
        // The text's width takes a column of spacing after its last letter.
        EXPECT_NEAR(last - first + 1, width, 2) << c.label;
        EXPECT_NEAR((first + last) / 2, view_x(world_xpos), 2) << c.label;
    }
    EXPECT_EQ(map_load("TEST.MAP"), 0);
}

// The pointer is over the party within an octagonal distance of 10 from it, measured from the window row above
// the party's: the label shows there and not a step further.
TEST_F(WorldMap, ThePointerIsOverThePartyWithinTenOfIt)
{
    struct Case {
        int dx, dy;  // the pointer from the party's place in the window, one row up
        bool over;
    };
    const Case cases[] = {
        {0, -10, true}, {0, -11, false}, {0, 10, true}, {0, 11, false},
        {8, 4, true}, {8, 6, false}, {-10, 0, true}, {-11, 0, false},
    };
    for (const Case& c : cases) {
        world_xpos = old_world_xpos = 825;
        world_ypos = old_world_ypos = 300;
        int green = -1;
        run([&](InputScript& s) {
            s.move(view_x(world_xpos) + c.dx, view_y(world_ypos) - 1 + c.dy).idle();
            s.then([&] {
                unsigned char* buf = window_buffer();
                int top = view_y(world_ypos) - 17;
                green = 0;
                for (int y = top; y < top + text_height(); y++) {
                    for (int x = 22; x < 472; x++) {
                        green += buf[y * 640 + x] == colorTable[0x03E0] ? 1 : 0;
                    }
                }
            });
            leave(s);
        }, [] { return world_map(WorldMapContext{0, 0, 0}); });
        game_user_wants_to_quit = 0;
        KillWorldWin();
        EXPECT_EQ(green > 0, c.over) << c.dx << "," << c.dy;
    }
    EXPECT_EQ(map_load("TEST.MAP"), 0);
}

// The wait of each blink image, and what the window shows where the random encounter's blink is drawn.
std::vector<int> blink_colors;
int blink_x = 0;
int blink_y = 0;
unsigned int blink_now = 0;

TEST_F(WorldMap, ARandomEncounterBlinksSevenTimesThenLoadsItsMap)
{
    static const WorldTravelTestHooks dice = {
        [](int low, int) { return low; },  // every die a one: the first daily check meets an encounter
        [](int) { return 0; },
        [] { return 0; },                  // no luck: never a special one
    };
    wmap_set_test_hooks(&dice);
    blink_colors.clear();
    blink_now = 5000;
    DebugCapture log;
    int result = run([&](InputScript& s) {
        // Far to the south-east, through open country.
        s.click(view_x(world_xpos + 200), view_y(world_ypos + 300));
        s.wait_for([] { return game_user_wants_to_quit != 0 || !blink_colors.empty(); });
    }, [] {
        // The blink's middle pixel follows the party; the view is still centred on it when it stops.
        platform_set_clock([] { return blink_now; }, [](uint32_t ms) {
            blink_now += ms;
            if (ms == 199) {
                blink_x = std::min(std::max(world_xpos - 247, 0), WORLD_WIDTH - 450);
                blink_x = world_xpos - blink_x + 19 + 3;
                blink_y = std::min(std::max(world_ypos - 242, 0), WORLD_HEIGHT - 442);
                blink_y = world_ypos - blink_y + 16 + 5;
                blink_colors.push_back(window_buffer()[blink_y * 640 + blink_x]);
            }
        });
        return world_map(WorldMapContext{0, 0, 0});
    });
    wmap_set_test_hooks(nullptr);
    clock = std::make_unique<FakeClock>(blink_now);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(blink_colors.size(), 14u);
    EXPECT_NE(blink_colors[0], blink_colors[1]);
    for (size_t i = 2; i < blink_colors.size(); i++) {
        EXPECT_EQ(blink_colors[i], blink_colors[i % 2]) << i;
    }
    EXPECT_NE(log.text().find("WORLD MAP: Loading rand encounter map index"), std::string::npos);
    EXPECT_EQ(game_get_global_var(32), 2) << "entered as a random encounter";
}

TEST_F(WorldMap, ADestroyedTownsEntrancesLoadItsCraterWithoutAnEntranceCode)
{
    struct Case {
        int var17;
        int var18;
        const char* name;
        bool crater;
    };
    // Every entrance of the sample's towns 8 and 11 is "TEST.MAP"; the mill's first is the tower.
    const Case cases[] = {
        {0, 0, "TEST.MAP", false},
        {1, 0, "TEST.MAP", true},
        {0, 1, "test.map", true},
        {1, 1, "TOWER.MAP", false},
    };
    // The towns' entrances come from the tables the world map reads when it opens, whether or not a test
    // before this one opened it.
    ASSERT_EQ(wmap_tables_load(), 0);
    for (const Case& c : cases) {
        game_set_global_var(17, c.var17);
        game_set_global_var(18, c.var18);
        DebugCapture log;
        EXPECT_EQ(LoadTownMap(c.name, 3), 0) << c.name;
        bool crater = log.text().find("Loading special \"crater\" map, filename: TEST.MAP, map index#: 0.")
            != std::string::npos;
        EXPECT_EQ(crater, c.crater) << c.var17 << c.var18 << c.name;
        EXPECT_EQ(game_get_global_var(32), c.crater ? 0 : 3) << c.name;
    }
    game_set_global_var(17, 0);
    game_set_global_var(18, 0);
}

// Home left through the world map and come back to after days on the road is as the player left it: the raider
// dead, the sword taken, the chest empty, the door open and the vest lying where it was dropped. After more
// than six days the raider's body is remains with what it carried beside them; where the data has no remains
// the body stays as it lay, and still nothing of home comes back as new.
TEST_F(WorldMap, HomeLeftForDaysOnTheRoadComesBackAsItWasLeft)
{
    static const WorldTravelTestHooks hooks = {[](int, int high) { return high; }, nullptr, nullptr};
    constexpr int REMAINS_PID = 0x5000004;
    constexpr int kDay = 864000;
    enum Trip { STAY, HALF_WAY_TO_THE_MILL, TO_THE_MILL };
    struct Case {
        const char* what;
        Trip trip;
        bool remains_known;
        int min_days;
        int max_days;
    };
    const Case cases[] = {
        {"straight back", STAY, true, 0, 0},
        {"a week on the road", HALF_WAY_TO_THE_MILL, true, 7, 8},
        {"to the mill and back", TO_THE_MILL, true, 12, 14},
        {"a week on the road, no remains in the data", HALF_WAY_TO_THE_MILL, false, 7, 8},
    };
    // The copy's patch folder as the set has it again, whatever a case left there.
    struct FreshData {
        ~FreshData() { EXPECT_TRUE(KeptGame::fresh_data()); }
    } fresh_at_end;
    wmap_set_test_hooks(&hooks);
    // The map list, which tells which maps are kept when left, as the game's main loop starts it.
    ASSERT_EQ(map_init(), 0);
    struct Unhook {
        ~Unhook()
        {
            wmap_set_test_hooks(nullptr);
            map_exit();
        }
    } unhook;
    auto find = test::find_object;
    auto by_id = test::find_object_by_id;
    auto lying = [&](int pid, int tile) {
        return find([=](Object* o) { return o->pid == pid && o->owner == nullptr && o->tile == tile; });
    };
    const TownHotSpot home_spot = sample_world_tables().hotspots[0][0];
    const int home_button_y = BttnYtab[0] + 7;
    const int mill_button_y = BttnYtab[sample::SAMPLE_TOWER_TOWN] + 7;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game, with no copy of any map yet; without the remains, the list of misc prototypes names no
        // file for them.
        if (&c != cases) {
            ASSERT_EQ(game_reset(), 0);
        }
        ASSERT_TRUE(KeptGame::fresh_data());
        if (!c.remains_known) {
            std::vector<std::string> misc;
            for (int i = 1; i <= 16; i++) {
                misc.push_back(i == 4 ? "" : "misc" + std::to_string(i) + ".pro");
            }
            ASSERT_TRUE(write_file("data/proto/misc/misc.lst", proto_list_text(misc)));
            ASSERT_EQ(db_reset_hash_tables(), 0);
        }
        combat_state = 0;
        ASSERT_EQ(map_load("S13ENT.MAP"), 0);
        init_world_map();

        Object* raider = by_id(WORLD_RAIDER_ID);
        Object* chest = by_id(WORLD_CHEST_ID);
        Object* door = by_id(WORLD_DOOR_ID);
        Object* sword = find([](Object* o) { return o->pid == WORLD_LAMP_PID && o->owner == nullptr; });
        ASSERT_NE(raider, nullptr);
        ASSERT_NE(chest, nullptr);
        ASSERT_NE(door, nullptr);
        ASSERT_NE(sword, nullptr);
        // The raider carries a flare into the fight.
        Object* flare = nullptr;
        ASSERT_EQ(obj_pid_new(&flare, WORLD_FLARE_PID), 0);
        obj_disconnect(flare, nullptr);
        ASSERT_EQ(item_add_force(raider, flare, 1), 0);
        critter_kill(raider, -1, false);
        ASSERT_TRUE(critter_is_dead(raider));
        ASSERT_EQ(obj_pickup(obj_dude, sword), 0);
        ASSERT_GT(chest->inventory.length, 0);
        item_move_all(chest, obj_dude);
        ASSERT_EQ(obj_open(door), 0);
        for (int passes = 0; anim_busy(door) && passes < 100; passes++) {
            clock->advance(100);
            object_animate();
        }
        ASSERT_TRUE(obj_is_open(door));
        Object* vest = inven_pid_is_carried_ptr(obj_dude, WORLD_VEST_PID);
        ASSERT_NE(vest, nullptr);
        ASSERT_EQ(obj_drop(obj_dude, vest), 0);
        const int vest_tile = obj_dude->tile;

        // Out to the world map, as the start map's grid leads; on the road, then home and in through the town map.
        MapTransition out = {0, 0, 0, 0};
        ASSERT_EQ(map_leave_map(&out), 0);
        const int left_at = game_time();
        DebugCapture log;
        auto until = [](InputScript& s, std::function<bool()> done) {
            s.then([&s, done, passes = 0]() mutable {
                if (!done() && ++passes < 5000) {
                    s.repeat();
                }
            });
        };
        auto at_target = [](int town) {
            return wmap_town_at(world_xpos, world_ypos) == town && world_xpos == target_xpos
                && world_ypos == target_ypos;
        };
        run([&](InputScript& s) {
            if (c.trip != STAY) {
                s.click(508 + 7, mill_button_y);
                if (c.trip == TO_THE_MILL) {
                    until(s, [&] { return at_target(sample::SAMPLE_TOWER_TOWN); });
                } else {
                    until(s, [&] { return game_time() - left_at >= 7 * kDay / 2; });
                }
                s.idle();
                s.click(508 + 7, home_button_y);
                until(s, [&] { return at_target(0); });
                s.idle();
            }
            // The home town's button where the party stands opens its town map; the start map's spot enters.
            s.click(508 + 7, home_button_y);
            s.idle();
            s.click(home_spot.x - 57 + 82, home_spot.y - 6 + 18);
        }, [] { return map_check_state(); });
        const int days = (game_time() - left_at) / kDay;
        EXPECT_GE(days, c.min_days);
        EXPECT_LE(days, c.max_days);
        ASSERT_STREQ(map_data.name, "S13ENT.SAV") << "home is the copy left, not the map's own file" << log.text();

        const bool aged = c.min_days > 6 && c.remains_known;
        raider = by_id(WORLD_RAIDER_ID);
        EXPECT_EQ(raider == nullptr, aged);
        if (raider != nullptr) {
            EXPECT_TRUE(critter_is_dead(raider));
            EXPECT_EQ(raider->tile, WORLD_RAIDER_TILE);
            EXPECT_NE(inven_pid_is_carried_ptr(raider, WORLD_FLARE_PID), nullptr) << "the body keeps what it had";
        }
        EXPECT_EQ(lying(REMAINS_PID, WORLD_RAIDER_TILE) != nullptr, aged);
        // The bones show where the raider fell: their brightest grey lies round its hexagon.
        int x = 0;
        int y = 0;
        ASSERT_NE(tile_coord(WORLD_RAIDER_TILE, &x, &y, 0), -1);
        int bones = 0;
        const unsigned char* view = win_get_buf(display_win);
        for (int row = std::max(y - 16, 0); row < std::min(y + 32, 380); row++) {
            for (int col = std::max(x - 32, 0); col < std::min(x + 64, 640); col++) {
                bones += view[row * 640 + col] == sample::grey(31);
            }
        }
        EXPECT_EQ(bones > 15, aged) << bones;
        EXPECT_EQ(lying(WORLD_FLARE_PID, WORLD_RAIDER_TILE) != nullptr, aged) << "the flare beside the remains";
        bool failed = log.text().find("\nError: Critter aging failed on map load!") != std::string::npos;
        EXPECT_EQ(failed, c.min_days > 6 && !c.remains_known) << log.text();

        EXPECT_EQ(find([](Object* o) { return o->pid == WORLD_LAMP_PID && o->owner == nullptr; }), nullptr)
            << "the sword was taken";
        EXPECT_NE(inven_pid_is_carried_ptr(obj_dude, WORLD_LAMP_PID), nullptr);
        chest = by_id(WORLD_CHEST_ID);
        ASSERT_NE(chest, nullptr);
        EXPECT_EQ(chest->inventory.length, 0) << "the chest stays empty while the player carries what it held";
        EXPECT_NE(inven_pid_is_carried_ptr(obj_dude, WORLD_BULLETS_PID), nullptr);
        door = by_id(WORLD_DOOR_ID);
        ASSERT_NE(door, nullptr);
        EXPECT_TRUE(obj_is_open(door));
        EXPECT_NE(lying(WORLD_VEST_PID, vest_tile), nullptr) << "the vest lies where it was dropped";
    }
}

} // namespace
