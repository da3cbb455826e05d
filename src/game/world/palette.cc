// The game palette.
#include "game/world/palette.h"

#include <cstring>

#include "game/world/cycle.h"
#include "game/sound/gsound.h"
#include "int/sound.h"
#include "plib/color/color.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/input.h"

namespace drovane {

unsigned char current_palette[768];
unsigned char black_palette[768];
unsigned char white_palette[768];
int fade_steps;

namespace {

uint32_t fade_end_time;

// The mixer is fed during a fade only when something streams that would run dry.
void palette_install_sound_update()
{
    if (gsound_background_is_enabled() || gsound_speech_is_enabled()) {
        colorSetFadeBkFunc(soundUpdate);
    }
}

} // namespace

void palette_init()
{
    memset(black_palette, 0, sizeof(black_palette));
    memset(white_palette, 63, sizeof(white_palette));
    memcpy(current_palette, cmap, sizeof(current_palette));

    uint32_t start = get_time();
    palette_install_sound_update();
    // Sixty paced steps that change nothing on screen: they tell how fast this machine fades.
    fadeSystemPalette(current_palette, current_palette, 60);
    colorSetFadeBkFunc(nullptr);
    uint32_t elapsed = elapsed_time(start);

    // A clock that did not move would divide by zero; fades then take the steps of a 60 Hz machine
    // rather than thousands.
    fade_steps = elapsed == 0 ? 42 : static_cast<int>(42000u / elapsed);

    debug_printf("\nFade time is %u\nFade steps are %d\n", elapsed, fade_steps);
}

void palette_reset()
{
}

void palette_exit()
{
}

void palette_fade_to(const unsigned char* palette)
{
    if (palette == nullptr) {
        return;
    }
    // The target may be current_palette itself; fadeSystemPalette copies both ends first.
    bool cycling = cycle_is_enabled();
    cycle_disable();

    palette_install_sound_update();
    fadeSystemPalette(current_palette, palette, fade_steps);
    colorSetFadeBkFunc(nullptr);
    fade_end_time = get_time();

    memmove(current_palette, palette, sizeof(current_palette));
    if (cycling) {
        cycle_enable();
    }
}

uint32_t palette_fade_end_time()
{
    return fade_end_time;
}

void palette_set_to(const unsigned char* palette)
{
    if (palette == nullptr) {
        return;
    }
    memmove(current_palette, palette, sizeof(current_palette));
    setSystemPalette(palette);
}

void palette_set_entries(const unsigned char* entries, int first, int last)
{
    if (entries == nullptr || first < 0 || last > 255 || first > last) {
        return;
    }
    memmove(current_palette + first * 3, entries, static_cast<size_t>(last - first + 1) * 3);
    setSystemPaletteEntries(entries, first, last);
}

} // namespace drovane
