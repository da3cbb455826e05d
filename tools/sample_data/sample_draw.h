// Drawing for the sample data set: a small block alphabet of our own, fonts made from it, and 8-bit
// pictures to draw on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/aaf_writer.h"
#include "support/font_writer.h"

namespace drovane::sample {

// The alphabet is 3 x 5 cells; letters are upper case only (lower case draws the capital).
constexpr int kGlyphColumns = 3;
constexpr int kGlyphRows = 5;

// Whether cell (column, row) of character c is ink. Characters outside the alphabet draw an outline box;
// the space draws nothing.
bool sample_glyph_ink(unsigned char c, int column, int row);

// A bitmap text font of the alphabet, each cell scale x scale pixels, one blank row below and `scale`
// pixels between characters.
test::FontArt sample_text_font(int scale);
// The same as an interface font, ink at coverage `level` (1 to 7).
test::AafFont sample_interface_font(int scale, uint8_t level);
// The interface font of the screens' small print: cells two pixels wide, the rows 1, 2, 1, 2 and 1 pixels
// tall (7 in all), one pixel between letters and two between lines. The screens lay out their rows for a
// line of 9 pixels; the plain scale-2 font's 12 would run rows out of their panels.
test::AafFont sample_small_interface_font(uint8_t level);

// Palette entries of the sample set: the 6 x 6 x 6 colour cube (each component 0 to 5) and the grey ramp.
// The cube's last 24 entries (red 5 with green 2 and up) are ones the palette cycle turns, so a picture
// drawn in them would flicker: those colours take the entry four fifths as bright, of the same hue. Two cube
// entries hold other colours (sample_palette): its black the highlights' yellow, (1, 4, 3) the fields' fill.
inline uint8_t cube(int r, int g, int b)
{
    if (r == 0 && g == 0 && b == 0) {
        return 5;
    }
    if (r == 1 && g == 4 && b == 3) {
        return 37 + 36 + 4 * 6 + 2;
    }
    if (r == 5 && g >= 2) {
        r = 4;
        g = (g * 4 + 2) / 5;
        b = (b * 4 + 2) / 5;
    }
    return static_cast<uint8_t>(37 + r * 36 + g * 6 + b);
}

inline uint8_t grey(int level)
{
    return static_cast<uint8_t>(5 + level);
}

// An 8-bit picture, row by row from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Picture(int w, int h, uint8_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    void fill_rect(int x, int y, int w, int h, uint8_t color);
    // Text in the alphabet with cells of scale x scale pixels; returns the width drawn.
    int text(int x, int y, const std::string& s, int scale, uint8_t color);
    static int text_width(const std::string& s, int scale);
};

// A rim of `color` round everything drawn (every blank pixel beside ink), as the look layer's art has.
void picture_rim(Picture& picture, uint8_t color);

// A one-frame art file of the picture, its frame shifted up or down by shift_y in every direction.
std::vector<uint8_t> picture_frame(const Picture& picture, int shift_y = 0);

} // namespace drovane::sample
