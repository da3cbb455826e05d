// Builds bitmap font files ("font%d.fon") in memory for tests, benchmarks and fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace drovane::test {

// One glyph drawn as rows of text: '#' is ink, anything else is blank. Every row is width characters;
// missing rows or characters are blank.
struct GlyphArt {
    int width = 0;
    std::vector<std::string> rows;
};

// A font whose glyph i is glyphs[i]; bitmaps are stored one after another in glyph order.
struct FontArt {
    int height = 0;
    int spacing = 0;
    std::vector<GlyphArt> glyphs;
};

std::vector<uint8_t> font_file(const FontArt& art);

// A font file written field by field, for fonts whose table disagrees with its data.
std::vector<uint8_t> font_file_raw(int32_t count, int32_t height, int32_t spacing,
                                   const std::vector<std::pair<int32_t, int32_t>>& widths_offsets,
                                   const std::vector<uint8_t>& data);

// A font of count glyphs where glyph i has width widths[i] (0 when not given) and is solid ink.
FontArt solid_font(int count, int height, int spacing, const std::vector<std::pair<int, int>>& code_widths);

} // namespace drovane::test
