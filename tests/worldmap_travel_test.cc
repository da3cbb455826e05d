// Travel: speed, the line, terrain patterns, the sea, time with the event queue, the daily check with its
// encounters, the story deadlines and the script-driven jump, all with scripted dice.
#include "game/screens/worldmap_travel.h"
#include "game/base/game_shared.h"

#include "game/rules/perk.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/screens/worldmap_data.h"
#include "game/world/queue.h"
#include "support/bytes.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "support/worldmap_writer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

using namespace drovane;
using namespace drovane::test;

namespace {

std::deque<int> dice;
int rolls = 0;
int heals = 0;
int luck_value = 5;

int scripted_roll(int low, int /*high*/)
{
    rolls++;
    if (dice.empty()) {
        return low;
    }
    int value = dice.front();
    dice.pop_front();
    return value;
}

int count_heal(int /*hours*/)
{
    heals++;
    return 0;
}

int scripted_luck()
{
    return luck_value;
}

// Events the tests queue: each records the clock it ran at and answers the value queued with it.
std::vector<int> event_times;

int record_event(Object* /*object*/, void* data)
{
    event_times.push_back(game_time());
    return data != nullptr ? *static_cast<int*>(data) : 0;
}

void free_event(void* data)
{
    delete static_cast<int*>(data);
}

class WorldTravelTest : public testing::Test {
protected:
    DbFixture db;
    std::vector<int> globals = std::vector<int>(601, 0);

    void SetUp() override
    {
        ASSERT_TRUE(write_file(db.dir.join("patch/data/.keep"), std::string()));
        ASSERT_NE(db.open(), DB_INVALID);
        game_global_vars = globals.data();
        num_game_global_vars = static_cast<int>(globals.size());
        dice.clear();
        rolls = 0;
        heals = 0;
        luck_value = 5;
        event_times.clear();
        WorldTravelTestHooks hooks{scripted_roll, count_heal, scripted_luck};
        wmap_set_test_hooks(&hooks);
        set_game_time(100000);
        queue_init();
        QueueEventTypeDescription recorder{record_event, free_event, nullptr, nullptr, false, nullptr};
        queue_set_type_description(EVENT_TYPE_SNEAK, &recorder);
        wmap_tables_reset();
        init_world_map();
        // The daily count is travel's own state: a test that left it near a day would roll at once.
        wmap_mile = 0;
    }
    void TearDown() override
    {
        queue_clear();
        queue_set_type_description(EVENT_TYPE_SNEAK, nullptr);
        game_global_vars = nullptr;
        num_game_global_vars = 0;
        perk_reset();
        wmap_set_test_hooks(nullptr);
        wmap_tables_reset();
        init_world_map();
        wmap_mile = 0;
        game_user_wants_to_quit = 0;
        set_game_time(0);
    }

    // A world of one terrain and one chance class without water, read as the game reads it.
    void load_world(int terrain, int chance, const std::function<void(WorldTables&)>& edit = nullptr)
    {
        WorldTables t = sample_world_tables();
        std::memset(t.terra, terrain, sizeof(t.terra));
        std::memset(t.chance, chance, sizeof(t.chance));
        std::memset(t.walkmask, 0, sizeof(t.walkmask));
        if (edit) {
            edit(t);
        }
        ASSERT_TRUE(db.patch("data/worldmap.dat", worldmap_tables_bytes(t)));
        wmap_tables_reset();
        ASSERT_EQ(wmap_tables_load(), 0);
    }
    void set_perk(int perk, int rank)
    {
        std::vector<uint8_t> bytes;
        for (int p = 0; p < PERK_COUNT; p++) {
            put_be32(bytes, p == perk ? rank : 0);
        }
        ASSERT_TRUE(db.patch("perk.sav", bytes));
        DB_FILE* in = db_fopen("perk.sav", "rb");
        ASSERT_EQ(perk_load(in), 0);
        db_fclose(in);
    }
    void place(int x, int y)
    {
        world_xpos = x;
        world_ypos = y;
    }
    void queue_event(int delay, int answer)
    {
        ASSERT_EQ(queue_add(delay, nullptr, new int(answer), EVENT_TYPE_SNEAK), 0);
    }
};

TEST(WorldTravelSpeed, SkillAndPerkSetIterationsADayAndTheirTicks)
{
    struct Case {
        int skill;
        int perk;
        int day;
        int ticks;
    };
    const Case cases[] = {
        {0, 0, 60, 14400},
        {33, 0, 79, 10936},
        {50, 0, 90, 9600},
        {100, 0, 120, 7200},
        {101, 0, 120, 7200},
        {250, 0, 120, 7200},
        {0, 1, 60, 10800},
        {101, 2, 120, 3600},
    };
    for (const Case& c : cases) {
        wmap_set_speed(c.skill, c.perk);
        EXPECT_EQ(wmap_day, c.day) << "skill " << c.skill << " perk " << c.perk;
        EXPECT_EQ(time_adder, c.ticks) << "skill " << c.skill << " perk " << c.perk;
    }
}

TEST(WorldTravelLine, StepsReachTheEndThenReportItComplete)
{
    struct Case {
        int tx;
        int ty;
        int steps;
        int endX;
        int endY;
    };
    // An x-major line makes its minor steps late and ends a pixel short; a y-major one ends exactly.
    const Case cases[] = {
        {10, 3, 10, 10, 2},
        {3, 10, 10, 3, 10},
        {-10, -3, 10, -10, -2},
        {-4, 4, 4, -4, 4},
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        world_xpos = 0;
        world_ypos = 0;
        wmap_start_line(c.tx, c.ty);
        for (int i = 0; i < c.steps; i++) {
            ASSERT_EQ(world_move_step(), 0) << c.tx << "," << c.ty << " step " << i + 1;
        }
        EXPECT_EQ(world_xpos, c.endX) << c.tx << "," << c.ty;
        EXPECT_EQ(world_ypos, c.endY) << c.tx << "," << c.ty;
        EXPECT_EQ(world_move_step(), 1) << c.tx << "," << c.ty;
        EXPECT_EQ(world_xpos, c.endX) << "a complete line does not move";
        EXPECT_EQ(world_ypos, c.endY);
    }
    init_world_map();
}

TEST_F(WorldTravelTest, TerrainSetsStepsAndTimePerIteration)
{
    struct Case {
        int terrain;
        // Steps taken and whether time passed on iterations 1 to 6.
        int steps[6];
        bool time[6];
    };
    const Case cases[] = {
        {0, {1, 1, 1, 1, 1, 1}, {true, true, true, true, true, true}},
        {1, {1, 0, 1, 0, 1, 0}, {true, true, true, true, true, true}},
        {2, {2, 1, 1, 1, 2, 1}, {false, true, true, true, false, true}},
        {3, {1, 1, 1, 1, 1, 1}, {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        load_world(c.terrain, 0);
        wmap_set_speed(0, 0);
        place(300, 300);
        wmap_start_line(600, 300);
        WorldTravel travel{};
        wmap_travel_start(&travel);
        for (int i = 0; i < 6; i++) {
            int x = world_xpos;
            int clock = game_time();
            ASSERT_EQ(wmap_travel_iteration(&travel), WMAP_TRAVEL_GOING);
            EXPECT_EQ(world_xpos - x, c.steps[i]) << "terrain " << c.terrain << " iteration " << i + 1;
            EXPECT_EQ(game_time() - clock, c.time[i] ? 14400 : 0) << "terrain " << c.terrain << " iteration " << i + 1;
        }
    }
}

TEST_F(WorldTravelTest, AJourneyEndsAtTheTargetOrAtTheWater)
{
    load_world(0, 0, [](WorldTables& t) {
        // Water from x 400 on row 300.
        t.walkmask[300 * WALKMASK_STRIDE + 400 / 8] |= 0x80 >> (400 % 8);
    });
    wmap_set_speed(0, 0);
    place(390, 300);
    wmap_start_line(395, 300);
    WorldTravel travel{};
    wmap_travel_start(&travel);
    int clock = game_time();
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(wmap_travel_iteration(&travel), WMAP_TRAVEL_GOING);
    }
    EXPECT_EQ(wmap_travel_iteration(&travel), WMAP_TRAVEL_ARRIVED);
    EXPECT_EQ(world_xpos, 395);
    EXPECT_EQ(game_time() - clock, 6 * 14400) << "the iteration that finds the line complete costs its time";

    wmap_start_line(420, 300);
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(wmap_travel_iteration(&travel), WMAP_TRAVEL_GOING);
    }
    EXPECT_EQ(wmap_travel_iteration(&travel), WMAP_TRAVEL_BLOCKED);
    EXPECT_EQ(world_xpos, 399) << "the party stands back on land";

    // Beyond the mask's width and on row 0 nothing blocks.
    EXPECT_TRUE(wmap_sea_blocked(400, 300));
    EXPECT_FALSE(wmap_sea_blocked(400, 0));
    EXPECT_FALSE(wmap_sea_blocked(1064, 300));
    EXPECT_FALSE(wmap_sea_blocked(-1, 300));
}

TEST_F(WorldTravelTest, TheRouteIsMarkedAndTheAreaRevealedEveryThirdIteration)
{
    load_world(0, 0);
    wmap_set_speed(0, 0);
    place(300, 300);
    wmap_start_line(600, 300);
    std::vector<uint8_t> route(WMAP_ROUTE_SIZE, 0);
    WorldTravel travel{};
    wmap_travel_start(&travel);
    travel.route = route.data();
    for (int i = 0; i < 7; i++) {
        wmap_travel_iteration(&travel);
    }
    std::vector<int> marked;
    for (int x = 300; x < 320; x++) {
        if ((route[300 * WMAP_ROUTE_STRIDE + x / 8] & (0x80 >> (x % 8))) != 0) {
            marked.push_back(x);
        }
    }
    EXPECT_EQ(marked, (std::vector<int>{301, 304, 307}));
    EXPECT_EQ(WorldGrid[6][6], 2);
    EXPECT_EQ(WorldGrid[7][7], 1);
}

TEST_F(WorldTravelTest, TimePassesThroughTheQueueAndNeverRunsBack)
{
    load_world(0, 0);
    wmap_set_speed(0, 0);
    place(300, 300);
    wmap_start_line(600, 300);
    WorldTravel travel{};
    wmap_travel_start(&travel);

    // An event within the span runs at its time + 1, then the clock goes on to the iteration's end.
    queue_event(1000, 0);
    ASSERT_EQ(wmap_travel_iteration(&travel), WMAP_TRAVEL_GOING);
    EXPECT_EQ(event_times, (std::vector<int>{101001}));
    EXPECT_EQ(game_time(), 100000 + 14400);

    // An event due before the present runs at the present time: the clock never turns back.
    queue_event(500, 0);
    set_game_time(200000);
    ASSERT_EQ(wmap_travel_iteration(&travel), WMAP_TRAVEL_GOING);
    ASSERT_EQ(event_times.size(), 2u);
    EXPECT_EQ(event_times[1], 200000);
    EXPECT_EQ(game_time(), 200000 + 14400);

    // An event that asks for attention stops travel at its time.
    queue_event(100, 1);
    {
        DebugCapture log;
        EXPECT_EQ(wmap_travel_iteration(&travel), WMAP_TRAVEL_QUEUE);
        EXPECT_NE(log.text().find("\nWORLDMAP: Exiting from Queue trigger...\n"), std::string::npos);
    }
    EXPECT_EQ(game_time(), 214400 + 101);

    // The clock stops at its largest value.
    set_game_time(INT_MAX - 10);
    ASSERT_EQ(wmap_travel_iteration(&travel), WMAP_TRAVEL_GOING);
    EXPECT_EQ(game_time(), INT_MAX);
}

TEST_F(WorldTravelTest, TheDailyCheckHealsRollsAndDecidesEncounters)
{
    load_world(0, 2);
    wmap_set_speed(0, 0);
    struct Case {
        int x;
        int y;
        std::vector<int> dice;
        int specials;
        bool encounter;
        int special;
        int rolls;
    };
    const Case cases[] = {
        // Chance class 2: 3 + 3 + 2 meets, 3 + 3 + 3 does not.
        {300, 300, {3, 3, 2, 1, 1, 1}, 0, true, -1, 6},
        {300, 300, {3, 3, 3}, 0, false, -1, 3},
        // In a town's section the dice are rolled, to no effect.
        {825, 75, {1, 1, 1}, 0, false, -1, 3},
        // Luck 5: a special test sum of 18 reaches 18, the percentile 31 is special 1.
        {300, 300, {1, 1, 1, 6, 6, 6, 31}, 0, true, 1, 7},
        // Special 1 already met: the whole test starts again, and a low sum ends it as a random encounter.
        {300, 300, {1, 1, 1, 6, 6, 6, 50, 1, 1, 1}, 2, true, -1, 10},
        // All six met: random.
        {300, 300, {1, 1, 1, 6, 6, 6}, 63, true, -1, 6},
    };
    for (const Case& c : cases) {
        place(c.x, c.y);
        dice.assign(c.dice.begin(), c.dice.end());
        rolls = 0;
        heals = 0;
        encounter_specials = c.specials;
        wmap_mile = 59;
        int special = -2;
        bool met = wmap_daily_check(&special);
        EXPECT_EQ(met, c.encounter) << "dice " << c.dice.size() << " at " << c.x;
        EXPECT_EQ(special, c.special) << "dice " << c.dice.size();
        EXPECT_EQ(rolls, c.rolls) << "dice " << c.dice.size();
        EXPECT_EQ(heals, 1);
        EXPECT_EQ(wmap_mile, 0);
    }
    EXPECT_EQ(encounter_specials, 63);
}

TEST_F(WorldTravelTest, LuckDecidesWhetherTheSpecialTestRuns)
{
    load_world(0, 3);
    place(300, 300);
    luck_value = 10;
    // Sum 10 gives 15: random. Sum 13 gives 18: the percentile picks special 5.
    dice = {1, 1, 1, 3, 3, 4};
    int special = -2;
    EXPECT_TRUE(wmap_daily_check(&special));
    EXPECT_EQ(special, -1);
    dice = {1, 1, 1, 4, 4, 5, 100};
    {
        DebugCapture log;
        EXPECT_TRUE(wmap_daily_check(&special));
        EXPECT_NE(log.text().find("\nWORLD MAP: specail index #5\n"), std::string::npos);
    }
    EXPECT_EQ(special, 5);
    EXPECT_EQ(encounter_specials, 32);
}

TEST_F(WorldTravelTest, ASavedMaskWithBitsPastTheSpecialsStillEndsTheSearch)
{
    load_world(0, 3);
    place(300, 300);
    // Luck so high that every special test passes; a mask of all six plus a stray bit must still end.
    luck_value = 30;
    encounter_specials = 63 | 128;
    dice = {1, 1, 1};
    int special = -2;
    EXPECT_TRUE(wmap_daily_check(&special));
    EXPECT_EQ(special, -1);
    EXPECT_EQ(rolls, 6);
}

TEST_F(WorldTravelTest, TheDailyCheckComesEveryDayOfIterationsAndAnEncounterEndsTheJourney)
{
    load_world(0, 0);
    set_perk(43, 1);
    wmap_compute_speed();
    ASSERT_EQ(wmap_day, 60);
    ASSERT_EQ(time_adder, 10800);
    place(300, 300);
    wmap_start_line(1300, 300);
    WorldTravel travel{};
    wmap_travel_start(&travel);
    wmap_mile = 0;
    // Each daily roll draws 6 + 6 + 6: no encounter on class 0.
    for (int day = 0; day < 2; day++) {
        for (int i = 0; i < 60; i++) {
            dice = {6, 6, 6};
            ASSERT_EQ(wmap_travel_iteration(&travel), WMAP_TRAVEL_GOING);
        }
        EXPECT_EQ(heals, day + 1);
    }
    dice = {1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 59; i++) {
        ASSERT_EQ(wmap_travel_iteration(&travel), WMAP_TRAVEL_GOING);
    }
    int x = world_xpos;
    EXPECT_EQ(wmap_travel_iteration(&travel), WMAP_TRAVEL_ENCOUNTER);
    EXPECT_EQ(travel.special, -1);
    EXPECT_EQ(world_xpos, x + 1);
}

TEST_F(WorldTravelTest, TheWaterDeadlineEndsTheGame)
{
    globals[10] = 5;
    EXPECT_EQ(wmap_timed_events(), WMAP_TIMED_NONE);
    globals[10] = 0;
    globals[101] = 2;
    EXPECT_EQ(wmap_timed_events(), WMAP_TIMED_NONE) << "the water was brought";
    globals[101] = 1;
    DebugCapture log;
    EXPECT_EQ(wmap_timed_events(), WMAP_TIMED_LEAVE);
    EXPECT_NE(log.text().find("\nWORLD MAP: Shelm water time ran out (death).\n"), std::string::npos);
    EXPECT_EQ(game_user_wants_to_quit, QUIT_REQUEST_MAIN_MENU);
}

TEST_F(WorldTravelTest, DestructionEventsFireAfterTheirDelay)
{
    globals[10] = 5;
    globals[155] = 98;
    globals[147] = game_time() - 2409;
    EXPECT_EQ(wmap_timed_events(), WMAP_TIMED_NONE);
    EXPECT_EQ(globals[308], 0);
    globals[147] = game_time() - 2410;
    EXPECT_EQ(wmap_timed_events(), WMAP_TIMED_NONE) << "town 11 stands: the party stays where it is";
    EXPECT_EQ(globals[308], 2);
    EXPECT_EQ(globals[155], 100) << "raised by 5, held at 100";
    EXPECT_EQ(globals[147], 0);
    EXPECT_EQ(globals[17], 1);
    EXPECT_EQ(globals[18], 0);

    // The second, with town 8 already gone, returns the party home; a home map that fails is logged.
    globals[155] = -100;
    globals[55] = game_time() - 5000;
    place(300, 300);
    {
        DebugCapture log;
        EXPECT_EQ(wmap_timed_events(), WMAP_TIMED_NONE);
        EXPECT_NE(log.text().find("\n** WORLD MAP: Error running specail event! **\n"), std::string::npos);
    }
    EXPECT_EQ(globals[309], 2);
    EXPECT_EQ(globals[155], -90);
    EXPECT_EQ(globals[55], 0);
    EXPECT_EQ(globals[18], 1);
    EXPECT_EQ(world_xpos / WORLD_SECTION, 16) << "the party was moved home";
    EXPECT_EQ(world_ypos / WORLD_SECTION, 1);

    // A variable holding a time far in the past does not overflow the difference.
    globals[147] = INT_MIN;
    set_game_time(INT_MAX);
    globals[18] = 0;
    wmap_timed_events();
    EXPECT_EQ(globals[147], 0);
}

TEST_F(WorldTravelTest, TheJumpWalksToTheTownAsTravelWould)
{
    load_world(0, 0);
    // The target is the town's centre when the offsets roll 0; 150 iterations of class 0 at skill 0.
    place(825 + 149, 75);
    int clock = game_time();
    EXPECT_EQ(worldmap_script_jump(0, 0), 0);
    EXPECT_EQ(world_xpos, 825);
    EXPECT_EQ(world_ypos, 75);
    EXPECT_EQ(game_time() - clock, 150 * 14400);
    EXPECT_EQ(heals, 2);

    // Already in the town's section: nothing moves and no time passes.
    place(810, 60);
    clock = game_time();
    EXPECT_EQ(worldmap_script_jump(0, 0), 0);
    EXPECT_EQ(world_xpos, 810);
    EXPECT_EQ(game_time(), clock);
    EXPECT_EQ(rolls, 4) << "only the first jump picked a target";

    for (int town : {12, -1, INT_MIN}) {
        EXPECT_EQ(worldmap_script_jump(town, 0), -1);
        EXPECT_EQ(world_xpos, 810);
    }
}

TEST_F(WorldTravelTest, TheJumpCrossesWaterAndFastTerrainWithoutTime)
{
    load_world(2, 0, [](WorldTables& t) { std::memset(t.walkmask, 0xFF, sizeof(t.walkmask)); });
    place(200, 900);
    int clock = game_time();
    dice = {16, 1, 16, 0};
    EXPECT_EQ(worldmap_script_jump(3, 0), 0);
    // The x-major line ends a pixel short on y.
    EXPECT_EQ(world_xpos, 17 * 50 + 25 + 16);
    EXPECT_EQ(world_ypos, 10 * 50 + 25 - 16 + 1);
    EXPECT_EQ(game_time(), clock);
    EXPECT_GT(heals, 0) << "days are counted in iterations, timed or not";
}

TEST_F(WorldTravelTest, TheJumpOnSlowTerrainStepsEverySecondIteration)
{
    load_world(1, 0);
    place(825 + 10, 75 + 60);
    int clock = game_time();
    EXPECT_EQ(worldmap_script_jump(0, 0), 0);
    EXPECT_EQ(world_xpos, 825);
    EXPECT_EQ(world_ypos, 75);
    // 60 steps and the call that finds the line complete, each after an iteration without a step.
    EXPECT_EQ(game_time() - clock, 121 * 14400);
}

} // namespace
