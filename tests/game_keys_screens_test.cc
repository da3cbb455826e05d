// Every key the game loop binds, on the sample map: a key that opens a screen opens the one its own call
// opens (the same picture at the screen's first input pass), F1 shows the help picture, keys gated by the
// interface bar open nothing while it is disabled, the keys without a screen change what they are bound to,
// and in combat the wrist computer's keys give the refusal box instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/rules/combat.h"
#include "game/base/game_shared.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/screens/automap.h"
#include "game/screens/devivaru.h"
#include "game/screens/editor.h"
#include "game/screens/inventry.h"
#include "game/screens/worldmap.h"
#include "game/screens/worldmap_data.h"
#include "game/screens/wristal.h"
#include "game/scripts/scripts.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/shell/loadsave.h"
#include "game/shell/options.h"
#include "game/shell/options_local.h"
#include "game/sound/gsound.h"
#include "game/sound/moviefx.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/sample_world.h"
#include "support/world_sample.h"
#include "support/scratch.h"
#include "support/shell_game.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kScreenSize = 640 * 480;

// The screen as the screenshot key saw it last, and the window under the box point then.
std::vector<unsigned char> shot;

int capture(int width, int height, unsigned char* pixels, unsigned char*)
{
    shot.assign(pixels, pixels + static_cast<size_t>(width) * height);
    return 0;
}

// Pixels in which two screens differ.
int differences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size()) {
        return kScreenSize;
    }
    int count = 0;
    for (size_t i = 0; i < a.size(); i++) {
        count += a[i] != b[i] ? 1 : 0;
    }
    return count;
}

class GameKeyScreens : public SampleMapGame {
protected:
    void SetUp() override
    {
        SampleMapGame::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        register_screendump(KEY_CODE_F12, capture);
        ASSERT_TRUE(intface_is_enabled());
    }
    void TearDown() override
    {
        register_screendump(KEY_CODE_F12, nullptr);
        SampleMapGame::TearDown();
    }

    // Runs open with a script that takes a screenshot at the first input pass of whatever loop it starts and
    // then leaves it by Escape (queued on every later pass). Empty when open ran no input loop.
    std::vector<unsigned char> screen_of(const std::function<void()>& open)
    {
        shot.clear();
        {
            InputScript script(driver);
            script.idle().code(KEY_CODE_F12).idle();
            open();
        }
        // Whatever the screen left queued does not reach the next one.
        flush_input_buffer();
        game_user_wants_to_quit = 0;
        return shot;
    }

    std::vector<unsigned char> key_screen(int code, bool in_combat = false)
    {
        return screen_of([code, in_combat] { game_handle_input(code, in_combat); });
    }
};

struct Screen {
    const char* name;
    std::function<void()> open;
    std::vector<int> keys;
    bool needs_bar;
};

// The screens the map's keys open, each beside its own call.
std::vector<Screen> screens()
{
    return {
        {"automap", [] { automap(true, false); }, {9}, true},
        {"load", [] { LoadGame(1); }, {12, KEY_CODE_F1 + 4}, false},
        {"quick load", [] { LoadGame(2); }, {KEY_CODE_F1 + 6}, false},
        {"pause", [] { PauseWindow(false); }, {16}, false},
        {"quit box", [] { game_quit_with_confirm(); }, {17, 24, KEY_CODE_F10}, false},
        {"save", [] { SaveGame(1); }, {19, KEY_CODE_F1 + 3}, false},
        {"quick save", [] { SaveGame(2); }, {KEY_CODE_F1 + 5}, false},
        {"options", [] { do_options(); }, {KEY_CODE_ESCAPE, 'O', 'o'}, true},
        {"editor", [] { editor_design(false); }, {'C', 'c'}, true},
        {"inventory", [] { handle_inventory(); }, {'I', 'i'}, true},
        {"wrist computer", [] { wristal(0); }, {'P', 'p'}, true},
        {"rest page", [] { wristal(1); }, {'Z', 'z'}, true},
        {"skill panel", [] { devivaru_select(); }, {'S', 's'}, true},
    };
}

// Each key opens the screen of its own call, which differs from the map and from every other screen but the
// quick variants of save and load (their first use opens the same screens).
TEST_F(GameKeyScreens, EachKeyOpensItsScreen)
{
    std::vector<unsigned char> map = screen_of([] {
        for (int pass = 0; pass < 4; pass++) {
            get_input();
        }
    });
    ASSERT_EQ(map.size(), static_cast<size_t>(kScreenSize));

    std::vector<Screen> all = screens();
    std::vector<std::vector<unsigned char>> references;
    for (const Screen& screen : all) {
        SCOPED_TRACE(screen.name);
        references.push_back(screen_of(screen.open));
        ASSERT_EQ(references.back().size(), static_cast<size_t>(kScreenSize));
        EXPECT_GT(differences(references.back(), map), kScreenSize / 100);
    }
    for (size_t i = 0; i < all.size(); i++) {
        for (size_t j = i + 1; j < all.size(); j++) {
            bool same_screen = (std::string(all[i].name) == "load" && std::string(all[j].name) == "quick load")
                || (std::string(all[i].name) == "save" && std::string(all[j].name) == "quick save");
            if (!same_screen) {
                EXPECT_GT(differences(references[i], references[j]), kScreenSize / 100)
                    << all[i].name << " and " << all[j].name;
            }
        }
    }

    for (size_t i = 0; i < all.size(); i++) {
        for (int code : all[i].keys) {
            SCOPED_TRACE(testing::Message() << all[i].name << ", key " << code);
            std::vector<unsigned char> seen = key_screen(code);
            ASSERT_EQ(seen.size(), static_cast<size_t>(kScreenSize));
            EXPECT_LT(differences(seen, references[i]), kScreenSize / 200);
        }
    }
}

// With the bar disabled, the keys it gates open nothing; the others still open their screens.
TEST_F(GameKeyScreens, DisabledBarKeepsItsKeysClosed)
{
    intface_disable();
    for (const Screen& screen : screens()) {
        for (int code : screen.keys) {
            SCOPED_TRACE(testing::Message() << screen.name << ", key " << code);
            EXPECT_EQ(key_screen(code).empty(), screen.needs_bar);
        }
    }
    intface_enable();
}

// Pixels in which two screens differ left of x 320, where the save and load screens show their titles and slot
// lists but not the picture of the game behind them.
int left_differences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size() || a.size() != static_cast<size_t>(kScreenSize)) {
        return kScreenSize / 2;
    }
    int count = 0;
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 320; x++) {
            count += a[y * 640 + x] != b[y * 640 + x] ? 1 : 0;
        }
    }
    return count;
}

// In the options menu: each key or button code opens the screen of its own call (the save and load screens, the
// preferences) or the quit box, and the closing keys leave the menu by themselves.
TEST_F(GameKeyScreens, OptionsMenuKeys)
{
    // The screen a key opens from inside the menu, at that screen's first input pass.
    auto from_menu = [&](int code, Rect* box) {
        shot.clear();
        {
            InputScript script(driver);
            script.idle().code(code).idle().code(KEY_CODE_F12).then([box] {
                if (box != nullptr) {
                    win_get_rect(win_get_top_win(169 + 10, 117 + 10), box);
                }
            }).idle();
            do_options();
        }
        flush_input_buffer();
        game_user_wants_to_quit = 0;
        return shot;
    };
    std::vector<unsigned char> menu = screen_of([] { do_options(); });
    struct Case {
        const char* name;
        std::vector<int> codes;
        std::function<void()> open;
    } cases[] = {
        {"save", {'S', 's', 500}, [] { SaveGame(1); }},
        {"load", {'L', 'l', 501}, [] { LoadGame(1); }},
        {"preferences", {'P', 'p', 502}, [] { do_preferences(); }},
    };
    std::vector<std::vector<unsigned char>> references;
    for (const Case& c : cases) {
        references.push_back(screen_of(c.open));
    }
    for (size_t i = 0; i < std::size(cases); i++) {
        for (int code : cases[i].codes) {
            SCOPED_TRACE(testing::Message() << cases[i].name << ", key " << code);
            std::vector<unsigned char> seen = from_menu(code, nullptr);
            ASSERT_EQ(seen.size(), static_cast<size_t>(kScreenSize));
            EXPECT_GT(differences(seen, menu), kScreenSize / 100);
            // The save and load screens differ only in their titles and slot labels (about 1000 pixels).
            for (size_t j = 0; j < references.size(); j++) {
                if (j == i) {
                    EXPECT_LT(left_differences(seen, references[j]), 100);
                } else {
                    EXPECT_GT(left_differences(seen, references[j]), 500) << cases[j].name;
                }
            }
        }
    }
    for (int code : std::vector<int>{'E', 'e', 17, 24, KEY_CODE_F10, 503}) {
        SCOPED_TRACE(code);
        Rect box {-1, -1, -1, -1};
        EXPECT_EQ(from_menu(code, &box).size(), static_cast<size_t>(kScreenSize));
        EXPECT_EQ(box.left, 169);
        EXPECT_EQ(box.top, 117);
    }
    for (int code : std::vector<int>{KEY_CODE_ESCAPE, 504, 'O', 'o', 'D', 'd', 13}) {
        SCOPED_TRACE(code);
        InputScript script(driver);
        script.idle().code(code);
        EXPECT_EQ(do_options(), 0);
        EXPECT_EQ(script.overruns(), 0);
    }
}

// The sample map's chest.
Object* sample_chest()
{
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->id == WORLD_CHEST_ID) {
            return object;
        }
    }
    return nullptr;
}

// The quit keys of the screens that bind them open the quit box over the screen, and its yes ends the screen.
TEST_F(GameKeyScreens, QuitKeysInsideTheScreens)
{
    init_world_map();
    struct Case {
        const char* name;
        std::function<void()> open;
        std::vector<int> codes;
    } cases[] = {
        {"inventory", [] { handle_inventory(); }, {17, 24}},
        {"editor", [] { editor_design(false); }, {17, 24, KEY_CODE_F10}},
        {"automap", [] { automap(true, false); }, {17, KEY_CODE_ALT_X, KEY_CODE_F10}},
        {"world map", [] { world_map(WorldMapContext{0, 0, 0}); }, {17, 24, KEY_CODE_F10}},
        {"save", [] { SaveGame(1); }, {17, 24, KEY_CODE_F10}},
        {"load", [] { LoadGame(1); }, {17, 24, KEY_CODE_F10}},
        {"wrist computer", [] { wristal(0); }, {17, 24, KEY_CODE_F10}},
        {"loot", [] { loot_container(obj_dude, sample_chest()); }, {17, 24, KEY_CODE_F10}},
        {"town map", [] { town_map(WorldMapContext{0, 0, 0}); }, {17, 24, KEY_CODE_F10}},
        {"preferences", [] { do_preferences(); }, {17, 24, KEY_CODE_F10}},
    };
    // The world map paces its frames on the clock itself.
    driver.set_tick_step(1);
    for (const Case& c : cases) {
        for (int code : c.codes) {
            SCOPED_TRACE(testing::Message() << c.name << ", key " << code);
            Rect box {-1, -1, -1, -1};
            bool quit = false;
            {
                InputScript script(driver);
                script.idle().code(code).idle().then([&] {
                    win_get_rect(win_get_top_win(169 + 10, 117 + 10), &box);
                }).code('y').idle().idle();
                c.open();
                quit = game_user_wants_to_quit == QUIT_REQUEST_MAIN_MENU;
                // The screen left on the quit request, within the idle passes: no Escape was queued.
                EXPECT_EQ(script.overruns(), 0);
            }
            flush_input_buffer();
            game_user_wants_to_quit = 0;
            // The world map left the start map, its party set aside: enter it again, as travel would.
            if (map_data.name[0] == '\0') {
                char name[] = "s13ent.map";
                ASSERT_EQ(map_load(name), 0);
            }
            EXPECT_EQ(box.left, 169);
            EXPECT_EQ(box.top, 117);
            EXPECT_TRUE(quit);
        }
    }
    driver.set_tick_step(0);
    KillWorldWin();
}

// F1 shows the help picture (interface art 297) over the whole screen until a key.
TEST_F(GameKeyScreens, F1ShowsTheHelpPicture)
{
    std::vector<unsigned char> seen = key_screen(KEY_CODE_F1);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kScreenSize));
    CacheEntry* handle = nullptr;
    int width = 0;
    int height = 0;
    unsigned char* picture = art_lock(art_id(OBJ_TYPE_INTERFACE, 297, 0, 0, 0), &handle, &width, &height);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 480);
    std::vector<unsigned char> help(picture, picture + kScreenSize);
    art_ptr_unlock(handle);
    EXPECT_EQ(differences(seen, help), 0);
}

// The keys that act without a screen, each as often as it is bound: the master volume, the brightness, the
// player's facing, the active hand, the cursor's mode, the date and version lines, and Home.
TEST_F(GameKeyScreens, KeysThatActWithoutAScreen)
{
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::function<double()> read;
        double step;
    } cases[] = {
        {"volume down", {KEY_CODE_F1 + 1}, [] { return gsound_get_master_volume(); }, -2047},
        {"volume up", {KEY_CODE_F1 + 2}, [] { return gsound_get_master_volume(); }, 2047},
        {"brighter", {'+', '='}, [] { return preferences.gamma_value; }, GAMMA_STEP},
        {"darker", {'-', '_'}, [] { return preferences.gamma_value; }, -GAMMA_STEP},
    };
    for (const Case& c : cases) {
        for (int code : c.keys) {
            SCOPED_TRACE(testing::Message() << c.what << ", key " << code);
            double before = c.read();
            EXPECT_TRUE(key_screen(code).empty());
            // The configuration keeps the brightness to six decimals.
            EXPECT_NEAR(c.read(), before + c.step, 1e-5);
        }
    }

    // The facing turns one direction per key once the turn's animation has run.
    struct Turn {
        int code;
        int by;
    } turns[] = {{',', 5}, {'<', 5}, {'.', 1}, {'>', 1}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.code);
        int before = obj_dude->rotation;
        game_handle_input(t.code, false);
        for (int pass = 0; pass < 20; pass++) {
            driver.advance(50);
            get_input();
        }
        EXPECT_EQ(obj_dude->rotation, (before + t.by) % 6);
    }

    for (int code : {'B', 'b'}) {
        SCOPED_TRACE(code);
        int before = intface_is_item_right_hand();
        game_handle_input(code, false);
        EXPECT_NE(intface_is_item_right_hand(), before);
    }
    for (int code : {'M', 'm'}) {
        SCOPED_TRACE(code);
        int before = gmouse_3d_get_mode();
        game_handle_input(code, false);
        EXPECT_NE(gmouse_3d_get_mode(), before);
    }

    static std::vector<std::string> printed;
    printed.clear();
    display_set_print_hook([](const char* text) { printed.emplace_back(text); });
    for (int code : {'/', '?'}) {
        game_handle_input(code, false);
    }
    game_handle_input(22, false);
    display_set_print_hook(nullptr);
    ASSERT_EQ(printed.size(), 4u);
    int month = 0, day = 0, year = 0;
    game_time_date(&month, &day, &year);
    static const char* names[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    std::string date = std::string(names[month - 1]) + " " + std::to_string(day) + ", " + std::to_string(year) + " "
        + game_time_hour_str();
    EXPECT_EQ(printed[0], date);
    EXPECT_EQ(printed[1], date);
    EXPECT_EQ(printed[2], "DROVANE 1.1");

    // Home brings the view back to the player's hexagon from wherever it was scrolled.
    for (int step = 0; step < 3; step++) {
        driver.advance(100);
        map_scroll(1, 1);
    }
    ASSERT_NE(tile_center_tile, obj_dude->tile);
    game_handle_input(KEY_CODE_HOME, false);
    EXPECT_EQ(tile_center_tile, obj_dude->tile);
}

// Tab with an Alt key held belongs to the platform; in combat 'p' and 'z' give the refusal box in place of
// the wrist computer, and 'a' starts no second combat.
TEST_F(GameKeyScreens, AltTabAndTheCombatRefusals)
{
    keys[KEY_NUM_LALT] = 1;
    EXPECT_TRUE(key_screen(9).empty());
    keys[KEY_NUM_LALT] = 0;

    std::vector<unsigned char> wrist = screen_of([] { wristal(0); });
    for (int code : {'P', 'p', 'Z', 'z'}) {
        SCOPED_TRACE(code);
        Rect rect {-1, -1, -1, -1};
        shot.clear();
        {
            InputScript script(driver);
            script.idle().code(KEY_CODE_F12).then([&] { win_get_rect(win_get_top_win(192 + 10, 116 + 10), &rect); })
                .idle();
            game_handle_input(code, true);
        }
        flush_input_buffer();
        ASSERT_EQ(shot.size(), static_cast<size_t>(kScreenSize));
        EXPECT_GT(differences(shot, wrist), kScreenSize / 100);
        EXPECT_EQ(rect.left, 192);
        EXPECT_EQ(rect.top, 116);
    }
    int before = combat_state;
    EXPECT_TRUE(key_screen('a', true).empty());
    EXPECT_EQ(combat_state, before);
}

// 'a' out of combat starts combat with the player's turn; Enter in that turn ends it when no combatant objects.
TEST_F(GameKeyScreens, AStartsCombatAndEnterEndsIt)
{
    for (int code : {'A', 'a'}) {
        SCOPED_TRACE(code);
        bool in_combat = false;
        {
            InputScript script(driver);
            script.idle().then([&] { in_combat = combat_running(); }).code(13);
            game_handle_input(code, false);
            EXPECT_EQ(script.overruns(), 0);
        }
        flush_input_buffer();
        EXPECT_TRUE(in_combat);
        EXPECT_FALSE(combat_running());
    }
}

// '1' and '!' toggle sneaking and show the skill-target cursor; 'N' and 'n' step the active hand's action; the
// bar's item button (-20) with the pistol in hand starts combat with the targeting cursor, which Enter ends.
TEST_F(GameKeyScreens, SneakNextActionAndItemButtonKeys)
{
    for (int code : {'1', '!'}) {
        SCOPED_TRACE(code);
        bool before = is_pc_flag(PC_FLAG_SNEAKING);
        gmouse_set_cursor(0);
        game_handle_input(code, false);
        EXPECT_NE(is_pc_flag(PC_FLAG_SNEAKING), before);
        EXPECT_EQ(gmouse_get_cursor(), 23);
    }

    // A pistol in the right hand, the active one.
    Object* pistol = nullptr;
    ASSERT_EQ(obj_pid_new(&pistol, WORLD_PISTOL_PID), 0);
    obj_disconnect(pistol, nullptr);
    ASSERT_EQ(item_add_force(obj_dude, pistol, 1), 0);
    pistol->flags |= OBJECT_IN_RIGHT_HAND;
    intface_update_items(false);
    if (!intface_is_item_right_hand()) {
        intface_toggle_items(false);
    }
    Object* held = nullptr;
    ASSERT_EQ(intface_get_current_item(&held), 0);
    ASSERT_EQ(held, pistol);
    for (int code : {'N', 'n'}) {
        SCOPED_TRACE(code);
        int mode = -1;
        bool aimed = false;
        int stored = intface_get_attack(&mode, &aimed);
        game_handle_input(code, false);
        int next_mode = -1;
        bool next_aimed = false;
        int next_stored = intface_get_attack(&next_mode, &next_aimed);
        EXPECT_TRUE(next_stored != stored || next_mode != mode || next_aimed != aimed);
    }
    // On to an attack of the pistol (a step may have reached its reload).
    int hit_mode = -1;
    bool aimed = false;
    for (int step = 0; step < 8 && intface_get_attack(&hit_mode, &aimed) != 0; step++) {
        intface_toggle_item_state();
    }

    bool in_combat = false;
    int mode = -1;
    {
        InputScript script(driver);
        script.idle().then([&] {
            in_combat = combat_running();
            mode = gmouse_3d_get_mode();
        }).code(13);
        game_handle_input(-20, false);
        EXPECT_EQ(script.overruns(), 0);
    }
    flush_input_buffer();
    EXPECT_TRUE(in_combat);
    EXPECT_EQ(mode, 2);
    EXPECT_FALSE(combat_running());
}

} // namespace
