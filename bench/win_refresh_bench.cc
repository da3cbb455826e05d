// A full-screen redraw from every window (win_refresh_all) with 1, 10 and 30 overlapping windows,
// beside one plain copy of a 640 x 480 frame and one SDL blit of an 8-bit frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "support/input_driver.h"
#include "support/scratch.h"
#include "support/win_fixture.h"

namespace {

using namespace drovane;

std::vector<unsigned char> frame(640 * 480);

// The window blit writes into a plain frame so that the measure leaves out the texture conversion.
void frame_blit(unsigned char* src, int src_pitch, int, int src_x, int src_y, int width, int height, int dst_x,
                int dst_y)
{
    for (int y = 0; y < height; y++) {
        std::memcpy(frame.data() + (dst_y + y) * 640 + dst_x, src + (src_y + y) * src_pitch + src_x, width);
    }
}

void BM_RefreshAll(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    test::ScratchDir dir;
    test::ScopedCwd cwd(dir.path());
    test::InputDriver input;
    test::write_test_font();
    if (win_init(init_mode_640_480, nullptr, 0) != 0) {
        state.SkipWithError("window system did not start");
        return;
    }
    scr_blit = frame_blit;
    int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; i++) {
        win_add((i * 37) % 400, (i * 53) % 300, 240, 180, i + 1, 0);
    }
    Rect all{0, 0, 639, 479};
    for (auto _ : state) {
        win_refresh_all(&all);
        benchmark::DoNotOptimize(frame.data());
    }
    win_exit();
}
BENCHMARK(BM_RefreshAll)->Arg(1)->Arg(10)->Arg(30);

void BM_FrameCopy(benchmark::State& state)
{
    std::vector<unsigned char> src(640 * 480, 7);
    for (auto _ : state) {
        std::memcpy(frame.data(), src.data(), src.size());
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_FrameCopy);

void BM_SdlBlit8(benchmark::State& state)
{
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
    for (auto _ : state) {
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::DoNotOptimize(dst->pixels);
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_SdlBlit8);

} // namespace
