// Managed window text: attributes, word wrap, and justified, clipped line printing into window buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "int/window.h"
#include "plib/color/color.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/column_font.h"
#include "support/win_fixture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

std::vector<std::string> wrap(const char* text, int width, int start = 0)
{
    int count = -1;
    char** lines = windowWordWrap(text, width, start, &count);
    std::vector<std::string> out(lines, lines + count);
    windowFreeWordList(lines, count);
    return out;
}

using Lines = std::vector<std::string>;

// A window system with a 100 x 60 window filled with 0xEE and the column font.
struct TextWindow {
    explicit TextWindow(int char_width = 5, int spacing = 0, int height = 10, int window_height = 60)
        : font(char_width, spacing, height)
    {
        win = win_add(0, 0, 100, window_height, 0xEE, 0);
    }
    // The column of the drawn line shown at (x, y): 0 for untouched background.
    int at(int x, int y)
    {
        int p = win_get_buf(win)[y * 100 + x];
        return p == 0xEE ? 0 : p;
    }
    WinSystem sys;
    ColumnFont font;
    int win = -1;
};

} // namespace

TEST(WordWrap, BreaksAtBlanksAndNewlines)
{
    ColumnFont font(5, 1, 10);
    struct Case {
        const char* text;
        int width;
        Lines lines;
    } cases[] = {
        {"ab cdef", 30, {"ab", "cdef"}},
        {"ab cd ef", 30, {"ab", "cd ef"}},
        {"one\ntwo", 100, {"one", "two"}},
        {"one\n\ntwo", 100, {"one", "", "two"}},
        {"short", 100, {"short"}},
        {"a  b", 100, {"a  b"}},
        {"ab   cd", 12, {"ab", "cd"}},
        {"", 30, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrap(c.text, c.width), c.lines) << c.text;
    }
    int count = -1;
    EXPECT_EQ(windowWordWrap(nullptr, 30, 0, &count), nullptr);
    EXPECT_EQ(count, 0);
}

// A word wider than its box still moves the wrap on: it is split where it stops fitting.
TEST(WordWrap, AlwaysMakesProgress)
{
    ColumnFont font(5, 1, 10);
    EXPECT_EQ(wrap("abcdefghijkl", 30), (Lines{"abcde", "fghij", "kl"}));
    EXPECT_EQ(wrap("abcde fgh", 30), (Lines{"abcde", "fgh"}));
    EXPECT_EQ(wrap("abc", 3), (Lines{"a", "b", "c"}));
    EXPECT_EQ(wrap("abc", -5), (Lines{"a", "b", "c"}));
    EXPECT_EQ(wrap("abc", 30, 25), (Lines{"a", "bc"}));
}

TEST(WindowText, ColourFractionsAreClampedComponents)
{
    unsigned char saved = colorTable[31 << 10 | 15 << 5 | 0];
    colorTable[31 << 10 | 15 << 5 | 0] = 123;
    windowSetTextColor(1.0f, 0.5f, 0.0f);
    EXPECT_EQ(windowGetTextColor(), 123);
    // Scripts may give anything: the components stay within 0-31.
    windowSetTextColor(2.0f, 0.5f, -3.0f);
    EXPECT_EQ(windowGetTextColor(), 123);
    windowSetHighlightColor(1.0f, 0.5f, std::nanf(""));
    EXPECT_EQ(windowGetHighlightColor(), 123);
    colorTable[31 << 10 | 15 << 5 | 0] = saved;

    windowSetTextFlags(0x10000);
    windowResetTextAttributes();
    EXPECT_EQ(windowGetTextFlags(), 0x2010000);
    EXPECT_EQ(windowGetTextColor(), colorTable[0x7FFF]);
}

TEST(WindowText, JustifiedLinesInTheirBox)
{
    TextWindow t;
    const char* ten = "aaaaaaaaaa"; // 50 pixels
    struct Case {
        int justification;
        int box;
        int first_x;      // where the first drawn column lands
        int first_column; // which column of the drawing it is
        int columns;
    } cases[] = {
        {1, 40, 10, 11, 40}, {1, 60, 20, 1, 50}, {2, 40, 10, 6, 40},
        {2, 60, 15, 1, 50},  {0, 40, 10, 1, 40}, {0, 60, 10, 1, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.justification) + " in " + std::to_string(c.box));
        win_fill(t.win, 0, 0, 100, 60, 0xEE);
        windowPrintBuf(t.win, ten, 10, c.box, 60, 10, 5, 0, c.justification);
        EXPECT_EQ(t.at(c.first_x - 1, 5), 0);
        EXPECT_EQ(t.at(c.first_x, 5), c.first_column);
        EXPECT_EQ(t.at(c.first_x + c.columns - 1, 5), c.first_column + c.columns - 1);
        EXPECT_EQ(t.at(c.first_x + c.columns, 5), 0);
        EXPECT_EQ(t.at(c.first_x, 4), 0);
    }
}

TEST(WindowText, CentringRoundsDown)
{
    // A centred 41-pixel line in a 50-pixel box starts 4 pixels in.
    TextWindow odd(41, 0, 10);
    windowPrintBuf(odd.win, "a", 1, 50, 60, 0, 0, 0, 2);
    EXPECT_EQ(odd.at(3, 0), 0);
    EXPECT_EQ(odd.at(4, 0), 1);
    EXPECT_EQ(odd.at(44, 0), 41);
    EXPECT_EQ(odd.at(45, 0), 0);
}

TEST(WindowText, ShadowGrowsTheBoxAndOpaqueCopiesItsZeros)
{
    TextWindow t(5, 1, 10);
    // "aaaaa" is 29 wide; with the shadow flag 30 columns and 11 rows are copied, zeros included.
    windowPrintBuf(t.win, "aaaaa", 5, 100, 60, 0, 0, TEXT_SHADOW, 0);
    EXPECT_EQ(win_get_buf(t.win)[10 * 100 + 29], 0);
    EXPECT_EQ(win_get_buf(t.win)[10 * 100 + 30], 0xEE);
    EXPECT_EQ(win_get_buf(t.win)[11 * 100 + 0], 0xEE);

    // Transparently only the drawn pixels arrive.
    win_fill(t.win, 0, 0, 100, 60, 0xEE);
    windowPrintBuf(t.win, "aaaaa", 5, 100, 60, 0, 0, TEXT_SHADOW | TEXT_NO_FILL, 0);
    EXPECT_EQ(t.at(0, 8), 1);
    EXPECT_EQ(t.at(0, 9), 0);

    // windowPrintBuf prints only when the font fits above the bottom; a line is at most 255 characters.
    win_fill(t.win, 0, 0, 100, 60, 0xEE);
    windowPrintBuf(t.win, "aaaaa", 5, 100, 19, 0, 10, 0, 0);
    EXPECT_EQ(t.at(0, 10), 0);
    windowPrintBuf(t.win, "aaaaa", 3, 100, 20, 0, 10, 0, 0);
    EXPECT_EQ(t.at(16, 10), 17);
    EXPECT_EQ(t.at(17, 10), 0);
}

TEST(WindowText, WrappedRowsThatFitAreDrawnAndTheRestSkipped)
{
    TextWindow t(5, 0, 10);
    windowWrapLineWithSpacing(t.win, "a\nb\nc\nd\ne", 100, 40, 0, 0, 0, 0, 2);
    for (int row : {0, 12, 24}) {
        EXPECT_EQ(t.at(0, row), 1) << row;
    }
    EXPECT_EQ(t.at(0, 36), 0);
    EXPECT_EQ(t.at(0, 48), 0);
}

TEST(WindowText, LinesAreCutToTheWindow)
{
    // Rows reaching past the window are cut to it; nothing is written below or to the right (the sanitizer
    // watches the buffer's ends).
    TextWindow low(5, 0, 10, 20);
    windowWrapLine(low.win, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 200, 100, 0, 15, 0, 0);
    EXPECT_EQ(low.at(99, 15), 100);
    EXPECT_EQ(low.at(0, 14), 0);
    // Row 19 shows the font's fifth row; the rest of the line is cut.
    EXPECT_EQ(win_get_buf(low.win)[19 * 100], 1);
    win_fill(low.win, 0, 0, 100, 20, 0xEE);
    windowWrapLine(low.win, "aaaa", 100, 100, 95, -5, 0, 0);
    EXPECT_EQ(low.at(95, 0), 1);
    EXPECT_EQ(low.at(99, 3), 5);
    EXPECT_EQ(low.at(95, 5), 0);
    windowWrapLine(low.win, nullptr, 100, 100, 0, 0, 0, 0);
}
