// Decoding a 640 x 480 PCX picture held in memory, beside SDL2_image's PCX loader on the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "int/datafile.h"
#include "int/memdbg.h"
#include "support/pcx_writer.h"

#ifdef DROVANE_HAVE_SDL_IMAGE
#include <SDL_image.h>
#endif

namespace {

using namespace drovane;

// The encoded picture is built on the first call and kept in a static, so both decoders read the
// same bytes and, since each benchmark calls this before its loop, the encoding is never timed.
const std::vector<uint8_t>& picture()
{
    static std::vector<uint8_t> file = drovane::test::pcx_file(drovane::test::pcx_test_image(640, 480));
    return file;
}

void BM_pcxDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& file = picture();
    unsigned char palette[768];
    for (auto _ : state) {
        int w = 0;
        int h = 0;
        unsigned char* pixels = pcxDecode(file.data(), file.size(), &w, &h, palette);
        benchmark::DoNotOptimize(pixels);
        // The caller owns the decoded pixels, so each pass frees them, and the timing covers
        // allocation and release as well as decoding.
        myfree(pixels, __FILE__, __LINE__);
    }
    // One item is one pixel, 307200 a pass, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_pcxDecode);

#ifdef DROVANE_HAVE_SDL_IMAGE
void BM_IMG_LoadPCX(benchmark::State& state)
{
    const std::vector<uint8_t>& file = picture();
    // Both sides must give the same pixels before either is timed.
    int w = 0;
    int h = 0;
    unsigned char palette[768];
    unsigned char* ours = pcxDecode(file.data(), file.size(), &w, &h, palette);
    SDL_Surface* theirs = IMG_LoadPCX_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())));
    bool same = ours != nullptr && theirs != nullptr && theirs->w == w && theirs->h == h;
    // A failed decode or a size mismatch leaves same false and skips the loop, so no null pointer
    // is read. Rows are compared one by one because SDL may pad them: pitch can exceed w, while
    // our rows are packed.
    for (int y = 0; same && y < h; y++) {
        same = std::memcmp(static_cast<uint8_t*>(theirs->pixels) + y * theirs->pitch, ours + y * w, w) == 0;
    }
    myfree(ours, __FILE__, __LINE__);
    SDL_FreeSurface(theirs);
    if (!same) {
        state.SkipWithError("the decoders disagree");
        return;
    }
    for (auto _ : state) {
        // Loading advances the stream's position, so every pass needs a new one.
        SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
        SDL_Surface* surface = IMG_LoadPCX_RW(rw);
        benchmark::DoNotOptimize(surface);
        SDL_FreeSurface(surface);
        // IMG_LoadPCX_RW leaves the stream open, so it is closed here.
        SDL_RWclose(rw);
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_IMG_LoadPCX);
#endif

} // namespace
