// The system palette: what is on screen, kept as given and sent through a gamma table, and fades.
#include "plib/color/color.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "fps_limiter.h"
#include "plib/vxw/vxw95.h"

namespace drovane {

// Keeps the palette that is on screen as it was given, and applies gamma only on the way out to
// VXW95_SetPaletteEntries. Setters store into systemCmap and then call send_entries, which maps
// each component through currentGammaTable. Because the stored values are untouched, colorGamma
// can rebuild that table and resend the whole palette without loss. Fades are a series of full
// palette sets, one for each presented frame.
static unsigned char systemCmap[768];
static unsigned char currentGammaTable[64] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
    43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63,
};
static double currentGamma = 1.0;
static ColorFadeBkFunc colorFadeBkFuncP = nullptr;

static unsigned char gamma_of(unsigned char component)
{
    return currentGammaTable[component > 63 ? 63 : component];
}

// Sends count stored entries from first through the gamma table.
static void send_entries(int first, int count)
{
    unsigned char mapped[768];
    for (int i = 0; i < count * 3; i++) {
        mapped[i] = gamma_of(systemCmap[first * 3 + i]);
    }
    VXW95_SetPaletteEntries(mapped, first, count);
}

void setSystemPalette(const unsigned char* palette)
{
    if (palette == nullptr) {
        return;
    }
    // memmove because the source may be systemCmap itself, which getSystemPalette hands out.
    memmove(systemCmap, palette, sizeof(systemCmap));
    send_entries(0, 256);
}

void setBlackSystemPalette()
{
    unsigned char black[768] = {};
    setSystemPalette(black);
}

unsigned char* getSystemPalette()
{
    return systemCmap;
}

void setSystemPaletteEntries(const unsigned char* entries, int first, int last)
{
    if (entries == nullptr || first < 0 || last > 255 || last < first) {
        return;
    }
    int count = last - first + 1;
    memmove(systemCmap + first * 3, entries, static_cast<size_t>(count) * 3);
    send_entries(first, count);
}

void getSystemPaletteEntry(int index, unsigned char* r, unsigned char* g, unsigned char* b)
{
    if (index < 0 || index > 255) {
        return;
    }
    *r = systemCmap[index * 3];
    *g = systemCmap[index * 3 + 1];
    *b = systemCmap[index * 3 + 2];
}

void colorGamma(double gamma)
{
    // A value from a hand-edited configuration can be anything; NaN has no sensible table.
    if (std::isnan(gamma)) {
        gamma = 1.0;
    }
    for (int i = 0; i < 64; i++) {
        double value = std::pow(static_cast<double>(i), gamma);
        // Clamping comes before the cast, since a double outside the range of unsigned char has no
        // defined conversion. Gamma 2 sends 7 to 49 and 8 to 64, held at 63; a negative gamma
        // turns 0 into infinity, also held at 63.
        if (!(value > 0.0)) {
            value = 0.0;
        } else if (value > 63.0) {
            value = 63.0;
        }
        currentGammaTable[i] = static_cast<unsigned char>(value);
    }
    currentGamma = gamma;
    send_entries(0, 256);
}

double colorGetGamma()
{
    return currentGamma;
}

void fadeSystemPalette(const unsigned char* from, const unsigned char* to, int steps)
{
    if (from == nullptr || to == nullptr) {
        return;
    }
    // Callers often fade from the system palette itself, which every step overwrites.
    unsigned char start[768];
    unsigned char end[768];
    memcpy(start, from, sizeof(start));
    memcpy(end, to, sizeof(end));

    unsigned char step[768];
    // Frame i lies i / steps of the way along: from 60 to 20 in 4 steps shows 60, 50, 40, 30, and
    // the final set below shows 20. With steps at 0 or less the loop is skipped and the target
    // appears at once.
    for (int i = 0; i < steps; i++) {
        sharedFpsLimiter.mark();
        for (int k = 0; k < 768; k++) {
            int64_t difference = static_cast<int64_t>(start[k]) - end[k];
            step[k] = static_cast<unsigned char>(start[k] - static_cast<int64_t>(i) * difference / steps);
        }
        // Runs on the first frame and then once in every 128.
        if (colorFadeBkFuncP != nullptr && i % 128 == 0) {
            colorFadeBkFuncP();
        }
        setSystemPalette(step);
        renderPresent();
        sharedFpsLimiter.throttle();
    }

    sharedFpsLimiter.mark();
    setSystemPalette(end);
    renderPresent();
    sharedFpsLimiter.throttle();
}

void colorSetFadeBkFunc(ColorFadeBkFunc func)
{
    colorFadeBkFuncP = func;
}

} // namespace drovane
