// Critters: poison and radiation with their events, hit points and death, kill counts, healing, walking
// costs, the player flags and sneaking, knockouts, save sections 6 and 7, and the character file.
#include "game/rules/critter.h"
#include "game/base/game_shared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>

#include <cstring>
#include <string>

#include "game/rules/combat.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/editor.h"
#include "game/scripts/scripts.h"
#include "game/shell/game_main.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "plib/vxw/memory.h"
#include "support/bytes.h"
#include "support/rules_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Checks the critter rules by calling them on the player and a few other critters of a small world
// that is opened anew for each test. A test sets fields directly, calls one rule, then reads the
// result from the object, the player's prototype block, the event queue or the bytes of a saved
// file, whose words are big-endian. The queue and critter state are reset before each test. Other
// globals, such as the combat state, the map index and the quit request, outlive the world, so a
// test that changes one puts it back itself. The character file tests add a known player block on
// top of the same fixture.
uint32_t get_be32(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

class CritterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // When this fails, gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(world.open());
        queue_init();
        critter_reset();
    }
    void TearDown() override
    {
        // Queued events refer to objects of the world, so they are dropped before it closes. The
        // traits are player state that the character file tests change.
        queue_clear();
        trait_reset();
        world.close();
    }

    // Ticks until the first event of the type for the object, -1 when there is none.
    int due_in(Object* object, int type)
    {
        // The result tells two cases apart that are easy to confuse: 0 is an event due at once, -1
        // is no event at all.
        int now = game_time();
        if (!queue_find(object, type))
            return -1;
        // The queue holds only this test's events: the first due one is ours.
        return queue_next_time() - now;
    }

    // The player's prototype block by reference: its flags, base and bonus statistics and skills.
    // Writing through it changes what the rules and the save functions see.
    CritterProtoData& pc() { return pc_proto.data; }

    RulesWorld world;
};

TEST_F(CritterTest, PoisonDoseCutByResistanceQueuesItsTick)
{
    // The player's poison resistance is 25: 10 - 10 * 25 / 100 = 8 (7.5 truncated up to 8 left).
    struct Case {
        // The dose before resistance, the level after it, and the ticks to the next poison event,
        // with -1 for none. The delay is 5050 less 50 per level: level 8 gives 4650, and level 102
        // would give -50, which becomes 0.
        int amount;
        int level;
        int delay;
    } cases[] = {{10, 8, 5050 - 50 * 8}, {4, 3, 5050 - 50 * 3}, {1, 1, 5050 - 50}, {-5, 0, -1},
        // Past level 101 the next tick is due at once, however high a script drove the level.
        {136, 102, 0}, {INT_MAX, INT_MAX - static_cast<int>(INT_MAX * 25LL / 100), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // Without this, the tick queued by the previous case could be the one measured.
        queue_clear();
        world.player.data.critter.poison = 0;
        EXPECT_EQ(critter_adjust_poison(&world.player, c.amount), 0);
        EXPECT_EQ(critter_get_poison(&world.player), c.level);
        EXPECT_EQ(due_in(&world.player, EVENT_TYPE_POISON), c.delay);
    }
    // Poison is kept for the player alone: for another critter the call fails and the level stays
    // 0.
    EXPECT_EQ(critter_adjust_poison(&world.guard, 10), -1);
    EXPECT_EQ(critter_get_poison(&world.guard), 0);
}

TEST_F(CritterTest, PoisonTickDropsTwoAndCostsAHitPoint)
{
    // The level is written directly, which queues nothing, so the event found after the check is
    // the one the check queued itself.
    int hp = world.player.data.critter.hp;
    world.player.data.critter.poison = 5;
    EXPECT_EQ(critter_check_poison(&world.player, nullptr), 0);
    EXPECT_EQ(world.player.data.critter.poison, 3);
    EXPECT_EQ(world.player.data.critter.hp, hp - 1);
    // The next delay comes from the level after the drop: 5 falls to 3, and 5050 - 50 * 3 is 4900
    // ticks.
    EXPECT_EQ(due_in(&world.player, EVENT_TYPE_POISON), 5050 - 150);

    // Level 1 ends at 0 with no further tick, yet the hit point still goes.
    queue_clear();
    world.player.data.critter.poison = 1;
    critter_check_poison(&world.player, nullptr);
    EXPECT_EQ(world.player.data.critter.poison, 0);
    EXPECT_EQ(world.player.data.critter.hp, hp - 2);
    EXPECT_EQ(due_in(&world.player, EVENT_TYPE_POISON), -1);

    // At 5 hit points or fewer the pass stops for the player to act.
    world.player.data.critter.poison = 4;
    // The hit point is taken before the limit is tested: 6 falls to 5 and stops the pass, 7 falls
    // to 6 and does not.
    world.player.data.critter.hp = 6;
    EXPECT_EQ(critter_check_poison(&world.player, nullptr), 1);
    world.player.data.critter.hp = 7;
    EXPECT_EQ(critter_check_poison(&world.player, nullptr), 0);
    EXPECT_EQ(critter_check_poison(&world.guard, nullptr), 0);
}

TEST_F(CritterTest, RadiationDoseSetsTheCheckFlag)
{
    // Radiation resistance 10 (endurance 5 x 2): a dose of 1 is cut to 1 - 0 = 1, of 20 to 18.
    struct Case {
        // Only doses are cut by resistance: 30 with -10 gives exactly 20, and -50 stops at 0. The
        // flag goes up for a dose that adds radiation, not for a cure or a dose of 0.
        int start;
        int amount;
        int level;
        bool flag;
    } cases[] = {{0, 20, 18, true}, {0, 1, 1, true}, {30, -50, 0, false}, {30, -10, 20, false}, {0, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // Cleared for each case, since a flag left from the last dose would hide one that this
        // call failed to set.
        pc().flags = 0;
        world.player.data.critter.radiation = c.start;
        EXPECT_EQ(critter_adjust_rads(&world.player, c.amount), 0);
        EXPECT_EQ(critter_get_rads(&world.player), c.level);
        EXPECT_EQ(is_pc_flag(PC_FLAG_RADIATION_CHECK), c.flag);
    }
    EXPECT_EQ(critter_adjust_rads(&world.guard, 5), -1);
}

TEST_F(CritterTest, RadiationCheckQueuesTheSickness)
{
    // Without the pending flag nothing happens.
    world.player.data.critter.radiation = 1200;
    critter_check_rads(&world.player);
    EXPECT_EQ(queue_find(&world.player, EVENT_TYPE_RADIATION), 0);

    // Above 999 the base level is 5 (6 after a failed endurance roll), due 4 to 18 hours later.
    pc().flags = 1 << PC_FLAG_RADIATION_CHECK;
    critter_check_rads(&world.player);
    RadiationEvent* event = static_cast<RadiationEvent*>(queue_find_first(&world.player, EVENT_TYPE_RADIATION));
    ASSERT_NE(event, nullptr);
    // The endurance roll is not seeded here, so both 5 and 6 are right answers.
    EXPECT_GE(event->level, 5);
    EXPECT_EQ(event->undo, 0);
    // Whole hours of 36000 ticks, so the delay must divide evenly as well as lie within the range.
    int delay = queue_next_time() - game_time();
    EXPECT_EQ(delay % 36000, 0);
    EXPECT_GE(delay, 4 * 36000);
    EXPECT_LE(delay, 18 * 36000);
    // The check uses the flag up, so the same dose does not bring on a second sickness.
    EXPECT_FALSE(is_pc_flag(PC_FLAG_RADIATION_CHECK));

    // A pending sickness of level 6 is not outdone by anything a check can give.
    event->level = 6;
    pc().flags = 1 << PC_FLAG_RADIATION_CHECK;
    critter_check_rads(&world.player);
    int count = 0;
    // The second search takes no position: it goes on from where the last one stopped, so no other
    // search may come between them.
    for (void* data = queue_find_first(&world.player, EVENT_TYPE_RADIATION); data != nullptr;
         data = queue_find_next(&world.player, EVENT_TYPE_RADIATION))
        count++;
    EXPECT_EQ(count, 1);
}

TEST_F(CritterTest, SicknessTakesEffectAndWearsOff)
{
    // Row of level 4: ST -2, EN -1, AG -2, current hit points -5, healing rate -5.
    int st = stat_get_bonus(&world.player, STAT_STRENGTH);
    int en = stat_get_bonus(&world.player, STAT_ENDURANCE);
    int ag = stat_get_bonus(&world.player, STAT_AGILITY);
    int heal = stat_get_bonus(&world.player, STAT_HEALING_RATE);
    int pe = stat_get_bonus(&world.player, STAT_PERCEPTION);
    // Level first, then the undo flag: 0 applies the row, 1 takes it back.
    RadiationEvent sick{4, 0};
    EXPECT_EQ(critter_process_rads(&world.player, &sick), 1);
    EXPECT_EQ(stat_get_bonus(&world.player, STAT_STRENGTH), st - 2);
    EXPECT_EQ(stat_get_bonus(&world.player, STAT_ENDURANCE), en - 1);
    EXPECT_EQ(stat_get_bonus(&world.player, STAT_AGILITY), ag - 2);
    EXPECT_EQ(stat_get_bonus(&world.player, STAT_HEALING_RATE), heal - 5);
    EXPECT_EQ(stat_get_bonus(&world.player, STAT_PERCEPTION), pe);
    // Applying a sickness queues its own reversal, with the same level so that the same row is
    // added back. It is due after a week, 7 * 24 * 36000 = 6048000 ticks.
    RadiationEvent* wear_off = static_cast<RadiationEvent*>(queue_find_first(&world.player, EVENT_TYPE_RADIATION));
    ASSERT_NE(wear_off, nullptr);
    EXPECT_EQ(wear_off->level, 4);
    EXPECT_EQ(wear_off->undo, 1);
    EXPECT_EQ(queue_next_time() - game_time(), 6048000);

    // A new sickness takes the old one back at once: only level 2's row (ST -1) is left.
    RadiationEvent worse{2, 0};
    // Strength goes from st - 2 back to st and then to st - 1. The pointer wear_off must not be
    // read after this call, as its event is no longer in the queue.
    critter_process_rads(&world.player, &worse);
    EXPECT_EQ(stat_get_bonus(&world.player, STAT_STRENGTH), st - 1);
    EXPECT_EQ(stat_get_bonus(&world.player, STAT_AGILITY), ag);
    EXPECT_EQ(static_cast<RadiationEvent*>(queue_find_first(&world.player, EVENT_TYPE_RADIATION))->level, 2);
    EXPECT_EQ(queue_find_next(&world.player, EVENT_TYPE_RADIATION), nullptr);

    // Its own end a week later restores the statistics.
    set_game_time(game_time() + 6048000);
    queue_process();
    EXPECT_EQ(stat_get_bonus(&world.player, STAT_STRENGTH), st);
    EXPECT_EQ(queue_find(&world.player, EVENT_TYPE_RADIATION), 0);
}

TEST_F(CritterTest, SicknessThatEmptiesAPrimaryKills)
{
    // A base of 3 is too low to bear the strength loss of level 5, so the sickness kills.
    stat_set_base(&world.player, STAT_STRENGTH, 3);
    RadiationEvent deadly{5, 0};
    critter_process_rads(&world.player, &deadly);
    EXPECT_TRUE(critter_is_dead(&world.player));
    // The player's death also asks the game loop to end. The request is a global, so it is cleared
    // again for the tests that follow.
    EXPECT_EQ(game_user_wants_to_quit, 2);
    game_user_wants_to_quit = 0;
}

TEST_F(CritterTest, RadiationPayloadRoundTrips)
{
    DB_FILE* out = db_fopen("rad.sav", "wb");
    ASSERT_NE(out, nullptr);
    RadiationEvent event{3, 1};
    EXPECT_EQ(critter_save_rads(out, &event), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("rad.sav", "rb");
    ASSERT_NE(in, nullptr);
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    // Two big-endian words, the level and then the undo flag.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 3, 0, 0, 0, 1}));
    in = db_fopen("rad.sav", "rb");
    void* data = nullptr;
    ASSERT_EQ(critter_load_rads(in, &data), 0);
    EXPECT_EQ(static_cast<RadiationEvent*>(data)->level, 3);
    EXPECT_EQ(static_cast<RadiationEvent*>(data)->undo, 1);
    // The loader allocates the payload and the caller owns it, so it is released here.
    mem_free(data);
    // A payload cut short is refused.
    EXPECT_EQ(critter_load_rads(in, &data), -1);
    // Before the failing call the pointer still held the block just released, so null here shows
    // that the loader clears it on failure and leaves nothing to release twice.
    EXPECT_EQ(data, nullptr);
    db_fclose(in);
}

TEST_F(CritterTest, HitPointsClampAndDeath)
{
    int maximum = stat_level(&world.guard, STAT_MAXIMUM_HIT_POINTS);
    critter_adjust_hits(&world.guard, 1000);
    EXPECT_EQ(critter_get_hits(&world.guard), maximum);
    // Four more than the critter has: the total would be -4, stops at 0 and kills. Death shows as
    // bit 0x80 of the results.
    critter_adjust_hits(&world.guard, -maximum - 4);
    EXPECT_EQ(critter_get_hits(&world.guard), 0);
    EXPECT_TRUE(critter_is_dead(&world.guard));
    EXPECT_EQ(world.guard.data.critter.combat.results & 0x80, 0x80);
    EXPECT_FALSE(critter_is_active(&world.guard));
    // A dead critter's hit points are not clamped any more.
    critter_adjust_hits(&world.guard, -3);
    EXPECT_EQ(critter_get_hits(&world.guard), -3);
}

TEST_F(CritterTest, DeathFrameChoice)
{
    // The frame the critter is in, its combat results, the death animation asked for, and the
    // animation code it should end in.
    struct Case {
        int anim;
        int results;
        int death_anim;
        int expected;
    } cases[] = {
        {0, 0, 5, 5},       // the death animation asked for
        {0, 0, -1, 63},     // none asked: 63
        {0, 0, 70, 63},     // out of range: 63
        {20, 0, 5, 48},     // falling back: 48 whatever was asked
        {50, 0, 5, 50},     // already lying dead: kept
        {0, 0x2, 5, 0},     // knocked down but standing art: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anim);
        // The same critter serves each case, so its frame, results and hit points are written
        // anew; otherwise it would enter the next case dead.
        world.trader.fid = art_id(OBJ_TYPE_CRITTER, 3, c.anim, 0, 0);
        world.trader.data.critter.combat.results = c.results;
        world.trader.data.critter.hp = 5;
        critter_kill(&world.trader, c.death_anim, false);
        // Without the art on disk the chosen code falls back to 62 where a new one was chosen.
        int code = fid_anim_code(world.trader.fid);
        // Where the code should stay as it was, it must match exactly. Where a new one is chosen,
        // 62 is accepted too, because the art may not be there.
        if (c.expected == c.anim || c.expected == 0)
            EXPECT_EQ(code, c.anim);
        else
            EXPECT_TRUE(code == c.expected || code == 62) << code;
        EXPECT_TRUE(critter_is_dead(&world.trader));
        EXPECT_EQ(world.trader.flags & OBJECT_NO_BLOCK, OBJECT_NO_BLOCK);
    }
}

TEST_F(CritterTest, KillCountsAndTypes)
{
    // Kill types run from 0 to 14. Outside that range counting fails and reading gives 0.
    EXPECT_EQ(critter_kill_count_inc(-1), -1);
    EXPECT_EQ(critter_kill_count_inc(15), -1);
    EXPECT_EQ(critter_kill_count_inc(0), 0);
    EXPECT_EQ(critter_kill_count_inc(14), 0);
    EXPECT_EQ(critter_kill_count_inc(14), 0);
    EXPECT_EQ(critter_kill_count(0), 1);
    EXPECT_EQ(critter_kill_count(14), 2);
    EXPECT_EQ(critter_kill_count(15), 0);
    EXPECT_EQ(critter_kill_count(-1), 0);
    // The player's kill type follows gender.
    EXPECT_EQ(critter_kill_count_type(&world.player), 0);
    pc().baseStats[STAT_GENDER] = 1;
    EXPECT_EQ(critter_kill_count_type(&world.player), 1);
    // The prototype number makes this an item and not a critter, so it has no kill type.
    Object flask{};
    flask.pid = RULES_FLASK_PID;
    EXPECT_EQ(critter_kill_count_type(&flask), -1);
    EXPECT_EQ(critter_kill_count_type(nullptr), -1);
    critter_reset();
    EXPECT_EQ(critter_kill_count(14), 0);
}

TEST_F(CritterTest, HealingByHoursOfRest)
{
    int rate = stat_level(&world.guard, STAT_HEALING_RATE);
    int maximum = stat_level(&world.guard, STAT_MAXIMUM_HIT_POINTS);
    // Rest heals one healing rate for each full three hours: 2 hours give nothing, 7 give two
    // rates, and the total stops at the maximum.
    struct Case {
        int hp;
        int hours;
        int expected;
    } cases[] = {{1, 2, 1}, {1, 3, 1 + rate}, {1, 7, 1 + 2 * rate}, {1, 3000, maximum}, {maximum, 30, maximum}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        world.guard.data.critter.hp = c.hp;
        EXPECT_EQ(critter_heal_hours(&world.guard, c.hours), 0);
        EXPECT_EQ(critter_get_hits(&world.guard), c.expected);
    }
    Object flask{};
    flask.pid = RULES_FLASK_PID;
    EXPECT_EQ(critter_heal_hours(&flask, 3), -1);
}

TEST_F(CritterTest, WalkingCostByCrippledLegs)
{
    struct Case {
        int results;
        // Five hexagons cost 5 points. One crippled leg, 0x4 or 0x8, makes each cost four times as
        // much, and both together eight times. The other crippling bits do not slow walking.
        int cost;
    } cases[] = {{0, 5}, {0x4, 20}, {0x8, 20}, {0xC, 40}, {0x10 | 0x20 | 0x40, 5}};
    for (const Case& c : cases) {
        world.guard.data.critter.combat.results = c.results;
        EXPECT_EQ(critter_compute_ap_from_distance(&world.guard, 5), c.cost) << c.results;
    }
}

TEST_F(CritterTest, StateTests)
{
    struct Case {
        // Activity depends on the results alone, so a critter drawn lying down is still active.
        // Being prone follows either from bits 0x1 and 0x2 or from the frame: 20, 35, 48 and 63
        // count as lying, 36 does not.
        int results;
        int anim;
        bool active;
        bool crippled;
        bool prone;
    } cases[] = {
        {0, 0, true, false, false}, {0x1, 0, false, false, true}, {0x2, 0, true, false, true},
        {0x8000, 0, false, false, false}, {0x40, 0, true, true, false}, {0, 20, true, false, true},
        {0, 35, true, false, true}, {0, 36, true, false, false}, {0, 48, true, false, true}, {0, 63, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.results << " " << c.anim);
        world.guard.data.critter.combat.results = c.results;
        world.guard.fid = art_id(OBJ_TYPE_CRITTER, 3, c.anim, 0, 0);
        EXPECT_EQ(critter_is_active(&world.guard) != 0, c.active);
        EXPECT_EQ(critter_is_crippled(&world.guard), c.crippled);
        EXPECT_EQ(critter_is_prone(&world.guard), c.prone);
    }
    Object flask{};
    flask.pid = RULES_FLASK_PID;
    // The bits for dead and crippled are set on purpose, to show that the object's kind is tested
    // before its results are believed.
    flask.data.critter.combat.results = 0x80 | 0x40;
    EXPECT_FALSE(critter_is_dead(&flask));
    EXPECT_FALSE(critter_is_crippled(&flask));
    EXPECT_FALSE(critter_is_prone(nullptr));
}

TEST_F(CritterTest, SneakingRollsAndRepeatsEveryMinute)
{
    pc_flag_on(PC_FLAG_SNEAKING);
    EXPECT_TRUE(is_pc_flag(PC_FLAG_SNEAKING));
    // Switching sneaking on queues the next roll a minute ahead, 600 ticks at 36000 an hour.
    EXPECT_EQ(due_in(&world.player, EVENT_TYPE_SNEAK), 600);
    set_game_time(game_time() + 600);
    queue_process();
    // The event that fired has queued its successor, so the rolls go on for as long as the flag is
    // up.
    EXPECT_EQ(due_in(&world.player, EVENT_TYPE_SNEAK), 600);
    pc_flag_toggle(PC_FLAG_SNEAKING);
    EXPECT_FALSE(is_pc_flag(PC_FLAG_SNEAKING));
    // Switching off through the toggle also drops the last roll's result and the pending event.
    EXPECT_EQ(is_pc_sneak_working(), 0);
    EXPECT_EQ(queue_find(&world.player, EVENT_TYPE_SNEAK), 0);

    // Leaving the map ends sneaking.
    pc_flag_on(PC_FLAG_SNEAKING);
    queue_leaving_map();
    EXPECT_FALSE(is_pc_flag(PC_FLAG_SNEAKING));
    EXPECT_EQ(queue_find(&world.player, EVENT_TYPE_SNEAK), 0);

    // Other flags set and clear only their bit.
    pc_flag_on(PC_FLAG_LEVEL_UP);
    pc_flag_on(PC_FLAG_ADDICTED);
    // Comparing the whole word also shows that the sneaking bit, cleared just before, has stayed
    // clear.
    EXPECT_EQ(pc().flags, (1 << 3) | (1 << 4));
    pc_flag_off(PC_FLAG_LEVEL_UP);
    EXPECT_EQ(pc().flags, 1 << 4);
}

TEST_F(CritterTest, WakingFromAKnockout)
{
    world.guard.data.critter.combat.results = 0x1;
    combat_state = COMBAT_STATE_RUNNING;
    EXPECT_EQ(critter_wake_up(&world.guard, nullptr), 0);
    // Waking trades the knocked out bit 0x1 for the knocked down bit 0x2, so the critter is awake
    // but still on the ground. In combat the lowest maneuver bit is set as well.
    EXPECT_EQ(world.guard.data.critter.combat.results, 0x2);
    EXPECT_EQ(world.guard.data.critter.combat.maneuver & 1, 1);
    combat_state = 0;

    world.guard.data.critter.combat.results = 0x1 | 0x2;
    world.guard.fid = art_id(OBJ_TYPE_CRITTER, 3, 20, 0, 0);
    EXPECT_EQ(critter_wake_clear(&world.guard, nullptr), 0);
    // This call clears both bits at once and puts the critter from the lying frame 20 back to the
    // standing frame 0.
    EXPECT_EQ(world.guard.data.critter.combat.results, 0);
    EXPECT_EQ(fid_anim_code(world.guard.fid), 0);

    // The dead stay down.
    world.guard.data.critter.combat.results = 0x80 | 0x1;
    critter_wake_up(&world.guard, nullptr);
    EXPECT_EQ(world.guard.data.critter.combat.results, 0x81);
}

TEST_F(CritterTest, NamesAndWhoHitMe)
{
    EXPECT_STREQ(critter_name(&world.player), "None");
    // The longest name accepted has 32 characters. One more is refused, and the name set before
    // stays.
    std::string longest(32, 'x');
    EXPECT_EQ(critter_pc_set_name(longest.c_str()), 0);
    EXPECT_EQ(std::string(critter_name(&world.player)), longest);
    EXPECT_EQ(critter_pc_set_name(std::string(33, 'y').c_str()), -1);
    EXPECT_EQ(std::string(pc_name), longest);
    critter_pc_reset_name();
    EXPECT_STREQ(pc_name, "None");

    Object flask{};
    // The kind is read from the fid here, and this one is not a critter's, so the object cannot be
    // recorded.
    flask.fid = 0x0000001;
    EXPECT_EQ(critter_set_who_hit_me(&world.guard, &flask), -1);
    EXPECT_EQ(critter_set_who_hit_me(&world.guard, &world.trader), 0);
    // The field holds a handle and not a pointer, so it has to be turned back into an object
    // before comparing.
    EXPECT_EQ(obj_from_handle(world.guard.data.critter.combat.whoHitMe), &world.trader);
    EXPECT_EQ(critter_set_who_hit_me(&world.guard, nullptr), 0);
    EXPECT_EQ(world.guard.data.critter.combat.whoHitMe, OBJ_HANDLE_NONE);
}

TEST_F(CritterTest, SectionsRoundTripByteForByte)
{
    pc().flags = 0x19;
    // Four different bytes, so a word written in the wrong byte order would not pass.
    pc().bonusStats[0] = 0x01020304;
    pc().killType = 7;
    critter_kill_count_inc(2);
    critter_kill_count_inc(14);
    DB_FILE* out = db_fopen("sections.sav", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(critter_save(out), 0);
    ASSERT_EQ(critter_kill_count_save(out), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("sections.sav", "rb");
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    // Section 6 is the sneak word and the 92 words of the player's block, 4 + 368 bytes. Section 7
    // is 15 kill counts of 4 bytes.
    ASSERT_EQ(bytes.size(), 372u + 60u);
    EXPECT_EQ(get_be32(bytes, 4), 0x19u);
    EXPECT_EQ(get_be32(bytes, 8 + 4 * SAVEABLE_STAT_COUNT), 0x01020304u);
    // The kill type is the last word of the block, so this also checks that nothing in between has
    // shifted. The counts follow at 372, four bytes for each type: type 2 at + 8 and type 14 at +
    // 56.
    EXPECT_EQ(get_be32(bytes, 368), 7u);
    EXPECT_EQ(get_be32(bytes, 372 + 8), 1u);
    EXPECT_EQ(get_be32(bytes, 372 + 56), 1u);

    CritterProtoData saved = pc();
    // Wiped in memory, so that a field the load leaves out shows up in the comparison.
    std::memset(&pc(), 0, sizeof(CritterProtoData));
    critter_reset();
    in = db_fopen("sections.sav", "rb");
    ASSERT_EQ(critter_load(in), 0);
    ASSERT_EQ(critter_kill_count_load(in), 0);
    db_fclose(in);
    EXPECT_EQ(std::memcmp(&saved, &pc(), sizeof(saved)), 0);
    EXPECT_EQ(critter_kill_count(14), 1);

    out = db_fopen("again.sav", "wb");
    critter_save(out);
    critter_kill_count_save(out);
    db_fclose(out);
    in = db_fopen("again.sav", "rb");
    EXPECT_EQ(read_all(in), bytes);
    db_fclose(in);

    // A section cut short leaves the player's block as it was.
    ASSERT_TRUE(world.db.patch("short.sav", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 200)));
    in = db_fopen("short.sav", "rb");
    EXPECT_EQ(critter_load(in), -1);
    db_fclose(in);
    // The 200 bytes reach well into the block, so the load must read it whole before it changes
    // the player.
    EXPECT_EQ(std::memcmp(&saved, &pc(), sizeof(saved)), 0);

    // Values the player cannot hold are refused as a character file refuses them: a base statistic past its
    // limit, a negative skill.
    for (size_t at : {size_t(8), size_t(8 + 8 * SAVEABLE_STAT_COUNT + 4)}) {
        std::vector<uint8_t> bad = bytes;
        // Offset 8 is the first base statistic, after the sneak word and the flags, and 11 is over
        // its limit. The other offset is the second skill, where the word reads as -1.
        uint32_t value = at == 8 ? 11 : 0xFFFFFFFF;
        for (int i = 0; i < 4; i++) {
            // Most significant byte first: the shifts run 24, 16, 8, 0.
            bad[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        }
        ASSERT_TRUE(world.db.patch("bad.sav", bad));
        in = db_fopen("bad.sav", "rb");
        EXPECT_EQ(critter_load(in), -1) << at;
        db_fclose(in);
        EXPECT_EQ(std::memcmp(&saved, &pc(), sizeof(saved)), 0);
    }
}

class CharacterFileTest : public CritterTest {
protected:
    // The player's block with bonuses and skill points that differ from their neighbours', so a word read from
    // another's place shows.
    static std::vector<int> block()
    {
        // Word 0 is the flags, then come the base statistics, the bonuses and the skills; the
        // indices below count from there.
        std::vector<int> words = critter_block(rules_player_numbers());
        for (size_t i = 0; i < SAVEABLE_STAT_COUNT; i++)
            words[1 + SAVEABLE_STAT_COUNT + i] = 100 + static_cast<int>(i);
        for (size_t i = 0; i < SKILL_COUNT; i++)
            words[1 + 2 * SAVEABLE_STAT_COUNT + i] = 10 + static_cast<int>(i);
        return words;
    }
    // Four tags: the fourth is the one a perk adds.
    std::vector<uint8_t> file(const std::string& name, std::array<int, 4> tags = {0, 8, 10, 15},
        std::array<int, 2> traits = {2, 13})
    {
        return character_file_bytes(block(), name, tags, traits, 3);
    }
};

TEST_F(CharacterFileTest, LoadsAndWritesBackByteForByte)
{
    std::vector<uint8_t> bytes = file(std::string(32, 'N'));
    // The block takes 368 bytes, the name 32, four tags 16, two traits 8 and the points 4. A name
    // of 32 letters fills its field with no room for a terminator.
    ASSERT_EQ(bytes.size(), 428u);
    ASSERT_TRUE(world.db.patch("hero.gcd", bytes));
    // Every tag differs from the file's, so one the load leaves alone shows.
    int tags_before[4] = {1, 2, 3, -1};
    skill_set_tags(tags_before, 4);
    ASSERT_EQ(pc_load_data("hero.gcd"), 0);
    EXPECT_EQ(std::string(pc_name), std::string(32, 'N'));
    EXPECT_EQ(character_points, 3);
    std::array<int, 4> tags;
    skill_get_tags(tags.data(), 4);
    EXPECT_EQ(tags, (std::array<int, 4>{0, 8, 10, 15}));
    int first;
    int second;
    trait_get(&first, &second);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 13);
    // The file's block but for statistic 29, which loading sets to 100, and the body type and kill fields, set
    // to 0.
    std::vector<int> taken = block();
    taken[1 + 29] = 100;
    taken[89] = 0;
    taken[90] = 0;
    taken[91] = 0;
    std::vector<int> got(taken.size());
    // The copy below relies on the block being plain ints with no padding between them.
    ASSERT_EQ(sizeof(CritterProtoData), got.size() * sizeof(int));
    std::memcpy(got.data(), &pc(), sizeof(CritterProtoData));
    EXPECT_EQ(got, taken);

    ASSERT_EQ(pc_save_data("back.gcd"), 0);
    DB_FILE* in = db_fopen("back.gcd", "rb");
    std::vector<uint8_t> back = read_all(in);
    db_fclose(in);
    // The same bytes but for the words loading sets.
    set_be32(bytes, 4 + 29 * 4, 100);
    set_be32(bytes, 356, 0);
    set_be32(bytes, 360, 0);
    set_be32(bytes, 364, 0);
    ASSERT_EQ(back.size(), bytes.size());
    // Compared word by word, so a failure names the offset of the field.
    for (size_t i = 0; i < bytes.size(); i += 4)
        EXPECT_EQ(get_be32(back, i), get_be32(bytes, i)) << "at " << i;
}

TEST_F(CharacterFileTest, BadFilesLeaveThePlayerAsHeWas)
{
    std::vector<uint8_t> good = file("Hero");
    std::vector<uint8_t> bad_tag = file("Hero", {0, 18, 10, 15});
    std::vector<uint8_t> bad_fourth_tag = file("Hero", {0, 8, 10, 18});
    std::vector<uint8_t> bad_trait = file("Hero", {0, 8, 10, 15}, {2, 16});
    std::vector<uint8_t> bad_stat = good;
    // Byte 4 follows the flags word and holds the base strength.
    set_be32(bad_stat, 4, 11);
    std::vector<uint8_t> bad_points = good;
    set_be32(bad_points, 424, 0xFFFFFFFF);
    std::vector<uint8_t> bad_skill = good;
    // The same layout counted in words: flags, base statistics, bonuses, then skill number 17.
    set_be32(bad_skill, 4 * (1 + 2 * SAVEABLE_STAT_COUNT + 17), 0xFFFFFFFF);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"block only", std::vector<uint8_t>(good.begin(), good.begin() + 368)},
        {"inside the name", std::vector<uint8_t>(good.begin(), good.begin() + 380)},
        {"no points", std::vector<uint8_t>(good.begin(), good.begin() + 424)},
        {"tag 18", bad_tag},
        {"fourth tag 18", bad_fourth_tag},
        {"trait 16", bad_trait},
        {"strength 11", bad_stat},
        {"negative points", bad_points},
        {"negative skill", bad_skill},
        {"empty", {}},
    };
    // Name, tags, traits and points all differ from those in the files, so any part of a refused
    // file that was applied would show.
    critter_pc_set_name("Before");
    int tags_before[4] = {1, 2, 3, -1};
    skill_set_tags(tags_before, 4);
    trait_set(4, -1);
    character_points = 9;
    CritterProtoData before = pc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(world.db.patch("bad.gcd", c.bytes));
        CharacterFileData read {};
        // An odd value that no file here holds: a failed read must leave the caller's structure
        // alone.
        read.points = 77;
        EXPECT_EQ(pc_read_data("bad.gcd", &read), -1);
        EXPECT_EQ(read.points, 77);
        // The points are the last word of the file, so refusing them with the name and tags
        // unchanged means the whole file is checked before any of it is applied.
        EXPECT_EQ(pc_load_data("bad.gcd"), -1);
        EXPECT_EQ(std::memcmp(&before, &pc(), sizeof(before)), 0);
        EXPECT_STREQ(pc_name, "Before");
        std::array<int, 4> tags;
        skill_get_tags(tags.data(), 4);
        EXPECT_EQ(tags, (std::array<int, 4>{1, 2, 3, -1}));
        int first;
        int second;
        trait_get(&first, &second);
        EXPECT_EQ(first, 4);
        EXPECT_EQ(second, -1);
        EXPECT_EQ(character_points, 9);
    }
    EXPECT_EQ(pc_load_data("missing.gcd"), -1);
}

TEST_F(CharacterFileTest, TypedNamesArePlainNames)
{
    // Blanks and inner dots are fine. Empty names, "." and "..", and names with a slash, a
    // backslash or a drive colon are refused, so a typed name cannot lead to another directory.
    for (const char* name : {"hero.gcd", "my hero", "a.b.gcd"})
        EXPECT_TRUE(critter_is_plain_file_name(name)) << name;
    for (const char* name : {"", ".", "..", "../hero.gcd", "..\\hero", "dir/hero", "c:hero", "/etc/x"})
        EXPECT_FALSE(critter_is_plain_file_name(name)) << name;
}

TEST_F(CharacterFileTest, DataBlockFilesRoundTrip)
{
    CritterProtoData data = pc();
    data.killType = 14;
    data.experience = 0x7FFFFFFF;
    ASSERT_EQ(critter_save_data(&data, "block.dat"), 0);
    CritterProtoData back{};
    ASSERT_EQ(critter_load_data(&back, "block.dat"), 0);
    EXPECT_EQ(std::memcmp(&data, &back, sizeof(data)), 0);
    DB_FILE* in = db_fopen("block.dat", "rb");
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    ASSERT_EQ(bytes.size(), 368u);
    // This file is the bare block without the sneak word of the save section, so the kill type
    // sits at 364 and not at 368.
    EXPECT_EQ(get_be32(bytes, 364), 14u);
    CritterProtoData copy{};
    critter_copy(&copy, &data);
    EXPECT_EQ(std::memcmp(&data, &copy, sizeof(data)), 0);
}

// The loads take any base value within a statistic's limits and any bonus; the player's statistics then sum
// base, bonus and trait terms wide and clamp only the whole. Two cancelling traits on a base armour class of
// the largest int once wrapped that sum.
TEST_F(CharacterFileTest, LoadedNumbersAtTheEdgeNeverWrapTheStatisticSums)
{
    constexpr int kAc = STAT_ARMOR_CLASS;
    struct Case {
        // Trait 5 takes the base armour class away once for each time it is held: INT_MAX - 2 *
        // INT_MAX = -INT_MAX, which the level shows as 0. Without traits, INT_MAX and a bonus of
        // INT_MIN add up to -1, which is 0 as well.
        int base;
        int bonus;
        std::array<int, 2> traits;
        int level; // the armour class
        int with_traits; // its base with the trait terms
    } cases[] = {
        {INT_MAX, 0, {5, 5}, 0, -INT_MAX},
        // Clamping the trait terms before adding the bonus would give INT_MAX - 1.
        {INT_MAX, INT_MAX, {5, 5}, 0, -INT_MAX},
        {INT_MAX, INT_MAX, {5, -1}, INT_MAX, 0},
        {INT_MAX, INT_MAX, {-1, -1}, INT_MAX, INT_MAX},
        {INT_MAX, INT_MIN, {-1, -1}, 0, INT_MAX},
        {0, INT_MAX, {5, 5}, INT_MAX, 0},
    };
    // The two ways such numbers reach the player: a character file, or the sections of a saved
    // game.
    enum class Road { CharacterFile, SavedGame };
    for (Road road : {Road::CharacterFile, Road::SavedGame}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (road == Road::CharacterFile ? "file " : "save ") << c.base << " "
                                            << c.bonus << " " << c.traits[0] << " " << c.traits[1]);
            std::vector<int> words = block();
            words[1 + kAc] = c.base;
            words[1 + SAVEABLE_STAT_COUNT + kAc] = c.bonus;
            // A strength bonus as large as int holds, which sickness then shifts.
            words[1 + SAVEABLE_STAT_COUNT + STAT_STRENGTH] = INT_MAX;
            // Clears the traits of the previous case, so those in force afterwards come from the
            // load.
            trait_reset();
            if (road == Road::CharacterFile) {
                ASSERT_TRUE(
                    world.db.patch("edge.gcd", character_file_bytes(words, "Edge", {0, 8, 10, -1}, c.traits, 0)));
                ASSERT_EQ(pc_load_data("edge.gcd"), 0);
            } else {
                // Save section 6 (the sneak word, then the block) and section 16 (the traits).
                std::vector<uint8_t> bytes;
                put_be32(bytes, 0);
                for (int word : words)
                    put_be32(bytes, static_cast<uint32_t>(word));
                for (int trait : c.traits)
                    put_be32(bytes, static_cast<uint32_t>(trait));
                ASSERT_TRUE(world.db.patch("edge.sav", bytes));
                DB_FILE* in = db_fopen("edge.sav", "rb");
                // Both loads read on from the same handle, so they must run in the order in which
                // the bytes were put together.
                ASSERT_EQ(critter_load(in), 0);
                ASSERT_EQ(trait_load(in), 0);
                db_fclose(in);
            }
            EXPECT_EQ(stat_level(obj_dude, kAc), c.level);
            // What a script's change of a statistic and the character screen start from.
            EXPECT_EQ(stat_get_base(obj_dude, kAc), c.with_traits);
            EXPECT_EQ(inc_stat(obj_dude, kAc), -1);
            const int strength = stat_get_base(obj_dude, STAT_STRENGTH);
            EXPECT_EQ(stat_get_base_and_bonus(obj_dude, STAT_STRENGTH), INT_MAX);
            // Sickness wearing off raises the bonus past int: it stops at the largest, and nobody dies of it.
            RadiationEvent wear_off{5, 1};
            critter_process_rads(obj_dude, &wear_off);
            EXPECT_EQ(stat_get_bonus(obj_dude, STAT_STRENGTH), INT_MAX);
            EXPECT_EQ(stat_get_base(obj_dude, STAT_STRENGTH), strength);
            EXPECT_FALSE(critter_is_dead(obj_dude));
            // Another critter's prototype takes no trait terms, whatever the player's.
            Proto* proto;
            ASSERT_EQ(proto_ptr(world.guard.pid, &proto), 0);
            // Written into the prototype, from which the guard's statistics are read. The expected
            // level is summed in long long and only then clamped, so the check itself cannot wrap.
            proto->critter.data.baseStats[kAc] = c.base;
            proto->critter.data.bonusStats[kAc] = c.bonus;
            EXPECT_EQ(stat_level(&world.guard, kAc), static_cast<int>(std::clamp(
                static_cast<long long>(c.base) + c.bonus, 0LL, static_cast<long long>(INT_MAX))));
        }
    }
}

} // namespace

namespace {

TEST_F(CritterTest, SavedQueueWithARadiationEventLoads)
{
    // The payload is allocated because it is handed over to the queue; the test does not release
    // it.
    RadiationEvent* event = static_cast<RadiationEvent*>(mem_malloc(sizeof(RadiationEvent)));
    *event = {2, 1};
    ASSERT_EQ(queue_add(100, nullptr, event, EVENT_TYPE_RADIATION), 0);
    DB_FILE* out = db_fopen("queue.sav", "wb");
    ASSERT_EQ(queue_save(out), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("queue.sav", "rb");
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    // Count, time, type, no object (-2), then the payload's level and undo flag.
    ASSERT_EQ(bytes.size(), 4u + 12u + 8u);
    // The count takes bytes 0 to 3 and the time 4 to 7, so the type is at 8 and the object at 12,
    // with the payload from 16 on.
    EXPECT_EQ(get_be32(bytes, 8), 6u);
    EXPECT_EQ(get_be32(bytes, 16), 2u);
    EXPECT_EQ(get_be32(bytes, 20), 1u);
    in = db_fopen("queue.sav", "rb");
    EXPECT_EQ(queue_load(in), 0);
    db_fclose(in);
}

} // namespace

namespace {

TEST_F(CritterTest, EnduranceRollDecidesTheSicknessLevel)
{
    // Radiation level, base sickness level and endurance modifier; the roll is d10 against endurance (5)
    // plus the modifier, and a failure adds a level.
    struct Case {
        // The values sit on both sides of the steps: 99 and 100, 199 and 200, 999 and 1000.
        int rads;
        int level;
        int modifier;
    } cases[] = {{50, 0, 2}, {99, 0, 2}, {100, 1, 0}, {199, 1, 0}, {200, 2, -2}, {450, 3, -4}, {600, 4, -6},
        {999, 4, -6}, {1000, 5, -8}};
    int endurance = stat_level(&world.player, STAT_ENDURANCE);
    ASSERT_EQ(endurance, 5);
    for (const Case& c : cases) {
        for (int seed = 1; seed <= 12; seed++) {
            SCOPED_TRACE(testing::Message() << c.rads << " seed " << seed);
            // The same seed is set twice: here to foresee the roll, and again before the check so
            // that it draws the same number. This holds while the endurance roll is the first draw
            // the check makes.
            roll_set_seed(seed);
            bool failed = endurance + c.modifier < roll_random(1, 10);
            // At 50 the roll fails above 5 + 2 = 7 and gives level 1, otherwise level 0. At 1000
            // it is measured against 5 - 8 = -3, so it fails for any number from 1 to 10 and gives
            // level 6.
            int expected = c.level + (failed ? 1 : 0);
            // A sickness still pending from the last seed could keep the check from queuing a new
            // one.
            queue_clear();
            world.player.data.critter.radiation = c.rads;
            pc().flags = 1 << PC_FLAG_RADIATION_CHECK;
            roll_set_seed(seed);
            EXPECT_EQ(critter_check_rads(&world.player), 0);
            RadiationEvent* event = static_cast<RadiationEvent*>(queue_find_first(&world.player, EVENT_TYPE_RADIATION));
            // Level 0 is no sickness, so nothing is queued, though the flag is still used up.
            if (expected == 0) {
                EXPECT_EQ(event, nullptr);
            } else {
                ASSERT_NE(event, nullptr);
                EXPECT_EQ(event->level, expected);
            }
            EXPECT_FALSE(is_pc_flag(PC_FLAG_RADIATION_CHECK));
        }
    }
}

TEST_F(CritterTest, RestIsRefusedByAttackersAndByStrangersInStrictPlaces)
{
    // Fixed at 0, so a case's team of 0 makes the stranger an ally and 1 makes him an outsider.
    world.player.data.critter.combat.team = 0;
    Object* stranger = nullptr;
    ASSERT_EQ(obj_new(&stranger, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0), -1), 0);
    stranger->pid = 0x1000001;
    ASSERT_EQ(obj_move_to_tile(stranger, 20300, 0, nullptr), 0);
    struct Case {
        int index;
        int elevation;
        int team;
        bool dead;
        bool hit_me;
        bool allowed;
    } cases[] = {
        {35, 0, 1, false, false, false},  // strict by index
        {46, 0, 1, false, false, false},
        {35, 0, 0, false, false, true},   // same team
        {35, 0, 1, true, false, true},    // the dead forbid nothing
        {17, 0, 1, false, false, true},   // never strict
        {17, 0, 0, false, true, false},   // an attacker forbids everywhere
        {3, 1, 1, false, false, true},    // not strict above the ground floor
        {3, 0, 1, false, false, false},   // on it, by its town: none is strict
        {5, 0, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.elevation << " " << c.team);
        map_data.index = c.index;
        map_elevation = c.elevation;
        // The stranger is moved to the level the case takes place on, so that he is there to
        // forbid the rest.
        ASSERT_EQ(obj_move_to_tile(stranger, 20300, c.elevation, nullptr), 0);
        stranger->data.critter.combat.team = c.team;
        stranger->data.critter.combat.results = c.dead ? 0x80 : 0;
        stranger->data.critter.hp = 10;
        // This makes the stranger an attacker. In its one case he is on the player's team and the
        // place is not strict, so nothing else could refuse the rest.
        stranger->data.critter.combat.whoHitMe = obj_handle(c.hit_me ? obj_dude : nullptr);
        EXPECT_EQ(critter_can_obj_dude_rest(), c.allowed);
    }
    // Nobody else on the elevation: resting is allowed.
    map_elevation = 2;
    // Index 35 was strict above, but the stranger stands on level 0 and the map is now on level 2.
    map_data.index = 35;
    EXPECT_TRUE(critter_can_obj_dude_rest());
    map_elevation = 0;
    map_data.index = 0;
    Rect rect;
    obj_erase_object(stranger, &rect);
}

TEST_F(CritterTest, DeathFlattensListedCrittersButTheStandingKinds)
{
    struct Case {
        int pid;
        bool flattened;
    } cases[] = {{0x1000001, true}, {0x1000007, true}, {0x1000008, false}, {0x1000031, false}, {0x1000032, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pid);
        Object* victim = nullptr;
        ASSERT_EQ(obj_new(&victim, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0), -1), 0);
        victim->pid = c.pid;
        ASSERT_EQ(obj_move_to_tile(victim, 20500, 0, nullptr), 0);
        victim->data.critter.hp = 5;
        // Shows that the living critter blocks its hexagon, so the change after the kill is due to
        // the death.
        ASSERT_EQ(obj_blocking_at(nullptr, 20500, 0), victim);
        critter_kill(victim, 10, true);
        // Lying flat and no longer blocking go together: the listed kinds get both flags, while
        // the last three keep standing in the way.
        EXPECT_EQ((victim->flags & OBJECT_FLAT) != 0, c.flattened);
        EXPECT_EQ((victim->flags & OBJECT_NO_BLOCK) != 0, c.flattened);
        EXPECT_EQ(obj_blocking_at(nullptr, 20500, 0) == nullptr, c.flattened);
        // Still listed on its hexagon, dead, and without a script.
        ASSERT_NE(obj_list_at(20500), nullptr);
        // Still being found here shows that the flattened body has been moved within the lists and
        // not lost from them.
        EXPECT_EQ(obj_list_at(20500)->object, victim);
        EXPECT_TRUE(critter_is_dead(victim));
        // A second death does not stand it up again.
        critter_kill(victim, 10, true);
        EXPECT_EQ((victim->flags & OBJECT_FLAT) != 0, c.flattened);
        Rect rect;
        // Taken off the map before the next case, which puts its own victim on the same hexagon.
        obj_erase_object(victim, &rect);
    }
}

} // namespace
