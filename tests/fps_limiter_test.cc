// Frame pacing on a clock the test drives.
#include "fps_limiter.h"

#include "platform.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace drovane;

namespace {

std::deque<uint32_t> ticks;
uint32_t last_tick = 0;
std::vector<uint32_t> delays;

uint32_t fakeTick()
{
    if (!ticks.empty()) {
        last_tick = ticks.front();
        ticks.pop_front();
    }
    return last_tick;
}

void fakeDelay(uint32_t ms)
{
    delays.push_back(ms);
}

class Limiter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ticks.clear();
        delays.clear();
        platform_set_clock(fakeTick, fakeDelay);
    }
    void TearDown() override { platform_set_clock(nullptr, nullptr); }
};

TEST_F(Limiter, WaitsForTheRestOfTheFrame)
{
    struct Case {
        uint32_t fps;
        std::vector<uint32_t> clock; // mark, first read, second read
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {60, {1000, 1000, 1000}, {16}},
        {60, {1000, 1020}, {}},
        {60, {1000, 1016}, {}},
        {60, {1000, 1005, 1010}, {6}},
        // The frame ran out between the two reads.
        {60, {1000, 1015, 1017}, {}},
        {30, {50, 50, 50}, {33}},
        // The tick counter wraps during the frame.
        {60, {0xFFFFFFF0u, 0x5}, {}},
        {60, {0xFFFFFFFAu, 0x2, 0x2}, {8}},
        // A rate of 0 never waits.
        {0, {7, 7, 7}, {}},
    };
    for (const Case& c : cases) {
        FpsLimiter limiter(c.fps);
        ticks.assign(c.clock.begin(), c.clock.end());
        delays.clear();
        limiter.mark();
        limiter.throttle();
        EXPECT_EQ(c.expected, delays) << c.fps << " fps from " << c.clock[0];
    }
}

TEST_F(Limiter, SharedLimiterRunsAtSixty)
{
    ticks = {500, 500, 500};
    sharedFpsLimiter.mark();
    sharedFpsLimiter.throttle();
    EXPECT_EQ(std::vector<uint32_t>{16}, delays);
}

} // namespace
