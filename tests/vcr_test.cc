// Input recording and playback: the file written, paced replay, stop rules and damaged files.
#include "plib/vxw/vcr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "plib/vxw/dxinput.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/press.h"
#include "support/scratch.h"
#include "support/vcr_writer.h"
#include "support/win_fixture.h"

namespace drovane {
namespace {

using test::read_file;
using test::read_vcr;
using test::VcrRecord;
using test::VcrWriter;
using test::WinSystem;

std::vector<int> conditions;

void note_condition(int condition)
{
    conditions.push_back(condition);
}

class Vcr : public ::testing::Test {
protected:
    WinSystem sys;
    void SetUp() override
    {
        ASSERT_EQ(sys.init_result(), 0);
        conditions.clear();
    }
    void TearDown() override
    {
        vcr_stop();
        vcr_update();
    }
    // Replays on, a frame at a time, until the playback ends (at most n frames): the codes each frame gives.
    void replay_rest(std::vector<int>& codes, int n)
    {
        for (int i = 0; i < n && vcr_status() != VCR_STATE_IDLE; i++) {
            for (int code = sys.step(); code != -1; code = get_input()) {
                codes.push_back(code);
            }
            sys.input().advance(16);
        }
    }
    // Records what the frames `run` gives, the codes they gave live in *live.
    void record_live(const char* name, const std::function<std::vector<int>()>& run, std::vector<int>* live)
    {
        ASSERT_TRUE(vcr_record(name));
        *live = run();
        vcr_stop();
        sys.step();
        ASSERT_EQ(vcr_status(), VCR_STATE_IDLE);
    }
    // Replays the recording through the same frames a while later, and on to its end: the codes it gave.
    std::vector<int> replay_of(const char* name, const std::function<std::vector<int>()>& run)
    {
        sys.input().advance(5000);
        kb_clear();
        conditions.clear();
        EXPECT_TRUE(vcr_play(name, 0, note_condition));
        sys.step();
        sys.input().advance(16);
        std::vector<int> replayed = run();
        replay_rest(replayed, 20);
        EXPECT_EQ(conditions, std::vector<int>{VCR_TERMINATION_CONDITION_DONE});
        return replayed;
    }
    // Frames until the state is idle again (at most n).
    int run_until_idle(int n)
    {
        for (int i = 0; i < n; i++) {
            if (vcr_status() == VCR_STATE_IDLE) {
                return i;
            }
            sys.step();
            sys.input().advance(16);
        }
        return n;
    }
};

int key_a()
{
    return VXW95_key_map[SDL_SCANCODE_A];
}

TEST_F(Vcr, RecordingWritesAStartRecordThenPressesReleasesAndMotion)
{
    mouse_set_position(100, 200);
    ASSERT_TRUE(vcr_record("demo.vcr"));
    EXPECT_EQ(vcr_status(), VCR_STATE_RECORDING);
    sys.input().advance(16);
    sys.input().key_tap(SDL_SCANCODE_A);  // down and up in one frame
    sys.step();
    sys.input().advance(16);
    sys.input().key_down(SDL_SCANCODE_A);
    sys.step();
    sys.input().advance(600);  // held past the repeat delay
    sys.step();
    sys.input().key_up(SDL_SCANCODE_A);
    sys.input().mouse_move(3, -2);
    sys.step();
    vcr_stop();
    EXPECT_NE(vcr_status() & VCR_STATE_STOP_REQUESTED, 0u);
    EXPECT_TRUE(read_file("demo.vcr").empty());
    sys.step();
    EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);
    EXPECT_EQ(vcr_buffer, nullptr);

    std::vector<uint8_t> bytes = read_file("demo.vcr");
    std::vector<VcrRecord> records = read_vcr(bytes);
    ASSERT_GE(bytes.size(), 24u);
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(records[0].type, 1u);
    EXPECT_EQ(records[0].time, 0u);
    EXPECT_EQ(records[0].counter, 0u);
    EXPECT_EQ(records[0].a, 100);
    EXPECT_EQ(records[0].b, 200);
    EXPECT_EQ(records[0].c, 0);
    int k = key_a();
    std::vector<int> keys_recorded;
    for (size_t i = 1; i < 7; i++) {
        ASSERT_EQ(records[i].type, 2u);
        keys_recorded.push_back(records[i].a);
    }
    // Plain key numbers, each a press when the key is up and a release when it is down. Tap: press, release;
    // hold: press, the repeat as release and press, release.
    EXPECT_EQ(keys_recorded, (std::vector<int>{k, k, k, k, k, k}));
    EXPECT_EQ(records[7].type, 3u);
    EXPECT_EQ(records[7].a, 3);
    EXPECT_EQ(records[7].b, -2);
    EXPECT_GE(records[7].counter, records[6].counter);
    EXPECT_GT(records[7].time, records[1].time);
    EXPECT_EQ(bytes.size(), 24u + 6 * 14 + 24);
}

TEST_F(Vcr, RecordedKeysReplayAsTypedOnce)
{
    ASSERT_TRUE(vcr_record("typed.vcr"));
    sys.input().key_tap(SDL_SCANCODE_A);
    sys.step();
    vcr_stop();
    sys.step();
    kb_clear();

    ASSERT_TRUE(vcr_play("typed.vcr", 0, note_condition));
    std::vector<int> codes;
    for (int i = 0; i < 10 && vcr_status() != VCR_STATE_IDLE; i++) {
        int code = sys.step();
        if (code != -1) {
            codes.push_back(code);
        }
    }
    EXPECT_EQ(codes, std::vector<int>{'a'});
    EXPECT_EQ(conditions, std::vector<int>{VCR_TERMINATION_CONDITION_DONE});
}

// Records the frames, then replays them; both give the codes get_input returned.
std::vector<int> typed(WinSystem& sys, const std::vector<std::function<void(test::InputDriver&)>>& frames)
{
    std::vector<int> codes;
    for (const auto& frame : frames) {
        frame(sys.input());
        int code = sys.step();
        // A frame may queue more than one code.
        for (; code != -1; code = get_input()) {
            codes.push_back(code);
        }
        sys.input().advance(16);
    }
    return codes;
}

TEST_F(Vcr, ReplayTypesWhatWasTypedLive)
{
    using Frame = std::function<void(test::InputDriver&)>;
    // Shift held past the repeat delay; a Shift repeat and the Shift release arrive in one frame; then a is typed
    // (lower case), then a held a while (repeats), then Shift with a.
    std::vector<Frame> frames = {
        [](test::InputDriver& in) { in.key_down(SDL_SCANCODE_LSHIFT); },
        [](test::InputDriver& in) { in.advance(600); },
        [](test::InputDriver& in) { in.advance(100); in.key_up(SDL_SCANCODE_LSHIFT); },
        [](test::InputDriver& in) { in.key_tap(SDL_SCANCODE_A); },
        [](test::InputDriver& in) { in.key_down(SDL_SCANCODE_B); },
        [](test::InputDriver& in) { in.advance(600); },
        [](test::InputDriver& in) { in.advance(100); },
        [](test::InputDriver& in) { in.key_up(SDL_SCANCODE_B); },
        [](test::InputDriver& in) { in.key_down(SDL_SCANCODE_RSHIFT); },
        [](test::InputDriver& in) { in.key_tap(SDL_SCANCODE_C); },
        [](test::InputDriver& in) { in.key_up(SDL_SCANCODE_RSHIFT); },
    };
    ASSERT_TRUE(vcr_record("typing.vcr"));
    std::vector<int> live = typed(sys, frames);
    vcr_stop();
    sys.step();
    ASSERT_EQ(vcr_status(), VCR_STATE_IDLE);
    EXPECT_EQ(live, (std::vector<int>{'a', 'b', 'b', 'b', 'C'}));
    for (const VcrRecord& r : read_vcr(read_file("typing.vcr"))) {
        EXPECT_GE(r.a, 0) << "a record with a complemented key number";
    }

    kb_clear();
    ASSERT_TRUE(vcr_play("typing.vcr", 0, note_condition));
    std::vector<int> replayed;
    replay_rest(replayed, 40);
    EXPECT_EQ(replayed, live);
    EXPECT_EQ(conditions, std::vector<int>{VCR_TERMINATION_CONDITION_DONE});
}

// A screen that opens clears the keyboard while a key is still held: live, the key's release then does
// nothing, and a replay must not turn that release into a second press (an Escape held from one screen into
// the next would leave that one too, and the main menu would end the program).
TEST_F(Vcr, AKeyHeldAcrossAClearedKeyboardReplaysOnce)
{
    using Frame = std::function<void(test::InputDriver&)>;
    // Live keys are dropped during the replay, so the same frames clear the keyboard at the same place there.
    std::vector<Frame> frames = {
        [](test::InputDriver& in) { in.key_down(SDL_SCANCODE_ESCAPE); },
        [](test::InputDriver&) {},
        [](test::InputDriver&) { kb_clear(); },
        [](test::InputDriver&) {},
        [](test::InputDriver& in) { in.key_up(SDL_SCANCODE_ESCAPE); },
        [](test::InputDriver&) {},
        [](test::InputDriver& in) { in.key_tap(SDL_SCANCODE_A); },
        [](test::InputDriver&) {},
    };
    ASSERT_TRUE(vcr_record("held.vcr"));
    std::vector<int> live = typed(sys, frames);
    vcr_stop();
    sys.step();
    ASSERT_EQ(vcr_status(), VCR_STATE_IDLE);
    EXPECT_EQ(live, (std::vector<int>{KEY_CODE_ESCAPE, 'a'}));

    kb_clear();
    ASSERT_TRUE(vcr_play("held.vcr", 0, note_condition));
    // The start record is replayed on the first frame.
    sys.step();
    sys.input().advance(16);
    std::vector<int> replayed = typed(sys, frames);
    replay_rest(replayed, 20);
    EXPECT_EQ(replayed, live);
    EXPECT_EQ(conditions, std::vector<int>{VCR_TERMINATION_CONDITION_DONE});
}

// A replay holds every press the player gave, the ones the gate dropped too, and judges them by the same rule, so
// screens end and get their keys as they did live: a repeat of the ending Escape dropped as it came, or taken in
// with it and dropped at the hand-over, and a later Escape that the dropped one leaves free to act; a held key's
// repeats, which are no presses of the player's, go on however quick.
TEST_F(Vcr, AReplayDropsAndKeepsThePressesTheLiveRunDid)
{
    struct Frame {
        std::function<void(test::InputDriver&)> give;
        bool read;      // the screen reads a code; else the platform only takes in what waits
        bool hand_over; // the screen ends after it
    };
    auto tap = [](int scancode, uint32_t after) {
        return [scancode, after](test::InputDriver& in) {
            in.advance(after);
            in.key_tap(scancode);
        };
    };
    auto nothing = [](test::InputDriver&) {};
    const std::vector<Frame> frames = {
        {tap(SDL_SCANCODE_ESCAPE, 0), true, true},
        {tap(SDL_SCANCODE_ESCAPE, 150), true, false}, // the ending Escape's repeat
        {tap(SDL_SCANCODE_ESCAPE, 150), true, false}, // a third Escape, 300 ms after the first: it acts
        {[](test::InputDriver& in) {
             in.advance(1000);
             in.key_tap(SDL_SCANCODE_ESCAPE);
             in.key_tap(SDL_SCANCODE_ESCAPE);
         },
            true, true}, // two in one read: the second is dropped at the hand-over
        {nothing, true, false},
        {tap(SDL_SCANCODE_B, 1000), true, false},
        {[](test::InputDriver& in) { in.key_down(SDL_SCANCODE_C); }, true, false},
        {[](test::InputDriver& in) { in.advance(get_repeat_delay() + 20); }, true, false},
        {[](test::InputDriver& in) { in.advance(get_repeat_rate() + 20); }, false, true}, // a repeat left waiting
        {nothing, true, false},
        {[](test::InputDriver& in) { in.key_up(SDL_SCANCODE_C); }, true, false},
    };
    // A replay runs the same frames: the clock moves alike, and the live keys are ignored.
    auto run = [&] {
        std::vector<int> codes;
        for (const Frame& frame : frames) {
            frame.give(sys.input());
            if (frame.read) {
                for (int code = sys.step(); code != -1; code = get_input()) {
                    codes.push_back(code);
                    if (frame.hand_over) {
                        break;
                    }
                }
            } else {
                input_press_waiting();
            }
            if (frame.hand_over) {
                flush_all_input();
            }
            sys.input().advance(16);
        }
        return codes;
    };
    sys.input().set_double_click_time(500);
    std::vector<int> live;
    record_live("screens.vcr", run, &live);
    EXPECT_EQ(live, (std::vector<int>{27, 27, 27, 'b', 'c', 'c', 'c'}));
    EXPECT_EQ(replay_of("screens.vcr", run), live);
}

// A replay weighs each press at the time the player gave it, not when it is replayed: a repeat of the ending
// Escape that a load took in 150 ms after it (while opening a file, the next frame 800 ms later) stays dropped,
// and so does an Escape let go and pressed again within one pass, which is no held key's repeat. A press given
// 600 ms after the ending one, taken in alike, acts in both.
TEST_F(Vcr, AReplayWeighsEachPressAtTheTimeItWasGiven)
{
    struct Case {
        const char* what;
        std::function<void(test::InputDriver&)> second; // given after the Escape that ended the screen
        std::vector<int> live;
    };
    auto taken_in_by_a_load = [](uint32_t after) {
        return [after](test::InputDriver& in) {
            in.advance(after);
            in.key_tap(SDL_SCANCODE_ESCAPE);
            dxinput_take_in();
            in.advance(800);
        };
    };
    const Case cases[] = {
        {"a repeat taken in while a load opens a file", taken_in_by_a_load(150), {27}},
        {"let go and pressed again in one pass",
            [](test::InputDriver& in) {
                in.advance(150);
                in.key_up(SDL_SCANCODE_ESCAPE);
                in.key_down(SDL_SCANCODE_ESCAPE);
            },
            {27}},
        {"a later press taken in while a load opens a file", taken_in_by_a_load(600), {27, 27}},
    };
    sys.input().set_double_click_time(500);
    sys.input().stamp_when_taken_in(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = [&] {
            std::vector<int> codes;
            sys.input().key_down(SDL_SCANCODE_ESCAPE);
            int code = sys.step();
            if (code != -1) {
                codes.push_back(code);
            }
            flush_all_input();
            c.second(sys.input());
            for (int i = 0; i < 4; i++) {
                for (code = sys.step(); code != -1; code = get_input()) {
                    codes.push_back(code);
                }
                sys.input().advance(16);
            }
            sys.input().key_up(SDL_SCANCODE_ESCAPE);
            sys.step();
            return codes;
        };
        sys.input().advance(5000);
        kb_clear();
        std::vector<int> live;
        record_live("given.vcr", run, &live);
        EXPECT_EQ(live, c.live);
        EXPECT_EQ(replay_of("given.vcr", run), live);
    }
}

TEST_F(Vcr, StartOnlyFileMovesTheCursorAndEndsPlayedThrough)
{
    ASSERT_TRUE(VcrWriter().start(0, 0, 321, 123).write("start.vcr"));
    ASSERT_TRUE(vcr_play("start.vcr", 5, note_condition));
    EXPECT_EQ(vcr_status(), VCR_STATE_PLAYING);
    sys.step();
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 123);
    EXPECT_TRUE(conditions.empty());
    sys.step();
    sys.step();
    EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);
    EXPECT_EQ(conditions, std::vector<int>{VCR_TERMINATION_CONDITION_DONE});
}

TEST_F(Vcr, MotionDoesNotStopFlagsFiveButAClickDoes)
{
    VcrWriter w;
    w.start(0, 0, 50, 50);
    // Frames that replay mouse input do not read the live mouse: leave gaps.
    for (uint32_t i = 4; i < 100; i += 4) {
        w.mouse(i * 16, i, 1, 0, 0);
    }
    ASSERT_TRUE(w.write("demo.vcr"));
    ASSERT_TRUE(vcr_play("demo.vcr", VCR_TERMINATE_ON_KEY | VCR_TERMINATE_ON_MOUSE_PRESS, note_condition));
    sys.step();
    sys.step();
    sys.input().mouse_move(40, 40);
    sys.step();
    sys.step();
    EXPECT_EQ(vcr_status(), VCR_STATE_PLAYING);
    sys.input().mouse_left(true);
    EXPECT_LE(run_until_idle(4), 3);
    sys.input().mouse_left(false);
    EXPECT_EQ(conditions, std::vector<int>{VCR_TERMINATION_CONDITION_INTERRUPTED});
}

// A recording keeps the buttons as the platform gave them: a button held through a screen's end stays down in its
// samples. The replay holds it back as the live run did: nothing of it (no repeat, no release) reaches the next
// screen, and a press after it acts.
TEST_F(Vcr, AButtonHeldThroughAScreensEndIsHeldBackInTheReplay)
{
    VcrWriter w;
    w.start(0, 0, 50, 50);
    w.mouse(2 * 16, 2, 0, 0, 1);
    for (uint32_t i = 3; i < 8; i++) {
        w.mouse(i * 16, i, 1, 0, 1);
    }
    w.mouse(8 * 16, 8, 0, 0, 0);
    w.mouse(10 * 16, 10, 0, 0, 1);
    w.mouse(11 * 16, 11, 0, 0, 0);
    ASSERT_TRUE(w.write("held.vcr"));
    ASSERT_TRUE(vcr_play("held.vcr", 0, note_condition));
    std::vector<int> buttons;
    for (int i = 0; i < 14 && vcr_status() != VCR_STATE_IDLE; i++) {
        sys.step();
        sys.input().advance(16);
        int reported = mouse_get_buttons() & ~MOUSE_EVENT_WHEEL;
        if ((reported & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0 && buttons.empty()) {
            // The press ends the screen.
            flush_all_input();
        }
        if (reported != 0) {
            buttons.push_back(reported);
        }
    }
    EXPECT_EQ(buttons, (std::vector<int>{MOUSE_EVENT_LEFT_BUTTON_DOWN, MOUSE_EVENT_LEFT_BUTTON_DOWN,
                                         MOUSE_EVENT_LEFT_BUTTON_UP}));
}

// Each wait for the buttons up (before a recording, before a replay, at a replay's start record) ends once the
// player has let go of both, pressed one after the other and let go in either order: a read outside a screen's
// shows the release of the press it shows down past a press given after it, which it leaves waiting.
TEST_F(Vcr, EveryWaitForTheButtonsUpEndsOnceBothAreLetGo)
{
    enum Wait { RECORD, PLAY, REPLAY_START };
    struct Case {
        const char* what;
        Wait wait;
        bool left_first;      // the left pressed first (shown down before a recording or a replay starts)
        bool first_let_go_first;
    };
    const Case cases[] = {
        {"record, the left held, the left let go first", RECORD, true, true},
        {"record, the left held, the right let go first", RECORD, true, false},
        {"record, the right held, the right let go first", RECORD, false, true},
        {"record, the right held, the left let go first", RECORD, false, false},
        {"play, the left held, the left let go first", PLAY, true, true},
        {"play, the left held, the right let go first", PLAY, true, false},
        {"play, the right held, the left let go first", PLAY, false, false},
        {"a start record, the left first, let go first", REPLAY_START, true, true},
        {"a start record, the left first, let go last", REPLAY_START, true, false},
    };
    ASSERT_TRUE(VcrWriter().start(0, 0, 50, 50).mouse(16, 1, 1, 0, 0).write("start.vcr"));
    test::InputDriver& input = sys.input();
    auto give = [&input](bool left, bool down) {
        if (left) {
            input.mouse_left_event(down);
        } else {
            input.mouse_right(down);
            input.mouse_button_event(SDL_BUTTON_RIGHT, down, 0);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case's second click, left waiting, goes to a screen.
        for (int pass = 0; pass < 3; pass++) {
            sys.step();
        }
        input.advance(600);
        flush_all_input();
        if (c.wait != REPLAY_START) {
            give(c.left_first, true);
            sys.step();
            int shown = c.left_first ? MOUSE_EVENT_LEFT_BUTTON_DOWN : MOUSE_EVENT_RIGHT_BUTTON_DOWN;
            ASSERT_NE(mouse_get_buttons() & shown, 0);
        } else {
            ASSERT_TRUE(vcr_play("start.vcr", 0, nullptr));
        }
        int take_ins = 0;
        input.on_take_in([&] {
            // At a start record the replay waits with the recorder idle.
            if (c.wait == REPLAY_START && vcr_status() != VCR_STATE_IDLE) {
                return;
            }
            take_ins++;
            if (take_ins == 1 && c.wait == REPLAY_START) {
                give(c.left_first, true);
            } else if (take_ins == 2) {
                give(!c.left_first, true);
            } else if (take_ins == 4) {
                give(c.first_let_go_first ? c.left_first : !c.left_first, false);
            } else if (take_ins == 6) {
                give(c.first_let_go_first ? !c.left_first : c.left_first, false);
            } else if (take_ins == 200) {
                // A wait that misses a release ends here, and the count says so.
                give(true, false);
                give(false, false);
                press_hand_over();
            }
        });
        switch (c.wait) {
        case RECORD:
            ASSERT_TRUE(vcr_record("waited.vcr"));
            break;
        case PLAY:
            ASSERT_TRUE(vcr_play("start.vcr", 0, nullptr));
            break;
        case REPLAY_START:
            sys.step();
            break;
        }
        int ended = take_ins;
        input.on_take_in(nullptr);
        EXPECT_GE(ended, 6) << "ended before both buttons were let go";
        EXPECT_LT(ended, 200) << "the wait missed a release";
        vcr_stop();
        vcr_update();
        ASSERT_EQ(vcr_status(), VCR_STATE_IDLE);
    }
}

TEST_F(Vcr, PlaybackKeepsTheLiveWheel)
{
    VcrWriter w;
    w.start(0, 0, 50, 50);
    w.mouse(64, 4, 1, 0, 0);
    w.mouse(128, 8, 0, 0, 0);
    ASSERT_TRUE(w.write("wheel.vcr"));
    ASSERT_TRUE(vcr_play("wheel.vcr", VCR_TERMINATE_ON_KEY | VCR_TERMINATE_ON_MOUSE_PRESS, note_condition));
    sys.step();
    sys.input().wheel(0, 2);
    sys.input().mouse_move(30, 0);
    sys.step();
    int x = 0;
    int y = 0;
    mouseGetWheel(&x, &y);
    EXPECT_EQ(y, 2);
    EXPECT_NE(mouse_get_buttons() & MOUSE_EVENT_WHEEL, 0);
    // Live motion is still dropped: the cursor stays where the recording put it.
    mouse_get_position(&x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(vcr_status(), VCR_STATE_PLAYING);
}

TEST_F(Vcr, LiveKeyStopsUnderFlagOne)
{
    VcrWriter w;
    w.start(0, 0, 50, 50);
    for (uint32_t i = 1; i < 50; i++) {
        w.mouse(i * 16, i, 0, 1, 0);
    }
    ASSERT_TRUE(w.write("demo.vcr"));
    ASSERT_TRUE(vcr_play("demo.vcr", VCR_TERMINATE_ON_KEY, note_condition));
    sys.step();
    sys.input().key_tap(SDL_SCANCODE_A);
    EXPECT_LE(run_until_idle(4), 3);
    EXPECT_EQ(conditions, std::vector<int>{VCR_TERMINATION_CONDITION_INTERRUPTED});
}

// Plays start (t 0), an entry at counter 1 recorded at t `recorded`, then one at counter 3, t 300,
// with `late` ms passing before the second frame; answers the tick the fourth frame waits for.
uint32_t paced_wait(WinSystem& sys, uint32_t recorded, uint32_t late)
{
    VcrWriter().start(0, 0, 10, 10).mouse(recorded, 1, 0, 0, 0).mouse(300, 3, 0, 0, 0).write("pace.vcr");
    EXPECT_TRUE(vcr_play("pace.vcr", 0, nullptr));
    sys.step();  // start: start time = now
    uint32_t start = sys.input().now();
    sys.input().advance(late);
    sys.step();  // replays counter 1
    sys.step();
    sys.input().clear_waits();
    sys.step();
    EXPECT_EQ(sys.input().waits().size(), 1u);
    return sys.input().waits().empty() ? 0 : sys.input().waits()[0] - start;
}

TEST_F(Vcr, DriftAboveFiveMillisecondsMovesTheStart)
{
    // Fourth frame: halfway between t 100 and t 300 is t 200 after the (maybe moved) start.
    EXPECT_EQ(paced_wait(sys, 100, 120), 220u);  // 20 ms behind: the start moves
    vcr_stop();
    sys.step();
    EXPECT_EQ(paced_wait(sys, 100, 105), 200u);  // 5 ms: kept
}

TEST_F(Vcr, HugeRecordedGapWaitsAtMostASecondPerFrame)
{
    VcrWriter().start(0, 0, 10, 10).mouse(0xF0000000u, 2, 0, 0, 0).write("gap.vcr");
    ASSERT_TRUE(vcr_play("gap.vcr", 0, nullptr));
    sys.step();
    sys.input().clear_waits();
    uint32_t before = sys.input().now();
    sys.step();
    sys.step();
    ASSERT_EQ(sys.input().waits().size(), 1u);
    EXPECT_EQ(sys.input().waits()[0] - before, VCR_MAX_FRAME_WAIT);
}

TEST_F(Vcr, DamagedRecordsEndThePlaybackEarly)
{
    struct Case {
        const char* what;
        VcrWriter file;
    };
    std::vector<Case> cases;
    cases.push_back({"unknown type", VcrWriter().start(0, 0, 1, 1).mouse(0, 1, 1, 0, 0).raw(4, 0, 2, {0, 0}).mouse(0, 3, 1, 0, 0)});
    cases.push_back({"key outside the key state", VcrWriter().start(0, 0, 1, 1).mouse(0, 1, 1, 0, 0).key(0, 2, 300).mouse(0, 3, 1, 0, 0)});
    cases.push_back({"negative key", VcrWriter().start(0, 0, 1, 1).mouse(0, 1, 1, 0, 0).key(0, 2, -31).mouse(0, 3, 1, 0, 0)});
    cases.push_back({"partial last record", VcrWriter().start(0, 0, 1, 1).mouse(0, 1, 1, 0, 0).mouse(0, 3, 1, 0, 0).truncate(1)});
    cases.push_back({"motion beyond the furthest", VcrWriter().start(0, 0, 1, 1).mouse(0, 1, 1, 0, 0).mouse(0, 2, 0, VCR_MAX_COORDINATE + 1, 0).mouse(0, 3, 1, 0, 0)});
    cases.push_back({"start beyond the furthest", VcrWriter().start(0, 0, 1, 1).mouse(0, 1, 1, 0, 0).start(0, 2, -VCR_MAX_COORDINATE - 1, 0).mouse(0, 3, 1, 0, 0)});
    for (Case& c : cases) {
        conditions.clear();
        ASSERT_TRUE(c.file.write("bad.vcr"));
        ASSERT_TRUE(vcr_play("bad.vcr", 0, note_condition)) << c.what;
        int mouse_frames = 0;
        for (int i = 0; i < 10 && vcr_status() != VCR_STATE_IDLE; i++) {
            mouse_frames += vcr_update() == 3 ? 1 : 0;
        }
        EXPECT_EQ(mouse_frames, 1) << c.what;
        EXPECT_EQ(conditions, std::vector<int>{VCR_TERMINATION_CONDITION_DONE}) << c.what;
    }
}

// Each sample moves the pointer by its own motion and sets the buttons it names, in the pass its counter says.
TEST_F(Vcr, SamplesReplayWithTheirOwnMotionAndButtons)
{
    VcrWriter w;
    w.start(0, 0, 100, 100).mouse(16, 1, 7, -3, 1).mouse(32, 2, -20, 50, 0).mouse(48, 3, 0, 0, 2).mouse(64, 4, 9, 0, 0);
    ASSERT_TRUE(w.write("samples.vcr"));
    ASSERT_TRUE(vcr_play("samples.vcr", 0, note_condition));
    sys.step();
    struct Frame {
        int x;
        int y;
        int buttons;
    };
    const Frame frames[] = {
        {107, 97, MOUSE_EVENT_LEFT_BUTTON_DOWN},
        {87, 147, MOUSE_EVENT_LEFT_BUTTON_UP},
        {87, 147, MOUSE_EVENT_RIGHT_BUTTON_DOWN},
        {96, 147, MOUSE_EVENT_RIGHT_BUTTON_UP},
    };
    for (const Frame& f : frames) {
        sys.step();
        int x = 0;
        int y = 0;
        mouse_get_position(&x, &y);
        EXPECT_EQ(x, f.x);
        EXPECT_EQ(y, f.y);
        EXPECT_EQ(mouse_get_buttons(), f.buttons);
    }
}

// A held key's repeat (written as a release and a press in one pass at one time) is no press of the player's: the
// gate lets it through however soon after the press a screen ended on. A key let go and given again a millisecond
// later in one pass is a press, and the gate drops it as that press's quick repeat.
TEST_F(Vcr, AHeldKeysRepeatPassesTheGateAndAPressGivenAgainDoesNot)
{
    struct Case {
        const char* what;
        uint32_t again; // when the second press of the pair was recorded
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"a held key's repeat", 100, {'a', 'a'}},
        {"let go and given again", 101, {'a'}},
    };
    sys.input().set_double_click_time(500);
    int k = key_a();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(VcrWriter().start(0, 0, 10, 10).key(0, 1, k).key(100, 3, k).key(c.again, 3, k).key(200, 4, k)
                        .write("held.vcr"));
        kb_clear();
        ASSERT_TRUE(vcr_play("held.vcr", 0, nullptr));
        std::vector<int> codes;
        for (int i = 0; i < 8 && vcr_status() != VCR_STATE_IDLE; i++) {
            for (int code = sys.step(); code != -1; code = get_input()) {
                codes.push_back(code);
            }
            if (i == 1) {
                // The screen ends on the first press.
                flush_all_input();
            }
            sys.input().advance(16);
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);
    }
}

// A damaged recording without a start record replays its keys from all up, whatever the last replay left held.
TEST_F(Vcr, AReplayWithoutAStartRecordBeginsWithEveryKeyUp)
{
    int k = key_a();
    ASSERT_TRUE(VcrWriter().start(0, 0, 10, 10).key(0, 1, k).write("held.vcr"));
    ASSERT_TRUE(vcr_play("held.vcr", 0, nullptr));
    EXPECT_LE(run_until_idle(8), 7);
    kb_clear();
    ASSERT_TRUE(VcrWriter().key(0, 1, k).write("headless.vcr"));
    ASSERT_TRUE(vcr_play("headless.vcr", 0, nullptr));
    std::vector<int> codes;
    replay_rest(codes, 8);
    EXPECT_EQ(codes, std::vector<int>{'a'});
}

TEST_F(Vcr, StartFailuresLeaveNothingBehind)
{
    EXPECT_FALSE(vcr_play("missing.vcr", 0, nullptr));
    EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);
    EXPECT_EQ(vcr_buffer, nullptr);
    ASSERT_TRUE(VcrWriter().truncate(0).write("empty.vcr"));
    EXPECT_FALSE(vcr_play("empty.vcr", 0, nullptr));
    EXPECT_FALSE(vcr_record(nullptr));
    // Names typed by the player stay inside the patch directory.
    for (const char* name : {"../out.vcr", "@/tmp/out.vcr", "/tmp/out.vcr", "sub\\..\\..\\out.vcr"}) {
        EXPECT_FALSE(vcr_record(name)) << name;
        EXPECT_FALSE(vcr_play(name, 0, nullptr)) << name;
    }
    EXPECT_EQ(vcr_buffer, nullptr);

    ASSERT_TRUE(VcrWriter().start(0, 0, 1, 1).write("ok.vcr"));
    ASSERT_TRUE(vcr_play("ok.vcr", 0, nullptr));
    EXPECT_FALSE(vcr_record("other.vcr"));
    EXPECT_FALSE(vcr_play("ok.vcr", 0, nullptr));
    EXPECT_EQ(vcr_status(), VCR_STATE_PLAYING);
}

TEST_F(Vcr, RecordingInProgressIsWrittenAtExit)
{
    EXPECT_EXIT(
        {
            if (!vcr_record("exit.vcr")) {
                std::_Exit(3);
            }
            sys.input().key_tap(SDL_SCANCODE_A);
            sys.step();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::vector<VcrRecord> records = read_vcr(read_file("exit.vcr"));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].type, 1u);
    EXPECT_EQ(records[1].a, key_a());
    EXPECT_EQ(records[2].a, key_a());
}

// Every field from its own place, big-endian, and the edges of what a record may hold.
TEST(VcrRecord, DecodesEachFieldAndRefusesOnlyPastTheEdges)
{
    struct Case {
        const char* what;
        VcrWriter record;
        bool read;
        int32_t a; // start: x; key: number; mouse: dx
        int32_t b; // start: y; mouse: dy
        int32_t c; // start: layout; mouse: buttons
    };
    const int32_t far = VCR_MAX_COORDINATE;
    const Case cases[] = {
        {"start", VcrWriter().start(0x01020304, 0x05060708, -far, far, 0x0A0B0C0D), true, -far, far, 0x0A0B0C0D},
        {"start beyond on x", VcrWriter().start(1, 2, far + 1, 0), false, 0, 0, 0},
        {"start beyond on y", VcrWriter().start(1, 2, 0, -far - 1), false, 0, 0, 0},
        {"key 0", VcrWriter().key(0x01020304, 0x05060708, 0), true, 0, 0, 0},
        {"the last key", VcrWriter().key(0x01020304, 0x05060708, 255), true, 255, 0, 0},
        {"key 256", VcrWriter().key(1, 2, 256), false, 0, 0, 0},
        {"key -1", VcrWriter().key(1, 2, -1), false, 0, 0, 0},
        {"sample", VcrWriter().mouse(0x01020304, 0x05060708, far, -far, 0x0102), true, far, -far, 0x0102},
        {"sample beyond on x", VcrWriter().mouse(1, 2, -far - 1, 0, 0), false, 0, 0, 0},
        {"sample beyond on y", VcrWriter().mouse(1, 2, 0, far + 1, 0), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t>& bytes = c.record.bytes();
        VcrEntry e{};
        size_t used = 0;
        ASSERT_EQ(vcr_decode_record(bytes.data(), bytes.size(), &e, &used), c.read);
        if (!c.read) {
            continue;
        }
        EXPECT_EQ(used, bytes.size());
        EXPECT_EQ(e.time, 0x01020304u);
        EXPECT_EQ(e.counter, 0x05060708u);
        if (e.type == VCR_ENTRY_TYPE_INITIAL_STATE) {
            EXPECT_EQ(e.initial.mouseX, c.a);
            EXPECT_EQ(e.initial.mouseY, c.b);
            EXPECT_EQ(e.initial.keyboardLayout, c.c);
        } else if (e.type == VCR_ENTRY_TYPE_KEYBOARD_EVENT) {
            EXPECT_EQ(e.keyboardEvent.key, c.a);
        } else {
            EXPECT_EQ(e.mouseEvent.dx, c.a);
            EXPECT_EQ(e.mouseEvent.dy, c.b);
            EXPECT_EQ(e.mouseEvent.buttons, c.c);
        }
    }
}

TEST(VcrRecord, EncodeAndDecodeAgree)
{
    VcrEntry e{};
    e.type = VCR_ENTRY_TYPE_KEYBOARD_EVENT;
    e.time = 0x01020304;
    e.counter = 7;
    e.keyboardEvent.key = 30;
    unsigned char bytes[VCR_RECORD_MAX_SIZE];
    ASSERT_EQ(vcr_encode_record(&e, bytes), 14u);
    std::vector<uint8_t> expected = VcrWriter().key(0x01020304, 7, 30).bytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 14), expected);
    VcrEntry back{};
    size_t used = 0;
    ASSERT_TRUE(vcr_decode_record(bytes, 14, &back, &used));
    EXPECT_EQ(used, 14u);
    EXPECT_EQ(back.keyboardEvent.key, 30);
    EXPECT_FALSE(vcr_decode_record(bytes, 13, &back, &used));
    e.type = 9;
    EXPECT_EQ(vcr_encode_record(&e, bytes), 0u);
}

} // namespace
} // namespace drovane
