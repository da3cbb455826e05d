// Buttons driven through the input layer: event codes, images, toggles, groups, callbacks, enabling.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/palette_writer.h"
#include "support/scratch.h"
#include "support/win_fixture.h"

namespace drovane {
namespace {

using test::WinSystem;

constexpr int ENTER = 10;
constexpr int EXIT = 11;
constexpr int DOWN = 12;
constexpr int UP = 13;

// A window at (100, 100), 200 x 100, and 20 x 20 images of one colour each:
// up 1, down 2, hover 3, disabled up 4, disabled down 5, disabled hover 6.
struct Panel {
    WinSystem sys;
    int win;
    std::vector<std::vector<unsigned char>> images;

    Panel()
    {
        win = win_add(100, 100, 200, 100, 0, 0);
        for (int c = 1; c <= 6; c++) {
            images.emplace_back(20 * 20, static_cast<unsigned char>(c));
        }
        win_draw(win);
    }
    unsigned char* image(int c) { return images[c - 1].data(); }

    // A 20 x 20 button at window position (x, 0).
    int button(int x, int flags, bool hover = true)
    {
        return win_register_button(win, x, 0, 20, 20, ENTER, EXIT, DOWN, UP, image(1), image(2),
                                   hover ? image(3) : nullptr, flags);
    }
    // The colour the button at window x shows (read from its bottom right pixel, clear of the cursor).
    int shown(int x) { return win_get_buf(win)[19 * 200 + x + 19]; }
    // Screen point over the button at window x.
    int sx(int x) { return 100 + x + 5; }
};

TEST(Button, AClickYieldsEnterDownUpExit)
{
    Panel p;
    int b = p.button(0, 0);
    ASSERT_NE(b, -1);
    EXPECT_EQ(p.shown(0), 1);

    EXPECT_EQ(p.sys.move(p.sx(0), 105), ENTER);
    EXPECT_EQ(p.shown(0), 3);
    EXPECT_EQ(p.sys.press(true), DOWN);
    EXPECT_EQ(p.shown(0), 2);
    EXPECT_EQ(p.sys.step(), -1);  // held
    EXPECT_EQ(p.sys.press(false), UP);
    EXPECT_EQ(p.shown(0), 3);
    EXPECT_EQ(p.sys.move(180, 150), EXIT);
    EXPECT_EQ(p.shown(0), 1);
    EXPECT_EQ(p.sys.move(400, 400), -1);
}

TEST(Button, LeavingAHeldButtonAndComingBack)
{
    Panel p;
    p.button(0, 0);
    // Released off the button: no up code.
    EXPECT_EQ(p.sys.move(p.sx(0), 105), ENTER);
    EXPECT_EQ(p.sys.press(true), DOWN);
    EXPECT_EQ(p.sys.move(180, 150), EXIT);
    EXPECT_EQ(p.sys.press(false), -1);
    EXPECT_EQ(p.sys.move(180, 160), -1);

    // Off and back while held: exit, enter, then the up code at the release.
    EXPECT_EQ(p.sys.move(p.sx(0), 106), ENTER);
    EXPECT_EQ(p.sys.press(true), DOWN);
    EXPECT_EQ(p.sys.move(180, 150), EXIT);
    EXPECT_EQ(p.sys.move(p.sx(0), 107), ENTER);
    EXPECT_EQ(p.sys.press(false), UP);
}

// A quick move and click, or a tap, brings the pointer onto the button in the pass that reads the press: the
// press enters the button and the click is whole. A button held down elsewhere and carried over another presses
// it not, even when the held button repeats its press there.
// A click dragged off its button and out of the window is over where it is let go: a later hold elsewhere, outside
// the window too, is no click of that button, so keys typed during it are read at once.
TEST(Button, AClickLetGoOutsideTheWindowIsOver)
{
    Panel p;
    p.button(0, 0);
    EXPECT_EQ(p.sys.move(p.sx(0), 105), ENTER);
    EXPECT_EQ(p.sys.press(true), DOWN);
    p.sys.move(400, 400);
    EXPECT_EQ(p.sys.press(false), -1);
    p.sys.step();
    p.sys.move(450, 300);
    p.sys.press(true);
    p.sys.input().key_tap(SDL_SCANCODE_A);
    std::vector<int> codes;
    for (int pass = 0; pass < 3; pass++) {
        codes.push_back(p.sys.step());
    }
    p.sys.press(false);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 'a'), codes.end()) << "the key waited for the hold's end";
}

TEST(Button, APressArrivingWithThePointerClicks)
{
    Panel p;
    p.button(0, 0);
    p.button(40, 0);
    mouse_set_position(p.sx(0), 105);
    p.sys.input().mouse_left(true);
    EXPECT_EQ(p.sys.step(), DOWN);
    EXPECT_EQ(p.shown(0), 2);
    EXPECT_EQ(p.sys.press(false), UP);
    EXPECT_EQ(p.shown(0), 3);
    EXPECT_EQ(p.sys.move(180, 150), EXIT);

    EXPECT_EQ(p.sys.move(p.sx(0), 105), ENTER);
    EXPECT_EQ(p.sys.press(true), DOWN);
    EXPECT_EQ(p.sys.move(p.sx(40), 105), EXIT);
    std::vector<int> codes;
    for (int pass = 0; pass < 4; pass++) {
        p.sys.input().advance(300);
        int code = p.sys.step();
        if (code != -1) {
            codes.push_back(code);
        }
    }
    EXPECT_EQ(codes, std::vector<int>{}) << "the held press repeats over the second button";
    EXPECT_EQ(p.shown(40), 1);
    EXPECT_EQ(p.sys.press(false), -1);
}

TEST(Button, WithoutAHoverImageTheUpImageStays)
{
    Panel p;
    p.button(0, 0, false);
    EXPECT_EQ(p.sys.move(p.sx(0), 105), ENTER);
    EXPECT_EQ(p.shown(0), 1);
    EXPECT_EQ(p.sys.press(true), DOWN);
    EXPECT_EQ(p.sys.press(false), UP);
    EXPECT_EQ(p.shown(0), 1);
}

TEST(Button, MaskedOutPixelsAreNotHit)
{
    Panel p;
    int b = p.button(0, 0);
    std::vector<unsigned char> mask(20 * 20, 0);
    mask[10 * 20 + 10] = 1;
    win_register_button_mask(b, mask.data());
    EXPECT_EQ(p.sys.move(105, 105), -1);
    EXPECT_EQ(p.sys.move(110, 110), ENTER);
}

TEST(Button, TogglesChangeAtTheReleaseOrThePress)
{
    struct Case {
        int flags;
        std::vector<int> first;   // codes of the first click (after the enter code)
        std::vector<int> second;
        bool checked_after;
    };
    const Case cases[] = {
        {BUTTON_TOGGLE, {DOWN}, {UP}, false},
        {BUTTON_TOGGLE | BUTTON_NO_UNCHECK, {DOWN}, {}, true},
        {BUTTON_TOGGLE | BUTTON_TOGGLE_ON_PRESS, {DOWN}, {UP}, false},
        {BUTTON_TOGGLE | BUTTON_TOGGLE_ON_PRESS | BUTTON_NO_UNCHECK, {DOWN}, {}, true},
    };
    for (const Case& c : cases) {
        Panel p;
        int b = p.button(0, c.flags);
        ASSERT_EQ(p.sys.move(p.sx(0), 105), ENTER);
        bool on_press = (c.flags & BUTTON_TOGGLE_ON_PRESS) != 0;
        EXPECT_EQ(p.sys.press(true), on_press ? c.first[0] : -1) << c.flags;
        EXPECT_EQ(p.sys.press(false), on_press ? -1 : c.first[0]) << c.flags;
        EXPECT_TRUE(win_button_down(b));
        EXPECT_EQ(p.shown(0), 3);  // hovered

        int expect_second = c.second.empty() ? -1 : c.second[0];
        EXPECT_EQ(p.sys.press(true), on_press ? expect_second : -1) << c.flags;
        EXPECT_EQ(p.sys.press(false), on_press ? -1 : expect_second) << c.flags;
        EXPECT_EQ(win_button_down(b), c.checked_after) << c.flags;
        // Away from the cursor a checked toggle shows its down image.
        EXPECT_EQ(p.sys.move(180, 150), EXIT);
        EXPECT_EQ(p.shown(0), c.checked_after ? 2 : 1) << c.flags;
    }
}

static std::vector<int> refused;

TEST(ButtonGroup, ACheckGroupRefusesBeyondItsMaximum)
{
    Panel p;
    int ids[3] = {p.button(0, BUTTON_TOGGLE), p.button(30, BUTTON_TOGGLE), p.button(60, BUTTON_TOGGLE)};
    refused.clear();
    ASSERT_EQ(win_group_check_buttons(3, ids, 2, [](int id) { refused.push_back(id); }), 0);

    p.sys.click(p.sx(0), 105);
    p.sys.click(p.sx(30), 105);
    EXPECT_TRUE(win_button_down(ids[0]));
    EXPECT_TRUE(win_button_down(ids[1]));

    std::vector<int> codes = p.sys.click(p.sx(60), 105);
    EXPECT_EQ(codes, std::vector<int>({EXIT, ENTER}));  // no down code
    EXPECT_FALSE(win_button_down(ids[2]));
    EXPECT_EQ(refused, std::vector<int>({ids[2]}));
    EXPECT_EQ(p.shown(60), 1);  // shown up again

    // Unchecking one makes room.
    p.sys.click(p.sx(0), 105);
    EXPECT_FALSE(win_button_down(ids[0]));
    p.sys.click(p.sx(60), 105);
    EXPECT_TRUE(win_button_down(ids[2]));
}

TEST(ButtonGroup, PlainButtonsNeverFillTheirGroup)
{
    Panel p;
    int ids[2] = {p.button(0, 0), p.button(30, BUTTON_TOGGLE)};
    ASSERT_EQ(win_group_check_buttons(2, ids, 1, nullptr), 0);
    ASSERT_EQ(p.sys.move(p.sx(0), 105), ENTER);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(p.sys.press(true), DOWN) << i;
        EXPECT_EQ(p.sys.press(false), UP) << i;
    }
    p.sys.click(p.sx(30), 105);
    EXPECT_TRUE(win_button_down(ids[1]));
}

TEST(ButtonGroup, DeletingACheckedMemberFreesItsPlace)
{
    Panel p;
    int ids[2] = {p.button(0, BUTTON_TOGGLE), p.button(30, BUTTON_TOGGLE)};
    ASSERT_EQ(win_group_check_buttons(2, ids, 1, nullptr), 0);
    p.sys.click(p.sx(0), 105);
    ASSERT_TRUE(win_button_down(ids[0]));
    p.sys.move(180, 150);

    EXPECT_EQ(win_delete_button(ids[0]), 0);
    EXPECT_EQ(p.shown(0), 0);  // filled with the window's colour
    p.sys.click(p.sx(30), 105);
    EXPECT_TRUE(win_button_down(ids[1]));
}

static std::vector<std::pair<int, int>> released;

TEST(ButtonGroup, RadioButtonsUncheckTheOthers)
{
    Panel p;
    int ids[3] = {p.button(0, BUTTON_TOGGLE), p.button(30, BUTTON_TOGGLE), p.button(60, BUTTON_TOGGLE)};
    ASSERT_EQ(win_group_radio_buttons(3, ids), 0);
    released.clear();
    for (int id : ids) {
        win_register_button_func(id, nullptr, nullptr, nullptr,
                                 [](int id, int code) { released.emplace_back(id, code); });
    }

    p.sys.click(p.sx(0), 105);
    EXPECT_TRUE(win_button_down(ids[0]));
    released.clear();
    for (int round = 0; round < 3; round++) {
        p.sys.click(p.sx(30), 105);
        p.sys.click(p.sx(60), 105);
    }
    EXPECT_FALSE(win_button_down(ids[0]));
    EXPECT_FALSE(win_button_down(ids[1]));
    EXPECT_TRUE(win_button_down(ids[2]));
    ASSERT_FALSE(released.empty());
    EXPECT_EQ(released.front(), std::make_pair(ids[0], UP));
    EXPECT_EQ(p.shown(0), 1);
    EXPECT_EQ(p.shown(30), 1);
}

TEST(ButtonGroup, BadRequestsLeaveNoGroupBehind)
{
    Panel p;
    int a = p.button(0, BUTTON_TOGGLE);
    int b = p.button(30, BUTTON_TOGGLE);
    std::vector<int> many(64, a);
    EXPECT_EQ(win_group_check_buttons(64, many.data(), 1, nullptr), -1);
    int unknown[2] = {a, 999};
    EXPECT_EQ(win_group_check_buttons(2, unknown, 1, nullptr), -1);
    int twice[2] = {a, a};
    EXPECT_EQ(win_group_check_buttons(2, twice, 1, nullptr), -1);
    // No slot was used up by the failures: all 64 are still there.
    int pair[2] = {a, b};
    for (int i = 0; i < 64; i++) {
        int c = win_register_button(p.win, 100, 50, 5, 5, -1, -1, -1, -1, nullptr, nullptr, nullptr, 0);
        int one[1] = {c};
        ASSERT_EQ(win_group_check_buttons(i == 63 ? 2 : 1, i == 63 ? pair : one, 1, nullptr), 0) << i;
    }
    int c = win_register_button(p.win, 100, 50, 5, 5, -1, -1, -1, -1, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(win_group_check_buttons(1, &c, 1, nullptr), -1);
}

static int callback_calls;

TEST(ButtonCallback, TakesTheCodeUnlessTheButtonKeepsIt)
{
    for (int flags : {0, BUTTON_KEEP_CODE}) {
        Panel p;
        int b = p.button(0, flags);
        callback_calls = 0;
        win_register_button_func(b, [](int, int) { callback_calls++; }, [](int, int) { callback_calls++; },
                                 [](int, int) { callback_calls++; }, [](int, int) { callback_calls++; });
        std::vector<int> codes = p.sys.click(p.sx(0), 105);
        codes.push_back(p.sys.move(180, 150));
        if (flags == 0) {
            EXPECT_EQ(codes, std::vector<int>({-1}));
        } else {
            EXPECT_EQ(codes, std::vector<int>({ENTER, DOWN, UP, EXIT}));
        }
        EXPECT_EQ(callback_calls, 4);

        // A disabled button's callbacks never run.
        win_disable_button(b);
        callback_calls = 0;
        p.sys.click(p.sx(0), 105);
        EXPECT_EQ(callback_calls, 0);
    }
}

static int doomed_window;

TEST(ButtonCallback, MayDeleteItsOwnWindow)
{
    Panel p;
    int ids[2] = {p.button(0, BUTTON_TOGGLE), p.button(30, BUTTON_TOGGLE | BUTTON_DRAG)};
    win_group_radio_buttons(2, ids);
    doomed_window = p.win;
    // The unchecked member's callback deletes the window while the other is being checked.
    win_register_button_func(ids[0], nullptr, nullptr, nullptr, [](int, int) { win_delete(doomed_window); });
    win_register_button_func(ids[1], nullptr, nullptr, nullptr, [](int, int) { win_delete(doomed_window); });
    p.sys.click(p.sx(0), 105);
    ASSERT_TRUE(win_button_down(ids[0]));
    p.sys.click(p.sx(30), 105);
    EXPECT_EQ(win_get_buf(p.win), nullptr);
    EXPECT_EQ(win_button_winID(ids[1]), -1);
    p.sys.click(p.sx(30), 105);
}

TEST(ButtonRight, WithoutRegistrationARightPressIsABackgroundPress)
{
    Panel p;
    int b = p.button(0, 0);
    int lower = win_add(0, 300, 100, 100, 0, WIN_DRAGGABLE | WIN_NO_CLICK_RAISE);
    int lb = win_register_button(lower, 0, 0, 20, 20, ENTER, EXIT, DOWN, UP, p.image(1), nullptr, nullptr, 0);
    win_add(50, 350, 100, 100, 0, 0);

    EXPECT_EQ(p.sys.move(5, 305), ENTER);
    EXPECT_EQ(p.sys.right_press(true), -1);
    EXPECT_EQ(win_get_top_win(60, 360), lower);  // dragged, so raised
    p.sys.right_press(false);

    win_register_right_button(b, 20, 21, nullptr, nullptr);
    // Out of the raised window (its exit), past the window that last had the mouse, into the button.
    EXPECT_EQ(p.sys.hover(p.sx(0), 105), std::vector<int>({EXIT}));
    EXPECT_EQ(p.sys.step(), ENTER);
    EXPECT_EQ(p.sys.right_press(true), 20);
    EXPECT_EQ(p.sys.right_press(false), 21);
    (void)lb;
}

TEST(ButtonState, RestStateQueuesAndCanSkipDrawing)
{
    Panel p;
    int t = p.button(0, BUTTON_TOGGLE);
    int plain = p.button(30, 0);
    EXPECT_EQ(win_set_button_rest_state(plain, true, BUTTON_REST_QUEUE_CODE), 0);
    EXPECT_FALSE(win_button_down(plain));

    EXPECT_EQ(win_set_button_rest_state(t, true, BUTTON_REST_QUEUE_CODE), 0);
    EXPECT_TRUE(win_button_down(t));
    EXPECT_EQ(p.shown(0), 2);
    EXPECT_EQ(p.sys.step(), DOWN);
    EXPECT_EQ(win_set_button_rest_state(t, true, BUTTON_REST_QUEUE_CODE), 0);  // no change, nothing queued
    EXPECT_EQ(p.sys.step(), -1);

    EXPECT_EQ(win_set_button_rest_state(t, false, BUTTON_REST_NO_DRAW), 0);
    EXPECT_FALSE(win_button_down(t));
    EXPECT_EQ(p.shown(0), 2);
    EXPECT_EQ(p.sys.step(), -1);
    EXPECT_EQ(win_set_button_rest_state(999, true, 0), -1);
}

TEST(ButtonState, DisablingSwapsImagesAndEndsTheHover)
{
    Panel p;
    int b = p.button(0, 0);
    win_register_button_disable(b, p.image(4), p.image(5), p.image(6));
    EXPECT_EQ(p.sys.move(p.sx(0), 105), ENTER);
    EXPECT_EQ(p.shown(0), 3);

    EXPECT_EQ(win_disable_button(b), 0);
    EXPECT_EQ(p.shown(0), 6);
    EXPECT_EQ(p.sys.step(), EXIT);
    EXPECT_EQ(p.sys.press(true), -1);
    EXPECT_EQ(p.sys.press(false), -1);

    EXPECT_EQ(win_enable_button(b), 0);
    EXPECT_EQ(p.shown(0), 3);
    EXPECT_EQ(win_disable_button(999), -1);
    EXPECT_EQ(win_enable_button(999), -1);
}

static std::vector<int> sounds;

TEST(ButtonState, PressAndReleaseWithoutTheMouse)
{
    Panel p;
    int b = p.button(0, 0);
    sounds.clear();
    win_register_button_sound_func(b, [](int, int code) { sounds.push_back(code); },
                                   [](int, int code) { sounds.push_back(-code); });
    EXPECT_EQ(win_button_press_and_release(b), 0);
    EXPECT_EQ(p.sys.step(), DOWN);
    EXPECT_EQ(p.sys.step(), UP);
    EXPECT_EQ(sounds, std::vector<int>({DOWN, -UP}));
    EXPECT_EQ(p.shown(0), 1);

    // A callback takes the code unless the button keeps it.
    win_register_button_func(b, nullptr, nullptr, [](int, int) {}, nullptr);
    win_button_press_and_release(b);
    EXPECT_EQ(p.sys.step(), UP);
    EXPECT_EQ(p.sys.step(), -1);
    EXPECT_EQ(win_button_press_and_release(999), -1);
}

TEST(ButtonState, DeletingTheWindowOfAButton)
{
    Panel p;
    int b = p.button(0, 0);
    EXPECT_EQ(win_button_winID(b), p.win);
    EXPECT_EQ(win_delete_button_win(b, 77), 1);
    EXPECT_EQ(win_get_buf(p.win), nullptr);
    EXPECT_EQ(p.sys.step(), 77);
    EXPECT_EQ(win_delete_button_win(b, 77), 0);
    EXPECT_EQ(win_button_winID(b), -1);
}

TEST(ButtonRegister, RefusesWhatCannotBeShown)
{
    Panel p;
    EXPECT_EQ(win_register_button(p.win, 0, 0, 20, 20, 1, 2, 3, 4, nullptr, p.image(2), nullptr, 0), -1);
    EXPECT_EQ(win_register_button(p.win, 0, 0, 0, 20, 1, 2, 3, 4, p.image(1), nullptr, nullptr, 0), -1);
    EXPECT_EQ(win_register_button(p.win, 0, 0, 20, -20, 1, 2, 3, 4, p.image(1), nullptr, nullptr, 0), -1);
    EXPECT_EQ(win_register_button(0, 0, 0, 20, 20, 1, 2, 3, 4, p.image(1), nullptr, nullptr, 0), -1);
    EXPECT_EQ(win_register_button(99, 0, 0, 20, 20, 1, 2, 3, 4, p.image(1), nullptr, nullptr, 0), -1);
    // Identifiers are the smallest free over all windows.
    int a = p.button(0, 0);
    int b = p.button(30, 0);
    EXPECT_EQ(b, a + 1);
    win_delete_button(a);
    EXPECT_EQ(p.button(60, 0), a);
}

TEST(ButtonRegister, ButtonsReachingOutOfTheWindowDrawOnlyInside)
{
    Panel p;
    // 20 x 20 images, placed so that they stick out on the right, bottom, left and top.
    int ids[] = {
        win_register_button(p.win, 190, 10, 20, 20, ENTER, EXIT, DOWN, UP, p.image(1), p.image(2), p.image(3), 0),
        win_register_button(p.win, 50, 90, 20, 20, ENTER, EXIT, DOWN, UP, p.image(1), p.image(2), p.image(3), 0),
        win_register_button(p.win, -10, 40, 20, 20, ENTER, EXIT, DOWN, UP, p.image(1), p.image(2), p.image(3), 0),
        win_register_button(p.win, 100, -10, 20, 20, ENTER, EXIT, DOWN, UP, p.image(1), p.image(2), p.image(3), 0),
    };
    for (int id : ids) {
        ASSERT_NE(id, -1);
    }
    unsigned char* buf = win_get_buf(p.win);
    EXPECT_EQ(buf[10 * 200 + 199], 1);
    EXPECT_EQ(buf[99 * 200 + 50], 1);
    EXPECT_EQ(buf[40 * 200 + 0], 1);
    EXPECT_EQ(buf[0 * 200 + 100], 1);
    win_draw(p.win);
    EXPECT_EQ(p.sys.move(299, 115), ENTER);
    EXPECT_EQ(p.sys.press(true), DOWN);
    EXPECT_EQ(buf[15 * 200 + 195], 2);
    EXPECT_EQ(p.sys.press(false), UP);
}

TEST(ButtonRegister, TextButtonsAreBevelledImagesOfTheText)
{
    Panel p;
    // A colour table in which the text's grey and the outline's black differ.
    ASSERT_TRUE(test::write_file("color.pal", test::color_table_file(test::test_palette())));
    ASSERT_TRUE(loadColorTable("color.pal"));
    int b = win_register_text_button(p.win, 10, 20, ENTER, EXIT, DOWN, UP, "OK", 0);
    ASSERT_NE(b, -1);
    Button* button = VXW_find_button(b, nullptr);
    int tw = text_width("OK");
    int th = text_height();
    EXPECT_EQ(button->rect.left, 10);
    EXPECT_EQ(button->rect.right, 10 + tw + 15);
    EXPECT_EQ(button->rect.bottom, 20 + th + 6);

    unsigned char* buf = win_get_buf(p.win);
    // The text's (20, 20, 20) is the test palette's grey 40, entry 5 + 20; the outline black, entry 0.
    EXPECT_EQ(buf[(20 + 3) * 200 + 10 + 8], 25);
    EXPECT_EQ(buf[(20 + 0) * 200 + 10 + 5], 0);
    EXPECT_EQ(button->flags & BUTTON_CALLER_IMAGES, 0);

    // Pressed, the text moves one pixel right and down.
    win_set_button_rest_state(b, true, 0);
    EXPECT_EQ(p.sys.click(115, 125), std::vector<int>({ENTER, DOWN, UP}));
    button->flags |= BUTTON_TOGGLE | BUTTON_CHECKED;
    win_draw(p.win);
    EXPECT_EQ(buf[(20 + 4) * 200 + 10 + 9], 25);
}

} // namespace
} // namespace drovane

namespace drovane {
namespace {

int exits_run = 0;
void count_exit(int, int)
{
    exits_run++;
}

// On a slow frame the pointer leaves a hovered button and lands on another with the press in one pass: the exit
// must not take the click with it. An exit without a code runs its callback and leaves the pass to the press;
// one with a code queues it ahead of the press's own (or gives it to its callback) and the press goes on. The
// hovered button may be in the same window, in a window above that the pointer leaves, or in a window below
// the one it enters. Screens whose hovered row, plate or button exits lost every such click.
TEST(Button, APressArrivingAsThePointerLeavesAHoveredButtonClicksTheNext)
{
    enum class From { SameWindow, WindowAbove, WindowBelow };
    struct Place {
        const char* name;
        From from;
    };
    const Place places[] = {
        {"same window", From::SameWindow},
        {"from a window above, left", From::WindowAbove},
        {"from a window below, under the one entered", From::WindowBelow},
    };
    for (const Place& place : places) {
        for (int exit_code : {-1, EXIT}) {
            for (bool exit_func : {false, true}) {
                SCOPED_TRACE(testing::Message() << place.name << ", exit code " << exit_code << ", exit callback "
                                                << exit_func);
                Panel p;
                // The window added after the panel's lies above it.
                int other = win_add(100, 300, 200, 60, 0, 0);
                int from_win = place.from == From::WindowAbove ? other : p.win;
                int to_win = place.from == From::WindowBelow ? other : p.win;
                int from_y = from_win == other ? 305 : 105;
                int to_y = to_win == other ? 305 : 105;
                int from = win_register_button(from_win, 0, 0, 20, 20, ENTER, exit_code, DOWN, UP, p.image(1),
                                               p.image(2), p.image(3), 0);
                win_register_button(to_win, 40, 0, 20, 20, ENTER, -1, DOWN + 10, UP + 10, p.image(1), p.image(2),
                                    p.image(3), 0);
                exits_run = 0;
                if (exit_func) {
                    win_register_button_func(from, nullptr, count_exit, nullptr, nullptr);
                }
                std::vector<int> codes = p.sys.hover(105, from_y);
                EXPECT_EQ(codes, std::vector<int>{ENTER});

                mouse_set_position(p.sx(40), to_y);
                p.sys.input().mouse_left(true);
                codes = {p.sys.step()};
                codes.push_back(p.sys.press(false));
                for (int pass = 0; pass < 3; pass++) {
                    codes.push_back(p.sys.step());
                }
                codes.erase(std::remove(codes.begin(), codes.end(), -1), codes.end());
                std::vector<int> want = {DOWN + 10, UP + 10};
                if (exit_code != -1 && !exit_func) {
                    want.insert(want.begin(), EXIT);
                }
                EXPECT_EQ(codes, want) << "the exit, then one click of the button under the pointer";
                EXPECT_EQ(exits_run, exit_func ? 1 : 0);
                EXPECT_EQ(win_get_buf(to_win)[19 * 200 + 59], 3) << "the button clicked shows hovered after it";
                EXPECT_EQ(win_get_buf(from_win)[19 * 200 + 19], 1) << "the button left shows up again";
            }
        }
    }
}

} // namespace
} // namespace drovane
