// Widgets: text regions with their fonts, shadows and fills, text input regions posting their codes, the 32
// update regions and their formats, and the status bar.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "int/datafile.h"
#include "int/memdbg.h"
#include "int/widget.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/debug_capture.h"
#include "support/win_fixture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Fonts 50 (10 high) and 51 (12 high) draw nothing and record what they were asked to print.
int recordFont = 50;
// Filled by recToBuf in print order. It is a global that outlives a test, so SetUp empties it, and
// tests clear it again before counting a second round.
std::vector<std::string> printed;

void recFont(int font)
{
    recordFont = font;
}

void recToBuf(unsigned char*, const char* s, int, int, int)
{
    printed.push_back(s);
}

int recHeight()
{
    // The height follows the font selected last, which is how a test can tell from the cleared
    // rectangle whether a region measured in font 50 or 51.
    return recordFont == 50 ? 10 : 12;
}

int recWidth(const char* s)
{
    return 6 * (int)strlen(s);
}

int recCharWidth(int)
{
    return 6;
}

int recSpacing()
{
    return 0;
}

int recMax()
{
    return 6;
}

// recWidth fills three of the slots, so whichever of them a caller measures with, "Hello" comes to
// 5 * 6 = 30. The object has static storage because text_add_manager is given its address and not
// a copy.
const FontMgr recordingFonts{50, 51, recFont, recToBuf, recHeight, recWidth, recCharWidth, recWidth, recSpacing,
    recWidth, recMax};

struct Image {
    int width;
    int height;
    unsigned char value;
};
// What loadImage can find, by name. A test adds its images before it adds the bar; a name left out
// stands for a file that fails to load.
std::map<std::string, Image> images;

// Stands in for the bitmap loader and returns a block of one repeated value, so a bar's filled and
// empty parts can be told apart by colour. An unknown name gives null and leaves width and height
// unwritten. The block comes from mymalloc and is not freed here.
unsigned char* loadImage(const char* name, unsigned char*, int* width, int* height)
{
    auto it = images.find(name);
    if (it == images.end()) {
        return nullptr;
    }
    // The cast comes before the multiplication, so the product is formed in size_t: 200 by 2 gives
    // 400 bytes.
    size_t size = (size_t)it->second.width * it->second.height;
    unsigned char* pixels = static_cast<unsigned char*>(mymalloc(size, __FILE__, __LINE__));
    memset(pixels, it->second.value, size);
    *width = it->second.width;
    *height = it->second.height;
    return pixels;
}

// Gives each test a running window system, the recording fonts, empty widget tables and one blank
// window. A failed ASSERT in SetUp skips the test body, but TearDown still runs.
class Widgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The system is started by the member's constructor, where ASSERT cannot be used, so its
        // result is checked here before anything relies on it.
        ASSERT_EQ(sys_.init_result(), 0);
        ASSERT_EQ(text_add_manager(&recordingFonts), 0);
        text_font(0);
        initWidgets();
        images.clear();
        printed.clear();
        setBitmapLoadFunc(loadImage);
        // Placed at (0, 0), so window and screen coordinates agree and the tests can pass the same
        // numbers to click and pixel.
        win_ = win_add(0, 0, 300, 100, 0, 0);
        ASSERT_NE(win_, -1);
    }
    void TearDown() override
    {
        setBitmapLoadFunc(nullptr);
        initWidgets();
        widgetsClose();
        // Font 0 is selected first so that the current font does not belong to the manager about
        // to be removed; 50 names that manager by a font in its range.
        text_font(0);
        text_remove_manager(50);
    }

    int pixel(int x, int y) const { return win_pixel(win_, x, y); }

    WinSystem sys_;
    int win_ = -1;
};

} // namespace

TEST_F(Widgets, TextRegionIdentifiersStartAtOneAndAreReused)
{
    EXPECT_EQ(win_add_text_region(win_, 0, 0, 50, 50, 0, 0, 0), 1);
    EXPECT_EQ(win_add_text_region(win_, 0, 20, 50, 50, 0, 0, 0), 2);
    // Region 2 stays in use while slot 1 is freed, so the next add has to fill the gap instead of
    // handing out 3.
    EXPECT_EQ(win_delete_text_region(1), 1);
    EXPECT_EQ(win_delete_text_region(1), 0);
    EXPECT_EQ(win_add_text_region(win_, 0, 0, 50, 50, 0, 0, 0), 1);
    // One identifier below the first, one past the two in use, and a negative one: each call
    // reports 0.
    for (int id : {0, 3, -1}) {
        EXPECT_EQ(win_print_text_region(id, "x"), 0) << id;
        EXPECT_EQ(win_update_text_region(id), 0) << id;
        EXPECT_EQ(win_text_region_style(id, 50, 0, 0, 0), 0) << id;
    }
    EXPECT_EQ(text_curr(), 0) << "measuring the font leaves the current one";
}

TEST_F(Widgets, PrintingClearsTheShadowedRectangleThenPrintsWithoutFill)
{
    // The recording font draws no pixels, so whatever shows value 5 afterwards comes from the
    // clearing and not from the text.
    int id = win_add_text_region(win_, 10, 20, 100, 50, 0, 0x10000 | 7, 5);
    ASSERT_EQ(win_print_text_region(id, "Hello"), 1);
    EXPECT_EQ(printed, std::vector<std::string>{"Hello"});
    // 100 wide plus the shadow column, 10 high plus the shadow row.
    EXPECT_EQ(win_run_of(win_, 0, 20, 300, 5), 101);
    // The rectangle spans x 10 to 110 and y 20 to 30, so (110, 30) is its last corner; the next
    // two checks are the first pixels outside it.
    EXPECT_EQ(pixel(110, 30), 5);
    EXPECT_EQ(pixel(111, 30), 0);
    EXPECT_EQ(pixel(10, 31), 0);
    EXPECT_EQ(text_curr(), 0);

    // Restyled to the 12-high shadowed font: the width stays, the height is the font's own.
    ASSERT_EQ(win_text_region_style(id, 51, 0, 0x10000, 6), 1);
    // The new height is 12, so rows 20 to 31 are cleared and row 32 keeps its 0. The length of 2
    // cuts "Hello" to "He" before it reaches the font.
    ASSERT_EQ(win_print_substr_region(id, "Hello", 2), 1);
    EXPECT_EQ(printed.back(), "He");
    EXPECT_EQ(win_run_of(win_, 0, 31, 300, 6), 101);
    EXPECT_EQ(pixel(10, 32), 0);
    // win_center_str is given no font and prints in the current one, so a recording font must be
    // selected for the text to be captured.
    text_font(50);
    EXPECT_EQ(win_center_str(win_, "abcd", 50, 1), 1);
    EXPECT_EQ(printed.back(), "abcd");
}

TEST_F(Widgets, UpdateRegionsFormatTheirValues)
{
    text_font(50);
    int count = 42;
    float half = 0.5f;
    float scaled = 65636.0f * 3;
    char text[] = "plain";
    // Static, because a lambda without captures is needed for the plain callback and can still
    // reach it. It is reset by hand since it survives a repeated run of the test.
    static int callbacks;
    callbacks = 0;
    auto bump = [](void* data) { callbacks += *static_cast<int*>(data); };
    ASSERT_EQ(win_register_update(win_, 0, 0, nullptr, nullptr, &count, UPDATE_INPUT_INT | UPDATE_OUTPUT_INT, 0), 0);
    ASSERT_EQ(win_register_update(win_, 0, 12, nullptr, nullptr, &half, UPDATE_INPUT_FLOAT | UPDATE_OUTPUT_PERCENT, 0), 1);
    ASSERT_EQ(win_register_update(win_, 0, 24, nullptr, nullptr, &half, UPDATE_INPUT_FLOAT | UPDATE_OUTPUT_FLOAT, 0), 2);
    ASSERT_EQ(win_register_update(win_, 0, 36, nullptr, nullptr, &scaled, UPDATE_INPUT_SCALED | UPDATE_OUTPUT_INT, 0), 3);
    // This region has no input of its own: it prints the 3 left by the region before it, so the
    // order of registration matters.
    ASSERT_EQ(win_register_update(win_, 0, 48, nullptr, nullptr, nullptr, UPDATE_INPUT_NONE | UPDATE_OUTPUT_INT, 0), 4);
    ASSERT_EQ(win_register_update(win_, 0, 60, nullptr, nullptr, text, UPDATE_INPUT_TEXT, 0), 5);
    // bump fills both callback slots, yet update_widgets adds 42 once and draw_widgets once more,
    // giving 42 and then 84.
    ASSERT_EQ(win_register_update(win_, 0, 72, bump, bump, &count, UPDATE_INPUT_INT | UPDATE_OUTPUT_CALLBACK, 0), 6);
    ASSERT_EQ(update_widgets(), 1);
    // Seven regions give six strings, as the callback one prints nothing itself. Numbers are
    // padded with spaces, 0.5 becomes 50.00 for the percent format, and text goes out unchanged.
    EXPECT_EQ(printed, (std::vector<std::string>{" 42 ", "  50.00% ", " 0.500000 ", " 3 ", " 3 ", "plain"}));
    EXPECT_EQ(callbacks, 42);
    ASSERT_EQ(draw_widgets(), 1);
    EXPECT_EQ(callbacks, 84);

    printed.clear();
    DebugCapture capture;
    // Registration accepts type bits it does not know and still hands out slots 7 and 8; the
    // trouble shows as debug messages, and the six valid regions go on printing.
    ASSERT_EQ(win_register_update(win_, 0, 84, nullptr, nullptr, &count, 0x20 | UPDATE_OUTPUT_INT, 0), 7);
    ASSERT_EQ(win_register_update(win_, 0, 84, nullptr, nullptr, &count, UPDATE_INPUT_INT | 0x1000, 0), 8);
    update_widgets();
    EXPECT_NE(capture.text().find("Invalid input type given to win_register_update\n"), std::string::npos);
    EXPECT_NE(capture.text().find("Invalid output type given to win_register_update\n"), std::string::npos);
    EXPECT_EQ(printed.size(), 6u);

    // Slots 0 to 8 are taken by now, so this fills the table up to its last slot and the next
    // registration gets -1.
    for (int slot = 9; slot < UPDATE_REGION_SLOTS; slot++) {
        ASSERT_EQ(win_register_update(win_, 0, 0, nullptr, nullptr, &count, 0x10 | 0x100, 0), slot);
    }
    EXPECT_EQ(win_register_update(win_, 0, 0, nullptr, nullptr, &count, 0x10 | 0x100, 0), -1);
    // Slots count from 0, so 32 is the first index past the table.
    EXPECT_EQ(win_delete_update_region(32), 0);
    EXPECT_EQ(win_delete_update_region(3), 1);
    EXPECT_EQ(win_delete_update_region(3), 0);
    EXPECT_EQ(win_register_update(win_, 0, 0, nullptr, nullptr, &count, 0x10 | 0x100, 0), 3);
    win_delete_widgets(win_);
    printed.clear();
    update_widgets();
    EXPECT_TRUE(printed.empty());
}

TEST_F(Widgets, TextInputRegionPostsItsCodeUntilDeleted)
{
    int first = win_add_text_region(win_, 0, 0, 60, 50, 0, 0, 0);
    // With font 50 this region covers x 100 to 159 and y 40 to 49, which is why a click at (110,
    // 45) hits it.
    int second = win_add_text_region(win_, 100, 40, 60, 50, 0, 0, 0);
    char name[] = "name";
    EXPECT_EQ(win_add_text_input_region(first, name, 0, 0), 1);
    EXPECT_EQ(win_add_text_input_region(second, name, 0, 0), 2);
    EXPECT_EQ(printed, (std::vector<std::string>{"name", "name"}));
    EXPECT_EQ(win_add_text_input_region(9, name, 0, 0), 0);
    // The posted code is the base plus the input region's identifier, here 2.
    EXPECT_EQ(sys_.click(110, 45), std::vector<int>{TEXT_INPUT_REGION_CODE_BASE + 2});

    // The delete callback is a lambda without captures, so what it receives has to go into
    // statics.
    static std::string deleted;
    static void* deletedData;
    deleted.clear();
    int token = 7;
    // The callback gets the region's text and the pointer registered with it, unchanged; the
    // address of token proves the latter.
    ASSERT_EQ(win_set_text_input_delete_func(2, [](char* text, void* data) {
        deleted = text;
        deletedData = data;
    }, &token), 1);
    EXPECT_EQ(win_delete_text_input_region(2), 1);
    EXPECT_EQ(deleted, "name");
    EXPECT_EQ(deletedData, &token);
    EXPECT_TRUE(sys_.click(110, 45).empty()) << "a deleted region posts nothing";
    EXPECT_EQ(win_delete_text_input_region(2), 0);
    EXPECT_EQ(win_print_text_region(second, "x"), 0) << "its text region went with it";

    // The slot is free again; deleting the window's widgets removes the rest.
    int third = win_add_text_region(win_, 100, 40, 60, 50, 0, 0, 0);
    EXPECT_EQ(win_add_text_input_region(third, name, 0, 0), 2);
    win_delete_widgets(win_);
    EXPECT_TRUE(sys_.click(110, 45).empty());
    // (5, 5) lies in the first region, whose input region was not deleted singly, so its silence
    // shows that win_delete_widgets took it too.
    EXPECT_TRUE(sys_.click(5, 5).empty());
}

TEST_F(Widgets, StatusBarFillsItsColumnsWithinItsWidth)
{
    images["fill.img"] = Image{200, 2, 9};
    images["back.img"] = Image{200, 2, 3};
    images["short.img"] = Image{100, 2, 3};
    int filled, start, end;
    real_win_get_status_info(0, &filled, &start, &end);
    // The three variables start unset, so the sum holds only if the call writes them even with no
    // bar; -1 in each gives -3.
    EXPECT_EQ(filled + start + end, -3);

    real_win_add_status_bar(win_, 0, "fill.img", "back.img", 50, 10);
    ASSERT_TRUE(statusBarIsActive());
    EXPECT_EQ(pixel(50, 10), 0) << "added without drawing";
    // A quarter of 200 columns is 50 filled, and the background takes the other 150.
    real_win_update_status_bar(0.25f, 1.0f);
    EXPECT_EQ(win_run_of(win_, 50, 10, 200, 9), 50);
    EXPECT_EQ(win_run_of(win_, 50, 11, 200, 3), 150);
    // The step is 0.5 of 150, the difference between the end 200 and the start 50 reported below,
    // not of the whole 200: 50 + 75 = 125.
    real_win_increment_status_bar(0.5f);
    EXPECT_EQ(win_run_of(win_, 50, 10, 200, 9), 125);
    real_win_get_status_info(0, &filled, &start, &end);
    EXPECT_EQ(filled, 125);
    EXPECT_EQ(start, 50);
    EXPECT_EQ(end, 200);

    // Values past the bar draw the whole bar and nothing beyond it; a bar reaching past the window is cut.
    real_win_set_status_bar(0, 500, 900);
    EXPECT_EQ(win_run_of(win_, 0, 10, 300, 9), 200);
    real_win_set_status_bar(0, -20, 0);
    EXPECT_EQ(win_run_of(win_, 0, 10, 300, 9), 0);
    // From x 250 a bar of 200 has 50 columns left in a window 300 wide, and row 99 is the window's
    // last, so its second row falls outside.
    real_win_add_status_bar(win_, 0, "fill.img", "back.img", 250, 99);
    ASSERT_TRUE(statusBarIsActive());
    real_win_set_status_bar(0, 200, 200);
    EXPECT_EQ(win_run_of(win_, 250, 99, 50, 9), 50);

    DebugCapture capture;
    // Both images load, but 200 and 100 columns do not match. The earlier bar is gone as well: a
    // failed add leaves none active.
    real_win_add_status_bar(win_, 0, "fill.img", "short.img", 0, 0);
    EXPECT_FALSE(statusBarIsActive());
    EXPECT_EQ(capture.text(), "status bar dimensions not the same\n");
    real_win_add_status_bar(win_, 0, "fill.img", "missing.img", 0, 0);
    EXPECT_FALSE(statusBarIsActive());
    // With no bar active the update must do nothing and the increment reports 0.
    real_win_update_status_bar(0.5f, 1.0f);
    EXPECT_EQ(real_win_increment_status_bar(0.5f), 0);
}
