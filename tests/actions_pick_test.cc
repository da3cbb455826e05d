// The interactive pickers: an object, a new player and a hexagon chosen with the mouse, driven through the
// input layer's event seams one pass at a time.
#include "game/rules/actions.h"
#include "game/base/game_shared.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/rules/stat.h"
#include "game/shell/game_main.h"
#include "game/shell/gmouse.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "support/object_world.h"
#include "support/shell_world.h"

namespace drovane::test {
namespace {

// Drives the mouse pickers, which keep control in their own input loop until they have an answer.
// The fixture registers script_driver as a background process, and run() hands it a list of steps
// and calls the picker; each pass then performs one step, such as a button change or a key. The
// script, its position and the overrun count are globals because the driver is a plain function
// without arguments. When the steps run out, the driver finally asks for a quit, so a picker that
// fails to end gives a failed check and not a hang.
constexpr int kCritterPid = 0x1000005;
constexpr int kPlayerPid = 0x1000000;

// What happens on each pass of a picker's input loop; a loop that outlives its script is ended by a quit
// request and the overrun counted.
std::vector<std::function<void()>> script;
size_t script_at = 0;
int overrun = 0;
void script_driver()
{
    if (script_at < script.size()) {
        // The position moves on before the step runs, so each step is performed once.
        script[script_at++]();
        return;
    }
    // Twenty surplus passes are let through and the 21st requests the quit. Even one surplus pass
    // is enough to fail the check in run().
    if (++overrun > 20) {
        game_user_wants_to_quit = 3;
    }
}

class Pickers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.open());
        // The script is global and would otherwise keep steps from the previous test, whose
        // captures point to a fixture that is gone.
        script.clear();
        script_at = 0;
        overrun = 0;
        add_bk_process(script_driver);
    }
    void TearDown() override
    {
        // The driver comes off before the world closes, since leftover steps may refer to the
        // world or to locals of the finished test body.
        remove_bk_process(script_driver);
        game_user_wants_to_quit = 0;
        proto_remove_all();
        world.close();
    }
    InputDriver& input() { return world.map.win->input(); }
    Object* place(int type, int index, int tile, int pid = -1)
    {
        Object* object = nullptr;
        EXPECT_EQ(obj_new(&object, art_id(type, index, 0, 0, 0), pid), 0);
        EXPECT_EQ(obj_move_to_tile(object, tile, 0, nullptr), 0);
        return object;
    }
    void point_at(Object* object)
    {
        Rect rect;
        obj_bound(object, &rect);
        // Aims at the middle of the object's bounds, rounded down: edges at 100 and 121 give 110.
        mouse_set_position((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    // Runs the picker with the steps, one a pass; fails the test when the picker needed more passes.
    template <typename F>
    auto run(std::vector<std::function<void()>> steps, F picker)
    {
        script = std::move(steps);
        script_at = 0;
        overrun = 0;
        auto result = picker();
        // A picker that ends before its last step passes this check too, and the remaining steps
        // stay unperformed in the script.
        EXPECT_EQ(overrun, 0) << "the picker did not end with its script";
        // A quit request left standing would end the next picker as well.
        game_user_wants_to_quit = 0;
        return result;
    }
    // Returns the action instead of doing it, so the button changes during the picker's pass and
    // not while the list of steps is built.
    std::function<void()> left(bool down)
    {
        return [this, down] { input().mouse_left(down); };
    }
    std::function<void()> right(bool down)
    {
        return [this, down] { input().mouse_right(down); };
    }
    std::function<void()> key(int code)
    {
        return [code] { VXW_add_input_buffer(code); };
    }
    static std::function<void()> idle()
    {
        return [] {};
    }
    ShellWorld world;
};

TEST_F(Pickers, PickObjectAnswersTheObjectUnderALeftReleaseAndRestoresTheCursor)
{
    Object* rock = place(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 20300);
    // The player has to be shown before the pointer can find it.
    obj_turn_on(obj_dude, nullptr);
    struct Case {
        const char* name;
        Object* over;
        int type;
        bool player;
        Object* want;
    };
    // Type -1 accepts the rock, while asking for critters refuses it. A release over something
    // refused still ends the picker, with null.
    const Case cases[] = {
        {"an item", rock, -1, true, rock},
        {"an item, asking for critters", rock, OBJ_TYPE_CRITTER, true, nullptr},
        {"the player, included", obj_dude, -1, true, obj_dude},
        {"the player, left out", obj_dude, -1, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a shape other than 1, so the 1 checked at the end shows that the picker set
        // it.
        gmouse_set_cursor(0);
        point_at(c.over);
        // Both starting values contradict the checks below, so the test fails if the watching step
        // is not reached while the picker runs.
        int shape = -1;
        bool world_cursor = true;
        auto watch = [&] {
            shape = gmouse_get_cursor();
            world_cursor = gmouse_3d_is_on();
        };
        // A press alone does not end it.
        Object* got = run({left(true), watch, left(false)}, [&] { return pick_object(c.type, c.player); });
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(shape, 21);
        EXPECT_FALSE(world_cursor);
        EXPECT_EQ(gmouse_get_cursor(), 1);
        EXPECT_TRUE(gmouse_3d_is_on());
    }
}

TEST_F(Pickers, PickObjectIsCancelledByARightPressOrAQuitAndIgnoresTheReleaseOfTheOpeningClick)
{
    Object* rock = place(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 20300);
    point_at(rock);
    struct Case {
        const char* name;
        bool held;  // the left button is still down from the click that opened the picker
        std::vector<std::function<void()>> steps;
        Object* want;
    };
    // In the third case the pointer is over the rock as the opening click is released; were that
    // release counted, the answer would be the rock and not null. The last case adds a full new
    // click, which does count.
    const std::vector<Case> cases = {
        {"right press", false, {idle(), right(true), right(false)}, nullptr},
        {"quit request", false, {idle(), [] { game_user_wants_to_quit = 2; }}, nullptr},
        {"opening click released, then cancelled", true, {idle(), left(false), idle(), right(true), right(false)},
            nullptr},
        {"opening click released, then a new click", true, {left(false), idle(), left(true), left(false)}, rock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.held) {
            // The press is made before the picker starts, and two passes turn it from a new press
            // into a held button, which the assertion confirms.
            input().mouse_left(true);
            world.map.win->step();
            world.map.win->step();
            ASSERT_NE(mouse_get_buttons() & MOUSE_EVENT_LEFT_BUTTON_REPEAT, 0);
        }
        gmouse_set_cursor(0);
        EXPECT_EQ(run(c.steps, [] { return pick_object(-1, true); }), c.want);
        EXPECT_EQ(gmouse_get_cursor(), 1);
        EXPECT_TRUE(gmouse_3d_is_on());
        world.map.win->step();
    }
}

TEST_F(Pickers, SwitchDudeMakesThePickedCritterThePlayer)
{
    Proto* proto = nullptr;
    ASSERT_EQ(proto_find_free_subnode(OBJ_TYPE_CRITTER, &proto), 0);
    std::memset(proto, 0, static_cast<size_t>(proto_size(OBJ_TYPE_CRITTER)));
    proto->header.pid = kCritterPid;
    proto->header.messageId = -1;
    // The two protos get different genders, so the checks after the switch can tell whose value
    // was kept.
    proto->critter.data.baseStats[STAT_GENDER] = 1;
    Proto* player = nullptr;
    ASSERT_EQ(proto_ptr(kPlayerPid, &player), 0);
    player->critter.data.baseStats[STAT_GENDER] = 0;
    Object* critter = place(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 20500, kCritterPid);
    Object* old = obj_dude;

    // Cancelled: nothing changes.
    point_at(critter);
    // run() stores the picker's result, so the lambda returns a dummy 0 after switch_dude.
    run({right(true), right(false)}, [] { switch_dude(); return 0; });
    EXPECT_EQ(obj_dude, old);
    EXPECT_EQ(critter->pid, kCritterPid);

    int fid = critter->fid;
    run({left(true), left(false)}, [] { switch_dude(); return 0; });
    EXPECT_EQ(obj_dude, critter);
    EXPECT_EQ(critter->pid, kPlayerPid);
    EXPECT_EQ(obj_fid, fid);
    EXPECT_EQ(obj_pid_old, kCritterPid);
    // The player's statistics now describe the new player, who keeps its gender.
    EXPECT_EQ(stat_get_base(critter, STAT_GENDER), 1);
    // The old player now answers 1 as well, although 0 was set above: the new gender went into the
    // player's proto.
    EXPECT_EQ(stat_get_base(old, STAT_GENDER), 1);
    // The player pointer is global, so it and the critter's pid are put back before the world is
    // torn down.
    obj_dude = old;
    critter->pid = kCritterPid;
}

TEST_F(Pickers, PickHexAnswersTheTileOfALeftPressInTheMapView)
{
    int tx = 0;
    int ty = 0;
    ASSERT_EQ(tile_coord(20104, &tx, &ty, 0), 0);
    struct Case {
        const char* name;
        int x;
        int y;
        std::vector<std::function<void()>> steps;
        int want;
    };
    // Here the press itself gives the answer, where pick_object waits for the release. Rows 379
    // and 380 mark the border: the first still belongs to the map view, the second to the bar.
    const std::vector<Case> cases = {
        {"left press on a hexagon", tx + 16, ty + 8, {idle(), left(true), left(false)}, 20104},
        {"left press over the interface bar", 320, 400, {left(true), left(false)}, -1},
        {"left press on the bar's top row", 320, 380, {left(true), left(false)}, -1},
        {"left press on the view's bottom row", tx + 16, 379, {left(true), left(false)}, tile_num(tx + 16, 379, 0)},
        {"right press", tx + 16, ty + 8, {right(true), right(false)}, -1},
        {"quit request", tx + 16, ty + 8, {idle(), [] { game_user_wants_to_quit = 1; }}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mouse_set_position(c.x, c.y);
        world.map.win->step();
        EXPECT_EQ(run(c.steps, [] { return pick_hex(); }), c.want);
        world.map.win->step();
        // A picker that answers on the press can leave the release step unperformed, so both
        // buttons are let go by hand before the next case.
        input().mouse_right(false);
        input().mouse_left(false);
        world.map.win->step();
    }
}

TEST_F(Pickers, PickHexKeysTurnTheHexCursorAndChangeTheElevation)
{
    struct Case {
        std::vector<int> keys;
        int rotation;
        int elevation;
    };
    // Key 372 adds one to the rotation and 371 takes one away, wrapping at six: 371, 371, 372 goes
    // 0, 5, 4, 5. Key 329 raises the elevation and 337 lowers it, without wrapping: three raises
    // stop at 2, and lowering from 0 stays at 0.
    const Case cases[] = {
        {{372}, 1, 0},
        {{372, 372, 372, 372, 372, 372}, 0, 0},
        {{371}, 5, 0},
        {{371, 371, 372}, 5, 0},
        {{329}, 0, 1},
        {{329, 329, 329}, 0, 2},
        {{329, 337}, 0, 0},
        {{337}, 0, 0},
    };
    for (const Case& c : cases) {
        std::string name;
        for (int k : c.keys) {
            name += std::to_string(k) + " ";
        }
        SCOPED_TRACE(name);
        obj_mouse_flat->rotation = 0;
        mouse_set_position(200, 200);
        world.map.win->step();
        std::vector<std::function<void()>> steps;
        for (int k : c.keys) {
            steps.push_back(key(k));
        }
        // An empty pass separates the last key from the press that ends the picker.
        steps.push_back(idle());
        steps.push_back(left(true));
        steps.push_back(left(false));
        EXPECT_NE(run(steps, [] { return pick_hex(); }), -1);
        EXPECT_EQ(obj_mouse_flat->rotation, c.rotation);
        EXPECT_EQ(map_elevation, c.elevation);
        // The elevation outlives the picker, and the next case expects to start from 0.
        map_set_elevation(0);
        world.map.win->step();
    }
}

} // namespace
} // namespace drovane::test
