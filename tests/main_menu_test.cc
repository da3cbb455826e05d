// The main menu's loop: which key gives which choice, the quit requests, and the idle time-out that counts
// from entering the menu.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <vector>

#include "game/shell/game_main.h"
#include "game/base/game_shared.h"
#include "plib/vxw/input.h"
#include "support/input_script.h"
#include "support/win_fixture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class MainMenuLoop : public ::testing::Test {
protected:
    WinSystem sys;
    void SetUp() override
    {
        ASSERT_EQ(sys.init_result(), 0);
        game_user_wants_to_quit = 0;
    }
    void TearDown() override { game_user_wants_to_quit = 0; }

    // Passes that do nothing, for the clock to run on (each pass waits out its frame).
    static void idle(InputScript& s, int passes)
    {
        for (int i = 0; i < passes; i++) {
            s.idle();
        }
    }

    // Runs the loop (without a menu window: it reads input all the same) over the scripted passes.
    int choose(const std::function<void(InputScript&)>& script)
    {
        InputScript steps(sys.input());
        script(steps);
        EXPECT_FALSE(in_main_menu);
        int choice = main_menu_loop();
        EXPECT_FALSE(in_main_menu);
        EXPECT_EQ(steps.overruns(), 0);
        return choice;
    }
};

TEST_F(MainMenuLoop, KeysGiveTheirChoices)
{
    struct Case {
        std::vector<int> codes;
        int choice;
    } cases[] = {
        {{'i'}, MAIN_MENU_INTRO},        {{'I'}, MAIN_MENU_INTRO},
        {{'n'}, MAIN_MENU_NEW_GAME},     {{'N'}, MAIN_MENU_NEW_GAME},
        {{'l'}, MAIN_MENU_LOAD_GAME},    {{'L'}, MAIN_MENU_LOAD_GAME},
        {{'c'}, MAIN_MENU_CREDITS},      {{'e'}, MAIN_MENU_EXIT},
        {{'E'}, MAIN_MENU_EXIT},         {{27}, MAIN_MENU_EXIT},
        {{'d'}, MAIN_MENU_SELFRUN},      {{'D'}, MAIN_MENU_SELFRUN},
        {{18}, MAIN_MENU_RECORD},
        // A button being pressed gives its press code first: only the release chooses.
        {{1111, 'l'}, MAIN_MENU_LOAD_GAME},
        // Keys of no button do nothing; gamma keys neither.
        {{'x', '+', '-', 'n'}, MAIN_MENU_NEW_GAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes.front());
        EXPECT_EQ(choose([&](InputScript& s) { s.codes(c.codes); }), c.choice);
    }
}

TEST_F(MainMenuLoop, ShiftTurnsTheCreditsButtonIntoQuotes)
{
    int choice = choose([&](InputScript& s) {
        s.then([&] {
            sys.input().key_down(SDL_SCANCODE_LSHIFT);
            sys.input().key_tap(SDL_SCANCODE_C);
        }).idle().idle().idle();
    });
    EXPECT_EQ(choice, MAIN_MENU_QUOTES);
    sys.input().key_up(SDL_SCANCODE_LSHIFT);
    sys.step();
    EXPECT_EQ(choose([&](InputScript& s) { s.then([&] { sys.input().key_tap(SDL_SCANCODE_C); }).idle().idle().idle(); }),
              MAIN_MENU_CREDITS);
}

TEST_F(MainMenuLoop, QuitRequestsThreeLeavesAndTwoIsCleared)
{
    EXPECT_EQ(choose([](InputScript& s) { s.then([] { game_user_wants_to_quit = 3; }); }), MAIN_MENU_EXIT);
    game_user_wants_to_quit = 0;
    int seen = -1;
    int choice = choose([&](InputScript& s) {
        s.then([] { game_user_wants_to_quit = 2; }).idle().then([&] { seen = game_user_wants_to_quit; }).code('n');
    });
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(choice, MAIN_MENU_NEW_GAME);
}

// The two minutes count from entering the menu: a gamma key a second before the end does not put it off.
TEST_F(MainMenuLoop, IdleTimeOutCountsFromEntry)
{
    EXPECT_EQ(main_menu_get_timeout(), 2u);
    uint32_t entered = sys.input().now();
    int choice = choose([&](InputScript& s) {
        s.then([&] {
            sys.input().advance(119000);
            VXW_add_input_buffer('+');
        });
        idle(s, 90);
    });
    EXPECT_EQ(choice, MAIN_MENU_TIMEOUT);
    uint32_t waited = sys.input().now() - entered;
    EXPECT_GE(waited, 120000u);
    EXPECT_LT(waited, 121000u);

    main_menu_set_timeout(1);
    EXPECT_EQ(main_menu_get_timeout(), 1u);
    entered = sys.input().now();
    EXPECT_EQ(choose([&](InputScript& s) {
        s.then([&] { sys.input().advance(59990); });
        idle(s, 5);
    }), MAIN_MENU_TIMEOUT);
    EXPECT_LT(sys.input().now() - entered, 60100u);
    main_menu_set_timeout(2);
}


TEST(MainMenu, RecordingNamesStayPlainAndShort)
{
    for (const char* name : {"demo1", "A", "run_2-b", "ABCDEFGH"}) {
        EXPECT_TRUE(main_recording_name_is_plain(name)) << name;
    }
    for (const char* name : {"", "ABCDEFGHI", "..", "../x", "a/b", "a\\b", "c:x", "a.vcr", "a b", "@host"}) {
        EXPECT_FALSE(main_recording_name_is_plain(name)) << name;
    }
}

} // namespace
