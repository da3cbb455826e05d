// Interface fonts: loading and its checks, measures, selection through the font managers, and
// blended drawing.
#include "game/base/fontmgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/text.h"
#include "support/aaf_writer.h"
#include "support/palette_writer.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Builds small synthetic fonts, stores them as fontN.aaf in a scratch directory and checks how
// they are loaded, measured and drawn. The fixture opens that directory as the file database and
// loads a test palette, which blended drawing needs. A test writes its files with put, calls
// FMInit to load them, then measures or draws into a Buffer. FMInit has to come after put, since
// it loads what is on disk at that moment. The current font is state shared by the FMtext calls,
// and TearDown releases the loaded fonts before it closes the database.
class FontMgrTest : public ::testing::Test {
protected:
    ScratchDir dir;
    void SetUp() override
    {
        ASSERT_NE(db_init(nullptr, nullptr, dir.path().c_str(), 0), DB_INVALID);
        // Both temporaries live until the call returns, so the pointer is good for the length of
        // the call and no longer.
        ASSERT_TRUE(colorLoadTableFromMemory(color_table_file(test_palette()).data(),
                                             color_table_file(test_palette()).size()));
    }
    void TearDown() override
    {
        FMExit();
        db_exit();
    }
    // A failed write ends this helper but not the calling test, because a fatal gtest assertion
    // returns from just the function it stands in.
    void put(int slot, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(write_file(dir.join("font" + std::to_string(slot) + ".aaf"), bytes));
    }
};

// Glyphs are 3 wide and as tall as the font, so expected widths follow from that 3 and the spacing
// arguments.
AafFont metrics(int16_t height, int16_t spacing, int16_t space, int16_t line)
{
    AafFont f = solid_aaf(height, 3, height, 7);
    f.letter_spacing = spacing;
    f.space_width = space;
    f.line_spacing = line;
    return f;
}

TEST_F(FontMgrTest, MeasuresFollowTheMetrics)
{
    put(2, aaf_file(metrics(10, 1, 4, 3)));
    put(3, aaf_file(metrics(10, 1, 0, 3)));
    put(4, aaf_file(metrics(8, 1, 5, 0)));
    ASSERT_EQ(FMInit(), 0);
    EXPECT_EQ(FMtext_curr(), 2);  // the lowest loaded slot
    // With a space width set, the letter spacing is added to the height: 10 + 1 = 11. The text
    // height below adds the line spacing instead: 10 + 3 = 13.
    EXPECT_EQ(FMtext_max(), 11);
    EXPECT_EQ(FMtext_height(), 13);
    // The last character carries its letter spacing too: 2 * (3 + 1) = 8. In fixed width a
    // character takes FMtext_max, so three take 3 * 11 = 33.
    EXPECT_EQ(FMtext_width("ab"), 8);
    EXPECT_EQ(FMtext_mono_width("abc"), 33);
    EXPECT_EQ(FMtext_size("ab"), 8 * 13);
    EXPECT_EQ(FMtext_char_width(' '), 4);
    EXPECT_EQ(FMtext_char_width(-191), 3);  // taken as 65
    EXPECT_EQ(FMtext_leading(), 3);
    EXPECT_EQ(FMtext_space_width(), 4);
    FMtext_font(103);
    EXPECT_EQ(FMtext_max(), 13);  // no space width: the line spacing counts instead
    FMtext_font(104);
    // A space advances by the space width plus the letter spacing: 2 * (5 + 1) = 12.
    EXPECT_EQ(FMtext_width("  "), 12);
    EXPECT_EQ(FMtext_curr(), 4);
    FMtext_font(105);  // not loaded: nothing changes
    EXPECT_EQ(FMtext_curr(), 4);
}

TEST_F(FontMgrTest, DamagedFilesAreNotLoaded)
{
    std::vector<uint8_t> good = aaf_file(solid_aaf(10, 3, 6, 7));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> b = good;
    b[3] = 'X';
    cases.push_back({"magic", b});
    // The header with its glyph table takes 2060 bytes, so this file stops one byte short of it.
    cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 2059)});
    b = good;
    // A 3 by 6 bitmap needs 18 bytes but starts 17 before the end of the data, so just its last
    // byte falls outside.
    aaf_patch_entry(b, 65, 3, 6, static_cast<int32_t>(good.size() - 2060 - 17));
    cases.push_back({"bitmap past the data", b});
    b = good;
    aaf_patch_entry(b, 65, 3, 11, 0);
    cases.push_back({"glyph taller than the font", b});
    b = good;
    aaf_patch_entry(b, 65, -3, 6, 0);
    cases.push_back({"negative width", b});
    b = good;
    aaf_patch_entry(b, 65, 3, 6, -1);
    cases.push_back({"negative offset", b});
    b = good;
    // The bitmap size, 32767 * 32767 = 1073676289, still fits a signed 32-bit integer, but adding
    // the offset exceeds it. A bounds check has to survive that sum.
    aaf_patch_entry(b, 65, 0x7FFF, 0x7FFF, 0x7FFFFFFF);
    cases.push_back({"huge glyph", b});
    b = good;
    // These two bytes read as a negative 16-bit number in either byte order.
    b[7] = 0xFE;
    b[6] = 0xFF;
    cases.push_back({"negative letter spacing", b});
    for (const Case& c : cases) {
        InterfaceFontDescriptor f;
        EXPECT_EQ(FMParseFont(c.bytes.data(), c.bytes.size(), &f), -1) << c.what;
        EXPECT_EQ(f.data, nullptr);
        // The damaged file replaces the previous one in slot 0, so no slot holds a usable font and
        // FMInit has to fail. FMExit then resets the state for the next case.
        put(0, c.bytes);
        EXPECT_EQ(FMInit(), -1) << c.what;
        EXPECT_EQ(FMtext_height(), 0);
        EXPECT_EQ(FMtext_width("abc"), 0);
        FMExit();
    }
    InterfaceFontDescriptor f;
    // The unpatched bytes parse, so the rejections above come from the patches. This descriptor
    // was filled directly by the test, which therefore frees it itself.
    ASSERT_EQ(FMParseFont(good.data(), good.size(), &f), 0);
    FMFreeFont(&f);
}

TEST_F(FontMgrTest, ServedAsFontsOneHundredToOneHundredTen)
{
    // The heights become 10, 11 and 21, so text_height alone tells which slot is serving.
    for (int slot : {0, 1, 11}) {
        put(slot, aaf_file(metrics(static_cast<int16_t>(10 + slot), 0, 2, 0)));
    }
    ASSERT_EQ(FMInit(), 0);
    ASSERT_EQ(text_add_manager(&alias_mgr), 0);
    text_font(101);
    EXPECT_EQ(text_height(), 11);
    EXPECT_EQ(FMtext_curr(), 1);
    text_font(111);  // slot 11 is loaded but no font number reaches it
    EXPECT_EQ(text_curr(), 101);
    EXPECT_EQ(text_height(), 11);
    text_font(100);
    EXPECT_EQ(text_height(), 10);
    text_font(-1);
    EXPECT_EQ(text_remove_manager(105), -1);  // the current font is in its range
}

// One byte per pixel, stored row by row without padding, so the width is also the pitch passed to
// FMtext_to_buf.
struct Buffer {
    int width;
    int height;
    std::vector<unsigned char> px;
    Buffer(int w, int h, unsigned char fill) : width(w), height(h), px(static_cast<size_t>(w) * h, fill) {}
    unsigned char at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
    unsigned char* data() { return px.data(); }
};

TEST_F(FontMgrTest, GlyphsBlendOnTheBaseline)
{
    // The other glyphs are empty. The 6-row glyph in a 10-high font starts at row 10 - 6 = 4 and
    // ends on row 9.
    AafFont f = solid_aaf(10, 0, 0, 0);
    f.glyphs[static_cast<unsigned char>('A')] = AafGlyph{3, 6, {0, 7, 3, 0, 7, 3, 0, 7, 3, 0, 7, 3, 0, 7, 3, 0, 7, 200}};
    put(0, aaf_file(f));
    ASSERT_EQ(FMInit(), 0);
    const int color = 2;  // pure red
    Buffer buf(8, 12, 1);  // on white
    FMtext_to_buf(buf.data(), "A", 8, 8, color);
    unsigned char* blend = getColorBlendTable(color);
    ASSERT_NE(blend, nullptr);
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 8; x++) {
            ASSERT_EQ(buf.at(x, y), 1) << x << "," << y;
        }
    }
    for (int y = 4; y < 10; y++) {
        EXPECT_EQ(buf.at(0, y), 1);  // value 0 leaves the background
        EXPECT_EQ(buf.at(1, y), blend[7 * 256 + 1]);
        EXPECT_EQ(buf.at(1, y), color);  // value 7 is the colour itself
        // The last glyph byte is 200, which is held to 13, so the lookup is 13 * 256 + 1 = 3329
        // and not 200 * 256 + 1.
        EXPECT_EQ(buf.at(2, y), y == 9 ? blend[13 * 256 + 1] : blend[3 * 256 + 1]);
    }
    freeColorBlendTable(color);
}

TEST_F(FontMgrTest, ShadowUnderlineMonoAndLimit)
{
    AafFont f = solid_aaf(4, 2, 4, 7);
    f.letter_spacing = 1;
    f.space_width = 3;
    put(0, aaf_file(f));
    ASSERT_EQ(FMInit(), 0);
    const int color = 3;
    const int black = colorTable[0];

    Buffer buf(12, 6, 1);
    FMtext_to_buf(buf.data(), "ab", 12, 12, color | TEXT_SHADOW | TEXT_UNDERLINE);
    // Shadow underline: row 4, columns 1..6; the colour's underline on row 3, columns 0..5.
    for (int x = 0; x < 6; x++) {
        EXPECT_EQ(buf.at(x, 3), color) << x;
    }
    EXPECT_EQ(buf.at(6, 4), black);
    EXPECT_EQ(buf.at(6, 3), 1);
    // Checked on row 0 because the shadow lies one row down and would fill this column from row 1.
    EXPECT_EQ(buf.at(2, 0), 1);  // the gap of the letter spacing
    EXPECT_EQ(buf.at(3, 1), color);

    // Fixed width: cells of height + spacing = 5, glyphs centred at (5 - 2 - 1) / 2 = 1.
    Buffer mono(12, 4, 1);
    FMtext_to_buf(mono.data(), "ab", 12, 12, color | TEXT_MONO);
    std::string row;
    for (int x = 0; x < 12; x++) {
        row += mono.at(x, 0) == color ? '#' : '.';
    }
    // The second cell starts at column 5, so its glyph covers columns 6 and 7.
    EXPECT_EQ(row, ".##...##....");

    // A character whose advance would pass the limit is not drawn.
    Buffer cut(12, 4, 1);
    // The limit is 8 while the pitch stays 12. Each advance is 3, so "b" ends at 6 and fits, but
    // "c" would end at 9.
    FMtext_to_buf(cut.data(), "abc", 8, 12, color);
    EXPECT_EQ(cut.at(3, 0), color);
    EXPECT_EQ(cut.at(6, 0), 1);
}

TEST_F(FontMgrTest, SpaceGlyphWiderThanItsAdvanceStaysInsideTheLimit)
{
    AafFont f = solid_aaf(3, 2, 3, 7);
    // The bitmap is 6 wide although the space width is 2, so checking the advance alone would let
    // columns 4 and 5 be painted past the limit of 4.
    f.glyphs[static_cast<unsigned char>(' ')] = AafGlyph{6, 3, std::vector<uint8_t>(18, 7)};
    f.space_width = 2;
    put(0, aaf_file(f));
    ASSERT_EQ(FMInit(), 0);
    Buffer buf(8, 3, 1);
    FMtext_to_buf(buf.data(), " ", 4, 8, 3);
    EXPECT_EQ(buf.at(3, 0), 3);
    EXPECT_EQ(buf.at(4, 0), 1);
}

} // namespace
