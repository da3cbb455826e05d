// The input queue, background processes, key repeat, the clock and the pump's window events.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plib/vxw/dxinput.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/press.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/button.h"
#include "plib/vxw/win.h"
#include "plib/vxw/text.h"
#include "plib/db/db.h"
#include "support/db_fixture.h"
#include "support/input_driver.h"
#include "support/scratch.h"
#include "support/win_fixture.h"

namespace drovane {
namespace {

using test::InputDriver;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(system.init_result(), 0); }

    // Drains the queue: every code until the first -1.
    std::vector<int> drain()
    {
        std::vector<int> codes;
        for (int code = get_input(); code != -1; code = get_input()) {
            codes.push_back(code);
        }
        return codes;
    }

    test::WinSystem system;
    InputDriver& driver = system.input();
};

TEST_F(InputTest, NothingHappeningGivesMinusOne)
{
    EXPECT_EQ(get_input(), -1);
    EXPECT_TRUE(driver.platform_started());
}

TEST_F(InputTest, QueueKeepsOrderAndDropsPastForty)
{
    for (int i = 0; i <= INPUT_BUFFER_SIZE; i++) {
        VXW_add_input_buffer(1000 + i);
    }
    EXPECT_EQ(get_input(), 1000);

    // One was taken, so exactly one more fits.
    VXW_add_input_buffer(2000);
    VXW_add_input_buffer(2001);

    std::vector<int> expected;
    for (int i = 1; i < INPUT_BUFFER_SIZE; i++) {
        expected.push_back(1000 + i);
    }
    expected.push_back(2000);
    EXPECT_EQ(drain(), expected);
}

TEST_F(InputTest, EachCodeKeepsTheCursorPositionItWasQueuedWith)
{
    mouse_set_position(10, 20);
    VXW_add_input_buffer(500);
    mouse_set_position(30, 40);
    VXW_add_input_buffer(501);
    VXW_add_input_buffer(-1);
    flush_input_buffer();
    VXW_add_input_buffer(502);
    mouse_set_position(50, 60);
    VXW_add_input_buffer(503);

    int x;
    int y;
    EXPECT_EQ(get_input(), 502);
    get_input_position(&x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(get_input(), 503);
    get_input_position(&x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
    EXPECT_EQ(get_input(), -1);
}

// Background callbacks log their names here.
std::vector<char> bk_log;
void bk_a() { bk_log.push_back('a'); }
void bk_b() { bk_log.push_back('b'); }
void bk_c() { bk_log.push_back('c'); }
void bk_adds_c()
{
    bk_log.push_back('+');
    add_bk_process(bk_c);
}
void bk_removes_a_and_nests()
{
    static bool nested = false;
    bk_log.push_back('n');
    remove_bk_process(bk_a);
    // A modal loop inside a background process walks the list again.
    if (!nested) {
        nested = true;
        process_bk();
        nested = false;
    }
}

std::vector<char> walk()
{
    bk_log.clear();
    VXW_do_bk_process();
    return bk_log;
}

TEST_F(InputTest, BackgroundProcessesRunNewestFirst)
{
    EXPECT_TRUE(add_bk_process(bk_a));
    EXPECT_TRUE(add_bk_process(bk_b));
    EXPECT_EQ(walk(), (std::vector<char> { 'b', 'a' }));
    remove_bk_process(bk_c); // not registered: nothing happens
    EXPECT_EQ(walk(), (std::vector<char> { 'b', 'a' }));
}

// Two owners of one process: the second registration of an active function is refused, so it runs once a walk
// and the first removal, whoever makes it, silences it. A second removal before the next walk takes nothing.
TEST_F(InputTest, ASecondRegistrationOfAnActiveProcessIsRefused)
{
    EXPECT_TRUE(add_bk_process(bk_a));
    EXPECT_TRUE(add_bk_process(bk_b));
    EXPECT_FALSE(add_bk_process(bk_a));
    EXPECT_TRUE(bk_process_active(bk_a));
    EXPECT_EQ(walk(), (std::vector<char> { 'b', 'a' }));

    remove_bk_process(bk_a);
    EXPECT_FALSE(bk_process_active(bk_a));
    EXPECT_EQ(walk(), (std::vector<char> { 'b' }));
    remove_bk_process(bk_a);
    EXPECT_EQ(walk(), (std::vector<char> { 'b' }));

    // A process that registers another on every walk adds it once; after a removed node was freed a
    // registration is new.
    add_bk_process(bk_adds_c);
    EXPECT_TRUE(add_bk_process(bk_c));
    EXPECT_EQ(walk(), (std::vector<char> { 'c', '+', 'b' }));
    EXPECT_EQ(walk(), (std::vector<char> { 'c', '+', 'b' }));
    remove_bk_process(bk_adds_c);
    remove_bk_process(bk_c);
    EXPECT_EQ(walk(), (std::vector<char> { 'b' }));
    EXPECT_TRUE(add_bk_process(bk_a));
    EXPECT_EQ(walk(), (std::vector<char> { 'a', 'b' }));
}

TEST_F(InputTest, ReAddingAMarkedProcessUnmarksIt)
{
    add_bk_process(bk_a);
    remove_bk_process(bk_a);
    EXPECT_TRUE(add_bk_process(bk_a));
    EXPECT_EQ(walk(), (std::vector<char> { 'a' }));

    // Still one node: one removal silences it.
    remove_bk_process(bk_a);
    EXPECT_EQ(walk(), (std::vector<char> {}));
}

TEST_F(InputTest, ProcessAddedDuringAWalkRunsFromTheNextWalk)
{
    add_bk_process(bk_adds_c);
    EXPECT_EQ(walk(), (std::vector<char> { '+' }));
    remove_bk_process(bk_adds_c);
    EXPECT_EQ(walk(), (std::vector<char> { 'c' }));
}

TEST_F(InputTest, NestedWalkWithRemovalIsSafe)
{
    add_bk_process(bk_a);
    add_bk_process(bk_removes_a_and_nests);
    add_bk_process(bk_b);
    // The inner walk skips the marked node without freeing it; the outer walk then frees it.
    EXPECT_EQ(walk(), (std::vector<char> { 'b', 'n', 'b', 'n' }));
    EXPECT_EQ(walk(), (std::vector<char> { 'b', 'n', 'b', 'n' }));
    remove_bk_process(bk_removes_a_and_nests);
    EXPECT_EQ(walk(), (std::vector<char> { 'b' }));
}

TEST_F(InputTest, DisabledOrInputOnlyPassesRunNoProcess)
{
    add_bk_process(bk_a);
    driver.set_time(5000);
    get_input();
    EXPECT_EQ(get_bk_time(), 5000u);

    disable_bk();
    driver.advance(100);
    EXPECT_EQ(walk(), (std::vector<char> {}));
    get_input();
    EXPECT_EQ(bk_log.size(), 0u);
    EXPECT_EQ(get_bk_time(), 5000u);

    enable_bk();
    EXPECT_EQ(walk(), (std::vector<char> { 'a' }));
    EXPECT_EQ(get_bk_time(), 5100u);
}

TEST_F(InputTest, HeldKeyRepeatsAfterDelayThenAtRate)
{
    driver.key_down(SDL_SCANCODE_A);
    EXPECT_EQ(get_input(), 'a');

    driver.advance(500);
    EXPECT_EQ(get_input(), -1);
    driver.advance(1);
    EXPECT_EQ(get_input(), 'a');
    EXPECT_EQ(keys[4], 2); // repeats make the key held

    driver.advance(80);
    EXPECT_EQ(get_input(), -1);
    driver.advance(1);
    EXPECT_EQ(get_input(), 'a');
    driver.advance(81);
    EXPECT_EQ(get_input(), 'a');

    // A repeat from the platform gives its own code and restarts the first-repeat wait.
    driver.advance(40);
    driver.key_down(SDL_SCANCODE_A, true);
    EXPECT_EQ(get_input(), 'a');
    driver.advance(81);
    EXPECT_EQ(get_input(), -1);
    driver.advance(420);
    EXPECT_EQ(get_input(), 'a');

    driver.key_up(SDL_SCANCODE_A);
    EXPECT_EQ(get_input(), -1);
    EXPECT_EQ(keys[4], 0);
    driver.advance(2000);
    EXPECT_EQ(get_input(), -1);
}

TEST_F(InputTest, RepeatRateAndDelayAreAdjustable)
{
    set_repeat_delay(100);
    set_repeat_rate(10);
    EXPECT_EQ(get_repeat_delay(), 100u);
    EXPECT_EQ(get_repeat_rate(), 10u);
    driver.key_down(SDL_SCANCODE_B);
    EXPECT_EQ(get_input(), 'b');
    driver.advance(101);
    EXPECT_EQ(get_input(), 'b');
    driver.advance(11);
    EXPECT_EQ(get_input(), 'b');
    set_repeat_delay(500);
    set_repeat_rate(80);
}

TEST_F(InputTest, NoRepeatWhileKeyboardDisabled)
{
    driver.key_down(SDL_SCANCODE_A);
    EXPECT_EQ(get_input(), 'a');
    kb_disable();
    driver.advance(1000);
    driver.key_down(SDL_SCANCODE_B);
    EXPECT_EQ(get_input(), -1);
    kb_enable();
}

TEST_F(InputTest, ClockDifferences)
{
    driver.set_time(1000);
    EXPECT_EQ(get_time(), 1000u);
    EXPECT_EQ(elapsed_time(400), 600u);
    EXPECT_EQ(elapsed_time(1000), 0u);
    EXPECT_EQ(elapsed_time(1001), 2147483647u);
    EXPECT_EQ(elapsed_tocks(10, 4), 6u);
    EXPECT_EQ(elapsed_tocks(4, 10), 2147483647u);
}

TEST_F(InputTest, QuitEventGoesThroughTheExitSeam)
{
    driver.key_down(SDL_SCANCODE_A);
    driver.quit();
    EXPECT_EQ(get_input(), 'a');
    EXPECT_EQ(driver.quit_count(), 1);
    EXPECT_EQ(driver.last_exit_status(), 0);
}

std::vector<int> focus_log;
void log_focus(int active) { focus_log.push_back(active); }

TEST_F(InputTest, LostFocusIdlesUntilFocusReturns)
{
    focus_log.clear();
    set_focus_func(log_focus);
    SDL_Event gained = {};
    gained.type = SDL_WINDOWEVENT;
    gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    driver.on_idle_push(gained);
    driver.on_idle_push(gained);

    driver.focus_lost();
    EXPECT_EQ(get_input(), -1);
    EXPECT_TRUE(VXW95_isActive);
    EXPECT_EQ(focus_log, (std::vector<int> { 0, 1 }));
    EXPECT_EQ(driver.idle_calls(), 1);
    set_focus_func(nullptr);
}

int pause_opened = 0;
int open_pause() { return ++pause_opened, -1; }

TEST_F(InputTest, PauseKeyHoldsBackgroundUntilEscape)
{
    pause_opened = 0;
    register_pause('p', open_pause);
    add_bk_process(bk_a);
    bk_log.clear();

    // The second pause key, during the pause, changes nothing; Esc ends it.
    driver.key_tap(SDL_SCANCODE_P);
    driver.key_tap(SDL_SCANCODE_P);
    driver.key_tap(SDL_SCANCODE_ESCAPE);
    driver.key_tap(SDL_SCANCODE_X);
    EXPECT_EQ(get_input(), -1);
    EXPECT_EQ(pause_opened, 1);
    EXPECT_EQ(bk_log, (std::vector<char> { 'a' })); // only the walk before the pause

    EXPECT_EQ(get_input(), 'x');
    EXPECT_EQ(bk_log, (std::vector<char> { 'a', 'a' }));
    register_pause(-1, nullptr);
}

int dump_calls = 0;
int dump_width = 0;
int dump_height = 0;
int capture_dump(int width, int height, unsigned char* pixels, unsigned char* palette)
{
    dump_calls++;
    dump_width = width;
    dump_height = height;
    return pixels != nullptr && palette != nullptr ? 0 : -1;
}

TEST_F(InputTest, DefaultPauseWindowIsCentredAndDoneGivesEscape)
{
    int win = default_pause_window();
    ASSERT_NE(win, -1);

    int width = text_width("Paused") + 32;
    int height = 3 * text_height() + 16;
    Rect rect;
    ASSERT_EQ(win_get_rect(win, &rect), 0);
    EXPECT_EQ(rect.left, (640 - width) / 2);
    EXPECT_EQ(rect.top, (480 - height) / 2);
    EXPECT_EQ(rect.right - rect.left + 1, width);
    EXPECT_EQ(rect.bottom - rect.top + 1, height);

    int done_x = rect.left + (text_width("Paused") - text_width("Done") + 16) / 2 + 4;
    int done_y = rect.top + 2 * text_height() + 2 + 3;
    EXPECT_EQ(system.click(done_x, done_y), (std::vector<int> { KEY_CODE_ESCAPE }));
    win_delete(win);
}

TEST_F(InputTest, ButtonCodeComesBeforeAKeyOfTheSamePass)
{
    int win = win_add(100, 100, 50, 50, 256, 0);
    ASSERT_NE(win, -1);
    ASSERT_NE(win_register_button(win, 10, 10, 20, 20, -1, -1, 500, -1, nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(system.move(115, 115), -1);

    driver.mouse_left(true);
    driver.key_tap(SDL_SCANCODE_A);
    EXPECT_EQ(get_input(), 500);
    EXPECT_EQ(get_input(), 'a');
    driver.mouse_left(false);
    win_delete(win);
}

// A press or release no button takes shows in one pass only: a key of the same pass waits for the next, so a key
// held repeating cannot eat a click on the map.
TEST_F(InputTest, AClickNoButtonTakesComesBeforeAKeyOfTheSamePass)
{
    mouse_show();
    struct Case {
        const char* what;
        bool down;
        int scancode;
        int key;
        int bit;
    };
    const Case cases[] = {
        {"press", true, SDL_SCANCODE_A, 'a', MOUSE_EVENT_LEFT_BUTTON_DOWN},
        {"release", false, SDL_SCANCODE_B, 'b', MOUSE_EVENT_LEFT_BUTTON_UP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.advance(1000);
        driver.key_tap(c.scancode);
        driver.mouse_left_event(c.down, 1);
        EXPECT_EQ(get_input(), INPUT_MOUSE);
        EXPECT_EQ(mouse_get_buttons() & c.bit, c.bit);
        EXPECT_EQ(get_input(), c.key);
    }
}

TEST_F(InputTest, ExposureAndFocusRedrawTheWholeScreen)
{
    for (int i = 0; i < 2; i++) {
        system.blits().clear();
        if (i == 0) {
            driver.exposed();
        } else {
            driver.focus_gained();
        }
        EXPECT_EQ(get_input(), -1);
        // The refresh comes in pieces around the cursor; together they span the screen.
        long area = 0;
        for (const test::BlitCall& blit : system.blits()) {
            area += (long)(blit.rect.right - blit.rect.left + 1) * (blit.rect.bottom - blit.rect.top + 1);
        }
        EXPECT_GE(area, 640L * 480 - 64) << i;
    }
}

TEST_F(InputTest, ScreendumpKeyTakesAShotAndIsNotQueued)
{
    dump_calls = 0;
    register_screendump(KEY_CODE_F12, capture_dump);
    driver.key_tap(SDL_SCANCODE_F12);
    driver.key_tap(SDL_SCANCODE_Z);
    EXPECT_EQ(get_input(), -1);
    EXPECT_EQ(dump_calls, 1);
    EXPECT_EQ(dump_width, 640);
    EXPECT_EQ(dump_height, 480);
    EXPECT_EQ(get_input(), 'z');
    register_screendump(KEY_CODE_ALT_C, nullptr);
}

TEST_F(InputTest, DefaultKeysAreAltPAndAltC)
{
    // As started, with nothing registered: Alt+C writes a screenshot with the default writer and Alt+P pauses with
    // the default window until Escape; neither reaches the queue.
    test::ScratchDir dir;
    test::ScopedCwd cwd { dir.path() };
    add_bk_process(bk_a);
    bk_log.clear();
    driver.key_down(SDL_SCANCODE_LALT);
    driver.key_tap(SDL_SCANCODE_C);
    driver.key_up(SDL_SCANCODE_LALT);
    EXPECT_EQ(driver.run(3), (std::vector<int> {}));
    EXPECT_TRUE(test::file_exists(dir.join("scr00000.bmp")));

    bk_log.clear();
    driver.key_down(SDL_SCANCODE_LALT);
    driver.key_tap(SDL_SCANCODE_P);
    driver.key_up(SDL_SCANCODE_LALT);
    driver.key_tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(get_input(), -1);
    EXPECT_EQ(bk_log, (std::vector<char> { 'a' })); // held while paused
    driver.key_tap(SDL_SCANCODE_X);
    EXPECT_EQ(driver.run(3), (std::vector<int> { 'x' }));
    remove_bk_process(bk_a);
}

TEST_F(InputTest, PauseForTocksWorksWithoutPumping)
{
    add_bk_process(bk_a);
    bk_log.clear();
    kb_clear();
    driver.key_tap(SDL_SCANCODE_Q); // stays with the platform: nothing pumps it
    KeyboardData w = { 26, 1 };
    kb_simulate_key(&w); // already in the keyboard buffer: gathered into the queue

    driver.set_tick_step(1);
    pause_for_tocks(5);
    driver.set_tick_step(0);
    EXPECT_GE(bk_log.size(), 1u);
    EXPECT_EQ(driver.pending_events(), 2u);
    EXPECT_EQ(get_input(), 'w');
    EXPECT_EQ(get_input(), 'q');
}

TEST_F(InputTest, TextInputSwitches)
{
    beginTextInput();
    EXPECT_TRUE(driver.text_input_on());
    endTextInput();
    EXPECT_FALSE(driver.text_input_on());
    EXPECT_EQ(driver.text_input_calls(), 2);
}

// A screen ends on 'i' and flushes: codes queued for it go, but what the player gives after 'i' reaches the next
// screen in order, whether the keyboard already took it, the platform still holds it or it comes while the next
// screen is made (before and after its first read); only the quick repeat of 'i' the platform holds is dropped.
// A code the program queues for the next screen stays.
TEST_F(InputTest, FlushKeepsWhatThePlayerGivesButTheEndingKeysRepeat)
{
    driver.set_double_click_time(500);
    driver.key_tap(SDL_SCANCODE_I);
    EXPECT_EQ(get_input(), 'i');
    VXW_add_input_buffer(500);
    KeyboardData b = {5, 1};              // 'b', in the keyboard's buffer, not yet a code
    kb_simulate_key(&b);
    driver.advance(100);
    driver.key_tap(SDL_SCANCODE_I);       // the quick repeat, still with the platform
    driver.key_tap(SDL_SCANCODE_A);       // likewise
    flush_all_input();
    driver.key_tap(SDL_SCANCODE_C);       // while the next screen is made
    VXW_add_input_buffer(502);
    EXPECT_EQ(get_input(), 502);
    driver.key_tap(SDL_SCANCODE_D);
    EXPECT_EQ(driver.run(6), (std::vector<int>{'b', 'a', 'c', 'd'}));
    EXPECT_EQ(driver.pending_events(), 0u);
}

// A key held across a flush counts as up and does not repeat, neither by the program's repeat nor by the
// platform's own; let go and pressed again it is a key like any other. Other keys are not held back, and a
// Shift held through stays down for them.
TEST_F(InputTest, KeyHeldAcrossAFlushIsSilentUntilPressedAgain)
{
    driver.key_down(SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(get_input(), -1);
    driver.key_down(SDL_SCANCODE_A);
    EXPECT_EQ(get_input(), 'A');
    flush_all_input();
    EXPECT_EQ(get_input(), -1);
    EXPECT_EQ(keys[KEY_NUM_LSHIFT], 1);
    EXPECT_EQ(keys[4], 0);

    driver.advance(1000);
    EXPECT_EQ(get_input(), -1);
    driver.key_down(SDL_SCANCODE_A, true);
    EXPECT_EQ(get_input(), -1);
    EXPECT_EQ(keys[4], 0);
    driver.key_down(SDL_SCANCODE_B);
    EXPECT_EQ(get_input(), 'B');

    driver.key_up(SDL_SCANCODE_A);
    driver.key_up(SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(get_input(), -1);
    EXPECT_EQ(keys[4], 0);
    EXPECT_EQ(keys[KEY_NUM_LSHIFT], 0);
    driver.key_down(SDL_SCANCODE_A);
    EXPECT_EQ(get_input(), 'a');
    EXPECT_EQ(keys[4], 1);
    driver.key_down(SDL_SCANCODE_A, true);
    EXPECT_EQ(get_input(), 'a');
    driver.key_up(SDL_SCANCODE_A);
    driver.key_up(SDL_SCANCODE_B);
    EXPECT_EQ(get_input(), -1);
    EXPECT_EQ(keys[4], 0);
    EXPECT_EQ(keys[5], 0);
}

// A screen's modal window opens while Shift and 'a' are held, 'a' read by the screen beneath with a repeat still
// waiting behind it, and 'b' given but not read yet, with a repeat: 'a' repeats no more, neither the waiting repeat nor the
// platform's nor the pump's own, but stays down, and so does Shift; 'b' and its repeats are the new screen's. Let
// go and pressed again, 'a' is a key like any other.
TEST_F(InputTest, AModalWindowKeepsTheRepeatsOfAKeyReadBeneathIt)
{
    driver.key_down(SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(get_input(), -1);
    driver.key_down(SDL_SCANCODE_A);
    driver.key_down(SDL_SCANCODE_A, true);
    driver.key_down(SDL_SCANCODE_B);
    driver.key_down(SDL_SCANCODE_B, true);
    EXPECT_EQ(get_input(), 'A');

    int win = win_add(100, 100, 50, 50, 256, WIN_MODAL);
    ASSERT_NE(win, -1);
    EXPECT_EQ(get_input(), 'B');
    EXPECT_EQ(get_input(), 'B');
    EXPECT_EQ(get_input(), -1);
    driver.advance(100);
    driver.key_down(SDL_SCANCODE_A, true);
    driver.key_down(SDL_SCANCODE_B, true);
    EXPECT_EQ(drain(), (std::vector<int>{'B'}));
    driver.advance(501);
    EXPECT_EQ(drain(), (std::vector<int>{'B'}));
    EXPECT_NE(keys[4], 0);
    EXPECT_NE(keys[KEY_NUM_LSHIFT], 0);

    driver.key_up(SDL_SCANCODE_B);
    driver.key_up(SDL_SCANCODE_A);
    EXPECT_EQ(get_input(), -1);
    driver.key_down(SDL_SCANCODE_A);
    EXPECT_EQ(get_input(), 'A');
    driver.key_down(SDL_SCANCODE_A, true);
    EXPECT_EQ(get_input(), 'A');
    driver.key_up(SDL_SCANCODE_A);
    driver.key_up(SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(get_input(), -1);
    win_delete(win);
}

// A modifier pressed or let go while a flush drops its event still counts as the platform has it: down after
// the flush when pressed, up when let go, for the keys that follow.
TEST_F(InputTest, AModifierChangedWhileAFlushDropsItsEventIsAsThePlatformHasIt)
{
    driver.key_down(SDL_SCANCODE_RCTRL);
    driver.key_down(SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(get_input(), -1);
    flush_all_input();
    driver.key_up(SDL_SCANCODE_LSHIFT);
    driver.key_down(SDL_SCANCODE_RSHIFT);
    driver.key_up(SDL_SCANCODE_RCTRL);
    EXPECT_EQ(get_input(), -1);
    EXPECT_EQ(keys[KEY_NUM_LSHIFT], 0);
    EXPECT_EQ(keys[KEY_NUM_RCTRL], 0);
    EXPECT_EQ(keys[KEY_NUM_RSHIFT], 1);
    driver.key_tap(SDL_SCANCODE_X);
    EXPECT_EQ(get_input(), 'X');
    driver.key_up(SDL_SCANCODE_RSHIFT);
    driver.key_tap(SDL_SCANCODE_Y);
    EXPECT_EQ(get_input(), 'y');
    EXPECT_EQ(keys[KEY_NUM_RSHIFT], 0);
}

// A modifier held through a hand-over is held by the key the platform's events name, and let go by that key's
// release, whatever symbol the layout gives the key: the platform's modifier state names it by its symbol, so a
// Shift or Ctrl held by that name would wait for a release that comes under another key and stay down.
TEST_F(InputTest, AModifierHeldThroughAHandOverIsLetGoByItsKeysRelease)
{
    struct Case {
        const char* what;
        int scancode;      // the key the player holds
        uint32_t mod;      // the platform's modifier state meanwhile
        int held;          // the key number down after the hand-over, -1 none
    };
    const Case cases[] = {
        {"the left Shift", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, KEY_NUM_LSHIFT},
        {"the two Shifts swapped", SDL_SCANCODE_LSHIFT, KMOD_RSHIFT, KEY_NUM_LSHIFT},
        {"a Shift on Caps Lock", SDL_SCANCODE_CAPSLOCK, KMOD_LSHIFT, -1},
        {"Ctrl on Caps Lock", SDL_SCANCODE_CAPSLOCK, KMOD_LCTRL, -1},
    };
    const int modifiers[] = {KEY_NUM_LSHIFT, KEY_NUM_RSHIFT, KEY_NUM_LCTRL, KEY_NUM_RCTRL, KEY_NUM_LALT,
        KEY_NUM_RALT};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.advance(5000);
        driver.key_down(c.scancode);
        driver.set_mod_state(c.mod);
        get_input();
        driver.key_tap(SDL_SCANCODE_I);
        get_input();
        flush_all_input();
        for (int key : modifiers) {
            EXPECT_EQ(keys[key], key == c.held ? 1 : 0) << "key " << key << " after the hand-over";
        }
        driver.key_up(c.scancode);
        driver.set_mod_state(0);
        get_input();
        for (int key : modifiers) {
            EXPECT_EQ(keys[key], 0) << "key " << key << " still down after its release";
        }
        drain();
    }
}

SDL_Event button_event(uint32_t type, int button)
{
    SDL_Event event = {};
    event.type = type;
    event.button.button = static_cast<uint8_t>(button);
    event.button.which = 0;
    return event;
}

// Mouse buttons around a flush, left and right alike: one held through it reports nothing at all (no press,
// hold, repeat or release) until let go; one pressed while the next screen is made, or clicked then (press and
// release between two reads), is that screen's. The next click after them is reported.
TEST_F(InputTest, AButtonHeldThroughAFlushIsSilentButOnePressedAfterActs)
{
    struct Case {
        const char* what;
        int button;
        bool held_before;
        bool pressed_after;
        bool click_after;
    };
    const Case cases[] = {
        {"left held through", SDL_BUTTON_LEFT, true, false, false},
        {"right held through", SDL_BUTTON_RIGHT, true, false, false},
        {"left pressed while the screen is made", SDL_BUTTON_LEFT, false, true, false},
        {"left clicked while the screen is made", SDL_BUTTON_LEFT, false, false, true},
        {"right clicked while the screen is made", SDL_BUTTON_RIGHT, false, false, true},
    };
    mouse_show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool left = c.button == SDL_BUTTON_LEFT;
        auto set = [&](bool down) {
            if (left) {
                driver.mouse_left(down);
            } else {
                driver.mouse_right(down);
            }
        };
        int down_bit = left ? MOUSE_EVENT_LEFT_BUTTON_DOWN : MOUSE_EVENT_RIGHT_BUTTON_DOWN;
        int up_bit = left ? MOUSE_EVENT_LEFT_BUTTON_UP : MOUSE_EVENT_RIGHT_BUTTON_UP;
        int held_bit = left ? MOUSE_EVENT_LEFT_BUTTON_REPEAT : MOUSE_EVENT_RIGHT_BUTTON_REPEAT;
        if (c.held_before) {
            set(true);
            get_input();
            ASSERT_EQ(mouse_get_buttons(), down_bit);
        }
        flush_all_input();
        EXPECT_EQ(mouse_get_buttons(), 0);
        if (c.pressed_after) {
            set(true);
        }
        if (c.click_after) {
            driver.push(button_event(SDL_MOUSEBUTTONDOWN, c.button));
            driver.push(button_event(SDL_MOUSEBUTTONUP, c.button));
        }
        std::vector<int> seen;
        for (int i = 0; i < 2; i++) {
            driver.advance(300);
            seen.push_back(get_input());
            seen.push_back(mouse_get_buttons());
        }
        set(false);
        seen.push_back(get_input());
        seen.push_back(mouse_get_buttons());
        if (c.held_before) {
            EXPECT_EQ(seen, (std::vector<int>{-1, 0, -1, 0, -1, 0}));
        } else if (c.pressed_after) {
            EXPECT_EQ(seen,
                (std::vector<int>{INPUT_MOUSE, down_bit, INPUT_MOUSE, held_bit | down_bit, INPUT_MOUSE, up_bit}));
        } else {
            EXPECT_EQ(seen, (std::vector<int>{INPUT_MOUSE, down_bit, INPUT_MOUSE, up_bit, -1, 0}));
        }

        driver.push(button_event(SDL_MOUSEBUTTONDOWN, c.button));
        EXPECT_EQ(get_input(), INPUT_MOUSE);
        EXPECT_EQ(mouse_get_buttons(), down_bit);
        get_input();
        get_input();
    }
}

// A press after a screen ended by a press, given at `after` ms from that press: the same key or button within the
// double-click time belongs to the ended screen and gives nothing, neither press nor repeat nor release; any
// other key, and the same after that time, goes through. For the mouse, a click the platform counts as the
// next of the ending click's run is dropped even after that time.
TEST_F(InputTest, ASecondPressOfTheKeyOrButtonThatEndedAScreenIsThatScreens)
{
    struct Case {
        const char* what;
        int ender;      // scan code, or -1 the left button
        int second;     // scan code, or -1 the left button
        uint32_t after; // ms from the ending press
        int clicks;     // the platform's count for a second click, 0 none told
        bool goes;
    };
    const Case cases[] = {
        {"Escape, Escape 150 ms later", SDL_SCANCODE_ESCAPE, SDL_SCANCODE_ESCAPE, 150, 0, false},
        {"Escape, Escape just within the double-click time", SDL_SCANCODE_ESCAPE, SDL_SCANCODE_ESCAPE, 499, 0, false},
        {"Escape, Escape 600 ms later", SDL_SCANCODE_ESCAPE, SDL_SCANCODE_ESCAPE, 600, 0, true},
        {"'i', then 'c' at once", SDL_SCANCODE_I, SDL_SCANCODE_C, 20, 0, true},
        {"a click, a click 150 ms later", -1, -1, 150, 0, false},
        {"a click, the platform's double click 150 ms later", -1, -1, 150, 2, false},
        {"a click, the platform's double click 700 ms later", -1, -1, 700, 2, false},
        {"a click, a click 600 ms later", -1, -1, 600, 1, true},
        {"a click, then Escape at once", -1, SDL_SCANCODE_ESCAPE, 20, 0, true},
        {"Return, then a click at once", SDL_SCANCODE_RETURN, -1, 20, 0, true},
    };
    driver.set_double_click_time(500);
    mouse_show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.advance(5000);
        if (c.ender == -1) {
            driver.push(button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
            driver.mouse_left(true);
            EXPECT_EQ(get_input(), INPUT_MOUSE);
            driver.mouse_left(false);
            EXPECT_EQ(get_input(), INPUT_MOUSE);
        } else {
            driver.key_tap(c.ender);
            EXPECT_NE(get_input(), -1);
        }
        driver.advance(10);
        flush_all_input();
        EXPECT_EQ(get_input(), -1);
        driver.advance(c.after - 10);

        std::vector<int> seen;
        if (c.second == -1) {
            driver.mouse_button_event(SDL_BUTTON_LEFT, true, c.clicks);
            driver.mouse_left(true);
            for (int i = 0; i < 3; i++) {
                seen.push_back(get_input());
                seen.push_back(mouse_get_buttons());
                driver.advance(300);
            }
            driver.mouse_left(false);
            seen.push_back(get_input());
            seen.push_back(mouse_get_buttons());
            if (c.goes) {
                EXPECT_EQ(seen[0], INPUT_MOUSE);
                EXPECT_EQ(seen[1], MOUSE_EVENT_LEFT_BUTTON_DOWN);
                EXPECT_EQ(seen[7], MOUSE_EVENT_LEFT_BUTTON_UP);
            } else {
                EXPECT_EQ(seen, (std::vector<int>{-1, 0, -1, 0, -1, 0, -1, 0}));
            }
        } else {
            driver.key_down(c.second);
            seen.push_back(get_input());
            driver.advance(get_repeat_delay() + 10);
            seen.push_back(get_input());
            driver.key_down(c.second, true);
            seen.push_back(get_input());
            driver.key_up(c.second);
            seen.push_back(get_input());
            EXPECT_EQ(seen.front() != -1, c.goes);
            if (!c.goes) {
                EXPECT_EQ(seen, std::vector<int>(4, -1));
                EXPECT_EQ(keys[VXW95_key_map[c.second]], 0);
            }
        }
        drain();
    }
}

// The press after the ending one is its repeat by the platform's count where the platform counts clicks (a first
// click far from the ending one passes at once, the run's next click is dropped), and by the double-click time
// where it gives no count, keys and buttons alike: dropped up to 1 ms short of it, passed at it and after. The
// ending press is the latest given of those the screen read, though another button given before it was read in the
// same read: a right click, then the ending left click 30 ms later.
TEST_F(InputTest, TheEndingPressIsTheLatestGivenAndItsRepeatGoesByCountOrTime)
{
    constexpr int kLeft = -1;
    constexpr int kRight = -2;
    struct Case {
        const char* what;
        bool right_first; // a right click taken in with the ending left click, 30 ms before it
        int second;       // scan code, or kLeft
        uint32_t after;   // ms from the ending press
        int clicks;       // the platform's count of the second press, 0 none
        bool goes;
    };
    const Case cases[] = {
        {"Escape 1 ms short of the double-click time", false, SDL_SCANCODE_ESCAPE, 499, 0, false},
        {"Escape at the double-click time", false, SDL_SCANCODE_ESCAPE, 500, 0, true},
        {"Escape 1 ms past it", false, SDL_SCANCODE_ESCAPE, 501, 0, true},
        {"an uncounted click 1 ms short of it", false, kLeft, 499, 0, false},
        {"an uncounted click at it", false, kLeft, 500, 0, true},
        {"an uncounted click 1 ms past it", false, kLeft, 501, 0, true},
        {"a first click far away 200 ms later", false, kLeft, 200, 1, true},
        {"the run's second click 200 ms later", false, kLeft, 200, 2, false},
        {"the left button again after a right click read with the ending one", true, kLeft, 150, 2, false},
        {"a right click after a right click read with the ending one", true, kRight, 150, 1, true},
    };
    driver.set_double_click_time(500);
    mouse_show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.advance(5000);
        uint32_t ending = driver.now();
        // The ending click (the key is Escape's own case) is the left button's, counted the first of its run.
        if (c.second == SDL_SCANCODE_ESCAPE) {
            driver.key_tap(SDL_SCANCODE_ESCAPE);
            EXPECT_EQ(get_input(), KEY_CODE_ESCAPE);
        } else {
            if (c.right_first) {
                driver.set_time(ending - 30);
                driver.mouse_button_event(SDL_BUTTON_RIGHT, true, 1);
                driver.mouse_button_event(SDL_BUTTON_RIGHT, false, 1);
                driver.set_time(ending);
            }
            driver.mouse_left_event(true, 1);
            driver.mouse_left_event(false, 1);
            // The screen reads each button's press and release, one change a button a read, in the order given.
            int left_seen = 0;
            for (int read = 0; read < 4; read++) {
                EXPECT_EQ(get_input(), INPUT_MOUSE);
                left_seen |= mouse_get_buttons() & (MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_LEFT_BUTTON_UP);
                if ((left_seen & MOUSE_EVENT_LEFT_BUTTON_UP) != 0) {
                    break;
                }
            }
            EXPECT_EQ(left_seen, MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_LEFT_BUTTON_UP);
        }
        driver.advance(10);
        flush_all_input();
        EXPECT_EQ(get_input(), -1);
        driver.set_time(ending + c.after);

        bool seen = false;
        if (c.second == SDL_SCANCODE_ESCAPE) {
            driver.key_tap(SDL_SCANCODE_ESCAPE);
            seen = get_input() == KEY_CODE_ESCAPE;
        } else {
            int button = c.second == kLeft ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
            int down = c.second == kLeft ? MOUSE_EVENT_LEFT_BUTTON_DOWN : MOUSE_EVENT_RIGHT_BUTTON_DOWN;
            driver.mouse_button_event(button, true, c.clicks);
            driver.mouse_button_event(button, false, c.clicks);
            for (int read = 0; read < 2; read++) {
                get_input();
                seen = seen || (mouse_get_buttons() & down) != 0;
            }
        }
        EXPECT_EQ(seen, c.goes);
        driver.advance(1000);
        drain();
    }
}

// After a screen ended on a press, only that press's first repeat is the ended screen's: a hurried key's third
// press, or a click the platform counts as the third of a run, acts however quick, as does every later one.
TEST_F(InputTest, OnlyTheFirstRepeatOfTheEndingPressIsDropped)
{
    driver.set_double_click_time(500);
    mouse_show();
    {
        SCOPED_TRACE("Escape every 150 ms");
        driver.key_tap(SDL_SCANCODE_ESCAPE);
        EXPECT_EQ(get_input(), 27);
        flush_all_input();
        std::vector<int> seen;
        for (int i = 0; i < 3; i++) {
            driver.advance(150);
            driver.key_tap(SDL_SCANCODE_ESCAPE);
            seen.push_back(get_input());
        }
        EXPECT_EQ(seen, (std::vector<int>{-1, 27, 27}));
    }
    {
        SCOPED_TRACE("clicks at one place every 400 ms, counted as one run");
        driver.advance(2000);
        auto click = [&](int clicks) {
            driver.mouse_button_event(SDL_BUTTON_LEFT, true, clicks);
            driver.mouse_button_event(SDL_BUTTON_LEFT, false, clicks);
            int code = get_input();
            int buttons = mouse_get_buttons();
            get_input();
            return code == INPUT_MOUSE && buttons == MOUSE_EVENT_LEFT_BUTTON_DOWN;
        };
        EXPECT_TRUE(click(1));
        flush_all_input();
        std::vector<bool> acted;
        for (int clicks = 2; clicks <= 5; clicks++) {
            driver.advance(400);
            acted.push_back(click(clicks));
        }
        EXPECT_EQ(acted, (std::vector<bool>{false, true, true, true}));
    }
}

// Keys the player gives after the one that ended a screen but the platform takes in before its hand-over (in the
// same read, or while the screen closes) pass the gate again there, as the next screen's: the ending key's quick
// repeat is the ended screen's; another key, the same one after the double-click time, and a third press go on.
TEST_F(InputTest, KeysTakenInBeforeTheHandOverAreWeighedAsAfterIt)
{
    struct Given {
        int scancode;
        uint32_t after; // ms after the ending Escape
    };
    struct Case {
        const char* what;
        std::vector<Given> more;
        bool same_read; // the ending Escape and the rest come in one read
        std::vector<int> next;
    };
    const Case cases[] = {
        {"Escape twice in one read", {{SDL_SCANCODE_ESCAPE, 0}}, true, {}},
        {"Escape again 150 ms later", {{SDL_SCANCODE_ESCAPE, 150}}, false, {}},
        {"Escape again 600 ms later", {{SDL_SCANCODE_ESCAPE, 600}}, false, {27}},
        {"'n' 150 ms later", {{SDL_SCANCODE_N, 150}}, false, {'n'}},
        {"'n' in the same read", {{SDL_SCANCODE_N, 0}}, true, {'n'}},
        {"Escape twice more", {{SDL_SCANCODE_ESCAPE, 150}, {SDL_SCANCODE_ESCAPE, 300}}, false, {27}},
        {"'n', then Escape", {{SDL_SCANCODE_N, 100}, {SDL_SCANCODE_ESCAPE, 200}}, false, {'n', 27}},
        // Keys outside the key table give no code, so no press: the ending Escape's repeat is still dropped.
        {"Print Screen, then Escape", {{SDL_SCANCODE_PRINTSCREEN, 50}, {SDL_SCANCODE_ESCAPE, 100}}, false, {}},
        {"Pause and a volume key, then Escape",
            {{SDL_SCANCODE_PAUSE, 50}, {SDL_SCANCODE_VOLUMEUP, 60}, {SDL_SCANCODE_ESCAPE, 100}}, false, {}},
    };
    driver.set_double_click_time(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.advance(5000);
        uint32_t start = driver.now();
        driver.key_tap(SDL_SCANCODE_ESCAPE);
        if (!c.same_read) {
            EXPECT_EQ(get_input(), 27);
        }
        for (const Given& given : c.more) {
            driver.set_time(start + given.after);
            driver.key_tap(given.scancode);
            if (!c.same_read) {
                input_press_waiting(); // taken in while the screen closes; nothing reads it
            }
        }
        if (c.same_read) {
            EXPECT_EQ(get_input(), 27);
        }
        flush_all_input();
        driver.advance(2000);
        EXPECT_EQ(drain(), c.next);
    }
}

// Presses taken in while a screen closes are judged at its hand-over in the order they were given: the ending
// click's quick repeat is the ended screen's only if it is the first press after that click. Another button or a
// key given between closes the window, and the click after it is the next screen's.
TEST_F(InputTest, PressesWaitingAtAHandOverAreJudgedInTheOrderGiven)
{
    enum Given { Left, Right, KeyI };
    struct Case {
        const char* what;
        std::vector<std::pair<Given, uint32_t>> more; // after the ending click, ms after its press
        std::vector<std::string> next;                // what the next screen reads (one read may give both buttons)
    };
    const Case cases[] = {
        {"the left button again 150 ms later", {{Left, 150}}, {}},
        {"a right click, then the left button", {{Right, 100}, {Left, 150}}, {"left", "right"}},
        {"'i', then the left button", {{KeyI, 100}, {Left, 150}}, {"i", "left"}},
        {"the left button, then a right click", {{Left, 100}, {Right, 150}}, {"right"}},
    };
    driver.set_double_click_time(500);
    mouse_show();
    // The platform counts the left button's presses after the ending click as its run's second click: they come
    // at its place within the double-click time.
    auto give = [&](Given what, bool down, int clicks = 1) {
        if (what == KeyI) {
            if (down) {
                driver.key_tap(SDL_SCANCODE_I);
            }
        } else {
            driver.mouse_button_event(what == Left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT, down, clicks);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.advance(5000);
        uint32_t start = driver.now();
        give(Left, true);
        EXPECT_EQ(get_input(), INPUT_MOUSE);
        give(Left, false);
        EXPECT_EQ(get_input(), INPUT_MOUSE);
        for (const auto& [what, after] : c.more) {
            driver.set_time(start + after);
            give(what, true, what == Left ? 2 : 1);
            give(what, false, what == Left ? 2 : 1);
            input_press_waiting(); // taken in while the screen closes; nothing reads it
        }
        flush_all_input();
        std::vector<std::string> next;
        for (int pass = 0; pass < 8; pass++) {
            driver.advance(20);
            int code = get_input();
            int buttons = mouse_get_buttons();
            if (code == 'i') {
                next.push_back("i");
            }
            if ((buttons & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0) {
                next.push_back("left");
            }
            if ((buttons & MOUSE_EVENT_RIGHT_BUTTON_DOWN) != 0) {
                next.push_back("right");
            }
        }
        std::sort(next.begin(), next.end());
        EXPECT_EQ(next, c.next);
    }
}

// A screen ended by a click on its button: a key given just before that click and read by no one yet reaches the
// next screen, and is no press after the click, so the click's quick repeat is still the ended screen's.
TEST_F(InputTest, AKeyGivenBeforeTheEndingClickLeavesItsRepeatDropped)
{
    driver.set_double_click_time(500);
    int win = win_add(100, 100, 50, 50, 256, 0);
    ASSERT_NE(win, -1);
    ASSERT_NE(win_register_button(win, 10, 10, 20, 20, -1, -1, 500, -1, nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(system.move(115, 115), -1);
    driver.key_tap(SDL_SCANCODE_X);
    driver.advance(20);
    driver.push(button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    driver.mouse_left(true);
    EXPECT_EQ(get_input(), 500);
    driver.mouse_left(false);
    flush_all_input();
    win_delete(win);
    driver.advance(150);
    driver.push(button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    driver.push(button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    EXPECT_EQ(get_input(), 'x');
    EXPECT_EQ(mouse_get_buttons(), 0);
    EXPECT_EQ(drain(), std::vector<int>{});
}

// The platform stamps a press when it takes it in, not when the player gave it. Every frame shown and every
// hand-over takes in what waits, so a repeat given while the next screen is still being made keeps about the time
// it came and is dropped, however long that screen then takes before it reads input.
TEST_F(InputTest, EveryFrameTakesInWhatThePlayerGivesSoAPressKeepsItsTime)
{
    struct Case {
        const char* what;
        bool frame;     // a frame is shown after the repeat is given
        bool hand_over; // the repeat comes before the hand-over
    };
    const Case cases[] = {
        {"a frame after the repeat", true, false},
        {"the hand-over after the repeat", false, true},
    };
    driver.set_double_click_time(500);
    driver.stamp_when_taken_in(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.advance(5000);
        driver.key_tap(SDL_SCANCODE_ESCAPE);
        EXPECT_EQ(get_input(), 27);
        if (!c.hand_over) {
            flush_all_input();
        }
        driver.advance(150);
        driver.key_tap(SDL_SCANCODE_ESCAPE);
        uint32_t given = driver.now();
        if (c.frame) {
            renderPresent();
        }
        if (c.hand_over) {
            flush_all_input();
        }
        EXPECT_EQ(driver.last_take_in(), given);
        driver.advance(900); // the next screen is made, and fades in
        EXPECT_EQ(drain(), std::vector<int>{});
        driver.advance(100);
        driver.key_tap(SDL_SCANCODE_ESCAPE);
        EXPECT_EQ(drain(), std::vector<int>{27});
    }
}

// A load opens file after file and shows no frame for a second or more: each file opened takes in what the player
// gave, so an Escape given while it runs keeps about its time. 150 ms after the Escape that ended the screen it is
// that Escape's repeat, however late the loaded screen reads; 600 ms after, it is the loaded screen's.
TEST_F(InputTest, AKeyGivenWhileALoadOpensFilesKeepsItsTime)
{
    struct Case {
        const char* what;
        uint32_t after; // ms after the ending Escape
        std::vector<int> next;
    };
    const Case cases[] = {
        {"150 ms later", 150, {}},
        {"600 ms later", 600, {27}},
    };
    test::DbFixture db;
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(db.patch("maps/part" + std::to_string(i) + ".dat", "part"));
    }
    // The window system opened a set of its own; the load reads this one.
    ASSERT_EQ(db_select(db.open()), 0);
    driver.set_double_click_time(500);
    driver.stamp_when_taken_in(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.advance(5000);
        uint32_t start = driver.now();
        driver.key_tap(SDL_SCANCODE_ESCAPE);
        EXPECT_EQ(get_input(), 27);
        flush_all_input();
        // The load: 1.2 s of work, a file opened every 100 ms, the Escape given 10 ms before one opens.
        bool given = false;
        for (uint32_t at = 60; at <= 1260; at += 100) {
            if (!given && at >= c.after + 10) {
                driver.set_time(start + c.after);
                driver.key_tap(SDL_SCANCODE_ESCAPE);
                given = true;
            }
            driver.set_time(start + at);
            DB_FILE* file = db_fopen(("maps\\part" + std::to_string(at / 100 % 4) + ".dat").c_str(), "rb");
            ASSERT_NE(file, nullptr);
            db_fclose(file);
        }
        EXPECT_TRUE(given);
        driver.advance(100);
        EXPECT_EQ(drain(), c.next);
    }
}

// The pause hands over as a screen does: the Escape that ends it and its quick repeat stay with it; a key given
// after that repeat goes on to the screen beneath, and so does an Escape given later.
TEST_F(InputTest, ThePauseEndsThroughTheHandOver)
{
    driver.set_double_click_time(500);
    register_pause('p', open_pause);
    driver.key_tap(SDL_SCANCODE_P);
    driver.key_tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(get_input(), -1);
    driver.advance(150);
    driver.key_tap(SDL_SCANCODE_ESCAPE);
    driver.key_tap(SDL_SCANCODE_X);
    EXPECT_EQ(driver.run(4), (std::vector<int>{'x'}));
    driver.advance(600);
    driver.key_tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(driver.run(2), (std::vector<int>{27}));
    register_pause(-1, nullptr);
}

// Taps enter the same gate as clicks: a tap that ended a screen and a second tap 150 ms later give nothing; a tap
// a second after the first presses. Two-finger taps stand for the right button alike.
TEST_F(InputTest, ASecondTapAfterAScreenEndsIsThatScreens)
{
    struct Case {
        const char* what;
        int fingers;
        int down_bit;
    };
    const Case cases[] = {
        {"one finger", 1, MOUSE_EVENT_LEFT_BUTTON_DOWN},
        {"two fingers", 2, MOUSE_EVENT_RIGHT_BUTTON_DOWN},
    };
    driver.set_double_click_time(500);
    mouse_show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.advance(5000);
        auto tap = [&] {
            for (int f = 0; f < c.fingers; f++) {
                driver.finger_down(f + 1, 0.5f, 0.5f);
            }
            for (int f = 0; f < c.fingers; f++) {
                driver.finger_up(f + 1, 0.5f, 0.5f);
            }
            int code = get_input();
            int buttons = mouse_get_buttons();
            get_input();
            return code == INPUT_MOUSE && buttons == c.down_bit;
        };
        EXPECT_TRUE(tap());
        flush_all_input();
        EXPECT_EQ(get_input(), -1); // the next screen's first read
        driver.advance(150);
        EXPECT_FALSE(tap()) << "the second tap pressed";
        driver.advance(850);
        EXPECT_TRUE(tap()) << "the tap a second later was lost";
    }
}

// With the pointer hidden (a movie), a click quicker than a read shows in the buttons the gate lets through for
// that read; the quick repeat of the click that ended the screen before does not, nor does a button held from it.
TEST_F(InputTest, ClicksWhileThePointerIsHiddenGoThroughTheGate)
{
    driver.set_double_click_time(500);
    mouse_show();
    driver.mouse_button_event(SDL_BUTTON_LEFT, true, 1);
    driver.mouse_left(true);
    EXPECT_EQ(get_input(), INPUT_MOUSE);
    flush_all_input();
    mouse_hide();
    std::vector<int> seen;
    auto read = [&] {
        get_input();
        seen.push_back(mouse_hidden_buttons());
    };
    read();                 // held from the click that ended the screen
    driver.mouse_left(false);
    read();
    driver.advance(100);
    driver.mouse_button_event(SDL_BUTTON_LEFT, true, 2);
    driver.mouse_button_event(SDL_BUTTON_LEFT, false, 2);
    read();                 // its quick repeat
    read();
    driver.advance(100);
    driver.mouse_button_event(SDL_BUTTON_LEFT, true, 3);
    driver.mouse_button_event(SDL_BUTTON_LEFT, false, 3);
    read();                 // a click after it
    read();
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, MOUSE_STATE_LEFT_BUTTON_DOWN, 0}));
    mouse_show();
    get_input();
    EXPECT_EQ(mouse_hidden_buttons(), 0);
}

// A click given while no screen reads (a load's reads roll the bar's counters), the pointer moved on after it: those
// reads move the pointer up to the press and no further, and the next screen's reads take the press where it was
// given, then its release, then the motion after it. Motion between two button changes is one entry, however
// much the platform hands over, so a long load fills nothing.
TEST_F(InputTest, MotionAfterAPressWaitsForTheScreenThatTakesThePress)
{
    mouse_show();
    mouse_set_position(100, 100);
    driver.mouse_move(20, 0);
    driver.mouse_left_event(true, 1);
    for (int i = 0; i < 1000; i++) {
        driver.mouse_move(1, 1);
    }
    driver.mouse_left_event(false, 1);
    driver.mouse_move(-50, 0);
    struct Seen {
        int x, y, buttons;
    };
    std::vector<Seen> seen;
    auto look = [&] {
        int x = 0;
        int y = 0;
        mouse_get_position(&x, &y);
        seen.push_back({x, y, mouse_get_buttons() & (MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_LEFT_BUTTON_UP)});
    };
    VXW95_process_message();
    mouse_info(); // no screen reads: up to the press
    look();
    mouse_info();
    look();
    for (int i = 0; i < 4; i++) {
        get_input();
        look();
    }
    const std::vector<Seen> expected = {
        {120, 100, 0}, {120, 100, 0},
        {120, 100, MOUSE_EVENT_LEFT_BUTTON_DOWN}, {639, 479, MOUSE_EVENT_LEFT_BUTTON_UP},
        {639 - 50, 479, 0}, {639 - 50, 479, 0},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); i++) {
        EXPECT_EQ(seen[i].x, expected[i].x) << "read " << i;
        EXPECT_EQ(seen[i].y, expected[i].y) << "read " << i;
        EXPECT_EQ(seen[i].buttons, expected[i].buttons) << "read " << i;
    }
}

// A key and then a click given while a pass runs, after its pump: the pass's mouse read takes no button given after
// the key, which waits for the next pump, so both come to the log in the order given. The click is the latest
// given of what the screen read, so it is the press the screen ends on, and the left button again 100 ms later is
// its repeat.
TEST_F(InputTest, AClickGivenAfterAKeyWithinAPassComesToTheLogAfterIt)
{
    // Given from a background process, which a pass runs after its pump and before its mouse read.
    static test::InputDriver* given_to = nullptr;
    static bool given = false;
    given_to = &driver;
    given = false;
    driver.set_double_click_time(500);
    mouse_show();
    auto give_once = +[] {
        if (!given) {
            given = true;
            given_to->key_tap(SDL_SCANCODE_I);
            given_to->mouse_left_event(true, 1);
        }
    };
    ASSERT_TRUE(add_bk_process(give_once));
    std::vector<int> codes;
    bool pressed = false;
    int presses = 0;
    for (int pass = 0; pass < 4; pass++) {
        int code = get_input();
        if (code != -1 && code != INPUT_MOUSE) {
            codes.push_back(code);
        }
        int buttons = mouse_get_buttons();
        pressed = pressed || (buttons & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0;
        presses += (buttons & (MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_LEFT_BUTTON_REPEAT))
            == MOUSE_EVENT_LEFT_BUTTON_DOWN;
        driver.advance(10);
    }
    remove_bk_process(give_once);
    driver.mouse_left_event(false, 1);
    get_input();
    EXPECT_EQ(codes, std::vector<int>{'i'});
    EXPECT_TRUE(pressed);
    EXPECT_EQ(presses, 1) << "the click acted once";
    flush_all_input();
    driver.advance(100);
    driver.mouse_button_event(SDL_BUTTON_LEFT, true, 0);
    driver.mouse_button_event(SDL_BUTTON_LEFT, false, 0);
    bool again = false;
    for (int read = 0; read < 2; read++) {
        get_input();
        again = again || (mouse_get_buttons() & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0;
    }
    EXPECT_FALSE(again) << "the key was taken for the press the screen ended on";
}

// What a pass's background process gives comes after its pump and before its mouse read, which takes the pointer's
// events only up to a queued key. The platform's button state already counts what stays queued: the read matches
// the log to it only once nothing is left, so each press and release shows once, where it was given.
TEST_F(InputTest, APointerEventQueuedBehindAKeyShowsOnceWhereItWasGiven)
{
    enum Give { KEY, MOVE, DOWN, UP };
    struct Case {
        const char* what;
        bool held; // the left button pressed and read before
        std::vector<Give> given;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"a key, then a click", false, {KEY, MOVE, DOWN, MOVE}, {"down 130,120", "up 160,140"}},
        {"a button held, then a key, a motion and the release", true, {KEY, MOVE, UP}, {"down 100,100", "up 130,120"}},
        {"a button held, then a motion, the release and a key", true, {MOVE, UP, KEY}, {"down 100,100", "up 130,120"}},
    };
    static test::InputDriver* given_to = nullptr;
    static const std::vector<Give>* giving = nullptr;
    given_to = &driver;
    auto give = +[] {
        if (giving == nullptr) {
            return;
        }
        for (Give g : *giving) {
            switch (g) {
            case KEY:
                given_to->key_tap(SDL_SCANCODE_I);
                break;
            case MOVE:
                given_to->mouse_move(30, 20);
                break;
            case DOWN:
            case UP:
                given_to->mouse_left_event(g == DOWN);
                break;
            }
        }
        giving = nullptr;
    };
    mouse_show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.advance(600);
        flush_all_input();
        mouse_set_position(100, 100);
        std::vector<std::string> seen;
        auto look = [&] {
            int buttons = mouse_get_buttons();
            int x = 0;
            int y = 0;
            mouse_get_position(&x, &y);
            std::string at = std::to_string(x) + "," + std::to_string(y);
            if ((buttons & (MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_LEFT_BUTTON_REPEAT))
                == MOUSE_EVENT_LEFT_BUTTON_DOWN) {
                seen.push_back("down " + at);
            }
            if ((buttons & MOUSE_EVENT_LEFT_BUTTON_UP) != 0) {
                seen.push_back("up " + at);
            }
        };
        if (c.held) {
            driver.mouse_left_event(true);
            get_input();
            look();
        }
        giving = &c.given;
        ASSERT_TRUE(add_bk_process(give));
        for (int pass = 0; pass < 4; pass++) {
            get_input();
            look();
            driver.advance(10);
        }
        remove_bk_process(give);
        if (!c.held) {
            driver.mouse_left_event(false);
            for (int pass = 0; pass < 2; pass++) {
                get_input();
                look();
            }
        }
        EXPECT_EQ(seen, c.seen);
    }
}

// A screen's first frame up (press_silence_buttons_until_now): a click given until then is silent, press and
// release, whether it was taken in before the frame (by a read of the mouse outside a screen's) or is handed over
// after with its earlier stamp; a press held through is silent until let go, and the button's next press acts. A
// click given a millisecond after the frame acts, and so does a key given before it.
TEST_F(InputTest, ButtonsGivenBeforeAScreenShowsAreSilentUntilLetGo)
{
    struct Case {
        const char* what;
        bool key;
        bool taken_in_before; // by a read of the mouse outside a screen's, before the frame
        bool held;            // the button let go only after the first read
        uint32_t after;       // ms after the frame it was given
        bool acts;
    };
    const Case cases[] = {
        {"a click taken in before", false, true, false, 0, false},
        {"a click handed over after", false, false, false, 0, false},
        {"a press held through the frame", false, false, true, 0, false},
        {"a click a millisecond after", false, false, false, 1, true},
        {"a key", true, false, false, 0, true},
    };
    driver.set_double_click_time(500);
    mouse_show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Past the double-click time of the press the last case ended on.
        driver.advance(600);
        flush_all_input();
        if (c.after == 0) {
            if (c.key) {
                driver.key_tap(SDL_SCANCODE_A);
            } else {
                driver.mouse_left_event(true);
                if (!c.held) {
                    driver.mouse_left_event(false);
                }
            }
            if (c.taken_in_before) {
                mouse_info();
            }
        }
        press_silence_buttons_until_now();
        driver.advance(c.after);
        if (c.after != 0) {
            driver.mouse_left_event(true);
            driver.mouse_left_event(false);
        }
        std::vector<int> seen;
        for (int i = 0; i < 3; i++) {
            driver.advance(20);
            if (i == 1 && c.held) {
                driver.mouse_left_event(false);
            }
            seen.push_back(get_input());
            seen.push_back(mouse_get_buttons());
        }
        if (c.key) {
            EXPECT_EQ(seen, (std::vector<int>{'a', 0, -1, 0, -1, 0}));
        } else if (c.acts) {
            EXPECT_EQ(seen, (std::vector<int>{INPUT_MOUSE, MOUSE_EVENT_LEFT_BUTTON_DOWN, INPUT_MOUSE,
                                MOUSE_EVENT_LEFT_BUTTON_UP, -1, 0}));
        } else {
            EXPECT_EQ(seen, (std::vector<int>{-1, 0, -1, 0, -1, 0}));
        }
        // The button's next press, the double-click time on, acts.
        driver.advance(600);
        driver.mouse_left_event(true);
        EXPECT_EQ(get_input(), INPUT_MOUSE);
        EXPECT_EQ(mouse_get_buttons(), MOUSE_EVENT_LEFT_BUTTON_DOWN);
        driver.mouse_left_event(false);
        get_input();
        get_input();
    }
}

TEST(InputInitTest, FailingPlatformFailsInit)
{
    static const InputPlatform* real = nullptr;
    InputDriver driver;
    real = dxinput_platform();
    static InputPlatform broken;
    broken = *real;
    broken.start = []() { return false; };
    dxinput_set_platform(&broken);
    EXPECT_EQ(VXW_input_init(0), -1);
    dxinput_set_platform(real);
    EXPECT_EQ(VXW_input_init(0), 0);
    VXW_input_exit();
}

} // namespace
} // namespace drovane
