// The game palette: fades and the palettes the game switches between.
#pragma once

namespace drovane {

void palette_init();
void palette_reset();
void palette_exit();
// Fades the screen to a palette of 256 red, green, blue entries (6 bits each).
void palette_fade_to(const unsigned char* palette);

} // namespace drovane
