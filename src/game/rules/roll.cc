// Dice: a minimal-standard multiplicative generator behind a 32-entry shuffle table.
#include "game/rules/roll.h"

#include <cstdint>
#include <cstdlib>

#include "compat.h"
#include "game/base/game_time.h"
#include "plib/vxw/debug.h"

namespace drovane {

namespace {

// Produces the game's random numbers and turns percentage chances into outcomes. Seeding fills a
// running value, a shuffle table and a last output; draw advances all three, and ranged draws and
// checks are built on it. As this state is shared, one extra draw anywhere shifts the results that
// follow. Critical outcomes come from a second roll, made only once the game clock has reached a
// full day.
constexpr int32_t kModulus = 2147483647;
constexpr int32_t kMultiplier = 16807;
constexpr int32_t kQuotient = 127773;
constexpr int32_t kRemainder = 2836;
constexpr int kTableSize = 32;
constexpr int kWarmUp = 8;

int32_t idum = 1;
int32_t iy = 0;
int32_t iv[kTableSize];

// One step of the generator by Schrage's method (no overflow in 32 bits); may be negative.
int32_t advance(int32_t s)
{
    int32_t k = s / kQuotient;
    // For s = 2147483646, k is 16807 and the remainder 2835, so the result is 47647845 - 47664652
    // = -16807; draw then adds the modulus and gets 2147466840.
    return kMultiplier * (s - kQuotient * k) - kRemainder * k;
}

int32_t draw()
{
    int32_t next = advance(idum);
    if (next < 0) {
        next += kModulus;
    }
    idum = next;
    // The previous output picks the slot, and the new value refills it, so numbers leave in
    // another order than they were made. The mask works as a modulo only while kTableSize is a
    // power of two.
    int j = iy & (kTableSize - 1);
    iy = iv[j];
    iv[j] = idum;
    return iy;
}

// 64-bit throughout: chances from scripts may be any int.
int classify_outcome(int64_t margin, int64_t critical_chance, int64_t second_roll)
{
    if (margin < 0) {
        // A margin of -35 makes second rolls of 1 to 3 critical; from -1 to -9 the quotient is 0,
        // which no roll from 1 can meet.
        return second_roll <= -margin / 10 ? ROLL_CRITICAL_FAILURE : ROLL_FAILURE;
    }
    return second_roll <= margin / 10 + critical_chance ? ROLL_CRITICAL_SUCCESS : ROLL_SUCCESS;
}

// Sorts 100000 draws into 25 classes of 4000 expected each and logs the chi-squared sum. The
// result changes nothing, but the draws do advance the generator.
void self_test()
{
    constexpr int kDraws = 100000;
    constexpr int kClasses = 25;
    constexpr double kExpected = kDraws / kClasses;
    int counts[kClasses + 1] = {};
    for (int i = 0; i < kDraws; i++) {
        int value = draw() % kClasses + 1;
        if (value < 1 || value > kClasses) {
            debug_printf("Random number %d is not in range %d to %d", value, 1, kClasses);
            value = 1;
        }
        counts[value]++;
    }
    double chi = 0.0;
    for (int c = 1; c <= kClasses; c++) {
        double diff = counts[c] - kExpected;
        chi += diff * diff / kExpected;
    }
    debug_printf("Chi squared is %f, P = %f at 0.05\n", chi, kExpected);
    if (chi < 36.42) {
        debug_printf("Sequence is random, 95%% confidence.\n");
    } else {
        debug_printf("Warning! Sequence is not random, 95%% confidence.\n");
    }
}

} // namespace

void roll_init()
{
    std::srand(compat_timeGetTime());
    roll_set_seed(std::rand());
    self_test();
}

int roll_reset()
{
    return 0;
}

int roll_exit()
{
    return 0;
}

int roll_save(DB_FILE*)
{
    return 0;
}

int roll_load(DB_FILE*)
{
    return 0;
}

int roll_random(int low, int high)
{
    int64_t value = draw();
    // 64-bit spans: bounds from scripts may cover the whole int range.
    int64_t result;
    if (low <= high) {
        result = low + value % (static_cast<int64_t>(high) - low + 1);
    } else {
        // Reversed bounds still use up a draw. The number then fails the check below whatever it
        // is, so 10 to 1 gives 10.
        result = high + value % (static_cast<int64_t>(low) - high + 1);
    }
    if (result < low || result > high) {
        debug_printf("Random number %d is not in range %d to %d", static_cast<int>(result), low, high);
        return low;
    }
    return static_cast<int>(result);
}

void roll_set_seed(int seed)
{
    if (seed == -1) {
        seed = std::rand();
    }
    // The modulus itself (which rand may return) would pin the generator at 0 for ever.
    if (seed < 1 || seed >= kModulus) {
        seed = 1;
    }
    int32_t s = seed;
    // Forty steps: the first eight are thrown away, the rest fill the table from slot 31 down to
    // 0.
    for (int i = 0; i < kTableSize + kWarmUp; i++) {
        s = advance(s);
        if (s < 0) {
            // Seeding clears the sign bit, unlike drawing, which adds the modulus.
            s = static_cast<int32_t>(static_cast<uint32_t>(s) & 0x7FFFFFFFu);
        }
        if (i >= kWarmUp) {
            iv[kTableSize - 1 - (i - kWarmUp)] = s;
        }
    }
    idum = s;
    iy = iv[0];
}

int roll_check(int chance, int critical_chance, int* margin)
{
    int roll = roll_random(1, 100);
    int64_t wide = static_cast<int64_t>(chance) - roll;
    // The roll is at least 1, so only the lower end of int can be passed.
    int how_much = wide < INT32_MIN ? INT32_MIN : static_cast<int>(wide);
    int outcome = roll_check_critical(how_much, critical_chance);
    if (margin != nullptr) {
        *margin = how_much;
    }
    return outcome;
}

int roll_check_critical(int margin, int critical_chance)
{
    if (game_time() < GAME_TIME_TICKS_PER_DAY) {
        return margin < 0 ? ROLL_FAILURE : ROLL_SUCCESS;
    }
    return classify_outcome(margin, critical_chance, roll_random(1, 100));
}

} // namespace drovane
