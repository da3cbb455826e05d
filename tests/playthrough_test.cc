// The whole program headless on the sample data set, driven by a replayed input recording: the main menu,
// a new game through the character selection into the sample map, quit back to the menu and leave.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/select.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/color/color.h"
#include "plib/vxw/win.h"
#include "support/playthrough.h"
#include "support/sample_world.h"
#include "support/shell_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int16_t KEY_N = 17;
constexpr int16_t KEY_T = 23;
constexpr int16_t KEY_Q = 20;
constexpr int16_t KEY_RIGHT = 79;
constexpr int16_t KEY_LEFT = 80;

// Pixels of the palette index inside the rectangle of a 640-wide buffer.
int count_color(const unsigned char* buffer, int left, int top, int right, int bottom, int color)
{
    int n = 0;
    for (int y = top; y <= bottom; y++) {
        for (int x = left; x <= right; x++) {
            n += buffer[y * 640 + x] == color ? 1 : 0;
        }
    }
    return n;
}

struct MenuLook {
    bool seen = false;
    int plate = -1;
    int version_pixels = 0;
    int line_pixels = 0;
    int label_pixels[MAIN_MENU_BUTTON_COUNT] = {};
};

TEST(Playthrough, MenuNewGameIntoTheSampleMapQuitAndLeave)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.key(30, KEY_N)               // main menu: new game
        .key(50, KEY_RIGHT)           // selection: the second character
        .key(60, KEY_LEFT)            // and back to the first
        .key(80, KEY_T)               // take it
        .key(130, KEY_RIGHT)          // in the map: scroll the view right
        .key(160, KEY_Q, true)        // Ctrl-Q (no box to answer yet: the quit goes through)
        .key(220, Playthrough::KEY_ESCAPE);  // the menu again: leave

    MenuLook menu;
    int menus_shown = 0;
    bool menu_was_shown = false;
    std::vector<std::string> characters;
    bool in_map = false;
    int map_tile = -1;
    std::string map_player;
    int globals = -1;
    int global_five = -1;
    int first_centre = -1;
    int last_centre = -1;
    bool left_map = false;
    play.observe([&] {
        bool shown = main_menu_is_shown();
        if (shown && !menu_was_shown) {
            menus_shown++;
        }
        menu_was_shown = shown;
        if (shown && !menu.seen) {
            menu.seen = true;
            const unsigned char* buffer = win_get_buf(main_menu_window());
            menu.plate = buffer[250 * 640 + 420];
            menu.version_pixels = count_color(buffer, 480, 456, 615, 475, colorTable[0x52D4]);
            menu.line_pixels = count_color(buffer, 15, 456, 200, 475, colorTable[0x52D4]);
            for (int i = 0; i < MAIN_MENU_BUTTON_COUNT; i++) {
                menu.label_pixels[i] = count_color(buffer, 460, 44 + 41 * i, 580, 70 + 41 * i, colorTable[0x5263]);
            }
        }
        if (obj_dude != nullptr && map_data.name[0] == '\0') {
            std::string name = object_name(obj_dude);
            if (characters.empty() || characters.back() != name) {
                characters.push_back(name);
            }
        }
        if (!in_map && obj_dude != nullptr && std::strcmp(map_data.name, "S13ENT.MAP") == 0) {
            in_map = true;
            map_tile = obj_dude->tile;
            map_player = object_name(obj_dude);
            globals = num_game_global_vars;
            global_five = game_get_global_var(5);
            first_centre = tile_center_tile;
        }
        left_map = left_map || game_user_wants_to_quit == 2;
        if (in_map && !left_map) {
            last_centre = tile_center_tile;
        }
    });

    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();

    // The menu: its picture, the line and the version text under it, a label beside every button.
    EXPECT_TRUE(menu.seen);
    EXPECT_EQ(menu.plate, 11);  // the plate behind the buttons
    EXPECT_GT(menu.version_pixels, 20);
    EXPECT_GT(menu.line_pixels, 20);
    for (int i = 0; i < MAIN_MENU_BUTTON_COUNT; i++) {
        EXPECT_GT(menu.label_pixels[i], 10) << i;
    }
    // Shown at the start and again after the game.
    EXPECT_EQ(menus_shown, 2);

    // The selection showed the first row, the second, the first again; the game started with it.
    std::vector<std::string> expected = {SHELL_PREMADES[0].name, SHELL_PREMADES[1].name, SHELL_PREMADES[0].name};
    std::string seen;
    for (const std::string& name : characters) {
        seen += name + " ";
    }
    ASSERT_GE(characters.size(), expected.size()) << seen;
    EXPECT_EQ(std::vector<std::string>(characters.end() - 3, characters.end()), expected);
    EXPECT_TRUE(in_map);
    EXPECT_EQ(map_tile, WORLD_ENTRANCE);
    EXPECT_EQ(map_player, SHELL_PREMADES[0].name);
    // The right arrow moved the view.
    EXPECT_NE(first_centre, -1);
    EXPECT_NE(last_centre, first_centre);
    // The global variable file was read at start-up: 620 values, variable i holding i % 7.
    EXPECT_EQ(globals, 620);
    EXPECT_EQ(global_five, 5);
}

} // namespace
