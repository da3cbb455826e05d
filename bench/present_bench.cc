// Presenting a full 640 x 480 frame beside copying the same bytes, and the palette and colour table paths.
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

void BM_ShowRectAndPresent(benchmark::State& state)
{
    if (!open_screen()) {
        state.SkipWithError("no screen");
        return;
    }
    std::vector<unsigned char> frame = frame_pixels();
    for (auto _ : state) {
        VXW95_ShowRect(frame.data(), kWidth, kHeight, 0, 0, kWidth, kHeight, 0, 0);
        renderPresent();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_ShowRectAndPresent);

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
