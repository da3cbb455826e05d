// Dice: the generator's sequence, seeding, ranged draws and checks with critical outcomes.
#include "game/rules/roll.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "game/scripts/scripts.h"
#include "support/debug_capture.h"
#include "support/fake_clock.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Seeding on every call makes the result depend on `seed` alone, whatever was drawn before, so two
// calls can be compared directly. The exception is -1, whose seed also depends on the C library's
// state.
std::vector<int> draws(int seed, int n)
{
    roll_set_seed(seed);
    std::vector<int> out;
    for (int i = 0; i < n; i++) {
        out.push_back(roll_random(1, 100));
    }
    return out;
}

// The first draw after seeding with `seed`, without disturbing the caller's expectations.
int first_roll(int seed)
{
    roll_set_seed(seed);
    return roll_random(1, 100);
}

TEST(Roll, KnownSequenceAfterSeedingWithOne)
{
    EXPECT_EQ(draws(1, 5), (std::vector<int>{79, 30, 10, 100, 17}));
    roll_set_seed(1);
    // The widest non-negative range ties in with the draws above: 1404280278 % 100 + 1 is 79 and
    // 16531729 % 100 + 1 is 30.
    EXPECT_EQ(roll_random(0, 2147483646), 1404280278);
    EXPECT_EQ(roll_random(0, 2147483646), 16531729);
}

TEST(Roll, SeedsOutOfRangeCountAsOneAndReseedingRepeats)
{
    std::vector<int> one = draws(1, 50);
    EXPECT_EQ(draws(0, 50), one);
    EXPECT_EQ(draws(ROLL_DEMO_SEED, 50), one);
    EXPECT_EQ(draws(-12345, 50), one);
    EXPECT_EQ(draws(2147483647, 50), one);
    std::vector<int> other = draws(987654, 50);
    EXPECT_NE(other, one);
    // Leaves the generator partway through another sequence, so the next line shows that reseeding
    // discards the old state.
    draws(5, 17);
    EXPECT_EQ(draws(987654, 50), other);
    // -1 takes a seed from the C library, which srand makes repeatable.
    std::srand(3);
    std::vector<int> a = draws(-1, 10);
    std::srand(3);
    EXPECT_EQ(draws(-1, 10), a);
}

TEST(Roll, RangesEqualReversedAndExtreme)
{
    DebugCapture capture;
    roll_set_seed(1);
    EXPECT_EQ(roll_random(5, 5), 5);
    // The equal range still advanced the generator.
    EXPECT_EQ(roll_random(1, 100), 30);
    // Must come before the reversed range below, which writes to the log.
    EXPECT_EQ(capture.text(), "");

    EXPECT_EQ(roll_random(5, 3), 5);
    EXPECT_EQ(capture.text().rfind("Random number ", 0), 0u);
    EXPECT_NE(capture.text().find(" is not in range 5 to 3"), std::string::npos);
    // 100 is the fourth value of seed 1's sequence, so the reversed range used up the third, 10,
    // although it returned its first argument.
    EXPECT_EQ(roll_random(1, 100), 100);

    for (int i = 0; i < 1000; i++) {
        // This span holds 2^32 values, more than an int can count. Every int is a valid result, so
        // there is nothing to compare.
        int v = roll_random(INT_MIN, INT_MAX);
        (void)v;
        int w = roll_random(-3, 3);
        EXPECT_GE(w, -3);
        EXPECT_LE(w, 3);
    }
}

TEST(Roll, DrawsCoverTheRangeEvenly)
{
    roll_set_seed(4242);
    int counts[6] = {};
    for (int i = 0; i < 60000; i++) {
        int v = roll_random(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        counts[v - 1]++;
    }
    for (int c : counts) {
        // The expected count is 60000 / 6 = 10000 with a standard deviation of about 91, so 400
        // allows over four deviations. The fixed seed makes the outcome repeatable.
        EXPECT_NEAR(c, 10000, 400);
    }
}

TEST(Roll, ChecksBeforeTheFirstDayHaveNoCriticals)
{
    set_game_time(1000);
    for (int seed = 1; seed < 200; seed++) {
        roll_set_seed(seed);
        int margin = 0;
        // The margin is at least 100 here, and a critical chance of 100 would make any second roll
        // critical if criticals applied.
        EXPECT_EQ(roll_check(200, 100, &margin), ROLL_SUCCESS);
        EXPECT_EQ(roll_check(-50, 0, nullptr), ROLL_FAILURE);
    }
    // One draw per check: after seeding with 1 the check takes 79, the next draw is 30.
    roll_set_seed(1);
    int margin = 0;
    EXPECT_EQ(roll_check(80, 0, &margin), ROLL_SUCCESS);
    EXPECT_EQ(margin, 1);
    EXPECT_EQ(roll_check(78, 0, &margin), ROLL_SUCCESS);
    // 78 - 30 = 48; a second draw in the previous check would have left 10 for this one and a
    // margin of 68.
    EXPECT_EQ(margin, 48);
    EXPECT_EQ(roll_check_critical(-1, 100), ROLL_FAILURE);
    EXPECT_EQ(roll_check_critical(0, 0), ROLL_SUCCESS);
}

TEST(Roll, CriticalsFromTheFirstDayOn)
{
    set_game_time(GAME_TIME_TICKS_PER_DAY);
    // The cases sit on the edges of the division by ten: -9 gives 0, which no roll from 1 up can
    // meet, while -10 gives 1, met only by a roll of 1.
    struct Case {
        int margin;
        int critical;
    } cases[] = {{90, 0}, {90, 5}, {-25, 0}, {-9, 0}, {-10, 0}, {0, 1}, {0, 0}, {15, 20}};
    int seen[4] = {};
    for (const Case& c : cases) {
        for (int seed = 1; seed < 400; seed++) {
            int r2 = first_roll(seed);
            // first_roll used up the draw, so seeding again makes the check take the same value as
            // r2.
            roll_set_seed(seed);
            int outcome = roll_check_critical(c.margin, c.critical);
            int expected;
            if (c.margin < 0) {
                expected = r2 <= (-c.margin) / 10 ? ROLL_CRITICAL_FAILURE : ROLL_FAILURE;
            } else {
                expected = r2 <= c.margin / 10 + c.critical ? ROLL_CRITICAL_SUCCESS : ROLL_SUCCESS;
            }
            ASSERT_EQ(outcome, expected) << c.margin << " " << c.critical << " r2=" << r2;
            seen[outcome]++;
        }
    }
    // Shows that the cases reached all four outcomes, which the comparison above would not reveal.
    for (int count : seen) {
        EXPECT_GT(count, 0);
    }

    // roll_check: after seed 1 the rolls are 79 then 30. Chance 95 leaves a margin of 16;
    // a critical chance of 29 makes 30 <= 1 + 29 a critical success, 28 does not.
    roll_set_seed(1);
    int margin = 0;
    EXPECT_EQ(roll_check(95, 29, &margin), ROLL_CRITICAL_SUCCESS);
    EXPECT_EQ(margin, 16);
    roll_set_seed(1);
    EXPECT_EQ(roll_check(95, 28, &margin), ROLL_SUCCESS);
    // Subtracting a roll from INT_MIN would overflow, so the margin stays at INT_MIN.
    EXPECT_EQ(roll_check(INT_MIN, INT_MAX, &margin), ROLL_CRITICAL_FAILURE);
    EXPECT_EQ(margin, INT_MIN);
    EXPECT_EQ(roll_check_critical(INT_MAX, INT_MAX), ROLL_CRITICAL_SUCCESS);
    // Game time outlives the test, so it is put back below the first day.
    set_game_time(0);
}

TEST(Roll, InitSeedsFromTheClockAndReportsTheSelfTest)
{
    DebugCapture capture;
    FakeClock clock(1234);
    roll_init();
    EXPECT_EQ(capture.text().rfind("Chi squared is ", 0), 0u) << capture.text();
    EXPECT_NE(capture.text().find(", P = 4000.000000 at 0.05\n"), std::string::npos);
    EXPECT_NE(capture.text().find("Sequence is random, 95% confidence.\n"), std::string::npos);
    std::vector<int> after_init = {roll_random(1, 100), roll_random(1, 100), roll_random(1, 100)};
    capture.clear();
    // The fake clock has not moved, so this second start must repeat the same draws.
    roll_init();
    EXPECT_EQ((std::vector<int>{roll_random(1, 100), roll_random(1, 100), roll_random(1, 100)}), after_init);

    EXPECT_EQ(roll_reset(), 0);
    EXPECT_EQ(roll_exit(), 0);
    EXPECT_EQ(roll_save(nullptr), 0);
    EXPECT_EQ(roll_load(nullptr), 0);
}

} // namespace
