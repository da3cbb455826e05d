// The game palette.
#include "game/palette.h"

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

} // namespace drovane
