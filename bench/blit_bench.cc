// The transparent 8-bit copy and the pixel-replicating scale beside SDL's colour-keyed blit and its
// software stretch on the same 8-bit pictures.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <random>
#include <vector>

#include "plib/vxw/grbuf.h"

namespace {

using namespace drovane;

// A sprite-like picture: runs of ink and of transparent 0, about `clear_percent` percent clear.
void fill_sprite(SDL_Surface* s, int clear_percent, uint32_t seed)
{
    std::mt19937 rng(seed);
    auto* pixels = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; y++) {
        uint8_t* row = pixels + y * s->pitch;
        int x = 0;
        while (x < s->w) {
            const int run = 1 + static_cast<int>(rng() % 24);
            const bool clear = static_cast<int>(rng() % 100) < clear_percent;
            for (int i = 0; i < run && x < s->w; i++, x++) {
                row[x] = clear ? 0 : static_cast<uint8_t>(1 + rng() % 255);
            }
        }
    }
}

SDL_Surface* make_surface(int w, int h, SDL_Palette* palette)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_SetSurfacePalette(s, palette);
    return s;
}

struct Pair {
    SDL_Palette* palette;
    SDL_Surface* src;
    SDL_Surface* dst;

    Pair(int sw, int sh, int dw, int dh, int clear_percent)
    {
        palette = SDL_AllocPalette(256);
        for (int i = 0; i < 256; i++) {
            palette->colors[i] = SDL_Color{static_cast<Uint8>(i), static_cast<Uint8>(255 - i),
                                           static_cast<Uint8>(i * 7), 255};
        }
        src = make_surface(sw, sh, palette);
        dst = make_surface(dw, dh, palette);
        fill_sprite(src, clear_percent, 1);
        fill_sprite(dst, 0, 2);
    }
    ~Pair()
    {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
        SDL_FreePalette(palette);
    }
};

void set_counters(benchmark::State& state, int64_t pixels)
{
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetBytesProcessed(state.iterations() * pixels);
}

// Arguments: sprite side, percent of transparent pixels.
void BM_trans_buf_to_buf(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    Pair p(side, side, side, side, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        trans_buf_to_buf(static_cast<unsigned char*>(p.src->pixels), side, side, p.src->pitch,
                         static_cast<unsigned char*>(p.dst->pixels), p.dst->pitch);
        benchmark::ClobberMemory();
    }
    set_counters(state, int64_t{side} * side);
}

void BM_SDL_BlitSurface_colorkey(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    Pair p(side, side, side, side, static_cast<int>(state.range(1)));
    SDL_SetColorKey(p.src, SDL_TRUE, 0);
    for (auto _ : state) {
        SDL_Rect dst_rect{0, 0, side, side};
        SDL_BlitSurface(p.src, nullptr, p.dst, &dst_rect);
        benchmark::ClobberMemory();
    }
    set_counters(state, int64_t{side} * side);
}

void BM_buf_to_buf(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    Pair p(side, side, side, side, 0);
    for (auto _ : state) {
        buf_to_buf(static_cast<unsigned char*>(p.src->pixels), side, side, p.src->pitch,
                   static_cast<unsigned char*>(p.dst->pixels), p.dst->pitch);
        benchmark::ClobberMemory();
    }
    set_counters(state, int64_t{side} * side);
}

void BM_SDL_BlitSurface_opaque(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    Pair p(side, side, side, side, 0);
    for (auto _ : state) {
        SDL_Rect dst_rect{0, 0, side, side};
        SDL_BlitSurface(p.src, nullptr, p.dst, &dst_rect);
        benchmark::ClobberMemory();
    }
    set_counters(state, int64_t{side} * side);
}

#define BLIT_ARGS ->Args({64, 30})->Args({640, 30})->Args({640, 0})->Args({640, 90})

BENCHMARK(BM_trans_buf_to_buf) BLIT_ARGS;
BENCHMARK(BM_SDL_BlitSurface_colorkey) BLIT_ARGS;
BENCHMARK(BM_buf_to_buf)->Arg(64)->Arg(640);
BENCHMARK(BM_SDL_BlitSurface_opaque)->Arg(64)->Arg(640);

// Arguments: source width, source height, destination width, destination height.
void BM_cscale(benchmark::State& state)
{
    const int sw = static_cast<int>(state.range(0)), sh = static_cast<int>(state.range(1));
    const int dw = static_cast<int>(state.range(2)), dh = static_cast<int>(state.range(3));
    Pair p(sw, sh, dw, dh, 0);
    for (auto _ : state) {
        cscale(static_cast<unsigned char*>(p.src->pixels), sw, sh, p.src->pitch,
               static_cast<unsigned char*>(p.dst->pixels), dw, dh, p.dst->pitch);
        benchmark::ClobberMemory();
    }
    set_counters(state, int64_t{dw} * dh);
}

void BM_SDL_SoftStretch(benchmark::State& state)
{
    const int sw = static_cast<int>(state.range(0)), sh = static_cast<int>(state.range(1));
    const int dw = static_cast<int>(state.range(2)), dh = static_cast<int>(state.range(3));
    Pair p(sw, sh, dw, dh, 0);
    for (auto _ : state) {
        SDL_Rect src_rect{0, 0, sw, sh};
        SDL_Rect dst_rect{0, 0, dw, dh};
        SDL_SoftStretch(p.src, &src_rect, p.dst, &dst_rect);
        benchmark::ClobberMemory();
    }
    set_counters(state, int64_t{dw} * dh);
}

// Doubling, a non-integer enlargement, the save-picture reduction and a same-size copy.
#define SCALE_ARGS ->Args({320, 240, 640, 480})->Args({213, 160, 640, 480})->Args({640, 380, 224, 133}) \
    ->Args({640, 480, 640, 480})

BENCHMARK(BM_cscale) SCALE_ARGS;
BENCHMARK(BM_SDL_SoftStretch) SCALE_ARGS;

} // namespace
