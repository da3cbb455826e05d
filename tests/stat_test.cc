// Statistics: effective and derived values with their clamps, setters' codes, checks, experience and levels,
// the player statistics' save section and the texts of "stat.msg".
#include "game/rules/stat.h"

#include <gtest/gtest.h>

#include <climits>

#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/rules/trait.h"
#include "game/scripts/scripts.h"
#include "game/world/proto.h"
#include "support/bytes.h"
#include "support/debug_capture.h"
#include "support/rules_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Drives the stat rules against a small game world that is opened afresh for each test and closed
// after it. The tests change critters through the setters or by writing straight into the
// prototype data, then read the effective values back and compare them with figures worked out by
// hand. The save tests pass the player statistics through "stat.sav" in the world's database,
// either as written by the game code or as built from chosen words. Combat state, traits and perks
// live outside the fixture, so teardown puts them back before the world closes.
class StatTest : public testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs on a world that
    // did not open.
    void SetUp() override { ASSERT_TRUE(world.open()); }
    void TearDown() override
    {
        combat_state = 0;
        trait_reset();
        perk_reset();
        world.close();
    }

    // The reference leads into the prototype found by pid, not into the object. A write through it
    // skips the setters' limit checks, which is how the tests plant values such as INT_MIN.
    CritterProtoData& data(Object& critter)
    {
        Proto* proto;
        EXPECT_EQ(proto_ptr(critter.pid, &proto), 0);
        return proto->critter.data;
    }

    // The file is closed after writing and opened again for reading, so the bytes returned are
    // those stored in the database.
    std::vector<uint8_t> saved()
    {
        DB_FILE* out = db_fopen("stat.sav", "wb");
        EXPECT_EQ(stat_save(out), 0);
        db_fclose(out);
        DB_FILE* in = db_fopen("stat.sav", "rb");
        std::vector<uint8_t> bytes = read_all(in);
        db_fclose(in);
        return bytes;
    }

    // Hands back the code of stat_load without judging it, so that callers can expect a refusal. A
    // list with fewer than five words makes a section that ends early.
    int load(const std::vector<int>& words)
    {
        std::vector<uint8_t> bytes;
        for (int word : words) {
            // The cast keeps the two's complement pattern: -20 is written as FF FF FF EC.
            put_be32(bytes, static_cast<uint32_t>(word));
        }
        EXPECT_TRUE(world.db.patch("stat.sav", bytes));
        DB_FILE* in = db_fopen("stat.sav", "rb");
        int result = stat_load(in);
        db_fclose(in);
        return result;
    }

    RulesWorld world;
};

TEST_F(StatTest, DerivedValuesAndClampsFromTheWorkedNumbers)
{
    // Base strength 5 with bonus 7 is clamped to 10; derived values take the clamped strength.
    Object& guard = world.guard;
    data(guard).baseStats[STAT_STRENGTH] = 5;
    data(guard).baseStats[STAT_ENDURANCE] = 5;
    EXPECT_EQ(stat_set_bonus(&guard, STAT_STRENGTH, 7), 0);
    // 5 + 7 = 12 stops at 10. The setter test reaches strength 10 by single steps and expects the
    // same carry weight of 275.
    EXPECT_EQ(stat_level(&guard, STAT_STRENGTH), 10);
    EXPECT_EQ(stat_level(&guard, STAT_CARRY_WEIGHT), 275);
    EXPECT_EQ(stat_level(&guard, STAT_MELEE_DAMAGE), 5);
    // Hit points ignore bonuses: 15 + 5 + 2 x 5.
    EXPECT_EQ(stat_level(&guard, STAT_MAXIMUM_HIT_POINTS), 30);
    // The bonus goes back to 0 first; with 7 still in place a base of 1 would read as 8.
    EXPECT_EQ(stat_set_bonus(&guard, STAT_STRENGTH, 0), 0);
    EXPECT_EQ(stat_set_base(&guard, STAT_STRENGTH, 1), 0);
    // The low end: strength 1 still yields a melee damage of 1, not zero or less.
    EXPECT_EQ(stat_level(&guard, STAT_MELEE_DAMAGE), 1);
    EXPECT_EQ(stat_set_base(&guard, STAT_ENDURANCE, 2), 0);
    EXPECT_EQ(stat_level(&guard, STAT_HEALING_RATE), 1);

    struct Case {
        int stat;
        int expected;
    } trader[] = {
        {STAT_MAXIMUM_ACTION_POINTS, 5 + 6 / 2}, {STAT_ARMOR_CLASS, 6}, {STAT_SEQUENCE, 14},
        {STAT_CRITICAL_CHANCE, 8}, {STAT_RADIATION_RESISTANCE, 8}, {STAT_POISON_RESISTANCE, 20},
        {STAT_HEALING_RATE, 1}, {STAT_AGE, 34}, {STAT_GENDER, 1}, {STAT_BETTER_CRITICALS, 0},
    };
    for (const Case& c : trader) {
        // The stat number is added to the message because a failure inside the loop would not tell
        // which row it was.
        EXPECT_EQ(stat_level(&world.trader, c.stat), c.expected) << c.stat;
    }
    // Limits of other rows: resistance 24 stops at 90, the critical table modifier at -60, a primary at 1.
    data(world.trader).bonusStats[24] = 500;
    data(world.trader).bonusStats[STAT_BETTER_CRITICALS] = -500;
    data(world.trader).bonusStats[STAT_LUCK] = INT_MIN;
    // With a positive base the sum no longer fits an int. Expecting INT_MAX below means that it
    // has to stop at the limit and not wrap to a negative weight.
    data(world.trader).bonusStats[STAT_CARRY_WEIGHT] = INT_MAX;
    EXPECT_EQ(stat_level(&world.trader, 24), 90);
    EXPECT_EQ(stat_level(&world.trader, STAT_BETTER_CRITICALS), -60);
    EXPECT_EQ(stat_level(&world.trader, STAT_LUCK), 1);
    EXPECT_EQ(stat_level(&world.trader, STAT_CARRY_WEIGHT), INT_MAX);
}

TEST_F(StatTest, IndicesAreUnsignedAndSettersAnswerWithTheirCodes)
{
    Object& guard = world.guard;
    // 37 is the last valid index, so 38 is just past the end, while -1 and INT_MIN lie below the
    // start. Getters answer 0, setters -5 and the text functions a null pointer.
    for (int stat : {-1, 38, INT_MIN}) {
        EXPECT_EQ(stat_level(&guard, stat), 0);
        EXPECT_EQ(stat_set_base(&guard, stat, 1), -5);
        EXPECT_EQ(stat_set_bonus(&guard, stat, 1), -5);
        EXPECT_EQ(stat_get_base(&guard, stat), 0);
        EXPECT_EQ(stat_get_bonus(&guard, stat), 0);
        EXPECT_EQ(stat_name(stat), nullptr);
        EXPECT_EQ(stat_description(stat), nullptr);
        EXPECT_EQ(stat_picture(stat), 0);
    }
    EXPECT_EQ(stat_get_bonus(&guard, STAT_CURRENT_HIT_POINTS), 0);
    // There are five player statistics, 0 to 4, so 5 is the first index past them.
    for (int stat : {-1, 5}) {
        EXPECT_EQ(stat_pc_get(stat), 0);
        EXPECT_EQ(stat_pc_set(stat, 1), -5);
        EXPECT_EQ(stat_pc_name(stat), nullptr);
    }
    // Derived values have no base that can be set and answer -1. For the others, -3 means above
    // the upper limit and -2 below the lower one.
    EXPECT_EQ(stat_set_base(&guard, STAT_CARRY_WEIGHT, 100), -1);
    EXPECT_EQ(stat_set_base(&guard, STAT_MAXIMUM_HIT_POINTS, 100), -1);
    EXPECT_EQ(stat_set_base(&guard, STAT_POISON_RESISTANCE, 100), -1);
    EXPECT_EQ(stat_set_base(&guard, STAT_STRENGTH, 11), -3);
    EXPECT_EQ(stat_set_base(&guard, STAT_STRENGTH, 0), -2);
    EXPECT_EQ(stat_set_base(&guard, STAT_AGE, 15), -2);
    EXPECT_EQ(stat_set_base(&guard, STAT_AGE, 35), 0);
    // The refused values 11 and 0 have left the strength of 8 alone. Two increments then reach 10,
    // and the third is refused with -3 without changing anything.
    EXPECT_EQ(stat_level(&guard, STAT_STRENGTH), 8);
    EXPECT_EQ(inc_stat(&guard, STAT_STRENGTH), 0);
    EXPECT_EQ(inc_stat(&guard, STAT_STRENGTH), 0);
    EXPECT_EQ(inc_stat(&guard, STAT_STRENGTH), -3);
    EXPECT_EQ(stat_level(&guard, STAT_STRENGTH), 10);
    EXPECT_EQ(stat_level(&guard, STAT_CARRY_WEIGHT), 275);

    // The player's trait term is taken off before the limits: with +2 strength a base of 10 stores 8.
    trait_set(1, -1);
    // 12 - 2 = 10 is just within the limit and is stored; 13 - 2 = 11 is refused and the stored 10
    // stays.
    EXPECT_EQ(stat_set_base(&world.player, STAT_STRENGTH, 12), 0);
    EXPECT_EQ(pc_proto.data.baseStats[STAT_STRENGTH], 10);
    EXPECT_EQ(stat_set_base(&world.player, STAT_STRENGTH, 13), -3);
    // The plain getter adds the trait's 2 to the stored 10, while the direct one returns what is
    // stored.
    EXPECT_EQ(stat_get_base(&world.player, STAT_STRENGTH), 12);
    EXPECT_EQ(stat_get_base_direct(&world.player, STAT_STRENGTH), 10);

    // Current values go through the critter's own functions: a bonus adds, a base sets.
    world.guard.data.critter.hp = 10;
    // 10 + 5 = 15 for the bonus; the base call that follows replaces the 15 with 7 instead of
    // adding to it.
    EXPECT_EQ(stat_set_bonus(&guard, STAT_CURRENT_HIT_POINTS, 5), 0);
    EXPECT_EQ(stat_level(&guard, STAT_CURRENT_HIT_POINTS), 15);
    EXPECT_EQ(stat_set_base(&guard, STAT_CURRENT_HIT_POINTS, 7), 0);
    EXPECT_EQ(stat_level(&guard, STAT_CURRENT_HIT_POINTS), 7);
    // A dose is cut by the radiation resistance of 10: 40 - 4.
    EXPECT_EQ(stat_set_base(&world.player, STAT_CURRENT_RADIATION_LEVEL, 40), 0);
    EXPECT_EQ(stat_level(&world.player, STAT_CURRENT_RADIATION_LEVEL), 36);
}

TEST_F(StatTest, SituationalTermsOfArmourClassAgeAndPerception)
{
    Object& guard = world.guard;
    // Unspent action points count toward armour class only during combat: 4 before, then 4 + 4 = 8
    // once the state is set.
    guard.data.critter.combat.ap = 4;
    EXPECT_EQ(stat_level(&guard, STAT_ARMOR_CLASS), 4);
    combat_state = COMBAT_STATE_RUNNING;
    // No critter has the turn while the combat loop is pending, so a waiting critter gets its points.
    EXPECT_EQ(stat_level(&guard, STAT_ARMOR_CLASS), 8);
    combat_state = 0;

    // A year is 315360000 ticks. One tick short of it adds nothing to the guard's 25, and two full
    // years give 27.
    set_game_time(315360000 - 1);
    EXPECT_EQ(stat_level(&guard, STAT_AGE), 25);
    set_game_time(315360000 * 2);
    EXPECT_EQ(stat_level(&guard, STAT_AGE), 27);
    // 34 + 2 = 36 stops at 35, the upper limit for age.
    EXPECT_EQ(stat_level(&world.trader, STAT_AGE), 35);

    guard.data.critter.combat.results = 0x40;
    EXPECT_EQ(stat_level(&guard, STAT_PERCEPTION), 1);
    world.trader.data.critter.combat.results = 0x40;
    // The guard's 1 is also the lower limit of a primary, so it could come from the clamp; the
    // trader's 2 could not.
    EXPECT_EQ(stat_level(&world.trader, STAT_PERCEPTION), 2);
}

TEST_F(StatTest, ChecksRollOneToTenAgainstValuePlusModifier)
{
    // The rolls after this seed are known from the dice; the check agrees with them one by one.
    roll_set_seed(7);
    std::vector<int> rolls;
    for (int i = 0; i < 20; i++) {
        rolls.push_back(roll_random(1, 10));
    }
    // The same seed replays the recorded rolls. This holds as long as a check draws exactly one
    // number from 1 to 10; another draw would shift the rest of the sequence.
    roll_set_seed(7);
    for (int i = 0; i < 20; i++) {
        // 99 lies outside the possible margins of -5 to 4, so a margin that was not written would
        // show.
        int margin = 99;
        int result = stat_result(&world.guard, STAT_STRENGTH, -3, &margin);
        EXPECT_EQ(margin, 8 - 3 - rolls[i]);
        // Strength 8 with modifier -3 leaves 5. A roll of 5 gives margin 0 and succeeds; a roll of
        // 6 gives -1 and fails.
        EXPECT_EQ(result, 5 < rolls[i] ? ROLL_FAILURE : ROLL_SUCCESS);
    }
    // An invalid stat counts as 0, which is below the lowest roll of 1. With modifier 10 it
    // reaches the highest roll, so both results hold whatever the dice show. The margin pointer
    // may be null.
    EXPECT_EQ(stat_result(&world.guard, 40, 0, nullptr), ROLL_FAILURE);
    EXPECT_EQ(stat_result(&world.guard, 40, 10, nullptr), ROLL_SUCCESS);
}

TEST_F(StatTest, ExperienceRaisesLevelsWithMessagesAndHitPoints)
{
    Object& player = world.player;
    int maximum = stat_level(&player, STAT_MAXIMUM_HIT_POINTS);
    ASSERT_EQ(maximum, 15 + 6 + 10);
    // The player has to start at full health, or the later check that hit points follow the
    // maximum would prove nothing.
    ASSERT_EQ(player.data.critter.hp, maximum);
    DebugCapture capture;
    // 2999 passes the threshold of 1000 but falls one short of 3000, so the player stops at level
    // 2.
    EXPECT_EQ(stat_pc_add_experience(2999), 0);
    EXPECT_EQ(stat_pc_get(PC_STAT_LEVEL), 2);
    EXPECT_EQ(stat_pc_min_exp(), 3000);
    // Level and experience start over, but the 4 bonus hit points gained at level 2 stay. They are
    // the last term in the expected 2 * 4 + 4.
    stat_pc_set_defaults();
    capture.clear();
    // Two levels in one call: two messages, two gains of 5 / 2 + 2 = 4, full hit points kept.
    EXPECT_EQ(stat_pc_add_experience(3000), 0);
    EXPECT_EQ(stat_pc_get(PC_STAT_LEVEL), 3);
    EXPECT_EQ(pc_proto.data.bonusStats[STAT_MAXIMUM_HIT_POINTS], 2 * 4 + 4);
    EXPECT_EQ(stat_level(&player, STAT_MAXIMUM_HIT_POINTS), maximum + 12);
    EXPECT_EQ(player.data.critter.hp, maximum + 12);
    std::string text = capture.text();
    size_t first = text.find("You gained a level!");
    ASSERT_NE(first, std::string::npos);
    // The search resumes one character past the first hit, so it has to find a separate message.
    EXPECT_NE(text.find("You gained a level!", first + 1), std::string::npos);
    EXPECT_NE(pc_proto.data.flags & (1 << 3), 0);

    // Perk 28 adds 4 a rank; endurance counts with the trait adjustment (15: +1 to each primary).
    const int table[] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 66, 78, 91, 105, 120, 136, 153, 171, 190, 210};
    stat_pc_set_defaults();
    // Resetting the defaults does not clear this bonus, so it is cleared by hand to count the
    // coming gains from zero.
    pc_proto.data.bonusStats[STAT_MAXIMUM_HIT_POINTS] = 0;
    trait_set(15, -1);
    for (int level = 1; level <= 20; level++) {
        EXPECT_EQ(stat_pc_min_exp(), table[level] * 1000) << level;
        // Stops one point short of the threshold, then adds that point. At level 2 this is 3000 -
        // 1000 - 1 = 1999, and the next single point gives level 3.
        EXPECT_EQ(stat_pc_add_experience(table[level] * 1000 - stat_pc_get(PC_STAT_EXPERIENCE) - 1), 0);
        EXPECT_EQ(stat_pc_get(PC_STAT_LEVEL), level);
        EXPECT_EQ(stat_pc_add_experience(1), 0);
        EXPECT_EQ(stat_pc_get(PC_STAT_LEVEL), level + 1);
    }
    EXPECT_EQ(pc_proto.data.bonusStats[STAT_MAXIMUM_HIT_POINTS], 20 * (6 / 2 + 2));
    EXPECT_EQ(stat_pc_get(PC_STAT_EXPERIENCE), 210000);
    // Level 21 is the last one: there is no next threshold, and more experience leaves the level
    // unchanged.
    EXPECT_EQ(stat_pc_min_exp(), -1);
    EXPECT_EQ(stat_pc_add_experience(1000000), 0);
    EXPECT_EQ(stat_pc_get(PC_STAT_LEVEL), 21);
}

TEST_F(StatTest, ExperienceIsWideAndClamped)
{
    // 5 percent a rank of perk 50, in integers: 3 ranks on 1000 give 1150; the clamp holds at both ends.
    std::vector<uint8_t> ranks;
    // The perk section is one word per perk in index order, so loading it sets ranks without
    // meeting any requirements for taking the perks.
    for (int perk = 0; perk < PERK_COUNT; perk++) {
        put_be32(ranks, perk == 50 ? 3 : perk == 28 ? 2 : 0);
    }
    ASSERT_TRUE(world.db.patch("perk.sav", ranks));
    DB_FILE* in = db_fopen("perk.sav", "rb");
    ASSERT_EQ(perk_load(in), 0);
    db_fclose(in);
    EXPECT_EQ(stat_pc_add_experience(999), 0);
    // 15 percent of 999 is 149.85, cut to 149. The total of 1148 passes 1000 and gives level 2.
    EXPECT_EQ(stat_pc_get(PC_STAT_EXPERIENCE), 999 + 149);
    EXPECT_EQ(stat_pc_get(PC_STAT_LEVEL), 2);
    // Level 2 with perk 28 at rank 2: 5 / 2 + 2 + 8.
    EXPECT_EQ(pc_proto.data.bonusStats[STAT_MAXIMUM_HIT_POINTS], 12);
    // The 15 percent comes on top of INT_MAX, so the sum needs more than 32 bits before it is
    // clamped.
    EXPECT_EQ(stat_pc_add_experience(INT_MAX), 0);
    EXPECT_EQ(stat_pc_get(PC_STAT_EXPERIENCE), INT_MAX);
    EXPECT_EQ(stat_pc_get(PC_STAT_LEVEL), 21);
    EXPECT_EQ(stat_pc_add_experience(INT_MIN), 0);
    EXPECT_EQ(stat_pc_get(PC_STAT_EXPERIENCE), 0);
    EXPECT_EQ(stat_pc_get(PC_STAT_LEVEL), 21);
    // Lowering experience never lowers the level; setting it re-checks the level upward.
    stat_pc_set_defaults();
    // 6000 meets the third threshold, so one call lifts the player from level 1 to 4.
    EXPECT_EQ(stat_pc_set(PC_STAT_EXPERIENCE, 6000), 0);
    EXPECT_EQ(stat_pc_get(PC_STAT_LEVEL), 4);
    EXPECT_EQ(stat_pc_set(PC_STAT_EXPERIENCE, 0), 0);
    EXPECT_EQ(stat_pc_get(PC_STAT_LEVEL), 4);
    EXPECT_EQ(stat_pc_set(PC_STAT_EXPERIENCE, -1), -2);
    // This counter runs from -20 to 20: 21 is one too many, while -20 is still taken.
    EXPECT_EQ(stat_pc_set(PC_STAT_COUNTER_3, 21), -3);
    EXPECT_EQ(stat_pc_set(PC_STAT_COUNTER_3, -20), 0);
    EXPECT_EQ(stat_pc_set(PC_STAT_LEVEL, 0), -2);
}

TEST_F(StatTest, SectionIsFiveBigEndianWordsAndHostileValuesAreRefused)
{
    // Four different bytes expose a wrong byte order. The level is not set here; it becomes 3
    // through the experience of 3000 and appears as the second word.
    ASSERT_EQ(stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, 0x01020304), 0);
    ASSERT_EQ(stat_pc_set(PC_STAT_EXPERIENCE, 3000), 0);
    ASSERT_EQ(stat_pc_set(PC_STAT_COUNTER_3, -20), 0);
    ASSERT_EQ(stat_pc_set(PC_STAT_COUNTER_4, 7), 0);
    std::vector<uint8_t> bytes = saved();
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 3, 0, 0, 0x0B, 0xB8, 0xFF, 0xFF, 0xFF, 0xEC, 0, 0, 0, 7}));
    // Clears the values first, so that the second save can match only if the load restored them.
    stat_pc_set_defaults();
    std::vector<int> words = {0x01020304, 3, 3000, -20, 7};
    ASSERT_EQ(load(words), 0);
    EXPECT_EQ(saved(), bytes);

    // A refused section leaves the level at 3, as loaded just before. A level above 21 is not
    // refused but lowered to 21, and the row with four words is a section cut short.
    struct Case {
        std::vector<int> words;
        int result;
        int level;
    } cases[] = {
        {{0, 0, 0, 0, 0}, -1, 3},
        {{0, -5, 0, 0, 0}, -1, 3},
        {{0, INT_MIN, 0, 0, 0}, -1, 3},
        {{0, 2, -1, 0, 0}, -1, 3},
        {{-1, 2, 0, 0, 0}, -1, 3},
        {{0, 2, 0, 21, 0}, -1, 3},
        {{0, 2, 0, 0, -1}, -1, 3},
        {{0, 2, 0, 0}, -1, 3},
        {{0, 21, 0, 0, 0}, 0, 21},
        {{0, 500, 0, 0, 0}, 0, 21},
        {{0, 1, 0, 0, 0}, 0, 1},
        // Each word at its upper limit is taken, the counter's lower limit too; one past either is refused.
        {{INT_MAX, INT_MAX, INT_MAX, 20, INT_MAX}, 0, 21},
        {{0, 2, 0, -20, 0}, 0, 2},
        {{0, 2, 0, -21, 0}, -1, 3},
        {{0, 2, 0, INT_MIN, 0}, -1, 3},
    };
    for (const Case& c : cases) {
        // Earlier rows change the statistics, so the good section is loaded again before each
        // case.
        ASSERT_EQ(load(words), 0);
        EXPECT_EQ(load(c.words), c.result);
        EXPECT_EQ(stat_pc_get(PC_STAT_LEVEL), c.level);
        // Whatever was loaded, adding experience reads the table only within it.
        EXPECT_EQ(stat_pc_add_experience(1), 0);
    }
}

TEST_F(StatTest, TextsComeFromTheMessageFile)
{
    EXPECT_STREQ(stat_name(STAT_STRENGTH), "Strength");
    EXPECT_STREQ(stat_name(37), "Radiation Level");
    EXPECT_STREQ(stat_description(STAT_AGE), "Your age in years.");
    EXPECT_STREQ(stat_pc_name(PC_STAT_LEVEL), "Level");
    EXPECT_STREQ(stat_pc_description(PC_STAT_COUNTER_4), "What your deeds have earned you.");
    // Values outside the range take the nearest text: 0 and INT_MIN the lowest, 12 the highest.
    EXPECT_STREQ(stat_level_description(0), "Worst");
    EXPECT_STREQ(stat_level_description(INT_MIN), "Worst");
    EXPECT_STREQ(stat_level_description(12), "Peak");
    EXPECT_STREQ(stat_level_description(5), "Okay");
    EXPECT_EQ(stat_picture(STAT_MAXIMUM_ACTION_POINTS), 75);
    EXPECT_EQ(stat_picture(24), 22);
    EXPECT_EQ(stat_picture(25), 0);
    stat_exit();
    // Texts do not outlive the list, and a file that cannot be read fails the start.
    EXPECT_STREQ(stat_name(STAT_STRENGTH), "");
    // The third field has no closing brace, so the list cannot be read. The second call shows that
    // a failed start does not make the next one succeed.
    ASSERT_TRUE(world.db.patch("text/english/game/stat.msg", "{100}{}{unterminated"));
    EXPECT_EQ(stat_init(), -1);
    EXPECT_EQ(stat_init(), -1);
}

} // namespace
