// Bitmap fonts and font managers: loading (and refusing) font files, the registry, and drawn text
// checked pixel by pixel.
#include "plib/vxw/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plib/color/color.h"
#include "plib/db/db.h"
#include "support/canvas.h"
#include "support/font_writer.h"
#include "support/scratch.h"

namespace drovane {
namespace {

using test::Canvas;
using test::FontArt;
using test::GlyphArt;
using Rows = std::vector<std::string>;

// Neither 0, the empty canvas, nor 5, the text colour of the drawing cases, so a shadow pixel
// stands out; the expected rows show it as 'E'.
constexpr uint8_t kBlack = 14;

// A small font of 0xC9 glyphs: 'A' is an X of width 3, 'B' a one-pixel dot, 'C' a wide bar, 'D' a
// post, 0xC8 a block; spacing 1.
FontArt letters_font()
{
    FontArt art;
    art.height = 3;
    art.spacing = 1;
    // The last index is then 0xC8, which keeps one code above 127 with a glyph and leaves 0xF0
    // free to stand for a code without one.
    art.glyphs.resize(0xC9); // codes from 0xC9 up have no glyph
    art.glyphs['A'] = GlyphArt{3, {"#.#", ".#.", "#.#"}};
    art.glyphs['B'] = GlyphArt{1, {"#"}};
    art.glyphs['C'] = GlyphArt{7, {"", "#######"}};
    art.glyphs['D'] = GlyphArt{1, {"#", "#", "#"}};
    art.glyphs[0xC8] = GlyphArt{2, {"##", "##", "##"}};
    return art;
}

// The tests write font files into a scratch directory, then call VXW_text_init, which loads what
// it finds there. The order matters: a font written after that call is not seen until the next
// one. Drawing goes to a small canvas whose rows are compared as strings, one character for each
// pixel.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shadows are drawn in the colour this entry gives for black, so it is fixed here to a
        // value the expected rows can name.
        colorTable[0] = kBlack;
        ASSERT_NE(db_init(nullptr, nullptr, dir.path().c_str(), 0), DB_INVALID);
    }
    void TearDown() override
    {
        // The reverse of the setup order: the fonts go before the database they were loaded
        // through.
        VXW_text_exit();
        db_exit();
    }

    // The number in the file name is the font number that text_font later selects.
    void write_font(int n, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(test::write_file(dir.join("font" + std::to_string(n) + ".fon"), bytes));
    }

    // Draws from the top left corner of an empty canvas. The canvas width is also passed as the
    // row pitch, so the two must stay equal or the rows would come out skewed.
    Rows draw(const char* s, int limit, int flags, int w = 14, int h = 5)
    {
        Canvas canvas(w, h);
        text_to_buf(canvas.at(0, 0), s, limit, w, flags);
        return canvas.rows();
    }

    test::ScratchDir dir;
    // Must stay below dir: members are built in order, and this one needs dir's path. They are
    // destroyed in reverse, so the working directory is given back before dir goes.
    test::ScopedCwd cwd{dir.path()};
};

TEST_F(TextTest, InitSelectsTheLowestLoadedFontAndKeepsItForUnloadedNumbers)
{
    // The heights 10 and 4 tell which font is really drawing, apart from the number text_curr
    // reports.
    write_font(3, test::font_file(test::solid_font(1, 10, 0, {{0, 2}})));
    write_font(6, test::font_file(test::solid_font(1, 4, 0, {{0, 2}})));
    ASSERT_EQ(VXW_text_init(), 0);
    EXPECT_EQ(text_curr(), 3);
    EXPECT_EQ(text_height(), 10);

    // Number 5 lies in the built-in manager's range but has no file: the current number changes
    // while the drawing font does not. Number 77 lies in no range, so there even the number stays.
    text_font(5);
    EXPECT_EQ(text_curr(), 5);
    EXPECT_EQ(text_height(), 10) << "an unloaded number keeps font 3 drawing";
    text_font(6);
    EXPECT_EQ(text_height(), 4);
    text_font(77);
    EXPECT_EQ(text_curr(), 6) << "no manager serves 77";
}

TEST_F(TextTest, InitFailsWithoutFontsAndWorksAgainAfterExit)
{
    EXPECT_EQ(VXW_text_init(), -1);
    write_font(0, test::font_file(letters_font()));
    ASSERT_EQ(VXW_text_init(), 0);
    VXW_text_exit();
    EXPECT_EQ(text_curr(), -1);
    ASSERT_EQ(VXW_text_init(), 0) << "the built-in manager leaves at exit and registers again";
    EXPECT_EQ(text_curr(), 0);
}

// A second manager whose operations answer recognisable values.
int fake_selected = -1;
void fake_font(int n) { fake_selected = n; }
// Hands the flags back through the first pixel, so a test can see that they arrived; it touches no
// other byte.
void fake_to_buf(unsigned char* buf, const char*, int, int, int flags) { buf[0] = static_cast<unsigned char>(flags); }
int fake_height() { return 42; }
int fake_width(const char*) { return 1; }
int fake_char_width(int) { return 2; }
int fake_mono_width(const char*) { return 3; }
int fake_spacing() { return 4; }
int fake_size(const char*) { return 5; }
int fake_max() { return 6; }

// The fields are filled by position. Several operations share a signature, such as the three that
// take a string and return an int, so a wrong order would still compile.
FontMgr fake_mgr(int low, int high)
{
    return FontMgr{low,       high,           fake_font,       fake_to_buf, fake_height, fake_width,
                   fake_char_width, fake_mono_width, fake_spacing, fake_size,   fake_max};
}

TEST_F(TextTest, ManagersServeDisjointRangesAndTheCurrentOneStays)
{
    write_font(1, test::font_file(letters_font()));
    ASSERT_EQ(VXW_text_init(), 0);

    const FontMgr alias = fake_mgr(100, 110);
    EXPECT_EQ(text_add_manager(&alias), 0);
    // Ranges include both ends, and one shared number is enough for a refusal: 9 and 0 belong to
    // the built-in manager, 110 and 100 to the one just added.
    const FontMgr bad[] = {fake_mgr(9, 20), fake_mgr(110, 110), fake_mgr(90, 100), fake_mgr(0, 0)};
    for (const FontMgr& m : bad) {
        EXPECT_EQ(text_add_manager(&m), -1) << m.low_font_num << ".." << m.high_font_num;
    }
    EXPECT_EQ(text_add_manager(nullptr), -1);

    text_font(101);
    EXPECT_EQ(fake_selected, 101);
    EXPECT_EQ(text_curr(), 101);
    // The answers come from the second manager alone; the built-in font would give a height of 3,
    // not 42.
    EXPECT_EQ(text_height() + text_width("x") + text_char_width('x') + text_mono_width("x") + text_spacing() +
                  text_size("x") + text_max(),
              42 + 1 + 2 + 3 + 4 + 5 + 6);
    unsigned char pixel = 0;
    text_to_buf(&pixel, "x", 10, 1, 9);
    EXPECT_EQ(pixel, 9);

    // Any number in a range names its manager, so 105 means the one serving 100 to 110. It cannot
    // leave while its font 101 is the current one.
    EXPECT_EQ(text_remove_manager(105), -1) << "font 101 is current";
    EXPECT_EQ(text_remove_manager(50), -1) << "nobody serves 50";
    text_font(1);
    EXPECT_EQ(text_remove_manager(105), 0);
    // With its manager gone, 101 is served by nobody, so font 1 stays current and its height of 3
    // answers again.
    text_font(101);
    EXPECT_EQ(text_curr(), 1);
    EXPECT_EQ(text_height(), 3);
}

TEST_F(TextTest, RegistryHoldsTenManagers)
{
    write_font(1, test::font_file(letters_font()));
    ASSERT_EQ(VXW_text_init(), 0);
    // The built-in manager takes one place, so nine more fill the ten. The ranges lie apart and
    // the eleventh's is free too, so only the lack of a place can refuse it.
    for (int i = 1; i < 10; i++) {
        const FontMgr m = fake_mgr(100 * i, 100 * i + 5);
        ASSERT_EQ(text_add_manager(&m), 0) << i;
    }
    const FontMgr eleventh = fake_mgr(2000, 2005);
    EXPECT_EQ(text_add_manager(&eleventh), -1);
    // Font 1 has stayed current throughout, so no removal is refused for being in use.
    for (int i = 1; i < 10; i++) {
        EXPECT_EQ(text_remove_manager(100 * i), 0);
    }
}

// The flags value carries the colour together with the TEXT_ bits, as in 5 | TEXT_SHADOW. The
// limit is in pixels, and the length of the expected rows sets the canvas width.
struct DrawCase {
    const char* name;
    const char* text;
    int limit;
    int flags;
    Rows expected;
};

TEST_F(TextTest, DrawsGlyphsWithColourShadowUnderlineAndFixedWidth)
{
    write_font(0, test::font_file(letters_font()));
    ASSERT_EQ(VXW_text_init(), 0);
    const int shadow = TEXT_SHADOW, under = TEXT_UNDERLINE, mono = TEXT_MONO;
    // The spacing counts towards the limit: each 'A' advances 3 + 1 = 4, so two take 8 and a third
    // would need 12, over 11. In fixed width a cell is 7 + 1 = 8: 'B' sits (7 - 1) / 2 = 3 in, and
    // 'A' in the second cell starts at 8 + 2 = 10. A limit of 16 holds two such cells.
    const DrawCase cases[] = {
        {"proportional, spacing after each glyph", "AB", 14, 5,
         {"5.5.5.........", ".5............", "5.5...........", "..............", ".............."}},
        {"a code without a glyph is skipped without advancing", "A\xF0" "B", 14, 5,
         {"5.5.5.........", ".5............", "5.5...........", "..............", ".............."}},
        {"codes above 127 select their glyph", "\xC8" "B", 14, 5,
         {"55.5..........", "55............", "55............", "..............", ".............."}},
        {"the third character would end past the limit", "AAA", 11, 5,
         {"5.5.5.5.......", ".5...5........", "5.5.5.5.......", "..............", ".............."}},
        {"the underline covers exactly the advance drawn", "AAA", 11, 5 | under,
         {"5.5.5.5.......", ".5...5........", "55555555......", "..............", ".............."}},
        {"shadow of a dot goes one right and one down in black", "B", 14, 5 | shadow,
         {"5.............", ".E............", "..............", "..............", ".............."}},
        {"shadow lies under the text, the text wins", "D", 14, 5 | shadow,
         {"5.............", "5E............", "5E............", ".E............", ".............."}},
        {"fixed width centres narrow glyphs in the widest cell", "BA", 16, 5 | mono,
         {"...5......5.5...", "...........5....", "..........5.5...", "................",
          "................"}},
        {"fixed width shadow keeps the cells", "BB", 16, 5 | mono | shadow,
         {"...5.......5....", "....E.......E...", "................", "................",
          "................"}},
        {"fixed width limit counts whole cells", "BBB", 16, 5 | mono | under,
         {"...5.......5....", "................", "5555555555555555", "................",
          "................"}},
    };
    for (const DrawCase& c : cases) {
        const int w = static_cast<int>(c.expected[0].size());
        EXPECT_EQ(draw(c.text, c.limit, c.flags, w), c.expected) << c.name;
    }
}

// Fixed-width cells of a font whose spacing (2) is wide enough to move a glyph: the cell is the widest glyph (7)
// and the spacing, and each glyph is centred in the cell less the spacing, an odd pixel left over going right.
TEST_F(TextTest, FixedWidthCentresEachGlyphInItsCellLessTheSpacing)
{
    // Spacing 2 separates two ways of centring that agree at spacing 1. For 'i' the cell less its
    // spacing gives (7 - 1) / 2 = 3, while the whole cell would give (9 - 1) / 2 = 4.
    FontArt art;
    art.height = 2;
    art.spacing = 2;
    art.glyphs.resize(128);
    art.glyphs['W'] = GlyphArt{7, {"#.....#", ".#...#."}};
    art.glyphs['i'] = GlyphArt{1, {"#", "#"}};
    art.glyphs['n'] = GlyphArt{2, {"##", "#."}};
    art.glyphs['m'] = GlyphArt{4, {"#..#", ".##."}};
    write_font(0, test::font_file(art));
    ASSERT_EQ(VXW_text_init(), 0);
    ASSERT_EQ(text_max(), 9);
    const int shadow = TEXT_SHADOW, under = TEXT_UNDERLINE, mono = TEXT_MONO;
    // Cells start at 0, 9, 18 and 27: i 3 in, n 2, W 0, m 1.
    const DrawCase cases[] = {
        {"each glyph at its place in its cell", "inWm", 36, 5 | mono,
         {"...5.......55.....5.....5...5..5.....", "...5.......5.......5...5.....55......",
          "....................................."}},
        {"the limit counts whole cells, the underline their advance", "inWi", 35, 5 | mono | under,
         {"...5.......55.....5.....5...........", "555555555555555555555555555.........",
          "...................................."}},
        {"the shadow keeps the cells", "ni", 18, 5 | mono | shadow,
         {"..55........5......", "..5EE.......5E.....", "...E.........E....."}},
    };
    for (const DrawCase& c : cases) {
        const int w = static_cast<int>(c.expected[0].size());
        // The height follows the expected rows, so the shadow case has a third row for the shadow
        // of the glyphs' second one.
        EXPECT_EQ(draw(c.text, c.limit, c.flags, w, static_cast<int>(c.expected.size())), c.expected) << c.name;
    }
}

TEST_F(TextTest, PaddingBitsPastTheGlyphWidthAreNotInk)
{
    // Glyph 1 is 3 pixels wide over a byte of all ones; glyph 2 is 10 wide over two such bytes.
    write_font(0, test::font_file_raw(3, 1, 0, {{0, 0}, {3, 0}, {10, 1}}, {0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(VXW_text_init(), 0);
    // 3 + 10 = 13 inked pixels without spacing. If the padding were ink, the last three pixels
    // would be coloured too.
    EXPECT_EQ(draw("\x01\x02", 16, 5, 16, 1), (Rows{"5555555555555..."}));
}

TEST_F(TextTest, Measures)
{
    write_font(0, test::font_file(letters_font()));
    write_font(2, test::font_file(test::solid_font(3, 10, 0, {{1, 6}, {2, 4}})));
    ASSERT_EQ(VXW_text_init(), 0);
    // 'A' gives 3 + 1, 'B' 1 + 1, and the code without a glyph adds neither width nor spacing.
    EXPECT_EQ(text_width("AB\xF0"), 4 + 2);
    EXPECT_EQ(text_char_width('A'), 3);
    EXPECT_EQ(text_char_width(0xF0), 0);
    EXPECT_EQ(text_char_width(static_cast<char>(0xC8)), 2) << "a signed char selects the same glyph";
    EXPECT_EQ(text_max(), 8) << "widest glyph 7 plus spacing";
    // Three cells of 8: unlike text_width, the fixed width also counts the code that has no glyph.
    EXPECT_EQ(text_mono_width("AB\xF0"), 24) << "every character counts";
    EXPECT_EQ(text_spacing(), 1);

    text_font(2);
    EXPECT_EQ(text_width("\x01\x01\x02\x02"), 20);
    EXPECT_EQ(text_size("\x01\x01\x02\x02"), 200) << "area in pixels: 20 wide by 10";
}

TEST_F(TextTest, UnloadableFilesLeaveTheirNumberUnloaded)
{
    const std::vector<uint8_t> good = test::font_file(letters_font());
    write_font(4, good);
    // One byte short at the end, so only the pixel data is cut; header and glyph table are whole.
    write_font(2, std::vector<uint8_t>(good.begin(), good.end() - 1));
    write_font(7, test::font_file(test::solid_font(1, 9, 0, {{0, 2}})));
    ASSERT_EQ(VXW_text_init(), 0);
    EXPECT_EQ(text_curr(), 4) << "the truncated font 2 did not load";
    text_font(2);
    // Font 2 has no usable file, so font 4 goes on drawing with its height of 3. Font 7 shows that
    // a bad file does not stop the later ones from loading.
    EXPECT_EQ(text_height(), 3);
    text_font(7);
    EXPECT_EQ(text_height(), 9);
}

struct ParseCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

TEST(TextFontParse, RefusesSizesAndOffsetsOutsideTheFile)
{
    using test::font_file_raw;
    const std::vector<uint8_t> d4(4, 0xFF); // room for glyphs of 4 rows of 1 byte
    // Each entry breaks one rule. Pairs are width and offset, and a row takes whole bytes: a glyph
    // 9 wide needs 2 bytes by 4 rows, 8 in all, against the 4 of d4. In the cases with a bad
    // earlier glyph the last one fits, so checking only the last would let them through.
    const ParseCase bad[] = {
        {"empty", {}},
        {"short header", std::vector<uint8_t>(19, 0)},
        {"no glyphs", font_file_raw(0, 4, 0, {}, d4)},
        {"negative count", font_file_raw(-1, 4, 0, {}, d4)},
        {"more glyphs than codes", font_file_raw(257, 1, 0, std::vector<std::pair<int32_t, int32_t>>(257, {1, 0}), d4)},
        {"short glyph table", font_file_raw(2, 4, 0, {{1, 0}}, {})},
        {"short pixel data", font_file_raw(1, 4, 0, {{1, 0}}, {1, 2, 3})},
        {"negative height", font_file_raw(1, -4, 0, {{1, 0}}, d4)},
        {"negative spacing", font_file_raw(1, 4, -2, {{1, 0}}, d4)},
        {"negative width", font_file_raw(1, 4, 0, {{-8, 0}}, d4)},
        {"negative offset", font_file_raw(2, 4, 0, {{1, -4}, {1, 0}}, d4)},
        {"earlier glyph past the data", font_file_raw(2, 4, 0, {{1, 4}, {1, 0}}, d4)},
        {"earlier glyph wider than the data", font_file_raw(2, 4, 0, {{9, 0}, {1, 0}}, d4)},
        {"huge last offset", font_file_raw(1, 4, 0, {{1, 0x7FFFFF00}}, d4)},
        {"huge height", font_file_raw(1, 0x10000000, 0, {{8, 0}}, d4)},
    };
    for (const ParseCase& c : bad) {
        // The count starts at 1 so that the 0 expected below proves that a failed parse resets it.
        TextFont f{1, 1, 1, nullptr, nullptr};
        EXPECT_EQ(text_font_parse(c.bytes.data(), c.bytes.size(), &f), -1) << c.name;
        EXPECT_EQ(f.num, 0) << c.name;
        EXPECT_EQ(f.info, nullptr) << c.name;
    }

    // Glyphs may share bitmaps and the file may run on past the last one.
    std::vector<uint8_t> ok = font_file_raw(3, 4, 2, {{8, 0}, {3, 0}, {0, 4}}, d4);
    // One byte beyond the pixel data must not matter. The third glyph has width 0 at offset 4, the
    // very end of the data, and is accepted because it needs no bytes.
    ok.push_back(0xAB);
    TextFont f{};
    ASSERT_EQ(text_font_parse(ok.data(), ok.size(), &f), 0);
    EXPECT_EQ(f.num, 3);
    EXPECT_EQ(f.height, 4);
    EXPECT_EQ(f.spacing, 2);
    EXPECT_EQ(f.info[1].width, 3);
    EXPECT_EQ(f.info[2].offset, 4);
    EXPECT_EQ(f.data[3], 0xFF);
    // After a successful parse the tables belong to the caller, who has to release them.
    text_font_free(&f);
}

} // namespace
} // namespace drovane
