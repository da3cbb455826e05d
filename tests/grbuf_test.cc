// Buffer drawing primitives: exact pixels, including the line gaps and box corners callers rely on.
#include "plib/vxw/grbuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "plib/color/color.h"
#include "support/canvas.h"

namespace drovane {
namespace {

using test::Canvas;
using Rows = std::vector<std::string>;

// The expected picture also sets the canvas size: its row count is the height and the length of
// its first row is the width, so the rows of one case must all be equally long. In the pictures
// '.' is an untouched pixel of 0 and '1' a plotted one.
struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    Rows expected;
};

// The gaps are part of the contract. The line from (0,0) to (7,3) sets just seven pixels: (0,0),
// (2,0), (1,1), (3,1), (4,2), (6,2) and (7,3). A replacement that fills every step would look
// better and still fail here. Several cases repeat a line with its ends swapped, which must give
// the same pixels.
TEST(DrawLine, PlotsFromBothEndsAndTheMiddle)
{
    const LineCase cases[] = {
        {"horizontal stops before its right end", 2, 1, 5, 1, {"........", "..111...", "........"}},
        {"horizontal given right to left", 5, 1, 2, 1, {"........", "..111...", "........"}},
        {"vertical of three rows skips the middle", 1, 0, 1, 2, {".1......", "........", ".1......"}},
        {"vertical of four rows is whole", 1, 0, 1, 3, {".1......", ".1......", ".1......", ".1......"}},
        {"vertical given bottom to top", 1, 3, 1, 0, {".1......", ".1......", ".1......", ".1......"}},
        {"a single point plots nothing", 3, 1, 3, 1, {"........", "........"}},
        {"x-major: ends, midpoint and one step of four", 0, 0, 7, 3,
         {"1.1.....", ".1.1....", "....1.1.", ".......1"}},
        {"same line given from its other end", 7, 3, 0, 0, {"1.1.....", ".1.1....", "....1.1.", ".......1"}},
        {"rising line mirrors the falling one", 0, 3, 7, 0,
         {".......1", "....1.1.", ".1.1....", "1.1....."}},
        {"shallow line of major length 7 has a gap at x = 5", 0, 0, 7, 1, {"11111...", "......11"}},
        {"y-major line", 0, 0, 3, 7,
         {"1...", ".1..", "1...", ".1..", "..1.", "....", "..1.", "...1"}},
        {"45 degrees is y-major and whole", 0, 0, 4, 4, {"1....", ".1...", "..1..", "...1.", "....1"}},
    };
    for (const LineCase& c : cases) {
        const int h = static_cast<int>(c.expected.size());
        const int w = static_cast<int>(c.expected[0].size());
        Canvas canvas(w, h);
        // The canvas rows are packed, so its width doubles as the pitch. Colour 0x101 must show up
        // as 1, which proves that only the low byte reaches the buffer.
        draw_line(canvas.at(0, 0), w, c.x1, c.y1, c.x2, c.y2, 0x101);
        EXPECT_EQ(canvas.rows(), c.expected) << c.name;
    }
}

TEST(DrawLine, LongLinesPlotThreePlusFourPerQuarterOfTheMajorLength)
{
    // Each iteration plots four positions; no pixel may land outside the segment's bounding box.
    for (int len = 1; len <= 40; len++) {
        // The minor length starts at 1 because a flat line follows another rule: it stops before
        // its right end, so the check of the far end pixel below would fail for it.
        for (int minor = 1; minor <= len; minor += 3) {
            Canvas canvas(len + 3, minor + 3);
            // The canvas is two pixels larger each way than the segment's box and the line is
            // drawn from (1,1), which leaves a border of one pixel on every side where a stray
            // plot shows up.
            draw_line(canvas.at(1, 1), canvas.width, 0, 0, len, minor, 5);
            int count = 0;
            for (int y = 0; y < canvas.height; y++) {
                for (int x = 0; x < canvas.width; x++) {
                    if (canvas.get(x, y) != 0) {
                        count++;
                        EXPECT_TRUE(x >= 1 && x <= len + 1 && y >= 1 && y <= minor + 1)
                            << "stray pixel at " << x << "," << y << " for " << len << "x" << minor;
                    }
                }
            }
            // Both ends must be set at any length, whatever gaps the inside of the line has.
            EXPECT_EQ(canvas.get(1, 1), 5);
            EXPECT_EQ(canvas.get(len + 1, minor + 1), 5);
            const int major = std::max(len, minor);
            // This is an upper bound because plotted positions may coincide. A major length of 7
            // allows 3 + 4 * 1 = 7 pixels, while a length of 3 has no quarter step and allows only
            // 3.
            EXPECT_LE(count, 3 + 4 * (major / 4)) << len << "x" << minor;
        }
    }
}

struct BoxCase {
    const char* name;
    int left, top, right, bottom;
    Rows expected;
};

// A box shows the quirks of the lines it matches. With corners (0,0) and (4,2) the top edge covers
// x = 0 to 3 and the right side adds (4,0), while both sides are three rows tall and so skip row
// 1. In the one-row box the sides are single points that plot nothing, which leaves x = 4 empty.
TEST(DrawBox, EdgesSidesAndCorners)
{
    const BoxCase cases[] = {
        {"odd sides lose their middle; right side sets the top-right corner", 0, 0, 4, 2,
         {"11111", ".....", "11111"}},
        {"even sides are whole", 0, 0, 4, 3, {"11111", "1...1", "1...1", "11111"}},
        {"top below bottom draws the same sides", 0, 3, 4, 0, {"11111", "1...1", "1...1", "11111"}},
        {"zero width draws only the column", 2, 0, 2, 3, {"..1..", "..1..", "..1..", "..1.."}},
        {"one row draws the edges only", 0, 1, 4, 1, {".....", "1111.", "....."}},
    };
    for (const BoxCase& c : cases) {
        Canvas canvas(static_cast<int>(c.expected[0].size()), static_cast<int>(c.expected.size()));
        draw_box(canvas.at(0, 0), canvas.width, c.left, c.top, c.right, c.bottom, 1);
        EXPECT_EQ(canvas.rows(), c.expected) << c.name;
    }
}

TEST(DrawBox, ShadedBoxCornerColours)
{
    // Four rows are used so that the sides come out whole; a box of three rows would lose the
    // middle pixel of each side and hide its colour.
    Canvas canvas(4, 4);
    draw_shaded_box(canvas.at(0, 0), 4, 0, 0, 3, 3, 1, 2);
    // Bottom-left takes the upper-left colour, top-right the lower-right one.
    EXPECT_EQ(canvas.rows(), (Rows{"1112", "1..2", "1..2", "1222"}));
}

TEST(Copies, TransparentAndMaskedCopiesWithPitches)
{
    // Only the first three columns are copied, so the fourth one, including the mask pixel set
    // there in the second row, must have no effect. A copy that took the width for the pitch would
    // read it from the second row on.
    const Canvas src = Canvas::from_rows({"1.2x", ".34x"});
    const Canvas mask = Canvas::from_rows({"11..", ".1.1"});
    struct Case {
        const char* name;
        int which;
        Rows expected;
    } cases[] = {
        {"buf_to_buf copies zeros", 0, {"1.2.9", ".34.9", "99999"}},
        {"trans_buf_to_buf keeps the destination under zeros", 1, {"192.9", "934.9", "99999"}},
        {"srcCopy", 2, {"1.2.9", ".34.9", "99999"}},
        {"transSrcCopy", 3, {"192.9", "934.9", "99999"}},
        {"mask copies source zeros where the mask is set", 4, {"1.9.9", "939.9", "99999"}},
    };
    for (const Case& c : cases) {
        // The destination starts as 9, and the column just right of the copied area is set to 0.
        // It must still be 0 afterwards, which catches a copy that writes one pixel too many in
        // either row.
        Canvas dst(5, 3, 9);
        *dst.at(3, 0) = 0;
        *dst.at(3, 1) = 0;
        unsigned char* s = const_cast<unsigned char*>(src.pixels.data());
        unsigned char* m = const_cast<unsigned char*>(mask.pixels.data());
        switch (c.which) {
        case 0: buf_to_buf(s, 3, 2, src.width, dst.at(0, 0), dst.width); break;
        case 1: trans_buf_to_buf(s, 3, 2, src.width, dst.at(0, 0), dst.width); break;
        // The srcCopy pair takes the destination first and the size last, the other way round from
        // the buf_to_buf family, but must give the same pixels.
        case 2: srcCopy(dst.at(0, 0), dst.width, s, src.width, 3, 2); break;
        case 3: transSrcCopy(dst.at(0, 0), dst.width, s, src.width, 3, 2); break;
        // In the first row the mask is 1, 1, 0 over source 1, 0, 2, so the result is 1, 0, 9: the
        // mask alone decides, and a zero in the source is written like any other pixel.
        case 4: mask_buf_to_buf(s, 3, 2, src.width, m, mask.width, dst.at(0, 0), dst.width); break;
        }
        EXPECT_EQ(dst.rows(), c.expected) << c.name;
    }
}

TEST(Copies, EveryTransparentRowLoopMatchesThePixelLoop)
{
    // Each row loop (plain, 16-, 32- and 64-byte blocks with their row ends) must give the pixel loop's
    // bytes at every width and alignment. The buffers end with the last row, so a loop that reads or
    // writes past a row's end is caught, and the byte beside each row must stay as it was. Scattered
    // zeros mix ink and clear inside every block; long runs also give wholly clear and wholly inked
    // blocks, half-clear pairs of blocks, and clear blocks that end a row part-way.
    const struct {
        const char* name;
        GrbufTransPath path;
    } paths[] = {
        {"plain", GrbufTransPath::kPlain},   {"sse2", GrbufTransPath::kSse2},
        {"avx2", GrbufTransPath::kAvx2},     {"avx512", GrbufTransPath::kAvx512},
        {"widest", GrbufTransPath::kWidest},
    };
    // The pitch must exceed the widest row plus the largest source offset, 150 + 2, so that
    // neighbouring rows never overlap. A width of 150 holds two blocks of 64 bytes and a remainder
    // of 22.
    constexpr int kPitch = 160;
    constexpr int kRows = 3;
    int tried = 0;
    for (const auto& p : paths) {
        if (!grbuf_set_trans_path(p.path)) {
            continue; // not in this build or on this processor
        }
        tried++;
        // The generator is seeded again for each path, so every row loop is given the same
        // sequence of buffers and a failure can be compared between paths.
        std::mt19937 rng(7);
        for (int width = 0; width <= 150; width++) {
            for (int trial = 0; trial < 6; trial++) {
                // The six trials pair each source offset 0, 1 and 2 with both kinds of content:
                // trials 0 to 2 are scattered, 3 to 5 have long runs.
                const bool runs = trial >= 3;
                const int offset = trial % 3;
                const size_t src_size = static_cast<size_t>((kRows - 1) * kPitch + offset + width);
                // The extra byte puts the destination one past the start of the vector, so there
                // is a byte before the first row to guard as well as the gaps between rows.
                const size_t dst_size = static_cast<size_t>((kRows - 1) * kPitch + 1 + width);
                std::vector<uint8_t> src(src_size), dst(dst_size);
                if (runs) {
                    // The outer loop has no step of its own; the inner one advances i, and the
                    // check against the size cuts the last run short. Runs are 1 to 100 bytes
                    // long, and an inked run never contains a zero.
                    for (size_t i = 0; i < src.size();) {
                        const size_t run = 1 + rng() % 100;
                        const bool clear = rng() % 2 == 0;
                        for (size_t k = 0; k < run && i < src.size(); k++, i++) {
                            src[i] = clear ? 0 : static_cast<uint8_t>(1 + rng() % 255);
                        }
                    }
                } else {
                    for (auto& v : src) {
                        v = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(rng());
                    }
                }
                for (auto& v : dst) {
                    v = static_cast<uint8_t>(rng());
                }
                // The reference must be taken before the copy, since it starts from the same
                // random destination and then receives the nonzero source pixels one by one.
                std::vector<uint8_t> ref = dst;
                trans_buf_to_buf(src.data() + offset, width, kRows, kPitch, dst.data() + 1, kPitch);
                for (int y = 0; y < kRows; y++) {
                    for (int x = 0; x < width; x++) {
                        const uint8_t v = src[y * kPitch + offset + x];
                        if (v != 0) {
                            ref[y * kPitch + 1 + x] = v;
                        }
                    }
                }
                // Whole buffers are compared, not just the rows, so a changed byte in the gap
                // between two rows fails too.
                ASSERT_EQ(dst, ref) << p.name << " width " << width << " offset " << offset
                                   << (runs ? " long runs" : " scattered");
            }
        }
    }
    // The chosen path outlives the test, so the widest one is put back for the tests that run
    // after it.
    grbuf_set_trans_path(GrbufTransPath::kWidest);
    EXPECT_GE(tried, 2) << "the plain loop and the widest one at least";
}

TEST(Copies, TransparentCopyOfLongClearAndSolidStretches)
{
    // Whole blocks of zeros leave the destination alone; whole blocks of ink replace it.
    for (GrbufTransPath path : {GrbufTransPath::kPlain, GrbufTransPath::kWidest}) {
        grbuf_set_trans_path(path);
        std::vector<uint8_t> src(300, 0), dst(300, 9);
        // The ink covers x = 100 to 229. Counted in blocks of 64 from the row's start, 0 to 63 is
        // wholly clear, 128 to 191 wholly inked, and the blocks from 64 and from 192 are mixed.
        std::fill(src.begin() + 100, src.begin() + 230, 4);
        trans_buf_to_buf(src.data(), 300, 1, 300, dst.data(), 300);
        for (int x = 0; x < 300; x++) {
            ASSERT_EQ(dst[x], x >= 100 && x < 230 ? 4 : 9) << "x " << x;
        }
    }
    grbuf_set_trans_path(GrbufTransPath::kWidest);
}

TEST(Fills, FillSwapLightenTexture)
{
    Canvas canvas = Canvas::from_rows({"1212", "3333"});
    buf_fill(canvas.at(1, 0), 2, 2, canvas.width, 0x1205);
    EXPECT_EQ(canvas.rows(), (Rows{"1552", "3553"})) << "fill uses the colour's low byte";

    // The exchange has to happen in one pass per pixel. Turning 5 into 3 and afterwards 3 into 5
    // would leave a single colour instead of "1332" and "5335".
    swap_color_buf(canvas.at(0, 0), 4, 2, canvas.width, 5, 3);
    EXPECT_EQ(canvas.rows(), (Rows{"1332", "5335"}));
    swap_color_buf(canvas.at(0, 0), 4, 2, canvas.width, 3, 3);
    EXPECT_EQ(canvas.rows(), (Rows{"1332", "5335"})) << "a = b changes nothing";

    buf_texture(canvas.at(0, 0), 4, 2, canvas.width, nullptr, 0, 0);
    EXPECT_EQ(canvas.rows(), (Rows{"1332", "5335"}));

    // The table is indexed by pixel colour first. Column 147 holds the values the result must
    // show, and entry [3][128] differs from [3][147], so reading the wrong column would leave the
    // 3s as they are.
    intensityColorTable[3][147] = 7;
    intensityColorTable[5][147] = 9;
    intensityColorTable[1][147] = 1;
    intensityColorTable[2][147] = 2;
    intensityColorTable[3][128] = 3;
    // The area starts at x = 1. The 5 at the start of the second row stays 5, although the 5 at
    // its end becomes 9.
    lighten_buf(canvas.at(1, 0), 3, 2, canvas.width);
    EXPECT_EQ(canvas.rows(), (Rows{"1772", "5779"}));
}

struct ScaleCase {
    const char* name;
    Rows src;
    int dst_w, dst_h;
    Rows expected; // destination starts as 'F' (15)
};

// Steps are truncated to 16.16. For 3 into 4 the step is 87381, so the column positions reach 1, 2
// and, just short of 4, 3; column 3 is never written. For 4 into 2 the step is half a pixel, so
// the first and third pixels get empty ranges and "24" remains.
TEST(Scale, PixelReplicationIn16Dot16)
{
    const ScaleCase cases[] = {
        {"3 into 4 leaves the last column unwritten", {"123"}, 4, 1, {"123F"}},
        {"2 into 4 doubles", {"12"}, 4, 1, {"1122"}},
        {"4 into 2 keeps the pixels whose range is not empty", {"1234"}, 2, 1, {"24"}},
        {"2x2 into 4x4", {"12", "34"}, 4, 4, {"1122", "1122", "3344", "3344"}},
        {"3 rows into 4 leaves the last row unwritten", {"1", "2", "3"}, 2, 4, {"11", "22", "33", "FF"}},
        {"zeros are copied", {"1.", "2."}, 4, 2, {"11..", "22.."}},
    };
    for (const ScaleCase& c : cases) {
        Canvas src = Canvas::from_rows(c.src);
        Canvas dst(c.dst_w, c.dst_h, 15);
        cscale(src.at(0, 0), src.width, src.height, src.width, dst.at(0, 0), c.dst_w, c.dst_h, c.dst_w);
        EXPECT_EQ(dst.rows(), c.expected) << c.name;
    }
}

TEST(Scale, TransparentScaleSkipsZerosAndEmptySources)
{
    Canvas src = Canvas::from_rows({"1.", ".2"});
    Canvas dst(4, 4, 15);
    trans_cscale(src.at(0, 0), 2, 2, 2, dst.at(0, 0), 4, 4, 4);
    EXPECT_EQ(dst.rows(), (Rows{"11FF", "11FF", "FF22", "FF22"}));

    // A width of 0 or a negative height must return before the step is divided out, and must leave
    // the destination as it was.
    Canvas untouched(3, 3, 15);
    cscale(src.at(0, 0), 0, 2, 2, untouched.at(0, 0), 3, 3, 3);
    trans_cscale(src.at(0, 0), 2, -1, 2, untouched.at(0, 0), 3, 3, 3);
    EXPECT_EQ(untouched.rows(), (Rows{"FFF", "FFF", "FFF"}));
}

// The scale's row kinds (same size, doubling, column table, very wide rows) must all agree with the
// plain 16.16 loop.
void reference_scale(bool trans, const std::vector<uint8_t>& src, int sw, int sh, std::vector<uint8_t>& dst, int dw,
                     int dh)
{
    // The shift is done in 64 bits because a destination size of 32768 or more would overflow a
    // 32-bit int. The division truncates, so the last position can fall just short of the
    // destination size.
    const int64_t hs = (int64_t{dw} << 16) / sw, vs = (int64_t{dh} << 16) / sh;
    int64_t vacc = 0;
    for (int y = 0; y < sh; y++) {
        const int r0 = static_cast<int>(vacc >> 16);
        vacc += vs;
        const int r1 = static_cast<int>(vacc >> 16);
        int64_t hacc = 0;
        for (int x = 0; x < sw; x++) {
            const int c0 = static_cast<int>(hacc >> 16);
            hacc += hs;
            const int c1 = static_cast<int>(hacc >> 16);
            const uint8_t p = src[static_cast<size_t>(y) * sw + x];
            // Each range starts where the previous one ended, so ranges never overlap, and an
            // empty one drops its pixel. Shrinking 7 to 3 has a step of 28086: only source pixels
            // 2 and 4 are written, to columns 0 and 1, and column 2 stays untouched.
            for (int r = r0; r < r1; r++) {
                for (int c = c0; c < c1; c++) {
                    if (!trans || p != 0) {
                        dst[static_cast<size_t>(r) * dw + c] = p;
                    }
                }
            }
        }
    }
}

TEST(Scale, EveryRowKindMatchesThePlainLoop)
{
    std::mt19937 rng(3);
    // Each entry is source width and height, then destination width and height. They cover equal
    // widths, exact doubling, uneven growth, shrinking and rows of thousands of pixels. In 3 into
    // 1 the position ends at 65535, just below one pixel, so nothing is written at all.
    const int sizes[][4] = {{5, 3, 5, 7},   {17, 4, 34, 9},  {33, 2, 66, 2},  {7, 7, 3, 3},   {40, 5, 41, 11},
                            {3, 9, 1, 2},   {6000, 2, 6000, 3}, {3000, 2, 6001, 3}, {5000, 2, 4097, 2}, {1, 1, 9, 9}};
    for (const auto& sz : sizes) {
        const int sw = sz[0], sh = sz[1], dw = sz[2], dh = sz[3];
        std::vector<uint8_t> src(static_cast<size_t>(sw) * sh);
        for (auto& p : src) {
            p = rng() % 4 == 0 ? 0 : static_cast<uint8_t>(rng());
        }
        for (const bool trans : {false, true}) {
            // The 0xEE fill makes unwritten pixels part of the comparison. The second vector
            // copies the first before either scale has run.
            std::vector<uint8_t> got(static_cast<size_t>(dw) * dh, 0xEE), want = got;
            if (trans) {
                trans_cscale(src.data(), sw, sh, sw, got.data(), dw, dh, dw);
            } else {
                cscale(src.data(), sw, sh, sw, got.data(), dw, dh, dw);
            }
            reference_scale(trans, src, sw, sh, want, dw, dh);
            EXPECT_EQ(got, want) << sw << "x" << sh << " into " << dw << "x" << dh << (trans ? " transparent" : "");
        }
    }
}

TEST(Outline, RingsAroundInkDecidedFromTheContentBeforeEachPass)
{
    struct Case {
        const char* name;
        Rows src;
        Rows expected;
    } cases[] = {
        {"one pixel gets a 3x3 ring", {".....", ".....", "..1..", ".....", "....."},
         {".....", ".222.", ".212.", ".222.", "....."}},
        {"a run gets one box, not a spreading fill", {"......", "......", "..11..", "......", "......"},
         {"......", ".2222.", ".2112.", ".2222.", "......"}},
        {"two runs in a row with one gap share the gap", {".......", ".1.1...", "......."},
         {"22222..", "21212..", "22222.."}},
    };
    for (const Case& c : cases) {
        Canvas canvas = Canvas::from_rows(c.src);
        // Colour 2 differs from the ink so the ring can be told apart. If ring pixels counted as
        // ink for their neighbours, the ring would keep growing; a single pixel must end with
        // exactly eight around it.
        buf_outline(canvas.at(0, 0), canvas.width, canvas.height, canvas.width, 2);
        EXPECT_EQ(canvas.rows(), c.expected) << c.name;
    }
}

TEST(Outline, InkOnTheImageEdgeNeverTouchesPixelsOutsideIt)
{
    // The image is the 3x3 block at (1,1) of a larger buffer, with ink in its first row and column.
    Canvas canvas = Canvas::from_rows({".....", "...1.", ".1...", ".....", "....."});
    // Only neighbours inside the 3x3 block may be coloured. The ink at (3,1) colours (2,1), (2,2)
    // and (3,2), but nothing in row 0 or column 4. Pixel (3,3) touches no ink and stays clear.
    buf_outline(canvas.at(1, 1), 3, 3, canvas.width, 2);
    EXPECT_EQ(canvas.rows(), (Rows{".....", ".221.", ".122.", ".22..", "....."}));
}

} // namespace
} // namespace drovane
