// A test of a game shell screen on the sample data set, on the suite's kept game (support/kept_game.h: the set
// copied once for the suite, the game started by its first test and reset for each later one as a new game
// finds it), with the pointer shown and the input driven by a script. The suite's end closes the game.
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
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/kept_game.h"
#include "support/sample_copy.h"
#include "support/scratch.h"

namespace drovane::test {

class ShellGame : public ::testing::Test {
protected:
    // The suite's copy of the set, where its game runs.
    static inline const ScratchDir* dir = nullptr;
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(KeptGame::enter());
        dir = KeptGame::scratch();
    }
    static void TearDownTestSuite()
    {
        dir = nullptr;
        KeptGame::leave();
    }
    std::unique_ptr<ScopedCwd> cwd;
    InputDriver driver;
    char arg0[8] = "drovane";
    char* argv[1] = {arg0};

    void SetUp() override
    {
        ASSERT_NE(dir, nullptr);
        cwd = std::make_unique<ScopedCwd>(KeptGame::path());
        if (KeptGame::up()) {
            driver.set_time(KeptGame::clock);
        }
        ASSERT_EQ(KeptGame::start(argv), 0);
        game_user_wants_to_quit = 0;
        mouse_show();
    }
    void TearDown() override
    {
        // The clock of a program goes on: the next test's starts a minute after this one's stopped, since the
        // game remembers times it has seen (a clock going back would look to it like a long wait, one just
        // after like a double click).
        KeptGame::clock = driver.now() + 60000;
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
        // The start map: the house, its door and chest, the guard and the raider.
        char name[] = "s13ent.map";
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
