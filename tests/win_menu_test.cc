// Menu bars, pull-downs, the debug window and the timed-message settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plib/color/color.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "plib/vxw/win_debug.h"
#include "plib/vxw/win_menu.h"
#include "support/input_script.h"
#include "support/palette_writer.h"
#include "support/scratch.h"
#include "support/win_fixture.h"

namespace drovane {
namespace {

using test::InputScript;
using test::WinSystem;
using MenuSystem = test::SchemeWinSystem;
constexpr auto px = test::win_pixel;
constexpr auto run_of = test::win_run_of;

constexpr int th = 8;
constexpr int border = 4;
constexpr int background = 2;
constexpr int fg = 3;

int scheme(int n)
{
    return VXW_resolve_color(0x100 + n);
}

char open_item[] = "Open";
char empty_item[] = "";
char quit_item[] = "Quit";
char* file_items[] = {open_item, empty_item, quit_item};

TEST(MenuBar, RegistrationAndRefusals)
{
    MenuSystem ms;
    int id = win_add(100, 100, 200, 100, 1, 0);
    ASSERT_NE(id, -1);
    EXPECT_EQ(win_register_menu_bar(id, 0, 0, 201, 12, border, background), -1);
    EXPECT_EQ(win_register_menu_bar(id, 0, 90, 200, 12, border, background), -1);
    EXPECT_EQ(win_register_menu_bar(id, -1, 0, 20, 12, border, background), -1);
    EXPECT_EQ(win_register_menu_bar(id + 1, 0, 0, 200, 12, border, background), -1);
    EXPECT_EQ(win_register_menu_pulldown(id, 10, "File", 400, 3, file_items, fg, 1), -1);
    EXPECT_EQ(px(id, 0, 0), 1);

    ASSERT_EQ(win_register_menu_bar(id, 0, 0, 200, 12, border, background), 0);
    EXPECT_EQ(win_register_menu_bar(id, 0, 20, 200, 12, border, background), -1);
    EXPECT_EQ(px(id, 0, 0), border);
    EXPECT_EQ(px(id, 199, 11), border);
    EXPECT_EQ(px(id, 100, 5), background);
    EXPECT_EQ(px(id, 100, 12), 1);

    // The title at bar left + x, centred on the bar's rows, in the border colour.
    ASSERT_EQ(win_register_menu_pulldown(id, 10, "File", 400, 3, file_items, fg, 1), 0);
    EXPECT_EQ(run_of(id, 0, 1, 200, border), 24 + 2);
    EXPECT_EQ(px(id, 10, 1), border);
    EXPECT_EQ(px(id, 33, 8), border);
    EXPECT_EQ(px(id, 34, 8), background);
    const MenuBar* bar = VXW_find(id)->menu;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->pulldowns[0].rect.left, 10);
    EXPECT_EQ(bar->pulldowns[0].rect.top, 1);
    EXPECT_EQ(bar->pulldowns[0].rect.right, 33);
    EXPECT_EQ(bar->pulldowns[0].rect.bottom, 8);

    for (int i = 1; i < 15; i++) {
        EXPECT_EQ(win_register_menu_pulldown(id, 40 + i, "x", 400 + i, 0, nullptr, fg, 1), 0);
    }
    EXPECT_EQ(win_register_menu_pulldown(id, 190, "y", 500, 0, nullptr, fg, 1), -1);
    EXPECT_EQ(bar->pulldown_count, 15);

    win_delete_menu_bar(id);
    EXPECT_EQ(VXW_find(id)->menu, nullptr);
    EXPECT_EQ(px(id, 0, 0), 1);
    EXPECT_EQ(px(id, 10, 1), 1);
    // The bar is gone with its window too (nothing leaks under the sanitizer).
    ASSERT_EQ(win_register_menu_bar(id, 0, 0, 200, 12, border, background), 0);
    win_delete(id);
}

TEST(MenuBar, RefusedWhileTheSystemIsDown)
{
    EXPECT_EQ(win_register_menu_bar(1, 0, 0, 10, 10, border, background), -1);
    EXPECT_EQ(win_register_menu_pulldown(1, 0, "x", 400, 0, nullptr, fg, 1), -1);
    EXPECT_EQ(win_pull_down(file_items, 3, 0, 0, fg), -1);
    EXPECT_EQ(win_debug("x"), -1);
}

TEST(MenuBar, TitleClickOpensThePullDownUntilClosed)
{
    MenuSystem ms;
    int id = win_add(100, 100, 200, 100, 1, 0);
    ASSERT_EQ(win_register_menu_bar(id, 0, 0, 200, 12, border, background), 0);
    ASSERT_EQ(win_register_menu_pulldown(id, 10, "File", 400, 3, file_items, fg, 1), 0);

    struct Case {
        const char* name;
        bool by_press;
        size_t steps;  // all of them run: the release of the title's press does not close it
    };
    for (const Case& c : {Case{"escape", false, 3}, Case{"press", true, 6}}) {
        SCOPED_TRACE(c.name);
        ms.sys.move(112, 103);
        ms.sys.step();
        InputScript script(ms.sys.input());
        int seen = -1;
        script.wait_for([&] { return win_get_top_win(111, 113) != id; }).then([&] {
            // Below the bar at the title's left: 24 + 4 wide, 3 rows + 16 high.
            seen = win_get_top_win(111, 113);
            ASSERT_NE(seen, id);
            Rect r;
            win_get_rect(seen, &r);
            EXPECT_EQ(r.left, 110);
            EXPECT_EQ(r.top, 112);
            EXPECT_EQ(win_width(seen), 28);
            EXPECT_EQ(win_height(seen), 3 * th + 16);
            EXPECT_EQ(px(seen, 0, 0), colorTable[0]);
            EXPECT_EQ(px(seen, 1, 1), fg);
            EXPECT_EQ(px(seen, 2, 8), fg);
            // The empty item is a separator.
            EXPECT_EQ(px(seen, 2, 8 + th + th / 2), scheme(3));
            EXPECT_EQ(px(seen, 2, 8 + th + th / 2 + 1), scheme(2));
        });
        if (c.by_press) {
            script.press(false).idle().move(300, 300).press(true);
        } else {
            script.code(27);
        }
        // The title's press opens the pull-down inside this pass, which then answers -1.
        EXPECT_EQ(ms.sys.press(true), -1);
        EXPECT_NE(seen, -1);
        EXPECT_EQ(win_get_top_win(111, 113), id);
        EXPECT_EQ(script.overruns(), 0);
        EXPECT_EQ(script.done(), c.steps);
        ms.sys.press(false);
    }

    // Codes of no title pass through; a title's code opens its pull-down and answers -1.
    EXPECT_EQ(VXW_check_menu_bars(5), 5);
    {
        InputScript script(ms.sys.input());
        script.code(27);
        EXPECT_EQ(VXW_check_menu_bars(400), -1);
        EXPECT_EQ(script.done(), 1u);
    }

    // Without the bar the title's button still produces the key code.
    win_delete_menu_bar(id);
    EXPECT_EQ(ms.sys.click(112, 103), std::vector<int>{400});
}

TEST(PullDown, CreationAndWidth)
{
    MenuSystem ms;
    EXPECT_EQ(win_width_needed(file_items, 3), 24);
    EXPECT_EQ(win_width_needed(file_items, 0), 0);
    EXPECT_EQ(win_width_needed(nullptr, 3), 0);

    Rect r{};
    int id = create_pull_down(file_items, 3, 50, 60, fg, 0x101, &r);
    ASSERT_NE(id, -1);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right, 77);
    EXPECT_EQ(r.bottom, 60 + 3 * th + 15);
    EXPECT_EQ(px(id, 2, 8 + 2 * th), fg);
    EXPECT_EQ(px(id, 2, 4), scheme(1));
    EXPECT_EQ(px(id, 27, 3 * th + 15), colorTable[0]);
    win_delete(id);

    EXPECT_EQ(create_pull_down(file_items, -1, 0, 0, fg, 0x101, nullptr), -1);
    EXPECT_EQ(create_pull_down(nullptr, 3, 0, 0, fg, 0x101, nullptr), -1);
    // Too tall for the screen.
    std::vector<char*> many(100, open_item);
    EXPECT_EQ(create_pull_down(many.data(), 100, 0, 0, fg, 0x101, nullptr), -1);

    InputScript script(ms.sys.input());
    script.code(27);
    EXPECT_EQ(win_pull_down(file_items, 3, 50, 60, fg), -1);
    EXPECT_EQ(win_get_top_win(51, 61), 0);
}

TEST(TimedMessages, SettingsFollowTheScreen)
{
    {
        MenuSystem ms;
        EXPECT_EQ(win_timed_msg_persistence(), 3000u);
        EXPECT_EQ(win_timed_msg_text_y(), 16);
        win_timed_msg_defaults(500);
        EXPECT_EQ(win_timed_msg_persistence(), 500u);
    }
    test::ScratchDir dir;
    test::ScopedCwd cwd(dir.path());
    test::InputDriver driver;
    test::write_test_font();
    ASSERT_EQ(win_init(init_mode_320_200, nullptr, 0), 0);
    EXPECT_EQ(win_timed_msg_persistence(), 3000u);
    EXPECT_EQ(win_timed_msg_text_y(), 10);
    win_exit();
}

// Text-row occupancy of the debug area: the ink count of each line's first row.
std::vector<int> debug_lines(int id, int lines)
{
    std::vector<int> v;
    for (int i = 0; i < lines; i++) {
        v.push_back(run_of(id, 9, 26 + i * th, 282, scheme(4)));
    }
    return v;
}

TEST(DebugWindow, LayoutWrapAndScroll)
{
    MenuSystem ms;
    ASSERT_EQ(win_debug("ab"), 0);
    int id = win_debug_window();
    ASSERT_NE(id, -1);
    Rect r;
    win_get_rect(id, &r);
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(win_width(id), 300);
    EXPECT_EQ(win_height(id), 192);
    // The title's first row lies under the bevel's top edge.
    EXPECT_EQ(run_of(id, 8, 9, 284, scheme(4)), 30);
    EXPECT_EQ(px(id, 135, 9), scheme(4));
    EXPECT_EQ(px(id, 8, 25), scheme(3));
    EXPECT_EQ(px(id, 291, th + 100), scheme(2));
    EXPECT_EQ(px(id, 9, 26), scheme(4));
    EXPECT_EQ(px(id, 21, 26), scheme(1));

    // 47 characters of 6 pixels end at column 290; the 48th wraps.
    ASSERT_EQ(win_debug(std::string(45, 'c').c_str()), 0);
    EXPECT_EQ(debug_lines(id, 2), (std::vector<int>{282, 0}));
    ASSERT_EQ(win_debug("d"), 0);
    EXPECT_EQ(debug_lines(id, 2), (std::vector<int>{282, 6}));

    // 16 lines fit (the last at row 146); each line i is i + 1 characters after the first two.
    std::string text = "\n";
    for (int i = 2; i < 16; i++) {
        text += std::string(i + 1, 'e') + (i < 15 ? "\n" : "");
    }
    ASSERT_EQ(win_debug(text.c_str()), 0);
    std::vector<int> lines = debug_lines(id, 16);
    EXPECT_EQ(lines[15], 96);
    EXPECT_EQ(lines[14], 90);
    // A newline on the last line scrolls by one line and leaves it empty.
    ASSERT_EQ(win_debug("\n"), 0);
    std::vector<int> scrolled = debug_lines(id, 16);
    EXPECT_EQ(scrolled[0], 6);
    EXPECT_EQ(scrolled[14], 96);
    EXPECT_EQ(scrolled[15], 0);
    // Text past the bottom scrolls too; nothing is ever drawn below row 160.
    ASSERT_EQ(win_debug(std::string(282 / 6 * 3, 'f').c_str()), 0);
    EXPECT_EQ(debug_lines(id, 16)[15], 282);
    EXPECT_EQ(debug_lines(id, 16)[13], 282);
    EXPECT_EQ(debug_lines(id, 16)[12], 96);
    EXPECT_EQ(run_of(id, 9, 161, 282, scheme(4)), 0);
}

TEST(DebugWindow, CloseButtonAndFreshWindow)
{
    MenuSystem ms;
    ASSERT_EQ(win_debug("abc"), 0);
    int id = win_debug_window();
    // "Close" is centred at 178 - th.
    ms.sys.click(80 + 150, 80 + 178 - th + 4);
    EXPECT_EQ(win_debug_window(), -1);
    EXPECT_EQ(win_get_top_win(81, 81), 0);

    ASSERT_EQ(win_debug("x"), 0);
    id = win_debug_window();
    Rect r;
    win_get_rect(id, &r);
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(run_of(id, 9, 26, 282, scheme(4)), 6);

    // The title strip drags the window.
    ms.sys.move(80 + 20, 80 + 10);
    ms.sys.step();
    ms.sys.input().mouse_left(true);
    ms.sys.input().mouse_move(0, 0);
    ms.sys.step();
    ms.sys.press(false);
    win_debug_delete();
    EXPECT_EQ(win_debug_window(), -1);
    win_debug_delete();
}

TEST(DebugWindow, ForgottenAcrossRestartsAndReachedThroughDebugOutput)
{
    {
        MenuSystem ms;
        ASSERT_EQ(win_debug("a"), 0);
        EXPECT_NE(win_debug_window(), -1);
    }
    EXPECT_EQ(win_debug_window(), -1);
    MenuSystem ms;
    int other = win_add(0, 0, 20, 20, 1, 0);
    setenv("DEBUGACTIVE", "vxw", 1);
    debug_register_env();
    unsetenv("DEBUGACTIVE");
    EXPECT_EQ(debug_puts("hello"), 0);
    debug_register_func(nullptr);
    int id = win_debug_window();
    ASSERT_NE(id, -1);
    EXPECT_NE(id, other);
    EXPECT_EQ(run_of(id, 9, 26, 282, scheme(4)), 30);
    // The old window's identifier now belongs to someone else and is left alone.
    EXPECT_EQ(px(other, 10, 10), 1);
}

} // namespace
} // namespace drovane
