// Dice draws against the standard library's minimal-standard engine behind the same shuffle.
#include <benchmark/benchmark.h>

#include <random>

#include "game/rules/roll.h"

using namespace drovane;

// Times draws by roll_random(1, 100), then the same range drawn from std::minstd_rand through a
// 32-entry shuffle table.
static void BM_RollRandom(benchmark::State& state)
{
    roll_set_seed(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(roll_random(1, 100));
    }
}
BENCHMARK(BM_RollRandom);

static void BM_MinstdShuffled(benchmark::State& state)
{
    std::minstd_rand engine(1);
    int table[32];
    for (int& v : table) {
        v = static_cast<int>(engine());
    }
    int last = table[0];
    for (auto _ : state) {
        // The low five bits of the last output pick a slot, 0 to 31; its value comes out and a
        // fresh draw replaces it.
        int j = last & 31;
        last = table[j];
        table[j] = static_cast<int>(engine());
        benchmark::DoNotOptimize(1 + last % 100);
    }
}
BENCHMARK(BM_MinstdShuffled);
