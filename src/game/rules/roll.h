// Dice: the game's one random-number generator, ranged draws and percentage checks.
#pragma once

namespace drovane {

struct DB_FILE;

enum RollOutcome {
    ROLL_CRITICAL_FAILURE = 0,
    ROLL_FAILURE = 1,
    ROLL_SUCCESS = 2,
    ROLL_CRITICAL_SUCCESS = 3,
};

// The seed that the demo player uses before each replay.
constexpr int ROLL_DEMO_SEED = static_cast<int>(0xBEEFFEED);

// Seeds from the clock and runs the generator's self-test.
void roll_init();
int roll_reset();
int roll_exit();
// The generator's state is not saved with a game: both write and read nothing.
int roll_save(DB_FILE* stream);
int roll_load(DB_FILE* stream);

// A number from low to high inclusive; with the bounds reversed the draw is logged and low returned.
int roll_random(int low, int high);
// -1 takes a seed from the C library's generator; 0 or below counts as 1.
void roll_set_seed(int seed);
// One of RollOutcome for a percentage chance; *margin (when not null) gets chance minus the roll.
int roll_check(int chance, int critical_chance, int* margin);
int roll_check_critical(int margin, int critical_chance);

} // namespace drovane
