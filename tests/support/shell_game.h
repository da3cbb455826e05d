// A test of a game shell screen on the sample data set: the set is copied once for the test suite, and the
// game started once in it, by the suite's first test; each later test of the suite gets it back as a new game
// finds it (game_reset, the reset the main menu's new game runs, with the default preferences read again),
// with the pointer shown and the input driven by a script. The suite's end closes the game. SampleMapGame
// goes on to load the sample map, for the screens played over it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "game/base/game_shared.h"
#include "game/rules/combat.h"
#include "game/rules/combat_local.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/sound/moviefx.h"
#include "game/world/map.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/sample_copy.h"
#include "support/scratch.h"

namespace drovane::test {

class ShellGame : public ::testing::Test {
protected:
    static inline ScratchDir* dir = nullptr;
    // Whether the suite's game is up in dir, and the clock as the last test left it.
    static inline bool game_up = false;
    static inline uint32_t clock_carried = 0;
    static void SetUpTestSuite()
    {
        if (dir == nullptr) {
            dir = new ScratchDir;
            // A copy of the build's set: a suite may change its files.
            ASSERT_TRUE(sample_copy(dir->path()));
        }
    }
    static void end_game()
    {
        if (game_up && dir != nullptr) {
            // The game saves its configuration where it runs.
            ScopedCwd in(dir->path());
            game_exit();
            text_remove_manager(100);
        }
        game_up = false;
    }
    static void TearDownTestSuite()
    {
        end_game();
        delete dir;
        dir = nullptr;
    }
    std::unique_ptr<ScopedCwd> cwd;
    InputDriver driver;
    char arg0[8] = "drovane";
    char* argv[1] = {arg0};

    void SetUp() override
    {
        ASSERT_NE(dir, nullptr);
        cwd = std::make_unique<ScopedCwd>(dir->path());
        // Each test starts on the default preferences, whatever the one before it saved.
        std::remove(GAME_CONFIG_FILE_NAME);
        std::filesystem::create_directories("data");
        if (game_up) {
            driver.set_time(clock_carried);
            // Codes a test's script left queued (a script past its end queues Escape on every pass) are
            // gone, as the input layer's start leaves them for a game started afresh.
            kb_clear();
            flush_input_buffer();
            // The preferences a test chose stay in a new game; the next test reads the defaults again, before
            // the reset hands them to the modules.
            gconfig_exit(false);
            ASSERT_TRUE(gconfig_init(false, 1, argv));
            ASSERT_EQ(game_reset(), 0);
            // The test entry forgets the movie effects around every test; they come back as start-up leaves
            // them.
            moviefx_init();
        } else {
            moviefx_forget();
            ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
            game_up = true;
        }
        game_user_wants_to_quit = 0;
        mouse_show();
    }
    void TearDown() override
    {
        // The clock of a program goes on: the next test's starts a minute after this one's stopped, since the
        // game remembers times it has seen (a clock going back would look to it like a long wait, one just
        // after like a double click).
        clock_carried = driver.now() + 60000;
        game_user_wants_to_quit = 0;
        std::remove(GAME_CONFIG_FILE_NAME);
        cwd.reset();
    }

    // Runs call while the script feeds it; every step must have been taken.
    int run(const std::function<void(InputScript&)>& script, const std::function<int()>& call)
    {
        InputScript steps(driver);
        script(steps);
        int result = call();
        EXPECT_EQ(steps.overruns(), 0);
        return result;
    }
};

class SampleMapGame : public ShellGame {
protected:
    void SetUp() override
    {
        win_set_system_error_box([](const char*) {});
        // Start-up's fades wait on the clock: each wait moves it on.
        driver.set_tick_step(1);
        ShellGame::SetUp();
        driver.set_tick_step(0);
        if (HasFatalFailure()) {
            return;
        }
        char name[] = "test.map";
        ASSERT_EQ(map_load(name), 0);
        combat_state = 0;
    }
    void TearDown() override
    {
        // The combat state as the engine starts it, whatever a test left.
        combat_state = COMBAT_STATE_PLAYER_INPUT;
        combat_turn_obj = OBJ_HANDLE_NONE;
        ShellGame::TearDown();
    }
};

} // namespace drovane::test
