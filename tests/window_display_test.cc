// Fills and image displays in the current managed window: rectangles from scripts and files are clipped to the
// window and to the image, scaled displays, whole-window displays and the display hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "int/window.h"
#include "plib/color/color.h"
#include "plib/vxw/win.h"
#include "support/column_font.h"
#include "support/managed_win.h"
#include "support/pcx_writer.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

using Bytes = std::vector<unsigned char>;

class Display : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(createWindow("w", 0, 0, 10, 6, 0, 0), 0);
        selectWindow("w");
        clear();
    }
    void clear() { win_fill(windowGetVXWID(), 0, 0, 10, 6, 0xEE); }
    int at(int x, int y) { return windowGetBuffer()[y * 10 + x]; }
    // The window as rows of text, '.' for untouched pixels and the value's digit otherwise.
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        for (int y = 0; y < 6; y++) {
            std::string row;
            for (int x = 0; x < 10; x++) {
                int p = at(x, y);
                row += p == 0xEE ? '.' : static_cast<char>('0' + p % 10);
            }
            out.push_back(row);
        }
        return out;
    }
    ManagedWinSystem m;
};

using Rows = std::vector<std::string>;

} // namespace

TEST_F(Display, BuffersAreClippedToWindowAndSource)
{
    // 4 x 3 source, pitch 4: value 1 + x + 4y.
    Bytes src(12);
    for (int i = 0; i < 12; i++) {
        src[i] = static_cast<unsigned char>(1 + i);
    }
    EXPECT_EQ(windowDisplayBuf(src.data(), 4, 3, -2, -1, 5, 3), 1);
    EXPECT_EQ(rows(), (Rows{"78........", "12........", "..........", "..........", "..........",
                            ".........."}));
    clear();
    // Wider and taller than the source, reaching past the window's corner.
    windowDisplayBuf(src.data(), 4, 3, 8, 4, 50, 50);
    EXPECT_EQ(rows(), (Rows{"..........", "..........", "..........", "..........", "........12",
                            "........56"}));
    clear();
    windowDisplayBuf(src.data(), 4, 3, 20, 0, 4, 3);
    windowDisplayBuf(src.data(), 4, 3, 0, -3, 4, 3);
    EXPECT_EQ(rows()[0], "..........");

    Bytes holes = {0, 3, 0, 3};
    windowDisplayTransBuf(holes.data(), 2, 2, 0, 0, 2, 2);
    EXPECT_EQ(rows()[0], ".3........");
    EXPECT_EQ(rows()[1], ".3........");
}

TEST_F(Display, FillsUseClampedFractionsAndStayInside)
{
    int magenta = colorTable[31 << 10 | 0 << 5 | 31];
    EXPECT_EQ(windowFill(1.0f, 0.0f, 1.0f), 1);
    EXPECT_EQ(at(0, 0), magenta);
    EXPECT_EQ(at(9, 5), magenta);
    clear();
    EXPECT_EQ(windowFillRect(8, 4, 100, 100, 7.0f, -1.0f, 1.0f), 1);
    EXPECT_EQ(at(9, 5), magenta);
    EXPECT_EQ(at(7, 5), 0xEE);
}

TEST_F(Display, ScaledImagesFromFilesKeepToTheWindow)
{
    PcxImage image;
    image.width = 2;
    image.height = 2;
    image.pixels = {1, 2, 3, 4};
    image.palette = pcx_test_palette();
    ASSERT_TRUE(write_file("img.pcx", pcx_file(image)));
    auto mapped = [&](int i) {
        const std::vector<uint8_t>& p = image.palette;
        return colorTable[(p[i * 3] >> 3) << 10 | (p[i * 3 + 1] >> 3) << 5 | (p[i * 3 + 2] >> 3)];
    };

    // 2 x 2 onto 20 x 20 at (-5, -5): the window shows the middle of the enlarged image.
    EXPECT_EQ(windowDisplayScaled("img.pcx", -5, -5, 20, 20), 1);
    EXPECT_EQ(at(0, 0), mapped(1));
    EXPECT_EQ(at(4, 0), mapped(1));
    EXPECT_EQ(at(5, 0), mapped(2));
    EXPECT_EQ(at(9, 5), mapped(4));
    EXPECT_EQ(windowDisplayScaled("img.pcx", 0, 0, 100000, 100000), 1);
    EXPECT_EQ(windowDisplayScaled("img.pcx", 5, 5, 0, 3), 1);
    EXPECT_EQ(windowDisplayScaled("none.pcx", 0, 0, 5, 5), 0);

    clear();
    EXPECT_EQ(windowDisplay("img.pcx", 9, 5, 2, 2), 1);
    EXPECT_EQ(at(9, 5), mapped(1));
    EXPECT_EQ(windowDisplay("none.pcx", 0, 0, 2, 2), 0);

    Bytes pixels = {1, 2, 3, 4};
    clear();
    EXPECT_EQ(windowDisplayBufScaled(pixels.data(), 2, 2, 8, 4, 4, 4), 1);
    EXPECT_EQ(rows()[4], "........11");
    EXPECT_EQ(rows()[5], "........11");
}

TEST_F(Display, WholeWindowDisplaysCallTheHookAndScale)
{
    static std::vector<std::string> seen;
    seen.clear();
    windowSetWindowFuncs(nullptr, nullptr, nullptr,
                         [](int index, const char* name, unsigned char*, int w, int h) {
                             seen.push_back(std::to_string(index) + name + std::to_string(w) + "x" + std::to_string(h));
                         });
    Bytes exact(60);
    for (int i = 0; i < 60; i++) {
        exact[i] = static_cast<unsigned char>(i % 10);
    }
    displayInWindow(exact.data(), 10, 6, 10);
    EXPECT_EQ(rows()[5], "0123456789");

    // Pitch wider than the width: scaled with the pitch respected. The truncated steps (13107, 21845) keep the
    // first source column and row one destination pixel longer.
    Bytes padded = {1, 2, 9, 3, 4, 9};
    displayInWindow(padded.data(), 2, 2, 3);
    EXPECT_EQ(rows(), (Rows{"1111112222", "1111112222", "1111112222", "1111112222", "3333334444",
                            "3333334444"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"0w10x6", "0w2x2"}));

    displayFile("none.pcx");
    EXPECT_EQ(windowDisplayRaw("none.pcx"), 0);
    EXPECT_EQ(seen.size(), 2u);
    windowSetWindowFuncs(nullptr, nullptr, nullptr, [](int, const char*, unsigned char*, int, int) {});
}

TEST_F(Display, TextGoesToTheTextPositionAndWrapsInTheWindow)
{
    ColumnFont font(2, 0, 3); // 2 pixels a character, 3 rows (the last blank)
    EXPECT_EQ(windowGotoXY(1, 1), 1);
    EXPECT_EQ(windowOutput("ab"), 1);
    EXPECT_EQ(rows()[1], ".1234.....");
    EXPECT_EQ(rows()[0], "..........");

    // Wrapped at the text position into the given width, down to the window's height.
    clear();
    windowGotoXY(0, 0);
    EXPECT_EQ(windowPrintRect("ab cd ef gh", 4, 0), 1);
    EXPECT_EQ(rows(), (Rows{"1234......", "1234......", "..........", "1234......", "1234......",
                            ".........."}));
    EXPECT_EQ(windowPrintRect(nullptr, 4, 0), 1);

    // A box of its own, centred.
    clear();
    EXPECT_EQ(windowFormatMessage("ab", 0, 3, 10, 3, 2), 1);
    EXPECT_EQ(rows()[3], "...1234...");
    EXPECT_EQ(windowFormatMessage(nullptr, 0, 3, 10, 3, 2), 1);
    EXPECT_EQ(windowPrint("a", 0, 8, 0, 0), 1);
    EXPECT_EQ(rows()[0], "........12");
}
