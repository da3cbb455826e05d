// The game shell's small state: the game-state machine that enters dialogue from the game loop, the switch
// that locks the interface, the check of what the shell registers for the modules below it, and the start-up's
// erasing of an earlier run's saved maps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/base/game_bar.h"
#include "game/base/game_monitor.h"
#include "game/base/game_mouse.h"
#include "game/base/game_saves.h"
#include "game/base/game_text.h"
#include "game/rules/combat.h"
#include "game/rules/inven.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/shell/loadsave.h"
#include "plib/vxw/kb.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

TEST(GameState, RequestsAndUpdates)
{
    struct Case {
        int from;
        int request;
        int result;
        int requested;
        int updated;
    } cases[] = {
        {0, 0, 0, 1, 0},   // back to play
        {2, 2, 0, 3, 2},   // back to play after a dialogue
        {0, 4, 0, 5, 4},   // dialogue asked for: entered on the next update
        {2, 5, 0, 5, 4},
        {4, 4, -1, 4, 4},  // refused while in dialogue
        {4, 5, -1, 4, 4},
        {4, 2, 0, 3, 2},   // the dialogue ends
        {0, 7, 0, 7, 7},   // other codes are stored as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " asked " + std::to_string(c.request));
        // Reach the starting state through the machine itself.
        game_state_request(c.from == 4 ? 5 : c.from);
        game_state_update();
        ASSERT_EQ(game_state(), c.from);
        EXPECT_EQ(game_state_request(c.request), c.result);
        EXPECT_EQ(game_state(), c.requested);
        EXPECT_EQ(game_state_update(), c.updated);
        EXPECT_EQ(game_state(), c.updated);
    }
    game_state_request(0);
    game_state_update();
}

TEST(GameUi, DisableDoesNotNest)
{
    ASSERT_FALSE(game_ui_is_disabled());
    game_ui_disable(0);
    EXPECT_TRUE(game_ui_is_disabled());
    EXPECT_TRUE(kb_is_disabled());
    game_ui_disable(0);
    game_ui_enable();
    EXPECT_FALSE(game_ui_is_disabled());
    EXPECT_FALSE(kb_is_disabled());
    game_ui_enable();
    EXPECT_FALSE(kb_is_disabled());
}

// Every interface the shell registers for the modules below is checked as it registers them at start: one left
// out, or registered with a member missing, is told by name (all of them, not only the first), and the shell's
// own registration is whole again.
std::vector<std::string> missing_told;

TEST(GameModuleHooks, AnInterfaceLeftOutOrIncompleteIsToldByName)
{
    game_set_missing_hooks_hook([](const char* name) { missing_told.emplace_back(name); });
    static const GameUiLock half_lock{[](int) {}, nullptr};
    GameText one_text{};
    one_text.init = [](unsigned char*, int, int) { return 0; };
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"all registered", [] {}, {}},
        {"no lock", [] { game_ui_set_lock(nullptr); }, {"interface lock"}},
        {"no monitor", [] { game_monitor_register(nullptr); }, {"message monitor"}},
        {"no bar", [] { game_bar_register(nullptr); }, {"interface bar"}},
        {"no mouse", [] { game_mouse_register(nullptr); }, {"game mouse"}},
        {"no saves", [] { game_saves_register(nullptr); }, {"saves"}},
        {"no texts", [] { game_text_register(nullptr); }, {"floating texts"}},
        {"a lock without its unlocking", [] { game_ui_set_lock(&half_lock); }, {"interface lock"}},
        {"texts with one member", [&] { game_text_register(&one_text); }, {"floating texts"}},
        {"no combat input handler", [] { combat_set_input_handler(nullptr); }, {"combat input handler"}},
        {"no held items of the inventory screen", [] { inven_set_screen_held(nullptr); },
            {"inventory screen's held items"}},
        {"two left out",
            [] {
                game_mouse_register(nullptr);
                game_saves_register(nullptr);
            },
            {"game mouse", "saves"}},
        {"an interface and a setter left out",
            [] {
                game_bar_register(nullptr);
                inven_set_screen_held(nullptr);
            },
            {"interface bar", "inventory screen's held items"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        missing_told.clear();
        EXPECT_EQ(game_check_module_hooks(), c.told.empty());
        EXPECT_EQ(missing_told, c.told);
        missing_told.clear();
        EXPECT_TRUE(game_register_module_hooks());
        EXPECT_TRUE(missing_told.empty());
    }
    game_set_missing_hooks_hook(nullptr);
}

class KillOldMapsTest : public ::testing::Test {
protected:
    ScratchDir dir;
    ScopedCwd cwd{dir.path()};
    char arg0[8] = "drovane";
    char* argv[1] = {arg0};
    void SetUp() override { ASSERT_TRUE(gconfig_init(false, 1, argv)); }
    void TearDown() override { gconfig_exit(false); }
};

TEST_F(KillOldMapsTest, ErasesOnlySavedMapsOfThePatchDirectory)
{
    const char* files[] = {"data/MAPS/TOWN.SAV", "data/MAPS/cave.sav", "data/MAPS/TOWN.MAP", "data/MAPS/AUTOMAP.DB",
                           "data/TOWN.SAV", "other/MAPS/TOWN.SAV"};
    for (const char* file : files) {
        ASSERT_TRUE(write_file(dir.join(file), std::string("x")));
    }
    ASSERT_TRUE(config_set_string(&game_config, "system", "master_patches", "data"));
    EXPECT_EQ(KillOldMaps(), 0);
    EXPECT_FALSE(file_exists(dir.join("data/MAPS/TOWN.SAV")));
    EXPECT_FALSE(file_exists(dir.join("data/MAPS/cave.sav")));
    EXPECT_TRUE(file_exists(dir.join("data/MAPS/TOWN.MAP")));
    EXPECT_TRUE(file_exists(dir.join("data/MAPS/AUTOMAP.DB")));
    EXPECT_TRUE(file_exists(dir.join("data/TOWN.SAV")));
    EXPECT_TRUE(file_exists(dir.join("other/MAPS/TOWN.SAV")));
}

// A patch directory from the command line cannot aim the erasing elsewhere.
TEST_F(KillOldMapsTest, RefusesPatchDirectoriesOutside)
{
    ScratchDir outside;
    ASSERT_TRUE(write_file(outside.join("MAPS/TOWN.SAV"), std::string("x")));
    ASSERT_TRUE(write_file(dir.join("data/MAPS/TOWN.SAV"), std::string("x")));
    const std::string patches[] = {outside.path(), "../" + outside.path().substr(outside.path().rfind('/') + 1),
                                   "data/../..", "..\\data", "C:\\data", ""};
    for (const std::string& patch : patches) {
        SCOPED_TRACE(patch);
        ASSERT_TRUE(config_set_string(&game_config, "system", "master_patches", patch.c_str()));
        EXPECT_EQ(KillOldMaps(), -1);
    }
    EXPECT_TRUE(file_exists(outside.join("MAPS/TOWN.SAV")));
    EXPECT_TRUE(file_exists(dir.join("data/MAPS/TOWN.SAV")));
    // A missing MAPS directory is nothing to erase.
    ASSERT_TRUE(config_set_string(&game_config, "system", "master_patches", "nothing_here"));
    EXPECT_EQ(KillOldMaps(), 0);
}

} // namespace
