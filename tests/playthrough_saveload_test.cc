// The play-through's saving leg: a new game on the sample map, a quick save through its screen, the game goes
// on and is left for the main menu, the menu's load screen loads the slot, and the world is the one saved.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/shell/display.h"
#include "game/base/game_shared.h"
#include "game/shell/game_main.h"
#include "game/shell/loadsave.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "support/playthrough.h"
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
    display_set_print_hook([](const char* text) {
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
}

} // namespace
