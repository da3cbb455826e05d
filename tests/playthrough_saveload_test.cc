// The play-through's saving leg: a new game on the sample map, a quick save through its screen, the game goes
// on and is left for the main menu, the menu's load screen loads the slot, and the world is the one saved. Then
// new games after a loaded game was left: each starts as the first did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/shell/display.h"
#include "game/base/game_shared.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/shell/gmouse_local.h"
#include "game/shell/loadsave.h"
#include "game/shell/text_object.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/vxw/vcr.h"
#include "support/playthrough.h"
#include "support/playthru_input.h"
#include "support/sample_world.h"
#include "support/world_state.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int16_t KEY_N = 17;
constexpr int16_t KEY_T = 23;
constexpr int16_t KEY_Y = 28;
constexpr int16_t KEY_Q = 20;
constexpr int16_t KEY_L = 15;
constexpr int16_t KEY_RETURN = 40;
constexpr int16_t KEY_F6 = 63;
constexpr int16_t KEY_RIGHT = 79;

std::string at_save;
std::string at_load;
int saves = 0;
int loads = 0;
std::vector<std::string> monitor;

TEST(PlaythroughSaveLoad, SaveGoOnQuitToTheMenuAndLoadGivesTheWorldAsSaved)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.key(30, KEY_N).key(80, KEY_T)     // a new game with the first character
        .key(140, KEY_F6)                  // quick save: its screen, the first slot
        .key(160, KEY_RETURN)              // Done: the description box
        .key(180, KEY_RETURN)              // accepted as it is
        .key(220, KEY_RIGHT)               // the game goes on: the view moves
        .key(240, KEY_Q, true).key(250, KEY_Y)   // back to the menu
        .key(300, KEY_L)                   // the menu's load screen
        .key(330, KEY_RETURN)              // the first slot
        .key(380, KEY_Q, true).key(390, KEY_Y)
        .key(440, Playthrough::KEY_ESCAPE);
    at_save.clear();
    at_load.clear();
    saves = 0;
    loads = 0;
    monitor.clear();
    display_set_print_hook([](const char* text) {
        monitor.push_back(text);
        if (std::strcmp(text, "Game saved.") == 0) {
            saves++;
            at_save = world_state_digest();
        } else if (std::strcmp(text, "Game loaded.") == 0) {
            loads++;
            at_load = world_state_digest();
        }
    });
    bool moved_after_save = false;
    play.observe([&] {
        if (saves == 1 && loads == 0 && obj_dude != nullptr && map_data.name[0] != '\0'
            && game_user_wants_to_quit == 0 && world_state_digest() != at_save) {
            moved_after_save = true;
        }
    });
    EXPECT_EQ(play.run(), 0);
    display_set_print_hook(nullptr);
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(moved_after_save);
    EXPECT_FALSE(at_save.empty());
    EXPECT_EQ(at_load, at_save);
    // The save itself reports the saved game, and the quick-save key then says it was a quick save.
    auto saved = std::find(monitor.begin(), monitor.end(), "Game saved.");
    ASSERT_NE(saved, monitor.end());
    ASSERT_NE(saved + 1, monitor.end());
    EXPECT_EQ(saved[1], "Quick save done.");
}

// ---- new games after a loaded game ----

// How a new game started: the guard's greeting, and the sword by the entrance taken by the pointer.
struct NewGameSeen {
    std::vector<std::string> greetings;  // what floated over the guard as the game began
    int texts_shown = -1;                // floating texts on the map once it is shown
    bool action_pointer = false;         // command mode, the pointer resting on the sword: its action image
    int swords_carried = -1;             // after the click on the sword
    int swords_left = -1;
};

struct NewGames {
    std::vector<uint32_t> starts;
    std::vector<NewGameSeen> seen;
};
NewGames* new_games = nullptr;

// The passes of a new game from 'n' in the main menu: 't' takes the first character, then command mode, the
// pointer onto the sword, a rest there and a click.
constexpr uint32_t kTake = 50;
constexpr uint32_t kShown = kTake + 10;
constexpr uint32_t kCommand = kTake + 15;
constexpr uint32_t kOnSword = kTake + 25;
constexpr uint32_t kRested = kTake + 50;
constexpr uint32_t kClick = kTake + 60;
constexpr uint32_t kTaken = kTake + 200;

int note_greeting(Object* object, const char* text, int font, int color, int outline_color, Rect* rect);

const TextObjectTestHooks* greeting_hooks()
{
    static const TextObjectTestHooks hooks = {note_greeting, nullptr};
    return &hooks;
}

// The game whose start the pass falls in, or -1.
int new_game_at(uint32_t pass)
{
    for (size_t i = 0; new_games != nullptr && i < new_games->starts.size(); i++) {
        if (pass >= new_games->starts[i] && pass <= new_games->starts[i] + kTaken) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int note_greeting(Object* object, const char* text, int font, int color, int outline_color, Rect* rect)
{
    int game = new_game_at(vcr_counter);
    if (game != -1 && object != nullptr && object->id == WORLD_GUARD_ID && text != nullptr) {
        new_games->seen[game].greetings.push_back(text);
    }
    text_object_set_test_hooks(nullptr);
    int result = text_object_create(object, text, font, color, outline_color, rect);
    text_object_set_test_hooks(greeting_hooks());
    return result;
}

int count_swords(bool carried)
{
    int n = 0;
    if (carried) {
        for (int i = 0; i < obj_dude->inventory.length; i++) {
            n += obj_dude->inventory.items[i].item->pid == WORLD_LAMP_PID ? obj_dude->inventory.items[i].quantity : 0;
        }
        return n;
    }
    for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
        n += object->pid == WORLD_LAMP_PID ? 1 : 0;
    }
    return n;
}

// A first new game that takes the sword and is saved, left for the menu, loaded from it and left again; then a
// second and a third new game. Each new world is the sample's fresh one: the guard greets the player as the map
// opens, and the sword lies by the entrance for the pointer to take.
TEST(PlaythroughSaveLoad, NewGamesAfterALoadedGameStartLikeTheFirst)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    int sword_x = 0;
    int sword_y = 0;
    playthru_hex_point(WORLD_LAMP_TILE, WORLD_ENTRANCE, &sword_x, &sword_y);
    sword_y -= 5;
    NewGames games;
    auto new_game = [&](uint32_t at) {
        games.starts.push_back(at);
        play.key(at, KEY_N).key(at + kTake, KEY_T);
        play.plan().point(at + kCommand - 2, 320, 240).click(at + kCommand, true);
        play.plan().point(at + kOnSword, sword_x, sword_y).click(at + kClick);
    };
    new_game(30);
    play.key(330, KEY_F6).key(350, KEY_RETURN).key(370, KEY_RETURN)   // saved with the sword carried
        .key(430, KEY_Q, true).key(440, KEY_Y)
        .key(490, KEY_L).key(520, KEY_RETURN)                          // loaded from the menu
        .key(600, KEY_Q, true).key(610, KEY_Y);                        // and left
    new_game(660);
    play.key(960, KEY_Q, true).key(970, KEY_Y);
    new_game(1010);
    play.key(1310, KEY_Q, true).key(1320, KEY_Y).key(1370, Playthrough::KEY_ESCAPE);
    games.seen.resize(games.starts.size());

    int loads_seen = 0;
    play.observe([&] {
        int game = new_game_at(vcr_counter);
        if (obj_dude == nullptr || game_user_wants_to_quit != 0) {
            return;
        }
        loads_seen += std::strncmp(map_data.name, "S13ENT.SAV", 10) == 0 && vcr_counter == 580 ? 1 : 0;
        if (game == -1 || std::strcmp(map_data.name, "S13ENT.MAP") != 0) {
            return;
        }
        NewGameSeen& seen = games.seen[game];
        uint32_t pass = vcr_counter - games.starts[game];
        if (pass == kShown) {
            seen.texts_shown = text_object_count();
        }
        if (pass == kRested) {
            seen.action_pointer = gmouse_3d_get_mode() == 1 && obj_mouse_flat != nullptr
                && obj_mouse_flat->fid == gmouse_art(282);
        }
        if (pass == kTaken) {
            seen.swords_carried = count_swords(true);
            seen.swords_left = count_swords(false);
        }
    });
    new_games = &games;
    text_object_set_test_hooks(greeting_hooks());
    EXPECT_EQ(play.run(), 0);
    text_object_set_test_hooks(nullptr);
    new_games = nullptr;
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_EQ(loads_seen, 1) << "the saved game was loaded";

    ASSERT_EQ(games.seen.size(), 3u);
    const NewGameSeen& first = games.seen[0];
    ASSERT_EQ(first.greetings.size(), 1u);
    EXPECT_EQ(first.greetings[0].rfind("Welcome, ", 0), 0u) << first.greetings[0];
    for (size_t i = 0; i < games.seen.size(); i++) {
        const NewGameSeen& seen = games.seen[i];
        SCOPED_TRACE("new game " + std::to_string(i + 1));
        EXPECT_EQ(seen.greetings, first.greetings);
        EXPECT_EQ(seen.texts_shown, 1) << "the greeting floats once the map shows";
        EXPECT_TRUE(seen.action_pointer);
        EXPECT_EQ(seen.swords_carried, 1);
        EXPECT_EQ(seen.swords_left, 0);
    }
}

} // namespace
