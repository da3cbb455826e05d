// The game palette and colour cycling, driven by a settable tick counter and a frame limiter that
// advances it instead of sleeping.
#include "game/world/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform.h"
#include "game/base/config.h"
#include "game/world/cycle.h"
#include "game/shell/gconfig.h"
#include "plib/color/color.h"
#include "plib/vxw/input.h"
#include "plib/vxw/vxw95.h"
#include "support/debug_capture.h"
#include "support/scratch.h"
#include "game/shell/game.h"

using namespace drovane;
using namespace drovane::test;

namespace {

uint32_t now = 0;
// Milliseconds each frame of a fade takes; 0 freezes the clock.
uint32_t frame_ms = 16;
int frames = 0;

uint32_t tick()
{
    return now;
}

void frame_delay(uint32_t)
{
    frames++;
    now += frame_ms;
}

std::vector<unsigned char> entries(int first, int last)
{
    unsigned char* palette = getSystemPalette();
    return std::vector<unsigned char>(palette + first * 3, palette + (last + 1) * 3);
}

class GamePalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        cwd = std::make_unique<ScopedCwd>(dir.path());
        game_register_platform_hooks();
        ASSERT_TRUE(write_file(dir.join("d1_res.ini"), std::string("[MAIN]\nWINDOWED=1\n")));
        ASSERT_EQ(0, init_mode_640_480());
        ASSERT_TRUE(config_init(&game_config));
        now = 100000;
        frame_ms = 16;
        frames = 0;
        // The clock never moves on its own, so every throttle of the frame limiter waits a whole frame.
        platform_set_clock(tick, frame_delay);
    }

    void TearDown() override
    {
        cycle_exit();
        config_exit(&game_config);
        VXW95_close_window();
        cwd.reset();
    }

    ScratchDir dir;
    std::unique_ptr<ScopedCwd> cwd;
};

TEST_F(GamePalette, FadeStepsComeFromTheMeasuredTime)
{
    for (int i = 0; i < 768; i++) {
        cmap[i] = static_cast<unsigned char>(i % 64);
    }
    DebugCapture log;
    palette_init();
    // 60 steps and the final frame at 16 ms each: 976 ms, 42000 / 976 = 43.
    EXPECT_EQ(61, frames);
    EXPECT_EQ(43, fade_steps);
    EXPECT_NE(std::string::npos, log.text().find("\nFade time is 976\nFade steps are 43\n"));
    EXPECT_EQ(0, memcmp(current_palette, cmap, 768));
    EXPECT_EQ(std::vector<unsigned char>(768, 0), std::vector<unsigned char>(black_palette, black_palette + 768));
    EXPECT_EQ(std::vector<unsigned char>(768, 63), std::vector<unsigned char>(white_palette, white_palette + 768));

    // A clock that does not move must not divide by zero.
    frame_ms = 0;
    palette_init();
    EXPECT_EQ(42, fade_steps);
}

TEST_F(GamePalette, FadeRunsTheMeasuredStepsAndRestoresCycling)
{
    palette_set_to(white_palette);
    fade_steps = 10;

    for (bool cycling : {true, false}) {
        SCOPED_TRACE(cycling);
        if (cycling) {
            cycle_enable();
        } else {
            cycle_disable();
        }
        frames = 0;
        palette_fade_to(black_palette);
        EXPECT_EQ(11, frames);
        EXPECT_EQ(std::vector<unsigned char>(768, 0), std::vector<unsigned char>(current_palette, current_palette + 768));
        EXPECT_EQ(std::vector<unsigned char>(768, 0), entries(0, 255));
        EXPECT_EQ(cycling, cycle_is_enabled());
        palette_set_to(white_palette);
    }
}

TEST_F(GamePalette, SetEntriesChangesOnlyItsRange)
{
    palette_set_to(black_palette);
    std::vector<unsigned char> colours(27 * 3, 40);
    palette_set_entries(colours.data(), 229, 255);
    int changed = 0;
    for (int i = 0; i < 256; i++) {
        if (current_palette[i * 3] != 0) {
            changed++;
            EXPECT_GE(i, 229);
        }
    }
    EXPECT_EQ(27, changed);
    EXPECT_EQ(colours, entries(229, 255));

    // Out of range requests change nothing.
    palette_set_entries(colours.data(), 250, 256);
    palette_set_entries(colours.data(), -1, 5);
    EXPECT_EQ(0, current_palette[5 * 3]);
}

// The four timers of cycling, seen through the system palette.
TEST_F(GamePalette, CyclingRotatesEachListOnItsTimer)
{
    config_set_value(&game_config, "system", "cycle_speed_factor", 1);
    cycle_init();
    ASSERT_TRUE(cycle_is_enabled());
    cycle_reset();

    // The first run finds every timer due (their last runs are at 0).
    cycle_colors();
    std::vector<unsigned char> slime = entries(229, 232);
    std::vector<unsigned char> expected_slime = {0, 27, 0, 2, 28, 1, 6, 30, 3, 10, 32, 6};
    std::sort(slime.begin(), slime.end());
    std::sort(expected_slime.begin(), expected_slime.end());
    EXPECT_EQ(expected_slime, slime);

    struct Case {
        int first;
        int last;
        int period;
    };
    const Case lists[] = {{229, 232, 200}, {233, 237, 100}, {238, 242, 200}, {243, 247, 142}, {248, 253, 200}};
    for (const Case& list : lists) {
        SCOPED_TRACE(list.first);
        std::vector<unsigned char> before = entries(list.first, list.last);
        // One millisecond early: unchanged; on time: every colour moves one entry up.
        uint32_t start = now;
        now = start + static_cast<uint32_t>(list.period) - 1;
        cycle_colors();
        EXPECT_EQ(before, entries(list.first, list.last));
        now = start + static_cast<uint32_t>(list.period);
        cycle_colors();
        std::vector<unsigned char> after = entries(list.first, list.last);
        size_t n = before.size();
        for (size_t i = 0; i < n; i++) {
            EXPECT_EQ(before[i], after[(i + 3) % n]);
        }
        // Let every timer fall due together again before the next list.
        now += 1000;
        cycle_colors();
    }
}

TEST_F(GamePalette, SpeedFactorMultipliesThePeriods)
{
    config_set_value(&game_config, "system", "cycle_speed_factor", 2);
    cycle_init();
    EXPECT_EQ(2, get_cycle_speed());
    int stored = 0;
    ASSERT_TRUE(config_get_value(&game_config, "system", "cycle_speed_factor", &stored));
    EXPECT_EQ(2, stored);

    cycle_reset();
    cycle_colors();
    std::vector<unsigned char> slime = entries(229, 232);
    now += 399;
    cycle_colors();
    EXPECT_EQ(slime, entries(229, 232));
    now += 1;
    cycle_colors();
    EXPECT_NE(slime, entries(229, 232));
    change_cycle_speed(1);
}

TEST_F(GamePalette, BlinkingRedClimbsToSixtyAndBack)
{
    config_set_value(&game_config, "system", "cycle_speed_factor", 1);
    cycle_init();
    cycle_reset();
    std::vector<int> reds;
    for (int i = 0; i < 40; i++) {
        now += 33;
        cycle_colors();
        reds.push_back(getSystemPalette()[254 * 3]);
        EXPECT_EQ(0, getSystemPalette()[254 * 3 + 1]);
        EXPECT_EQ(0, getSystemPalette()[254 * 3 + 2]);
    }
    // Steps of 4 between 0 and 60, turning at both ends.
    for (size_t i = 1; i < reds.size(); i++) {
        EXPECT_EQ(4, std::abs(reds[i] - reds[i - 1])) << i;
        EXPECT_LE(reds[i], 60);
        EXPECT_GE(reds[i], 0);
    }
    EXPECT_NE(reds.end(), std::find(reds.begin(), reds.end(), 60));
    EXPECT_NE(reds.end(), std::find(reds.begin(), reds.end(), 0));
}

TEST_F(GamePalette, NothingDueOrDisabledLeavesThePaletteAlone)
{
    cycle_init();
    cycle_reset();
    cycle_colors();
    std::vector<unsigned char> snapshot = entries(0, 255);
    // Mark the palette so an upload of the cycling range would show.
    palette_set_entries(std::vector<unsigned char>(27 * 3, 1).data(), 229, 255);
    snapshot = entries(0, 255);
    now += 10;
    cycle_colors();
    EXPECT_EQ(snapshot, entries(0, 255));

    cycle_disable();
    now += 1000;
    cycle_colors();
    EXPECT_EQ(snapshot, entries(0, 255));
    EXPECT_FALSE(cycle_is_enabled());
}

// Resets keep one registration: once cycling stops, walking the background processes moves no colour,
// even with cycling switched back on by hand.
TEST_F(GamePalette, ResetsLeaveOneRegistrationThatStopRemoves)
{
    cycle_init();
    for (int i = 0; i < 3; i++) {
        cycle_reset();
    }
    cycle_exit();
    cycle_enable();
    palette_set_entries(std::vector<unsigned char>(27 * 3, 1).data(), 229, 255);
    std::vector<unsigned char> snapshot = entries(0, 255);
    now += 1000;
    VXW_do_bk_process();
    EXPECT_EQ(snapshot, entries(0, 255));
    cycle_disable();
}

TEST_F(GamePalette, CyclingSwitchedOffNeverStarts)
{
    configSetBool(&game_config, "system", "color_cycling", false);
    cycle_init();
    EXPECT_FALSE(cycle_is_enabled());
    cycle_reset();
    EXPECT_FALSE(cycle_is_enabled());

    // Not registered: walking the background processes changes nothing.
    palette_set_entries(std::vector<unsigned char>(27 * 3, 1).data(), 229, 255);
    std::vector<unsigned char> snapshot = entries(0, 255);
    now += 1000;
    process_bk();
    EXPECT_EQ(snapshot, entries(0, 255));
}

TEST_F(GamePalette, RestartedCyclingKeepsItsColours)
{
    config_set_value(&game_config, "system", "cycle_speed_factor", 1);
    cycle_init();
    cycle_reset();
    cycle_colors();
    std::vector<unsigned char> first = entries(229, 253);
    cycle_exit();
    cycle_init();
    cycle_reset();
    cycle_colors();
    std::vector<unsigned char> second = entries(229, 253);
    // Same colours (rotated); divided twice they would all be a quarter as bright.
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second);
}

} // namespace
