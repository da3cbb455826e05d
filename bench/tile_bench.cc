// tile_dist beside a closed-form distance in cube coordinates over the same pairs of tiles (both must give
// the same answers before timing).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "game/world/tile.h"

using namespace drovane;

namespace {

// Both benchmarks walk one shared list of random tile pairs, built on first use, so their times
// cover the same inputs. The tile_dist side first sets up the tile geometry and compares every
// pair with the cube formula, skipping its timing on the first mismatch.
struct Pair {
    int a;
    int b;
};

const std::vector<Pair>& pairs()
{
    static std::vector<Pair> list = [] {
        std::vector<Pair> out;
        std::mt19937 engine(5);
        for (int i = 0; i < 4096; i++)
            out.push_back({ static_cast<int>(engine() % 40000), static_cast<int>(engine() % 40000) });
        return out;
    }();
    return list;
}

int cube_distance(int a, int b)
{
    int qa = a % 200;
    // Odd columns shift the row by one more than the even column before them, so tile 201 (column
    // 1, row 1) gets 1 - 1 = 0 and lies (1 + 0 + 1) / 2 = 1 step from tile 0.
    int ra = a / 200 - (qa + (qa & 1)) / 2;
    int qb = b % 200;
    int rb = b / 200 - (qb + (qb & 1)) / 2;
    int dq = qa - qb;
    int dr = ra - rb;
    return (std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2;
}

void prepare()
{
    tile_geometry_init(100, 100, 200, 200);
    tile_set_reference(20100, 640, 380);
}

void BM_TileDist(benchmark::State& state)
{
    prepare();
    for (const Pair& p : pairs()) {
        if (tile_dist(p.a, p.b) != cube_distance(p.a, p.b)) {
            state.SkipWithError("tile_dist and the cube distance disagree");
            return;
        }
    }
    size_t i = 0;
    for (auto _ : state) {
        // The mask works as a wrap because the list holds 4096 pairs, a power of two: i = 4096
        // reads pair 0 again.
        const Pair& p = pairs()[i++ & 4095];
        benchmark::DoNotOptimize(tile_dist(p.a, p.b));
    }
}
BENCHMARK(BM_TileDist);

void BM_CubeDistance(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = pairs()[i++ & 4095];
        benchmark::DoNotOptimize(cube_distance(p.a, p.b));
    }
}
BENCHMARK(BM_CubeDistance);

} // namespace
