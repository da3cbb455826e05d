// Floating texts over objects and the line breaking of texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/text_object.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/vxw/input.h"
#include "plib/vxw/rect.h"
#include "plib/vxw/text.h"
#include "support/column_font.h"
#include "support/shell_world.h"

namespace drovane::test {
namespace {

std::vector<short> wrap(const char* text, int width, int* result)
{
    short starts[WORD_WRAP_MAX];
    short count = 0;
    *result = word_wrap(text, width, starts, &count);
    return std::vector<short>(starts, starts + (*result == 0 ? count : 0));
}

TEST(WordWrap, BreaksAfterBlanksAndHyphensAndCutsLongWords)
{
    // 5-pixel characters with spacing 1: each character takes 6 pixels of the walk.
    ColumnFont font(5, 1, 10);
    struct Case {
        const char* text;
        int width;
        int result;
        std::vector<short> starts;
    };
    const Case cases[] = {
        {"abc", 100, 0, {0, 3}},
        // "abcd efgh": 9 characters of 6 pixels, over 30 pixels after the fifth.
        {"abcd efgh", 30, 0, {0, 5, 9}},
        {"ab-cdefg", 30, 0, {0, 3, 8}},
        // A word longer than the width is cut where the sum passes it.
        {"abcdefghij", 30, 0, {0, 5, 10}},
        // Narrower than the widest character.
        {"abc", 4, -1, {}},
    };
    for (const Case& c : cases) {
        int result = 0;
        std::vector<short> starts = wrap(c.text, c.width, &result);
        EXPECT_EQ(result, c.result) << c.text << " " << c.width;
        EXPECT_EQ(starts, c.starts) << c.text << " " << c.width;
    }
    // 63 lines fit the table of 64 entries; the 64th line start fails.
    std::string fits(63 * 5, 'x');
    std::string too_long(64 * 5, 'x');
    int result = 0;
    EXPECT_EQ(wrap(fits.c_str(), 30, &result).size(), 64u);
    EXPECT_EQ(result, 0);
    wrap(too_long.c_str(), 30, &result);
    EXPECT_EQ(result, -1);
}

class FloatingText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.open(false, false));
        ASSERT_EQ(obj_new(&critter, art_id(1, 0, 0, 0, 0), -1), 0);
        ASSERT_EQ(obj_move_to_tile(critter, 20100, 0, nullptr), 0);
        text_object_reset();
        text_object_set_base_delay(3.5);
        text_object_set_line_delay(1.399);
    }
    void TearDown() override { text_object_reset(); }
    ShellWorld world;
    Object* critter = nullptr;
};

TEST_F(FloatingText, SitsCentredSixtyPixelsAboveItsHexagonAndMovesAsideAtTheTop)
{
    int sx = 0;
    int sy = 0;
    ASSERT_EQ(tile_coord(20100, &sx, &sy, 0), 0);
    Rect rect;
    ASSERT_EQ(text_object_create(critter, "Hey", 101, 40, -1, &rect), 0);
    // "Hey": 3 characters of 5 pixels with spacing 1 = 17 wide, one line of 10 + 1 high.
    EXPECT_EQ(rect.right - rect.left + 1, 17);
    EXPECT_EQ(rect.bottom - rect.top + 1, 11);
    EXPECT_EQ(rect.left, sx + 16 - 17 / 2);
    EXPECT_EQ(rect.bottom, sy - 60 - 1);
    // The text follows its tile: it is drawn where the tile is now.
    Rect view = {0, 0, 639, 379};
    text_object_render(&view);
    EXPECT_EQ(world.map.pixel(rect.left, rect.top), 1);

    // A tile near the top of the view: nothing fits above it, so the text goes below (candidate 6).
    int top_tile = tile_num(320, 20, 0);
    ASSERT_NE(top_tile, -1);
    ASSERT_EQ(obj_move_to_tile(critter, top_tile, 0, nullptr), 0);
    int tx = 0;
    int ty = 0;
    ASSERT_EQ(tile_coord(top_tile, &tx, &ty, 0), 0);
    ASSERT_EQ(text_object_create(critter, "Hey", 101, 40, 50, &rect), 0);
    EXPECT_EQ(rect.top, ty);
    // With an outline the picture grows by two each way.
    EXPECT_EQ(rect.right - rect.left + 1, 19);
}

TEST_F(FloatingText, ExpiresAfterItsDelaysOrWhenItsSpeakerSpeaksAgain)
{
    uint32_t start = get_time();
    ASSERT_EQ(text_object_create(critter, "one two three", 101, 40, -1, nullptr), 0);
    ASSERT_EQ(text_object_count(), 1);
    // A second text of the same speaker marks the first; the next pass removes it.
    ASSERT_EQ(text_object_create(critter, "again", 101, 40, -1, nullptr), 0);
    ASSERT_EQ(text_object_count(), 2);
    text_object_bk();
    ASSERT_EQ(text_object_count(), 1);
    EXPECT_EQ(text_object_at(0)->linesCount, 1);
    text_object_reset();

    // Three lines (wrapped at 200 pixels) live 3500 + 3 x 1399 = 7697 ms, and expire just after.
    std::string words;
    for (int i = 0; i < 12; i++) {
        words += "abcdefg ";
    }
    // Texts are stamped with the background clock, the time of the last input pass.
    world.map.win->input().set_time(start);
    world.map.win->step();
    ASSERT_EQ(text_object_create(critter, words.c_str(), 101, 40, -1, nullptr), 0);
    ASSERT_EQ(text_object_at(0)->linesCount, 3);
    world.map.win->input().set_time(start + 7697);
    world.map.win->step();
    EXPECT_EQ(text_object_count(), 1);
    world.map.win->input().set_time(start + 7698);
    world.map.win->step();
    EXPECT_EQ(text_object_count(), 0);
}

TEST_F(FloatingText, RefusesEmptyTextsAndMoreThanNineteen)
{
    EXPECT_EQ(text_object_create(critter, "", 101, 40, -1, nullptr), -1);
    EXPECT_EQ(text_object_create(critter, nullptr, 101, 40, -1, nullptr), -1);
    for (int i = 0; i < TEXT_OBJECT_MAX; i++) {
        ASSERT_EQ(text_object_create(nullptr, "x", 101, 40, -1, nullptr), 0) << i;
    }
    EXPECT_EQ(text_object_create(nullptr, "x", 101, 40, -1, nullptr), -1);
    // Unbound texts sit at the view's centre tile.
    EXPECT_EQ(text_object_at(0)->tile, tile_center_tile);
    EXPECT_NE(text_object_at(0)->flags & TEXT_OBJECT_UNBOUND, 0);
}

TEST(TextObjectDelays, StoreMillisecondsAndAnswerWholeSeconds)
{
    text_object_set_base_delay(0.5);
    EXPECT_EQ(text_object_get_base_delay(), 1);
    text_object_set_base_delay(2.9);
    EXPECT_EQ(text_object_get_base_delay(), 2);
    text_object_set_line_delay(-1.0);
    EXPECT_EQ(text_object_get_line_delay(), 0);
    text_object_set_line_delay(1.999);
    EXPECT_EQ(text_object_get_line_delay(), 1);
}

// A speaker destroyed takes its words with it at the next check; the text of an object made next in its place
// is that object's own and stays.
TEST_F(FloatingText, ASpeakersTextGoesWithItAndIsNotTheNextObjectsOwn)
{
    Object* other = nullptr;
    ASSERT_EQ(obj_new(&other, art_id(1, 0, 0, 0, 0), -1), 0);
    ASSERT_EQ(obj_move_to_tile(other, 20300, 0, nullptr), 0);
    ASSERT_EQ(text_object_create(critter, "mine", 101, 40, -1, nullptr), 0);
    ASSERT_EQ(text_object_create(other, "theirs", 101, 40, -1, nullptr), 0);
    ASSERT_EQ(obj_erase_object(critter, nullptr), 0);
    critter = nullptr;
    text_object_bk();
    ASSERT_EQ(text_object_count(), 1);
    EXPECT_EQ(obj_from_handle(text_object_at(0)->owner), other);

    Object* newcomer = nullptr;
    ASSERT_EQ(obj_new(&newcomer, art_id(1, 0, 0, 0, 0), -1), 0);
    ASSERT_EQ(obj_move_to_tile(newcomer, 20100, 0, nullptr), 0);
    ASSERT_EQ(text_object_create(newcomer, "new", 101, 40, -1, nullptr), 0);
    text_object_bk();
    ASSERT_EQ(text_object_count(), 2);
    EXPECT_EQ(obj_from_handle(text_object_at(1)->owner), newcomer);
}

} // namespace
} // namespace drovane::test
