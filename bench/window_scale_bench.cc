// The managed windows' nearest-neighbour scale (a movie frame doubled to the screen) beside SDL's software
// stretch on the same 8-bit pictures.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "int/window.h"

namespace {

using namespace drovane;

// Scales one random 8-bit picture to twice its width and height in two ways and times each. Frames
// owns the source and two destinations of equal size. Its agree() draws one destination with each
// scaler and compares them, and a benchmark that finds a difference skips its loop. Both timed
// loops then overwrite the same destination, dst, so they differ only in the scaler called.
struct Frames {
    SDL_Surface* src;
    SDL_Surface* dst;
    SDL_Surface* check;
    Frames(int sw, int sh, int dw, int dh)
    {
        src = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 8, SDL_PIXELFORMAT_INDEX8);
        dst = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 8, SDL_PIXELFORMAT_INDEX8);
        check = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 8, SDL_PIXELFORMAT_INDEX8);
        std::mt19937 rng(7);
        auto* pixels = static_cast<uint8_t*>(src->pixels);
        for (int y = 0; y < sh; y++) {
            for (int x = 0; x < sw; x++) {
                // Rows are stepped by pitch, since SDL may pad them beyond the width. The fixed
                // seed gives both benchmarks the same picture.
                pixels[y * src->pitch + x] = static_cast<uint8_t>(rng());
            }
        }
    }
    ~Frames()
    {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
        SDL_FreeSurface(check);
    }
    void scale(SDL_Surface* to)
    {
        drawScaled(static_cast<unsigned char*>(to->pixels), to->w, to->h, to->pitch,
                   static_cast<unsigned char*>(src->pixels), src->w, src->h, src->pitch);
    }
    void stretch(SDL_Surface* to)
    {
        SDL_Rect s{0, 0, src->w, src->h};
        SDL_Rect d{0, 0, to->w, to->h};
        // SDL_SoftStretch needs source and destination in one pixel format, which the constructor
        // ensures by making all three surfaces INDEX8.
        SDL_SoftStretch(src, &s, to, &d);
    }
    // Both sides must draw the same picture before either is timed.
    bool agree()
    {
        scale(dst);
        stretch(check);
        for (int y = 0; y < dst->h; y++) {
            // Only the dst->w visible bytes of a row are compared, because padding after them is
            // not part of the picture.
            if (std::memcmp(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch,
                            static_cast<uint8_t*>(check->pixels) + y * check->pitch, dst->w) != 0) {
                return false;
            }
        }
        return true;
    }
};

void counters(benchmark::State& state, int64_t pixels)
{
    // Items are destination pixels, 1280 * 960 = 1228800 per iteration, so the reported rate is
    // pixels written per second.
    state.SetItemsProcessed(state.iterations() * pixels);
}

void BM_drawScaled(benchmark::State& state)
{
    Frames f(640, 480, 1280, 960);
    if (!f.agree()) {
        state.SkipWithError("drawScaled and SDL_SoftStretch differ");
        return;
    }
    for (auto _ : state) {
        f.scale(f.dst);
        benchmark::ClobberMemory();
    }
    counters(state, 1280 * 960);
}

void BM_SDL_SoftStretch(benchmark::State& state)
{
    Frames f(640, 480, 1280, 960);
    if (!f.agree()) {
        state.SkipWithError("drawScaled and SDL_SoftStretch differ");
        return;
    }
    for (auto _ : state) {
        // Nothing reads dst after the loop, so ClobberMemory makes the compiler treat each pass's
        // writes as needed.
        f.stretch(f.dst);
        benchmark::ClobberMemory();
    }
    counters(state, 1280 * 960);
}

BENCHMARK(BM_drawScaled);
BENCHMARK(BM_SDL_SoftStretch);

} // namespace
