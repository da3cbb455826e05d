// The game screen's shell on the sample data set's map: the interface bar with the player's numbers and
// hands, the message monitor, a floating text, the game cursor and its modes, clicks and edge scrolling,
// driven through the input layer's event and clock seams.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/rules/combat.h"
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

// The player aims at the raider as a player does, by the crosshair drawn on the map: the pointer is moved until
// the crosshair shown after the rest, with the chance beside it, has its centre on a point of the raider's body,
// and the click there shoots at him.
TEST_F(SampleShell, TheCrosshairsCentreAimsTheShot)
{
    static std::vector<std::string> shots;
    shots.clear();
    static GmouseActions shooting;
    shooting = recorder;
    shooting.attack = [](Object* target) {
        shots.push_back("attack:" + std::to_string(target->id));
        return 0;
    };
    gmouse_set_actions(&shooting);
    Object* raider = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        raider = object->id == WORLD_RAIDER_ID ? object : raider;
    }
    ASSERT_NE(raider, nullptr);
    // The aim: the point of his body nearest the middle of his picture.
    Rect body;
    obj_bound(raider, &body);
    int tx = -1;
    int ty = -1;
    for (int py = body.top; py <= body.bottom; py++) {
        for (int px = body.left; px <= body.right; px++) {
            int mx = (body.left + body.right) / 2;
            int my = (body.top + body.bottom) / 2;
            bool nearer = tx == -1 || std::abs(px - mx) + std::abs(py - my) < std::abs(tx - mx) + std::abs(ty - my);
            if (obj_intersects_with(raider, px, py) != 0 && nearer) {
                tx = px;
                ty = py;
            }
        }
    }
    ASSERT_NE(tx, -1);
    // The crosshair's colour, at the middle of its own picture.
    CacheEntry* key = nullptr;
    int cw = 0;
    int ch = 0;
    unsigned char* cross = art_lock(art_id(OBJ_TYPE_INTERFACE, 251, 0, 0, 0), &key, &cw, &ch);
    ASSERT_NE(cross, nullptr);
    const unsigned char ink = cross[(ch / 2) * cw + cw / 2];
    art_ptr_unlock(key);
    // The columns and rows of the world cursor's picture that the crosshair's bars fill: the span of those with
    // the most of its ink.
    auto bars = [&](int* left, int* right, int* top, int* bottom) {
        unsigned char* buf = win_get_buf(display_win);
        int width = win_width(display_win);
        Rect r;
        obj_bound(obj_mouse_flat, &r);
        std::vector<int> columns(640, 0);
        std::vector<int> rows(380, 0);
        for (int py = std::max(r.top, 0); py <= std::min(r.bottom, 379); py++) {
            for (int px = std::max(r.left, 0); px <= std::min(r.right, 639); px++) {
                if (buf[py * width + px] == ink) {
                    columns[px]++;
                    rows[py]++;
                }
            }
        }
        int most_column = *std::max_element(columns.begin(), columns.end());
        int most_row = *std::max_element(rows.begin(), rows.end());
        *left = *right = *top = *bottom = -1;
        for (int i = 0; i < 640; i++) {
            if (columns[i] >= most_column - 1 && most_column >= ch / 2) {
                *left = *left == -1 ? i : *left;
                *right = i;
            }
        }
        for (int i = 0; i < 380; i++) {
            if (rows[i] >= most_row - 1 && most_row >= cw / 2) {
                *top = *top == -1 ? i : *top;
                *bottom = i;
            }
        }
    };
    const auto was = combat_state;
    combat_state = COMBAT_STATE_RUNNING;
    gmouse_3d_set_mode(2);
    int x = tx;
    int y = ty;
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int tries = 0; tries < 3; tries++) {
        move(x + 60, y + 60);
        move(x, y);
        input.advance(300);
        step();
        ASSERT_EQ(obj_mouse_flat->fid, art_id(OBJ_TYPE_INTERFACE, 284, 0, 0, 0)) << "the chance to hit shows";
        bars(&left, &right, &top, &bottom);
        ASSERT_NE(left, -1);
        ASSERT_NE(top, -1);
        if (tx >= left && tx <= right && ty >= top && ty <= bottom) {
            break;
        }
        // Not yet on the aim: the pointer goes by what the crosshair is off.
        x += tx - (left + right) / 2;
        y += ty - (top + bottom) / 2;
    }
    EXPECT_TRUE(tx >= left && tx <= right && ty >= top && ty <= bottom) << "the crosshair never came onto the aim";
    EXPECT_TRUE(x >= left && x <= right && y >= top && y <= bottom)
        << "the pointer at (" << x << ", " << y << ") is off the crosshair's centre " << left << ".." << right << ", "
        << top << ".." << bottom;
    gmouse_handle_event(x, y, MOUSE_EVENT_LEFT_BUTTON_UP);
    EXPECT_EQ(shots, std::vector<std::string>{"attack:" + std::to_string(WORLD_RAIDER_ID)});
    gmouse_3d_set_mode(0);
    combat_state = was;
}

} // namespace
} // namespace drovane::test
