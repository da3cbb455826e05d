// A player's quick second press at the end of a screen, in the whole program on the sample data set: the key or
// click that ends a screen is given again at once, live through the platform's event pump, while the next
// screen fades in, or a moment later as a double click or a hurried key is; and a button held from the map into
// the world map or through a quick load is let go there. None of it may act on the screen that follows: the
// program stays at the menu, a box's next box stays open, the map opens no menu nor the screen just left, and
// the player and the party do not set out. A later press, another key, and a held Shift go through.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/base/game_time.h"
#include "game/rules/combat.h"
#include "game/world/art.h"
#include "game/screens/gdialog_local.h"
#include "game/screens/worldmap_data.h"
#include "game/scripts/scripts.h"
#include "game/shell/display.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/loadsave.h"
#include "game/sound/gmovie.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "int/movie.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/playthrough.h"
#include "support/handover_steps.h"
#include "support/playthru_hands.h"
#include "support/pointer_click.h"
#include "support/playthru_input.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"
#include "support/scratch.h"
#include "support/shell_sample.h"

using namespace drovane;
using namespace drovane::test;
using namespace drovane::sample;

namespace {

constexpr int kScanC = SDL_SCANCODE_C;
constexpr int kScanI = SDL_SCANCODE_I;
constexpr int kScanO = SDL_SCANCODE_O;
constexpr int kScanS = SDL_SCANCODE_S;

// The menu's window is up and fading in: the player cannot use it yet.
bool menu_fading_in()
{
    const Window* window = main_menu_window() != -1 ? VXW_find(main_menu_window()) : nullptr;
    return window != nullptr && (window->flags & WIN_HIDDEN) == 0 && !main_menu_is_shown();
}

enum class Second {
    AtOnce,       // the first wait after the screen read the first press
    MenuFadesIn,  // while the main menu fades back in
};

struct MenuCase {
    const char* what;
    int opener;    // the menu's key that starts the screen
    bool movie;    // the screen is a movie: the Escape comes once it plays
    Second second;
    bool stays;    // the second Escape is within the double-click time of the first: the menu stays
};

// Credits and the intro movie started from the menu, ended by Escape and a second Escape: the menu that comes
// back stays up until an Escape given once it reads input ends the program. Credits close slowly: their menu
// fades in past the double-click time, and an Escape given then is the menu's and ends the program.
TEST(PlaythroughHandover, ASecondEscapeAfterCreditsOrAMovieLeavesTheMenuUp)
{
    const MenuCase cases[] = {
        {"credits, at once", kScanC, false, Second::AtOnce, true},
        {"credits, as the menu fades in", kScanC, false, Second::MenuFadesIn, false},
        {"intro, at once", kScanI, true, Second::AtOnce, true},
        {"intro, as the menu fades in", kScanI, true, Second::MenuFadesIn, true},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.what);
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.record("hands.vcr", InputPlan().bytes());
        Hands hands(play);
        bool menu_stayed = false;
        hands.until(menu_reads).passes(5).tap(c.opener).until([] { return !main_menu_is_shown(); });
        if (c.movie) {
            hands.until(moviePlaying).passes(1);
        } else {
            hands.passes(20);
        }
        hands.tap(SDL_SCANCODE_ESCAPE);
        if (c.second == Second::AtOnce) {
            hands.passes(1);
        } else {
            hands.until(menu_fading_in);
        }
        hands.tap(SDL_SCANCODE_ESCAPE)
            .until(menu_reads)
            .passes(40)
            .then([&] {
                menu_stayed = menu_reads();
                return true;
            })
            .tap(SDL_SCANCODE_ESCAPE);
        play.observe([&] { hands.tick(); });
        EXPECT_EQ(play.run(20000), 0);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        if (c.stays) {
            EXPECT_TRUE(menu_stayed) << "the program left at step " << hands.at();
            EXPECT_TRUE(hands.done());
        } else {
            EXPECT_FALSE(menu_stayed) << "the second Escape was lost";
        }
    }
}

// In the map, the quit box answered no by Escape and Escape again at once: the map opens no options menu.
TEST(PlaythroughHandover, ASecondEscapeAfterTheQuitBoxOpensNoMenu)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    bool watch = false;
    bool options_opened = false;
    bool quit_box_seen = false;
    bool back_in_map = false;
    Hands hands(play);
    new_game(hands)
        .ctrl_tap(SDL_SCANCODE_Q)
        .until([&] { return quit_box_seen = top_width() == SHELL_LARGE_BOX_WIDTH; })
        .passes(5).tap(SDL_SCANCODE_ESCAPE).passes(1).tap(SDL_SCANCODE_ESCAPE)
        .then([&] { return watch = true; })
        .passes(40)
        .then([&] {
            watch = false;
            back_in_map = in_start_map() && top_width() != SHELL_LARGE_BOX_WIDTH;
            return true;
        });
    leave(hands);
    play.observe([&] {
        hands.tick();
        options_opened = options_opened || (watch && top_width() == SHELL_OPTIONS_WIDTH);
    });
    EXPECT_EQ(play.run(20000), 0);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_TRUE(quit_box_seen);
    EXPECT_FALSE(options_opened) << "the second Escape opened the options menu";
    EXPECT_TRUE(back_in_map);
}

// A game saved through the options menu's save screen (Return on the first slot, Return to accept the
// description), then saved over: the overwrite box's yes by Return and Return again at once leaves the
// description box that follows open, and the game is not saved a second time.
TEST(PlaythroughHandover, ASecondReturnAfterTheOverwriteBoxLeavesTheDescriptionOpen)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    static std::vector<std::string> monitor;
    monitor.clear();
    display_set_print_hook([](const char* text) { monitor.push_back(text); });
    auto saves = [] {
        int count = 0;
        for (const std::string& line : monitor) {
            count += line == "Game saved." ? 1 : 0;
        }
        return count;
    };
    auto save_screen = [](Hands& hands) -> Hands& {
        return hands.tap(kScanO).until([] { return top_width() == SHELL_OPTIONS_WIDTH; }).passes(5).tap(kScanS)
            .until([] { return top_width() == 640; }).passes(10).tap(SDL_SCANCODE_RETURN);
    };

    int description_width = -1;
    int width_after_second = -1;
    int saves_after_second = -1;
    Hands hands(play);
    new_game(hands);
    save_screen(hands)
        .until([&] {
            int width = box_width();
            description_width = width != 640 ? width : -1;
            return description_width != -1;
        })
        .passes(5).tap(SDL_SCANCODE_RETURN)
        .until([&] { return saves() == 1; })
        .until(in_start_map).passes(20);
    save_screen(hands)
        .until([] { return box_width() != 640; })
        .passes(5).tap(SDL_SCANCODE_RETURN).passes(1).tap(SDL_SCANCODE_RETURN)
        .passes(40)
        .then([&] {
            width_after_second = box_width();
            saves_after_second = saves();
            return true;
        })
        // The description cancelled, the save screen and the options menu left.
        .tap(SDL_SCANCODE_ESCAPE).passes(20).tap(SDL_SCANCODE_ESCAPE).passes(20).tap(SDL_SCANCODE_ESCAPE)
        .passes(20);
    leave(hands);
    play.observe([&] { hands.tick(); });
    EXPECT_EQ(play.run(40000), 0);
    display_set_print_hook(nullptr);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_NE(description_width, -1);
    EXPECT_EQ(width_after_second, description_width) << "the description box closed";
    EXPECT_EQ(saves_after_second, 1);
}

struct MapScreenCase {
    const char* what;
    int opener;  // the map's key that opens the screen
    int closer;  // the screen's key that ends it, pressed twice
};

// A screen opened from the map and ended by its key, given twice at once: the map comes back with nothing over
// it, neither the screen again (its key opens it on the map) nor the options menu (Escape's on the map).
TEST(PlaythroughHandover, AScreenEndedByAKeyGivenTwiceLeavesTheMapAlone)
{
    const MapScreenCase cases[] = {
        {"inventory, 'i'", kScanI, kScanI},
        {"inventory, Escape", kScanI, SDL_SCANCODE_ESCAPE},
        {"character editor, 'c'", kScanC, kScanC},
        {"character editor, Escape", kScanC, SDL_SCANCODE_ESCAPE},
        {"wrist computer, 'p'", SDL_SCANCODE_P, SDL_SCANCODE_P},
        {"wrist computer, Escape", SDL_SCANCODE_P, SDL_SCANCODE_ESCAPE},
        {"automap, Tab", SDL_SCANCODE_TAB, SDL_SCANCODE_TAB},
        {"automap, Escape", SDL_SCANCODE_TAB, SDL_SCANCODE_ESCAPE},
        {"skill panel, 's'", kScanS, kScanS},
        {"skill panel, Escape", kScanS, SDL_SCANCODE_ESCAPE},
    };
    for (const MapScreenCase& c : cases) {
        SCOPED_TRACE(c.what);
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.record("hands.vcr", InputPlan().bytes());
        bool opened = false;
        bool watch = false;
        bool closed = false;
        bool covered_again = false;
        bool alone_after = false;
        Hands hands(play);
        new_game(hands)
            .tap(c.opener)
            .until([&] { return opened = !map_alone(); })
            .passes(5).tap(c.closer).passes(1).tap(c.closer)
            .then([&] { return watch = true; })
            .passes(40)
            .then([&] {
                watch = false;
                alone_after = map_alone();
                return true;
            });
        leave(hands);
        play.observe([&] {
            hands.tick();
            if (watch) {
                closed = closed || map_alone();
                covered_again = covered_again || (closed && !map_alone());
            }
        });
        EXPECT_EQ(play.run(20000), 0);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        EXPECT_TRUE(opened);
        EXPECT_FALSE(covered_again) << "the second key opened a screen over the map";
        EXPECT_TRUE(alone_after);
    }
}

// The guard's conversation, asked for as a script asks for one with the player brought two hexes from him, ended
// by its goodbye option's key '3' and '3' again at once: the map does not take the second '3' as its key for a
// targeted skill.
TEST(PlaythroughHandover, ASecondKeyAfterAConversationEndsTakesNoSkill)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    bool talked = false;
    int mode_before = -1;
    int mode_after = -1;
    bool alone_after = false;
    Hands hands(play);
    new_game(hands)
        .then([] {
            Object* guard = nullptr;
            for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
                if (object->id == WORLD_GUARD_ID) {
                    guard = object;
                }
            }
            if (guard != nullptr) {
                Rect rect;
                obj_move_to_tile(obj_dude, guard->tile - 2, guard->elevation, &rect);
                scripts_request_dialog(guard);
            }
            return true;
        })
        .until([&] { return talked = gdialog_state == 1 && gdNumOptions == 3; })
        .passes(10)
        .then([&] {
            mode_before = gmouse_3d_get_mode();
            return true;
        })
        .tap(SDL_SCANCODE_3).passes(1).tap(SDL_SCANCODE_3)
        .until([] { return gdialog_state == 0; })
        .passes(40)
        .then([&] {
            mode_after = gmouse_3d_get_mode();
            alone_after = map_alone();
            return true;
        });
    leave(hands);
    play.observe([&] { hands.tick(); });
    EXPECT_EQ(play.run(20000), 0);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_TRUE(talked);
    EXPECT_EQ(mode_after, mode_before) << "the second key chose a skill on the map";
    EXPECT_TRUE(alone_after);
}

// The map left for the world map by its exit grid with the left button held down, let go once the world map is
// up with the pointer over the world: the party stays where it stands and no time passes in a journey.
TEST(PlaythroughHandover, AButtonHeldIntoTheWorldMapSetsOffNoJourney)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    int grid_x = 0;
    int grid_y = 0;
    playthru_hex_point(SAMPLE_WORLD_GRID, WORLD_ENTRANCE, &grid_x, &grid_y);
    int opened_x = -1;
    int opened_y = -1;
    int opened_time = -1;
    int later_x = -1;
    int later_y = -1;
    int later_time = -1;
    Hands hands(play);
    new_game(hands)
        .point(grid_x, grid_y).passes(2).left(true).passes(2).left(false).passes(3)
        // Pressed again while the player walks to the grid, and held.
        .left(true)
        .until(world_map_up)
        .then([&] {
            opened_x = world_xpos;
            opened_y = world_ypos;
            opened_time = game_time();
            return true;
        })
        .passes(10).point(200, 200).passes(3).left(false)
        .passes(60)
        .then([&] {
            later_x = world_xpos;
            later_y = world_ypos;
            later_time = game_time();
            return true;
        });
    leave(hands);
    play.observe([&] { hands.tick(); });
    EXPECT_EQ(play.run(40000), 0);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    ASSERT_NE(opened_x, -1);
    EXPECT_EQ(later_x, opened_x);
    EXPECT_EQ(later_y, opened_y);
    EXPECT_LT(later_time - opened_time, 600) << "a journey's time passed";
}

// The hex eight rows below the start, clear to walk to, and where the pointer points at it.
constexpr int kWalkGoal = WORLD_ENTRANCE + 8 * 200;

bool walk_goal_point(int* x, int* y)
{
    playthru_hex_point(kWalkGoal, WORLD_ENTRANCE, x, y);
    return true;
}

struct DoneCase {
    const char* what;
    int opener;  // the map's key that opens the screen
    int done;    // the code of the screen's DONE button
};

// A screen's DONE double-clicked, the second click 150 ms after the first, with the map beneath the pointer (the
// automap's DONE lies over the bar's item button): the second click belongs to DONE, so the player stays where
// he stands, no combat starts and nothing covers the map.
TEST(PlaythroughHandover, ADoubleClickOnAClosingButtonLeavesTheMapAlone)
{
    const DoneCase cases[] = {
        {"inventory", kScanI, KEY_CODE_ESCAPE},
        {"automap", SDL_SCANCODE_TAB, KEY_CODE_ESCAPE},
        {"options menu", kScanO, 504},
    };
    for (const DoneCase& c : cases) {
        SCOPED_TRACE(c.what);
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.record("hands.vcr", InputPlan().bytes());
        int tile_before = -1;
        bool closed = false;
        bool moved = false;
        bool fought = false;
        bool alone_after = false;
        bool watch = false;
        Hands hands(play);
        new_game(hands)
            .tap(c.opener)
            .until([] { return !map_alone(); })
            .then([&] {
                tile_before = obj_dude->tile;
                return true;
            })
            .passes(5).point_to(button_point(c.done)).passes(2)
            .click().then([&] { return watch = true; })
            .since_mark(150).left(true).passes(2).left(false)
            .passes(60)
            .then([&] {
                alone_after = map_alone();
                watch = false;
                return true;
            });
        leave(hands);
        play.observe([&] {
            hands.tick();
            if (watch && obj_dude != nullptr) {
                closed = closed || map_alone();
                moved = moved || obj_dude->tile != tile_before;
                fought = fought || combat_running();
            }
        });
        EXPECT_EQ(play.run(20000), 0);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        EXPECT_TRUE(closed);
        EXPECT_FALSE(moved) << "the second click walked";
        EXPECT_FALSE(fought) << "the second click started combat";
        EXPECT_TRUE(alone_after);
    }
}

struct EscapeCase {
    const char* what;
    std::function<Hands&(Hands&)> open;  // from the map until the screen reads input
};

// Escape, and Escape again 150 ms later as a hurried player gives it, at the quit box, the options menu and the
// wrist computer: the second belongs to the screen that ended, so the map opens no options menu.
TEST(PlaythroughHandover, AnEscapeASecondLaterThanTheOneThatEndedAScreenOpensNoMenu)
{
    const EscapeCase cases[] = {
        {"quit box",
         [](Hands& h) -> Hands& {
             return h.ctrl_tap(SDL_SCANCODE_Q).until([] { return top_width() == SHELL_LARGE_BOX_WIDTH; });
         }},
        {"options menu",
         [](Hands& h) -> Hands& {
             return h.tap(kScanO).until([] { return top_width() == SHELL_OPTIONS_WIDTH; });
         }},
        {"wrist computer",
         [](Hands& h) -> Hands& { return h.tap(SDL_SCANCODE_P).until([] { return !map_alone(); }); }},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.record("hands.vcr", InputPlan().bytes());
        bool watch = false;
        bool closed = false;
        bool options_opened = false;
        bool alone_after = false;
        Hands hands(play);
        c.open(new_game(hands))
            .passes(5).mark().tap(SDL_SCANCODE_ESCAPE)
            .then([&] { return watch = true; })
            .since_mark(150).tap(SDL_SCANCODE_ESCAPE)
            .passes(40)
            .then([&] {
                watch = false;
                alone_after = map_alone();
                return true;
            });
        leave(hands);
        play.observe([&] {
            hands.tick();
            if (watch) {
                closed = closed || map_alone();
                options_opened = options_opened || (closed && top_width() == SHELL_OPTIONS_WIDTH);
            }
        });
        EXPECT_EQ(play.run(20000), 0);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        EXPECT_TRUE(closed);
        EXPECT_FALSE(options_opened) << "the second Escape opened the options menu";
        EXPECT_TRUE(alone_after);
    }
}

// What the player means after a screen ends goes through: a single click 0.6 s after the inventory's DONE was
// clicked walks the player, and 'c' pressed as soon as the map is back after 'i' closed the inventory opens the
// character editor.
TEST(PlaythroughHandover, AClickLaterOrAnotherKeyAtOnceAfterAScreenEndsActs)
{
    {
        SCOPED_TRACE("a click 0.6 s after DONE");
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.record("hands.vcr", InputPlan().bytes());
        int tile_before = -1;
        int tile_after = -1;
        Hands hands(play);
        new_game(hands)
            .then([&] {
                tile_before = obj_dude->tile;
                return true;
            })
            .tap(kScanI)
            .until([] { return !map_alone(); })
            .passes(5).point_to(button_point(KEY_CODE_ESCAPE)).passes(2)
            .click().until(map_alone)
            .point_to(walk_goal_point)
            .since_mark(600).left(true).passes(2).left(false)
            .passes(400)
            .then([&] {
                tile_after = obj_dude->tile;
                return true;
            });
        leave(hands);
        play.observe([&] { hands.tick(); });
        EXPECT_EQ(play.run(20000), 0);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        EXPECT_EQ(tile_before, WORLD_ENTRANCE);
        EXPECT_EQ(tile_after, kWalkGoal) << "the click did not walk";
    }
    {
        SCOPED_TRACE("'c' at once after 'i'");
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.record("hands.vcr", InputPlan().bytes());
        bool editor_opened = false;
        Hands hands(play);
        new_game(hands)
            .tap(kScanI)
            .until([] { return !map_alone(); })
            .passes(5).tap(kScanI)
            .until(map_alone).passes(1).tap(kScanC)
            .until([&] { return editor_opened = top_width() == 640; })
            .passes(10).tap(SDL_SCANCODE_ESCAPE)
            .until(map_alone).passes(20);
        leave(hands);
        play.observe([&] { hands.tick(); });
        EXPECT_EQ(play.run(20000), 0);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        EXPECT_TRUE(editor_opened);
    }
}

// Shift held down in the inventory, through 'i' that closes it, and a click on the map: the player runs.
TEST(PlaythroughHandover, AShiftHeldThroughAScreensEndStillRuns)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    std::set<int> anims;
    bool watch = false;
    Hands hands(play);
    new_game(hands)
        .tap(kScanI)
        .until([] { return !map_alone(); })
        .passes(5).key_down(SDL_SCANCODE_LSHIFT).passes(2).tap(kScanI)
        .until(map_alone).point_to(walk_goal_point).passes(2)
        .click().then([&] { return watch = true; })
        .passes(200)
        .key_up(SDL_SCANCODE_LSHIFT)
        .then([&] {
            watch = false;
            return true;
        });
    leave(hands);
    play.observe([&] {
        hands.tick();
        if (watch && obj_dude != nullptr && obj_dude->tile != WORLD_ENTRANCE) {
            anims.insert(fid_anim_code(obj_dude->fid));
        }
    });
    EXPECT_EQ(play.run(20000), 0);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    anims.erase(0);
    EXPECT_EQ(anims, std::set<int>({19})) << "the click with Shift held walked";
}

// A game quick-saved at the start, the player walked away, then the left button pressed over a hex and held
// through F7's quick load, let go once the saved game is back: the loaded player stands where he was saved.
TEST(PlaythroughHandover, AButtonHeldThroughAQuickLoadWalksNobody)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    count_loads_and_saves();
    int tile_loaded = -1;
    bool moved_after_load = false;
    bool watch = false;
    Hands hands(play);
    new_game(hands)
        // The quick save's first time shows its screen: the first slot, its description as it is.
        .tap(SDL_SCANCODE_F6)
        .until([] { return top_width() == 640; }).passes(10).tap(SDL_SCANCODE_RETURN)
        .until([] { return box_width() != 640; }).passes(5).tap(SDL_SCANCODE_RETURN)
        .until([] { return saves == 1; })
        .until(map_alone).passes(20)
        .point_to(walk_goal_point).passes(2).click()
        .until([] { return obj_dude->tile == kWalkGoal; }).passes(10)
        .point_to([](int* x, int* y) {
            playthru_hex_point(WORLD_ENTRANCE + 4 * 200, kWalkGoal, x, y);
            return true;
        })
        .passes(2).left(true).passes(2).tap(SDL_SCANCODE_F7)
        .until([] { return loads == 1; })
        .passes(5)
        .then([&] {
            tile_loaded = obj_dude->tile;
            return watch = true;
        })
        .passes(10).left(false).passes(100)
        .then([&] {
            watch = false;
            return true;
        });
    leave(hands);
    play.observe([&] {
        hands.tick();
        if (watch && obj_dude != nullptr) {
            moved_after_load = moved_after_load || obj_dude->tile != tile_loaded;
        }
    });
    EXPECT_EQ(play.run(40000), 0);
    display_set_print_hook(nullptr);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(tile_loaded, WORLD_ENTRANCE);
    EXPECT_FALSE(moved_after_load) << "the button let go after the load walked the player";
}

struct IntroCase {
    const char* what;
    bool click;  // a quick click, else Escape
};

// The intro started from the menu, ended a second into it by Escape or by a click quicker than a frame (the
// pointer is hidden while it plays): it stops there, not at its end three seconds in, and the menu comes back.
TEST(PlaythroughHandover, TheIntroFromTheMenuEndsOnEscapeOrAClickASecondIn)
{
    const IntroCase cases[] = {
        {"Escape", false},
        {"a click", true},
    };
    for (const IntroCase& c : cases) {
        SCOPED_TRACE(c.what);
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.record("hands.vcr", InputPlan().bytes());
        uint32_t started = 0;
        uint32_t ended = 0;
        Hands hands(play);
        hands.until(menu_reads).passes(5).tap(kScanI).until(moviePlaying).then([&] {
            started = play.input().now();
            return true;
        }).mark().since_mark(1000);
        if (c.click) {
            hands.quick_click();
        } else {
            hands.tap(SDL_SCANCODE_ESCAPE);
        }
        hands.until([&] {
                 if (moviePlaying()) {
                     return false;
                 }
                 ended = play.input().now();
                 return true;
             })
            .until(menu_reads).passes(5).tap(SDL_SCANCODE_ESCAPE);
        play.observe([&] { hands.tick(); });
        EXPECT_EQ(play.run(20000), 0);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        ASSERT_NE(started, 0u);
        EXPECT_LT(ended - started, 1500u) << "the intro played on";
    }
}

enum class Movie {
    Studio,     // the first movie at start-up
    Intro,      // the intro, from the menu
    SettingOut, // the movie after TAKE
};

struct MovieEscapeCase {
    const char* what;
    Movie movie;
    int second;     // the key given after the Escape that ends the movie
    uint32_t after; // ms after that Escape; 0: both come in one read
    bool acts;      // the second key reaches the next screen
};

// A movie ended by Escape and a second key, with the platform stamping each press as it takes it in, as a real
// machine does, while the movie stops, the next screen is made and fades in. A second Escape within the
// double-click time, before the hand-over, in the same read or after it, is the movie's: the menu stays up, the
// intro after the studio's movie plays on, and the map after the setting-out movie opens with nothing over it. A
// different key at once, and the same key later, reach the next screen.
TEST(PlaythroughHandover, ASecondEscapeDuringAMovieIsTheMoviesAndOtherKeysGoOn)
{
    const MovieEscapeCase cases[] = {
        {"the intro, Escape again 150 ms later", Movie::Intro, SDL_SCANCODE_ESCAPE, 150, false},
        {"the intro, Escape again 250 ms later", Movie::Intro, SDL_SCANCODE_ESCAPE, 250, false},
        {"the intro, Escape again 350 ms later", Movie::Intro, SDL_SCANCODE_ESCAPE, 350, false},
        {"the intro, Escape twice in one read", Movie::Intro, SDL_SCANCODE_ESCAPE, 0, false},
        {"the intro, Escape again 600 ms later", Movie::Intro, SDL_SCANCODE_ESCAPE, 600, true},
        {"the intro, 'n' 150 ms later", Movie::Intro, SDL_SCANCODE_N, 150, true},
        {"the studio's movie, Escape again 300 ms later", Movie::Studio, SDL_SCANCODE_ESCAPE, 300, false},
        {"the setting-out movie, Escape again 150 ms later", Movie::SettingOut, SDL_SCANCODE_ESCAPE, 150, false},
        {"the setting-out movie, Escape twice in one read", Movie::SettingOut, SDL_SCANCODE_ESCAPE, 0, false},
    };
    for (const MovieEscapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.input().stamp_when_taken_in(true);
        play.record("hands.vcr", InputPlan().bytes());
        bool right = false; // the next screen is as the case expects
        Hands hands(play);
        switch (c.movie) {
        case Movie::Studio:
            hands.until([] { return moviePlaying() && !gmovie_has_been_played(0); });
            break;
        case Movie::Intro:
            hands.until(menu_reads).passes(5).tap(kScanI).until(moviePlaying);
            break;
        case Movie::SettingOut:
            hands.until(menu_reads).passes(5).tap(SDL_SCANCODE_N)
                .until([] { return !in_main_menu && top_width() == 640 && !main_menu_is_shown(); })
                .passes(20).tap(SDL_SCANCODE_T).until(moviePlaying);
            break;
        }
        hands.passes(1);
        if (c.after == 0) {
            hands.then([&] {
                play.input().key_tap(SDL_SCANCODE_ESCAPE);
                play.input().key_tap(c.second);
                return true;
            });
        } else {
            hands.mark().tap(SDL_SCANCODE_ESCAPE).since_mark(c.after).tap(c.second);
        }
        if (c.movie == Movie::Intro && c.second == SDL_SCANCODE_ESCAPE && c.acts) {
            // The menu takes the second Escape and the program ends; nothing more is given.
        } else if (c.movie == Movie::Intro && c.acts) {
            hands.until([&] { return right = !in_main_menu && top_width() == 640 && !main_menu_is_shown(); })
                .passes(20).tap(SDL_SCANCODE_ESCAPE).until(menu_reads).passes(5).tap(SDL_SCANCODE_ESCAPE);
        } else if (c.movie == Movie::Intro) {
            hands.until(menu_reads).passes(40).then([&] {
                     right = menu_reads();
                     return true;
                 })
                .tap(SDL_SCANCODE_ESCAPE);
        } else if (c.movie == Movie::Studio) {
            hands.until([] { return moviePlaying() && gmovie_has_been_played(0); })
                .mark().since_mark(1000).then([&] {
                    right = moviePlaying(); // the intro plays on
                    return true;
                })
                .tap(SDL_SCANCODE_ESCAPE).until(menu_reads).passes(40)
                .then([&] {
                    right = right && menu_reads();
                    return true;
                })
                .tap(SDL_SCANCODE_ESCAPE);
        } else {
            hands.until(in_start_map).passes(40).then([&] {
                right = map_alone();
                return true;
            });
            leave(hands);
        }
        play.observe([&] { hands.tick(); });
        EXPECT_EQ(play.run(20000), 0);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        if (!(c.movie == Movie::Intro && c.second == SDL_SCANCODE_ESCAPE && c.acts)) {
            EXPECT_TRUE(right);
        }
    }
}

// The intro started from the menu's INTRO and skipped by a click, and a second click 160 ms later while the menu
// fades in with the pointer still on INTRO: the skipping click is let go and the second given between two reads
// of the mouse, with the platform stamping each as it takes it in. The second is the skipping click's repeat:
// the menu stays up and the intro plays once.
TEST(PlaythroughHandover, AClickAgainAsTheMenuFadesInAfterTheIntroIsTheIntros)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.input().stamp_when_taken_in(true);
    play.record("hands.vcr", InputPlan().bytes());
    int intro_starts = 0;
    bool playing = false;
    bool menu_stayed = false;
    Hands hands(play);
    hands.until(menu_reads).passes(5).point_to(button_point('i')).passes(2).counted_click(1)
        .until(moviePlaying).mark().since_mark(1000)
        .then(left_button(play, true, 1)).mark()
        .since_mark(160).then([&] {
            left_button(play, false, 1)();
            return left_button(play, true, 2)();
        })
        .since_mark(240).then(left_button(play, false, 2))
        .until(menu_reads).passes(40).then([&] {
            menu_stayed = menu_reads() && !moviePlaying();
            return true;
        })
        .tap(SDL_SCANCODE_ESCAPE);
    bool menu_seen = false; // the studio's movie at start-up is not the intro
    play.observe([&] {
        hands.tick();
        menu_seen = menu_seen || menu_reads();
        if (menu_seen && moviePlaying() && !playing) {
            intro_starts++;
        }
        playing = moviePlaying();
    });
    EXPECT_EQ(play.run(20000), 0);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_TRUE(menu_stayed);
    EXPECT_EQ(intro_starts, 1) << "the second click started the intro again";
}

// The options menu over the map, 'i' typed in the very instant of the click on its DONE (one read takes both):
// DONE closes the menu on the click, and the key, which the menu did not act on, opens the inventory on the map.
// The click given again 160 ms later is DONE's, so the player stays where he stands.
TEST(PlaythroughHandover, AKeyGivenWithTheClickThatEndsAScreenIsTheNextScreens)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.input().stamp_when_taken_in(true);
    play.record("hands.vcr", InputPlan().bytes());
    int tile_before = -1;
    bool inventory_opened = false;
    bool moved = false;
    bool watch = false;
    Hands hands(play);
    new_game(hands)
        .then([&] {
            tile_before = obj_dude->tile;
            return true;
        })
        .tap(kScanO).until([] { return top_width() == SHELL_OPTIONS_WIDTH; }).passes(5)
        .point_to(button_point(504)).passes(2)
        .then([&] {
            left_button(play, true, 1)();
            play.input().key_tap(kScanI);
            return watch = true;
        })
        .mark().passes(2).then(left_button(play, false, 1))
        .since_mark(160).then(left_button(play, true, 2)).passes(2).then(left_button(play, false, 2))
        .until([] { return top_width() != SHELL_OPTIONS_WIDTH; }).passes(60)
        .then([&] {
            inventory_opened = !map_alone();
            watch = false;
            return true;
        })
        .tap(SDL_SCANCODE_ESCAPE).until(map_alone).passes(20);
    leave(hands);
    play.observe([&] {
        hands.tick();
        if (watch && obj_dude != nullptr) {
            moved = moved || obj_dude->tile != tile_before;
        }
    });
    EXPECT_EQ(play.run(20000), 0);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_TRUE(inventory_opened) << "the key given with DONE's click was lost";
    EXPECT_FALSE(moved) << "DONE's second click walked the player";
}

// The fade in progress when a step gave its key ended after it: the key came while the screen faded in.
class FadeWatch {
public:
    bool given() const { return given_ != 0; }
    // Marks the moment a key is given, with the end of the last fade before it.
    void give(uint32_t now)
    {
        given_ = now;
        fade_before_ = palette_fade_end_time();
    }
    // The key was given before the next fade's end.
    bool within_fade() const { return given_ != 0 && palette_fade_end_time() != fade_before_
        && palette_fade_end_time() >= given_; }

private:
    uint32_t given_ = 0;
    uint32_t fade_before_ = 0;
};

// 'T' pressed as the selection screen fades in after N takes the character and starts the game; 'i' pressed
// as the start map fades in after it opens the inventory. Neither needs a second press.
TEST(PlaythroughHandover, AKeyGivenWhileTheNextScreenFadesInReachesIt)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    FadeWatch take;
    FadeWatch inventory;
    bool take_in_fade = false;
    bool inventory_in_fade = false;
    bool started = false;
    bool inventory_opened = false;
    Hands hands(play);
    hands.until(menu_reads).passes(5).tap(SDL_SCANCODE_N)
        .until([] { return !in_main_menu && top_width() == 640 && !main_menu_is_shown(); })
        .then([&] {
            take.give(play.input().now());
            return true;
        })
        .tap(SDL_SCANCODE_T)
        .then([&] { return take_in_fade = take.within_fade(); })
        .until([&] { return started = in_start_map(); })
        .then([&] {
            inventory.give(play.input().now());
            return true;
        })
        .tap(kScanI)
        .then([&] { return inventory_in_fade = inventory.within_fade(); })
        .passes(60)
        .then([&] {
            inventory_opened = !map_alone();
            return true;
        })
        .tap(SDL_SCANCODE_ESCAPE).until(map_alone).passes(20);
    leave(hands);
    play.observe([&] { hands.tick(); });
    EXPECT_EQ(play.run(20000), 0);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_TRUE(take_in_fade);
    EXPECT_TRUE(started) << "'T' given while the selection screen faded in was lost";
    EXPECT_TRUE(inventory_in_fade);
    EXPECT_TRUE(inventory_opened) << "'i' given while the map faded in was lost";
}

// The inventory's DONE clicked, then clicked on at the same place every 0.4 s, the platform counting each as the
// next quick click of one run: the first, within the double-click time, belongs to DONE; the next walks.
TEST(PlaythroughHandover, OnlyTheFirstQuickClickAfterAScreenEndsIsDropped)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    int tile_before = -1;
    bool moved_early = false;
    bool moved = false;
    bool watch = false;
    Hands hands(play);
    new_game(hands)
        .tap(kScanI)
        .until([] { return !map_alone(); })
        .then([&] {
            tile_before = obj_dude->tile;
            return true;
        })
        .passes(5).point_to(button_point(KEY_CODE_ESCAPE)).passes(2)
        .counted_click(1).then([&] { return watch = true; })
        .since_mark(400).counted_click(2)
        .since_mark(400)
        .then([&] {
            moved_early = obj_dude->tile != tile_before || combat_running();
            return true;
        })
        .counted_click(3).since_mark(400).counted_click(4)
        .passes(200)
        .then([&] {
            watch = false;
            return true;
        })
        .until([] { return !combat_running(); });
    leave(hands);
    play.observe([&] {
        hands.tick();
        if (watch && obj_dude != nullptr) {
            moved = moved || obj_dude->tile != tile_before;
        }
    });
    EXPECT_EQ(play.run(20000), 0);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_FALSE(moved_early) << "the click 0.4 s after DONE acted";
    EXPECT_TRUE(moved) << "the clicks 0.8 s and 1.2 s after DONE were dropped";
}

// The pause window stands over the map above its middle.
bool pause_up()
{
    return obj_dude != nullptr && win_get_top_win(320, 180) != display_win;
}

// The pause (Ctrl-P) ended by Escape, and Escape again 150 ms later: the second stays with the pause, so the map
// opens no options menu.
TEST(PlaythroughHandover, AnEscapeAfterThePauseEndsOpensNoMenu)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    bool paused = false;
    bool watch = false;
    bool closed = false;
    bool options_opened = false;
    bool alone_after = false;
    Hands hands(play);
    new_game(hands)
        .ctrl_tap(SDL_SCANCODE_P)
        .until([&] { return paused = pause_up(); })
        .passes(5).mark().tap(SDL_SCANCODE_ESCAPE)
        .then([&] { return watch = true; })
        .since_mark(150).tap(SDL_SCANCODE_ESCAPE)
        .passes(40)
        .then([&] {
            watch = false;
            alone_after = map_alone();
            return true;
        });
    leave(hands);
    play.observe([&] {
        hands.tick();
        if (watch) {
            closed = closed || (map_alone() && !pause_up());
            options_opened = options_opened || (closed && top_width() == SHELL_OPTIONS_WIDTH);
        }
    });
    EXPECT_EQ(play.run(20000), 0);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_TRUE(paused);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(options_opened) << "the second Escape opened the options menu";
    EXPECT_TRUE(alone_after);
}

// The inventory's DONE tapped with the pointer on it, and tapped again 150 ms later: the second tap is DONE's,
// so the player stays; a tap there a second after the first walks him.
TEST(PlaythroughHandover, ASecondTapOnDoneIsItsButATapASecondLaterActs)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.record("hands.vcr", InputPlan().bytes());
    int tile_before = -1;
    bool closed = false;
    bool moved_early = false;
    bool moved = false;
    bool watch = false;
    Hands hands(play);
    new_game(hands)
        .tap(kScanI)
        .until([] { return !map_alone(); })
        .then([&] {
            tile_before = obj_dude->tile;
            return true;
        })
        .passes(5).point_to(button_point(KEY_CODE_ESCAPE)).passes(2)
        .touch_tap().then([&] { return watch = true; })
        .since_mark(150).then([] { return true; }).touch_tap()
        .since_mark(850)
        .then([&] {
            moved_early = obj_dude->tile != tile_before || combat_running();
            return true;
        })
        .touch_tap()
        .passes(200)
        .then([&] {
            watch = false;
            return true;
        })
        .until([] { return !combat_running(); });
    leave(hands);
    play.observe([&] {
        hands.tick();
        if (watch && obj_dude != nullptr) {
            closed = closed || map_alone();
            moved = moved || obj_dude->tile != tile_before;
        }
    });
    EXPECT_EQ(play.run(20000), 0);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_TRUE(closed) << "the tap did not press DONE";
    EXPECT_FALSE(moved_early) << "the second tap acted on the map";
    EXPECT_TRUE(moved) << "the tap a second later did not walk";
}

struct LoadDoneCase {
    const char* what;
    bool options; // the load screen of the options menu's LOAD GAME, else F7's (no quick load yet)
    bool quick;   // DONE's press and release taken in by one pump, else a click over two passes
};

// A game saved in the tower from the save screen, then loaded from the load screen with its first slot clicked
// and DONE clicked once, the pointer on DONE lying over the floor past the exit grid beside the player. Each
// press is stamped as the platform takes it in and the load takes 1.5 s, so the map is back long after the
// double-click time of DONE's click: the loaded player stands where he was saved and the world map stays shut
// for the next second, and a click after that walks him.
TEST(PlaythroughHandover, TheLoadScreensDoneClickedOnceLeavesTheLoadedPlayerStill)
{
    const LoadDoneCase cases[] = {
        {"F7's screen, a click", false, false},
        {"F7's screen, a click within one pump", false, true},
        {"the options menu's LOAD GAME, a click", true, false},
    };
    for (const LoadDoneCase& c : cases) {
        SCOPED_TRACE(c.what);
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.input().stamp_when_taken_in(true);
        play.record("hands.vcr", InputPlan().bytes());
        count_loads_and_saves();
        uint32_t done_at = 0;
        uint32_t back_at = 0;
        int tile_loaded = -1;
        bool watch = false;
        bool moved = false;
        bool left_map = false;
        int tile_after_click = -1;
        Hands hands(play);
        saved_in_tower(hands)
            .then([&] {
                slow_loads(&play.input());
                return true;
            });
        if (c.options) {
            hands.tap(kScanO).until([] { return top_width() == SHELL_OPTIONS_WIDTH; }).passes(5).tap(SDL_SCANCODE_L);
        } else {
            hands.tap(SDL_SCANCODE_F7);
        }
        hands.until([] { return top_width() == 640 && button_of_code(500) != -1; }).passes(10);
        hands.move_to(first_slot_point).click().passes(20)
            .move_to(button_point(500))
            .then([&] {
                done_at = play.input().now();
                return true;
            });
        if (c.quick) {
            hands.quick_click();
        } else {
            hands.click();
        }
        hands.until([] { return loads == 1 && map_alone(); })
            .then([&] {
                back_at = play.input().now();
                tile_loaded = obj_dude->tile;
                return watch = true;
            })
            .mark().since_mark(1000)
            .then([&] {
                watch = false;
                return true;
            });
        click_tower_step(hands, &tile_after_click);
        leave(hands);
        play.observe([&] {
            hands.tick();
            if (watch && obj_dude != nullptr) {
                moved = moved || obj_dude->tile != tile_loaded;
                left_map = left_map || !in_tower() || world_map_up();
            }
        });
        EXPECT_EQ(play.run(40000), 0);
        slow_loads(nullptr);
        display_set_print_hook(nullptr);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        EXPECT_EQ(loads, 1);
        EXPECT_GT(back_at - done_at, 1500u) << "the load was not long";
        EXPECT_EQ(tile_loaded, SAMPLE_TOWER_ENTRANCE);
        EXPECT_FALSE(moved) << "DONE's click walked the loaded player";
        EXPECT_FALSE(left_map) << "DONE's click took the loaded player over the exit grid";
        EXPECT_EQ(tile_after_click, kTowerStep) << "the click after the load did not walk";
    }
}

// The same game loaded by F7's screen, then F7 again: a quick load or quick save through the screen makes F7 load
// that slot at once, so the game is loaded again with nothing more given, and the click a player gives next (on
// DONE's place, as if the screen were there) is the map's and walks. This is how DONE "walked" the player in a
// trial: the screen had not opened.
TEST(PlaythroughHandover, F7AfterALoadThroughItsScreenLoadsAtOnceAndTheNextClickIsTheMaps)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.input().stamp_when_taken_in(true);
    play.record("hands.vcr", InputPlan().bytes());
    count_loads_and_saves();
    int tile_reloaded = -1;
    int tile_after_click = -1;
    Hands hands(play);
    saved_in_tower(hands)
        .tap(SDL_SCANCODE_F7)
        .until([] { return top_width() == 640 && button_of_code(500) != -1; }).passes(10)
        .tap(SDL_SCANCODE_RETURN)
        .until([] { return loads == 1 && map_alone(); }).passes(40)
        .tap(SDL_SCANCODE_F7)
        .until([] { return loads == 2 && map_alone(); }).passes(20)
        .then([&] {
            tile_reloaded = obj_dude->tile;
            return true;
        });
    click_tower_step(hands, &tile_after_click);
    leave(hands);
    play.observe([&] { hands.tick(); });
    EXPECT_EQ(play.run(40000), 0);
    display_set_print_hook(nullptr);
    EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
    EXPECT_TRUE(hands.done()) << hands.at();
    EXPECT_EQ(loads, 2) << "F7 opened its screen again";
    EXPECT_EQ(tile_reloaded, SAMPLE_TOWER_ENTRANCE);
    EXPECT_EQ(tile_after_click, kTowerStep);
}

// A double click's second press, as a player gives it on a closing button: the first click held `gap` ms, then let
// go and given again in one read, the platform counting the second as the run's next click within its 500 ms.
Hands& double_click_here(Hands& hands, Playthrough& play, uint32_t gap)
{
    int second = gap < 500 ? 2 : 1;
    return hands.then(left_button(play, true, 1)).mark()
        .since_mark(gap).then([&play, second] {
            left_button(play, false, 1)();
            return left_button(play, true, second)();
        })
        .passes(2).then(left_button(play, false, second));
}

// What the map did after a screen closed: the player walked, or combat started.
struct Beneath {
    bool watch = false;
    int tile = -1;
    bool acted = false;

    Hands::Step start()
    {
        return [this] {
            tile = obj_dude->tile;
            acted = false;
            return watch = true;
        };
    }
    void look()
    {
        if (watch && obj_dude != nullptr) {
            acted = acted || obj_dude->tile != tile || combat_running() || !in_start_map();
        }
    }
};

constexpr uint32_t kSecondPressGaps[] = {100, 160, 300, 600};

// Combat a click started ended by Return, given every 20 passes until it is over.
Hands::Step end_combat(Playthrough& play)
{
    return [&play] {
        if (!combat_running()) {
            return true;
        }
        if (vcr_counter % 20 == 0) {
            play.input().key_tap(SDL_SCANCODE_RETURN);
        }
        return false;
    };
}

struct ClosingCase {
    const char* what;
    std::function<Hands&(Hands&)> open; // from the map until the screen reads input
    int code;                           // the closing button's code
};

// A screen over the map closed by a double click on its closing button, the click let go and given again in one
// read 100, 160 and 300 ms after the first: the second press is the screen's, so the map beneath does nothing
// (no walk, no combat). 600 ms after, it is the map's and acts there. The release and the second press come
// together, so the read that shows the release takes the press in too: it waits unread and is judged at the
// hand-over against the press the screen ended on.
TEST(PlaythroughHandover, ADoubleClickInOneReadOnAClosingButtonActsBeneathOnlyWhenSlow)
{
    const ClosingCase cases[] = {
        {"inventory's DONE",
         [](Hands& h) -> Hands& { return h.tap(kScanI).until([] { return !map_alone(); }); }, KEY_CODE_ESCAPE},
        {"options menu's DONE",
         [](Hands& h) -> Hands& { return h.tap(kScanO).until([] { return top_width() == SHELL_OPTIONS_WIDTH; }); },
         504},
        {"automap's DONE",
         [](Hands& h) -> Hands& { return h.tap(SDL_SCANCODE_TAB).until([] { return !map_alone(); }); },
         KEY_CODE_ESCAPE},
        {"save screen's CANCEL",
         [](Hands& h) -> Hands& {
             return h.tap(SDL_SCANCODE_F4).until([] { return top_width() == 640 && button_of_code(501) != -1; });
         },
         501},
        {"load screen's CANCEL",
         [](Hands& h) -> Hands& {
             return h.tap(SDL_SCANCODE_F5).until([] { return top_width() == 640 && button_of_code(501) != -1; });
         },
         501},
        {"quit box's NO",
         [](Hands& h) -> Hands& {
             return h.ctrl_tap(SDL_SCANCODE_Q).until([] { return top_width() == SHELL_LARGE_BOX_WIDTH; });
         },
         501},
    };
    for (const ClosingCase& c : cases) {
        SCOPED_TRACE(c.what);
        Playthrough play;
        ASSERT_TRUE(play.built());
        play.input().stamp_when_taken_in(true);
        play.record("hands.vcr", InputPlan().bytes());
        Beneath beneath;
        std::vector<bool> acted;
        Hands hands(play);
        new_game(hands);
        for (uint32_t gap : kSecondPressGaps) {
            c.open(hands).passes(5).move_to(button_point(c.code)).passes(2).then(beneath.start());
            double_click_here(hands, play, gap)
                .until(map_alone).passes(60)
                .then([&] {
                    acted.push_back(beneath.acted);
                    beneath.watch = false;
                    return true;
                })
                .then(end_combat(play)).until(map_alone).passes(10);
        }
        leave(hands);
        play.observe([&] {
            hands.tick();
            beneath.look();
        });
        EXPECT_EQ(play.run(40000), 0);
        EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
        EXPECT_TRUE(hands.done()) << hands.at();
        EXPECT_EQ(acted, (std::vector<bool>{false, false, false, true})) << "100, 160, 300 and 600 ms";
    }
}

// The same for the setting-out movie, skipped by a click with the pointer over the walk's goal, and for the load
// screen's DONE, which closes after a load of 1.5 s: the second press is the movie's or the screen's, or, 600 ms
// after the first, the map's, which walks the player.
TEST(PlaythroughHandover, ADoubleClickInOneReadEndingAMovieOrALoadActsBeneathOnlyWhenSlow)
{
    for (bool load : {false, true}) {
        for (uint32_t gap : kSecondPressGaps) {
            SCOPED_TRACE(std::string(load ? "load screen's DONE, " : "setting-out movie, ") + std::to_string(gap));
            Playthrough play;
            ASSERT_TRUE(play.built());
            play.input().stamp_when_taken_in(true);
            play.record("hands.vcr", InputPlan().bytes());
            count_loads_and_saves();
            Beneath beneath;
            Hands hands(play);
            if (load) {
                saved_in_tower(hands)
                    .then([&] {
                        slow_loads(&play.input());
                        return true;
                    })
                    .tap(kScanO).until([] { return top_width() == SHELL_OPTIONS_WIDTH; }).passes(5)
                    .tap(SDL_SCANCODE_L)
                    .until([] { return top_width() == 640 && button_of_code(500) != -1; }).passes(10)
                    .move_to(first_slot_point).click().passes(20)
                    .move_to(button_point(500)).then([&] {
                        beneath.tile = SAMPLE_TOWER_ENTRANCE;
                        return true;
                    });
                double_click_here(hands, play, gap)
                    .until([] { return loads == 1 && map_alone(); })
                    .then([&] { return beneath.watch = true; });
            } else {
                hands.until(menu_reads).passes(5).tap(SDL_SCANCODE_N)
                    .until([] { return !in_main_menu && top_width() == 640 && !main_menu_is_shown(); })
                    .passes(20).point_to(walk_goal_point).tap(SDL_SCANCODE_T).until(moviePlaying).passes(1)
                    .then([&] {
                        beneath.tile = WORLD_ENTRANCE;
                        return beneath.watch = true;
                    });
                double_click_here(hands, play, gap);
            }
            hands.mark().since_mark(2000).then([&] {
                beneath.watch = false;
                return true;
            });
            leave(hands);
            play.observe([&] {
                hands.tick();
                if (load) {
                    // The map the load gives back is the tower's, not the start map.
                    if (beneath.watch && obj_dude != nullptr) {
                        beneath.acted = beneath.acted || obj_dude->tile != beneath.tile || !in_tower()
                            || world_map_up();
                    }
                } else if (beneath.watch && in_start_map()) {
                    beneath.acted = beneath.acted || obj_dude->tile != beneath.tile || combat_running();
                }
            });
            EXPECT_EQ(play.run(40000), 0);
            slow_loads(nullptr);
            display_set_print_hook(nullptr);
            EXPECT_FALSE(play.overran()) << "stopped at step " << hands.at();
            EXPECT_TRUE(hands.done()) << hands.at();
            EXPECT_EQ(beneath.acted, gap > 500);
        }
    }
}

// What each input pass left: the top window's width and the player's tile at its end.
std::vector<int> screen_and_tile()
{
    return {top_width(), obj_dude->tile};
}

// A live run recorded by the program's own recorder and replayed: the options menu's DONE clicked twice 150 ms
// apart with 'i' typed with the first click (the menu closes, the inventory opens on the map), then Escape and
// Escape again 150 ms later (the inventory closes, and the second is its). The replay reads the same presses in
// the same passes: every pass ends with the same screen up and the player on the same tile.
TEST(PlaythroughHandover, AReplayReadsEveryPressInThePassTheLiveRunDid)
{
    std::vector<uint8_t> recording;
    PassLooks live_looks;
    bool inventory_opened = false;
    {
        Playthrough live;
        ASSERT_TRUE(live.built());
        live.input().stamp_when_taken_in(true);
        live.record("mine.vcr", InputPlan().bytes());
        Hands hands(live);
        new_game(hands)
            .tap(kScanO).until([] { return top_width() == SHELL_OPTIONS_WIDTH; }).passes(5)
            .point_to(button_point(504)).passes(2)
            .then([&] {
                left_button(live, true, 1)();
                live.input().key_tap(kScanI);
                return true;
            })
            .mark().passes(2).then(left_button(live, false, 1))
            .since_mark(150).then(left_button(live, true, 2)).passes(2).then(left_button(live, false, 2))
            .until([&] { return inventory_opened = !map_alone() && top_width() != SHELL_OPTIONS_WIDTH; })
            .passes(20).mark().tap(SDL_SCANCODE_ESCAPE).since_mark(150).tap(SDL_SCANCODE_ESCAPE)
            .passes(60);
        leave(hands);
        live.observe([&] {
            hands.tick();
            if (obj_dude != nullptr) {
                live_looks[vcr_counter] = screen_and_tile();
            }
        });
        EXPECT_EQ(live.run(20000), 0);
        EXPECT_TRUE(hands.done()) << hands.at();
        recording = read_file(live.dir().join("data/mine.vcr"));
    }
    EXPECT_TRUE(inventory_opened) << "the key given with DONE's click was lost";
    ASSERT_FALSE(recording.empty());

    expect_replay_alike(live_looks, replay_looks(recording, screen_and_tile), "the top window's width, the tile");
}
} // namespace
