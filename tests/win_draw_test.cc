// Drawing on window buffers: colour values, clipping to the window, printing and the border.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plib/color/color.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/win_fixture.h"

namespace drovane {
namespace {

using test::WinSystem;

// A 40 x 30 window filled with colour 9, with a copy of its buffer for comparisons.
struct Sheet {
    WinSystem sys;
    int win = win_add(100, 100, 40, 30, 9, 0);
    unsigned char* buf() { return win_get_buf(win); }
    int at(int x, int y) { return buf()[y * 40 + x]; }
    std::vector<unsigned char> copy() { return std::vector<unsigned char>(buf(), buf() + 40 * 30); }
    int count(int color)
    {
        int n = 0;
        for (int i = 0; i < 40 * 30; i++) {
            n += buf()[i] == color;
        }
        return n;
    }
};

TEST(WinDraw, ColourValuesResolveToPaletteIndices)
{
    Sheet s;
    // Distinct palette indices for the scheme colours so that the test tells them apart.
    const int scheme[] = {0x294A, 0x3DEF, 0x2108, 0x5294, 0x7FEB, 0x7C00};
    for (int i = 0; i < 6; i++) {
        colorTable[scheme[i]] = static_cast<unsigned char>(40 + i);
    }
    struct Case {
        int color;
        int expect;  // -1: nothing drawn
    };
    const Case cases[] = {
        {7, 7}, {0x101, 40}, {0x102, 41}, {0x106, 45}, {0x100, 40}, {0x10102, -1}, {-1, -1}, {0x1FF, -1},
    };
    for (const Case& c : cases) {
        win_fill(s.win, 0, 0, 40, 30, 9);
        win_fill(s.win, 2, 2, 3, 3, c.color);
        EXPECT_EQ(s.at(3, 3), c.expect == -1 ? 9 : c.expect) << std::hex << c.color;
    }
    int custom = win_add(0, 0, 10, 10, 0x103, 0);
    EXPECT_EQ(win_get_buf(custom)[0], 42);
}

TEST(WinDraw, FillsAreClippedToTheWindow)
{
    Sheet s;
    win_fill(s.win, -5, -5, 10, 10, 1);
    EXPECT_EQ(s.count(1), 25);
    win_fill(s.win, 35, 25, 100, 100, 2);
    EXPECT_EQ(s.count(2), 25);
    win_fill(s.win, 0x7FFFFFF0, 0, 0x7FFFFFF0, 10, 3);
    win_fill(s.win, 0, 0, -10, 10, 3);
    win_fill(s.win, -100, -100, 50, 50, 3);
    EXPECT_EQ(s.count(3), 0);
    win_fill(0, 0, 0, 10, 10, 3);  // window 0 has no buffer
}

TEST(WinDraw, LinesAndBoxesOutsideTheWindowAreSkipped)
{
    Sheet s;
    std::vector<unsigned char> before = s.copy();
    win_line(s.win, -1, 0, 10, 0, 1);
    win_line(s.win, 0, 0, 40, 0, 1);
    win_box(s.win, 0, 0, 39, 30, 1);
    win_shaded_box(s.win, -3, 0, 10, 10, 1, 2);
    win_border(win_add(0, 0, 10, 40, 9, 0));
    EXPECT_EQ(s.copy(), before);

    win_box(s.win, 30, 20, 5, 4, 1);
    std::vector<unsigned char> reversed = s.copy();
    win_fill(s.win, 0, 0, 40, 30, 9);
    win_box(s.win, 5, 4, 30, 20, 1);
    EXPECT_EQ(s.copy(), reversed);
    EXPECT_EQ(s.at(5, 4), 1);
}

TEST(WinDraw, TheBorderFramesTheWindow)
{
    Sheet s;
    colorTable[0] = 17;
    win_border(s.win);
    EXPECT_EQ(s.at(0, 0), 17);
    EXPECT_EQ(s.at(39, 29), 17);
    EXPECT_EQ(s.at(20, 15), 9);  // the middle is untouched
    EXPECT_NE(s.at(3, 15), 9);   // the band is lightened (or bevelled)
}

TEST(WinDraw, PrintRefusesOrClipsWhatDoesNotFit)
{
    Sheet s;
    int th = text_height();
    int tw = text_width("ABCD");
    ASSERT_GT(tw, 0);
    std::vector<unsigned char> before = s.copy();
    win_print(s.win, "ABCD", 0, 40 - tw + 1, 0, 5);
    win_print(s.win, "ABCD", 0, 0, 30 - th + 1, 5);
    win_print(s.win, "ABCD", 0, -1, 0, 5);
    win_print(s.win, "ABCD", 0, 0, -1, 5);
    win_print(s.win, "ABCD", -5, 0, 0, 5);
    win_print(s.win, "ABCD", 0, 40, 0, 5 | 0x4000000);
    win_print(s.win, nullptr, 0, 0, 0, 5);
    EXPECT_EQ(s.copy(), before);

    // Clipped at the right edge: the background fill stops there too.
    win_print(s.win, "ABCD", 0, 40 - tw / 2, 0, 5 | 0x4000000);
    EXPECT_NE(s.at(39, 0), 9);

    win_print(s.win, "ABCD", 0, 0, 30 - th, 5);
    EXPECT_EQ(s.at(0, 29), 5);
}

TEST(WinDraw, ShadowedTextStaysInTheBuffer)
{
    Sheet s;
    int th = text_height();
    // At the bottom right corner the shadow would fall outside the buffer: the line is not printed.
    win_print(s.win, "ABCD", 0, 40 - text_width("ABCD"), 30 - th, 5 | TEXT_SHADOW);
    EXPECT_EQ(s.at(39, 29), 9);
    win_print(s.win, "ABCD", 0, 40 - text_width("ABCD"), 30 - th - 1, 5 | TEXT_SHADOW);
    EXPECT_EQ(s.at(39 - 6, 29), colorTable[0]);
}

TEST(WinDraw, PrintResolvesSchemeTextColoursAndCanRefresh)
{
    Sheet s;
    colorTable[0x5294] = 44;
    win_draw(s.win);
    s.sys.blits().clear();
    win_print(s.win, "A", 0, 2, 2, 0x104);
    EXPECT_EQ(s.at(2, 2), 44);
    EXPECT_TRUE(s.sys.blits().empty());
    win_print(s.win, "A", 0, 2, 2, 0x104 | 0x1000000);
    ASSERT_FALSE(s.sys.blits().empty());
    EXPECT_EQ(s.sys.screen().get(102, 102), 44);

    // Without the fill flag the background stays.
    win_fill(s.win, 0, 0, 40, 30, 3);
    win_print(s.win, "A", 10, 20, 2, 5 | 0x2000000);
    EXPECT_EQ(s.at(29, 2), 3);
    win_print(s.win, "A", 10, 20, 2, 5);
    EXPECT_EQ(s.at(29, 2), 9);
}

TEST(WinDraw, TextKeepsItsRowsAndDrawsSeparators)
{
    Sheet s;
    colorTable[0x2108] = 33;
    colorTable[0x3DEF] = 34;
    int th = text_height();
    const char* lines[] = {"A", "", "B"};
    win_text(s.win, const_cast<char**>(lines), 3, 20, 0, 0, 5);
    EXPECT_EQ(s.at(0, 0), 5);
    EXPECT_EQ(s.at(0, 2 * th), 5);
    EXPECT_EQ(s.at(0, th + th / 2), 33);
    EXPECT_EQ(s.at(18, th + th / 2 + 1), 34);  // horizontal lines stop one short of their end
    EXPECT_EQ(s.at(20, th + th / 2), 9);

    win_fill(s.win, 0, 0, 40, 30, 9);
    win_text(s.win, const_cast<char**>(lines), 3, 0, 0, 0, 5);
    EXPECT_EQ(s.at(0, th + th / 2), 9);
    EXPECT_EQ(s.at(0, 2 * th), 5);
}

TEST(WinDraw, NoTextureRestoresTheSchemeColours)
{
    Sheet s;
    VXW_wcolor[0] = 0x1234;
    VXW_wcolor[5] = 0;
    win_no_texture();
    EXPECT_EQ(VXW_wcolor[0], 0x294A);
    EXPECT_EQ(VXW_wcolor[5], 0x7C00);
}

} // namespace
} // namespace drovane
