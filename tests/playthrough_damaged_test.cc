// The whole program on the sample data set with one game file damaged at a time: what the player meets says
// so in a box naming the file (or the save slot), and the program goes on from the main menu.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/game_main.h"
#include "game/world/map.h"
#include "game/shell/display.h"
#include "plib/color/color.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/win.h"
#include "support/box_text.h"
#include "support/item_writer.h"
#include "support/pixel_count.h"
#include "support/playthrough.h"
#include "support/playthru_input.h"
#include "support/proto_writer.h"
#include "support/sample_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Watches a run for the box with `text`: closes it with Escape once seen, notes whether the main menu came back
// after it, and leaves the program from there.
struct BoxWatch {
    const char* text;
    bool seen = false;
    bool menu_after = false;
    bool map_loaded = false;

    void look()
    {
        map_loaded = map_loaded || map_data.name[0] != '\0';
        if (!seen) {
            int window = win_get_top_win(320, 240);
            if (window != -1 && win_width(window) < 640
                && box_shows(window, text, colorTable[0x7E48])) {
                seen = true;
                VXW_add_input_buffer(KEY_CODE_ESCAPE);
            }
        } else if (in_main_menu && !menu_after) {
            menu_after = true;
            VXW_add_input_buffer(KEY_CODE_ESCAPE);
        }
    }
};

// A start map that does not load: the box names it, no game starts on an empty map, and the menu comes back.
TEST(PlaythroughDamaged, AStartMapThatFailsIsNamedAndTheMenuComesBack)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    ASSERT_TRUE(write_file(play.dir().join("data/MAPS/S13ENT.MAP"), std::vector<uint8_t>(64, 0)));
    play.key(30, REC_KEY_N).key(80, REC_KEY_T);
    BoxWatch watch{"Could not load S13ENT.MAP!"};
    play.observe([&] { watch.look(); });
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_TRUE(watch.seen);
    EXPECT_TRUE(watch.menu_after);
    EXPECT_FALSE(watch.map_loaded);
    EXPECT_FALSE(std::filesystem::exists(play.dir().join("data/SAVEGAME")));
}

// The sword lying on the start map, its prototype damaged in its item type (a weapon's 3 read as 0x1003): no kind
// of item, so refused as a damaged file is, and the start map that holds it is named in the box.
TEST(PlaythroughDamaged, AStartMapWithAnItemOfNoKindIsNamedAndTheMenuComesBack)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    ProtoFile sword = weapon_proto(WORLD_LAMP_PID, WeaponSpec{});
    sword.item_type = 0x1003;
    ASSERT_TRUE(write_file(play.dir().join("data/proto/items/sword.pro"), proto_bytes(sword)));
    play.key(30, REC_KEY_N).key(80, REC_KEY_T);
    BoxWatch watch{"Could not load S13ENT.MAP!"};
    play.observe([&] { watch.look(); });
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_TRUE(watch.seen);
    EXPECT_TRUE(watch.menu_after);
    EXPECT_FALSE(watch.map_loaded);
}

// The demo's character file damaged: the demo says it could not load the file, as the selection screen does,
// rather than playing on a character of built-in defaults; the menu comes back.
TEST(PlaythroughDamaged, ADemoWhoseCharacterFailsSaysSoAndDoesNotPlay)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    ASSERT_TRUE(write_file(play.dir().join("data/PREMADE/COMBAT.GCD"), std::vector<uint8_t>(40, 0xFF)));
    bool asked = false;
    BoxWatch watch{"Could not load COMBAT.GCD!"};
    play.observe([&] {
        // The menu's demo key, once the recorded input (none here) has ended and the menu waits.
        if (!asked && in_main_menu) {
            asked = true;
            VXW_add_input_buffer('d');
            return;
        }
        watch.look();
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_TRUE(watch.seen);
    EXPECT_TRUE(watch.menu_after);
    EXPECT_FALSE(watch.map_loaded);
}

// A game saved, the menu again, and the slot's map copy gone: chosen on the menu's load screen, the slot is
// refused with a box naming it, the screen stays for another choice, and leaving it brings the menu back with
// no game started.
TEST(PlaythroughDamaged, ASlotRefusedFromTheMenuKeepsItsLoadScreen)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.key(30, REC_KEY_N).key(80, REC_KEY_T)     // a new game with the first character
        .key(140, REC_KEY_F6)                  // quick save: its screen, the first slot
        .key(160, REC_KEY_RETURN)              // Done: the description box
        .key(180, REC_KEY_RETURN)              // accepted as it is
        .key(240, REC_KEY_Q, true).key(250, REC_KEY_Y)   // back to the menu
        .key(300, REC_KEY_L)                   // the menu's load screen
        .key(330, REC_KEY_RETURN);             // the first slot
    const std::string copy = play.dir().join("data/SAVEGAME/SLOT01/S13ENT.SAV");
    bool removed = false;
    bool box_seen = false;
    bool screen_after_box = false;
    bool menu_after = false;
    static int loads = 0;
    loads = 0;
    display_set_print_hook([](const char* text) { loads += std::strcmp(text, "Game loaded.") == 0 ? 1 : 0; });
    play.observe([&] {
        if (!removed) {
            if (in_main_menu && std::filesystem::exists(copy)) {
                removed = std::filesystem::remove(copy);
            }
            return;
        }
        int window = win_get_top_win(320, 240);
        if (!box_seen) {
            if (window != -1 && win_width(window) < 640
                && box_shows(window, "The game could not be loaded.", colorTable[0x7E48])
                && box_shows(window, "LOAD 01", colorTable[0x7E48])) {
                box_seen = true;
                VXW_add_input_buffer(KEY_CODE_ESCAPE);
            }
        } else if (!screen_after_box && !menu_after) {
            // The load screen again, its first slot lit.
            if (window != -1 && win_width(window) == 640
                && count_color(win_get_buf(window), 640, 55, 87, 285, 107, colorTable[0x7FEB]) > 20) {
                screen_after_box = true;
                VXW_add_input_buffer(KEY_CODE_ESCAPE);
            } else if (in_main_menu) {
                menu_after = true;
                VXW_add_input_buffer(KEY_CODE_ESCAPE);
            }
        } else if (in_main_menu && !menu_after) {
            menu_after = true;
            VXW_add_input_buffer(KEY_CODE_ESCAPE);
        }
    });
    EXPECT_EQ(play.run(), 0);
    display_set_print_hook(nullptr);
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_TRUE(removed);
    EXPECT_TRUE(box_seen);
    EXPECT_TRUE(screen_after_box);
    EXPECT_TRUE(menu_after);
    EXPECT_EQ(loads, 0);
}

} // namespace
