// The game started once for a test suite, in the suite's own copy of the sample set, and handed to each later
// test as a new game finds it: through game_reset, the reset the main menu's new game runs, with the default
// preferences read again. A fixture calls enter() from SetUpTestSuite, start() from SetUp while its current
// directory is path(), and leave() from TearDownTestSuite, which ends the game and removes the copy.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/sound/moviefx.h"
#include "plib/db/db.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/vxw95.h"
#include "support/game_start_fixture.h"
#include "support/sample_copy.h"
#include "support/scratch.h"

namespace drovane::test {

class KeptGame {
public:
    // The suite's copy of the set, made on the first call.
    static bool enter()
    {
        if (dir_ == nullptr) {
            dir_ = new ScratchDir;
            if (!sample_copy(dir_->path())) {
                return false;
            }
        }
        return true;
    }
    static const std::string& path() { return dir_->path(); }
    static const ScratchDir* scratch() { return dir_; }

    // The first call starts the game, later ones reset it. The current directory must be path(). 0 on success.
    static int start(char** argv)
    {
        // Each test starts on the default preferences, whatever the one before it saved.
        std::remove(GAME_CONFIG_FILE_NAME);
        std::filesystem::create_directories("data");
        if (!up_) {
            moviefx_forget();
            if (game_init("DROVANE", false, 0, 0, 1, argv) != 0) {
                return -1;
            }
            up_ = true;
            return 0;
        }
        // Codes a test left queued are gone, as the input layer's start leaves them for a game started afresh.
        kb_clear();
        flush_input_buffer();
        // The pointer where the mouse's start puts it, in the middle of the screen, not over what the last test
        // pointed at.
        mouse_set_position(screenGetWidth() / 2, screenGetHeight() / 2);
        // The preferences a test chose stay in a new game; the defaults are read again before the reset
        // hands them to the modules.
        gconfig_exit(false);
        if (!gconfig_init(false, 1, argv) || game_reset() != 0) {
            return -1;
        }
        // The test entry forgets the movie effects around every test; they come back as start-up leaves them.
        return moviefx_init();
    }
    static bool up() { return up_; }

    // The copy's patch folder ("data") as the set has it, for a test that reads what the game writes there
    // (saved games, map copies): whatever the tests before it wrote is gone. The current directory must be
    // path(); the databases look at the folder again.
    static bool fresh_data()
    {
        std::error_code error;
        std::filesystem::remove_all("data", error);
        if (error) {
            return false;
        }
        std::string source = sample_built_dir();
        if (!source.empty() && std::filesystem::exists(source + "/data")) {
            std::filesystem::copy(source + "/data", "data", std::filesystem::copy_options::recursive, error);
        } else {
            ScratchDir whole;
            if (!sample_copy(whole.path())) {
                return false;
            }
            std::filesystem::copy(whole.path() + "/data", "data", std::filesystem::copy_options::recursive, error);
        }
        // The game makes its map folder as it starts; saving a game needs it.
        std::filesystem::create_directories("data/MAPS", error);
        return !error && db_reset_hash_tables() == 0;
    }

    // Ends the game, in path(), and removes the copy; false when the game was up and did not end cleanly.
    static bool leave()
    {
        bool ended = true;
        if (up_ && dir_ != nullptr) {
            // The game saves its configuration where it runs.
            ScopedCwd in(dir_->path());
            ended = game_exit();
            text_remove_manager(100);
        }
        up_ = false;
        delete dir_;
        dir_ = nullptr;
        return ended;
    }

    // The platform clock a fixture's test left, for a fixture whose clock starts afresh with each test: the game
    // remembers times it has seen, and a clock going back would look to it like a long wait.
    static inline uint32_t clock = 0;

private:
    static inline ScratchDir* dir_ = nullptr;
    static inline bool up_ = false;
};

// A start-up test on the suite's kept game: each test runs in the copy's folder on a game started, or reset, for
// it. A fixture adds its own steps after this SetUp (stopping when it failed) and may end the suite without
// asking that the game ended cleanly.
class KeptGameTest : public GameStartTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(KeptGame::enter()); }
    static void TearDownTestSuite() { EXPECT_TRUE(KeptGame::leave()); }

    void SetUp() override
    {
        GameStartTest::SetUp();
        in_game_ = std::make_unique<ScopedCwd>(KeptGame::path());
        ASSERT_EQ(KeptGame::start(argv), 0);
    }
    void TearDown() override
    {
        in_game_.reset();
        GameStartTest::TearDown();
    }

private:
    std::unique_ptr<ScopedCwd> in_game_;
};

} // namespace drovane::test
