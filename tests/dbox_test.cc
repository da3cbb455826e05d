// The message box and the two file pickers on the sample data set: the box's size and answers, a quit
// request that never answers yes, the pickers' scrolling, double clicks, typed names and the plain names
// they hand back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/shell/dbox.h"
#include "game/base/game_shared.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "plib/color/color.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/input_script.h"
#include "support/pointer_click.h"
#include "support/screen_shot.h"
#include "support/shell_game.h"
#include "support/shell_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kBoxX = 169;
constexpr int kBoxY = 117;

class Dbox : public ShellGame {
protected:
    int box(const std::function<void(InputScript&)>& script, const char* title, std::vector<const char*> lines,
            int flags, const char* second = nullptr)
    {
        return run(script, [&] {
            return dialog_out(title, lines.data(), static_cast<int>(lines.size()), kBoxX, kBoxY, 1, second, 2,
                              flags);
        });
    }
};

// The box's window, found under its top left corner.
int box_window()
{
    return win_get_top_win(kBoxX + 1, kBoxY + 1);
}

TEST_F(Dbox, SizeFollowsTheContentAndTheFlags)
{
    const char* shortLine = "Short";
    const char* wide = "A line far wider than the small box";
    struct Case {
        const char* name;
        const char* title;
        std::vector<const char*> lines;
        int flags;
        const char* second;
        int width;
    } cases[] = {
        {"four short lines", nullptr, {shortLine, shortLine, shortLine, shortLine}, 0, nullptr,
         SHELL_SMALL_BOX_WIDTH},
        {"five lines and a title", "Title", {shortLine, shortLine, shortLine, shortLine, shortLine}, 0, nullptr,
         SHELL_LARGE_BOX_WIDTH},
        {"a wide line", nullptr, {wide}, 0, nullptr, SHELL_LARGE_BOX_WIDTH},
        {"a wide line, small asked", nullptr, {wide}, DIALOG_BOX_SMALL, nullptr, SHELL_SMALL_BOX_WIDTH},
        {"large asked", nullptr, {shortLine}, DIALOG_BOX_LARGE, nullptr, SHELL_LARGE_BOX_WIDTH},
        {"yes/no", nullptr, {shortLine}, DIALOG_BOX_YES_NO | DIALOG_BOX_SMALL, nullptr, SHELL_LARGE_BOX_WIDTH},
        {"a second label", nullptr, {shortLine}, DIALOG_BOX_SMALL, "Later", SHELL_LARGE_BOX_WIDTH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int width = 0;
        EXPECT_EQ(box([&](InputScript& s) {
            s.then([&] {
                width = win_width(box_window());
            }).code(13);
        }, c.title, c.lines, c.flags, c.second), 1);
        EXPECT_EQ(width, c.width);
    }
    // The box is gone afterwards.
    EXPECT_NE(win_width(box_window()), SHELL_SMALL_BOX_WIDTH);
}

TEST_F(Dbox, YesNoAnswersByKeyLetterAndButton)
{
    // The large box's buttons: Yes at (37 + 13, 98 + 4), No one plate and 24 pixels further.
    int yes_x = kBoxX + 37 + 13 + 5;
    int no_x = kBoxX + 37 + SHELL_PLATE_WIDTH + 37 + 5;
    int button_y = kBoxY + 98 + 4 + 5;
    struct Case {
        std::function<void(InputScript&)> answer;
        int result;
    } cases[] = {
        {[](InputScript& s) { s.code('Y'); }, 1},
        {[](InputScript& s) { s.code('y'); }, 1},
        {[](InputScript& s) { s.code(13); }, 1},
        {[&](InputScript& s) { s.click(yes_x, button_y); }, 1},
        {[](InputScript& s) { s.code('N'); }, 0},
        {[](InputScript& s) { s.code('n'); }, 0},
        {[](InputScript& s) { s.code(27); }, 0},
        {[&](InputScript& s) { s.click(no_x, button_y); }, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(box(c.answer, "Overwrite?", {"The file exists."}, DIALOG_BOX_YES_NO), c.result);
    }
    // Letters answer only a yes/no box: a plain box waits for its button.
    EXPECT_EQ(box([](InputScript& s) { s.code('y').code('n').code(DBOX_FIRST_BUTTON); }, "Note", {"Done."}, 0), 1);
}

// A quit request pending while a question is open ends it with no, whatever the key.
TEST_F(Dbox, QuitRequestNeverAnswersYes)
{
    for (int key : {int('y'), 13, DBOX_FIRST_BUTTON, -1}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(box([&](InputScript& s) {
            s.then([] { game_user_wants_to_quit = 3; });
            if (key != -1) {
                s.code(key);
            }
        }, "Overwrite?", {"The file exists."}, DIALOG_BOX_YES_NO), 0);
        game_user_wants_to_quit = 0;
    }
}

// The leftmost ink of a row range of the box, in box coordinates; -1 when there is none.
int leftmost_ink(int top, int bottom)
{
    int win = box_window();
    const unsigned char* buffer = win_get_buf(win);
    int width = win_width(win);
    unsigned char background = buffer[(top - 1) * width + width / 2];
    int left = -1;
    for (int y = top; y < bottom; y++) {
        for (int x = 14; x < width - 14; x++) {
            if (buffer[y * width + x] != background && (left == -1 || x < left)) {
                left = x;
            }
        }
    }
    return left;
}

TEST_F(Dbox, TextIsCentredOrLeftAlignedAndWideLinesWrap)
{
    text_font(101);
    int h = text_height();
    const char* line = "Centre";
    int centred = -1;
    int left = -1;
    int first_row_ink = -1;
    int third_row_ink = -1;
    // One line, no title, in the large box: y = 27 + 6h/2 - 2h/2.
    int top = 27 + 6 * h / 2 - h * 2 / 2;
    box([&](InputScript& s) { s.then([&] { centred = leftmost_ink(top, top + h); }).code(13); }, nullptr, {line},
        DIALOG_BOX_LARGE);
    box([&](InputScript& s) { s.then([&] { left = leftmost_ink(top, top + h); }).code(13); }, nullptr, {line},
        DIALOG_BOX_LARGE | DIALOG_BOX_NO_HORIZONTAL_CENTERING);
    text_font(101);
    EXPECT_EQ(centred, (SHELL_LARGE_BOX_WIDTH - text_width(line)) / 2);
    EXPECT_EQ(left, 29);

    // A line wider than the box breaks into pieces on the rows below, text starting at 27 unless centred.
    const char* wide =
        "This line is much wider than the large box and wraps onto the next rows, and onto a third row below them "
        "as well";
    box([&](InputScript& s) {
        s.then([&] {
            first_row_ink = leftmost_ink(27, 27 + h);
            third_row_ink = leftmost_ink(27 + 2 * h, 27 + 3 * h);
        }).code(13);
    }, nullptr, {wide}, DIALOG_BOX_LARGE | DIALOG_BOX_NO_VERTICAL_CENTERING);
    EXPECT_NE(first_row_ink, -1);
    EXPECT_NE(third_row_ink, -1);
}

TEST_F(Dbox, QuitBoxAsksAndSetsTheRequestOnYes)
{
    EXPECT_EQ(run([](InputScript& s) { s.code('n'); }, [] { return game_quit_with_confirm(); }), 0);
    EXPECT_EQ(game_user_wants_to_quit, 0);
    EXPECT_EQ(run([](InputScript& s) { s.code('y'); }, [] { return game_quit_with_confirm(); }), 1);
    EXPECT_EQ(game_user_wants_to_quit, 2);
}

TEST(DboxNames, PlainNames)
{
    struct Case {
        const char* name;
        bool with_extension;
        bool without;
    } cases[] = {
        {"HERO", true, true},       {"HERO1234", true, true},    {"HERO12345", false, false},
        {"HERO1234.GCD", true, false}, {"HERO12345.GCD", false, false},
        {"HERO.GCD", true, false},  {"A.TXT", true, false},     {"A.TEXT", false, false},
        {"", false, false},         {".GCD", false, false},     {"HERO.", false, false},
        {"..\\EVIL", false, false}, {"A/B", false, false},      {"A B", false, false},
        {"A.B.C", false, false},    {"C:X", false, false},      {"x_-()", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dbox_plain_name(c.name, true), c.with_extension);
        EXPECT_EQ(dbox_plain_name(c.name, false), c.without);
    }
}

class Picker : public Dbox {
protected:
    std::vector<std::string> storage;
    std::vector<char*> names;

    void list(int count)
    {
        storage.clear();
        for (int i = 0; i < count; i++) {
            storage.push_back("NAME" + std::to_string(i) + ".GCD");
        }
        point();
    }
    void point()
    {
        names.clear();
        for (std::string& s : storage) {
            names.push_back(s.data());
        }
    }
    int pick(bool save, const std::function<void(InputScript&)>& script, char* out)
    {
        return run(script, [&] {
            return save ? save_file_dialog("Title", names.data(), out, static_cast<int>(names.size()), 168, 80, 0)
                        : file_dialog("Title", names.data(), out, static_cast<int>(names.size()), 168, 80, 0);
        });
    }
    // The screen point of row r of the list.
    static int row_y(int row)
    {
        text_font(101);
        return 80 + 49 + row * text_height() + 2;
    }
    static constexpr int kRowX = 168 + 55 + 10;
};

TEST_F(Picker, ListScrollsToTheLastNameAndChoosesTheSelectedOne)
{
    list(30);
    char out[DBOX_NAME_SIZE] = "";
    struct Case {
        std::vector<int> keys;
        const char* name;
    } cases[] = {
        {{}, "NAME0.GCD"},
        {{KEY_CODE_END}, "NAME29.GCD"},
        {std::vector<int>(40, KEY_CODE_DOWN), "NAME29.GCD"},  // the last name on the bottom row, and no further
        {std::vector<int>(18, KEY_CODE_DOWN), "NAME18.GCD"},  // top at its last position
        {std::vector<int>(19, KEY_CODE_DOWN), "NAME19.GCD"},  // then the row moves
        {{KEY_CODE_END, KEY_CODE_UP}, "NAME28.GCD"},          // top 17, row 11
        {{KEY_CODE_END, KEY_CODE_HOME}, "NAME0.GCD"},
        {{KEY_CODE_UP, KEY_CODE_UP}, "NAME0.GCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::strcpy(out, "unchanged");
        EXPECT_EQ(pick(false, [&](InputScript& s) { s.codes(c.keys).code(DBOX_FIRST_BUTTON); }, out), 0);
        EXPECT_STREQ(out, c.name);
    }
    // A short list moves only the row, up to its last name.
    list(5);
    EXPECT_EQ(pick(false, [](InputScript& s) { s.codes(std::vector<int>(9, KEY_CODE_DOWN)).code(500); }, out), 0);
    EXPECT_STREQ(out, "NAME4.GCD");
    EXPECT_EQ(pick(false, [](InputScript& s) { s.code(KEY_CODE_END).code(KEY_CODE_UP).code(500); }, out), 0);
    EXPECT_STREQ(out, "NAME3.GCD");
}

TEST_F(Picker, CancelEmptyListAndQuitRequestEndWithOne)
{
    list(5);
    char out[DBOX_NAME_SIZE] = "kept";
    EXPECT_EQ(pick(false, [](InputScript& s) { s.code(27); }, out), 1);
    EXPECT_EQ(pick(false, [](InputScript& s) { s.code(DBOX_SECOND_BUTTON); }, out), 1);
    EXPECT_EQ(pick(true, [](InputScript& s) { s.code(27); }, out), 1);
    EXPECT_EQ(pick(false, [](InputScript& s) { s.then([] { game_user_wants_to_quit = 3; }); }, out), 1);
    game_user_wants_to_quit = 0;
    EXPECT_STREQ(out, "kept");
    list(0);
    EXPECT_EQ(pick(false, [](InputScript& s) { s.code(DBOX_FIRST_BUTTON); }, out), 1);
}

// Both pickers as the pointer meets them: the buttons show whole beside the list (twelve rows of a tall font do
// not run over them), a click on a name lights that name alone, the arrows move the selection, Done chooses,
// Cancel leaves, and Enter chooses as Done does.
TEST_F(Picker, EveryButtonShowsAndAnswersThePointerAndAClickLightsItsName)
{
    list(30);
    text_font(101);
    const int h = text_height();
    // The highlight's pixels in each of the first three rows.
    auto lit = [h](int row) {
        int n = 0;
        for (int y = row_y(row) - 2; y < row_y(row) - 2 + h; y++) {
            for (int x = 168 + 55; x < 168 + 55 + 190; x++) {
                n += shown_pixel(x, y) == colorTable[0x7FEB] ? 1 : 0;
            }
        }
        return n;
    };
    // Pixels of a colour in a band of the picker's window (at 168, 80).
    auto ink = [](int x, int y, int width, int height, int rgb) {
        int n = 0;
        for (int row = 80 + y; row < 80 + y + height; row++) {
            for (int column = 168 + x; column < 168 + x + width; column++) {
                n += shown_pixel(column, row) == colorTable[rgb] ? 1 : 0;
            }
        }
        return n;
    };
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save picker" : "list picker");
        char out[DBOX_NAME_SIZE] = "";
        std::vector<double> shown;
        int done_label = 0;
        int cancel_label = 0;
        int field = 0;
        std::vector<int> rows;
        int result = pick(save, [&](InputScript& s) {
            s.idle().then([&] {
                for (int code : {DBOX_FIRST_BUTTON, DBOX_SECOND_BUTTON, DBOX_UP_PRESSED, DBOX_DOWN_PRESSED}) {
                    shown.push_back(button_shown(button_of_code(code)));
                }
                int row = save ? 213 : 187;
                // The tops of the labels and of the name, where twelve tall rows would reach.
                done_label = ink(79, row, 60, 6, 0x4A23);
                cancel_label = ink(182, row, 60, 6, 0x4A23);
                field = ink(57, 190, 100, 4, 0x3E0);
            });
            pointer_click_at(s, kRowX, row_y(2));
            s.idle().then([&] { rows = {lit(0), lit(1), lit(2)}; });
            pointer_click_code(s, DBOX_DOWN_PRESSED);
            pointer_click_code(s, DBOX_DOWN_PRESSED);
            pointer_click_code(s, DBOX_UP_PRESSED);
            pointer_click_code(s, DBOX_FIRST_BUTTON);
        }, out);
        EXPECT_EQ(result, 0);
        // The arrows move the selection; the save picker's field keeps the name clicked.
        EXPECT_STREQ(out, save ? "NAME2" : "NAME3.GCD");
        ASSERT_EQ(shown.size(), 4u);
        for (size_t i = 0; i < shown.size(); i++) {
            EXPECT_GT(shown[i], 0.9) << "button " << i << " is drawn whole";
        }
        EXPECT_GT(done_label, 10) << "the list leaves Done's label showing";
        EXPECT_GT(cancel_label, 10);
        if (save) {
            EXPECT_GT(field, 10) << "the list leaves the typed name showing";
        }
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], 0) << "the first name is no longer lit";
        EXPECT_EQ(rows[1], 0);
        EXPECT_GT(rows[2], 10) << "the name clicked is lit";

        std::strcpy(out, "kept");
        EXPECT_EQ(pick(save, [](InputScript& s) { pointer_click_code(s, DBOX_SECOND_BUTTON); }, out), 1);
        EXPECT_STREQ(out, "kept");
        EXPECT_EQ(pick(save, [](InputScript& s) { s.code(KEY_CODE_DOWN).code(13); }, out), 0);
        EXPECT_STREQ(out, save ? "kept" : "NAME1.GCD");
    }
}

TEST_F(Picker, TwoClicksOnOneRowChooseItClicksOnTwoRowsMoveTheSelection)
{
    list(5);
    char out[DBOX_NAME_SIZE] = "";
    EXPECT_EQ(pick(false, [](InputScript& s) { s.click(kRowX, row_y(2)).click(kRowX, row_y(2)); }, out), 0);
    EXPECT_STREQ(out, "NAME2.GCD");
    EXPECT_EQ(pick(false, [](InputScript& s) {
        s.click(kRowX, row_y(1)).click(kRowX, row_y(3)).code(DBOX_FIRST_BUTTON);
    }, out), 0);
    EXPECT_STREQ(out, "NAME3.GCD");
    // A click below the names takes the last one.
    EXPECT_EQ(pick(false, [](InputScript& s) { s.click(kRowX, row_y(10)).code(DBOX_FIRST_BUTTON); }, out), 0);
    EXPECT_STREQ(out, "NAME4.GCD");
    // The save picker's double click gives the name without its extension.
    EXPECT_EQ(pick(true, [](InputScript& s) { s.click(kRowX, row_y(1)).click(kRowX, row_y(1)); }, out), 0);
    EXPECT_STREQ(out, "NAME1");
}

// Holding an arrow: one step at once, then one a pass from the 15th pass on, until its release.
TEST_F(Picker, HeldArrowRepeats)
{
    list(30);
    char out[DBOX_NAME_SIZE] = "";
    EXPECT_EQ(pick(false, [](InputScript& s) {
        s.code(DBOX_DOWN_PRESSED);
        for (int i = 0; i < 20; i++) {
            s.idle();
        }
        s.code(DBOX_DOWN_RELEASED).code(DBOX_FIRST_BUTTON);
    }, out), 0);
    EXPECT_STREQ(out, "NAME7.GCD");
    EXPECT_EQ(pick(false, [](InputScript& s) {
        s.code(KEY_CODE_END).code(DBOX_UP_PRESSED).code(DBOX_UP_RELEASED).code(DBOX_FIRST_BUTTON);
    }, out), 0);
    EXPECT_STREQ(out, "NAME28.GCD");
}

TEST_F(Picker, SavePickerTakesOnlyEightFileNameCharacters)
{
    list(3);
    char out[DBOX_NAME_SIZE] = "";
    auto type = [](const std::string& text) {
        std::vector<int> codes;
        for (char c : text) {
            codes.push_back(static_cast<unsigned char>(c));
        }
        return codes;
    };
    struct Case {
        const char* start;
        std::vector<int> keys;
        int result;
        const char* name;
    } cases[] = {
        {"", type("ABCDEFGHIJKL"), 0, "ABCDEFGH"},
        {"", type("A.B C/D\\E:F*"), 0, "ABCDEF"},
        {"HERO", type("TAMSIN"), 0, "TAMSIN"},   // typing replaces the offered name
        {"HERO", {8, 8, 'X'}, 0, "HEX"},         // erasing edits it
        {"HERO", {339, 339, 339, 339, 339}, 1, "HERO"},
        {"", {}, 1, ""},
        {".GCD", {}, 1, ".GCD"},
        {"..\\..\\EVIL", type("X"), 0, "X"},   // starts with a dot: the field starts empty
        {"C:\\EVIL\\NAME", {}, 0, "CEVILNAM"},              // taken character by character as if typed
        {"LONGNAME", {}, 0, "LONGNAME"},
        {"MUCHTOOLONGNAME", {}, 0, "MUCHTOOL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        std::snprintf(out, sizeof(out), "%s", c.start);
        std::vector<int> keys = c.keys;
        keys.push_back(13);
        int result = pick(true, [&](InputScript& s) { s.codes(keys); }, out);
        EXPECT_EQ(result, c.result);
        EXPECT_STREQ(out, c.name);
    }
}

// A name cut at the field's limit, typed past it or offered longer, is said so in the highlight's colour in the
// gap between the title and the list, well clear of the buttons under the field; erasing a letter takes the note
// away.
TEST_F(Picker, ANameCutAtTheFieldsLimitIsSaidSo)
{
    list(3);
    text_font(101);
    const int h = text_height();
    // Highlighted pixels of the picker at (168, 80) in rows first..last - 1, across the list's width.
    auto highlighted = [](int first, int last) {
        int n = 0;
        for (int y = 80 + first; y < 80 + last; y++) {
            for (int x = 168 + 36; x < 168 + 250; x++) {
                n += shown_pixel(x, y) == colorTable[0x7FEB] ? 1 : 0;
            }
        }
        return n;
    };
    struct Shown {
        int above_list = -1;
        int below_field = -1;
    };
    struct Case {
        const char* start;
        std::vector<int> keys;
        bool said;
    } cases[] = {
        {"", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, false},
        {"", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}, true},
        {"", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 8}, false},
        {"TOOLONGNAME", {}, true},
        {"LONGNAME", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys) + " " + c.start);
        char out[DBOX_NAME_SIZE] = "";
        std::snprintf(out, sizeof(out), "%s", c.start);
        Shown shown;
        pick(true, [&](InputScript& s) {
            s.codes(c.keys).idle().idle().then([&] {
                // Above the list (which starts at 49); from the field's last row down to the box's foot, where
                // the DONE and CANCEL labels stand at 213.
                shown = {highlighted(0, 49), highlighted(190 + h, 240)};
            });
            s.code(27);
        }, out);
        EXPECT_EQ(shown.below_field, 0) << "nothing crowds the buttons";
        if (c.said) {
            EXPECT_GT(shown.above_list, 20);
        } else {
            EXPECT_EQ(shown.above_list, 0);
        }
    }
}

// Entries of the list that are not plain names cannot be chosen; their name field keeps only the characters a
// player could type.
TEST_F(Picker, ListedNamesThatAreNotPlainCannotBeChosen)
{
    storage = {"..\\..\\CONFIG.SYS", "VERYLONGNAME.GCD", "A B.GCD", "GOOD.GCD"};
    point();
    char out[DBOX_NAME_SIZE] = "";
    for (int row = 0; row < 3; row++) {
        SCOPED_TRACE(row);
        std::strcpy(out, "kept");
        std::vector<int> downs(static_cast<size_t>(row), KEY_CODE_DOWN);
        EXPECT_EQ(pick(false, [&](InputScript& s) { s.codes(downs).code(DBOX_FIRST_BUTTON).code(27); }, out), 1);
        EXPECT_STREQ(out, "kept");
        EXPECT_EQ(pick(false, [&](InputScript& s) { s.click(kRowX, row_y(row)).click(kRowX, row_y(row)).code(27); },
                       out), 1);
        EXPECT_STREQ(out, "kept");
        EXPECT_EQ(pick(true, [&](InputScript& s) { s.click(kRowX, row_y(row)).click(kRowX, row_y(row)).code(27); },
                       out), 1);
        EXPECT_STREQ(out, "kept");
    }
    EXPECT_EQ(pick(false, [](InputScript& s) { s.codes({KEY_CODE_END}).code(DBOX_FIRST_BUTTON); }, out), 0);
    EXPECT_STREQ(out, "GOOD.GCD");
    // A single click puts the typed-key form of a listed name in the save picker's field.
    std::strcpy(out, "");
    EXPECT_EQ(pick(true, [](InputScript& s) { s.click(kRowX, row_y(1)).code(13); }, out), 0);
    EXPECT_STREQ(out, "VERYLONG");
    // Typing after a click replaces the listed name rather than running on from it.
    EXPECT_EQ(pick(true, [](InputScript& s) { s.click(kRowX, row_y(3)).codes({'N', 'E', 'W'}).code(13); }, out), 0);
    EXPECT_STREQ(out, "NEW");
}

} // namespace
