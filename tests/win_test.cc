// Window manager: identifiers, stacking, placement, start-up codes and dispatch order.
#include <gtest/gtest.h>

#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/win.h"
#include "support/win_fixture.h"

namespace drovane {
namespace {

using test::WinSystem;

TEST(WinInit, ReportsItsFailureCodes)
{
    {
        WinSystem sys;
        ASSERT_EQ(sys.init_result(), 0);
        EXPECT_TRUE(win_active());
        EXPECT_EQ(win_init(init_mode_640_480, nullptr, 0), WIN_ERR_ALREADY_UP);
    }
    EXPECT_FALSE(win_active());

    test::ScratchDir dir;
    // Declared after dir, so it is destroyed first, while the directory object still exists.
    test::ScopedCwd cwd(dir.path());
    // No font file: the text layer cannot start.
    EXPECT_EQ(win_init(init_mode_640_480, nullptr, 0), WIN_ERR_TEXT);
    EXPECT_FALSE(win_active());

    test::write_test_font();
    // With the font in place the text layer no longer fails, and the start gets as far as the mode
    // function, which reports failure.
    EXPECT_EQ(win_init([] { return -1; }, nullptr, 0), WIN_ERR_MODE);
    EXPECT_FALSE(win_active());
    // A failed start leaves nothing behind that would stop the next one.
    EXPECT_EQ(win_init(init_mode_640_480, nullptr, 0), 0);
    win_exit();
    // A second exit with nothing running must do no harm.
    win_exit();
}

TEST(WinAdd, IdentifiersAreTheSmallestFreeAndWindowZeroStays)
{
    WinSystem sys;
    std::vector<int> ids;
    // Window 0 occupies one of the WIN_MAX places, so WIN_MAX - 1 more fit and get the identifiers
    // 1, 2, 3 and so on.
    for (int i = 0; i < WIN_MAX - 1; i++) {
        ids.push_back(win_add(i, i, 10, 10, 0, 0));
        ASSERT_EQ(ids.back(), i + 1);
    }
    EXPECT_EQ(win_add(0, 0, 10, 10, 0, 0), -1);

    // With the table full, 5 becomes the one free identifier, so the next window must get it.
    win_delete(5);
    EXPECT_EQ(win_get_buf(5), nullptr);
    EXPECT_EQ(win_width(5), -1);
    EXPECT_EQ(win_add(0, 0, 10, 10, 0, 0), 5);

    win_delete(0);
    EXPECT_EQ(win_width(0), 640);
    EXPECT_EQ(win_get_top_win(639, 479), 0);
    // Had window 0 been deleted, its place would be free and this call would succeed.
    EXPECT_EQ(win_add(0, 0, 10, 10, 0, 0), -1);

    // -1 and free identifiers are ignored everywhere.
    for (int id : {-1, 50, 1000}) {
        win_show(id);
        win_hide(id);
        win_move(id, 1, 1);
        win_delete(id);
        win_draw(id);
        Rect r;
        EXPECT_EQ(win_get_rect(id, &r), -1);
        EXPECT_EQ(win_height(id), -1);
    }
}

TEST(WinAdd, SizesAreCheckedAgainstTheScreen)
{
    WinSystem sys;
    struct Case {
        int x, width, height;
        int expect_left;  // -1: refused
    };
    // Sizes beyond 640 x 480 or below 1 are refused, while a bad position is corrected. A window
    // 20 wide at 630 would end at 649, so it moves to 640 - 20 = 620; one 640 wide fits only at 0.
    const Case cases[] = {
        {100, 641, 10, -1}, {100, 10, 481, -1}, {100, 0, 10, -1},     {100, 10, 0, -1},
        {100, -4, -4, -1},  {300, 640, 10, 0},  {-50, 20, 20, 0},     {630, 20, 20, 620},
    };
    for (const Case& c : cases) {
        int id = win_add(c.x, 5, c.width, c.height, 0, 0);
        if (c.expect_left == -1) {
            EXPECT_EQ(id, -1) << c.width << "x" << c.height;
            continue;
        }
        ASSERT_NE(id, -1);
        Rect r;
        ASSERT_EQ(win_get_rect(id, &r), 0);
        EXPECT_EQ(r.left, c.expect_left);
        EXPECT_EQ(r.right, c.expect_left + c.width - 1);
        win_delete(id);
    }
}

TEST(WinMove, ClampsToTheScreenAndAligns)
{
    WinSystem sys;
    struct Case {
        int flags, x, y;
        int left, top;
    };
    // A 100 x 100 window can go no further than 540, 380. With WIN_ALIGN4 the left edge goes to
    // the nearest multiple of 4, and halfway goes up: 13 becomes 12, 14 becomes 16.
    const Case cases[] = {
        {0, 600, 460, 540, 380},  {0, -10, -10, 0, 0},  {WIN_ALIGN4, 13, 0, 12, 0},
        {WIN_ALIGN4, 14, 0, 16, 0}, {WIN_ALIGN4, -2, 0, 0, 0}, {WIN_ALIGN4, 600, 0, 540, 0},
    };
    for (const Case& c : cases) {
        int id = win_add(0, 0, 100, 100, 0, c.flags);
        ASSERT_NE(id, -1);
        win_move(id, c.x, c.y);
        Rect r;
        win_get_rect(id, &r);
        EXPECT_EQ(r.left, c.left) << c.x;
        EXPECT_EQ(r.top, c.top) << c.y;
        // The move changes the position only; the width is still 100.
        EXPECT_EQ(r.right - r.left, 99);
        win_delete(id);
    }
}

TEST(WinStack, AlwaysOnTopWindowsStayAbove)
{
    WinSystem sys;
    int top = win_add(0, 0, 100, 100, 0, WIN_ON_TOP);
    int a = win_add(0, 0, 100, 100, 0, 0);
    int b = win_add(0, 0, 100, 100, 0, 0);
    // New ordinary windows go below the always-on-top one.
    EXPECT_EQ(win_get_top_win(50, 50), top);
    // Raises a above b, which was added later, but not past the always-on-top window. The effect
    // shows only once that window has moved away.
    win_show(a);
    EXPECT_EQ(win_get_top_win(50, 50), top);
    win_hide(top);
    // Hidden windows still count for the point query; move it away to look below.
    win_move(top, 300, 300);
    EXPECT_EQ(win_get_top_win(50, 50), a);
    win_show(b);
    EXPECT_EQ(win_get_top_win(50, 50), b);

    // A window that keeps its place is not raised.
    int fixed = win_add(0, 0, 100, 100, 0, WIN_DONT_RAISE);
    // The new window starts above b, so b is raised first; showing the fixed one must then leave b
    // in front.
    win_show(b);
    win_show(fixed);
    EXPECT_EQ(win_get_top_win(50, 50), b);
}

TEST(WinHide, RepaintsWhatLayBelow)
{
    WinSystem sys;
    win_set_bk_color(7);
    int lower = win_add(10, 10, 40, 40, 3, 0);
    int upper = win_add(30, 30, 40, 40, 5, 0);
    win_draw(lower);
    win_draw(upper);
    // (35, 35) lies in both windows and (60, 60) only in the upper one, so after the hide one must
    // show the lower window and the other the background.
    EXPECT_EQ(sys.screen().get(35, 35), 5);
    EXPECT_EQ(sys.screen().get(60, 60), 5);

    win_hide(upper);
    EXPECT_EQ(sys.screen().get(35, 35), 3);
    EXPECT_EQ(sys.screen().get(60, 60), 7);

    // The window is shown again first, so that the move has to repaint both the place it leaves
    // and the place it reaches.
    win_show(upper);
    win_move(upper, 200, 200);
    EXPECT_EQ(sys.screen().get(60, 60), 7);
    EXPECT_EQ(sys.screen().get(210, 210), 5);

    win_delete(upper);
    EXPECT_EQ(sys.screen().get(210, 210), 7);
}

static int pressed_below;

TEST(WinDispatch, ModalWindowsShieldTheWindowsBelow)
{
    WinSystem sys;
    int below = win_add(0, 0, 200, 200, 0, 0);
    int button = win_register_button(below, 0, 0, 50, 50, 100, 101, 102, 103, nullptr, nullptr, nullptr, 0);
    ASSERT_NE(button, -1);
    // The third function runs on the press and takes over its code, so a press that reaches the
    // button also returns -1.
    win_register_button_func(button, nullptr, nullptr, [](int, int) { pressed_below++; }, nullptr);
    EXPECT_EQ(sys.move(10, 10), 100);

    // It does not cover the button or the pointer: the windows below are shielded by the flag, not
    // by overlap.
    int modal = win_add(300, 300, 50, 50, 0, WIN_MODAL | WIN_ON_TOP);
    ASSERT_NE(modal, -1);
    pressed_below = 0;
    EXPECT_EQ(sys.move(20, 20), -1);
    EXPECT_EQ(sys.press(true), -1);
    EXPECT_EQ(sys.press(false), -1);
    // The counter is what proves the shielding, since the press returns -1 either way.
    EXPECT_EQ(pressed_below, 0);

    win_delete(modal);
    EXPECT_EQ(sys.move(20, 21), -1);
    EXPECT_EQ(sys.press(true), -1);  // the callback takes the code
    EXPECT_EQ(pressed_below, 1);
}

TEST(WinDispatch, ATopWindowTakesTheMouseFromTheWindowsBelow)
{
    WinSystem sys;
    int below = win_add(0, 0, 200, 200, 0, 0);
    win_register_button(below, 0, 0, 50, 50, 100, 101, 102, 103, nullptr, nullptr, nullptr, 0);
    // It has no buttons but lies over part of the one below, so at (10, 10) that button's code 100
    // must not appear.
    int above = win_add(0, 0, 30, 30, 0, 0);
    EXPECT_EQ(sys.move(10, 10), -1);
    EXPECT_EQ(win_last_button_winID(), above);
    // Leaving the window that last handled the mouse takes one pass of its own.
    EXPECT_EQ(sys.move(40, 40), -1);
    EXPECT_EQ(win_last_button_winID(), -1);
    // The pointer has not moved since the last pass; this one finds the lower window and reports
    // that its button was entered.
    EXPECT_EQ(sys.step(), 100);
    EXPECT_EQ(win_last_button_winID(), below);
}

TEST(WinDispatch, APressRaisesTheWindowUnlessItAsksNotTo)
{
    WinSystem sys;
    int a = win_add(0, 0, 100, 100, 0, 0);
    int b = win_add(50, 50, 100, 100, 0, 0);
    int c = win_add(200, 200, 100, 100, 0, WIN_NO_CLICK_RAISE);
    win_add(250, 250, 100, 100, 0, 0);
    // The click points each lie in one window only, and (60, 60) is in both a and b, so the query
    // there tells which of them was raised.
    sys.click(10, 10);
    EXPECT_EQ(win_get_top_win(60, 60), a);
    sys.click(140, 140);
    EXPECT_EQ(win_get_top_win(60, 60), b);
    sys.click(210, 210);
    // (210, 210) is inside c alone. At (260, 260) the last window added overlaps it and must still
    // be in front.
    EXPECT_NE(win_get_top_win(260, 260), c);
}

TEST(WinTitle, IsCopiedAndCut)
{
    std::string longer(300, 'x');
    win_set_minimized_title(longer.c_str());
    // Of the 300 characters the first 255 are kept.
    EXPECT_EQ(std::string(VXW95_title), std::string(255, 'x'));
    // A null title is ignored, so the previous one stays.
    win_set_minimized_title(nullptr);
    EXPECT_EQ(std::string(VXW95_title).size(), 255u);
}

// Outlives each test, and lets the box functions below store the text without captures.
static std::string shown_error;

TEST(WinSystemError, ShowsTheTextAndReturnsOne)
{
    win_set_system_error_box([](const char* text) { shown_error = text; });
    EXPECT_EQ(VXWSystemError("Disk on fire"), 1);
    EXPECT_EQ(shown_error, "Disk on fire");
    // Puts the recording function out of use, so that later tests do not reach it.
    win_set_system_error_box(nullptr);
}

// Before the window system starts (no archive found) there is no video and no mouse: the box shows without
// the pointer calls, which on a display reach into a mouse that is not there.
TEST(WinSystemError, BeforeVideoStartsOnlyTheBoxShows)
{
    // An earlier test in the same process may have left SDL video running, and this case needs it
    // down.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    shown_error.clear();
    win_set_system_error_box([](const char* text) { shown_error = text; });
    // Empties SDL's error text, so that any error found after the call was set during it.
    SDL_ClearError();
    EXPECT_EQ(VXWSystemError("Could not find the master datafile."), 1);
    EXPECT_EQ(shown_error, "Could not find the master datafile.");
    EXPECT_STREQ(SDL_GetError(), "");
    // Showing the box must not start video by itself.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    win_set_system_error_box(nullptr);
}

TEST(WinSystemError, BoxTextIsWrappedToTheColumnsOfTheScreen)
{
    struct Case {
        const char* text;
        int columns;
        const char* lines;
    } cases[] = {
        {"", 10, ""},
        {"aaa bbb ccc", 7, "aaa bbb\nccc"},  // a line of exactly the width fits
        {"aaa bbb ccc", 6, "aaa\nbbb\nccc"},
        {"aaa   bbb", 5, "aaa\nbbb"},        // the blanks at a break go
        {"abcdefghij", 4, "abcd\nefgh\nij"},  // a word longer than a line is cut
        {"x abcdefghij", 4, "x\nabcd\nefgh\nij"},
        {"one\ntwo three", 8, "one\ntwo\nthree"},  // the text's own breaks stay and restart the count
        {"\n  Error!: a b", 12, "\n  Error!: a\nb"},  // leading blanks are an indent
        {"end   \nnext  ", 20, "end\nnext"},
        {"a b", 0, "a\nb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win_wrap_text(c.text, c.columns), c.lines) << c.text << " / " << c.columns;
    }
    EXPECT_EQ(win_wrap_text(nullptr, 10), "");

    // The results fit width * 60 / 640 held between 20 and 80: 800 gives 75, 1920 would give 180
    // and is cut to 80, and 200 would give 18 and is raised to 20. A width of 0 gives the same 60
    // as 640.
    EXPECT_EQ(win_error_box_columns(640), 60);
    EXPECT_EQ(win_error_box_columns(800), 75);
    EXPECT_EQ(win_error_box_columns(1920), 80);
    EXPECT_EQ(win_error_box_columns(200), 20);
    EXPECT_EQ(win_error_box_columns(0), 60);
}

} // namespace
} // namespace drovane
