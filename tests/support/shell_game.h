// A test of a game shell screen on the sample data set: the set is copied once for the test suite, and each test
// starts the game on it afresh in its directory, with the pointer shown and the input driven by a script.
// SampleMapGame goes on to load the sample map, for the screens played over it.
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
    static void SetUpTestSuite()
    {
        if (dir == nullptr) {
            dir = new ScratchDir;
            // A copy of the program's one build: a suite may change its set, and building costs the most.
            ASSERT_TRUE(sample_copy(dir->path()));
        }
    }
    static void TearDownTestSuite()
    {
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
        std::remove(GAME_CONFIG_FILE_NAME);
        std::filesystem::create_directories("data");
        moviefx_forget();
        ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
        game_user_wants_to_quit = 0;
        mouse_show();
    }
    void TearDown() override
    {
        game_user_wants_to_quit = 0;
        game_exit();
        text_remove_manager(100);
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
        combat_state = 0x2;
        combat_turn_obj = OBJ_HANDLE_NONE;
        ShellGame::TearDown();
    }
};

} // namespace drovane::test
