// A test of game start-up in a fresh current directory: the system error box and the window system's exit are
// recorded in place of showing a box and ending the process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"
#include "game/shell/game.h"
#include "game/sound/moviefx.h"
#include "int/window.h"
#include "plib/vxw/input.h"
#include "plib/vxw/win.h"
#include "support/scratch.h"

namespace drovane::test {

class GameStartTest : public ::testing::Test {
protected:
    ScratchDir dir;
    ScopedCwd cwd{dir.path()};
    char arg0[8] = "drovane";
    char* argv[1] = {arg0};
    // Static: the recorders are plain function pointers.
    static inline std::vector<std::string> boxes;
    static inline std::vector<int> exits;

    void SetUp() override
    {
        boxes.clear();
        exits.clear();
        win_set_system_error_box([](const char* text) { boxes.emplace_back(text); });
        platform_set_exit([](int status) { exits.push_back(status); });
        // The movie effects stay started after shut-down; each test starts the game afresh.
        moviefx_forget();
        // The game palette times a fade at start-up: frames advance a fake tick instead of sleeping.
        platform_set_clock([] { return fade_tick; }, [](uint32_t ms) { fade_tick += ms; });
    }
    // The test entry puts the error box, the process end, the clock and the game's hooks back after each
    // test.
    static inline uint32_t fade_tick = 0;
};

} // namespace drovane::test
