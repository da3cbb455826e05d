// Presenting a full 640 x 480 frame beside the shortest pipeline an SDL user would write for an 8-bit
// screen (palette lookup straight into the locked streaming texture, then present) on the same renderer
// and texture, checked to show the same picture; and the palette and colour table paths.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "plib/color/color.h"
#include "plib/vxw/vxw95.h"
#include "support/palette_writer.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

bool open_screen()
{
    if (gSdlSurface != nullptr) {
        return true;
    }
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    return VXW95_init_window(kWidth, kHeight, false, 1) == 0 && VXW95_init_DirectDraw(kWidth, kHeight, 8) == 0;
}

std::vector<unsigned char> frame_pixels()
{
    std::vector<unsigned char> frame(kWidth * kHeight);
    for (size_t i = 0; i < frame.size(); i++) {
        frame[i] = static_cast<unsigned char>(i * 7 + i / kWidth);
    }
    return frame;
}

void set_frame_palette()
{
    unsigned char palette[768];
    for (int i = 0; i < 768; i++) {
        palette[i] = static_cast<unsigned char>((i * 5 + i / 3) % 64);
    }
    VXW95_SetPalette(palette);
}

void engine_present(const std::vector<unsigned char>& frame)
{
    VXW95_ShowRect(const_cast<unsigned char*>(frame.data()), kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0);
    renderPresent();
}

// The reference: the screen's palette as texture pixels, looked up straight into the locked texture.
struct Reference {
    uint32_t lut[256];
    Reference()
    {
        Uint32 format;
        SDL_QueryTexture(gSdlTexture, &format, nullptr, nullptr, nullptr);
        SDL_PixelFormat* pf = SDL_AllocFormat(format);
        const SDL_Palette* palette = gSdlSurface->format->palette;
        for (int i = 0; i < 256; i++) {
            lut[i] = SDL_MapRGB(pf, palette->colors[i].r, palette->colors[i].g, palette->colors[i].b);
        }
        SDL_FreeFormat(pf);
    }
    void present(const std::vector<unsigned char>& frame) const
    {
        void* pixels;
        int pitch;
        if (SDL_LockTexture(gSdlTexture, nullptr, &pixels, &pitch) != 0) {
            return;
        }
        for (int y = 0; y < kHeight; y++) {
            const unsigned char* from = frame.data() + y * kWidth;
            auto* to = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(pixels) + y * pitch);
            for (int x = 0; x < kWidth; x++) {
                to[x] = lut[from[x]];
            }
        }
        SDL_UnlockTexture(gSdlTexture);
        SDL_RenderCopy(gSdlRenderer, gSdlTexture, nullptr, nullptr);
        SDL_RenderPresent(gSdlRenderer);
    }
};

// What the renderer's target shows now.
std::vector<uint32_t> shown_frame()
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(gSdlRenderer, &w, &h);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    SDL_Rect all{0, 0, w, h};
    SDL_RenderSetLogicalSize(gSdlRenderer, 0, 0);
    SDL_RenderReadPixels(gSdlRenderer, &all, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4);
    SDL_RenderSetLogicalSize(gSdlRenderer, kWidth, kHeight);
    return out;
}

// Both pipelines show the frame; false when a shown pixel differs. A different frame is shown in
// between so that neither side can pass on what the other left behind.
bool frames_agree(const std::vector<unsigned char>& frame)
{
    std::vector<unsigned char> other(frame.size(), 3);
    engine_present(other);
    Reference().present(frame);
    std::vector<uint32_t> reference = shown_frame();
    engine_present(other);
    std::vector<uint32_t> middle = shown_frame();
    engine_present(frame);
    std::vector<uint32_t> engine = shown_frame();
    return !engine.empty() && engine == reference && middle != engine;
}

bool ready_frame(benchmark::State& state, std::vector<unsigned char>* frame)
{
    if (!open_screen()) {
        state.SkipWithError("no screen");
        return false;
    }
    set_frame_palette();
    *frame = frame_pixels();
    if (!frames_agree(*frame)) {
        state.SkipWithError("frames differ");
        return false;
    }
    return true;
}

void BM_ShowRectAndPresent(benchmark::State& state)
{
    std::vector<unsigned char> frame;
    if (!ready_frame(state, &frame)) {
        return;
    }
    for (auto _ : state) {
        engine_present(frame);
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_ShowRectAndPresent);

void BM_SDL_LockLookupPresent(benchmark::State& state)
{
    std::vector<unsigned char> frame;
    if (!ready_frame(state, &frame)) {
        return;
    }
    const Reference reference;
    for (auto _ : state) {
        reference.present(frame);
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_SDL_LockLookupPresent);

// The floor: moving the 32-bit frame once.
void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint32_t> from(kWidth * kHeight, 0x123456), to(kWidth * kHeight);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_MemcpyFrame);

// The conversion alone, by a plain lookup loop.
void BM_LookupConvertFrame(benchmark::State& state)
{
    std::vector<unsigned char> frame = frame_pixels();
    std::vector<uint32_t> to(kWidth * kHeight);
    uint32_t lut[256];
    for (int i = 0; i < 256; i++) {
        lut[i] = static_cast<uint32_t>(i * 0x010101);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < frame.size(); i++) {
            to[i] = lut[frame[i]];
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_LookupConvertFrame);

// A palette change reconverts the whole screen once.
void BM_SetPalette(benchmark::State& state)
{
    if (!open_screen()) {
        state.SkipWithError("no screen");
        return;
    }
    unsigned char palette[2][768];
    for (int i = 0; i < 768; i++) {
        palette[0][i] = static_cast<unsigned char>(i % 64);
        palette[1][i] = static_cast<unsigned char>(63 - i % 64);
    }
    int k = 0;
    for (auto _ : state) {
        VXW95_SetPalette(palette[k ^= 1]);
    }
}
BENCHMARK(BM_SetPalette);

// Loading a short colour table computes intensity and mix tables; the long form carries them.
void BM_ColorTableComputed(benchmark::State& state)
{
    std::vector<uint8_t> file = color_table_file(test_palette());
    for (auto _ : state) {
        benchmark::DoNotOptimize(colorLoadTableFromMemory(file.data(), file.size()));
    }
}
BENCHMARK(BM_ColorTableComputed);

void BM_ColorTableTagged(benchmark::State& state)
{
    PaletteBytes palette = test_palette();
    std::vector<uint8_t> table = nearest_color_table(palette);
    std::vector<uint8_t> file = color_table_file(palette, table);
    colorLoadTableFromMemory(file.data(), file.size());
    std::vector<uint8_t> intensity(&intensityColorTable[0][0], &intensityColorTable[0][0] + 65536);
    std::vector<uint8_t> add(&colorMixAddTable[0][0], &colorMixAddTable[0][0] + 65536);
    std::vector<uint8_t> mul(&colorMixMulTable[0][0], &colorMixMulTable[0][0] + 65536);
    std::vector<uint8_t> tagged = tagged_color_table_file(palette, table, intensity, add, mul);
    for (auto _ : state) {
        benchmark::DoNotOptimize(colorLoadTableFromMemory(tagged.data(), tagged.size()));
    }
}
BENCHMARK(BM_ColorTableTagged);

} // namespace
