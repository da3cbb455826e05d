// Scaling, the 3 x 3 frame fill and the masked alpha blend on plain buffers.
#include <gtest/gtest.h>

#include <vector>

#include "int/window.h"
#include "plib/color/color.h"

using namespace drovane;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes scaled(const Bytes& src, int sw, int sh, int dw, int dh)
{
    Bytes dst(static_cast<size_t>(dw) * dh, 0xEE);
    Bytes copy = src;
    drawScaled(dst.data(), dw, dh, dw, copy.data(), sw, sh, sw);
    return dst;
}

} // namespace

TEST(DrawScaled, NearestNeighbourColumnsAndRows)
{
    Bytes row = {10, 20, 30, 40};
    EXPECT_EQ(scaled(row, 4, 1, 8, 1), (Bytes{10, 10, 20, 20, 30, 30, 40, 40}));
    EXPECT_EQ(scaled(row, 4, 1, 2, 1), (Bytes{10, 30}));
    EXPECT_EQ(scaled(row, 4, 1, 3, 1), (Bytes{10, 20, 30}));
    // The step is truncated (43690), so column 3 still reads source column 1.
    EXPECT_EQ(scaled(row, 4, 1, 6, 1), (Bytes{10, 10, 20, 20, 30, 40}));

    Bytes two_rows = {1, 2};
    EXPECT_EQ(scaled(two_rows, 1, 2, 1, 4), (Bytes{1, 1, 2, 2}));
    Bytes four_rows = {1, 2, 3, 4};
    EXPECT_EQ(scaled(four_rows, 1, 4, 1, 2), (Bytes{1, 3}));
    EXPECT_EQ(scaled(two_rows, 1, 2, 1, 3), (Bytes{1, 1, 2}));
}

TEST(DrawScaled, EqualSizesRespectBothPitches)
{
    Bytes src = {1, 2, 9, 3, 4, 9};  // 2 x 2, pitch 3
    Bytes dst(8, 0);                 // pitch 4
    drawScaled(dst.data(), 2, 2, 4, src.data(), 2, 2, 3);
    EXPECT_EQ(dst, (Bytes{1, 2, 0, 0, 3, 4, 0, 0}));

    // Scaled copies keep to their destination rectangle as well.
    Bytes wide(4 * 3, 0);
    Bytes one = {7};
    drawScaled(wide.data(), 2, 2, 4, one.data(), 1, 1, 1);
    EXPECT_EQ(wide, (Bytes{7, 7, 0, 0, 7, 7, 0, 0, 0, 0, 0, 0}));

    Bytes block = {1, 2, 3, 4};
    Bytes out(4, 0);
    drawScaledBuf(out.data(), 2, 2, block.data(), 2, 2);
    EXPECT_EQ(out, block);
    drawScaledBuf(out.data(), 2, 2, one.data(), 1, 1);
    EXPECT_EQ(out, (Bytes{7, 7, 7, 7}));
}

TEST(FillBuf3x3, TilesBandsAndCorners)
{
    // 30 x 30 source: tile (c, r) holds the value 1 + c + 3r.
    Bytes src(30 * 30);
    for (int y = 0; y < 30; y++) {
        for (int x = 0; x < 30; x++) {
            src[y * 30 + x] = static_cast<unsigned char>(1 + x / 10 + 3 * (y / 10));
        }
    }
    Bytes dst(50 * 40, 0);
    fillBuf3x3(src.data(), 30, 30, dst.data(), 50, 40);
    auto at = [&](int x, int y) { return dst[y * 50 + x]; };
    struct Case {
        int x, y, value;
    } cases[] = {
        {0, 0, 1},   {9, 9, 1},   {10, 0, 2},  {39, 9, 2},  {40, 0, 3},  {49, 9, 3},  {0, 10, 4},
        {9, 29, 4},  {10, 10, 5}, {39, 29, 5}, {25, 15, 5}, {40, 10, 6}, {49, 29, 6}, {0, 30, 7},
        {9, 39, 7},  {10, 30, 8}, {39, 39, 8}, {40, 30, 9}, {49, 39, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(at(c.x, c.y), c.value) << c.x << "," << c.y;
    }

    // A destination smaller than one tile stays inside itself (the bands and the far corners would start
    // before it); the bottom right corner, drawn last, shows its bottom right part everywhere.
    Bytes small(4 * 4 + 8, 0xEE);
    fillBuf3x3(src.data(), 30, 30, small.data(), 4, 4);
    EXPECT_EQ(Bytes(small.begin(), small.begin() + 16), Bytes(16, 9));
    EXPECT_EQ(Bytes(small.begin() + 16, small.end()), Bytes(8, 0xEE));
    // A source below 3 x 3 has no tiles: nothing is drawn.
    Bytes tiny = {1, 2, 3, 4};
    Bytes untouched(9, 0);
    fillBuf3x3(tiny.data(), 2, 2, untouched.data(), 3, 3);
    EXPECT_EQ(untouched, Bytes(9, 0));
}

TEST(AlphaBlend, TableAndMaskRuns)
{
    windowBuildAlphaBlendTable();
    EXPECT_EQ(alphaBlendTable[63 * 256 + 255], 31);
    EXPECT_EQ(alphaBlendTable[32 * 256 + 128], 8);
    EXPECT_EQ(alphaBlendTable[0 * 256 + 255], 0);

    // Palette: 1 white, 2 black; the colour table answers with the 15-bit value's low byte plus one, so the
    // blended colour can be read back.
    unsigned char saved_cmap[768];
    std::copy(cmap, cmap + 768, saved_cmap);
    cmap[3] = cmap[4] = cmap[5] = 63;
    cmap[6] = cmap[7] = cmap[8] = 0;
    std::vector<unsigned char> saved_table(colorTable, colorTable + 32768);
    for (int i = 0; i < 32768; i++) {
        colorTable[i] = static_cast<unsigned char>(i == (31 << 10 | 31 << 5 | 31) ? 200 : (i == 0 ? 201 : 202));
    }

    // Row 0 (width 8): skip 3, copy 5. Row 1: blend 3 (alpha 255, 0, 128) + padding, skip 5.
    Bytes src(8 * 2, 1);
    Bytes background(8 * 2, 2);
    Bytes dst(10 * 2, 0);
    Bytes mask = {0x80, 0x03, 0x40, 0x05, 0x00, 0x03, 255, 0, 128, 0xFF, 0x80, 0x05};
    alphaBltBuf(src.data(), 8, 2, 8, background.data(), mask.data(), dst.data(), 10);
    EXPECT_EQ(dst, (Bytes{0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 200, 201, 202, 0, 0, 0, 0, 0, 0, 0}));

    // A blend's channels stay within 0-31 whatever the alpha.
    for (int a = 0; a < 256; a++) {
        EXPECT_LE(alphaBlendTable[63 * 256 + a] + alphaBlendTable[63 * 256 + 255 - a], 31);
    }
    std::copy(saved_cmap, saved_cmap + 768, cmap);
    std::copy(saved_table.begin(), saved_table.end(), colorTable);
}

TEST(AlphaBlend, RunsLongerThanTheRowKeepToTheRow)
{
    windowBuildAlphaBlendTable();
    Bytes src(4, 5);
    Bytes background(4, 6);
    Bytes dst(4 + 4, 0);
    // A copy run of 9 for a 4-pixel row writes only the row.
    Bytes mask = {0x40, 0x09};
    alphaBltBuf(src.data(), 4, 1, 4, background.data(), mask.data(), dst.data(), 4);
    EXPECT_EQ(dst, (Bytes{5, 5, 5, 5, 0, 0, 0, 0}));
}
