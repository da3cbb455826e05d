// Debug output: channels, the formatting limit and the emulated mono console.
#include "plib/vxw/debug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/debug_capture.h"

using namespace drovane;
using drovane::test::DebugCapture;

namespace {

// Checks debug output by what reaches the current channel and by what the emulated mono page
// holds. The channel is module-wide state, so the tests that pick one themselves start and end
// with none registered. A page cell takes two bytes, character then attribute, stored row by row,
// so with 80 columns the character at column 1 of row 2 is byte (2 * 80 + 1) * 2 = 322.
char cell(int column, int row)
{
    return static_cast<char>(debug_mono_page()[(row * DEBUG_CONSOLE_COLUMNS + column) * 2]);
}

std::string row_text(int row, int width)
{
    std::string text;
    for (int c = 0; c < width; c++) {
        text += cell(c, row);
    }
    return text;
}

TEST(Debug, WithoutChannelNothingIsFormatted)
{
    debug_register_func(nullptr);
    EXPECT_EQ(debug_printf("%d", 5), -1);
    EXPECT_EQ(debug_puts("x"), -1);
}

TEST(Debug, LongMessagesAreCutTo259Characters)
{
    DebugCapture capture;
    std::string long_text(300, 'x');
    // The formatted path cuts the text, while debug_puts below hands on all 300 characters.
    debug_printf("%s", long_text.c_str());
    EXPECT_EQ(capture.text(), std::string(259, 'x'));
    capture.clear();
    debug_puts(long_text.c_str());
    EXPECT_EQ(capture.text().size(), 300u);
}

TEST(Debug, MonoConsoleTabsBackspacesAndWraps)
{
    debug_register_func(nullptr);
    debug_register_mono();
    int column = -1;
    int row = -1;
    // Each step starts where the last one ended. Tab stops are at columns 1, 5 and 9, so a tab at
    // column 1 moves on to 5.
    struct Step {
        const char* text;
        int column;
    } steps[] = {{"\t", 1}, {"\t", 5}, {"\t", 9}, {"ab", 11}, {"\b", 10}, {"\r", 0}};
    for (const Step& s : steps) {
        debug_printf("%s", s.text);
        debug_mono_cursor(&column, &row);
        EXPECT_EQ(column, s.column) << s.text;
        EXPECT_EQ(row, 0);
    }
    // The backspace blanked the "b" at column 10, so only the "a" at column 9 is left.
    EXPECT_EQ(row_text(0, 12), std::string(9, ' ') + "a  ");

    // The line feed leaves row 0, 80 characters fill row 1 and the 81st wraps to column 0 of row
    // 2, which puts the cursor at column 1.
    debug_printf("\n%s", std::string(81, 'y').c_str());
    debug_mono_cursor(&column, &row);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    debug_register_func(nullptr);
}

TEST(Debug, MonoConsoleScrollsBelowTheLastRow)
{
    debug_register_func(nullptr);
    debug_register_mono();
    for (int i = 0; i < 26; i++) {
        debug_printf("%c\n", 'A' + i);
    }
    int column;
    int row;
    debug_mono_cursor(&column, &row);
    // 26 line feeds would reach row 26, but the cursor stays on the last row, 24.
    EXPECT_EQ(row, 24);
    EXPECT_EQ(column, 0);
    // Two lines scrolled off: "C" is at the top and the last row is blank.
    EXPECT_EQ(cell(0, 0), 'C');
    EXPECT_EQ(cell(0, 23), 'Z');
    EXPECT_EQ(cell(0, 24), ' ');
    // The odd byte of a cell is its attribute; a row blanked by scrolling gets 7.
    EXPECT_EQ(debug_mono_page()[(24 * DEBUG_CONSOLE_COLUMNS) * 2 + 1], 7);

    debug_clear();
    debug_mono_cursor(&column, &row);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(cell(0, 0), ' ');
    debug_register_func(nullptr);
}

TEST(Debug, EnvironmentSelectsChannelsByWholeNameIgnoringCase)
{
    struct Case {
        const char* value;
        DebugFunc expected;
    } cases[] = {
        {"SCREEN", debug_screen},
        {"Mono", debug_mono},
        {"screens", nullptr},
        {"log", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // Without this a channel left by the previous case could pass for the result of a name
        // that selects nothing.
        debug_register_func(nullptr);
        setenv("DEBUGACTIVE", c.value, 1);
        debug_register_env();
        EXPECT_EQ(debug_current_func(), c.expected) << c.value;
    }
    unsetenv("DEBUGACTIVE");
    debug_register_func(nullptr);
    debug_register_env();
    EXPECT_EQ(debug_current_func(), nullptr);
}

TEST(Debug, ChannelsWriteOnlyWhileCurrent)
{
    debug_register_func(nullptr);
    testing::internal::CaptureStdout();
    // A channel called directly while it is not current still returns 0 but writes nothing.
    EXPECT_EQ(debug_screen("hidden"), 0);
    debug_register_screen();
    EXPECT_EQ(debug_printf("shown %d", 1), 0);
    debug_register_func(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown 1");
}

} // namespace
