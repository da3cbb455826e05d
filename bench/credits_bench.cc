// One step of the credits' scroll on a 640 x 480 screen (the scroll buffer moved up a row, the background copied
// into the window and the scrolled text laid over it, colour 0 clear) beside a memcpy of the same area, the
// least any step that redraws the screen must cost.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "game/shell/credits.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Text-like scroll content: short runs of ink on rows one line in three, the rest clear.
std::vector<unsigned char> scroll_content()
{
    std::vector<unsigned char> scroll(static_cast<size_t>(kWidth) * kHeight, 0);
    for (int y = 0; y < kHeight; y++) {
        if (y % 30 >= 10) {
            continue;
        }
        for (int x = 200; x < 440; x++) {
            scroll[static_cast<size_t>(y) * kWidth + x] = (x / 3 + y) % 4 == 0 ? 0 : 200;
        }
    }
    return scroll;
}

void BM_CreditsStep(benchmark::State& state)
{
    std::vector<unsigned char> background(static_cast<size_t>(kWidth) * kHeight, 7);
    std::vector<unsigned char> window(background.size());
    std::vector<unsigned char> scroll = scroll_content();
    std::vector<unsigned char> row(240, 200);
    for (auto _ : state) {
        drovane::credits_scroll_step(window.data(), background.data(), scroll.data(), row.data(), 200, 240, kWidth,
                                     kHeight);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_CreditsStep);

void BM_MemcpyScreen(benchmark::State& state)
{
    std::vector<unsigned char> background(static_cast<size_t>(kWidth) * kHeight, 7);
    std::vector<unsigned char> window(background.size());
    for (auto _ : state) {
        std::memcpy(window.data(), background.data(), background.size());
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_MemcpyScreen);

} // namespace
