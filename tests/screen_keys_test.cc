// The keys of the screens that the screens' own tests leave unpressed, one table per screen, each row a key and
// what the player sees it do: the world map's view keys, follow, pause and brightness keys, and the town map's
// brightness keys; the save and load
// screens' slot and brightness keys; the character editor's skill point keys and its closing keys; the loot
// screen's list keys; the character selection screen's editor, brightness and quit keys; the main menu's
// upper-case credits key and brightness keys; the options menu's and the preferences screen's brightness and
// closing keys.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/stat.h"
#include "game/base/game_shared.h"
#include "game/screens/editor.h"
#include "game/screens/editor_local.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/screens/worldmap.h"
#include "game/screens/worldmap_data.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/loadsave.h"
#include "game/shell/options.h"
#include "game/shell/select.h"
#include "game/world/map.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/win.h"
#include "support/fake_clock.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "support/input_script.h"
#include "support/inventory_screen.h"
#include "support/shell_game.h"
#include "support/worldmap_game.h"
#include "support/sample_world.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class WorldMapKeys : public WorldMapGame {
protected:
    // Runs the screen over the script, then leaves it at the end of a frame as the game's quit request does.
    void run_screen(const std::function<void(InputScript&)>& script)
    {
        run([&](InputScript& s) {
            s.idle().idle();
            script(s);
            s.then([] { game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU; });
        }, [] { return world_map(WorldMapContext{0, 0, 0}); });
        game_user_wants_to_quit = 0;
    }
};

// The sample party stands near the world's top, so its centred view already shows the world's top rows and can
// go left, right and down from there. Each row presses its keys from that start (re-centred first) and names
// what the view must then show: moved off the centre, the centre again, or the world's bottom whatever the view
// showed before.
TEST_F(WorldMapKeys, ViewKeysScrollRecentreAndFollow)
{
    enum Expect { MOVED, CENTRED, BOTTOM };
    struct Case {
        const char* what;
        std::vector<int> keys;
        Expect expect;
    } cases[] = {
        {"left", {331}, MOVED},
        {"right", {333}, MOVED},
        {"down", {336}, MOVED},
        {"up at the top stays", {328}, CENTRED},
        {"left and back", {331, 333}, CENTRED},
        {"down and back", {336, 328}, CENTRED},
        {"C re-centres", {333, 333, 336, 'C'}, CENTRED},
        {"c re-centres", {336, 331, 'c'}, CENTRED},
        // A scroll turns following off; the letter turns it on, and the view goes back to the party.
        {"a follows the party again", {336, 336, 'a'}, CENTRED},
        {"A follows the party again", {331, 336, 'A'}, CENTRED},
        // Home: centred on the party's column, the top at the world's.
        {"Home from below", {336, 336, 327}, CENTRED},
        {"Home from the side", {333, 336, 327}, CENTRED},
        {"End from the top", {335}, BOTTOM},
        {"End from the side", {331, 335}, BOTTOM},
    };
    std::string centred;
    std::vector<std::string> seen(std::size(cases));
    run_screen([&](InputScript& s) {
        s.code('C').idle().idle().then([&] { centred = view_pixels(); });
        for (size_t i = 0; i < std::size(cases); i++) {
            s.code('C').idle();
            for (int key : cases[i].keys) {
                s.code(key).idle();
            }
            s.idle().then([&seen, i] { seen[i] = view_pixels(); });
        }
    });
    ASSERT_EQ(centred.size(), 450u * 442u);
    std::string bottom;
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].what);
        ASSERT_EQ(seen[i].size(), centred.size());
        // (Compared as booleans: a failure must not print the pictures.)
        EXPECT_EQ(seen[i] == centred, cases[i].expect == CENTRED);
        if (cases[i].expect == BOTTOM) {
            if (bottom.empty()) {
                bottom = seen[i];
            }
            EXPECT_TRUE(seen[i] == bottom);
        }
    }
    // Each step moves the view: left, right and down differ from each other.
    EXPECT_FALSE(seen[0] == seen[1]);
    EXPECT_FALSE(seen[0] == seen[2]);
    EXPECT_FALSE(seen[1] == seen[2]);
}

// The pause keys open the pause window over the world map, left of centre and raised; any key closes it. The
// brightness keys step the brightness.
TEST_F(WorldMapKeys, PauseAndBrightnessKeys)
{
    int world = -1;
    std::vector<int> paused;
    std::vector<int> after;
    std::vector<double> gamma;
    const std::vector<int> pause_keys = {16, 'P', 'p', 281};
    const std::vector<int> gamma_keys = {'+', '=', '-', '_'};
    run_screen([&](InputScript& s) {
        s.then([&] { world = win_get_top_win(320 - 65, 240 - 24); });
        for (int key : pause_keys) {
            s.code(key).idle().then([&] { paused.push_back(win_get_top_win(320 - 65, 240 - 24)); });
            s.code(' ').idle().idle().then([&] { after.push_back(win_get_top_win(320 - 65, 240 - 24)); });
        }
        s.then([&] { gamma.push_back(preferences.gamma_value); });
        for (int key : gamma_keys) {
            s.code(key).idle().then([&] { gamma.push_back(preferences.gamma_value); });
        }
    });
    ASSERT_EQ(paused.size(), pause_keys.size());
    for (size_t i = 0; i < pause_keys.size(); i++) {
        SCOPED_TRACE(pause_keys[i]);
        EXPECT_NE(paused[i], world);
        EXPECT_NE(paused[i], -1);
        EXPECT_EQ(after[i], world);
    }
    ASSERT_EQ(gamma.size(), gamma_keys.size() + 1);
    const double steps[] = {GAMMA_STEP, GAMMA_STEP, -GAMMA_STEP, -GAMMA_STEP};
    for (size_t i = 0; i < gamma_keys.size(); i++) {
        EXPECT_NEAR(gamma[i + 1] - gamma[i], steps[i], 1e-5) << static_cast<char>(gamma_keys[i]);
    }
}

// The town map's brightness keys step the brightness as the world map's do.
TEST_F(WorldMapKeys, TownMapBrightnessKeys)
{
    const int keys[] = {'+', '=', '-', '_'};
    const double steps[] = {GAMMA_STEP, GAMMA_STEP, -GAMMA_STEP, -GAMMA_STEP};
    std::vector<double> gamma;
    run([&](InputScript& s) {
        s.idle().then([&] { gamma.push_back(preferences.gamma_value); });
        for (int key : keys) {
            s.code(key).idle().then([&] { gamma.push_back(preferences.gamma_value); });
        }
        s.code(512);
    }, [] { return town_map(WorldMapContext{0, 0, 0}).state; });
    ASSERT_EQ(gamma.size(), std::size(keys) + 1);
    for (size_t i = 0; i < std::size(keys); i++) {
        EXPECT_NEAR(gamma[i + 1] - gamma[i], steps[i], 1e-5) << static_cast<char>(keys[i]);
    }
}

// On the save and load screens the slot keys move the selection (Home the first slot, End the last, Up and Down
// one slot within the list) and the brightness keys step the brightness.
TEST_F(SampleMapGame, SaveAndLoadScreenSlotAndBrightnessKeys)
{
    struct Case {
        int key;
        int slot;       // the selected slot after the key, or -1 for unchanged
        double gamma;   // the brightness step
    } cases[] = {
        {335, 9, 0},           // End
        {336, 9, 0},           // Down at the last slot
        {328, 8, 0},           // Up
        {327, 0, 0},           // Home
        {328, 0, 0},           // Up at the first slot
        {336, 1, 0},           // Down
        {'+', -1, GAMMA_STEP},
        {'=', -1, GAMMA_STEP},
        {'-', -1, -GAMMA_STEP},
        {'_', -1, -GAMMA_STEP},
    };
    for (int save = 0; save < 2; save++) {
        SCOPED_TRACE(save != 0 ? "save" : "load");
        std::vector<int> slots;
        std::vector<double> gamma;
        run([&](InputScript& s) {
            s.idle().then([&] { gamma.push_back(preferences.gamma_value); });
            for (const Case& c : cases) {
                s.code(c.key).idle().then([&] {
                    slots.push_back(slot_cursor);
                    gamma.push_back(preferences.gamma_value);
                });
            }
            s.code(KEY_CODE_ESCAPE);
        }, [save] { return save != 0 ? SaveGame(1) : LoadGame(1); });
        ASSERT_EQ(slots.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); i++) {
            SCOPED_TRACE(cases[i].key);
            int expected = cases[i].slot != -1 ? cases[i].slot : (i > 0 ? slots[i - 1] : slots[i]);
            EXPECT_EQ(slots[i], expected);
            EXPECT_NEAR(gamma[i + 1] - gamma[i], cases[i].gamma, 1e-5);
        }
    }
}

// In a level-up visit every key bound to spending a skill point spends one on the selected skill, and every key
// bound to taking one back returns it.
TEST_F(SampleMapGame, EditorSkillPointKeys)
{
    stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, 10);
    const int add[] = {521, '+', 333, 'N', 'n'};
    const int take[] = {523, '-', 331, 'J', 'j'};
    std::vector<int> points;
    {
        InputScript s(driver);
        s.idle().then([&] { points.push_back(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS)); });
        for (int key : add) {
            s.code(key).idle();
            // The slider's button ends its hold on release.
            if (key == 521) {
                s.code(522).idle();
            }
            s.then([&] { points.push_back(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS)); });
        }
        for (int key : take) {
            s.code(key).idle();
            if (key == 523) {
                s.code(524).idle();
            }
            s.then([&] { points.push_back(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS)); });
        }
        s.code(KEY_CODE_ESCAPE);
        editor_design(false);
        EXPECT_EQ(s.overruns(), 0);
    }
    ASSERT_EQ(points.size(), std::size(add) + std::size(take) + 1);
    for (size_t i = 0; i < std::size(add); i++) {
        EXPECT_EQ(points[i + 1], points[i] - 1) << "add key " << add[i];
    }
    for (size_t i = 0; i < std::size(take); i++) {
        size_t at = std::size(add) + i;
        EXPECT_EQ(points[at + 1], points[at] + 1) << "take-back key " << take[i];
    }
}

// On the loot screen Up and Down scroll the player's list and 397 and 401 the container's, one row at a time and
// never past either end.
TEST_F(InventoryScreen, LootListScrollKeys)
{
    const int pids[] = {WORLD_LAMP_PID, kChestPid, WORLD_PISTOL_PID, WORLD_BULLETS_PID, WORLD_VEST_PID,
        WORLD_TONIC_PID, WORLD_MONEY_PID};
    Object* chest = nullptr;
    ASSERT_EQ(obj_pid_new(&chest, kChestPid), 0);
    obj_disconnect(chest, nullptr);
    obj_connect(chest, obj_dude->tile + 1, obj_dude->elevation, nullptr);
    for (int pid : pids) {
        ASSERT_NE(give(pid), nullptr);
        ASSERT_NE(give(pid, 1, chest), nullptr);
    }
    struct Case {
        int key;
        int player_row;
        int chest_row;
    } cases[] = {
        {328, 0, 0},  // Up at the top
        {397, 0, 0},
        {336, 1, 0},  // Down
        {401, 1, 1},
        {336, 1, 1},  // Down at the bottom (7 entries, 6 rows)
        {401, 1, 1},
        {328, 0, 1},  // Up
        {397, 0, 0},
    };
    int rows = 0;
    std::vector<std::pair<int, int>> seen;
    {
        InputScript s(driver);
        s.idle().then([&] { rows = inven_cur_disp; });
        for (const Case& c : cases) {
            s.code(c.key).idle().then([&] {
                seen.emplace_back(inven_stack_offset[curr_stack], target_stack_offset[target_curr_stack]);
            });
        }
        s.code(KEY_CODE_ESCAPE);
        loot_container(obj_dude, chest);
        EXPECT_EQ(s.overruns(), 0);
    }
    ASSERT_EQ(rows, static_cast<int>(std::size(pids)) - 1);
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(testing::Message() << "row " << i << ", key " << cases[i].key);
        EXPECT_EQ(seen[i].first, cases[i].player_row);
        EXPECT_EQ(seen[i].second, cases[i].chest_row);
    }
}

// On the character selection screen M and C (either case) open the editor in creation mode, and cancelling it
// stays on the screen; the brightness keys step the brightness; F10 asks to quit, and yes ends the screen with 0.
TEST_F(ShellGame, CharacterSelectionKeys)
{
    const int editor_keys[] = {'M', 'm', 'C', 'c'};
    std::vector<bool> editor_open;
    const int gamma_keys[] = {'+', '=', '-', '_'};
    const double steps[] = {GAMMA_STEP, GAMMA_STEP, -GAMMA_STEP, -GAMMA_STEP};
    std::vector<double> gamma;
    int result = run([&](InputScript& s) {
        for (int key : editor_keys) {
            // The editor's first pass reads its cancel.
            s.code(key).then([&] { editor_open.push_back(edit_win != -1); }).code(KEY_CODE_ESCAPE).idle();
        }
        s.then([&] { gamma.push_back(preferences.gamma_value); });
        for (int key : gamma_keys) {
            s.code(key).idle().then([&] { gamma.push_back(preferences.gamma_value); });
        }
        s.code(KEY_CODE_F10).idle().code('y').idle();
    }, [] { return select_character(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(game_user_wants_to_quit, QUIT_REQUEST_MAIN_MENU);
    ASSERT_EQ(editor_open.size(), std::size(editor_keys));
    for (size_t i = 0; i < std::size(editor_keys); i++) {
        EXPECT_TRUE(editor_open[i]) << static_cast<char>(editor_keys[i]);
    }
    ASSERT_EQ(gamma.size(), std::size(gamma_keys) + 1);
    for (size_t i = 0; i < std::size(gamma_keys); i++) {
        EXPECT_NEAR(gamma[i + 1] - gamma[i], steps[i], 1e-5) << static_cast<char>(gamma_keys[i]);
    }
}

// In the main menu "C" chooses the credits as "c" does, and the brightness keys step the brightness without
// choosing anything.
TEST_F(ShellGame, MainMenuCreditsAndBrightnessKeys)
{
    EXPECT_EQ(run([](InputScript& s) { s.code('C'); }, [] { return main_menu_loop(); }), MAIN_MENU_CREDITS);
    const int keys[] = {'+', '=', '-', '_'};
    const double steps[] = {GAMMA_STEP, GAMMA_STEP, -GAMMA_STEP, -GAMMA_STEP};
    std::vector<double> gamma;
    int choice = run([&](InputScript& s) {
        s.idle().then([&] { gamma.push_back(preferences.gamma_value); });
        for (int key : keys) {
            s.code(key).idle().then([&] { gamma.push_back(preferences.gamma_value); });
        }
        s.code('n');
    }, [] { return main_menu_loop(); });
    EXPECT_EQ(choice, MAIN_MENU_NEW_GAME);
    ASSERT_EQ(gamma.size(), std::size(keys) + 1);
    for (size_t i = 0; i < std::size(keys); i++) {
        EXPECT_NEAR(gamma[i + 1] - gamma[i], steps[i], 1e-5) << static_cast<char>(keys[i]);
    }
}

// The brightness keys step the brightness in the options menu and in the preferences screen; "P", "p" and Enter
// leave the preferences screen as its Done button does, back in the menu.
TEST_F(SampleMapGame, OptionsAndPreferencesKeys)
{
    const int gamma_keys[] = {'+', '=', '-', '_'};
    const double steps[] = {GAMMA_STEP, GAMMA_STEP, -GAMMA_STEP, -GAMMA_STEP};
    const int done_keys[] = {'P', 'p', 13};
    int menu = -1;
    std::vector<int> opened;
    std::vector<int> closed;
    std::vector<double> gamma;
    auto top = [] { return win_get_top_win(320, 240); };
    auto step_gamma = [&](InputScript& s) {
        s.then([&] { gamma.push_back(preferences.gamma_value); });
        for (int key : gamma_keys) {
            s.code(key).idle().then([&] { gamma.push_back(preferences.gamma_value); });
        }
    };
    int result = run([&](InputScript& s) {
        s.idle().then([&] { menu = top(); });
        step_gamma(s);
        for (int key : done_keys) {
            s.code('p').idle().then([&] { opened.push_back(top()); });
            if (key == 'P') {
                step_gamma(s);
            }
            s.code(key).idle().then([&] { closed.push_back(top()); });
        }
        s.code(KEY_CODE_ESCAPE);
    }, [] { return do_options(); });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(gamma.size(), 2 * (std::size(gamma_keys) + 1));
    for (size_t round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "options menu" : "preferences");
        for (size_t i = 0; i < std::size(gamma_keys); i++) {
            size_t at = round * (std::size(gamma_keys) + 1) + i;
            EXPECT_NEAR(gamma[at + 1] - gamma[at], steps[i], 1e-5) << static_cast<char>(gamma_keys[i]);
        }
    }
    ASSERT_EQ(closed.size(), std::size(done_keys));
    for (size_t i = 0; i < std::size(done_keys); i++) {
        SCOPED_TRACE(done_keys[i]);
        EXPECT_NE(opened[i], menu) << "the preferences screen opened";
        EXPECT_EQ(closed[i], menu) << "back in the menu";
    }
}

// In a level-up visit Done's button, Enter and "D" either case leave the editor with 0; Cancel's button, Escape
// and "C" either case leave it with 1.
TEST_F(SampleMapGame, EditorClosingKeys)
{
    struct Case {
        int key;
        int result;
    } cases[] = {{500, 0}, {13, 0}, {'D', 0}, {'d', 0}, {502, 1}, {27, 1}, {'C', 1}, {'c', 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(run([&](InputScript& s) { s.idle().code(c.key); }, [] { return editor_design(false); }), c.result);
    }
}

} // namespace
