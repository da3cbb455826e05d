// The game palette.
#include "game/palette.h"

#include "plib/color/color.h"

namespace drovane {

// pending: fills the black and white palettes, copies the colour map into the current palette and
// measures the fade steps.
void palette_init()
{
}

// pending: stops a running fade.
void palette_reset()
{
}

// pending: releases the fade state.
void palette_exit()
{
}

// pending: fades over the measured fade steps; until they are measured the palette is set at once.
void palette_fade_to(const unsigned char* palette)
{
    setSystemPalette(palette);
}

} // namespace drovane
