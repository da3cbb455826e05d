// The keys of the screens that the screens' own tests leave unpressed, one table per screen, each row a key and
// what the player sees it do: the world map's view keys, follow, pause and brightness keys.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/worldmap.h"
#include "game/screens/worldmap_data.h"
#include "game/shell/game.h"
#include "game/shell/options.h"
#include "game/world/map.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/win.h"
#include "support/fake_clock.h"
#include "support/input_script.h"
#include "support/shell_game.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class WorldMapKeys : public ShellGame {
protected:
    std::unique_ptr<FakeClock> clock;
    void SetUp() override
    {
        ShellGame::SetUp();
        clock = std::make_unique<FakeClock>(5000);
        ASSERT_EQ(map_load("TEST.MAP"), 0);
        init_world_map();
    }
    void TearDown() override
    {
        KillWorldWin();
        clock.reset();
        ShellGame::TearDown();
    }
    // The world picture the view shows.
    static std::string view_pixels()
    {
        std::string out;
        unsigned char* buf = win_get_buf(win_get_top_win(250, 250));
        for (int y = 21; y < 21 + 442; y++) {
            out.append(reinterpret_cast<const char*>(buf + y * 640 + 22), 450);
        }
        return out;
    }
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

} // namespace
