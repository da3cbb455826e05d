// Skills: values with tags, traits, perks and difficulty; points; checks and contests; healing with its daily
// limit; stealing; the tag and use sections; and the texts used as formats.
#include "game/rules/skill.h"

#include <gtest/gtest.h>

#include <climits>

#include "game/base/config.h"
#include "game/base/message_format.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/scripts/scripts.h"
#include "game/shell/gconfig.h"
#include "game/world/proto.h"
#include "support/bytes.h"
#include "support/debug_capture.h"
#include "support/rules_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Every test runs on a freshly opened RulesWorld with real prototypes, messages and config. The
// rules modules keep tags, traits, ranks and use stamps outside the fixture, so a test that
// changes them relies on TearDown to keep them from the next one.
class SkillTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.open()); }
    void TearDown() override
    {
        // The rules state is put back while the world is still open. gStealCount has no reset call
        // among these, so it is zeroed by hand; a value left over would shift the odds in a later
        // stealing test.
        trait_reset();
        perk_reset();
        skill_reset();
        stat_pc_set_defaults();
        gStealCount = 0;
        world.close();
    }

    // Returns the prototype's record, not a copy held by the critter, so a write here changes what
    // skill_level reads for whatever shares that pid. The lookup uses EXPECT because gtest's
    // ASSERT macros only compile in functions returning void.
    CritterProtoData& data(Object& critter)
    {
        Proto* proto;
        EXPECT_EQ(proto_ptr(critter.pid, &proto), 0);
        return proto->critter.data;
    }

    // Sets perk ranks by writing a perk section and loading it, so no perk has to be earned. The
    // section is one big-endian word per perk in index order: {37, 1} puts 1 in word 37, at byte
    // 148, and 0 in the others. A perk not listed therefore drops to rank 0.
    void set_ranks(std::initializer_list<std::pair<int, int>> ranks)
    {
        std::vector<uint8_t> bytes;
        for (int perk = 0; perk < PERK_COUNT; perk++) {
            int rank = 0;
            for (auto [p, r] : ranks) {
                // If a perk is listed twice the last pair wins.
                rank = p == perk ? r : rank;
            }
            put_be32(bytes, rank);
        }
        ASSERT_TRUE(world.db.patch("perk.sav", bytes));
        DB_FILE* in = db_fopen("perk.sav", "rb");
        ASSERT_EQ(perk_load(in), 0);
        db_fclose(in);
    }

    void set_difficulty(int value) { ASSERT_TRUE(config_set_value(&game_config, "preferences", "game_difficulty", value)); }

    RulesWorld world;
};

TEST_F(SkillTest, ValuesFromTheTableWithTagsTraitsPerksAndDifficulty)
{
    Object& player = world.player;
    // Agility 5, 3 points, tagged: 35 + 5 + 3 + 3 + 20.
    EXPECT_EQ(skill_level(&player, 0), 43);
    // Two tags are used and -1 marks the two empty places. For skill 0 the tag counts its 3 points
    // twice and adds 20, which takes 43 to 66.
    int tags[4] = {0, 8, -1, -1};
    skill_set_tags(tags, 4);
    EXPECT_EQ(skill_level(&player, 0), 66);
    // The player: ST 6 PE 7 EN 5 CH 5 IN 8 AG 5 LK 6, difficulty absent (1).
    const int player_values[18] = {66, 15, 15, 65 + 5, 55 + 5, 45, 30 + 7, 15 + 7, 25 + 5 + 20, 20 + 6, 25, 26,
        25 + 16, 28, 35, 30, 38, 5 + 6};
    for (int skill = 0; skill < 18; skill++) {
        EXPECT_EQ(skill_level(&player, skill), player_values[skill]) << skill;
    }
    // Other critters get base, term and points only: the guard's (8 + 4) / 2 and its points.
    EXPECT_EQ(skill_level(&world.guard, 3), 65 + 6 + 30);
    // The trader has 20 + 16 + 30 = 66. The same figure is expected again under difficulty 0,
    // which shows that difficulty touches the player alone.
    EXPECT_EQ(skill_level(&world.trader, 15), 20 + 16 + 30);

    // The easy setting adds 20 to some skills only: 6 and 17 rise, while weapon skill 5 stays at
    // 45.
    set_difficulty(0);
    EXPECT_EQ(skill_level(&player, 5), 45);
    EXPECT_EQ(skill_level(&player, 6), 37 + 20);
    EXPECT_EQ(skill_level(&player, 17), 11 + 20);
    EXPECT_EQ(skill_level(&world.trader, 15), 66);
    // The hard setting takes 10 from skill 8, and skill 5 again does not move.
    set_difficulty(2);
    EXPECT_EQ(skill_level(&player, 5), 45);
    EXPECT_EQ(skill_level(&player, 8), 50 - 10);
    set_difficulty(1);

    // Traits: 15 alone -10 (and +1 agility), 14 and 15 together nothing, 10 +15 to healing and speech,
    // -10 to the weapon skills.
    trait_set(15, -1);
    // Skill 14 is 35 without traits. The extra agility point is worth 2 here, so the result is 35
    // + 2 - 10 = 27.
    EXPECT_EQ(skill_level(&player, 14), 25 + 12 - 10);
    EXPECT_EQ(skill_level(&player, 0), 35 + 6 + 3 + 3 + 20 - 10);
    trait_set(15, 14);
    // With trait 14 beside 15 the penalty goes but the agility point stays, hence 37 and not the
    // 35 of a player without traits.
    EXPECT_EQ(skill_level(&player, 14), 25 + 12);
    trait_set(10, -1);
    EXPECT_EQ(skill_level(&player, 6), 37 + 15);
    EXPECT_EQ(skill_level(&player, 15), 30 + 15);
    EXPECT_EQ(skill_level(&player, 0), 66 - 10);
    EXPECT_EQ(skill_level(&player, 8), 50);
    // The traits must go before the perk table below, whose numbers are built on the plain player
    // values.
    trait_reset();

    // Perks: 32 healing, 31 science and repair, 34 speech and barter, 33 the light-fingered four.
    set_ranks({{31, 1}, {32, 1}, {33, 1}, {34, 1}});
    // Compared with player_values, skills 6 and 7 gain 20, 8 to 11 gain 10, and 12 to 15 gain 20.
    // Skills 0 to 5, 16 and 17 are unchanged, so a perk leaking into a neighbouring skill would
    // show.
    const int with_perks[18] = {66, 15, 15, 70, 60, 45, 57, 42, 60, 36, 35, 36, 61, 48, 55, 50, 38, 11};
    for (int skill = 0; skill < 18; skill++) {
        EXPECT_EQ(skill_level(&player, skill), with_perks[skill]) << skill;
    }
}

TEST_F(SkillTest, CapIndicesAndNegativePoints)
{
    // The valid indices are 0 to 17, so these are the first one below, the first one above and the
    // extreme. Each function has its own refusal value: -5, 0 points, a plain failure or a null
    // text.
    for (int skill : {-1, 18, INT_MIN}) {
        EXPECT_EQ(skill_level(&world.player, skill), -5);
        EXPECT_EQ(skill_base(skill), -5);
        EXPECT_EQ(skill_points(&world.player, skill), 0);
        EXPECT_EQ(skill_inc_point(&world.player, skill), -5);
        EXPECT_EQ(skill_dec_point(&world.player, skill), -5);
        EXPECT_EQ(skill_result(&world.player, skill, 0, nullptr), ROLL_FAILURE);
        EXPECT_EQ(skill_name(skill), nullptr);
        EXPECT_EQ(skill_attribute(skill), nullptr);
        EXPECT_EQ(skill_pic(skill), 0);
        // Starts at 5 so that the 0 expected below proves the contest writes the margin even when
        // it refuses the skill.
        int margin = 5;
        EXPECT_EQ(skill_contest(&world.player, &world.guard, skill, 0, 0, &margin), ROLL_FAILURE);
        EXPECT_EQ(margin, 0);
    }
    // The two ends of the table, 28 and 45, agree with a picture number of 28 plus the skill
    // index.
    EXPECT_EQ(skill_pic(0), 28);
    EXPECT_EQ(skill_pic(17), 45);
    EXPECT_STREQ(skill_name(17), "Outdoors");

    // Levels stop at 200 however many points are stored.
    data(world.guard).skills[4] = 500;
    EXPECT_EQ(skill_level(&world.guard, 4), 200);
    // Base and term are added on top of the points, so a sum kept in int would overflow here and
    // could come out negative instead of capped.
    data(world.guard).skills[4] = INT_MAX;
    EXPECT_EQ(skill_level(&world.guard, 4), 200);
    // Negative points come back as the level themselves. No base or term is added, or the result
    // would be far above -1.
    data(world.guard).skills[4] = -1;
    EXPECT_EQ(skill_level(&world.guard, 4), -1);

    // A roll at -1 plus the modifier: with 101 more the chance is 100, and a success every time.
    set_game_time(1);
    // The second modifier gives a chance of -1 + 1 = 0, which must fail each time. The clock
    // stands on the first day, when critical outcomes do not count, so exact equality with the
    // plain results holds for each draw.
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(skill_result(&world.guard, 4, 101, nullptr), ROLL_SUCCESS);
        EXPECT_EQ(skill_result(&world.guard, 4, 1, nullptr), ROLL_FAILURE);
    }
}

TEST_F(SkillTest, SpendingPointsAndTakingThemBack)
{
    Object& player = world.player;
    // Only the player can spend points; another critter gets the same -5 as a bad index.
    EXPECT_EQ(skill_inc_point(&world.guard, 0), -5);
    // A player with nothing left to spend gets -4.
    EXPECT_EQ(skill_inc_point(&player, 0), -4);
    ASSERT_EQ(stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, 2), 0);
    EXPECT_EQ(skill_inc_point(&player, 0), 0);
    EXPECT_EQ(skill_points(&player, 0), 4);
    EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 1);
    // With 200 points the level is already at the cap. The refusal is -3, and the unspent point
    // must not be lost.
    pc_proto.data.skills[1] = 200;
    EXPECT_EQ(skill_inc_point(&player, 1), -3);
    EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 1);
    // The cap test is skipped for negative points.
    pc_proto.data.skills[2] = -3;
    // This spends the last unspent point, 1 to 0, and raises the skill from -3 to -2.
    EXPECT_EQ(skill_inc_point(&player, 2), 0);
    EXPECT_EQ(skill_points(&player, 2), -2);

    // There is nothing to take back at zero or below: -2 points and 0 points are refused with the
    // same code.
    EXPECT_EQ(skill_dec_point(&player, 2), -2);
    EXPECT_EQ(skill_dec_point(&player, 5), -2);
    // Taking a point from skill 0 moves it from 4 to 3 and returns it to the pool, which goes from
    // 0 back to 1.
    EXPECT_EQ(skill_dec_point(&player, 0), 0);
    EXPECT_EQ(skill_points(&player, 0), 3);
    EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 1);
    // When the unspent points cannot rise the point stays, and the refusal is reported.
    ASSERT_EQ(stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, INT_MAX), 0);
    EXPECT_EQ(skill_dec_point(&player, 0), -3);
    EXPECT_EQ(skill_points(&player, 0), 3);
    EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), INT_MAX);
}

TEST_F(SkillTest, ContestTakesTheDefendersMarginOffASuccess)
{
    set_game_time(1);
    // Every roll is certain at these chances, so the margins are those of the rolls themselves.
    for (int seed = 1; seed <= 20; seed++) {
        // The expected values are drawn first from a seed, then the same seed is set again before
        // the contest. Both sides see the same random numbers only while the attacker rolls before
        // the defender.
        roll_set_seed(seed);
        int check = 0;
        int attack = roll_check(300, 0, &check);
        int defence = 0;
        roll_check(skill_level(&world.guard, 0) - 500, 0, &defence);
        roll_set_seed(seed);
        int margin = 0;
        // The player's level is 43, so a modifier of 300 - 43 gives a chance of exactly 300. The
        // defender at -500 fails, which leaves the attacker's own result and margin standing.
        EXPECT_EQ(skill_contest(&world.player, &world.guard, 0, 300 - 43, -500, &margin), attack);
        EXPECT_EQ(margin, check);

        roll_set_seed(seed);
        int a = 0;
        roll_check(300, 0, &a);
        int d = 0;
        roll_check(skill_level(&world.guard, 0) + 300, 0, &d);
        roll_set_seed(seed);
        // Here both sides succeed. The defender's margin comes off the attacker's, and the outcome
        // is whatever the critical check makes of the difference, so a defender who did better
        // turns the attack into a failure.
        EXPECT_EQ(skill_contest(&world.player, &world.guard, 0, 300 - 43, 300, &margin), roll_check_critical(a - d, 0));
        EXPECT_EQ(margin, a - d);
    }
}

TEST_F(SkillTest, FirstAidHasThreeUsesIn25Hours)
{
    Object& player = world.player;
    Object& guard = world.guard;
    set_game_time(100);
    ASSERT_EQ(stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, 0), 0);
    // Points of 200 bring the level to the cap, so the outcome of each roll is certain and only
    // the amount healed varies.
    pc_proto.data.skills[6] = 200;
    DebugCapture capture;
    for (int use = 0; use < 3; use++) {
        // The guard is hurt again before each use, since a healthy target takes a different path.
        // One use heals 1 to 5 hit points and earns 25 experience.
        guard.data.critter.hp = 5;
        int before = stat_pc_get(PC_STAT_EXPERIENCE);
        EXPECT_EQ(skill_use(&player, &guard, 6, 0), 0);
        EXPECT_GE(guard.data.critter.hp, 5 + 1);
        EXPECT_LE(guard.data.critter.hp, 5 + 5);
        EXPECT_EQ(stat_pc_get(PC_STAT_EXPERIENCE), before + 25);
    }
    // Each use moves the clock by 18000, half an hour at 36000 an hour, so the three uses end at
    // 54100.
    EXPECT_EQ(game_time(), 100 + 3 * 18000);
    EXPECT_NE(capture.text().find("You earn 25 experience points for the skill."), std::string::npos);
    EXPECT_NE(capture.text().find("You heal "), std::string::npos);
    guard.data.critter.hp = 5;
    capture.clear();
    // The fourth use falls inside the window of the first three. It returns -1 and heals nothing.
    EXPECT_EQ(skill_use(&player, &guard, 6, 0), -1);
    EXPECT_EQ(guard.data.critter.hp, 5);
    // The refusal has three possible wordings, and the test accepts whichever comes up.
    EXPECT_TRUE(capture.text().find("too tired") != std::string::npos || capture.text().find("need rest") != std::string::npos
        || capture.text().find("enough today") != std::string::npos);
    // The first use was stamped at 100, and the limit lifts exactly 900000 later, which is 25
    // hours. One tick earlier the use is still refused.
    set_game_time(100 + 900000 - 1);
    EXPECT_EQ(skill_use(&player, &guard, 6, 0), -1);
    set_game_time(100 + 900000);
    EXPECT_EQ(skill_use(&player, &guard, 6, 0), 0);
    EXPECT_GT(guard.data.critter.hp, 5);

    // The stamps are section 23: 18 rows of 3 big-endian words, only the healing rows written.
    DB_FILE* out = db_fopen("uses.sav", "wb");
    ASSERT_EQ(skill_use_slot_save(out), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("uses.sav", "rb");
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    ASSERT_EQ(bytes.size(), 54u * 4);
    std::vector<uint8_t> expected(54 * 4, 0);
    std::vector<uint8_t> row;
    // The row holds the start times of the uses, oldest first. The first stamp, 100, has been
    // pushed out by the use at 900100, leaving 18100, 36100 and 900100.
    put_be32(row, 100 + 18000);
    put_be32(row, 100 + 36000);
    put_be32(row, 100 + 900000);
    // Rows are 3 words of 4 bytes, so skill 6 begins at byte 72.
    std::copy(row.begin(), row.end(), expected.begin() + 6 * 12);
    EXPECT_EQ(bytes, expected);
    skill_reset();
    in = db_fopen("uses.sav", "rb");
    ASSERT_EQ(skill_use_slot_load(in), 0);
    db_fclose(in);
    // The reloaded stamps must still count. The oldest is 18100 and the clock is 900200, a gap of
    // 882100, short of 900000.
    set_game_time(100 + 900000 + 100);
    guard.data.critter.hp = 5;
    EXPECT_EQ(skill_use(&player, &guard, 6, 0), -1);
    // Stamps from a hostile section are compared in a wide type: the oldest at INT_MIN is long past.
    std::vector<uint8_t> hostile(54 * 4, 0);
    for (int slot = 0; slot < 3; slot++) {
        // A leading byte of 0x80 followed by zeros is INT_MIN as a big-endian word. The three
        // stamps of skill 6 are at bytes 72, 76 and 80.
        hostile[(6 * 3 + slot) * 4] = 0x80;
    }
    ASSERT_TRUE(world.db.patch("uses.sav", hostile));
    in = db_fopen("uses.sav", "rb");
    ASSERT_EQ(skill_use_slot_load(in), 0);
    db_fclose(in);
    // The gap to INT_MIN is about 4.29 billion; wrapped to 32 bits it would be negative and look
    // like a recent use. Stopping 100000 short of INT_MAX leaves room for the 18000 that the use
    // adds to the clock.
    set_game_time(INT_MAX - 100000);
    EXPECT_EQ(skill_use(&player, &guard, 6, 0), 0);
    EXPECT_GT(guard.data.critter.hp, 5);

    // Every row comes back in its own place: each word distinct, the first and last at the ends of int.
    std::vector<uint8_t> every;
    for (int word = 0; word < 54; word++) {
        // Word 5, for example, becomes 0x05000005. The same number sits in the first and last
        // byte, so a swapped word and a swapped byte order both show.
        put_be32(every, static_cast<uint32_t>(word == 0 ? INT_MIN : word == 53 ? INT_MAX : 0x01000000 * word + word));
    }
    ASSERT_TRUE(world.db.patch("uses.sav", every));
    in = db_fopen("uses.sav", "rb");
    ASSERT_EQ(skill_use_slot_load(in), 0);
    db_fclose(in);
    // Written under another name, so the comparison reads what the save produced and not the bytes
    // patched in above.
    out = db_fopen("again.sav", "wb");
    ASSERT_EQ(skill_use_slot_save(out), 0);
    db_fclose(out);
    in = db_fopen("again.sav", "rb");
    EXPECT_EQ(read_all(in), every);
    db_fclose(in);
}

TEST_F(SkillTest, HealingRefusesTheDeadAndTheHealthy)
{
    Object& player = world.player;
    Object& guard = world.guard;
    set_game_time(100);
    DebugCapture capture;
    // A healthy target is not an error: the call returns 0 and the half hour passes, though
    // nothing is healed.
    EXPECT_EQ(skill_use(&player, &guard, 6, 0), 0);
    EXPECT_NE(capture.text().find("None looks healthy already."), std::string::npos);
    EXPECT_EQ(game_time(), 100 + 18000);
    // When the player is the target the message says "You" in place of a name. The doctor's
    // attempt costs a full hour, 36000.
    EXPECT_EQ(skill_use(&player, &player, 7, 0), 0);
    EXPECT_NE(capture.text().find("You look healthy already."), std::string::npos);
    EXPECT_EQ(game_time(), 100 + 18000 + 36000);
    // Marks the guard as dead. The call still returns 0, but the clock does not move.
    guard.data.critter.combat.results = 0x80;
    EXPECT_EQ(skill_use(&player, &guard, 7, 0), 0);
    EXPECT_EQ(game_time(), 100 + 18000 + 36000);
    // A skill that does not fit the target gives -1 with a hint, skill 8 is accepted, and weapon
    // skill 0 cannot be used in this way at all.
    EXPECT_EQ(skill_use(&player, &guard, 11, 0), -1);
    EXPECT_NE(capture.text().find("Use traps on a trap."), std::string::npos);
    EXPECT_EQ(skill_use(&player, &guard, 8, 0), 0);
    EXPECT_EQ(skill_use(&player, &guard, 0, 0), -1);
}

TEST_F(SkillTest, DoctorTreatsEachCrippledLimbForAnHour)
{
    Object& player = world.player;
    Object& guard = world.guard;
    set_game_time(100);
    pc_proto.data.skills[7] = 200;
    // Two crippling flags are set, and both have to be gone afterwards.
    guard.data.critter.combat.results = 0x40 | 0x4;
    DebugCapture capture;
    EXPECT_EQ(skill_use(&player, &guard, 7, 0), 0);
    // Two limbs and then the hit points take an hour each, so the clock ends at 100 + 108000.
    EXPECT_EQ(game_time(), 100 + 3 * 36000);
    EXPECT_EQ(guard.data.critter.combat.results, 0);
    std::string text = capture.text();
    size_t eyes = text.find("You mend the eyes.");
    size_t leg = text.find("You mend the left leg.");
    ASSERT_NE(eyes, std::string::npos);
    ASSERT_NE(leg, std::string::npos);
    // The messages follow a fixed order of treatment, with the eyes ahead of the leg.
    EXPECT_LT(eyes, leg);
    // Experience for the first mended limb, the next one, and the hit points: 3 x 50.
    EXPECT_EQ(stat_pc_get(PC_STAT_EXPERIENCE), 150);
}

TEST_F(SkillTest, HealingRollsTakeTheCriticalChanceWhereTheRulesPutIt)
{
    // The guard (not the player: rank 0, no experience, no time) heals the trader. First aid rolls at value +
    // critical chance + modifier; the doctor's hit point roll has the value alone and critical chance + modifier
    // as its critical chance. From day two on critical outcomes count, so both places show.
    Object& guard = world.guard;
    Object& trader = world.trader;
    int critical = stat_level(&guard, STAT_CRITICAL_CHANCE);
    for (int seed = 1; seed <= 40; seed++) {
        for (int skill : {6, 7}) {
            // Clears the use stamps. The clock is set to the same time in each pass, so stamps
            // left in place could run into the limit of three uses.
            skill_reset();
            // A day is 24 x 36000 = 864000 ticks, so this time lies in the second day.
            set_game_time(1000000);
            trader.data.critter.hp = 1;
            roll_set_seed(seed);
            int value = skill_level(&guard, skill);
            // These draws repeat those of skill_use in the same order: the outcome roll first,
            // then the amount, and the amount only on success. An extra draw in either place would
            // put the two sequences out of step.
            int outcome = skill == 6 ? roll_check(value + critical - 7, critical, nullptr)
                                     : roll_check(value, critical - 7, nullptr);
            int hp = 1;
            if (outcome >= ROLL_SUCCESS) {
                // First aid gives 1 to 5 hit points and the doctor 4 to 10.
                hp += skill == 6 ? roll_random(1, 5) : roll_random(4, 10);
            }
            roll_set_seed(seed);
            ASSERT_EQ(skill_use(&guard, &trader, skill, -7), 0);
            EXPECT_EQ(trader.data.critter.hp, hp) << seed << " " << skill;
            EXPECT_EQ(game_time(), 1000000);
        }
    }
}

TEST_F(SkillTest, StealingChanceAndPlantingOnTheParty)
{
    Object& guard = world.guard;
    Object& trader = world.trader;
    Object item{};
    item.pid = RULES_FLASK_PID;
    DebugCapture capture;
    // The player planting on a party member (the player) always succeeds with message 573.
    EXPECT_EQ(skill_check_stealing(&world.player, &world.player, &item, true), 1);
    EXPECT_NE(capture.text().find("You plant the "), std::string::npos);

    // The trader at steal 200 takes a size-3 flask from the guard (steal 20 + 4 = 24): the thief rolls at
    // min(95, modifier + 200); a failure or plain success lets the guard roll at 24 - modifier.
    Proto* proto;
    ASSERT_EQ(proto_ptr(trader.pid, &proto), 0);
    proto->critter.data.skills[10] = 200;
    set_game_time(1);
    // Works out the expected answer, 1 for a theft that goes unnoticed and 0 for being caught. The
    // guard's roll is drawn only when the thief's was not critical, because that is when
    // skill_check_stealing draws it.
    auto expected = [&](int seed, int chance, int watch) {
        roll_set_seed(seed);
        int thief = roll_check(chance, stat_level(&trader, STAT_CRITICAL_CHANCE), nullptr);
        if (thief == ROLL_CRITICAL_SUCCESS) {
            return 1;
        }
        if (thief == ROLL_CRITICAL_FAILURE) {
            return 0;
        }
        return roll_check(watch, 0, nullptr) >= ROLL_SUCCESS ? 0 : 1;
    };
    // The modifier starts at 1 and loses the thefts so far, 4 per size step and 25 from in front.
    // In the third case it is 1 - 12 - 25 = -36, so the thief has min(95, 164) = 95 and the guard
    // 24 + 36 = 60. In the last it is -186, leaving the thief 14.
    struct Case {
        int steals;
        int results;
        int rotation;
        int chance;
        int watch;
    } cases[] = {
        {0, 0, 0, 95, 24 - 1 + 12},
        {3, 0, 0, 95, 24 + 2 + 12},
        // From in front: 25 off; knocked down: 20 back.
        {0, 0, 3, 95, 24 + 24 + 12},
        {0, 0x2, 3, 95, 24 + 4 + 12},
        {150, 0, 3, 200 + 1 - 150 - 25 - 12, 24 + 174 + 12},
    };
    for (const Case& c : cases) {
        gStealCount = c.steals;
        guard.data.critter.combat.results = c.results;
        trader.rotation = c.rotation;
        int caught = 0;
        for (int seed = 1; seed <= 60; seed++) {
            int want = expected(seed, c.chance, c.watch);
            roll_set_seed(seed);
            EXPECT_EQ(skill_check_stealing(&trader, &guard, &item, false), want) << seed << " " << c.chance;
            caught += want == 0 ? 1 : 0;
        }
        // At least one seed must end in being caught, or the comparison would say nothing about
        // the guard's roll.
        EXPECT_GT(caught, 0);
    }
    // With perk 37 the player pays no size or facing penalty.
    set_ranks({{37, 1}});
    proto->critter.data.skills[10] = 0;
    pc_proto.data.skills[10] = 200;
    // The same facing cost the trader 25 above; for the player with the perk it must make no
    // difference.
    world.player.rotation = 3;
    gStealCount = 0;
    guard.data.critter.combat.results = 0;
    for (int seed = 1; seed <= 30; seed++) {
        roll_set_seed(seed);
        int thief = roll_check(95, stat_level(&world.player, STAT_CRITICAL_CHANCE), nullptr);
        // With neither penalty the modifier is 1, so the guard watches at 24 - 1 = 23.
        int want = thief == ROLL_CRITICAL_SUCCESS ? 1
            : thief == ROLL_CRITICAL_FAILURE     ? 0
            : roll_check(23, 0, nullptr) >= ROLL_SUCCESS ? 0
                                                          : 1;
        roll_set_seed(seed);
        EXPECT_EQ(skill_check_stealing(&world.player, &guard, &item, false), want) << seed;
    }
    EXPECT_NE(capture.text().find("You are caught taking the "), std::string::npos);
    // A missing message makes the check -1.
    ASSERT_TRUE(world.db.patch("text/english/game/skill.msg", "{100}{}{Name}\n"));
    // The texts are read when the skills are initialised, so the patched file, which lacks message
    // 573, takes effect only after a restart of the module.
    skill_exit();
    ASSERT_EQ(skill_init(), 0);
    EXPECT_EQ(skill_check_stealing(&world.player, &world.player, &item, true), -1);
}

TEST_F(SkillTest, TagSectionIsFourWordsAndRefusesTagsPastTheTable)
{
    int tags[4] = {3, 17, -1, 0};
    skill_set_tags(tags, 4);
    DB_FILE* out = db_fopen("tags.sav", "wb");
    ASSERT_EQ(skill_save(out), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("tags.sav", "rb");
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 3, 0, 0, 0, 17, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    // The three bad sections are an index just past the table, a value below the -1 that means no
    // tag, and a section one word short.
    for (std::vector<int> hostile : std::vector<std::vector<int>>{{18, 0, 0, 0}, {0, 0, 0, -2}, {0, 0, 0}}) {
        std::vector<uint8_t> data;
        for (int word : hostile) {
            put_be32(data, static_cast<uint32_t>(word));
        }
        ASSERT_TRUE(world.db.patch("tags.sav", data));
        in = db_fopen("tags.sav", "rb");
        EXPECT_EQ(skill_load(in), -1);
        db_fclose(in);
    }
    int read[4] = {};
    // A refused load leaves the earlier tags in place, including when the bad word came last and
    // three good ones had been read.
    skill_get_tags(read, 4);
    EXPECT_EQ(std::vector<int>(read, read + 4), (std::vector<int>{3, 17, -1, 0}));
    ASSERT_TRUE(world.db.patch("tags.sav", bytes));
    skill_reset();
    in = db_fopen("tags.sav", "rb");
    EXPECT_EQ(skill_load(in), 0);
    db_fclose(in);
    skill_get_tags(read, 4);
    EXPECT_EQ(std::vector<int>(read, read + 4), (std::vector<int>{3, 17, -1, 0}));
    int none[4] = {9, 9, 9, 9};
    // A count of 0 stores nothing, so the first tag is still 3 and not 9.
    skill_set_tags(none, 0);
    skill_get_tags(read, 2);
    EXPECT_EQ(read[0], 3);
}

TEST(MessageFormat, FillsOneConversionAndCopiesTheRest)
{
    // The first conversion the formatter accepts takes the number; later ones stay as text, and
    // "%%" becomes one percent sign. Anything it does not accept, such as "%n", "%ld" or a width
    // of three digits, is copied unchanged. Message files supply these texts, so a stray
    // conversion must not read an argument that was not passed.
    struct Case {
        const char* text;
        int number;
        const char* expected;
    } numbers[] = {
        {"You heal %d hit points.", 7, "You heal 7 hit points."},
        {"%i%%", -12, "-12%"},
        {"[%5d] [%-4d] [%03d]", 42, "[   42] [%-4d] [%03d]"},
        {"%n%s%x%p %d %d", 3, "%n%s%x%p 3 %d"},
        {"%ld %d", INT_MIN, "%ld -2147483648"},
        {"100%", 1, "100%"},
        {"%123d", 1, "%123d"},
        {"%-05d|", 9, "9    |"},
    };
    char out[64];
    for (const Case& c : numbers) {
        message_format_int(out, sizeof(out), c.text, c.number);
        EXPECT_STREQ(out, c.expected) << c.text;
    }
    message_format_text(out, sizeof(out), "You take the %s. %s %d", "gun");
    EXPECT_STREQ(out, "You take the gun. %s %d");
    message_format_text(out, sizeof(out), "[%-6s][%.2s]", "ab");
    EXPECT_STREQ(out, "[ab    ][%.2s]");
    // The precision cuts the text to "abc" first, then the width of 8 puts five spaces before it.
    message_format_text(out, sizeof(out), "%8.3s|", "abcdef");
    EXPECT_STREQ(out, "     abc|");
    char tiny[6];
    // Six bytes hold five characters and the terminator, so the text is cut after "long ".
    message_format_text(tiny, sizeof(tiny), "%s and more", "long name");
    EXPECT_STREQ(tiny, "long ");
}

} // namespace
