// Keyboard: key codes for modifiers and lock keys, the key map, key state and the key buffer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "support/input_driver.h"
#include "support/win_fixture.h"

namespace drovane {
namespace {

using test::InputDriver;

// Feeds simulated key events to the keyboard module and checks the codes that come out of its
// buffer, along with the key state, the lock flags, the reverse lookup and the idle time. Fixture
// tests hand key numbers straight to kb_simulate_key and mostly read the result with kb_getch; the
// key map test takes the longer way, from platform scan codes through the pump. Input has to be
// started before keys are sent, and the last two tests do that without the fixture because they
// need their own platform setup.
class KbTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(VXW_input_init(0), 0); }
    void TearDown() override
    {
        // Two tests switch these off and leave them so; switching them back on here keeps that
        // from reaching the next test, even after a failed assertion.
        kb_enable_numpad();
        kb_enable_numlock();
        VXW_input_exit();
    }

    static void key(int number, bool down)
    {
        KeyboardData data = { number, static_cast<uint8_t>(down ? 1 : 0) };
        kb_simulate_key(&data);
    }

    static void tap(int number)
    {
        key(number, true);
        key(number, false);
    }

    // Every code the buffer gives, skipping entries without one.
    static std::vector<int> codes()
    {
        // A -1 can mean an entry without a code as well as an empty buffer, so the loop does not
        // stop at the first one. It reads 64 times, one more than the 63 entries the buffer holds.
        std::vector<int> out;
        for (int i = 0; i < 64; i++) {
            int code = kb_getch();
            if (code != -1) {
                out.push_back(code);
            }
        }
        return out;
    }

    InputDriver driver;
};

struct KeyCase {
    const char* name;
    std::vector<int> locks; // lock keys tapped first
    std::vector<int> held;  // modifier keys held around the key
    int number;
    int expected; // -1: no code
};

TEST_F(KbTest, KeyCodesFollowModifiersAndLocks)
{
    const int A = 4, C = 6, P = 19, ONE = 30, ENTER = 40, BACKSLASH = 49, F1 = 58, F11 = 68, F12 = 69;
    const int KP5 = 93, KP7 = 95, NUM = KEY_NUM_NUM_LOCK, CAPS = KEY_NUM_CAPS_LOCK;
    const int LS = KEY_NUM_LSHIFT, RS = KEY_NUM_RSHIFT, LA = KEY_NUM_LALT, RA = KEY_NUM_RALT;
    const int LC = KEY_NUM_LCTRL, RC = KEY_NUM_RCTRL;
    const KeyCase cases[] = {
        { "a", {}, {}, A, 'a' },
        { "shift a", {}, { LS }, A, 'A' },
        { "right shift a", {}, { RS }, A, 'A' },
        { "caps a", { CAPS }, {}, A, 'A' },
        { "caps shift a", { CAPS }, { LS }, A, 'a' },
        { "ctrl a", {}, { LC }, A, 1 },
        { "right ctrl a", {}, { RC }, A, 1 },
        { "ctrl 1", {}, { LC }, ONE, -1 },
        { "shift 1", {}, { LS }, ONE, '!' },
        { "alt p", {}, { LA }, P, 281 },
        { "right alt c", {}, { RA }, C, 302 },
        { "ctrl beats alt", {}, { LA, LC }, A, 1 },
        { "ctrl enter", {}, { LC }, ENTER, 10 },
        { "ctrl backslash", {}, { LC }, BACKSLASH, 192 },
        { "f1", {}, {}, F1, 315 },
        { "shift f1", {}, { LS }, F1, 340 },
        { "ctrl f1", {}, { LC }, F1, 350 },
        { "alt f1", {}, { LA }, F1, 360 },
        { "f11", {}, {}, F11, 389 },
        { "alt f11", {}, { RA }, F11, 395 },
        { "f12", {}, {}, F12, 390 },
        { "shift f12", {}, { LS }, F12, 392 },
        { "ctrl f12", {}, { LC }, F12, 394 },
        { "alt f12", {}, { LA }, F12, 396 },
        { "keypad 7", {}, {}, KP7, 327 },
        { "num keypad 7", { NUM }, {}, KP7, '7' },
        { "num shift keypad 7", { NUM }, { LS }, KP7, 327 },
        { "num alt keypad 7", { NUM }, { LA }, KP7, 407 },
        { "alt keypad 5", {}, { LA }, KP5, 9999 },
        { "page up", {}, {}, KEY_NUM_PAGE_UP, 329 },
        { "keypad decimal", {}, {}, KEY_NUM_KP_DECIMAL, 339 },
        { "shift keypad decimal", {}, { LS }, KEY_NUM_KP_DECIMAL, '.' },
        { "key number 0", {}, {}, 0, -1 },
    };

    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        kb_clear();
        // Locks go on before the modifiers and come off after them, because Caps Lock does not
        // toggle while Ctrl is down.
        for (int lock : c.locks) {
            tap(lock);
        }
        for (int h : c.held) {
            key(h, true);
        }
        tap(c.number);
        for (int h : c.held) {
            key(h, false);
        }
        for (int lock : c.locks) {
            tap(lock); // back off again
        }
        std::vector<int> expected;
        if (c.expected != -1) {
            expected.push_back(c.expected);
        }
        // The whole list is compared, so a lock or modifier key that gave a code of its own would
        // fail the row too.
        EXPECT_EQ(codes(), expected);
    }
}

TEST_F(KbTest, NumLockDisabledKeepsNavigationCodes)
{
    kb_disable_numlock();
    EXPECT_TRUE(kb_numlock_is_disabled());
    // Num Lock still sets its flag while disabled, but keypad 7 keeps giving 327 instead of the
    // '7' it gives with the lock in force.
    tap(KEY_NUM_NUM_LOCK);
    tap(95);
    EXPECT_EQ(codes(), (std::vector<int> { 327 }));
    EXPECT_EQ(kb_get_lock_flags() & KB_LOCK_NUM, KB_LOCK_NUM);
}

TEST_F(KbTest, DisabledKeypadConsumesItsEntries)
{
    kb_disable_numpad();
    tap(95);
    tap(84);
    tap(4);
    // Read one by one, since codes() would skip what matters here: each keypad tap uses up one
    // read and gives -1, and the letter behind them comes third.
    EXPECT_EQ(kb_getch(), -1);
    EXPECT_EQ(kb_getch(), -1);
    EXPECT_EQ(kb_getch(), 'a');
}

TEST_F(KbTest, CapsLockDoesNotToggleWhileCtrlIsDown)
{
    key(KEY_NUM_RCTRL, true);
    tap(KEY_NUM_CAPS_LOCK);
    key(KEY_NUM_RCTRL, false);
    EXPECT_EQ(kb_get_lock_flags(), 0);
    // The tap under Ctrl left the flag clear, so this one turns Caps Lock on rather than off.
    tap(KEY_NUM_CAPS_LOCK);
    tap(KEY_NUM_SCROLL_LOCK);
    EXPECT_EQ(kb_get_lock_flags(), KB_LOCK_CAPS | KB_LOCK_SCROLL);
}

TEST_F(KbTest, KeyStateGoesDownHeldUp)
{
    key(4, true);
    // 0 is up, 1 the first press and 2 a repeat with no release between; further repeats stay at
    // 2. Each of the three presses still puts an 'a' in the buffer, and the release adds nothing.
    EXPECT_EQ(keys[4], 1);
    key(4, true);
    EXPECT_EQ(keys[4], 2);
    key(4, true);
    EXPECT_EQ(keys[4], 2);
    key(4, false);
    EXPECT_EQ(keys[4], 0);
    EXPECT_EQ(codes(), (std::vector<int> { 'a', 'a', 'a' }));

    // Out-of-range key numbers cannot index the key state.
    key(256, true);
    key(-5, true);
    EXPECT_EQ(kb_getch(), -1);
}

TEST_F(KbTest, BufferHoldsSixtyThree)
{
    for (int i = 0; i < 64; i++) {
        tap(4 + i % 26);
    }
    std::vector<int> got = codes();
    ASSERT_EQ(got.size(), 63u);
    EXPECT_EQ(got.front(), 'a');
    // The 64th tap is dropped, not the oldest: the last code kept is from i = 62, and 62 % 26 = 10
    // gives 'k'.
    EXPECT_EQ(got.back(), 'a' + 62 % 26);
}

TEST_F(KbTest, LayoutAndReverseLookup)
{
    kb_set_layout(1);
    EXPECT_EQ(kb_get_layout(), 0);
    EXPECT_EQ(kb_ascii_to_scan('a'), 4);
    EXPECT_EQ(kb_ascii_to_scan('A'), 4);
    EXPECT_EQ(kb_ascii_to_scan(9999), 93);
    EXPECT_EQ(kb_ascii_to_scan(13), 16); // Ctrl+M comes before Enter
    EXPECT_EQ(kb_ascii_to_scan(12345), -1);
}

TEST_F(KbTest, StoppedKeyboardGivesNothing)
{
    tap(4);
    VXW_kb_restore();
    // The 'a' was buffered before the stop, yet is not handed out. Starting again works once; a
    // second start while running is refused with -1.
    EXPECT_EQ(kb_getch(), -1);
    EXPECT_EQ(VXW_kb_set(), 0);
    EXPECT_EQ(VXW_kb_set(), -1);
}

TEST_F(KbTest, ClearDropsBufferStateAndPendingPlatformKeys)
{
    key(4, true);
    // These events still wait in the platform queue, unlike key 4, which has already reached the
    // key state; kb_clear has to deal with both.
    driver.key_tap(SDL_SCANCODE_B);
    driver.wheel(0, 1);
    kb_clear();
    EXPECT_EQ(keys[4], 0);
    EXPECT_EQ(kb_getch(), -1);
    EXPECT_EQ(driver.pending_events(), 1u); // the wheel stays
}

TEST_F(KbTest, IdleTimeRestartsOnKeys)
{
    driver.set_time(20000);
    kb_reset_elapsed_time();
    driver.advance(300);
    EXPECT_EQ(kb_elapsed_time(), 300u);
}

TEST(KbStartTest, LockStateComesFromThePlatform)
{
    InputDriver driver;
    // Has to come before VXW_input_init, which takes over the lock state as it starts; the fixture
    // would have started input too early.
    driver.set_mod_state(KMOD_CAPS);
    ASSERT_EQ(VXW_input_init(0), 0);
    EXPECT_EQ(kb_get_lock_flags(), KB_LOCK_CAPS);
    KeyboardData a = { 4, 1 };
    kb_simulate_key(&a);
    EXPECT_EQ(kb_getch(), 'A');
    VXW_input_exit();
}

// Scan codes as the platform sends them, through the pump and the key map.
struct ScanCase {
    int scancode;
    int expected; // -1: no code
};

TEST(KbKeyMapTest, PlatformScanCodesReachTheirRows)
{
    test::WinSystem system;
    ASSERT_EQ(system.init_result(), 0);
    InputDriver& driver = system.input();

    const ScanCase cases[] = {
        { SDL_SCANCODE_A, 'a' },
        { SDL_SCANCODE_RETURN, 13 },
        { SDL_SCANCODE_F12, 390 },
        { SDL_SCANCODE_HOME, 327 },
        { SDL_SCANCODE_UP, 328 },
        { SDL_SCANCODE_PAGEDOWN, 337 },
        // These two otherwise land on key number 0 and give nothing.
        { SDL_SCANCODE_PAGEUP, 329 },
        { SDL_SCANCODE_KP_PERIOD, 339 },
        { SDL_SCANCODE_LGUI, -1 },
        { SDL_SCANCODE_APPLICATION, -1 },
        { SDL_SCANCODE_NONUSHASH, -1 },
        { 511, -1 },
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.scancode);
        driver.key_tap(c.scancode);
        std::vector<int> expected;
        if (c.expected != -1) {
            expected.push_back(c.expected);
        }
        EXPECT_EQ(driver.run(3), expected);
    }

    // Ignored keys leave no key state; keys mapped to 0 do.
    driver.key_down(SDL_SCANCODE_LGUI);
    driver.key_down(SDL_SCANCODE_NONUSHASH);
    driver.run(2);
    EXPECT_EQ(keys[SDL_SCANCODE_LGUI], 0);
    EXPECT_EQ(keys[0], 1);
    // Key 0 is still held here; clearing keeps it out of later tests.
    kb_clear();
}

} // namespace
} // namespace drovane
