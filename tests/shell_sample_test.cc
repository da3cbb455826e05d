// The game screen's shell on the sample data set's map: the interface bar with the player's numbers and
// hands, the message monitor, a floating text, the game cursor and its modes, clicks and edge scrolling,
// driven through the input layer's event and clock seams.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "game/rules/critter.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/stat.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/shell/text_object.h"
#include "game/sound/moviefx.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/obj_render.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "platform.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/input_driver.h"
#include "support/kept_game.h"
#include "support/interface_art.h"
#include "support/sample_copy.h"
#include "support/sample_world.h"
#include "support/scratch.h"

namespace drovane::test {
namespace {

std::vector<std::string> clicks;

const GmouseActions recorder = {
    nullptr, nullptr, nullptr,
    [](Object*, Object* target) { clicks.push_back("talk:" + std::to_string(target->id)); return 0; },
    [](Object*, Object* target) { clicks.push_back("loot:" + std::to_string(target->id)); return 0; },
    nullptr, nullptr, nullptr, nullptr, nullptr,
    [](Object*, Object* target) { clicks.push_back("look:" + std::to_string(target->id)); return 0; },
    nullptr, nullptr, nullptr, nullptr,
};

class SampleShell : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(KeptGame::enter()); }
    static void TearDownTestSuite() { KeptGame::leave(); }
    ScopedCwd cwd{KeptGame::path()};
    InputDriver input;
    char arg0[8] = "drovane";
    char* argv[1] = {arg0};

    void SetUp() override
    {
        clicks.clear();
        win_set_system_error_box([](const char*) {});
        if (KeptGame::up()) {
            input.set_time(KeptGame::clock);
        }
        // Start-up's palette fade waits on the clock itself.
        input.set_tick_step(1);
        ASSERT_EQ(KeptGame::start(argv), 0);
        input.set_tick_step(0);
        // Start-up may have brought the game mouse up already.
    gmouse_init();
    ASSERT_NE(gmouse_get_cursor(), -1);
        // The start map: the house, its door and chest, the guard and the raider.
        char name[] = "s13ent.map";
        ASSERT_EQ(map_load(name), 0);
        // Play starts as the game loop starts it: the map's background work and the game mouse on.
        map_enable_bk_processes();
        gmouse_enable();
        // The map module runs the game mouse's background process; registered once.
        remove_bk_process(gmouse_bk_process);
        add_bk_process(gmouse_bk_process);
        gmouse_set_actions(&recorder);
    }
    void TearDown() override
    {
        gmouse_set_actions(nullptr);
        win_set_system_error_box(nullptr);
        // The next test's clock starts a minute after this one's stopped.
        KeptGame::clock = input.now() + 60000;
    }
    int step()
    {
        return input.step();
    }
    void move(int x, int y)
    {
        mouse_set_position(x, y);
        step();
    }
    static Object* guard()
    {
        for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
            if (object->id == WORLD_GUARD_ID) {
                return object;
            }
        }
        return nullptr;
    }
};

TEST_F(SampleShell, BarShowsThePlayersNumbersUnderTheMap)
{
    ASSERT_FALSE(intface_is_hidden());
    Rect rect;
    ASSERT_EQ(win_get_rect(interfaceWindow, &rect), 0);
    EXPECT_EQ(rect.top, 380);
    int color_set = -1;
    int hp = critter_get_hits(obj_dude);
    char want[16];
    std::snprintf(want, sizeof(want), "%c%03d", hp < 0 ? '-' : '+', hp < 0 ? -hp : hp);
    EXPECT_EQ(interface_counter_text(intface_buffer(), 40, &color_set), want);
    int ac = stat_level(obj_dude, STAT_ARMOR_CLASS);
    std::snprintf(want, sizeof(want), "+%03d", ac);
    EXPECT_EQ(interface_counter_text(intface_buffer(), 75, &color_set), want);
    intface_update_move_points(4);
    EXPECT_EQ(intface_buffer()[16 * 640 + 316 + 9 * 3 + 2], BAR_GREEN_LIGHT);
    EXPECT_NE(intface_buffer()[16 * 640 + 316 + 9 * 4 + 2], BAR_GREEN_LIGHT);
    // The player's empty hands: the unarmed attack, on the released blank of the item button.
    EXPECT_EQ(intface_hand(0)->primaryHitMode, 4);
    EXPECT_EQ(intface_item_button_image(false)[40 * 188 + 100], 18);

    // The monitor takes a message in the interface font and scrolls back through it.
    display_print("You see the town.");
    display_print("A guard.");
    EXPECT_EQ(std::string(display_line(display_start() - 1)), "\x95" "A guard.");
    display_scroll_up(0, 0);
    EXPECT_EQ(display_current(), display_start() - 1);
}

TEST_F(SampleShell, GuardsWordsFloatOverHimAndTheCursorActsOnHim)
{
    Object* man = guard();
    ASSERT_NE(man, nullptr);
    Rect rect;
    ASSERT_EQ(text_object_create(man, "Halt! Who goes there, stranger of the sample town?", 101, 36, -1, &rect), 0);
    TextObject* text = text_object_at(text_object_count() - 1);
    ASSERT_NE(text, nullptr);
    int sx = 0;
    int sy = 0;
    ASSERT_EQ(tile_coord(man->tile, &sx, &sy, man->elevation), 0);
    EXPECT_GE(text->linesCount, 2);
    EXPECT_LE(rect.right - rect.left + 1, 200);
    if (rect.bottom == sy - 61) {
        EXPECT_EQ(rect.left, sx + 16 - (rect.right - rect.left + 1) / 2);
    }

    // Over the map the game pointer shows with the world cursor; the right button turns move mode into
    // command mode.
    Rect bounds;
    obj_bound(man, &bounds);
    int x = (bounds.left + bounds.right) / 2;
    int y = (bounds.top + bounds.bottom) / 2;
    move(x, y);
    EXPECT_EQ(gmouse_get_cursor(), 0);
    EXPECT_TRUE(gmouse_3d_is_on());
    EXPECT_EQ(gmouse_3d_get_mode(), 0);
    gmouse_handle_event(x, y, MOUSE_EVENT_RIGHT_BUTTON_DOWN);
    EXPECT_EQ(gmouse_3d_get_mode(), 1);
    // Resting on him names him once in the monitor (by looking at him).
    input.advance(300);
    step();
    input.advance(300);
    step();
    EXPECT_EQ(clicks, std::vector<std::string>{"look:" + std::to_string(WORLD_GUARD_ID)});
    clicks.clear();
    gmouse_handle_event(x, y, MOUSE_EVENT_LEFT_BUTTON_UP);
    std::string want = (obj_action_can_talk_to(man) ? "talk:" : "loot:") + std::to_string(WORLD_GUARD_ID);
    EXPECT_EQ(clicks, std::vector<std::string>{want});

    // Over the bar the arrow shows and the world cursor hides.
    move(300, 430);
    EXPECT_EQ(gmouse_get_cursor(), 1);
    EXPECT_FALSE(gmouse_3d_is_on());
    // The left edge scrolls the view, or shows that it cannot.
    input.advance(1000);
    move(0, 200);
    EXPECT_TRUE(gmouse_get_cursor() == 11 || gmouse_get_cursor() == 19) << gmouse_get_cursor();
}

// The remains a long-dead critter leaves lie flat on the ground, where the world cursor moves too. Every pixel
// of their bones picks them; resting on them names them in command mode, and in move mode, the mode each map
// starts in, shows only the move's cost, as it does over anything.
TEST_F(SampleShell, RestingOnRemainsNamesThemInCommandMode)
{
    constexpr int REMAINS_ID = 7001;
    // Made as entering a map makes them: in the place of the body, which goes.
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->id == WORLD_RAIDER_ID) {
            ASSERT_EQ(obj_erase_object(object, nullptr), 0);
            break;
        }
    }
    Object* remains = nullptr;
    ASSERT_EQ(obj_pid_new(&remains, 0x5000004), 0);
    remains->id = REMAINS_ID;
    ASSERT_EQ(obj_move_to_tile(remains, WORLD_RAIDER_TILE, obj_dude->elevation, nullptr), 0);
    ASSERT_EQ(obj_set_frame(remains, 3, nullptr), 0);
    tile_refresh_display();
    Rect bounds;
    obj_bound(remains, &bounds);

    gmouse_3d_set_mode(1);
    int bones = 0;
    int picked = 0;
    int x = -1;
    int y = -1;
    for (int py = bounds.top; py <= bounds.bottom; py++) {
        for (int px = bounds.left; px <= bounds.right; px++) {
            if (obj_intersects_with(remains, px, py) == 0) {
                continue;
            }
            move(px, py);
            bones++;
            picked += object_under_mouse(-1, true, obj_dude->elevation) == remains ? 1 : 0;
            if (x == -1) {
                x = px;
                y = py;
            }
        }
    }
    EXPECT_GT(bones, 100);
    EXPECT_EQ(picked, bones);

    static std::vector<std::string> said;
    struct Case {
        int mode;
        std::vector<std::string> looks;
    };
    const Case cases[] = {
        {0, {}},
        {1, {"look:" + std::to_string(REMAINS_ID)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        clicks.clear();
        move(x + 40, y + 40);
        gmouse_3d_set_mode(c.mode);
        move(x, y);
        input.advance(300);
        step();
        input.advance(300);
        step();
        EXPECT_EQ(clicks, c.looks);
    }
    // What the look prints: the name from the misc prototypes' messages.
    said.clear();
    display_set_print_hook([](const char* text) { said.emplace_back(text); });
    obj_look_at(obj_dude, remains);
    display_set_print_hook(nullptr);
    EXPECT_EQ(said, std::vector<std::string>{"You see: Remains."});
    gmouse_3d_set_mode(0);
    obj_erase_object(remains, nullptr);
}

} // namespace
} // namespace drovane::test
