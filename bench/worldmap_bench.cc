// One redraw of the world map's view (the 450 x 442 picture, the fog over its sections and the route) beside a
// memcpy of as many bytes; the screen redraws at most once a 41 ms frame.
#include "game/screens/lzs_color.h"
#include "game/screens/worldmap.h"
#include "plib/vxw/grbuf.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace drovane;

namespace {

constexpr int VIEW_WIDTH = 450;
constexpr int VIEW_HEIGHT = 442;

struct WorldScene {
    std::vector<unsigned char> picture;
    std::vector<unsigned char> route;
    std::vector<unsigned char> window;
};

// A patterned world, a third of the sections unseen, a third seen and a third visited, and a route across.
WorldScene& scene()
{
    static WorldScene s;
    if (s.picture.empty()) {
        s.picture.resize(static_cast<size_t>(WORLD_WIDTH) * WORLD_HEIGHT);
        for (size_t i = 0; i < s.picture.size(); i++) {
            s.picture[i] = static_cast<unsigned char>(1 + (i * 7 + i / WORLD_WIDTH) % 200);
        }
        s.route.assign(WMAP_ROUTE_SIZE, 0);
        for (int x = 0; x < WORLD_WIDTH; x += 3) {
            int y = x * WORLD_HEIGHT / WORLD_WIDTH;
            s.route[y * WMAP_ROUTE_STRIDE + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
        s.window.assign(640 * 480, 0);
        for (int row = 0; row < WORLD_ROWS; row++) {
            for (int column = 0; column < WORLD_COLUMNS; column++) {
                WorldGrid[row][column] = static_cast<uint8_t>((row + column) % 3);
            }
        }
    }
    return s;
}

void BM_WorldMapRedraw(benchmark::State& state)
{
    WorldScene& s = scene();
    int vx = 400;
    int vy = 500;
    for (auto _ : state) {
        buf_to_buf(s.picture.data() + vy * WORLD_WIDTH + vx, VIEW_WIDTH, VIEW_HEIGHT, WORLD_WIDTH,
                   s.window.data() + 21 * 640 + 22, 640);
        block_map(vx, vy, s.window.data());
        bit1exbit8(vx, vy, vx + VIEW_WIDTH - 1, vy + VIEW_HEIGHT - 1, 22, 21, s.route.data(), s.window.data(),
                   WORLD_WIDTH, 640, 200);
        benchmark::DoNotOptimize(s.window.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * VIEW_WIDTH * VIEW_HEIGHT);
}
BENCHMARK(BM_WorldMapRedraw);

// The reference: the view's bytes in one copy.
void BM_ViewMemcpy(benchmark::State& state)
{
    WorldScene& s = scene();
    std::vector<unsigned char> out(static_cast<size_t>(VIEW_WIDTH) * VIEW_HEIGHT);
    for (auto _ : state) {
        std::memcpy(out.data(), s.picture.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * VIEW_WIDTH * VIEW_HEIGHT);
}
BENCHMARK(BM_ViewMemcpy);

} // namespace

BENCHMARK_MAIN();
