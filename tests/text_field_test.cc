// The one-line text entry field: which codes it types, its length limit for any start text, erasing,
// accepting and cancelling, the blinking cursor, and text input switched on only while it runs.
#include "game/screens/text_field.h"
#include "game/base/game_shared.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/game_main.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/input_script.h"
#include "support/win_fixture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Text and fill differ so that a single pixel of the window's buffer tells the cursor from the
// field's ground.
constexpr int kText = 7;
constexpr int kFill = 3;

// Each test gets its own window system, font 0 and a window of 300 by 20 pixels. The field then
// runs in that window on scripted input until Enter, the accept code, Escape or a quit request
// ends it. The font is selected first because the widths measured later depend on the current
// font.
class TextField : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sys.init_result(), 0);
        text_font(0);
        win = win_add(10, 10, 300, 20, 0, 0);
        ASSERT_NE(win, -1);
        game_user_wants_to_quit = 0;
    }
    void TearDown() override
    {
        win_delete(win);
        // The flag is global and outlives the fixture; left set, it would cancel the field of the
        // next test.
        game_user_wants_to_quit = 0;
    }

    // Runs the field over the codes (then Escape for ever); the result and the caller's buffer.
    int type(const std::vector<int>& codes, std::string& text, int max_length)
    {
        // Leaves room for the longest result, 254 characters and a terminator, even from an empty
        // start. The 'X' filler makes a lost terminator show up as a longer text.
        std::vector<char> buffer(text.size() + 400, 'X');
        std::copy(text.begin(), text.end(), buffer.begin());
        buffer[text.size()] = '\0';
        InputScript script(sys.input());
        script.codes(codes);
        // Code 500 accepts as Enter does; the field starts at column 4, row 2 of the window.
        int result = get_input_str(win, 500, buffer.data(), max_length, 4, 2, kText, kFill, 0);
        text = buffer.data();
        return result;
    }

    WinSystem sys;
    int win = -1;
};

TEST_F(TextField, TypesTheCodesItTakesAndKeepsItsLengthLimit)
{
    // A result of 0 means accepted and -1 cancelled; the last text is what the caller's buffer
    // must hold afterwards, which after a cancel is the start text.
    struct Case {
        const char* what;
        std::string start;
        std::vector<int> codes;
        int max_length;
        int result;
        std::string text;
    };
    std::string twelve = "abcdefghijkl";
    std::vector<int> twelve_codes(twelve.begin(), twelve.end());
    twelve_codes.push_back(13);
    std::string long_start(300, 'q');
    // The limit stops typing, not the start text. "Bartholomew Longname" has 20 characters: nine
    // erasures leave 11, which is not below the limit of 11, so 'z' is dropped; a tenth leaves 10
    // and 'z' becomes the eleventh. Codes 8 and 339 both erase the last character.
    const Case cases[] = {
        {"the twelfth character of eleven is ignored", "", twelve_codes, 11, 0, "abcdefghijk"},
        {"32 to 122 typed, above and control codes not", "", {' ', '!', 'A', 'z', '9', '{', '|', '}', '~', 1, 9, 200, 13},
         11, 0, " !Az9"},
        {"backspace on empty does nothing, then erases", "", {8, 'a', 'b', 339, 'c', 8, 13}, 11, 0, "a"},
        {"enter on an empty field", "", {13}, 11, 0, ""},
        {"the accept code accepts", "Ab", {'c', 500}, 11, 0, "Abc"},
        {"a start text longer than the limit is kept whole", "Bartholomew Longname", {13}, 11, 0,
         "Bartholomew Longname"},
        {"the long start text takes no more", "Bartholomew Longname", {'z', 13}, 11, 0, "Bartholomew Longname"},
        {"the long start text erases, and takes again only below the limit", "Bartholomew Longname",
         {8, 8, 8, 8, 8, 8, 8, 8, 8, 'z', 13}, 11, 0, "Bartholomew"},
        {"erased below the limit it takes again", "Bartholomew Longname",
         {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 'z', 13}, 11, 0, "Bartholomez"},
        {"no field is longer than 254", long_start, {'z', 13}, 1000, 0, std::string(254, 'q')},
        {"escape after typing leaves the caller's text", "Old", {'N', 'e', 'w', 27}, 11, -1, "Old"},
        {"a quit request cancels", "Old", {8, 8}, 11, -1, "Old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.start;
        std::vector<int> codes = c.codes;
        // The case is picked by its name, so this string and the one in the table must stay the
        // same.
        if (std::string(c.what) == "a quit request cancels") {
            game_user_wants_to_quit = 2;
        }
        EXPECT_EQ(type(codes, text, c.max_length), c.result);
        EXPECT_EQ(text, c.text);
        game_user_wants_to_quit = 0;
    }
}

TEST_F(TextField, TheCursorBlinksEveryThirdFrameOfAtLeast41Milliseconds)
{
    // The field's last cell is the cursor's place; its right columns change with the cursor.
    std::vector<int> seen;
    std::vector<uint32_t> times;
    char text[16] = "";
    InputScript script(sys.input());
    // The field is empty, so the cursor stands in its first cell, at x 4; this is the last column
    // of a cell one blank wide.
    int cell_x = 4 + text_width(" ") - 1;
    for (int pass = 0; pass < 10; pass++) {
        script.then([&] {
            // Row 2 of a buffer 300 pixels wide, the window's width.
            seen.push_back(win_get_buf(win)[2 * 300 + cell_x]);
            times.push_back(sys.input().now());
        });
    }
    // Enter comes after the ten samples, so the field ends by itself.
    script.code(13);
    EXPECT_EQ(get_input_str(win, 500, text, 11, 4, 2, kText, kFill, 0), 0);
    ASSERT_EQ(seen.size(), 10u);
    // Passes 1-3 before the first change; the cursor shows after pass 3 and hides after pass 6.
    int before = seen[0];
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(seen[i], before) << i;
    }
    EXPECT_EQ(seen[3], kText);
    EXPECT_EQ(seen[5], kText);
    EXPECT_EQ(seen[6], kFill);
    EXPECT_EQ(seen[8], kFill);
    EXPECT_EQ(seen[9], kText);
    for (size_t i = 1; i < times.size(); i++) {
        EXPECT_GE(times[i] - times[i - 1], 41u) << i;
    }
}

TEST_F(TextField, TextInputIsOnExactlyWhileTheFieldRuns)
{
    bool on_during = false;
    char text[16] = "";
    InputScript script(sys.input());
    script.then([&] { on_during = sys.input().text_input_on(); }).code(13);
    // Taken before the field runs: exactly two more calls mean one switch on and one off, with
    // none repeated on each pass.
    int calls = sys.input().text_input_calls();
    get_input_str(win, 500, text, 11, 4, 2, kText, kFill, 0);
    EXPECT_TRUE(on_during);
    EXPECT_FALSE(sys.input().text_input_on());
    EXPECT_EQ(sys.input().text_input_calls(), calls + 2);
}

} // namespace
