// Perks: the table row by row through availability, ranks and their statistic bonuses, bundles applied and
// taken back, skill bonuses, the ranks' save section and the texts of "perk.msg".
#include "game/rules/perk.h"

#include <gtest/gtest.h>

#include <climits>

#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/world/light.h"
#include "game/world/proto.h"
#include "support/bytes.h"
#include "support/rules_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The table as the rules give it: max rank, min level, statistic, amount, skill, skill minimum, primaries.
struct Row {
    // A value of -1 marks a row that takes no ranks, as rows 53 to 63 do: perk_add must refuse it,
    // and its changes reach a critter through perk_add_effect alone.
    int maxRank;
    int minLevel;
    // An index into bonusStats, or -1 when the row changes no single statistic; the amount is then
    // 0 and goes unused.
    int stat;
    int amount;
    int skill;
    int skillMinimum;
    // Read in two ways. With ranks, these are the minimums the player needs, 0 meaning none; with
    // maxRank -1 they are amounts added to the primaries, and may be negative, as perk 54's -2, 0,
    // -2, 0, 0, -3, 0.
    int primaries[7];
};

// The position in the array is the perk number, so a row moved or inserted shifts the expectations
// of all rows behind it.
const Row rows[PERK_COUNT] = {
    {1, 3, -1, 0, -1, 0, {0, 5, 0, 0, 0, 0, 0}}, {1, 6, -1, 0, -1, 0, {0, 0, 0, 0, 0, 6, 0}},
    {3, 3, 11, 2, -1, 0, {6, 0, 0, 0, 0, 6, 0}}, {3, 6, -1, 0, -1, 0, {0, 0, 0, 0, 0, 5, 0}},
    {2, 6, -1, 0, -1, 0, {0, 0, 0, 0, 0, 6, 6}}, {1, 9, -1, 0, -1, 0, {0, 6, 0, 0, 6, 7, 0}},
    {3, 3, 13, 2, -1, 0, {0, 6, 0, 0, 0, 0, 0}}, {3, 3, 14, 1, -1, 0, {0, 0, 6, 0, 0, 0, 0}},
    {3, 6, 15, 5, -1, 0, {0, 0, 0, 0, 0, 0, 6}}, {3, 3, -1, 0, -1, 0, {0, 6, 0, 0, 0, 0, 0}},
    {3, 3, -1, 0, -1, 0, {0, 0, 0, 6, 0, 0, 0}}, {3, 6, 31, 15, -1, 0, {0, 0, 6, 0, 4, 0, 0}},
    {3, 3, 24, 10, -1, 0, {0, 0, 6, 0, 0, 0, 6}}, {3, 3, 12, 50, -1, 0, {6, 0, 6, 0, 0, 0, 0}},
    {2, 6, -1, 0, -1, 0, {0, 7, 0, 0, 6, 0, 0}}, {1, 6, -1, 0, 8, 50, {0, 0, 0, 0, 0, 6, 0}},
    {3, 3, -1, 0, 17, 40, {0, 0, 6, 0, 6, 0, 0}}, {1, 9, -1, 0, 15, 60, {0, 0, 0, 7, 0, 0, 0}},
    {3, 6, -1, 0, -1, 0, {0, 0, 0, 0, 6, 0, 0}}, {3, 3, -1, 0, 6, 40, {0, 7, 0, 0, 5, 6, 0}},
    {1, 6, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 8}}, {1, 9, 16, 20, -1, 0, {0, 6, 0, 0, 0, 4, 6}},
    {1, 6, -1, 0, -1, 0, {0, 7, 0, 0, 5, 0, 0}}, {1, 18, -1, 0, 3, 80, {8, 0, 0, 0, 0, 8, 0}},
    {1, 18, -1, 0, 0, 80, {0, 8, 0, 0, 0, 8, 0}}, {1, 18, -1, 0, 8, 80, {0, 0, 0, 0, 0, 10, 0}},
    {3, 12, 8, 1, -1, 0, {0, 0, 0, 0, 0, 5, 0}}, {1, 15, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {3, 12, -1, 0, -1, 0, {0, 0, 4, 0, 0, 0, 0}}, {2, 9, 9, 5, -1, 0, {0, 0, 0, 0, 0, 4, 0}},
    {1, 6, 32, 25, -1, 0, {0, 0, 3, 0, 0, 0, 0}}, {1, 12, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {1, 12, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}}, {1, 12, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {1, 12, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}}, {3, 6, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {1, 6, -1, 0, -1, 0, {0, 4, 0, 0, 0, 0, 0}}, {1, 9, -1, 0, 8, 80, {0, 0, 0, 0, 0, 8, 0}},
    {1, 6, -1, 0, 8, 60, {0, 0, 0, 0, 0, 0, 0}}, {1, 12, -1, 0, -1, 0, {0, 0, 0, 10, 0, 0, 0}},
    {1, 9, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 8}}, {1, 9, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {1, 9, -1, 0, -1, 0, {0, 0, 5, 0, 0, 0, 0}}, {2, 6, -1, 0, 17, 40, {0, 0, 6, 0, 0, 0, 0}},
    {1, 9, -1, 0, 17, 25, {0, 0, 0, 0, 5, 0, 0}}, {1, 3, -1, 0, -1, 0, {0, 8, 0, 0, 0, 0, 0}},
    {1, 6, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 7}}, {3, 6, -1, 0, -1, 0, {0, 6, 0, 0, 0, 0, 0}},
    {3, 3, -1, 0, -1, 0, {0, 0, 0, 0, 0, 5, 0}}, {3, 3, -1, 0, -1, 0, {0, 0, 0, 0, 4, 0, 0}},
    {3, 3, -1, 0, -1, 0, {0, 0, 0, 0, 4, 0, 0}}, {1, 12, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {1, 9, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}}, {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {-1, 1, -1, 0, -1, 0, {-2, 0, -2, 0, 0, -3, 0}}, {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, -3, -2, 0}},
    {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, -2, 0, 0}}, {-1, 1, 31, -20, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}}, {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}}, {-1, 1, -1, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {-1, 1, 31, 30, -1, 0, {3, 0, 0, 0, 0, 0, 0}}, {-1, 1, 31, 20, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
};

// Ranks, skills and the player's prototype are globals that outlive the fixture object, so
// TearDown puts them back before the world closes; otherwise one test's ranks and bonuses would
// show up in the next.
class PerkTest : public testing::Test {
protected:
    // A fatal failure here makes the framework skip the test's body, so no test runs on a world
    // that did not open.
    void SetUp() override { ASSERT_TRUE(world.open()); }
    void TearDown() override
    {
        perk_reset();
        skill_reset();
        stat_pc_set_defaults();
        world.close();
    }

    // The player with every primary at the value, the level and every skill's points at skill_points.
    void make_player(int primary, int level, int skill_points)
    {
        for (int stat = 0; stat < 7; stat++) {
            pc_proto.data.baseStats[stat] = primary;
            // Bonuses left on the primaries would add to the base values and blur the exact
            // minimums under test.
            pc_proto.data.bonusStats[stat] = 0;
        }
        for (int skill = 0; skill < 18; skill++) {
            pc_proto.data.skills[skill] = skill_points;
        }
        // An ASSERT in a helper returns from the helper alone: on failure the test goes on, with
        // the derived statistics not recalculated.
        ASSERT_EQ(stat_pc_set(PC_STAT_LEVEL, level), 0);
        stat_recalc_derived(&world.player);
    }

    // The stored bonus, not the effective value that stat_level gives.
    int bonus(int stat) { return pc_proto.data.bonusStats[stat]; }

    RulesWorld world;
};

TEST_F(PerkTest, EveryRowTakesItsRanksAndRefusesPastThem)
{
    for (int perk = 0; perk < PERK_COUNT; perk++) {
        const Row& row = rows[perk];
        perk_reset();
        // Enough for any row: the table asks at most 10 in a primary, level 18 and 80 in a skill,
        // so a refusal below can come only from the rank limit.
        make_player(10, 21, 200);
        if (row.maxRank == -1) {
            EXPECT_EQ(perk_add(perk), -1) << perk;
            continue;
        }
        // Taken after make_player, so the checks measure the change and need no bonus of 0 to
        // start from.
        int before = row.stat != -1 ? bonus(row.stat) : 0;
        for (int rank = 1; rank <= row.maxRank; rank++) {
            ASSERT_EQ(perk_add(perk), 0) << perk << " rank " << rank;
            EXPECT_EQ(perk_level(perk), rank);
            if (row.stat != -1) {
                // Ranks add up linearly: perk 2 with an amount of 2 stands at before + 2, + 4 and
                // + 6.
                EXPECT_EQ(bonus(row.stat), before + rank * row.amount) << perk;
            }
        }
        EXPECT_EQ(perk_add(perk), -1) << perk;
        EXPECT_EQ(perk_level(perk), row.maxRank);
        // Taking a rank back must undo one amount, not the whole bonus: perk 2 goes from before +
        // 6 to before + 4.
        ASSERT_EQ(perk_sub(perk), 0);
        EXPECT_EQ(perk_level(perk), row.maxRank - 1);
        if (row.stat != -1) {
            EXPECT_EQ(bonus(row.stat), before + (row.maxRank - 1) * row.amount) << perk;
        }
    }
}

TEST_F(PerkTest, EveryRequirementOfEveryRowIsTested)
{
    for (int perk = 0; perk < PERK_COUNT; perk++) {
        const Row& row = rows[perk];
        if (row.maxRank == -1) {
            continue;
        }
        // Exactly the requirements: available. One short in any of them: not.
        auto meet = [&](int short_stat, bool short_level, bool short_skill) {
            // Each call starts afresh, since a successful perk_add at the end of the previous one
            // leaves a rank that could use up the row's maximum.
            perk_reset();
            make_player(1, 1, 0);
            for (int stat = 0; stat < 7; stat++) {
                // A primary without a requirement stays at 1, the lowest value used here. Perk 0
                // needs 5 in primary 1, so it gets 5, or 4 when that one is short.
                int value = std::max(row.primaries[stat], 1) - (stat == short_stat ? 1 : 0);
                pc_proto.data.baseStats[stat] = value;
            }
            stat_recalc_derived(&world.player);
            EXPECT_EQ(stat_pc_set(PC_STAT_LEVEL, row.minLevel - (short_level ? 1 : 0)), short_level && row.minLevel == 1 ? -2 : 0);
            if (row.skill != -1) {
                // Read while the skill has no points, after primaries and level are set, so the
                // points added make up just the difference: with a minimum of 50 and a value of 20
                // that is 30, or 29 when short.
                int value = skill_level(&world.player, row.skill);
                pc_proto.data.skills[row.skill] = std::max(0, row.skillMinimum - value - (short_skill ? 1 : 0));
                // When the skill reaches its minimum without points, there is no way to be one
                // short, as points do not go below 0; the case is left out.
                if (short_skill && row.skillMinimum - value - 1 < 0) {
                    return;
                }
            }
            int list[PERK_COUNT];
            int count = perk_make_list(list);
            // Only the first count entries are searched; the rest of the array was never
            // initialised.
            bool listed = std::find(list, list + count, perk) != list + count;
            bool expected = short_stat == -1 && !short_level && !short_skill;
            EXPECT_EQ(listed, expected) << perk << " " << short_stat << short_level << short_skill;
            // The list and perk_add have to agree: a perk that is not listed cannot be taken
            // either.
            EXPECT_EQ(perk_add(perk), expected ? 0 : -1) << perk;
        };
        meet(-1, false, false);
        if (row.minLevel > 1) {
            meet(-1, true, false);
        }
        if (row.skill != -1) {
            meet(-1, false, true);
        }
        for (int stat = 0; stat < 7; stat++) {
            // Leaves out primaries without a requirement, where one less would be 0 and would test
            // nothing of the row.
            if (row.primaries[stat] > 1) {
                meet(stat, false, false);
            }
        }
    }
}

TEST_F(PerkTest, TheWorkedExamples)
{
    // Perk 2 at level 3 with strength and agility 6: three ranks of +2 melee damage, a fourth refused.
    make_player(5, 3, 0);
    pc_proto.data.baseStats[0] = 6;
    pc_proto.data.baseStats[5] = 6;
    stat_recalc_derived(&world.player);
    // The starting value is kept because melee damage is derived from the primaries and need not
    // be 0.
    int melee = stat_level(&world.player, STAT_MELEE_DAMAGE);
    for (int rank = 0; rank < 3; rank++) {
        EXPECT_EQ(perk_add(2), 0);
    }
    EXPECT_EQ(perk_add(2), -1);
    EXPECT_EQ(stat_level(&world.player, STAT_MELEE_DAMAGE), melee + 6);
    EXPECT_EQ(bonus(STAT_MELEE_DAMAGE), 6);

    int list[PERK_COUNT];
    perk_reset();
    make_player(10, 30, 200);
    int count = perk_make_list(list);
    for (int i = 0; i < count; i++) {
        EXPECT_NE(rows[list[i]].maxRank, -1);
        if (i > 0) {
            // Strictly rising numbers also rule out a perk listed twice.
            EXPECT_LT(list[i - 1], list[i]);
        }
    }
    // The 64 rows less the 11 with maxRank -1.
    EXPECT_EQ(count, 53);

    // One below the table, one past its end, and a value far outside it.
    for (int perk : {-1, 64, INT_MIN}) {
        EXPECT_EQ(perk_level(perk), 0);
        EXPECT_EQ(perk_add(perk), -1);
        EXPECT_EQ(perk_sub(perk), -1);
        EXPECT_EQ(perk_name(perk), nullptr);
        EXPECT_EQ(perk_description(perk), nullptr);
        perk_add_effect(&world.guard, perk);
    }
    // A valid number, but perk_reset left it without a rank to take back.
    EXPECT_EQ(perk_sub(0), -1);
    EXPECT_STREQ(perk_name(0), "Sizing Up");
    EXPECT_STREQ(perk_description(63), "A lined coat: 20 more radiation resistance.");
}

TEST_F(PerkTest, BundlesChangeBonusesAndTakeThemBackWithoutRanks)
{
    Object& guard = world.guard;
    Proto* proto;
    ASSERT_EQ(proto_ptr(guard.pid, &proto), 0);
    // A reference into the guard's prototype, so the comparisons below see what the effect calls
    // write.
    CritterProtoData& data = proto->critter.data;
    for (int perk = 0; perk < PERK_COUNT; perk++) {
        int before[35];
        std::copy(data.bonusStats, data.bonusStats + 35, before);
        perk_add_effect(&guard, perk);
        const Row& row = rows[perk];
        for (int stat = 0; stat < 35; stat++) {
            // Primaries count as changes only in rows without ranks. Perk 62 gives +30 on
            // statistic 31 and +3 strength; perk 2 gives +2 on statistic 11, and its two 6s, being
            // requirements, must not be added.
            int change = (stat == row.stat ? row.amount : 0) + (row.maxRank == -1 && stat < 7 ? row.primaries[stat] : 0);
            EXPECT_EQ(data.bonusStats[stat], before[stat] + change) << perk << " " << stat;
        }
        perk_remove_effect(&guard, perk);
        EXPECT_TRUE(std::equal(before, before + 35, data.bonusStats)) << perk;
        // Ranks belong to the player; an effect put on a critter must not touch them.
        EXPECT_EQ(perk_level(perk), 0);
    }
    // Perk 54 with the guard's ST 8, EN 7, AG 4: the effective values follow.
    perk_add_effect(&guard, 54);
    // 8 - 2, then 7 - 2 and 4 - 3 below; carry weight is 175 at strength 6, where 8 would give
    // 225.
    EXPECT_EQ(stat_level(&guard, STAT_STRENGTH), 6);
    EXPECT_EQ(stat_level(&guard, STAT_ENDURANCE), 5);
    EXPECT_EQ(stat_level(&guard, STAT_AGILITY), 1);
    EXPECT_EQ(stat_level(&guard, STAT_CARRY_WEIGHT), 25 + 25 * 6);
    perk_remove_effect(&guard, 54);
    EXPECT_EQ(stat_level(&guard, STAT_AGILITY), 4);
}

TEST_F(PerkTest, SkillBonusesAndTheDarkSneak)
{
    struct Case {
        int perk;
        std::vector<int> skills;
        int amount;
    } cases[] = {
        {32, {6, 7}, 20}, {33, {8, 9, 10, 11}, 10}, {31, {12, 13}, 20}, {34, {14, 15}, 20},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        for (int perk = 0; perk < PERK_COUNT; perk++) {
            // Any rank above 0 counts as one.
            put_be32(bytes, perk == c.perk ? 3 : 0);
        }
        // Ranks are set through a save section, which skips the requirements and lets a rank of 3
        // stand for perks whose maximum is 1.
        ASSERT_TRUE(world.db.patch("perk.sav", bytes));
        DB_FILE* in = db_fopen("perk.sav", "rb");
        ASSERT_EQ(perk_load(in), 0);
        db_fclose(in);
        // Runs one past both ends of the 18 skills; -1 and 18 must give 0.
        for (int skill = -1; skill <= 18; skill++) {
            bool listed = std::find(c.skills.begin(), c.skills.end(), skill) != c.skills.end();
            EXPECT_EQ(perk_adjust_skill(skill), listed ? c.amount : 0) << c.perk << " " << skill;
        }
    }
    // Perk 38: 20 more sneak while the player's visible light is at most 45875.
    light_init();
    std::vector<uint8_t> bytes;
    for (int perk = 0; perk < PERK_COUNT; perk++) {
        put_be32(bytes, perk == 33 || perk == 38 ? 1 : 0);
    }
    ASSERT_TRUE(world.db.patch("perk.sav", bytes));
    DB_FILE* in = db_fopen("perk.sav", "rb");
    ASSERT_EQ(perk_load(in), 0);
    db_fclose(in);
    // With the ambient light at its minimum, the light set on the player's tile decides the
    // outcome.
    light_set_ambient(LIGHT_AMBIENT_MIN, false);
    light_set_tile(0, world.player.tile, 45875);
    // Perk 33 gives 10 and perk 38 adds 20; one step brighter, only the 10 remain.
    EXPECT_EQ(perk_adjust_skill(8), 30);
    light_set_tile(0, world.player.tile, 45876);
    EXPECT_EQ(perk_adjust_skill(8), 10);
    light_set_ambient(LIGHT_AMBIENT_MAX, false);
}

TEST_F(PerkTest, RanksSectionIs64WordsAndNegativeRanksAreRefused)
{
    make_player(10, 21, 200);
    ASSERT_EQ(perk_add(2), 0);
    ASSERT_EQ(perk_add(2), 0);
    // Perk 52, the last row that takes ranks, checks a word far into the section.
    ASSERT_EQ(perk_add(63 - 11), 0);
    DB_FILE* out = db_fopen("perk.sav", "wb");
    ASSERT_EQ(perk_save(out), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("perk.sav", "rb");
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    std::vector<uint8_t> expected;
    for (int perk = 0; perk < PERK_COUNT; perk++) {
        // Big-endian words in perk order, 256 bytes in all: perk 2's rank is the 2 in byte 11.
        // Comparing whole vectors checks the length as well.
        put_be32(expected, perk == 2 ? 2 : perk == 52 ? 1 : 0);
    }
    EXPECT_EQ(bytes, expected);

    std::vector<uint8_t> hostile = expected;
    // The high byte of perk 7's word; 0x80 there sets the sign bit and makes the rank negative.
    hostile[4 * 7] = 0x80;
    ASSERT_TRUE(world.db.patch("perk.sav", hostile));
    in = db_fopen("perk.sav", "rb");
    EXPECT_EQ(perk_load(in), -1);
    db_fclose(in);
    // One word less, 63 ranks, so the read runs out at the last perk.
    std::vector<uint8_t> shortened(expected.begin(), expected.end() - 4);
    ASSERT_TRUE(world.db.patch("perk.sav", shortened));
    in = db_fopen("perk.sav", "rb");
    EXPECT_EQ(perk_load(in), -1);
    db_fclose(in);
    EXPECT_EQ(perk_level(2), 2);
    // The negative rank from the refused section must not have been kept.
    EXPECT_EQ(perk_level(7), 0);
    // Clears the ranks still held from perk_add, so the values checked last can come only from the
    // load.
    perk_reset();
    ASSERT_TRUE(world.db.patch("perk.sav", expected));
    in = db_fopen("perk.sav", "rb");
    EXPECT_EQ(perk_load(in), 0);
    db_fclose(in);
    EXPECT_EQ(perk_level(2), 2);
    EXPECT_EQ(perk_level(52), 1);
}

} // namespace
