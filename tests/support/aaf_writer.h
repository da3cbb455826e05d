// Builds interface font files ("font%d.aaf") in memory: big-endian header, 256 glyph entries, pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drovane::test {

struct AafGlyph {
    int16_t width = 0;
    int16_t height = 0;
    std::vector<uint8_t> pixels;  // height rows of width coverage values
};

struct AafFont {
    int16_t height = 0;
    int16_t letter_spacing = 0;
    int16_t space_width = 0;
    int16_t line_spacing = 0;
    AafGlyph glyphs[256];
};

// A font of the given metrics whose every glyph is width x glyph_height of the value `level`.
AafFont solid_aaf(int16_t height, int16_t glyph_width, int16_t glyph_height, uint8_t level);

// The file image: bitmaps stored in glyph order after the entries.
std::vector<uint8_t> aaf_file(const AafFont& font);
// Overwrites glyph c's entry in a built image (damaged files).
void aaf_patch_entry(std::vector<uint8_t>& file, int c, int16_t width, int16_t height, int32_t offset);

} // namespace drovane::test
