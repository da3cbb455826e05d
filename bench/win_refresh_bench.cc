// A full-screen redraw from every window (win_refresh_all) with 1, 10 and 30 overlapping windows, beside
// what a user compositing windows with SDL would write: each window's 8-bit surface, the background's
// first, blitted in stacking order onto an 8-bit screen surface. Both sides are checked to compose the
// same frame before either is timed.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "support/input_driver.h"
#include "support/scratch.h"
#include "support/win_fixture.h"

namespace {

using namespace drovane;

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr int kWinW = 240;
constexpr int kWinH = 180;
constexpr int kBackground = 9;

std::vector<unsigned char> frame(kScreenW * kScreenH);

// The window blit writes into a plain frame so that the measure leaves out the texture conversion.
void frame_blit(unsigned char* src, int src_pitch, int, int src_x, int src_y, int width, int height, int dst_x,
                int dst_y)
{
    for (int y = 0; y < height; y++) {
        std::memcpy(frame.data() + (dst_y + y) * kScreenW + dst_x, src + (src_y + y) * src_pitch + src_x, width);
    }
}

// Window i's place on the screen and the colour of its pixel (x, y).
SDL_Rect window_place(int i)
{
    return SDL_Rect{(i * 37) % 400, (i * 53) % 300, kWinW, kWinH};
}

unsigned char window_pixel(int i, int x, int y)
{
    return static_cast<unsigned char>(1 + (i * 29 + x + 3 * y) % 250);
}

void fill_window(unsigned char* pixels, int pitch, int i)
{
    for (int y = 0; y < kWinH; y++) {
        for (int x = 0; x < kWinW; x++) {
            pixels[y * pitch + x] = window_pixel(i, x, y);
        }
    }
}

// The window system running with `count` windows above the background; ok is false when it did not start.
struct EngineWindows {
    test::ScratchDir dir;
    test::ScopedCwd cwd{dir.path()};
    test::InputDriver input;
    bool ok = false;

    explicit EngineWindows(int count)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        test::write_test_font();
        if (win_init(init_mode_640_480, nullptr, 0) != 0) {
            return;
        }
        ok = true;
        scr_blit = frame_blit;
        win_set_bk_color(kBackground);
        for (int i = 0; i < count; i++) {
            const SDL_Rect r = window_place(i);
            const int id = win_add(r.x, r.y, r.w, r.h, i + 1, 0);
            if (id == -1) {
                ok = false;
                return;
            }
            fill_window(win_get_buf(id), kWinW, i);
        }
    }
    ~EngineWindows()
    {
        if (ok || win_active()) {
            win_exit();
        }
    }
    void compose()
    {
        Rect all{0, 0, kScreenW - 1, kScreenH - 1};
        win_refresh_all(&all);
    }
};

struct SdlWindows {
    SDL_Palette* palette = SDL_AllocPalette(256);
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 8, SDL_PIXELFORMAT_INDEX8);
    std::vector<SDL_Surface*> windows;
    std::vector<SDL_Rect> places;

    // The background is a surface of its own: SDL_FillRect on 8 bits streams past the cache and
    // costs many times a blit of the same area.
    explicit SdlWindows(int count)
    {
        SDL_SetSurfacePalette(screen, palette);
        SDL_Surface* background = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 8, SDL_PIXELFORMAT_INDEX8);
        SDL_SetSurfacePalette(background, palette);
        SDL_FillRect(background, nullptr, kBackground);
        windows.push_back(background);
        places.push_back(SDL_Rect{0, 0, kScreenW, kScreenH});
        for (int i = 0; i < count; i++) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWinW, kWinH, 8, SDL_PIXELFORMAT_INDEX8);
            SDL_SetSurfacePalette(s, palette);
            fill_window(static_cast<unsigned char*>(s->pixels), s->pitch, i);
            windows.push_back(s);
            places.push_back(window_place(i));
        }
    }
    ~SdlWindows()
    {
        for (SDL_Surface* s : windows) {
            SDL_FreeSurface(s);
        }
        SDL_FreeSurface(screen);
        SDL_FreePalette(palette);
    }
    void compose()
    {
        for (size_t i = 0; i < windows.size(); i++) {
            SDL_Rect at = places[i];
            SDL_BlitSurface(windows[i], nullptr, screen, &at);
        }
    }
    std::vector<unsigned char> bytes() const
    {
        std::vector<unsigned char> out;
        for (int y = 0; y < screen->h; y++) {
            const auto* row = static_cast<const unsigned char*>(screen->pixels) + y * screen->pitch;
            out.insert(out.end(), row, row + kScreenW);
        }
        return out;
    }
};

// Both sides compose once from cleared frames; false when a single byte differs.
bool frames_agree(EngineWindows& engine, SdlWindows& sdl)
{
    std::fill(frame.begin(), frame.end(), 0);
    engine.compose();
    SDL_FillRect(sdl.screen, nullptr, 0);
    sdl.compose();
    return sdl.bytes() == frame;
}

// Both sides set up and composing the same frame, or the benchmark skipped with the reason.
bool ready(benchmark::State& state, EngineWindows& engine, SdlWindows& sdl)
{
    if (!engine.ok) {
        state.SkipWithError("window system did not start");
        return false;
    }
    if (!frames_agree(engine, sdl)) {
        state.SkipWithError("frames differ");
        return false;
    }
    return true;
}

void BM_RefreshAll(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    EngineWindows engine(count);
    SdlWindows sdl(count);
    if (!ready(state, engine, sdl)) {
        return;
    }
    for (auto _ : state) {
        engine.compose();
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_RefreshAll)->Arg(1)->Arg(10)->Arg(30);

void BM_SDL_BlitSurface_windows(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    EngineWindows engine(count);
    SdlWindows sdl(count);
    if (!ready(state, engine, sdl)) {
        return;
    }
    for (auto _ : state) {
        sdl.compose();
        benchmark::DoNotOptimize(sdl.screen->pixels);
    }
}
BENCHMARK(BM_SDL_BlitSurface_windows)->Arg(1)->Arg(10)->Arg(30);

} // namespace
