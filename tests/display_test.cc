// The message monitor: wrapping into lines, the ring of 100 lines, scrolling and drawing.
#include <gtest/gtest.h>

#include <string>

#include "game/shell/display.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "plib/vxw/win.h"
#include "support/interface_art.h"
#include "support/shell_world.h"

namespace drovane::test {
namespace {

const std::string bullet = "\x95";

class Monitor : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.open()); }
    ShellWorld world;

    // The stored lines from the oldest written slot to the newest.
    static std::string newest(int back)
    {
        return display_line((display_start() + DISPLAY_LINES - 1 - back) % DISPLAY_LINES);
    }
};

TEST_F(Monitor, BreaksMessagesAtBlanksWithTheBulletOnTheFirstLineOnly)
{
    // Font: 5-pixel characters, spacing 1, 10 high: six lines shown, room 167 - 6 - 5 for the first line
    // and 161 for the others; a line must be narrower than its room, so 26 characters fit and 27 do not.
    EXPECT_EQ(display_visible_lines(), 6);
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"aaaa bbbb", {bullet + "aaaa bbbb"}},
        {std::string(26, 'x'), {bullet + std::string(26, 'x')}},
        {"aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd", {bullet + "aaaaaaaaaa bbbbbbbbbb", "cccccccccc dddddddddd"}},
        {std::string(20, 'a') + " " + std::string(26, 'b') + " c", {bullet + std::string(20, 'a'), std::string(26, 'b'), "c"}},
        {std::string(20, 'a') + " " + std::string(27, 'b') + " c", {bullet + std::string(20, 'a'), std::string(27, 'b')}},
        // A word wider than the room is cut to the line's length and the rest of the message dropped.
        {std::string(27, 'y') + " tail", {bullet + std::string(27, 'y')}},
        {std::string(100, 'z') + " more", {bullet + std::string(78, 'z')}},
    };
    for (const Case& c : cases) {
        int before = display_start();
        display_print(c.text.c_str());
        int stored = (display_start() - before + DISPLAY_LINES) % DISPLAY_LINES;
        ASSERT_EQ(stored, static_cast<int>(c.lines.size())) << c.text;
        for (size_t i = 0; i < c.lines.size(); i++) {
            EXPECT_EQ(newest(static_cast<int>(c.lines.size() - 1 - i)), c.lines[i]) << c.text;
        }
        EXPECT_EQ(display_current(), display_start());
    }
}

TEST_F(Monitor, KeepsTheLastHundredLinesAndScrollsUpToTheOldest)
{
    for (int i = 1; i <= 101; i++) {
        display_print(("line " + std::to_string(i)).c_str());
    }
    EXPECT_EQ(display_line(0), bullet + "line 101");
    EXPECT_EQ(display_line(1), bullet + "line 2");
    int steps = 0;
    while (steps < 200) {
        int before = display_current();
        display_scroll_up(0, 0);
        if (display_current() == before) {
            break;
        }
        steps++;
    }
    // The view stops with the oldest remaining line (slot 1) as its newest.
    EXPECT_EQ(steps, 99);
    EXPECT_EQ(display_current(), 2);
    display_scroll_down(0, 0);
    EXPECT_EQ(display_current(), 3);
    // A new message brings the view back to the newest lines.
    display_print("latest");
    EXPECT_EQ(display_current(), display_start());
    display_scroll_down(0, 0);
    EXPECT_EQ(display_current(), display_start());
    display_reset();
    EXPECT_EQ(display_start(), 0);
    EXPECT_EQ(display_line(1), std::string());
}

TEST_F(Monitor, DrawsEachLineOnePixelFurtherRightInTheBarWindow)
{
    for (int i = 0; i < 6; i++) {
        display_print("m");
    }
    // Line i starts at x 23 + i, y 24 + 10 i; the column font writes its column number (1 for the first).
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(win_pixel(interfaceWindow, 23 + i, 24 + 10 * i), 1) << i;
        if (i > 0) {
            EXPECT_EQ(win_pixel(interfaceWindow, 22 + i, 24 + 10 * i), BAR_MONITOR_COLOR) << i;
        }
    }
    display_reset();
    EXPECT_EQ(win_pixel(interfaceWindow, 23, 24), BAR_MONITOR_COLOR);
}

TEST_F(Monitor, HalvesOfTheMonitorScrollWhenClickedAndSetTheirPointers)
{
    for (int i = 0; i < 10; i++) {
        display_print("x");
    }
    intface_show();
    // The bar sits at the bottom of the 640 x 480 screen.
    int top = 480 - 100;
    world.map.win->hover(60, top + 30);
    EXPECT_EQ(gmouse_get_cursor(), 2);
    world.map.win->click(60, top + 30);
    EXPECT_EQ(display_current(), display_start() - 1);
    world.map.win->hover(60, top + 70);
    EXPECT_EQ(gmouse_get_cursor(), 3);
    world.map.win->click(60, top + 70);
    EXPECT_EQ(display_current(), display_start());
    world.map.win->hover(300, 100);
    EXPECT_NE(gmouse_get_cursor(), 3);
}

} // namespace
} // namespace drovane::test
