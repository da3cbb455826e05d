// Plays arbitrary bytes as a movie: every record kind, with sound on a dummy device and a clock that
// moves on every reading, for a bounded number of frames.
#include "audio_engine.h"
#include "platform.h"
#include "movie_lib.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

bool readInput(void* handle, void* buffer, int count)
{
    auto* in = static_cast<Input*>(handle);
    if (count < 0 || in->size - in->pos < static_cast<size_t>(count)) {
        return false;
    }
    std::memcpy(buffer, in->data + in->pos, static_cast<size_t>(count));
    in->pos += static_cast<size_t>(count);
    return true;
}

unsigned int fakeNow = 0;

unsigned int tick()
{
    return fakeNow += 3;
}

int widthMode = 4;

// The shown region must lie on the surface (in width mode 3 the width is the stretched one): touch
// every pixel of it.
void showFrame(SDL_Surface* s, int, int, int left, int top, int width, int height, int, int)
{
    if (widthMode == 3) {
        width = 0;
    }
    if (left < 0 || top < 0 || width < 0 || height < 0 || left + width > s->pitch || top + height > s->h) {
        std::abort();
    }
    volatile uint8_t sum = 0;
    const auto* p = static_cast<const uint8_t*>(s->pixels);
    for (int y = top; y < top + height; y++) {
        for (int x = left; x < left + width; x++) {
            sum = static_cast<uint8_t>(sum + p[y * s->pitch + x]);
        }
    }
}

void palette(unsigned char* table, int first, int count)
{
    if (first < 0 || count < 0 || first + count > 256) {
        std::abort();
    }
    volatile uint8_t sum = 0;
    for (int i = first * 3; i < (first + count) * 3; i++) {
        sum = static_cast<uint8_t>(sum + table[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (drovane::audioEngineInit()) {
            drovane::audioEnginePause();
        }
        drovane::platform_set_clock(tick, [](uint32_t) {});
        drovane::movieLibSetReadProc(readInput);
        drovane::movieLibSetPaletteEntriesProc(palette);
        drovane::_MVE_sfCallbacks(showFrame);
        drovane::movieLibSetVolume(128);
        return true;
    }();
    (void)ready;
    Input in { data, size, 0 };
    widthMode = size > 0 && (data[size - 1] & 1) ? 3 : 4;
    drovane::movieLibSetWidthMode(widthMode);
    if (drovane::_MVE_rmPrepMovie(&in, -1, -1, 0) == 0) {
        for (int frame = 0; frame < 64 && drovane::_MVE_rmStepMovie() == 0; frame++) {
        }
    }
    drovane::_MVE_ReleaseMem();
    return 0;
}
