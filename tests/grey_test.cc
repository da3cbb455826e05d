// The grey colour table of the pause window's greyed view.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/shell/grey.h"
#include "plib/color/color.h"
#include "support/palette_writer.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class GreyTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Entries 10 to 13: white, black, saturated red, mid grey; the colour table maps each grey level g
        // to the palette index 100 + g, so every entry tells the level it was given.
        PaletteBytes palette = test_palette();
        auto set = [&](int i, int r, int g, int b) {
            palette[i * 3] = static_cast<uint8_t>(r * 2);
            palette[i * 3 + 1] = static_cast<uint8_t>(g * 2);
            palette[i * 3 + 2] = static_cast<uint8_t>(b * 2);
        };
        set(10, 31, 31, 31);
        set(11, 0, 0, 0);
        set(12, 31, 0, 0);
        set(13, 15, 15, 15);
        set(14, 31, 31, 0);
        std::vector<uint8_t> table = nearest_color_table(palette);
        for (int g = 0; g < 32; g++) {
            table[(g << 10) | (g << 5) | g] = static_cast<uint8_t>(100 + g);
        }
        std::vector<uint8_t> file = color_table_file(palette, table);
        ASSERT_TRUE(colorLoadTableFromMemory(file.data(), file.size()));
        std::memset(GreyTable, 0, sizeof(GreyTable));
    }
};

TEST_F(GreyTableTest, LevelIsHalfwayBetweenStrongestAndWeakestChannel)
{
    InitGreyTable(0, 255);
    EXPECT_EQ(GreyTable[10], 100 + 29);  // white
    EXPECT_EQ(GreyTable[11], 100 + 0);   // black
    EXPECT_EQ(GreyTable[12], 100 + 14);  // (31 + 0) x 240 / 510 = 14.6
    EXPECT_EQ(GreyTable[13], 100 + 14);  // (15 + 15) x 240 / 510 = 14.1
    EXPECT_EQ(GreyTable[14], 100 + 14);  // yellow: the weakest channel is 0
}

TEST_F(GreyTableTest, BadRangesChangeNothingAndPartsBuildOnlyTheirEntries)
{
    InitGreyTable(10, 5);
    InitGreyTable(-1, 255);
    InitGreyTable(0, 256);
    for (int c = 0; c < 256; c++) {
        ASSERT_EQ(GreyTable[c], 0) << c;
    }
    InitGreyTable(10, 10);
    EXPECT_EQ(GreyTable[10], 129);
    EXPECT_EQ(GreyTable[11], 0);
    EXPECT_EQ(GreyTable[9], 0);
    InitGreyTable(255, 255);
    EXPECT_NE(GreyTable[255], 0);
}

TEST_F(GreyTableTest, GreyBufTouchesOnlyItsRectangle)
{
    InitGreyTable(0, 255);
    // A 4 x 3 buffer with a pitch of 6: the area is the left 3 x 2.
    std::vector<uint8_t> buffer(6 * 3, 10);
    grey_buf(buffer.data(), 3, 2, 6);
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 6; x++) {
            EXPECT_EQ(buffer[y * 6 + x], (x < 3 && y < 2) ? 129 : 10) << x << "," << y;
        }
    }
    std::vector<uint8_t> untouched(4, 10);
    grey_buf(untouched.data(), 0, 2, 2);
    grey_buf(untouched.data(), 2, -1, 2);
    EXPECT_EQ(untouched, std::vector<uint8_t>(4, 10));
}

} // namespace
