// Writes colour table files (".pal", "color.pal") for tests, fuzz seeds and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

namespace drovane::test {

// 256 entries of red, green, blue, 6-bit components (a component above 63 marks the entry unmapped).
using PaletteBytes = std::vector<uint8_t>;

// A palette with black at 0, white at 1, pure red, green and blue at 2 to 4, a grey ramp at 5 to 36 and a
// 6 x 6 x 6 colour cube from 37 on; every entry mapped.
PaletteBytes test_palette();

// The sample set's palette: test_palette with a bright yellow at 37 in place of the cube's second black, and
// the near black of grey ramp entry 7 at 100, the fields' fill.
PaletteBytes sample_palette();

// Entries from here to 255 are the ones the game's colour cycle rewrites.
constexpr int kFirstCyclingEntry = 229;

// For every 15-bit colour the index of the nearest mapped palette entry (lowest index on ties).
std::vector<uint8_t> nearest_color_table(const PaletteBytes& palette);
// The same among the entries below the cycling ones: the table of a game's colour file, so that no colour a
// screen looks up (a highlight, a label) changes while the cycle runs.
std::vector<uint8_t> steady_color_table(const PaletteBytes& palette);

// Palette then 15-bit table: the short form, whose other tables the loader computes.
std::vector<uint8_t> color_table_file(const PaletteBytes& palette, const std::vector<uint8_t>& color_table);
std::vector<uint8_t> color_table_file(const PaletteBytes& palette);

// The long form: palette, 15-bit table, the tag and the intensity, additive and multiplicative tables
// (65536 bytes each, row by row).
std::vector<uint8_t> tagged_color_table_file(const PaletteBytes& palette, const std::vector<uint8_t>& color_table,
                                             const std::vector<uint8_t>& intensity, const std::vector<uint8_t>& mix_add,
                                             const std::vector<uint8_t>& mix_mul);

} // namespace drovane::test
