// Mouse: event bits and their repeat, the hot spot on the screen, sensitivity, wheel, touch and the cursor.
#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>

#include <vector>

#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "support/input_driver.h"
#include "support/win_fixture.h"
#include "touch.h"

namespace drovane {
namespace {

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(system.init_result(), 0);
        touch_reset();
        mouse_set_position(320, 240);
    }

    void TearDown() override { mouse_set_sensitivity(1.0); }

    // One input pass: what get_input returned and the event bits after it.
    int pass()
    {
        code = input.step();
        return mouse_get_buttons();
    }

    test::WinSystem system;
    test::InputDriver& input = system.input();
    int code = 0;
};

TEST_F(MouseTest, HeldLeftButtonRepeatsPressEvery250ms)
{
    input.mouse_left(true);
    EXPECT_EQ(pass(), 0x01);
    EXPECT_EQ(code, INPUT_MOUSE);
    EXPECT_EQ(pass(), 0x04);
    EXPECT_EQ(code, -1);
    input.advance(250);
    EXPECT_EQ(pass(), 0x04);
    input.advance(1);
    EXPECT_EQ(pass(), 0x05);
    EXPECT_EQ(code, INPUT_MOUSE);
    EXPECT_EQ(pass(), 0x04);

    input.mouse_left(false);
    EXPECT_EQ(pass(), 0x10);
    EXPECT_EQ(code, INPUT_MOUSE);
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(code, -1);
}

// A quick click, pressed and released between two reads of the mouse (a touchpad's tap), is still a press
// and then a release. A press the platform makes up from a touch is left to the touch gestures, and a click
// made while the pointer is hidden does not land when it comes back.
TEST_F(MouseTest, AClickBetweenTwoReadsIsSeen)
{
    struct Case {
        const char* name;
        uint8_t button;
        uint32_t which;
        bool hidden;
        int press;    // the event bits of the next two passes
        int release;
    };
    const Case cases[] = {
        {"left", SDL_BUTTON_LEFT, 0, false, 0x01, 0x10},
        {"right", SDL_BUTTON_RIGHT, 0, false, 0x02, 0x20},
        {"from a touch", SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID, false, 0, 0},
        {"while hidden", SDL_BUTTON_LEFT, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SDL_Event event = {};
        event.button.which = c.which;
        event.button.button = c.button;
        event.type = SDL_MOUSEBUTTONDOWN;
        input.push(event);
        event.type = SDL_MOUSEBUTTONUP;
        input.push(event);
        if (c.hidden) {
            mouse_hide();
            pass();
            mouse_show();
        }
        EXPECT_EQ(pass(), c.press) << c.name;
        EXPECT_EQ(pass(), c.release) << c.name;
        EXPECT_EQ(pass(), 0) << c.name;
    }
}

// The platform takes a button in with its state and its event together; the read takes in what is pending, so
// a button may change while the background processes run, after the pass collected the events. However late
// the release is read, a click counts once: its press is never collected again in a later, slow pass, where it
// would show the click as still held and repeat. A real hold still repeats.
static test::InputDriver* arriving_driver = nullptr;
static const char* arriving = "";

static void arrive()
{
    for (const char* c = arriving; *c != '\0'; c++) {
        arriving_driver->mouse_left_event(*c == 'd');
    }
    arriving = "";
}

TEST_F(MouseTest, AClickCountsOnceHoweverLateItsReleaseIsRead)
{
    struct Pass {
        uint32_t wait;      // ms since the pass before
        const char* before; // taken in by the pass's own collecting ('d' press, 'u' release)
        const char* during; // taken in by the read, after the background processes
    };
    struct Case {
        const char* name;
        std::vector<Pass> passes;
        int presses;
    };
    const Case cases[] = {
        {"pressed as it is read, released in a long frame", {{16, "", "d"}, {300, "u", ""}}, 1},
        {"pressed as it is read, released as the slow pass reads", {{16, "", "d"}, {300, "", "u"}}, 1},
        {"pressed before the pass, released in a long frame", {{16, "d", ""}, {300, "u", ""}}, 1},
        {"pressed and released while the read took it in", {{16, "", "du"}, {300, "", ""}}, 1},
        {"pressed and released in a long frame", {{300, "du", ""}, {300, "", ""}}, 1},
        {"held for 0.7 s", {{16, "", "d"}, {100, "", ""}, {100, "", ""}, {100, "", ""}, {100, "", ""},
                            {100, "", ""}, {100, "", ""}, {100, "u", ""}}, 3},
    };
    arriving_driver = &input;
    ASSERT_TRUE(add_bk_process(arrive));
    for (const Case& c : cases) {
        int presses = 0;
        int last = 0;
        for (const Pass& p : c.passes) {
            input.advance(p.wait);
            for (const char* e = p.before; *e != '\0'; e++) {
                input.mouse_left_event(*e == 'd');
            }
            arriving = p.during;
            last = pass();
            presses += (last & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0 ? 1 : 0;
        }
        // Released by the end, then quiet.
        while ((last & MOUSE_EVENT_LEFT_BUTTON_UP) == 0 && (last & 0x05) != 0) {
            input.advance(16);
            last = pass();
            presses += (last & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0 ? 1 : 0;
        }
        EXPECT_EQ(presses, c.presses) << c.name;
        input.advance(16);
        EXPECT_EQ(pass(), 0) << c.name;
        EXPECT_EQ(input.pending_events(), 0u) << c.name;
    }
    remove_bk_process(arrive);
}

TEST_F(MouseTest, RightButtonHasItsOwnBitsAndBothTogetherGiveThree)
{
    input.mouse_right(true);
    EXPECT_EQ(pass(), 0x02);
    EXPECT_EQ(pass(), 0x08);
    input.mouse_right(false);
    EXPECT_EQ(pass(), 0x20);
    EXPECT_EQ(code, INPUT_MOUSE);

    input.mouse_left(true);
    input.mouse_right(true);
    EXPECT_EQ(pass(), 0x03);
    EXPECT_EQ(code, INPUT_MOUSE);
    int x;
    int y;
    get_input_position(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    input.mouse_left(false);
    input.mouse_right(false);
}

TEST_F(MouseTest, HotSpotStaysOnTheScreen)
{
    struct Move {
        int dx;
        int dy;
        int x;
        int y;
    };
    const Move moves[] = {
        { -10000, 0, 0, 240 },
        { 0, -10000, 0, 0 },
        { 10000, 0, 639, 0 },
        { 0, 10000, 639, 479 },
        { -39, -79, 600, 400 },
    };
    for (const Move& m : moves) {
        input.mouse_move(m.dx, m.dy);
        pass();
        int x;
        int y;
        mouse_get_position(&x, &y);
        EXPECT_EQ(x, m.x);
        EXPECT_EQ(y, m.y);
    }

    mouse_set_position(-5, 900);
    int x;
    int y;
    mouse_get_position(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 479);
}

TEST_F(MouseTest, SensitivityScalesAndTruncatesMotion)
{
    mouse_set_sensitivity(2.501);
    mouse_set_sensitivity(0.0);
    mouse_set_sensitivity(-1.0);
    EXPECT_EQ(mouse_get_sensitivity(), 1.0);
    mouse_set_sensitivity(2.5);
    EXPECT_EQ(mouse_get_sensitivity(), 2.5);

    mouse_set_sensitivity(0.5);
    input.mouse_move(7, -7);
    pass();
    int x;
    int y;
    mouse_get_position(&x, &y);
    EXPECT_EQ(x, 323);
    EXPECT_EQ(y, 237);
    input.mouse_move(1, 1);
    pass();
    mouse_get_position(&x, &y);
    EXPECT_EQ(x, 323);
    EXPECT_EQ(y, 237);
}

TEST_F(MouseTest, WheelTurnsIntoArrowKeys)
{
    input.wheel(0, 1);
    EXPECT_EQ(pass(), 0x40);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(convertMouseWheelToArrowKey(code), KEY_CODE_UP);
    EXPECT_EQ(convertMouseWheelToArrowKey('a'), 'a');
    int wx;
    int wy;
    mouseGetWheel(&wx, &wy);
    EXPECT_EQ(wy, 1);

    input.wheel(0, -2);
    pass();
    EXPECT_EQ(convertMouseWheelToArrowKey(code), KEY_CODE_DOWN);

    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(convertMouseWheelToArrowKey(code), -1);
}

TEST_F(MouseTest, NothingIsReadWhileHiddenOrDisabled)
{
    mouse_disable();
    EXPECT_TRUE(mouse_is_disabled());
    input.mouse_left(true);
    EXPECT_EQ(pass(), 0);
    mouse_enable();

    mouse_hide();
    EXPECT_TRUE(mouse_hidden());
    EXPECT_EQ(pass(), 0);
    mouse_show();
    EXPECT_EQ(pass(), 0x01);
    input.mouse_left(false);
}

TEST_F(MouseTest, IdleTimeCountsOnlyWhileNothingHappens)
{
    pass();
    input.advance(700);
    EXPECT_EQ(mouse_elapsed_time(), 700u);
    input.mouse_move(3, 0);
    pass();
    EXPECT_EQ(mouse_elapsed_time(), 0u);
    pass();
    input.advance(50);
    EXPECT_EQ(mouse_elapsed_time(), 50u);
    mouse_reset_elapsed_time();
    EXPECT_EQ(mouse_elapsed_time(), 0u);
}

TEST_F(MouseTest, OneFingerTapClicksLeft)
{
    input.finger_down(1, 0.5f, 0.5f);
    input.advance(10);
    input.finger_up(1, 0.5f, 0.5f);
    EXPECT_EQ(pass(), 0x01);
    EXPECT_EQ(code, INPUT_MOUSE);
    EXPECT_EQ(pass(), 0x10);
    EXPECT_EQ(pass(), 0);
}

TEST_F(MouseTest, TwoFingerTapClicksRight)
{
    input.finger_down(1, 0.5f, 0.5f);
    input.finger_down(2, 0.6f, 0.5f);
    input.advance(20);
    input.finger_up(1, 0.5f, 0.5f);
    input.finger_up(2, 0.6f, 0.5f);
    EXPECT_EQ(pass(), 0x02);
    EXPECT_EQ(pass(), 0x20);
}

TEST_F(MouseTest, OneFingerPanMovesTheCursor)
{
    // Pixel centres, so the fractions convert back exactly.
    auto fx = [](int x) { return (x + 0.5f) / 640; };
    auto fy = [](int y) { return (y + 0.5f) / 480; };
    mouse_set_position(100, 100);
    input.finger_down(1, fx(320), fy(240));
    pass();
    input.finger_move(1, fx(330), fy(240));
    pass(); // pan begins: the finger's place is noted
    input.finger_move(1, fx(350), fy(252));
    EXPECT_EQ(pass(), 0);
    int x;
    int y;
    mouse_get_position(&x, &y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 112);
}

TEST_F(MouseTest, TwoFingerPanDownTurnsTheWheelUp)
{
    input.finger_down(1, 0.4f, 0.4f);
    input.finger_down(2, 0.6f, 0.4f);
    pass();
    input.finger_move(1, 0.4f, 0.5f);
    input.finger_move(2, 0.6f, 0.5f);
    pass(); // pan begins
    input.finger_move(1, 0.4f, 0.55f);
    input.finger_move(2, 0.6f, 0.55f);
    EXPECT_EQ(pass() & 0x40, 0x40);
    EXPECT_EQ(convertMouseWheelToArrowKey(code), KEY_CODE_UP);
}

TEST_F(MouseTest, TwoFingerPanKeepsTheButtonBits)
{
    // A button held on the mouse while two fingers pan: the pan turns the wheel only, so the button is neither
    // released during the pan nor pressed afresh after it.
    input.mouse_left(true);
    EXPECT_EQ(pass(), 0x01);
    EXPECT_EQ(pass(), 0x04);
    input.finger_down(1, 0.4f, 0.4f);
    input.finger_down(2, 0.6f, 0.4f);
    std::vector<int> bits;
    bits.push_back(pass());
    input.finger_move(1, 0.4f, 0.5f);
    input.finger_move(2, 0.6f, 0.5f);
    bits.push_back(pass()); // pan begins
    input.finger_move(1, 0.4f, 0.55f);
    input.finger_move(2, 0.6f, 0.55f);
    bits.push_back(pass());
    EXPECT_EQ(bits.back() & 0x40, 0x40);
    input.finger_up(1, 0.4f, 0.55f);
    input.finger_up(2, 0.6f, 0.55f);
    for (int i = 0; i < 3; i++) {
        bits.push_back(pass());
    }
    for (int b : bits) {
        EXPECT_EQ(b & 0x3F, 0x04) << b;
    }
    input.mouse_left(false);
    EXPECT_EQ(pass(), 0x10);
}

TEST_F(MouseTest, LongPressDragsWithTheLeftButton)
{
    input.finger_down(1, 0.5f, 0.5f);
    pass();
    input.advance(500);
    EXPECT_EQ(pass(), 0x01); // long press begins: left down
    input.finger_move(1, 0.5f + 2.0f / 640, 0.5f);
    EXPECT_EQ(pass(), 0x04);
    input.finger_up(1, 0.5f + 2.0f / 640, 0.5f);
    pass(); // the long press ends, still down
    EXPECT_EQ(pass(), 0x10);
}

// Cursor blits as the screen would receive them.
struct CursorBlit {
    int src_x;
    int src_y;
    int width;
    int height;
    int dst_x;
    int dst_y;
    std::vector<unsigned char> pixels;
};
std::vector<CursorBlit> cursor_blits;

void capture_cursor(unsigned char* src, int src_pitch, int, int src_x, int src_y, int width, int height, int dst_x,
                    int dst_y)
{
    CursorBlit blit { src_x, src_y, width, height, dst_x, dst_y, {} };
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            blit.pixels.push_back(src[(src_y + y) * src_pitch + src_x + x]);
        }
    }
    cursor_blits.push_back(blit);
}

TEST_F(MouseTest, CursorIsComposedOverTheScreenAndClippedAtTheEdges)
{
    // 3 x 2 picture in a pitch of 4; 9 transparent; hot spot (1, 1).
    static unsigned char shape[] = {
        7, 9, 7, 99,
        9, 7, 9, 99,
    };
    ASSERT_EQ(mouse_set_shape(shape, 3, 2, 4, 1, 1, 9), 0);
    mouse_set_position(0, 0);

    ScreenBlitFunc saved = mouse_blit;
    mouse_blit = capture_cursor;
    cursor_blits.clear();
    mouse_show();
    mouse_blit = saved;

    ASSERT_EQ(cursor_blits.size(), 1u);
    const CursorBlit& b = cursor_blits[0];
    EXPECT_EQ(b.src_x, 1);
    EXPECT_EQ(b.src_y, 1);
    EXPECT_EQ(b.width, 2);
    EXPECT_EQ(b.height, 1);
    EXPECT_EQ(b.dst_x, 0);
    EXPECT_EQ(b.dst_y, 0);
    // Under the transparent pixel shows the screen, here window 0's background.
    EXPECT_EQ(b.pixels, (std::vector<unsigned char> { 7, 0 }));

    Rect rect;
    mouse_get_rect(&rect);
    EXPECT_EQ(rect.left, -1);
    EXPECT_EQ(rect.top, -1);
    EXPECT_TRUE(mouse_click_in(0, 0, 0, 0));
    EXPECT_FALSE(mouse_click_in(1, 0, 5, 5));
    EXPECT_TRUE(mouse_in(1, 0, 5, 5));
    EXPECT_FALSE(mouse_in(2, 0, 5, 5));
    ASSERT_EQ(mouse_set_shape(nullptr, 0, 0, 0, 0, 0, 0), 0);
}

TEST_F(MouseTest, NewHotSpotKeepsTheScreenPosition)
{
    mouse_set_position(100, 50);
    mouse_set_hotspot(5, 6);
    int x;
    int y;
    mouse_get_position(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    Rect rect;
    mouse_get_rect(&rect);
    EXPECT_EQ(rect.left, 95);
    EXPECT_EQ(rect.top, 44);
}

// Hot spots of any int (from scripts and cursor files) are cut to MOUSE_MAX_HOT_SPOT on entry; the hot spot
// keeps its place on the screen.
TEST_F(MouseTest, HotSpotsOfAnyIntAreCut)
{
    static unsigned char shape[4] = { 1, 1, 1, 1 };
    struct Case {
        int hotx, hoty;
        int cutx, cuty;
    };
    for (Case c : { Case { INT_MIN, INT_MAX, -65536, 65536 }, Case { 65537, -65537, 65536, -65536 },
             Case { 65536, -65536, 65536, -65536 }, Case { 3, -4, 3, -4 } }) {
        SCOPED_TRACE(c.hotx);
        mouse_set_position(100, 50);
        ASSERT_EQ(mouse_set_shape(shape, 2, 2, 2, c.hotx, c.hoty, 0), 0);
        int x;
        int y;
        mouse_get_hotspot(&x, &y);
        EXPECT_EQ(x, c.cutx);
        EXPECT_EQ(y, c.cuty);
        mouse_get_position(&x, &y);
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 50);
        Rect rect;
        mouse_get_rect(&rect);
        EXPECT_EQ(rect.left, 100 - c.cutx);
        EXPECT_EQ(rect.top, 50 - c.cuty);

        mouse_set_hotspot(c.hoty, c.hotx);
        mouse_get_hotspot(&x, &y);
        EXPECT_EQ(x, c.cuty);
        EXPECT_EQ(y, c.cutx);
        mouse_get_position(&x, &y);
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 50);
    }
    ASSERT_EQ(mouse_set_shape(nullptr, 0, 0, 0, 0, 0, 0), 0);
}

TEST_F(MouseTest, PositionsRelativeToAWindow)
{
    int win = win_add(100, 100, 50, 50, 256, 0);
    ASSERT_NE(win, -1);
    mouse_set_position(110, 120);
    int x;
    int y;
    mouseGetPositionInWindow(win, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_TRUE(mouseHitTestInWindow(win, 10, 20, 10, 20));
    EXPECT_FALSE(mouseHitTestInWindow(win, 11, 20, 30, 30));

    // Without such a window: screen coordinates.
    mouseGetPositionInWindow(-1, &x, &y);
    EXPECT_EQ(x, 110);
    EXPECT_TRUE(mouseHitTestInWindow(-1, 110, 120, 110, 120));
    win_delete(win);
}

int failing_allocations = 0;
void* failing_malloc(size_t)
{
    failing_allocations++;
    return nullptr;
}

TEST_F(MouseTest, LargerCursorWithoutMemoryKeepsTheOldOne)
{
    static unsigned char big[32 * 32] = {};
    mem_set_host_allocator(failing_malloc, nullptr, nullptr);
    int result = mouse_set_shape(big, 32, 32, 32, 0, 0, 0);
    mem_set_host_allocator(nullptr, nullptr, nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_GT(failing_allocations, 0);

    unsigned char* buf;
    int width;
    int length;
    int full;
    int hotx;
    int hoty;
    unsigned char trans;
    mouse_get_shape(&buf, &width, &length, &full, &hotx, &hoty, &trans);
    EXPECT_NE(buf, big);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(hotx, 1);
    EXPECT_FALSE(mouse_hidden());
}

TEST_F(MouseTest, AnimatedCursorStepsThroughFrames)
{
    static unsigned char frames[3 * 4] = { 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3 };
    EXPECT_EQ(mouse_set_anim_frames(nullptr, 3, 0, 2, 2, 0, 0, 0, 100), -1);
    EXPECT_EQ(mouse_set_anim_frames(frames, 3, 3, 2, 2, 0, 0, 0, 100), -1);
    ASSERT_EQ(mouse_set_anim_frames(frames, 3, 2, 2, 2, 0, 0, 0, 100), 0);

    auto current = []() {
        unsigned char* f;
        int count;
        int curr;
        int w;
        int h;
        int hx;
        int hy;
        unsigned char t;
        int speed;
        EXPECT_EQ(mouse_get_anim(&f, &count, &curr, &w, &h, &hx, &hy, &t, &speed), 0);
        return curr;
    };
    EXPECT_EQ(current(), 2);
    input.advance(99);
    pass();
    EXPECT_EQ(current(), 2);
    input.advance(1);
    pass();
    EXPECT_EQ(current(), 0); // after the last comes the first
    input.advance(100);
    pass();
    EXPECT_EQ(current(), 1);

    // A still picture ends the animation and its background process.
    ASSERT_EQ(mouse_set_shape(nullptr, 0, 0, 0, 0, 0, 0), 0);
    unsigned char* f;
    int n;
    unsigned char t;
    EXPECT_EQ(mouse_get_anim(&f, &n, &n, &n, &n, &n, &n, &t, &n), -1);
    input.advance(1000);
    pass();
}

TEST_F(MouseTest, RawStateAddsUnscaledMotion)
{
    mouse_set_sensitivity(0.5);
    mouse_set_position(10, 10);
    input.mouse_move(6, 4);
    input.mouse_right(true);
    int x;
    int y;
    int buttons;
    mouse_get_raw_state(&x, &y, &buttons);
    EXPECT_EQ(x, 15); // picture corner: hot spot (10, 10) minus (1, 1), plus 6
    EXPECT_EQ(y, 13);
    EXPECT_EQ(buttons, MOUSE_STATE_RIGHT_BUTTON_DOWN);
    int hx;
    int hy;
    mouse_get_position(&hx, &hy);
    EXPECT_EQ(hx, 10);
    input.mouse_right(false);
}

} // namespace
} // namespace drovane
