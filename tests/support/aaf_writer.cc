// Interface font files for tests.
#include "support/aaf_writer.h"

namespace drovane::test {

// Builds a font image in memory with its numbers in big-endian order. The fixed head is sized
// first and the 16-bit and 32-bit writers overwrite bytes inside it, while the bitmaps are
// appended behind it. Patching uses the same entry layout on a finished image.
static void put16(std::vector<uint8_t>& out, size_t at, int16_t v)
{
    out[at] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    out[at + 1] = static_cast<uint8_t>(v);
}

static void put32(std::vector<uint8_t>& out, size_t at, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) {
        out[at + i] = static_cast<uint8_t>(u >> (24 - 8 * i));
    }
}

AafFont solid_aaf(int16_t height, int16_t glyph_width, int16_t glyph_height, uint8_t level)
{
    AafFont font;
    font.height = height;
    for (AafGlyph& g : font.glyphs) {
        g.width = glyph_width;
        g.height = glyph_height;
        g.pixels.assign(static_cast<size_t>(glyph_width) * static_cast<size_t>(glyph_height), level);
    }
    return font;
}

std::vector<uint8_t> aaf_file(const AafFont& font)
{
    // 12 header bytes and 256 entries of 8 bytes make 2060.
    std::vector<uint8_t> out(2060, 0);
    out[0] = 'A';
    out[1] = 'A';
    out[2] = 'F';
    out[3] = 'F';
    put16(out, 4, font.height);
    put16(out, 6, font.letter_spacing);
    put16(out, 8, font.space_width);
    put16(out, 10, font.line_spacing);
    // Offsets count from the end of the entries, so glyph 0 has offset 0.
    int32_t offset = 0;
    for (int c = 0; c < 256; c++) {
        const AafGlyph& g = font.glyphs[c];
        put16(out, 12 + c * 8, g.width);
        put16(out, 12 + c * 8 + 2, g.height);
        put32(out, 12 + c * 8 + 4, offset);
        out.insert(out.end(), g.pixels.begin(), g.pixels.end());
        offset += static_cast<int32_t>(g.pixels.size());
    }
    return out;
}

void aaf_patch_entry(std::vector<uint8_t>& file, int c, int16_t width, int16_t height, int32_t offset)
{
    // The values are written unchecked, so they may disagree with the stored pixels.
    put16(file, 12 + c * 8, width);
    put16(file, 12 + c * 8 + 2, height);
    put32(file, 12 + c * 8 + 4, offset);
}

} // namespace drovane::test
