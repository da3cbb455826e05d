// The game screens' colour routines: the brightest channel of a palette colour and the 1-bit
// mask painter.
#include "game/screens/lzs_color.h"
#include "plib/color/color.h"

#include <gtest/gtest.h>

#include <vector>

using namespace drovane;

TEST(HighRgb, GivesTheBrightestFiveBitChannel)
{
    struct Case {
        unsigned char r, g, b;
        int expected;
    };
    // Palette channels are 6-bit; the 15-bit colour keeps their top five bits.
    for (const Case& c : { Case { 63, 0, 0, 31 }, Case { 0, 20, 0, 10 }, Case { 2, 4, 9, 4 }, Case { 0, 0, 0, 0 },
             Case { 10, 62, 30, 31 } }) {
        setColorPaletteEntry(200, c.r, c.g, c.b);
        EXPECT_EQ(HighRGB(200), c.expected) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(Bit1exbit8, PaintsSetBitsOfTheRectangleOnly)
{
    // 16 pixels wide, 2 rows: row 0 = 1000 0001 0000 0011, row 1 = 0100 0000 1000 0000.
    const unsigned char bits[] = { 0x81, 0x03, 0x40, 0x80 };
    std::vector<unsigned char> dest(16 * 2, 0);
    bit1exbit8(0, 0, 15, 1, 0, 0, bits, dest.data(), 16, 16, 9);
    std::vector<unsigned char> want(16 * 2, 0);
    for (int at : { 0, 7, 14, 15, 16 + 1, 16 + 8 })
        want[static_cast<size_t>(at)] = 9;
    EXPECT_EQ(dest, want);

    // A sub-rectangle moved to (2, 1): source (7, 0) -> (2, 1) and (8, 1) -> (3, 2).
    std::vector<unsigned char> moved(10 * 4, 5);
    bit1exbit8(7, 0, 8, 1, 2, 1, bits, moved.data(), 16, 10, 1);
    std::vector<unsigned char> expected(10 * 4, 5);
    expected[1 * 10 + 2] = 1;
    expected[2 * 10 + 3] = 1;
    EXPECT_EQ(moved, expected);

    // An empty rectangle draws nothing.
    std::vector<unsigned char> untouched(10 * 4, 5);
    bit1exbit8(5, 0, 4, 1, 0, 0, bits, untouched.data(), 16, 10, 1);
    bit1exbit8(0, 1, 15, 0, 0, 0, bits, untouched.data(), 16, 10, 1);
    EXPECT_EQ(untouched, std::vector<unsigned char>(10 * 4, 5));
}
