// A player's quick second press at the end of a screen, in the whole program on the sample data set: the key or
// click that ends a screen is given again at once, live through the platform's event pump, or while the next
// screen fades in; and a button held from the map into the world map is let go there. None of it may act on
// the screen that follows: the program stays at the menu, a box's next box stays open, the map opens no menu nor
// the screen just left, and the party does not set out.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/base/game_time.h"
#include "game/screens/gdialog_local.h"
#include "game/screens/worldmap_data.h"
#include "game/scripts/scripts.h"
#include "game/shell/display.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "int/movie.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/playthrough.h"
#include "support/playthru_input.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"
#include "support/shell_sample.h"

using namespace drovane;
using namespace drovane::test;
using namespace drovane::sample;

namespace {

constexpr int kScanC = SDL_SCANCODE_C;
constexpr int kScanI = SDL_SCANCODE_I;
constexpr int kScanO = SDL_SCANCODE_O;
constexpr int kScanS = SDL_SCANCODE_S;

// The player's hands: steps run from the program's waits (every frame and every step of a fade), each as soon
// as the one before is done; a step that is not done yet is tried again at the next wait.
class Hands {
public:
    using Step = std::function<bool()>;
    explicit Hands(Playthrough& play) : input_(play.input()) {}

    Hands& then(Step step)
    {
        steps_.push_back(std::move(step));
        return *this;
    }
    Hands& until(std::function<bool()> condition) { return then(std::move(condition)); }
    // A key pressed and let go, taken by the next pump.
    Hands& tap(int scancode)
    {
        return then([this, scancode] {
            input_.key_tap(scancode);
            return true;
        });
    }
    Hands& ctrl_tap(int scancode)
    {
        return then([this, scancode] {
            input_.key_down(SDL_SCANCODE_LCTRL);
            input_.key_tap(scancode);
            input_.key_up(SDL_SCANCODE_LCTRL);
            return true;
        });
    }
    // Until the program has made `count` more input passes: one pass is the read of what was given before.
    Hands& passes(uint32_t count)
    {
        auto from = std::make_shared<int64_t>(-1);
        return then([from, count] {
            if (*from == -1) {
                *from = vcr_counter;
            }
            return vcr_counter >= *from + count;
        });
    }
    // The pointer moved onto (x, y) by relative motion.
    Hands& point(int x, int y)
    {
        return then([this, x, y] {
            int mx = 0;
            int my = 0;
            mouse_get_position(&mx, &my);
            if (mx == x && my == y) {
                return true;
            }
            input_.mouse_move(x - mx, y - my);
            return false;
        });
    }
    Hands& left(bool down)
    {
        return then([this, down] {
            input_.mouse_left(down);
            return true;
        });
    }

    void tick()
    {
        if (vcr_status() != VCR_STATE_RECORDING) {
            return;
        }
        while (index_ < steps_.size() && steps_[index_]()) {
            index_++;
        }
    }
    bool done() const { return index_ == steps_.size(); }
    size_t at() const { return index_; }

private:
    InputDriver& input_;
    std::vector<Step> steps_;
    size_t index_ = 0;
};

// The main menu reads input.
bool menu_reads()
{
    return in_main_menu && main_menu_is_shown();
}

// The menu's window is up and fading in: the player cannot use it yet.
bool menu_fading_in()
{
    const Window* window = main_menu_window() != -1 ? VXW_find(main_menu_window()) : nullptr;
    return window != nullptr && (window->flags & WIN_HIDDEN) == 0 && !main_menu_is_shown();
}

bool in_start_map()
{
    return obj_dude != nullptr && std::strcmp(map_data.name, "S13ENT.MAP") == 0;
}

int top_width()
{
    return win_width(win_get_top_win(320, 240));
}

// The width of the top window where the boxes over the save screen stand.
int box_width()
{
    return win_width(win_get_top_win(180, 140));
}

// The world map's screen is the top window.
bool world_map_up()
{
    int window = win_get_top_win(320, 240);
    return obj_dude != nullptr && window != -1 && window != display_win && win_width(window) == 640;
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
};

// Credits and the intro movie started from the menu, ended by Escape and a second Escape: the menu that comes
// back stays up until an Escape given once it reads input ends the program.
TEST(PlaythroughHandover, ASecondEscapeAfterCreditsOrAMovieLeavesTheMenuUp)
{
    const MenuCase cases[] = {
        {"credits, at once", kScanC, false, Second::AtOnce},
        {"credits, as the menu fades in", kScanC, false, Second::MenuFadesIn},
        {"intro, at once", kScanI, true, Second::AtOnce},
        {"intro, as the menu fades in", kScanI, true, Second::MenuFadesIn},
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
        EXPECT_TRUE(menu_stayed) << "the program left at step " << hands.at();
        EXPECT_TRUE(hands.done());
    }
}

// From the menu to the start map: a new game with the first character.
Hands& new_game(Hands& hands)
{
    return hands.until(menu_reads).passes(5).tap(SDL_SCANCODE_N)
        .until([] { return !in_main_menu && top_width() == 640 && !main_menu_is_shown(); })
        .passes(20).tap(SDL_SCANCODE_T)
        .until(in_start_map).passes(40);
}

// From the map back to the menu by the quit box, and out of the program.
Hands& leave(Hands& hands)
{
    return hands.ctrl_tap(SDL_SCANCODE_Q).passes(20).tap(SDL_SCANCODE_Y)
        .until(menu_reads).passes(5).tap(SDL_SCANCODE_ESCAPE);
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

// Nothing stands over the map: the top window at the middle of the view and at the skill panel's place (the
// lower right, above the interface bar) is the map's own.
bool map_alone()
{
    return obj_dude != nullptr && win_get_top_win(320, 240) == display_win
        && win_get_top_win(600, 360) == display_win;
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

} // namespace
