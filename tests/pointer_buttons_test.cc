// Every button of every screen clicked by the pointer as a player clicks it: the pointer moved onto the button
// by relative motion, a press and a release through the input driver. Each screen is opened as the game opens
// it, and at its first input passes every button of its windows that answers with a code is clicked; the codes
// the clicks give are kept from the screen, so that one screen state serves all its buttons. A button covered
// by another window, drawn away from its rectangle or given a mask that misses it gives the wrong code or none.
// Buttons that run callbacks are clicked with their effects in the screens' own tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/rules/combat.h"
#include "game/base/game_shared.h"
#include "game/screens/automap.h"
#include "game/screens/devivaru.h"
#include "game/screens/editor.h"
#include "game/screens/gdialog.h"
#include "game/screens/gdialog_local.h"
#include "game/screens/inventry_local.h"
#include "game/screens/worldmap.h"
#include "game/screens/editor_local.h"
#include "game/screens/elevator.h"
#include "game/screens/inventry.h"
#include "game/screens/wristal.h"
#include "game/scripts/scripts.h"
#include "game/shell/dbox.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/intface.h"
#include "game/shell/loadsave.h"
#include "game/shell/options.h"
#include "game/shell/select.h"
#include "game/world/object.h"
#include "plib/vxw/input.h"
#include "plib/vxw/button.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/win.h"
#include "support/input_script.h"
#include "support/pointer_click.h"
#include "support/sample_world.h"
#include "support/shell_game.h"
#include "support/worldmap_game.h"

using namespace drovane;
using namespace drovane::test;

namespace {

struct Probed {
    size_t buttons = 0;
    std::string failures;
};

// Opens a screen with a script that, once its windows are up, clicks every button of the windows it added and
// then leaves it by Escape (queued on every later pass). `before` are the windows shown before it opened.
Probed probe_screen(InputDriver& driver, const std::function<void()>& open, int settle = 2,
                    const std::function<void(InputScript&)>& reach = nullptr,
                    const std::function<void(InputScript&)>& leave = nullptr, bool own_windows = true)
{
    Probed probed;
    // The windows of what lies under the screen: shown before it opened, or, for a screen reached from
    // another, shown once that one was up.
    std::vector<int> under = own_windows ? shown_windows() : std::vector<int>{};
    {
        InputScript script(driver);
        if (reach) {
            if (own_windows) {
                script.idle().then([&] { under = shown_windows(); });
            }
            reach(script);
        }
        for (int i = 0; i < settle; i++) {
            script.idle();
        }
        script.then([&] {
            // The screen's own windows, down to the first modal one (nothing below a modal window is clicked).
            std::vector<int> own;
            for (int win : shown_windows()) {
                if (std::find(under.begin(), under.end(), win) != under.end()) {
                    continue;
                }
                own.push_back(win);
                Window* w = VXW_find(win);
                if (w != nullptr && (w->flags & WIN_MODAL) != 0) {
                    break;
                }
            }
            std::vector<ButtonProbe> probes = probe_buttons(driver, own);
            probed.buttons = probes.size();
            probed.failures = probe_failures(probes);
        });
        if (leave) {
            leave(script);
        }
        open();
    }
    flush_input_buffer();
    game_user_wants_to_quit = 0;
    return probed;
}

struct Screen {
    const char* name;
    std::function<void()> open;
    // Steps that reach the screen from the one opened (a window of a screen), or none.
    std::function<void(InputScript&)> reach = nullptr;
    // Steps that close it where Escape does not.
    std::function<void(InputScript&)> leave = nullptr;
    // False for a screen drawn in windows that outlive it (the world map's): every window shown is clicked.
    bool own_windows = true;
};

// Ends a screen at the end of its pass, as the game loop's quit request does.
void quit_request(InputScript& s)
{
    s.then([] { game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU; });
}

void check(InputDriver& driver, const Screen& screen)
{
    SCOPED_TRACE(screen.name);
    Probed probed = probe_screen(driver, screen.open, 2, screen.reach, screen.leave, screen.own_windows);
    EXPECT_GT(probed.buttons, 0u) << "the screen has buttons to click";
    EXPECT_EQ(probed.failures, "");
}

Object* world_object(int sid)
{
    Script* script = nullptr;
    return scr_ptr(sid, &script) == 0 ? obj_from_handle(script->owner) : nullptr;
}

class PointerButtons : public SampleMapGame {};

TEST_F(PointerButtons, EveryCodedButtonOfEachScreenAnswersAClick)
{
    static int map = 0;
    static int elevation = 0;
    static int tile = 0;
    const Screen screens[] = {
        {"options", [] { do_options(); }},
        {"preferences", [] { do_options(); }, [](InputScript& s) { s.idle().code('p').idle(); }},
        {"save", [] { SaveGame(1); }},
        {"load", [] { LoadGame(1); }},
        {"inventory", [] { handle_inventory(); }},
        {"loot", [] { loot_container(obj_dude, world_object(WORLD_CHEST_SID)); }},
        {"use on", [] { use_inventory_on(world_object(WORLD_GUARD_SID)); }},
        {"timer window", [] { inven_set_timer(nullptr); }},
        {"wrist computer", [] { wristal(0); }},
        {"rest page", [] { wristal(1); }},
        {"automap", [] { automap(true, false); }},
        {"skill panel", [] { devivaru_select(); }},
        {"character screen", [] { editor_design(false); }},
        {"editor", [] { editor_design(true); }},
        {"editor's file window", [] { editor_design(true); }, [](InputScript& s) { s.idle().code(EDITOR_OPTIONS).idle(); }},
        {"editor's save picker", [] { editor_design(true); },
         [](InputScript& s) { s.idle().code(EDITOR_OPTIONS).idle().code('s').idle(); }},
        {"editor's name window", [] { editor_design(true); }, [](InputScript& s) { s.idle().code(EDITOR_NAME).idle(); }},
        {"editor's age window", [] { editor_design(true); }, [](InputScript& s) { s.idle().code(EDITOR_AGE).idle(); }},
        {"editor's sex window", [] { editor_design(true); }, [](InputScript& s) { s.idle().code(EDITOR_GENDER).idle(); }},
        {"elevator", [] { elevation = 0; map = 15; elevator_select(0, &map, &elevation, &tile); }},
        {"message box", [] {
             const char* lines[] = {"A LINE"};
             dialog_out("TITLE", lines, 1, 169, 117, 1, nullptr, 2, 0x10);
         }},
    };
    for (const Screen& screen : screens) {
        check(driver, screen);
    }
}

// The barter screen's lists, tables, arrows and its panel's offer and talk buttons (the conversation's own
// buttons run callbacks: their clicks are in the dialogue screen's tests).
TEST_F(PointerButtons, EveryCodedButtonOfTheBarterScreenAnswersAClick)
{
    auto guard = [] { gdialog_enter(world_object(WORLD_GUARD_SID), 1); };
    const Screen screens[] = {
        {"barter", guard,
         [](InputScript& s) {
             s.wait_for([] { return gReplyWin != -1; }).code('1');
             s.wait_for([] { return i_wid != -1 && inven_window_mode == INVENTORY_WINDOW_TYPE_TRADE; });
         },
         quit_request},
    };
    for (const Screen& screen : screens) {
        check(driver, screen);
    }
}

// The main menu and the character selection, before any game.
TEST_F(ShellGame, EveryCodedButtonOfTheMainMenuAndTheSelectionAnswersAClick)
{
    const Screen screens[] = {
        {"main menu", [] {
             main_menu_create();
             main_menu_show(false);
             main_menu_loop();
             main_menu_destroy();
         }},
        {"selection", [] { select_character(); }},
    };
    for (const Screen& screen : screens) {
        check(driver, screen);
    }
}

// The world map and the town map it opens with the home town's button.
TEST_F(WorldMapGame, EveryCodedButtonOfTheWorldMapAndTheTownMapAnswersAClick)
{
    auto world = [] { world_map(WorldMapContext{0, 0, 0}); };
    const Screen screens[] = {
        {"world map", world, nullptr, quit_request},
        {"town map", world, [](InputScript& s) { pointer_click_at(s, 508 + 7, 61 + 7); }, quit_request, false},
    };
    for (const Screen& screen : screens) {
        check(driver, screen);
    }
}

// The interface bar is clicked from the map, with no screen's loop around it.
TEST_F(PointerButtons, EveryCodedButtonOfTheInterfaceBarAnswersAClick)
{
    std::vector<ButtonProbe> probes = probe_buttons(driver, {interfaceWindow});
    EXPECT_GT(probes.size(), 4u);
    EXPECT_EQ(probe_failures(probes), "");
    flush_input_buffer();
}

} // namespace
