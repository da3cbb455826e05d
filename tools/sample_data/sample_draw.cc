// The sample alphabet and its fonts.
#include "sample_data/sample_draw.h"

#include <cstring>

#include "support/art_writer.h"

namespace drovane::sample {

namespace {

// Turns a built-in table of letter shapes, three cells wide and five high, into game fonts and
// into lettering painted on pictures. The font builders and Picture::text get their ink from
// sample_glyph_ink, so a changed shape shows in all of them alike, and each does its own scaling
// from cells to pixels. Pictures are rows of colour indices laid end to end. picture_frame encodes
// the pixels as they stand when it is called, so an outline from picture_rim has to be drawn
// before it.
struct Glyph {
    char c;
    const char* cells;  // kGlyphRows rows of kGlyphColumns cells, '#' for ink, rows apart by a space
};

// Drawn for this project; one row after another.
constexpr Glyph kGlyphs[] = {
    {'A', ".#. #.# ### #.# #.#"}, {'B', "##. #.# ##. #.# ##."}, {'C', ".## #.. #.. #.. .##"},
    {'D', "##. #.# #.# #.# ##."}, {'E', "### #.. ##. #.. ###"}, {'F', "### #.. ##. #.. #.."},
    {'G', ".## #.. #.# #.# .##"}, {'H', "#.# #.# ### #.# #.#"}, {'I', "### .#. .#. .#. ###"},
    {'J', "..# ..# ..# #.# .#."}, {'K', "#.# #.# ##. #.# #.#"}, {'L', "#.. #.. #.. #.. ###"},
    {'M', "#.# ### ### #.# #.#"}, {'N', "##. #.# #.# #.# #.#"}, {'O', ".#. #.# #.# #.# .#."},
    {'P', "##. #.# ##. #.. #.."}, {'Q', ".#. #.# #.# ##. .##"}, {'R', "##. #.# ##. #.# #.#"},
    {'S', ".## #.. .#. ..# ##."}, {'T', "### .#. .#. .#. .#."}, {'U', "#.# #.# #.# #.# ###"},
    {'V', "#.# #.# #.# #.# .#."}, {'W', "#.# #.# ### ### #.#"}, {'X', "#.# #.# .#. #.# #.#"},
    {'Y', "#.# #.# .#. .#. .#."}, {'Z', "### ..# .#. #.. ###"}, {'0', "### #.# #.# #.# ###"},
    {'1', ".#. ##. .#. .#. ###"}, {'2', "##. ..# .#. #.. ###"}, {'3', "##. ..# .#. ..# ##."},
    {'4', "#.# #.# ### ..# ..#"}, {'5', "### #.. ##. ..# ##."}, {'6', ".## #.. ### #.# ###"},
    {'7', "### ..# .#. .#. .#."}, {'8', "### #.# ### #.# ###"}, {'9', "### #.# ### ..# ##."},
    {'.', "... ... ... ... .#."}, {',', "... ... ... .#. #.."}, {':', "... .#. ... .#. ..."},
    {'!', ".#. .#. .#. ... .#."}, {'?', "##. ..# .#. ... .#."}, {'-', "... ... ### ... ..."},
    {'+', "... .#. ### .#. ..."}, {'\'', ".#. .#. ... ... ..."}, {'"', "#.# #.# ... ... ..."},
    {'(', "..# .#. .#. .#. ..#"}, {')', "#.. .#. .#. .#. #.."}, {'/', "..# ..# .#. #.. #.."},
    {'=', "... ### ... ### ..."}, {'_', "... ... ... ... ###"}, {'*', "... #.# .#. #.# ..."},
    {'%', "#.. ..# .#. #.. ..#"}, {'<', "..# .#. #.. .#. ..#"}, {'>', "#.. .#. ..# .#. #.."},
    {'[', "##. #.. #.. #.. ##."}, {']', ".## ..# ..# ..# .##"}, {'$', ".## ##. .#. .## ##."},
    // The message monitor starts each message with character 149, a bullet.
    {'\x95', "... ### ### ### ..."},
};

// Small letters share the capitals' shapes. A character without a shape gives null, which the
// caller has to handle.
const char* cells_of(unsigned char c)
{
    if (c >= 'a' && c <= 'z') {
        c = static_cast<unsigned char>(c - 'a' + 'A');
    }
    for (const Glyph& g : kGlyphs) {
        // The cast matters for codes above 127: where char is signed, '\x95' is negative and would
        // not equal the unsigned 149.
        if (static_cast<unsigned char>(g.c) == c) {
            return g.cells;
        }
    }
    return nullptr;
}

} // namespace

// Tells whether one cell of a character is inked. Cells outside the grid are blank, so callers
// need no bounds check of their own.
bool sample_glyph_ink(unsigned char c, int column, int row)
{
    // The space has no entry in the table, so without this test it would be drawn as the box for
    // unknown characters.
    if (column < 0 || column >= kGlyphColumns || row < 0 || row >= kGlyphRows || c == ' ') {
        return false;
    }
    const char* cells = cells_of(c);
    // An unknown character, or an entry of the wrong length, becomes a hollow box. The length is
    // 19: five rows of three cells and the four spaces between them. It also keeps the index below
    // inside the string.
    if (cells == nullptr || std::strlen(cells) != (kGlyphColumns + 1) * kGlyphRows - 1) {
        return column == 0 || column == kGlyphColumns - 1 || row == 0 || row == kGlyphRows - 1;
    }
    // The step of four skips the space after each row: row 2, column 1 is character 9, the middle
    // of the bar in 'A'.
    return cells[row * (kGlyphColumns + 1) + column] == '#';
}

test::FontArt sample_text_font(int scale)
{
    test::FontArt art;
    // One cell row more than the glyphs have, which leaves a gap between lines: at scale 2 the
    // height is 12 and the glyphs have 10 rows.
    art.height = (kGlyphRows + 1) * scale;
    art.spacing = scale;
    art.glyphs.resize(256);
    for (int c = 0; c < 256; c++) {
        test::GlyphArt& g = art.glyphs[c];
        // Control characters stay empty; the space is as wide as a letter.
        if (c < ' ') {
            continue;
        }
        g.width = kGlyphColumns * scale;
        for (int y = 0; y < kGlyphRows * scale; y++) {
            std::string row;
            for (int x = 0; x < g.width; x++) {
                // Dividing by the scale repeats each cell: at scale 2, x from 0 to 5 reads columns
                // 0, 0, 1, 1, 2, 2.
                row += sample_glyph_ink(static_cast<unsigned char>(c), x / scale, y / scale) ? '#' : '.';
            }
            g.rows.push_back(row);
        }
    }
    return art;
}

// Ink pixels get the given level and the others 0, so a level of 0 would make the letters vanish.
test::AafFont sample_interface_font(int scale, uint8_t level)
{
    test::AafFont font;
    font.height = static_cast<int16_t>(kGlyphRows * scale);
    font.letter_spacing = static_cast<int16_t>(scale);
    font.space_width = static_cast<int16_t>(kGlyphColumns * scale);
    font.line_spacing = static_cast<int16_t>(scale);
    // Codes up to the space keep their default glyphs; the space's width is given by space_width
    // instead.
    for (int c = '!'; c < 256; c++) {
        test::AafGlyph& g = font.glyphs[c];
        g.width = static_cast<int16_t>(kGlyphColumns * scale);
        g.height = font.height;
        g.pixels.resize(static_cast<size_t>(g.width) * g.height);
        for (int y = 0; y < g.height; y++) {
            for (int x = 0; x < g.width; x++) {
                bool ink = sample_glyph_ink(static_cast<unsigned char>(c), x / scale, y / scale);
                g.pixels[static_cast<size_t>(y) * g.width + x] = ink ? level : 0;
            }
        }
    }
    return font;
}

test::AafFont sample_small_interface_font(uint8_t level)
{
    constexpr int kCellWidth = 2;
    // Only the rows between the bars of letters such as 'E' are doubled, so the bars stay one
    // pixel thick. The sum is 7, and row_of maps pixel rows 0 to 6 to cell rows 0, 1, 1, 2, 3, 3,
    // 4. A larger sum must still fit row_of's 16 entries.
    constexpr int kRowHeights[kGlyphRows] = {1, 2, 1, 2, 1};
    int row_of[16] = {};
    int height = 0;
    for (int row = 0; row < kGlyphRows; row++) {
        for (int i = 0; i < kRowHeights[row]; i++) {
            row_of[height++] = row;
        }
    }
    test::AafFont font;
    font.height = static_cast<int16_t>(height);
    font.letter_spacing = 1;
    font.space_width = static_cast<int16_t>(kGlyphColumns * kCellWidth);
    font.line_spacing = 2;
    for (int c = '!'; c < 256; c++) {
        test::AafGlyph& g = font.glyphs[c];
        g.width = static_cast<int16_t>(kGlyphColumns * kCellWidth);
        g.height = font.height;
        g.pixels.resize(static_cast<size_t>(g.width) * g.height);
        for (int y = 0; y < g.height; y++) {
            for (int x = 0; x < g.width; x++) {
                bool ink = sample_glyph_ink(static_cast<unsigned char>(c), x / kCellWidth, row_of[y]);
                g.pixels[static_cast<size_t>(y) * g.width + x] = ink ? level : 0;
            }
        }
    }
    return font;
}

// Clips to the picture: x = -2 with w = 5 paints columns 0 to 2. A width or height of zero or less
// paints nothing.
void Picture::fill_rect(int x, int y, int w, int h, uint8_t color)
{
    for (int row = y < 0 ? 0 : y; row < y + h && row < height; row++) {
        for (int col = x < 0 ? 0 : x; col < x + w && col < width; col++) {
            pixels[static_cast<size_t>(row) * width + col] = color;
        }
    }
}

int Picture::text_width(const std::string& s, int scale)
{
    // The gap after the last letter is taken off: seven letters at scale 12 are 7 * 48 - 12 = 324
    // wide. Empty text needs its own case, or its width would be negative.
    return s.empty() ? 0 : static_cast<int>(s.size()) * (kGlyphColumns + 1) * scale - scale;
}

// Paints only the ink, leaving what lies behind the letters. A line break is not obeyed but drawn
// as a box. The returned width leaves out the last gap, so text that follows on must add one
// scale.
int Picture::text(int x, int y, const std::string& s, int scale, uint8_t color)
{
    int at = x;
    for (unsigned char c : s) {
        for (int row = 0; row < kGlyphRows; row++) {
            for (int col = 0; col < kGlyphColumns; col++) {
                if (sample_glyph_ink(c, col, row)) {
                    fill_rect(at + col * scale, y + row * scale, scale, scale, color);
                }
            }
        }
        at += (kGlyphColumns + 1) * scale;
    }
    return text_width(s, scale);
}

std::vector<uint8_t> picture_frame(const Picture& picture, int shift_y)
{
    test::FrmSpec spec;
    test::FrameSpec frame;
    frame.width = picture.width;
    frame.height = picture.height;
    frame.pixels = picture.pixels;
    spec.stored.push_back({frame});
    // Every entry gets the same shift, though only one frame is stored.
    for (int& y : spec.shift_y) {
        y = shift_y;
    }
    return test::frm_bytes(spec);
}

// Colours the empty pixels (value 0) that touch a filled one at a side, not just at a corner. The
// rim lies outside the shape, also around holes in it, and is missing where the shape meets the
// picture's edge.
void picture_rim(Picture& p, uint8_t color)
{
    // Neighbours are read from the untouched picture and written to the copy; in place, new rim
    // pixels would count as filled and the rim would spread.
    std::vector<uint8_t> out = p.pixels;
    auto at = [&p](int x, int y) {
        return x < 0 || y < 0 || x >= p.width || y >= p.height ? 0 : p.pixels[static_cast<size_t>(y) * p.width + x];
    };
    for (int y = 0; y < p.height; y++) {
        for (int x = 0; x < p.width; x++) {
            if (at(x, y) == 0 && (at(x - 1, y) != 0 || at(x + 1, y) != 0 || at(x, y - 1) != 0 || at(x, y + 1) != 0)) {
                out[static_cast<size_t>(y) * p.width + x] = color;
            }
        }
    }
    p.pixels = out;
}

} // namespace drovane::sample
