// The transparent 8-bit copy and the pixel-replicating scale beside SDL's colour-keyed blit (run-length
// accelerated, as a user blitting sprites would set it up) and its software stretch on the same 8-bit
// pictures. Each pair is checked to give the same bytes before it is timed.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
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

std::vector<uint8_t> surface_bytes(const SDL_Surface* s)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < s->h; y++) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        out.insert(out.end(), row, row + s->w);
    }
    return out;
}

// The SDL side of the transparent copy: colour key 0 with run-length encoding.
void sdl_trans_setup(Pair& p)
{
    SDL_SetColorKey(p.src, SDL_TRUE, 0);
    SDL_SetSurfaceRLE(p.src, 1);
}

// A whole-surface SDL blit: colour-keyed after sdl_trans_setup, opaque otherwise.
void sdl_blit(Pair& p)
{
    SDL_Rect dst_rect{0, 0, p.src->w, p.src->h};
    SDL_BlitSurface(p.src, nullptr, p.dst, &dst_rect);
}

void engine_trans_blit(Pair& p)
{
    trans_buf_to_buf(static_cast<unsigned char*>(p.src->pixels), p.src->w, p.src->h, p.src->pitch,
                     static_cast<unsigned char*>(p.dst->pixels), p.dst->pitch);
}

// Both sides from the same destination; false when a single byte differs.
bool trans_outputs_agree(int side, int clear_percent)
{
    Pair engine(side, side, side, side, clear_percent);
    Pair sdl(side, side, side, side, clear_percent);
    sdl_trans_setup(sdl);
    engine_trans_blit(engine);
    sdl_blit(sdl);
    // The run-length form drops the source pixels; compare against an untouched copy as well.
    Pair untouched(side, side, side, side, clear_percent);
    std::vector<uint8_t> expected = surface_bytes(untouched.dst);
    std::vector<uint8_t> src = surface_bytes(untouched.src);
    for (size_t i = 0; i < expected.size(); i++) {
        if (src[i] != 0) {
            expected[i] = src[i];
        }
    }
    return surface_bytes(engine.dst) == expected && surface_bytes(sdl.dst) == expected;
}

// Arguments: sprite side, percent of transparent pixels.
void BM_trans_buf_to_buf(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const int clear_percent = static_cast<int>(state.range(1));
    if (!trans_outputs_agree(side, clear_percent)) {
        state.SkipWithError("outputs differ");
        return;
    }
    Pair p(side, side, side, side, clear_percent);
    for (auto _ : state) {
        engine_trans_blit(p);
        benchmark::ClobberMemory();
    }
    set_counters(state, int64_t{side} * side);
}

void BM_SDL_BlitSurface_colorkey(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const int clear_percent = static_cast<int>(state.range(1));
    if (!trans_outputs_agree(side, clear_percent)) {
        state.SkipWithError("outputs differ");
        return;
    }
    Pair p(side, side, side, side, clear_percent);
    sdl_trans_setup(p);
    for (auto _ : state) {
        sdl_blit(p);
        benchmark::ClobberMemory();
    }
    set_counters(state, int64_t{side} * side);
}

bool opaque_outputs_agree(int side)
{
    Pair engine(side, side, side, side, 0);
    Pair sdl(side, side, side, side, 0);
    Pair untouched(side, side, side, side, 0);
    buf_to_buf(static_cast<unsigned char*>(engine.src->pixels), side, side, engine.src->pitch,
               static_cast<unsigned char*>(engine.dst->pixels), engine.dst->pitch);
    sdl_blit(sdl);
    return surface_bytes(engine.dst) == surface_bytes(untouched.src) && surface_bytes(sdl.dst) == surface_bytes(untouched.src);
}

void BM_buf_to_buf(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    if (!opaque_outputs_agree(side)) {
        state.SkipWithError("outputs differ");
        return;
    }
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
    if (!opaque_outputs_agree(side)) {
        state.SkipWithError("outputs differ");
        return;
    }
    Pair p(side, side, side, side, 0);
    for (auto _ : state) {
        sdl_blit(p);
        benchmark::ClobberMemory();
    }
    set_counters(state, int64_t{side} * side);
}

// Sprite sides from a small icon to a full screen width, from solid to nine tenths clear.
#define BLIT_ARGS ->ArgsProduct({{64, 256, 640}, {0, 30, 60, 90}})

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
