// Bitmap font files for tests: little-endian header, glyph table, then 1-bit rows, leftmost pixel high.
#include "support/font_writer.h"

#include "support/bytes.h"

namespace drovane::test {

// Turns glyph drawings into the bytes of a font file. solid_font makes simple art, font_file packs
// art into bits and a table of widths and offsets, and this function lays out header, table and
// data in that order. It checks nothing, so count may differ from the number of table entries.
std::vector<uint8_t> font_file_raw(int32_t count, int32_t height, int32_t spacing,
                                   const std::vector<std::pair<int32_t, int32_t>>& widths_offsets,
                                   const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    put_le32(out, count);
    put_le32(out, height);
    put_le32(out, spacing);
    put_le32(out, 0);
    put_le32(out, 0);
    for (const auto& [width, offset] : widths_offsets) {
        put_le32(out, width);
        put_le32(out, offset);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> font_file(const FontArt& art)
{
    std::vector<std::pair<int32_t, int32_t>> table;
    std::vector<uint8_t> data;
    for (const GlyphArt& g : art.glyphs) {
        // The offset is taken before the glyph's rows are added, so it counts from the start of
        // the bitmap data. After a first glyph 6 wide and 8 high, the second starts at 8.
        table.emplace_back(g.width, static_cast<int32_t>(data.size()));
        const int row_bytes = (g.width + 7) / 8;
        for (int y = 0; y < art.height; y++) {
            const std::string row = y < static_cast<int>(g.rows.size()) ? g.rows[y] : std::string();
            for (int b = 0; b < row_bytes; b++) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8; bit++) {
                    const size_t x = static_cast<size_t>(b * 8 + bit);
                    // Ink beyond the glyph's width is dropped and padding bits stay 0. With width
                    // 10 a row takes 2 bytes, and x = 9 sets 0x40 in the second.
                    if (x < row.size() && static_cast<int>(x) < g.width && row[x] == '#') {
                        byte |= static_cast<uint8_t>(0x80 >> bit);
                    }
                }
                data.push_back(byte);
            }
        }
    }
    return font_file_raw(static_cast<int32_t>(art.glyphs.size()), art.height, art.spacing, table, data);
}

FontArt solid_font(int count, int height, int spacing, const std::vector<std::pair<int, int>>& code_widths)
{
    FontArt art;
    art.height = height;
    art.spacing = spacing;
    art.glyphs.resize(static_cast<size_t>(count));
    for (const auto& [code, width] : code_widths) {
        // Each code must lie in 0 to count - 1. When a code is given twice, the later width wins.
        GlyphArt& g = art.glyphs[static_cast<size_t>(code)];
        g.width = width;
        g.rows.assign(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '#'));
    }
    return art;
}

} // namespace drovane::test
