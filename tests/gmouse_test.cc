// The game mouse: pointer shapes, cursor modes, the built images, clicks over the map, the action menu, the
// hover information and edge scrolling, driven through the input layer's event and clock seams.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/shell/gconfig.h"
#include "game/shell/gmouse.h"
#include "game/shell/gmouse_local.h"
#include "game/shell/intface.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/obj_render.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/color/color.h"
#include "plib/vxw/button.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "support/art_writer.h"
#include "support/interface_art.h"
#include "support/object_free_check.h"
#include "support/object_world.h"
#include "support/shell_world.h"

namespace drovane::test {
namespace {

// What the clicks asked of the rules, in order.
struct Calls {
    std::vector<std::string> log;
    int skill_result = 0;
    int examine_result = -1;
    int select_result = 0;
    int to_hit_result = 1;
    int to_hit_percent = 73;
};
Calls calls;

std::string named(const char* what, Object* object)
{
    return std::string(what) + ":" + std::to_string(object != nullptr ? object->id : -1);
}

const GmouseActions recorder = {
    [](int ap) { calls.log.push_back("move:" + std::to_string(ap)); return 0; },
    [](int ap) { calls.log.push_back("run:" + std::to_string(ap)); return 0; },
    [](Object*, Object* item) { calls.log.push_back(named("get", item)); return 0; },
    [](Object*, Object* target) { calls.log.push_back(named("talk", target)); return 0; },
    [](Object*, Object* target) { calls.log.push_back(named("loot", target)); return 0; },
    [](Object*, Object* target) { calls.log.push_back(named("use", target)); return 0; },
    [](Object*, Object* target, Object*) { calls.log.push_back(named("use_on", target)); return 0; },
    [](Object*, Object* target, int skill) {
        calls.log.push_back(named("skill", target) + "/" + std::to_string(skill));
        return calls.skill_result;
    },
    [](int skill) { calls.log.push_back("sneak:" + std::to_string(skill)); return 0; },
    [](Object*, Object* target) { calls.log.push_back(named("examine", target)); return calls.examine_result; },
    [](Object*, Object* target) { calls.log.push_back(named("look", target)); return 0; },
    [](Object* target) { calls.log.push_back(named("attack", target)); return 0; },
    [](Object*, int* percent) { *percent = calls.to_hit_percent; return calls.to_hit_result; },
    [](Object* target) { calls.log.push_back(named("inventory", target)); },
    [] { return calls.select_result; },
};

// How many columns of text an image of the game mouse holds (the interface font here numbers each column it
// draws).
int text_columns(const GmouseImage& image)
{
    int widest = 0;
    for (int i = 0; i < image.width * image.height; i++) {
        if (image.data[i] != colorTable[0] && image.data[i] <= 250 && image.data[i] > widest) {
            widest = image.data[i];
        }
    }
    return widest;
}

class GameMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls = Calls{};
        ASSERT_TRUE(world.open());
        gmouse_set_actions(&recorder);
        add_bk_process(gmouse_bk_process);
        gmouse_reset();
        config_set_value(&game_config, "preferences", "running", 0);
    }
    void TearDown() override
    {
        remove_bk_process(gmouse_bk_process);
        gmouse_set_actions(nullptr);
        combat_state = 0;
        world.close();
    }
    InputDriver& input() { return world.map.win->input(); }
    // An object of the art type and list index on the tile; its id tells it apart in the call log.
    Object* place(int type, int index, int tile, int id)
    {
        Object* object = nullptr;
        EXPECT_EQ(obj_new(&object, art_id(type, index, 0, 0, 0), -1), 0);
        object->id = id;
        EXPECT_EQ(obj_move_to_tile(object, tile, 0, nullptr), 0);
        return object;
    }
    // The middle of the object's picture on the screen.
    static void centre(Object* object, int* x, int* y)
    {
        Rect rect;
        obj_bound(object, &rect);
        *x = (rect.left + rect.right) / 2;
        *y = (rect.top + rect.bottom) / 2;
    }
    // A point inside the object's picture box where its own pixels are clear and no other listed object
    // is drawn; false when the picture has none.
    static bool clear_point(Object* object, const std::vector<Object*>& others, int* x, int* y)
    {
        Rect rect;
        obj_bound(object, &rect);
        for (int py = rect.top; py <= rect.bottom; py++) {
            for (int px = rect.left; px <= rect.right; px++) {
                bool clear = obj_intersects_with(object, px, py) == 0;
                for (Object* other : others) {
                    clear = clear && obj_intersects_with(other, px, py) == 0;
                }
                if (clear && py < 380) {
                    *x = px;
                    *y = py;
                    return true;
                }
            }
        }
        return false;
    }
    void click_on(Object* object)
    {
        int x = 0;
        int y = 0;
        centre(object, &x, &y);
        world.map.win->move(x, y);
        gmouse_handle_event(x, y, MOUSE_EVENT_LEFT_BUTTON_UP);
    }
    ShellWorld world;
};

TEST_F(GameMouse, SameShapeIsRefusedButTheArrowAndWaitShapes)
{
    ASSERT_EQ(gmouse_set_cursor(0), 0);
    EXPECT_EQ(gmouse_set_cursor(0), -1);
    EXPECT_EQ(gmouse_get_cursor(), 0);
    EXPECT_EQ(gmouse_set_cursor(1), 0);
    EXPECT_EQ(gmouse_set_cursor(1), 0);
    EXPECT_EQ(gmouse_set_cursor(27), -1);
    EXPECT_EQ(gmouse_set_cursor(-1), -1);
    // A wait shape shows its next frame only when 1000 / fps ms have passed.
    ASSERT_EQ(gmouse_set_cursor(26), 0);
    EXPECT_EQ(gmouse_set_cursor(26), -1);
    input().advance(100);
    EXPECT_EQ(gmouse_set_cursor(26), 0);
    EXPECT_FALSE(gmouse_3d_is_on());
}

TEST_F(GameMouse, WaitShapesShareOneFrameClockAndCounter)
{
    // The four wait frames each light one quarter; the lit quarter tells the frame shown.
    auto shown = [] {
        unsigned char* buf = nullptr;
        int width = 0, length = 0, full = 0, hotx = 0, hoty = 0;
        unsigned char trans = 0;
        mouse_get_shape(&buf, &width, &length, &full, &hotx, &hoty, &trans);
        for (int frame = 0; frame < 4; frame++) {
            int x = 3 + (frame % 2) * 5;
            int y = 3 + (frame / 2) * 5;
            if (buf != nullptr && buf[y * full + x] == CURSOR_COLOR)
                return frame;
        }
        return -1;
    };
    ASSERT_EQ(gmouse_set_cursor(0), 0);
    input().advance(100);
    ASSERT_EQ(gmouse_set_cursor(26), 0);
    EXPECT_EQ(shown(), 0);
    std::vector<int> frames;
    for (int i = 0; i < 4; i++) {
        input().advance(99);
        EXPECT_EQ(gmouse_set_cursor(26), -1) << "not yet due";
        input().advance(1);
        EXPECT_EQ(gmouse_set_cursor(26), 0);
        frames.push_back(shown());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 0}));
    // The other wait shape is not due any sooner, and goes on with the next frame.
    EXPECT_EQ(gmouse_set_cursor(25), -1);
    EXPECT_EQ(gmouse_get_cursor(), 26);
    input().advance(100);
    EXPECT_EQ(gmouse_set_cursor(25), 0);
    EXPECT_EQ(shown(), 1);
    // Nor is a wait shape after the arrow.
    ASSERT_EQ(gmouse_set_cursor(1), 0);
    EXPECT_EQ(gmouse_set_cursor(26), -1);
    input().advance(100);
    EXPECT_EQ(gmouse_set_cursor(26), 0);
    EXPECT_EQ(shown(), 2);
}

TEST_F(GameMouse, RightButtonCyclesTheModesThatTheSituationAllows)
{
    struct Case {
        int start;
        bool combat;
        std::vector<int> modes;
    };
    const Case cases[] = {
        {0, false, {1, 0, 1}},
        {0, true, {1, 2, 0}},  // an empty hand fights
        {5, false, {0}},
        {4, true, {2}},
    };
    for (const Case& c : cases) {
        combat_state = c.combat ? COMBAT_STATE_RUNNING : 0;
        gmouse_3d_set_mode(c.start);
        ASSERT_EQ(gmouse_3d_get_mode(), c.start);
        std::vector<int> seen;
        for (size_t i = 0; i < c.modes.size(); i++) {
            gmouse_3d_toggle_mode();
            seen.push_back(gmouse_3d_get_mode());
        }
        EXPECT_EQ(seen, c.modes) << c.start << " " << c.combat;
        gmouse_3d_set_mode(0);
    }
    // Disabled modes refuse every change.
    gmouse_3d_disable_modes();
    gmouse_3d_toggle_mode();
    EXPECT_EQ(gmouse_3d_get_mode(), 0);
    gmouse_3d_enable_modes();
    // The flat cursor wears the mode's art.
    gmouse_3d_set_mode(2);
    EXPECT_EQ(obj_mouse_flat->fid, art_id(6, 251, 0, 0, 0));
}

TEST_F(GameMouse, MenuAndPickImagesKeepTheArrowTipUnderThePointer)
{
    const int nine[9] = {6, 3, 2, 8, 0, 6, 3, 2, 8};
    EXPECT_EQ(gmouse_3d_build_menu_frame(100, 100, nine, 9, 640, 380), -1);
    EXPECT_EQ(gmouse_3d_build_menu_frame(100, 100, nine, 0, 640, 380), -1);
    ASSERT_EQ(gmouse_3d_build_menu_frame(100, 100, nine, 5, 640, 380), 0);
    int hx = -1;
    int hy = -1;
    gmouse_3d_menu_frame_hot(&hx, &hy);
    EXPECT_EQ(hx, 0);
    EXPECT_EQ(hy, 0);
    // Near the bottom the arrow is drawn lower by y + 5 icons - maxY + 1 rows.
    ASSERT_EQ(gmouse_3d_build_menu_frame(100, 300, nine, 5, 640, 380), 0);
    gmouse_3d_menu_frame_hot(&hx, &hy);
    EXPECT_EQ(hy, 300 + 5 * ACTION_ICON_SIZE - 380 + 1);
    EXPECT_EQ(gmouse_3d_menu_current(), 0);
    EXPECT_EQ(gmouse_3d_highlight_menu_frame(-1), -1);
    EXPECT_EQ(gmouse_3d_highlight_menu_frame(5), -1);
    EXPECT_EQ(gmouse_3d_menu_current(), 0);
    EXPECT_EQ(gmouse_3d_highlight_menu_frame(4), 0);
    EXPECT_EQ(gmouse_3d_menu_current(), 4);

    // Near the right edge the pick image turns: icon first, the left arrow's tip at its right.
    ASSERT_EQ(gmouse_3d_build_pick_frame(630, 100, 3, 640, 380), 0);
    gmouse_3d_pick_frame_hot(&hx, &hy);
    EXPECT_EQ(hx, ACTION_ICON_SIZE + 12);
    ASSERT_EQ(gmouse_3d_build_pick_frame(100, 100, 3, 640, 380), 0);
    gmouse_3d_pick_frame_hot(&hx, &hy);
    EXPECT_EQ(hx, 0);
    EXPECT_EQ(gmouse_3d_build_pick_frame(100, 100, 9, 640, 380), -1);
}

TEST_F(GameMouse, MoveClicksWalkOrRunByThePreferenceAndShift)
{
    struct Case {
        int running;
        bool shift;
        bool combat;
        const char* call;
    };
    const Case cases[] = {
        {0, false, false, "move:-1"},
        {0, true, false, "run:-1"},
        {1, false, false, "run:-1"},
        {1, true, false, "move:-1"},
        // In combat the walk may spend the free move and the action points: 2 + 5.
        {0, false, true, "move:7"},
    };
    for (const Case& c : cases) {
        calls.log.clear();
        config_set_value(&game_config, "preferences", "running", c.running);
        combat_state = c.combat ? COMBAT_STATE_RUNNING : 0;
        combat_free_move = 2;
        obj_dude->data.critter.combat.ap = 5;
        if (c.shift) {
            input().key_down(SDL_SCANCODE_LSHIFT);
        }
        world.map.win->move(200, 200);
        gmouse_handle_event(200, 200, MOUSE_EVENT_LEFT_BUTTON_UP);
        if (c.shift) {
            input().key_up(SDL_SCANCODE_LSHIFT);
            world.map.win->step();
        }
        EXPECT_EQ(calls.log, std::vector<std::string>{c.call}) << c.running << c.shift << c.combat;
    }
    combat_free_move = 0;
    // Over the interface bar nothing happens.
    calls.log.clear();
    gmouse_handle_event(200, 420, MOUSE_EVENT_LEFT_BUTTON_UP);
    EXPECT_TRUE(calls.log.empty());
}

// A move click acts with the Shift held as its button went down, though Shift is let go by the time the map reads
// the release: let go with the release or in the next read it runs, pressed only once the button is down it walks.
// A replay of the clicks, whose recording holds no modifiers, does the same.
TEST_F(GameMouse, AMoveClickRunsByTheShiftHeldAsItsButtonWentDown)
{
    enum Give { SHIFT_DOWN, SHIFT_UP, DOWN, UP, PASS };
    struct Case {
        const char* what;
        std::vector<Give> given;
        const char* call;
    };
    const Case cases[] = {
        {"Shift let go in the read of the release", {SHIFT_DOWN, DOWN, PASS, UP, SHIFT_UP, PASS, PASS}, "run:-1"},
        {"Shift let go in the next read", {SHIFT_DOWN, DOWN, PASS, UP, PASS, SHIFT_UP, PASS}, "run:-1"},
        {"Shift pressed once the button is down", {DOWN, PASS, SHIFT_DOWN, PASS, UP, PASS, SHIFT_UP, PASS},
         "move:-1"},
    };
    // A pass of the map: the input read, and the mouse's news handed to the map as the game does.
    auto pass = [this] {
        input().advance(16);
        world.map.win->step();
        int x = 0;
        int y = 0;
        mouse_get_position(&x, &y);
        gmouse_handle_event(x, y, mouse_get_buttons());
    };
    world.map.win->move(200, 200);
    ASSERT_TRUE(vcr_record("shift.vcr"));
    std::vector<std::string> live;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.log.clear();
        for (Give g : c.given) {
            switch (g) {
            case SHIFT_DOWN:
            case SHIFT_UP:
                if (g == SHIFT_DOWN) {
                    input().key_down(SDL_SCANCODE_LSHIFT);
                } else {
                    input().key_up(SDL_SCANCODE_LSHIFT);
                }
                break;
            case DOWN:
            case UP:
                input().mouse_left_event(g == DOWN);
                break;
            case PASS:
                pass();
                break;
            }
        }
        EXPECT_EQ(calls.log, std::vector<std::string>{c.call});
        live.insert(live.end(), calls.log.begin(), calls.log.end());
        // Past the double-click time.
        input().advance(600);
        pass();
    }
    vcr_stop();
    pass();
    ASSERT_EQ(vcr_status(), VCR_STATE_IDLE);

    input().advance(5000);
    kb_clear();
    calls.log.clear();
    ASSERT_TRUE(vcr_play("shift.vcr", 0, nullptr));
    for (int i = 0; i < 100 && vcr_status() != VCR_STATE_IDLE; i++) {
        pass();
    }
    EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);
    EXPECT_EQ(calls.log, live) << "the replay";
}

// An examination whose description procedure destroyed the object: the click ends there, with no look at what
// is gone.
TEST_F(GameMouse, AnObjectItsExaminationDestroyedIsNotLookedAt)
{
    Object* tree = place(2, WORLD_SCENERY_TREE, 20108, 3);
    GmouseActions destroying = recorder;
    destroying.examine = [](Object*, Object* target) {
        calls.log.push_back(named("examine", target));
        obj_erase_object(target, nullptr);
        return -1;
    };
    gmouse_set_actions(&destroying);
    gmouse_3d_set_mode(1);
    {
        ObjectFreeCheck check;
        click_on(tree);
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    EXPECT_EQ(calls.log, std::vector<std::string>{"examine:3"});
}

TEST_F(GameMouse, CommandClicksActByTheKindOfObjectHit)
{
    Object* rock = place(0, WORLD_ITEM_ROCK, 20300, 1);
    Object* critter = place(1, WORLD_CRITTER_MALE, 20500, 2);
    Object* tree = place(2, WORLD_SCENERY_TREE, 20108, 3);
    Object* wall = place(3, WORLD_WALL, 19900, 4);
    gmouse_3d_set_mode(1);
    click_on(rock);
    click_on(critter);
    click_on(tree);
    calls.examine_result = 0;
    click_on(wall);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"get:1", "loot:2", "examine:3", "look:3", "examine:4"}));

    // Empty floor: nothing is acted on.
    calls.log.clear();
    world.map.win->move(600, 30);
    gmouse_handle_event(600, 30, MOUSE_EVENT_LEFT_BUTTON_UP);
    EXPECT_TRUE(calls.log.empty());
    // Inside a picture's box but off its pixels: nothing is acted on, in either mode.
    std::vector<Object*> all = {rock, critter, tree, wall, obj_dude};
    int tried = 0;
    for (int mode : {1, 2}) {
        gmouse_3d_set_mode(mode);
        for (Object* object : all) {
            int x = 0;
            int y = 0;
            if (object == nullptr || !clear_point(object, all, &x, &y)) {
                continue;
            }
            tried++;
            world.map.win->move(x, y);
            gmouse_handle_event(x, y, MOUSE_EVENT_LEFT_BUTTON_UP);
            EXPECT_TRUE(calls.log.empty()) << object->id << " in mode " << mode << ": " << calls.log.front();
        }
    }
    EXPECT_GE(tried, 2);
    gmouse_3d_set_mode(1);
    // A dead critter is taken only where its own pixels are.
    critter->data.critter.combat.results |= 0x80;
    click_on(critter);
    EXPECT_EQ(calls.log, std::vector<std::string>{"loot:2"});
}

TEST_F(GameMouse, AttackAndSkillClicks)
{
    Object* critter = place(1, WORLD_CRITTER_MALE, 20500, 2);
    Object* rock = place(0, WORLD_ITEM_ROCK, 20300, 1);
    combat_state = COMBAT_STATE_RUNNING;
    gmouse_3d_set_mode(2);
    click_on(rock);
    click_on(critter);
    EXPECT_EQ(calls.log, std::vector<std::string>{"attack:2"});

    // A refused skill keeps the mode; a skill click on nothing returns to move mode.
    combat_state = 0;
    calls.log.clear();
    gmouse_3d_set_mode(5);
    calls.skill_result = -1;
    click_on(rock);
    EXPECT_EQ(gmouse_3d_get_mode(), 5);
    world.map.win->move(600, 30);
    gmouse_handle_event(600, 30, MOUSE_EVENT_LEFT_BUTTON_UP);
    EXPECT_EQ(gmouse_3d_get_mode(), 0);
    EXPECT_EQ(calls.log, std::vector<std::string>{"skill:1/7"});
}

// Drives the menu's own input loop: each pass moves the pointer or lets the button go.
std::vector<std::pair<int, bool>> menu_script;
InputDriver* menu_input;
void menu_driver()
{
    if (menu_script.empty()) {
        return;
    }
    auto [dy, release] = menu_script.front();
    menu_script.erase(menu_script.begin());
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    mouse_set_position(x, y + dy);
    if (release) {
        menu_input->mouse_left(false);
    }
}

TEST_F(GameMouse, HoldingTheButtonOpensTheActionMenuAndDraggingSelects)
{
    Object* rock = place(0, WORLD_ITEM_ROCK, 20300, 1);
    gmouse_3d_set_mode(1);
    menu_input = &input();
    add_bk_process(menu_driver);
    struct Case {
        std::vector<std::pair<int, bool>> script;
        const char* call;
    };
    const Case cases[] = {
        {{{0, true}}, "get:1"},
        {{{11, false}, {0, true}}, "examine:1"},
        {{{10, false}, {0, true}}, "get:1"},
        {{{-30, false}, {-30, false}, {0, true}}, "get:1"},
        {{{11, false}, {11, false}, {11, false}, {11, false}, {0, true}}, ""},
    };
    for (const Case& c : cases) {
        calls.log.clear();
        int x = 0;
        int y = 0;
        centre(rock, &x, &y);
        world.map.win->move(x, y);
        input().mouse_left(true);
        world.map.win->step();
        menu_script = c.script;
        gmouse_handle_event(x, y, MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_LEFT_BUTTON_REPEAT);
        // A plain item offers pick up, look and cancel.
        EXPECT_EQ(gmouse_3d_menu_count(), 3);
        EXPECT_EQ(gmouse_3d_menu_action(1), 3);
        std::vector<std::string> want;
        if (*c.call != '\0') {
            want.push_back(c.call);
        }
        if (want == std::vector<std::string>{"examine:1"}) {
            want.push_back("look:1");
        }
        EXPECT_EQ(calls.log, want) << c.call;
        EXPECT_EQ(obj_mouse_flat->fid, art_id(6, 250, 0, 0, 0));
        world.map.win->step();
    }
    remove_bk_process(menu_driver);
}

TEST_F(GameMouse, RestingPointerShowsItsInformationOncePerObject)
{
    Object* rock = place(0, WORLD_ITEM_ROCK, 20300, 1);
    gmouse_3d_set_mode(1);
    int x = 0;
    int y = 0;
    centre(rock, &x, &y);
    world.map.win->move(x, y);
    input().advance(249);
    world.map.win->step();
    EXPECT_TRUE(calls.log.empty());
    input().advance(2);
    world.map.win->step();
    EXPECT_EQ(calls.log, std::vector<std::string>{"look:1"});
    EXPECT_EQ(obj_mouse_flat->fid, art_id(6, 282, 0, 0, 0));
    EXPECT_EQ(obj_from_handle(outlined_object), rock);
    // Moving off and back to the same object does not print its name again.
    world.map.win->move(x + 1, y);
    EXPECT_EQ(outlined_object, OBJ_HANDLE_NONE);
    input().advance(300);
    world.map.win->step();
    EXPECT_EQ(calls.log, std::vector<std::string>{"look:1"});

    // In combat, attack mode shows the chance to hit on a critter, a red X when none can be had.
    Object* critter = place(1, WORLD_CRITTER_MALE, 20500, 2);
    combat_state = COMBAT_STATE_RUNNING;
    gmouse_3d_set_mode(2);
    centre(critter, &x, &y);
    world.map.win->move(x, y);
    input().advance(300);
    world.map.win->step();
    EXPECT_EQ(obj_mouse_flat->fid, art_id(6, 284, 0, 0, 0));
}

// The rules answer 1 with the chance when an attack on the critter can be made, 0 when it cannot: the crosshair
// reads the chance in the first case and a red X in the second, never the other way round.
TEST_F(GameMouse, AttackModeReadsTheChanceOnlyWhenTheRulesGiveOne)
{
    // The interface font numbers its columns: the highest number beside the crosshair is the text's width
    // (the crosshair's own pixels are far above any such number).
    auto text_width = [] {
        int widest = 0;
        for (int i = 0; i < gmouse_to_hit_image.width * gmouse_to_hit_image.height; i++) {
            int value = gmouse_to_hit_image.data[i];
            if (value != colorTable[0] && value < 100 && value > widest) {
                widest = value;
            }
        }
        return widest;
    };
    const int chance_width = 4 * SHELL_FONT_WIDTH + 3;  // "100%"
    const int x_width = 3 * SHELL_FONT_WIDTH + 2;       // " X "
    struct Case {
        int result;
        int width;
    };
    Object* critter = place(1, WORLD_CRITTER_MALE, 20500, 2);
    combat_state = COMBAT_STATE_RUNNING;
    gmouse_3d_set_mode(2);
    int x = 0;
    int y = 0;
    centre(critter, &x, &y);
    for (const Case& c : {Case{1, chance_width}, Case{0, x_width}, Case{1, chance_width}}) {
        SCOPED_TRACE(c.result);
        calls.to_hit_result = c.result;
        calls.to_hit_percent = 100;
        // Off the critter and back, so the hover builds the image anew.
        world.map.win->move(x + 200, y);
        input().advance(300);
        world.map.win->step();
        world.map.win->move(x, y);
        input().advance(300);
        world.map.win->step();
        ASSERT_EQ(obj_mouse_flat->fid, art_id(6, 284, 0, 0, 0));
        EXPECT_EQ(text_width(), c.width);
    }
}

// What the hover keeps of an object (its outline, the name it printed) may be destroyed between frames: moving
// off takes no outline off freed memory, and an object made in its place is named anew.
TEST_F(GameMouse, AHoveredObjectDestroyedIsNeitherReadNorTakenForTheNext)
{
    Object* rock = place(0, WORLD_ITEM_ROCK, 20300, 1);
    gmouse_3d_set_mode(1);
    int x = 0;
    int y = 0;
    centre(rock, &x, &y);
    world.map.win->move(x, y);
    input().advance(251);
    world.map.win->step();
    ASSERT_EQ(calls.log, std::vector<std::string>{"look:1"});
    ASSERT_EQ(obj_from_handle(outlined_object), rock);

    ASSERT_EQ(obj_erase_object(rock, nullptr), 0);
    world.map.win->move(x + 1, y);
    EXPECT_EQ(outlined_object, OBJ_HANDLE_NONE);
    Object* newcomer = place(0, WORLD_ITEM_ROCK, 20300, 2);
    world.map.win->move(x, y);
    input().advance(300);
    world.map.win->step();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"look:1", "look:2"}));
    EXPECT_EQ(obj_from_handle(outlined_object), newcomer);
}

// Whatever changes what lies under the resting pointer takes the information it shows away at once, as a move
// would, and what lies there then is shown after the usual rest; a change elsewhere leaves it alone.
TEST_F(GameMouse, AChangeUnderTheRestingPointerRefreshesItsInformation)
{
    const int pick = art_id(6, 282, 0, 0, 0);
    const int plain = art_id(6, 250, 0, 0, 0);
    gmouse_3d_set_mode(1);
    struct Case {
        const char* what;
        int (*change)(Object* rock);
    } cases[] = {
        {"taken off the map", [](Object* rock) { return obj_disconnect(rock, nullptr); }},
        {"destroyed", [](Object* rock) { return obj_erase_object(rock, nullptr); }},
        {"moved away", [](Object* rock) { return obj_move_to_tile(rock, 20500, 0, nullptr); }},
        {"hidden", [](Object* rock) { return obj_turn_off(rock, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls = Calls{};
        Object* rock = place(0, WORLD_ITEM_ROCK, 20300, 1);
        ObjectHandle handle = obj_handle(rock);
        int x = 0;
        int y = 0;
        centre(rock, &x, &y);
        world.map.win->move(x + 60, y);
        world.map.win->move(x, y);
        input().advance(251);
        world.map.win->step();
        ASSERT_EQ(obj_mouse_flat->fid, pick);
        ASSERT_EQ(obj_from_handle(outlined_object), rock);
        ASSERT_EQ(c.change(rock), 0);
        world.map.win->step();
        EXPECT_EQ(obj_mouse_flat->fid, plain) << "the pick image goes with the rock";
        EXPECT_EQ(outlined_object, OBJ_HANDLE_NONE);
        input().advance(300);
        world.map.win->step();
        EXPECT_EQ(obj_mouse_flat->fid, plain) << "nothing lies there to show";
        EXPECT_EQ(calls.log, std::vector<std::string>{"look:1"});
        if (Object* left = obj_from_handle(handle); left != nullptr) {
            obj_erase_object(left, nullptr);
        }
    }

    // A critter walking in under the pointer resting on bare ground is shown after the rest; walking out takes it
    // away at once. A change elsewhere meanwhile keeps what is shown.
    calls = Calls{};
    Object* critter = place(1, WORLD_CRITTER_MALE, 20500, 2);
    Object* rock = place(0, WORLD_ITEM_ROCK, 20300, 3);
    int x = 0;
    int y = 0;
    centre(critter, &x, &y);
    ASSERT_EQ(obj_move_to_tile(critter, 20700, 0, nullptr), 0);
    world.map.win->move(x + 60, y);
    world.map.win->move(x, y);
    input().advance(300);
    world.map.win->step();
    ASSERT_EQ(obj_mouse_flat->fid, plain);
    ASSERT_EQ(obj_move_to_tile(critter, 20500, 0, nullptr), 0);
    world.map.win->step();
    input().advance(251);
    world.map.win->step();
    EXPECT_EQ(obj_mouse_flat->fid, pick);
    EXPECT_EQ(calls.log, std::vector<std::string>{"look:2"});
    ASSERT_EQ(obj_move_to_tile(rock, 20302, 0, nullptr), 0);
    world.map.win->step();
    EXPECT_EQ(obj_mouse_flat->fid, pick) << "the rock moved far from the pointer";
    ASSERT_EQ(obj_move_to_tile(critter, 20700, 0, nullptr), 0);
    world.map.win->step();
    EXPECT_EQ(obj_mouse_flat->fid, plain);
    EXPECT_EQ(calls.log, std::vector<std::string>{"look:2"});
}

// The world cursor put back on its hexagon every pass is no change on the map: a pointer resting over a still map
// looks nothing up again, in any mode.
TEST_F(GameMouse, ARestingPointerOverAStillMapChangesNothingOnIt)
{
    int tx = 0;
    int ty = 0;
    ASSERT_EQ(tile_coord(20104, &tx, &ty, 0), 0);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        gmouse_3d_set_mode(mode);
        world.map.win->move(tx + 16 + mode, ty + 8);
        input().advance(300);
        world.map.win->step();
        uint32_t before = obj_grid_changes();
        for (int pass = 0; pass < 5; pass++) {
            input().advance(100);
            world.map.win->step();
        }
        EXPECT_EQ(obj_grid_changes(), before);
    }
}

TEST_F(GameMouse, MoveModeHoverShowsTheCostOrARedX)
{
    int tx = 0;
    int ty = 0;
    ASSERT_EQ(tile_coord(20104, &tx, &ty, 0), 0);
    // Outside combat a reachable hexagon shows nothing: the overlay keeps its blank art.
    world.map.win->move(tx + 16, ty + 8);
    EXPECT_EQ(obj_mouse_flat->tile, 20104);
    input().advance(300);
    world.map.win->step();
    EXPECT_EQ(obj_mouse->fid, art_id(6, 0, 0, 0, 0));

    // In combat without action points the walk costs more than the player has: the overlay shows the text
    // image with the X.
    combat_state = COMBAT_STATE_RUNNING;
    combat_free_move = 0;
    obj_dude->data.critter.combat.ap = 0;
    world.map.win->move(tx + 16, ty + 9);
    input().advance(249);
    world.map.win->step();
    EXPECT_EQ(obj_mouse->fid, art_id(6, 0, 0, 0, 0));
    input().advance(2);
    world.map.win->step();
    EXPECT_EQ(obj_mouse->fid, art_id(6, 1, 0, 0, 0));
    EXPECT_EQ(text_columns(gmouse_hex_text_image), SHELL_FONT_WIDTH);  // "X"
    // Moving blanks it again.
    world.map.win->move(tx + 17, ty + 9);
    EXPECT_EQ(obj_mouse->fid, art_id(6, 0, 0, 0, 0));

    // With the action points for it, the cost of the walk: two digits for a walk of twelve hexagons, less the
    // free move points (one digit then).
    obj_dude->data.critter.combat.ap = 99;
    int fx = 0;
    int fy = 0;
    ASSERT_EQ(tile_coord(20112, &fx, &fy, 0), 0);
    int cost = critter_compute_ap_from_distance(obj_dude, make_path(obj_dude, obj_dude->tile, 20112, nullptr, 1));
    ASSERT_GE(cost, 10);
    ASSERT_LT(cost, 15);
    for (int free_move : {0, cost - 9}) {
        SCOPED_TRACE(free_move);
        combat_free_move = free_move;
        world.map.win->move(fx + 16, fy + 8 + (free_move == 0 ? 0 : 1));
        ASSERT_EQ(obj_mouse_flat->tile, 20112);
        input().advance(300);
        world.map.win->step();
        EXPECT_EQ(obj_mouse->fid, art_id(6, 1, 0, 0, 0));
        int digits = free_move == 0 ? 2 : 1;
        EXPECT_EQ(text_columns(gmouse_hex_text_image), digits * SHELL_FONT_WIDTH + digits - 1);
    }
    combat_free_move = 0;
    combat_state = 0;
}

TEST_F(GameMouse, EdgesScrollWithTheirShapes)
{
    struct Case {
        int x;
        int y;
        int scrolled;
        int blocked;
    };
    const Case cases[] = {
        {0, 0, 4, 12},   {320, 0, 5, 13},   {639, 0, 6, 14},   {639, 200, 7, 15},
        {639, 479, 8, 16}, {320, 479, 9, 17}, {0, 479, 10, 18}, {0, 200, 11, 19},
    };
    for (const Case& c : cases) {
        input().advance(1000);
        int centre_before = tile_center_tile;
        world.map.win->move(c.x, c.y);
        int shape = gmouse_get_cursor();
        bool moved = tile_center_tile != centre_before;
        EXPECT_EQ(shape, moved ? c.scrolled : c.blocked) << c.x << "," << c.y;
        EXPECT_TRUE(gmouse_is_scrolling());
    }
    // Back inside the view the shape shown before scrolling returns.
    world.map.win->move(320, 200);
    EXPECT_EQ(gmouse_get_cursor(), 0);
    EXPECT_FALSE(gmouse_is_scrolling());
    gmouse_disable_scrolling();
    world.map.win->move(0, 0);
    EXPECT_EQ(gmouse_get_cursor(), 0);
}


// Where the cursor was last drawn: the picture's top left corner on the screen and the box of its opaque pixels
// within the picture, taken from what the mouse blitted when it blitted it.
struct DrawnCursor {
    int draws = 0;
    int origin_x = 0;
    int origin_y = 0;
    bool opaque = false;
    Rect box{};
};
DrawnCursor drawn;

// The mouse's picture and hot spot as it holds them.
struct ShownShape {
    unsigned char* picture = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int hot_x = 0;
    int hot_y = 0;
    unsigned char trans = 0;
};
ShownShape shown_shape()
{
    ShownShape s;
    mouse_get_shape(&s.picture, &s.width, &s.height, &s.pitch, &s.hot_x, &s.hot_y, &s.trans);
    return s;
}

void capture_drawn_cursor(unsigned char*, int, int, int src_x, int src_y, int, int, int dst_x, int dst_y)
{
    ShownShape shape = shown_shape();
    drawn.draws++;
    drawn.origin_x = dst_x - src_x;
    drawn.origin_y = dst_y - src_y;
    drawn.opaque = false;
    for (int y = 0; y < shape.height; y++) {
        for (int x = 0; x < shape.width; x++) {
            if (shape.picture[y * shape.pitch + x] == shape.trans) {
                continue;
            }
            if (!drawn.opaque) {
                drawn.box = {x, y, x, y};
                drawn.opaque = true;
            }
            drawn.box = {std::min(drawn.box.left, x), std::min(drawn.box.top, y), std::max(drawn.box.right, x),
                         std::max(drawn.box.bottom, y)};
        }
    }
}

// Every road by which the pointer's picture or its place can change: each shape, set while the pointer shows
// and while it is hidden, a screen's own pointer (its own picture, or the game's picture with its own hot spot)
// and the return to the game's, a screen putting the pointer back, the four edges reached at each speed, over
// three new games. The drawn hot spot is measured from what was drawn: where the picture's opaque pixels landed,
// plus the hot spot the art gives inside them (the fixture's pictures start their opaque pixels at their own
// corner); the empty pointer of the map by where its picture was put. A button there must be hit.
TEST_F(GameMouse, TheSpotAButtonTestsIsTheDrawnHotSpotOnEveryRoad)
{
    remove_bk_process(gmouse_bk_process);
    ScreenBlitFunc fixture_blit = mouse_blit;
    mouse_blit = capture_drawn_cursor;
    drawn = DrawnCursor{};

    // The hot spot each shape's art gives, inside its picture; shape 0 is the empty pointer of the map.
    auto art_hot = [](int shape, int* x, int* y, bool* empty) {
        *empty = shape == 0;
        if (shape >= 4 && shape <= 19) {
            *x = 5;
            *y = 5;
        } else if (shape == 23) {
            // The crosshair's frame carries no hot spot of its own: its bottom middle.
            *x = 8;
            *y = 15;
        } else if (shape == 25 || shape == 26) {
            *x = 6;
            *y = 11;
        } else {
            *x = 0;
            *y = 0;
        }
    };
    std::string road;
    auto check = [&](int shape) {
        SCOPED_TRACE(road + " shape " + std::to_string(shape));
        int hx = 0;
        int hy = 0;
        bool empty = false;
        art_hot(shape, &hx, &hy, &empty);
        ASSERT_FALSE(mouse_hidden());
        ASSERT_GT(drawn.draws, 0);
        int x = drawn.origin_x + hx;
        int y = drawn.origin_y + hy;
        if (empty) {
            EXPECT_FALSE(drawn.opaque) << "a picture other than the map's empty pointer is drawn";
        } else {
            ASSERT_TRUE(drawn.opaque);
            x += drawn.box.left;
            y += drawn.box.top;
        }
        int px = 0;
        int py = 0;
        mouse_get_position(&px, &py);
        EXPECT_EQ(px, x);
        EXPECT_EQ(py, y);
        EXPECT_TRUE(mouse_click_in(x, y, x, y));
        // A one-pixel button there takes a click given without motion.
        int win = win_add(x, y, 1, 1, 0, WIN_ON_TOP);
        ASSERT_NE(win, -1);
        ASSERT_NE(win_register_button(win, 0, 0, 1, 1, -1, -1, -1, 900, nullptr, nullptr, nullptr, 0), -1);
        input().advance(1000);
        input().mouse_left_event(true);
        int pressed = input().step();
        input().mouse_left_event(false);
        int released = input().step();
        EXPECT_TRUE(pressed == 900 || released == 900) << "a button on the drawn hot spot is not hit";
        win_delete(win);
    };
    auto set_shape = [&](int shape, bool hidden) {
        // The wait shapes take their next frame only when it is due.
        input().advance(200);
        if (hidden) {
            mouse_hide();
        }
        gmouse_set_cursor(shape);
        if (hidden) {
            mouse_show();
        }
    };
    auto move = [&](int dx, int dy) {
        input().mouse_move(dx, dy);
        input().step();
    };

    // A screen's own pointer: an arrow 10 rows down its picture, the hot spot on its tip. The screen frees it
    // when it ends; the memory then holds another picture.
    auto arrow_rows_down = [](int rows) {
        std::vector<unsigned char> picture(12 * 26, 0);
        for (int y = 0; y < 16; y++) {
            for (int x = 0; x <= y * 3 / 4 && x < 12; x++) {
                picture[(y + rows) * 12 + x] = 5;
            }
        }
        return picture;
    };
    const std::vector<unsigned char> screen_arrow = arrow_rows_down(10);
    const std::vector<unsigned char> other_picture = arrow_rows_down(0);
    std::vector<unsigned char> screen_picture;

    const double speeds[] = {0.5, 1.0, 2.5};
    for (int game = 0; game < 3; game++) {
        // A new game starts the game mouse over.
        gmouse_reset();
        mouse_set_sensitivity(speeds[game]);
        for (int shape = 0; shape < GMOUSE_CURSOR_COUNT; shape++) {
            std::string at = "game " + std::to_string(game) + " speed " + std::to_string(speeds[game]);
            world.map.win->move(300, 200);
            for (bool hidden : {false, true}) {
                road = at + (hidden ? ", set while hidden" : ", set while shown");
                set_shape(shape, hidden);
                check(shape);
                move(7, 5);
                check(shape);
            }

            road = at + ", a screen's own pointer";
            screen_picture = screen_arrow;
            mouse_set_shape(screen_picture.data(), 12, 26, 12, 0, 10, 0);
            move(-3, 9);
            road = at + ", back from a screen's own pointer";
            set_shape(shape, false);
            screen_picture = other_picture;
            mouse_hide();
            mouse_show();
            check(shape);

            road = at + ", back from the game's picture with a screen's own hot spot";
            ShownShape game_shape = shown_shape();
            mouse_set_shape(game_shape.picture, game_shape.width, game_shape.height, game_shape.pitch,
                            game_shape.hot_x, game_shape.hot_y + 10, game_shape.trans);
            set_shape(shape, false);
            check(shape);

            road = at + ", a screen puts the pointer back";
            move(0, 23);
            mouse_set_position(300, 200);
            check(shape);

            const struct {
                const char* name;
                int dx;
                int dy;
            } edges[] = {{"left", -2000, 3}, {"top", 5, -2000}, {"right", 2000, -3}, {"bottom", -5, 2000}};
            for (const auto& edge : edges) {
                road = at + ", " + edge.name + " edge";
                move(edge.dx, edge.dy);
                check(shape);
                move(edge.dx > 0 ? -9 : 9, edge.dy > 0 ? -9 : 9);
                check(shape);
            }
        }
    }
    mouse_blit = fixture_blit;
    mouse_set_sensitivity(1.0);
}

TEST_F(GameMouse, HidingOrShowingTheCursorAgainRedrawsNothing)
{
    unsigned char* buf = win_get_buf(display_win);
    ASSERT_NE(buf, nullptr);
    int width = win_width(display_win);
    // The mark lies under the cursor, where the first call redrew.
    ASSERT_EQ(obj_move_to_tile(obj_mouse, obj_dude->tile + 4, 0, nullptr), 0);
    ASSERT_EQ(obj_move_to_tile(obj_mouse_flat, obj_dude->tile + 4, 0, nullptr), 0);
    Rect area;
    obj_bound(obj_mouse_flat, &area);
    int at = (area.top + area.bottom) / 2 * width + (area.left + area.right) / 2;
    constexpr unsigned char MARK = 77;
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        on ? gmouse_3d_on() : gmouse_3d_off();
        buf[at] = MARK;
        on ? gmouse_3d_on() : gmouse_3d_off();
        EXPECT_EQ(buf[at], MARK);
    }
    // A redraw of that area does paint over the mark.
    tile_refresh_rect(&area, map_elevation);
    EXPECT_NE(buf[at], MARK);
}

// Crosshair art of any size, whose frames carry any offsets, and a to-hit image made with any offsets: in attack
// mode the crosshair's centre, plain and with the chance beside it, is drawn on the pointer, the point the click
// attacks. The crosshair is found by its pixels in the drawn view.
TEST(GameMouseCrosshair, ItsCentreIsThePointTheClickAims)
{
    constexpr uint8_t INK = 201;
    struct Art {
        int width, height;
        int shift_x, shift_y;  // the art's own offsets
        int frame_x, frame_y;  // the frame's
    };
    struct Case {
        const char* what;
        Art crosshair;
        Art to_hit;
    };
    const Case cases[] = {
        {"as the sample's art: crosshair 0,7, to-hit image 0,0", {15, 15, 0, 7, 0, 0}, {64, 20, 0, 0, 0, 0}},
        {"no offsets anywhere", {15, 15, 0, 0, 0, 0}, {64, 20, 0, 0, 0, 0}},
        {"offsets in the frames", {21, 13, 0, 0, 4, -3}, {64, 20, 0, 0, 7, 2}},
        {"odd offsets in both", {11, 17, -9, 12, 3, 5}, {80, 24, 40, 23, -6, 9}},
    };
    auto frm = [](const Art& a, bool cross) {
        drovane::test::FrmSpec spec;
        drovane::test::FrameSpec frame;
        frame.width = a.width;
        frame.height = a.height;
        frame.x = a.frame_x;
        frame.y = a.frame_y;
        frame.pixels.assign(static_cast<size_t>(a.width) * a.height, 0);
        if (cross) {
            for (int x = 0; x < a.width; x++) {
                frame.pixels[static_cast<size_t>(a.height / 2) * a.width + x] = INK;
            }
            for (int y = 0; y < a.height; y++) {
                frame.pixels[static_cast<size_t>(y) * a.width + a.width / 2] = INK;
            }
        }
        spec.stored = {{frame}};
        for (int d = 0; d < 6; d++) {
            spec.shift_x[d] = a.shift_x;
            spec.shift_y[d] = a.shift_y;
        }
        return frm_bytes(spec);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls = Calls{};
        ShellWorld world;
        ASSERT_TRUE(world.open(true, false));
        ASSERT_TRUE(world.map.objects.master.patch("art/intrface/if251.frm", frm(c.crosshair, true)));
        ASSERT_TRUE(world.map.objects.master.patch("art/intrface/if284.frm", frm(c.to_hit, false)));
        ASSERT_EQ(gmouse_init(), 0);
        gmouse_set_actions(&recorder);
        add_bk_process(gmouse_bk_process);
        gmouse_reset();
        InputDriver& input = world.map.win->input();
        Object* critter = nullptr;
        ASSERT_EQ(obj_new(&critter, art_id(1, WORLD_CRITTER_MALE, 0, 0, 0), -1), 0);
        critter->id = 2;
        ASSERT_EQ(obj_move_to_tile(critter, 20500, 0, nullptr), 0);
        combat_state = COMBAT_STATE_RUNNING;
        gmouse_3d_set_mode(2);
        Rect body;
        obj_bound(critter, &body);
        int x = (body.left + body.right) / 2;
        int y = (body.top + body.bottom) / 2;

        // Where the view shows the crosshair's bars cross: the column and the row of the world cursor's picture
        // with the most of its ink (the floor's pattern holds a stray pixel of it here and there).
        auto crossing = [&](int* cx, int* cy) {
            unsigned char* buf = win_get_buf(display_win);
            int width = win_width(display_win);
            Rect r;
            obj_bound(obj_mouse_flat, &r);
            int best_column = 0;
            int best_row = 0;
            *cx = -1;
            *cy = -1;
            for (int py = std::max(r.top, 0); py <= std::min(r.bottom, 379); py++) {
                for (int px = std::max(r.left, 0); px <= std::min(r.right, width - 1); px++) {
                    int column = 0;
                    int row = 0;
                    for (int k = std::max(r.top, 0); k <= std::min(r.bottom, 379); k++) {
                        column += buf[k * width + px] == INK;
                    }
                    for (int k = std::max(r.left, 0); k <= std::min(r.right, width - 1); k++) {
                        row += buf[py * width + k] == INK;
                    }
                    if (column > best_column) {
                        best_column = column;
                        *cx = px;
                    }
                    if (row > best_row) {
                        best_row = row;
                        *cy = py;
                    }
                }
            }
        };
        int cx = 0;
        int cy = 0;
        world.map.win->move(x + 40, y);
        world.map.win->move(x, y);
        crossing(&cx, &cy);
        EXPECT_EQ(obj_mouse_flat->fid, art_id(6, 251, 0, 0, 0));
        EXPECT_EQ(cx, x) << "the plain crosshair";
        EXPECT_EQ(cy, y) << "the plain crosshair";
        input.advance(300);
        world.map.win->step();
        crossing(&cx, &cy);
        EXPECT_EQ(obj_mouse_flat->fid, art_id(6, 284, 0, 0, 0));
        EXPECT_EQ(cx, x) << "the crosshair of the to-hit image";
        EXPECT_EQ(cy, y) << "the crosshair of the to-hit image";
        gmouse_handle_event(x, y, MOUSE_EVENT_LEFT_BUTTON_UP);
        EXPECT_EQ(calls.log, std::vector<std::string>{"attack:2"});

        remove_bk_process(gmouse_bk_process);
        gmouse_set_actions(nullptr);
        combat_state = 0;
        world.close();
    }
}

} // namespace
} // namespace drovane::test
