// Traits: statistic and skill adjustments with the game clock and the player's base values, the traits'
// save section and the texts of "trait.msg".
#include "game/rules/trait.h"

#include <gtest/gtest.h>

#include <climits>

#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/world/proto.h"
#include "support/bytes.h"
#include "support/rules_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Checks what the player's two traits add to statistics and skills, and how the pair is saved and
// loaded. trait_set stores the pair, with -1 for an empty slot, and the adjust functions answer
// from it together with the game clock. stat_level includes those adjustments for the player only,
// and derived statistics are recalculated after a change of traits before they are read. The pair
// is shared by all tests, so TearDown clears it before closing the world that supplies the player,
// the guard and the files.
class TraitTest : public testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs on a world
    // that did not open.
    void SetUp() override { ASSERT_TRUE(world.open()); }
    void TearDown() override
    {
        trait_reset();
        world.close();
    }

    // Ticks of a time of day (hours and minutes) on day two.
    static int at(int hours, int minutes) { return 864000 + hours * 36000 + minutes * 600; }

    RulesWorld world;
};

TEST_F(TraitTest, EveryStatisticTermOfEveryTrait)
{
    // The player: ST 6 PE 7 EN 5 CH 5 IN 8 AG 5 LK 6, so resistances 10 and 25, armour class 5.
    set_game_time(at(12, 0));
    // Each row is one expected change, and a pair without a row must give 0. The rows for trait 13
    // hold only because the clock stands at noon; in the evening both would be +1.
    struct Term {
        int trait;
        int stat;
        int change;
    } terms[] = {
        {0, STAT_HEALING_RATE, 2}, {0, STAT_RADIATION_RESISTANCE, -10}, {0, STAT_POISON_RESISTANCE, -25},
        {1, STAT_STRENGTH, 2}, {1, STAT_MAXIMUM_ACTION_POINTS, -2},
        {2, STAT_AGILITY, 1}, {2, STAT_CARRY_WEIGHT, -60},
        {4, STAT_CRITICAL_CHANCE, 10},
        {5, STAT_ARMOR_CLASS, -5}, {5, STAT_SEQUENCE, 5},
        {6, STAT_MELEE_DAMAGE, 4}, {6, STAT_BETTER_CRITICALS, -30},
        {13, STAT_PERCEPTION, -1}, {13, STAT_INTELLIGENCE, -1},
        {15, 0, 1}, {15, 1, 1}, {15, 2, 1}, {15, 3, 1}, {15, 4, 1}, {15, 5, 1}, {15, 6, 1},
    };
    for (int trait = 0; trait < TRAIT_COUNT; trait++) {
        trait_set(trait, -1);
        // Starts at -1, which is no statistic, so an index below the table has to give 0 and not
        // read outside it.
        for (int stat = -1; stat <= 38; stat++) {
            int expected = 0;
            for (const Term& t : terms) {
                expected += t.trait == trait && t.stat == stat ? t.change : 0;
            }
            EXPECT_EQ(trait_adjust_stat(stat), expected) << trait << " " << stat;
        }
    }
    // Two traits add up.
    trait_set(1, 15);
    // Trait 1 gives 2 and trait 15 gives 1, so the base strength of 6 reads as 9 below.
    EXPECT_EQ(trait_adjust_stat(STAT_STRENGTH), 3);
    EXPECT_EQ(stat_level(&world.player, STAT_STRENGTH), 9);
    // Other critters never get them.
    EXPECT_EQ(stat_level(&world.guard, STAT_STRENGTH), 8);
}

TEST_F(TraitTest, NightTraitTurnsAtSixInTheEvening)
{
    // The trait sits in the second slot with the first one empty, so this also shows that either
    // slot counts.
    trait_set(-1, 13);
    // Base perception is 7, so the day's -1 gives 6 and the evening's +1 gives 8. The bonus ends
    // at midnight: only the hour of the day is compared, and 0:00 is below 18:00.
    struct Case {
        int hours;
        int minutes;
        int perception;
    } cases[] = {{17, 59, 6}, {18, 0, 8}, {23, 59, 8}, {0, 0, 6}, {3, 0, 6}, {12, 0, 6}};
    for (const Case& c : cases) {
        set_game_time(at(c.hours, c.minutes));
        EXPECT_EQ(game_time_hour(), c.hours * 100 + c.minutes);
        EXPECT_EQ(stat_level(&world.player, STAT_PERCEPTION), c.perception) << c.hours << ":" << c.minutes;
        // Base intelligence is 8, one above perception, and both move by the same amount.
        EXPECT_EQ(stat_level(&world.player, STAT_INTELLIGENCE), c.perception + 1);
    }
}

TEST_F(TraitTest, WorkedNumbersThroughTheStatistics)
{
    // Trait 2 with base strength 6: carry weight 25 + 150 - 60, agility one above its base.
    trait_set(2, -1);
    stat_recalc_derived(&world.player);
    EXPECT_EQ(stat_level(&world.player, STAT_CARRY_WEIGHT), 115);
    EXPECT_EQ(stat_level(&world.player, STAT_AGILITY), 6);
    // Trait 5: no armour class from agility, but a bonus still counts.
    trait_set(5, -1);
    stat_recalc_derived(&world.player);
    EXPECT_EQ(stat_level(&world.player, STAT_ARMOR_CLASS), 0);
    // The bonus shows without another recalculation because stat_level reads it on each call: 5
    // from agility - 5 from the trait + 15 = 15.
    pc_proto.data.bonusStats[STAT_ARMOR_CLASS] = 15;
    EXPECT_EQ(stat_level(&world.player, STAT_ARMOR_CLASS), 15);
    pc_proto.data.bonusStats[STAT_ARMOR_CLASS] = 0;
    // Trait 15: hit points from the base values with the trait, 15 + 7 + 2 x 6.
    trait_set(15, -1);
    stat_recalc_derived(&world.player);
    // Strength 6 and endurance 5 both gain one from the trait. Without it the sum would be 15 + 6
    // + 2 x 5 = 31.
    EXPECT_EQ(stat_level(&world.player, STAT_MAXIMUM_HIT_POINTS), 34);
}

TEST_F(TraitTest, SkillTermsAndTheLevelOfEachTrait)
{
    // Changes from the two slots add up in either order: 10 - 10 = 0 for traits 14 and 15, and 15
    // + 10 = 25 for traits 10 and 14 on skill 15. Trait 15 lowers the first skill, 0, and the
    // last, 17, but -1 and 18 are no skills and give 0.
    struct Case {
        int first;
        int second;
        int skill;
        int change;
    } cases[] = {
        {15, -1, 0, -10}, {15, -1, 17, -10}, {14, -1, 9, 10}, {14, 15, 3, 0}, {15, 14, 16, 0},
        {10, -1, 6, 15}, {10, -1, 7, 15}, {10, -1, 14, 15}, {10, -1, 15, 15}, {10, -1, 0, -10}, {10, -1, 5, -10},
        {10, -1, 8, 0}, {10, 14, 15, 25}, {10, 15, 2, -20}, {-1, -1, 6, 0}, {15, -1, -1, 0}, {15, -1, 18, 0},
    };
    for (const Case& c : cases) {
        trait_set(c.first, c.second);
        EXPECT_EQ(trait_adjust_skill(c.skill), c.change) << c.first << " " << c.second << " " << c.skill;
    }
    trait_set(4, -1);
    // The second slot holds -1 here, so a bare comparison with the slots would report trait -1 as
    // taken; its level must still be 0.
    for (int trait = -2; trait <= 16; trait++) {
        EXPECT_EQ(trait_level(trait), trait == 4 ? 1 : 0) << trait;
    }
    EXPECT_EQ(trait_name(16), nullptr);
    EXPECT_EQ(trait_description(-1), nullptr);
    EXPECT_EQ(trait_pic(-1), 0);
    EXPECT_EQ(trait_pic(0), 55);
    // Pictures follow the trait number from 55 on: 55 + 15 = 70.
    EXPECT_EQ(trait_pic(15), 70);
    EXPECT_STREQ(trait_name(15), "Born Talent");
    EXPECT_STREQ(trait_description(0), "You heal 2 faster, but shrug off no radiation or poison.");
    int first = 0;
    int second = 0;
    trait_get(&first, &second);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, -1);
}

TEST_F(TraitTest, SectionIsTwoWordsAndRefusesTraitsPastTheTable)
{
    trait_set(13, -1);
    DB_FILE* out = db_fopen("trait.sav", "wb");
    ASSERT_EQ(trait_save(out), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("trait.sav", "rb");
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    // Two 32-bit words, high byte first: 13, then the empty slot's -1 as four FF bytes.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 13, 0xFF, 0xFF, 0xFF, 0xFF}));
    // One past the last trait, one below the empty mark, the lowest integer, and a section that
    // ends after its first word. Each must make the load fail.
    for (std::vector<int> hostile : std::vector<std::vector<int>>{{16, -1}, {0, -2}, {INT_MIN, 0}, {3}}) {
        std::vector<uint8_t> data;
        for (int word : hostile) {
            // The cast keeps the bit pattern of negative words, so -2 is written as FF FF FF FE.
            put_be32(data, static_cast<uint32_t>(word));
        }
        ASSERT_TRUE(world.db.patch("trait.sav", data));
        in = db_fopen("trait.sav", "rb");
        EXPECT_EQ(trait_load(in), -1);
        db_fclose(in);
    }
    // Clears the pair first, so the trait 13 found afterwards can only have come from the load.
    trait_reset();
    ASSERT_TRUE(world.db.patch("trait.sav", bytes));
    in = db_fopen("trait.sav", "rb");
    EXPECT_EQ(trait_load(in), 0);
    db_fclose(in);
    EXPECT_EQ(trait_level(13), 1);
    EXPECT_EQ(trait_level(-1), 0);
    // Each word comes back in its own slot.
    int first;
    int second;
    trait_get(&first, &second);
    EXPECT_EQ(first, 13);
    EXPECT_EQ(second, -1);
}

} // namespace
