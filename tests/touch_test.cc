// Touch gestures: taps, pans and long presses from finger events, and the gesture stack.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "plib/vxw/input.h"
#include "support/input_driver.h"
#include "touch.h"

namespace drovane {
namespace {

// Feeds made-up finger events to the touch recogniser and checks the gestures that come out. The
// down, move and up helpers only record what a finger did; touch_process_gesture then turns that
// into gestures on a stack, and take_all empties the stack. A test therefore has to run a pass
// before it looks for a result. The recogniser's state lives outside the fixture, so it is reset
// on both sides of every test. Gaps between fingers follow the event time stamps, while a hold is
// measured against the driver's clock.
class TouchTest : public ::testing::Test {
protected:
    void SetUp() override { touch_reset(); }
    void TearDown() override { touch_reset(); }

    // Screen pixels of a 640 x 480 screen to window fractions.
    SDL_TouchFingerEvent finger(int64_t id, int x, int y, uint32_t time)
    {
        SDL_TouchFingerEvent event = {};
        event.fingerId = id;
        // The half aims at the middle of the pixel, so scaling back and truncating gives the same
        // pixel: 100 becomes 100.5 / 640, which scales to about 100.5 and truncates to 100. A
        // fraction on the pixel's edge could round down to 99.
        event.x = (x + 0.5f) / 640.0f;
        event.y = (y + 0.5f) / 480.0f;
        event.timestamp = time;
        return event;
    }

    void down(int64_t id, int x, int y, uint32_t time)
    {
        SDL_TouchFingerEvent event = finger(id, x, y, time);
        touch_handle_start(&event);
    }

    void move(int64_t id, int x, int y, uint32_t time)
    {
        SDL_TouchFingerEvent event = finger(id, x, y, time);
        touch_handle_move(&event);
    }

    void up(int64_t id, int x, int y, uint32_t time)
    {
        SDL_TouchFingerEvent event = finger(id, x, y, time);
        touch_handle_end(&event);
    }

    // Pops until nothing is left, so index 0 is the newest gesture, and the next call in the same
    // test sees only what later passes add.
    std::vector<Gesture> take_all()
    {
        std::vector<Gesture> out;
        Gesture gesture;
        while (touch_get_gesture(&gesture)) {
            out.push_back(gesture);
        }
        return out;
    }

    test::InputDriver clock { 1000 };
};

TEST_F(TouchTest, QuickFingerIsATapAtItsPosition)
{
    down(1, 100, 200, 1000);
    up(1, 100, 200, 1005);
    touch_process_gesture();
    std::vector<Gesture> got = take_all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, kTap);
    EXPECT_EQ(got[0].state, kEnded);
    EXPECT_EQ(got[0].numberOfTouches, 1);
    EXPECT_EQ(got[0].x, 100);
    EXPECT_EQ(got[0].y, 200);

    // The finger's slot was freed with its sequence: nothing more comes.
    touch_process_gesture();
    EXPECT_TRUE(take_all().empty());
}

TEST_F(TouchTest, TwoFingersTogetherTapWithTwo)
{
    // The starts and the lifts are each 10 ms apart, close enough to count as one tap. Its
    // position is the mean of the two fingers: (100 + 200) / 2 = 150 and (100 + 300) / 2 = 200.
    down(1, 100, 100, 1000);
    down(2, 200, 300, 1010);
    up(1, 100, 100, 1050);
    up(2, 200, 300, 1060);
    touch_process_gesture();
    std::vector<Gesture> got = take_all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, kTap);
    EXPECT_EQ(got[0].numberOfTouches, 2);
    EXPECT_EQ(got[0].x, 150);
    EXPECT_EQ(got[0].y, 200);
}

TEST_F(TouchTest, FingersTooFarApartInTimeAreNoTap)
{
    down(1, 100, 100, 1000);
    // Both fingers lift at 1150, so only the 100 ms between their starts can rule out the tap.
    down(2, 200, 100, 1100);
    up(1, 100, 100, 1150);
    up(2, 200, 100, 1150);
    touch_process_gesture();
    EXPECT_TRUE(take_all().empty());

    // Lifted 76 ms apart: no tap either.
    down(3, 100, 100, 2000);
    // The starts coincide this time, which leaves the gap between the lifts to decide.
    down(4, 200, 100, 2000);
    up(3, 100, 100, 2010);
    up(4, 200, 100, 2086);
    touch_process_gesture();
    EXPECT_TRUE(take_all().empty());
}

TEST_F(TouchTest, FourPixelsStartAPanThreeDoNot)
{
    down(1, 100, 100, 1000);
    move(1, 103, 100, 1010);
    touch_process_gesture();
    EXPECT_TRUE(take_all().empty());

    // The distance counts from where the finger went down, not from the last move: 104 - 100 = 4
    // starts the pan although this step is a single pixel.
    move(1, 104, 100, 1020);
    touch_process_gesture();
    std::vector<Gesture> got = take_all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, kPan);
    EXPECT_EQ(got[0].state, kBegan);
    EXPECT_EQ(got[0].x, 104);

    // Followed until the finger lifts, then ended and forgotten.
    move(1, 110, 100, 1030);
    touch_process_gesture();
    got = take_all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].state, kChanged);
    EXPECT_EQ(got[0].x, 110);

    up(1, 110, 100, 1040);
    touch_process_gesture();
    got = take_all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, kPan);
    EXPECT_EQ(got[0].state, kEnded);
    touch_process_gesture();
    EXPECT_TRUE(take_all().empty());
}

TEST_F(TouchTest, StillFingerBecomesALongPressAfter500ms)
{
    down(1, 50, 60, 1000);
    // Three pixels along each axis is still no pan. The straight-line distance would be about 4.2,
    // so the four pixel limit applies to each axis by itself.
    move(1, 53, 57, 1100);
    // The clock is 499 ms past the finger's start at 1000, one short of a long press. No event
    // arrives between this pass and the next, so the clock alone brings the gesture on.
    clock.set_time(1499);
    touch_process_gesture();
    EXPECT_TRUE(take_all().empty());

    clock.set_time(1500);
    touch_process_gesture();
    std::vector<Gesture> got = take_all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, kLongPress);
    EXPECT_EQ(got[0].state, kBegan);

    // Held still, every pass reports it changed. Released: ended, and no tap after it.
    touch_process_gesture();
    got = take_all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].state, kChanged);
    up(1, 53, 57, 1600);
    touch_process_gesture();
    got = take_all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, kLongPress);
    EXPECT_EQ(got[0].state, kEnded);
}

TEST_F(TouchTest, SecondFingerEndsAOneFingerPan)
{
    down(1, 100, 100, 1000);
    move(1, 120, 100, 1010);
    touch_process_gesture();
    ASSERT_EQ(take_all().size(), 1u);

    // The first finger never lifts; the second one's arrival is enough to end the pan, and the
    // same pass starts nothing in its place.
    down(2, 300, 300, 1020);
    touch_process_gesture();
    std::vector<Gesture> got = take_all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, kPan);
    EXPECT_EQ(got[0].state, kEnded);
}

TEST_F(TouchTest, EleventhFingerIsIgnored)
{
    for (int i = 0; i < 11; i++) {
        // Ten fingers are tracked at once. The last one here, at x 100, finds no free slot, and
        // its lift below must be ignored as well.
        down(100 + i, i * 10, 0, 1000);
    }
    for (int i = 0; i < 11; i++) {
        up(100 + i, i * 10, 0, 1010);
    }
    touch_process_gesture();
    std::vector<Gesture> got = take_all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].numberOfTouches, 10);
    // (0 + 10 + ... + 90) / 10 = 45; counting the eleventh finger would give 550 / 11 = 50.
    EXPECT_EQ(got[0].x, 45); // fingers 0 to 9 only
}

TEST_F(TouchTest, NewestGestureIsTakenFirst)
{
    for (int i = 0; i < 3; i++) {
        // The same finger id serves again because the pass after each tap has freed it. Taps are
        // never merged, so three separate entries wait on the stack.
        down(1, 10 * (i + 1), 0, 1000 + 100 * i);
        up(1, 10 * (i + 1), 0, 1005 + 100 * i);
        touch_process_gesture();
    }
    std::vector<Gesture> got = take_all();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].x, 30);
    EXPECT_EQ(got[1].x, 20);
    EXPECT_EQ(got[2].x, 10);
}

TEST_F(TouchTest, UntakenGesturesStayBounded)
{
    // Many taps, then a finger held for a long time, while nobody takes gestures (a hidden cursor
    // reads none).
    for (int i = 0; i < 100; i++) {
        down(2, i, 0, 1000 + 100 * i);
        up(2, i, 0, 1001 + 100 * i);
        touch_process_gesture();
    }
    down(1, 10, 10, 20000);
    for (int i = 0; i < 5000; i++) {
        // The clock begins 500 ms after the finger went down, so the first pass already starts the
        // long press and the later ones report changes.
        clock.set_time(20500 + i);
        // x wobbles between 10 and 12, at most two pixels from the start, which keeps the hold
        // from turning into a pan.
        move(1, 10 + i % 3, 10, 20500 + i);
        touch_process_gesture();
    }
    std::vector<Gesture> got = take_all();
    EXPECT_LE(got.size(), static_cast<size_t>(TOUCH_MAX_GESTURES));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].type, kLongPress); // the held finger pushes a change on every pass: newest
    EXPECT_EQ(got[0].state, kChanged);
}

TEST_F(TouchTest, HeldFingerChangesMergeIntoTheLatest)
{
    down(1, 10, 10, 1000);
    move(1, 20, 10, 1010);
    touch_process_gesture(); // pan began
    // Nobody takes gestures between these passes, so each change overwrites the one before it: a
    // single entry remains, with the last x, 20 + 5 = 25. The began entry beneath it is left
    // alone, so a late reader still learns that the pan started.
    for (int i = 1; i <= 5; i++) {
        move(1, 20 + i, 10, 1010 + i);
        touch_process_gesture();
    }
    std::vector<Gesture> got = take_all();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].state, kChanged);
    EXPECT_EQ(got[0].x, 25);
    EXPECT_EQ(got[1].state, kBegan);
}

TEST_F(TouchTest, MovesOfUnknownFingersAreIgnored)
{
    // Finger 7 never went down, so neither its move nor its lift has a sequence to belong to, and
    // the lift must not pass for a tap.
    move(7, 10, 10, 1000);
    up(7, 10, 10, 1001);
    touch_process_gesture();
    EXPECT_TRUE(take_all().empty());
}

} // namespace
} // namespace drovane
