// The game palette: the palette the game believes to be on screen, and fades between palettes that last
// about as long on every machine.
#pragma once

#include <cstdint>

namespace drovane {

// 256 entries of red, green, blue, each 0 to 63.
extern unsigned char current_palette[768];
extern unsigned char black_palette[768];
extern unsigned char white_palette[768];
// Steps of every fade, measured by palette_init.
extern int fade_steps;

// Fills the black and white palettes, takes the colour map as current and measures the fade steps.
void palette_init();
void palette_reset();
void palette_exit();
// Fades the screen from the current palette to this one (blocking), then records it as current.
void palette_fade_to(const unsigned char* palette);
// The clock (get_time) as the last fade ended; 0 before the first. What a fade hid was not seen before then.
uint32_t palette_fade_end_time();
// Records the palette as current and shows it at once.
void palette_set_to(const unsigned char* palette);
// Records entries first..last (inclusive; three bytes each, entries[0] is entry `first`) and shows them.
void palette_set_entries(const unsigned char* entries, int first, int last);

} // namespace drovane
