// Steps and looks shared by the play-throughs of a screen's end: where the program stands (the menu, the map, a
// screen over it, the tower), the hands' ways from the menu into a game and out again, and a save and a load
// to start from.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/shell/display.h"
#include "game/shell/game_main.h"
#include "game/shell/loadsave.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/win.h"
#include "support/input_driver.h"
#include "support/playthrough.h"
#include "support/playthru_hands.h"
#include "support/playthru_input.h"
#include "support/pointer_click.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"
#include "support/scratch.h"

namespace drovane::test {

// The main menu reads input.
inline bool menu_reads()
{
    return in_main_menu && main_menu_is_shown();
}

inline bool in_start_map()
{
    return obj_dude != nullptr && std::strcmp(map_data.name, "S13ENT.MAP") == 0;
}

// The width of the top window at the middle of the screen.
inline int top_width()
{
    return win_width(win_get_top_win(320, 240));
}

// The width of the top window where the boxes over the save screen stand.
inline int box_width()
{
    return win_width(win_get_top_win(180, 140));
}

// The world map's screen is the top window.
inline bool world_map_up()
{
    int window = win_get_top_win(320, 240);
    return obj_dude != nullptr && window != -1 && window != display_win && win_width(window) == 640;
}

// Nothing stands over the map: the top window at the middle of the view and at the skill panel's place (the
// lower right, above the interface bar) is the map's own.
inline bool map_alone()
{
    return obj_dude != nullptr && win_get_top_win(320, 240) == display_win
        && win_get_top_win(600, 360) == display_win;
}

// In the tower: its map, or a saved game's copy of it.
inline bool in_tower()
{
    return obj_dude != nullptr && std::strncmp(map_data.name, "TOWER.", 6) == 0;
}

// From the menu to the start map: a new game with the first character.
inline Hands& new_game(Hands& hands)
{
    return hands.until(menu_reads).passes(5).tap(SDL_SCANCODE_N)
        .until([] { return !in_main_menu && top_width() == 640 && !main_menu_is_shown(); })
        .passes(20).tap(SDL_SCANCODE_T)
        .until(in_start_map).passes(40);
}

// From the map back to the menu by the quit box, and out of the program.
inline Hands& leave(Hands& hands)
{
    return hands.ctrl_tap(SDL_SCANCODE_Q).passes(20).tap(SDL_SCANCODE_Y)
        .until(menu_reads).passes(5).tap(SDL_SCANCODE_ESCAPE);
}

// The left button as the platform gives it: its state and its event, the press counted as the `clicks`th quick
// click at that place.
inline Hands::Step left_button(Playthrough& play, bool down, int clicks)
{
    return [&play, down, clicks] {
        play.input().mouse_left_event(down, clicks);
        return true;
    };
}

// Where the button that gives `code` in the topmost window is hit; false while there is none.
inline std::function<bool(int*, int*)> button_point(int code)
{
    return [code](int* x, int* y) {
        int button = button_of_code(code);
        return button != -1 && button_hit_point(button, x, y);
    };
}

// The games the monitor says were loaded and saved since count_loads_and_saves.
inline int loads = 0;
inline int saves = 0;
inline void count_loads_and_saves()
{
    loads = 0;
    saves = 0;
    display_set_print_hook([](const char* text) {
        loads += std::strcmp(text, "Game loaded.") == 0 ? 1 : 0;
        saves += std::strcmp(text, "Game saved.") == 0 ? 1 : 0;
    });
}

// A load as long as a real machine's with a bigger game: the clock jumps while the slot is read, so the hand-over
// after the load comes well past the double-click time of the click that started it. Null: loads as they are.
// The clock a slow load moves on.
inline InputDriver* slow_load_clock = nullptr;

inline void slow_loads(InputDriver* clock)
{
    slow_load_clock = clock;
    static const LoadSaveTestHooks hooks = {nullptr, [] { slow_load_clock->advance(1500); }};
    loadsave_set_test_hooks(clock != nullptr ? &hooks : nullptr);
}

// From a new game into the tower by its grid, and the game saved there from the save screen (the first slot,
// its description accepted), the player standing at the entrance by the lift.
inline Hands& saved_in_tower(Hands& hands)
{
    return new_game(hands)
        .point_to([](int* x, int* y) {
            playthru_hex_point(sample::SAMPLE_TOWER_GRID, WORLD_ENTRANCE, x, y);
            return true;
        })
        .passes(2).click()
        .until(in_tower).until(map_alone).passes(40)
        .tap(SDL_SCANCODE_F4)
        .until([] { return top_width() == 640; }).passes(10).tap(SDL_SCANCODE_RETURN)
        .until([] { return box_width() != 640; }).passes(5).tap(SDL_SCANCODE_RETURN)
        .until([] { return saves == 1; })
        .until(map_alone).passes(20);
}

// Where the pointer chooses the first slot of the load screen's list.
inline bool first_slot_point(int* x, int* y)
{
    *x = 110;
    *y = 95;
    return true;
}

// The hex above the tower's entrance, clear to walk to.
constexpr int kTowerStep = sample::SAMPLE_TOWER_ENTRANCE - 200;
// A click on the hex above the entrance, and where the player is once he has walked there.
inline Hands& click_tower_step(Hands& hands, int* tile_after)
{
    return hands
        .point_to([](int* x, int* y) {
            playthru_hex_point(kTowerStep, sample::SAMPLE_TOWER_ENTRANCE, x, y);
            return true;
        })
        .passes(2).click()
        .until([] { return obj_dude->tile == kTowerStep; }).passes(10)
        .then([tile_after] {
            *tile_after = obj_dude->tile;
            return true;
        });
}

// What each input pass of a run left, by the pass's count, as a test looks at it.
using PassLooks = std::map<uint32_t, std::vector<int>>;

// A recording made by the program's own recorder, replayed in a fresh program on the sample set: what `look` saw
// after each pass, with `each_pass` run first.
inline PassLooks replay_looks(const std::vector<uint8_t>& recording, const std::function<std::vector<int>()>& look,
                              const std::function<void()>& each_pass = {})
{
    PassLooks looks;
    Playthrough replayed;
    if (!replayed.built() || !write_file(replayed.dir().join("data/mine.vcr"), recording)) {
        ADD_FAILURE() << "no replay";
        return looks;
    }
    replayed.replay("mine.vcr");
    replayed.observe([&] {
        if (each_pass) {
            each_pass();
        }
        if (obj_dude != nullptr) {
            looks[vcr_counter] = look();
        }
    });
    EXPECT_EQ(replayed.run(20000), 0);
    return looks;
}

// A replay equals its live run: every pass both drew (a pass that waited for nothing leaves none) ends alike, and
// nearly all the live run's passes are compared. A replay counts from the start record it replays, so its pass n
// is the recorder's pass n + 1.
inline void expect_replay_alike(const PassLooks& live, const PassLooks& replay, const char* what)
{
    ASSERT_GT(live.size(), 100u);
    size_t compared = 0;
    for (const auto& [pass, seen] : live) {
        auto replayed = replay.find(pass - 1);
        if (replayed == replay.end()) {
            continue;
        }
        compared++;
        ASSERT_EQ(replayed->second, seen) << "the recorder's pass " << pass << " (" << what << ")";
    }
    EXPECT_GT(compared, live.size() * 9 / 10);
}

} // namespace drovane::test
