// The game loop's key bindings on a map with the interface bar and the game mouse: the skill keys and the
// bar that gates them, the edge-click mark and the wheel of the mouse codes, scrolling keys, and keys
// dropped while the view scrolls at an edge.
#include <gtest/gtest.h>

#include <SDL.h>

#include "game/shell/game.h"
#include "game/shell/gmouse.h"
#include "game/shell/gmouse_local.h"
#include "game/shell/intface.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "support/shell_world.h"

namespace drovane::test {
namespace {

// Clicks on the map view reach the game mouse; none of them may act on the world here.
const GmouseActions inert = {
    [](int) { return 0; }, [](int) { return 0; }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

class GameKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.open());
        gmouse_set_actions(&inert);
        gmouse_reset();
        gmouse_set_clicked_on_edge(false);
        world.map.win->move(320, 200);
    }
    void TearDown() override
    {
        gmouse_set_clicked_on_edge(false);
        gmouse_set_actions(nullptr);
        world.close();
    }
    InputDriver& input() { return world.map.win->input(); }
    // The centre tile one scroll step from the current one, as the map module steps it.
    static int stepped_centre(int dx, int dy)
    {
        int x = 0;
        int y = 0;
        tile_coord(tile_center_tile, &x, &y, map_elevation);
        return tile_num(x + 16 + 32 * dx, y + 8 + 24 * dy, map_elevation);
    }
    ShellWorld world;
};

// The number keys with the bar enabled: the skill-target shape and the mode of each skill; '1' (sneak) keeps
// the mode. With the bar disabled they do nothing.
TEST_F(GameKeys, SkillKeysSetTheTargetShapeAndModeOnlyWithTheBar)
{
    struct Case {
        int code;
        int mode;
    } cases[] = {
        {'2', 6}, {'@', 6}, {'3', 7}, {'#', 7}, {'4', 8}, {'$', 8}, {'5', 4},
        {'%', 4}, {'6', 5}, {'^', 5}, {'7', 9}, {'&', 9}, {'8', 10}, {'*', 10},
    };
    ASSERT_TRUE(intface_is_enabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        gmouse_3d_set_mode(0);
        gmouse_set_cursor(0);
        EXPECT_EQ(game_handle_input(c.code, false), 0);
        EXPECT_EQ(gmouse_get_cursor(), 23);
        EXPECT_EQ(gmouse_3d_get_mode(), c.mode);
    }
    intface_disable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        gmouse_3d_set_mode(0);
        gmouse_set_cursor(0);
        game_handle_input(c.code, false);
        EXPECT_EQ(gmouse_get_cursor(), 0);
        EXPECT_EQ(gmouse_3d_get_mode(), 0);
    }
    intface_enable();
}

// A left press on the outermost row or column of the screen marks the click as an edge click; a press one
// pixel in does not, and the release clears the mark.
TEST_F(GameKeys, LeftPressOnTheScreenEdgeMarksTheClick)
{
    struct Case {
        int x;
        int y;
        bool edge;
    } cases[] = {
        {0, 200, true}, {639, 200, true}, {320, 0, true}, {320, 479, true},
        {1, 200, false}, {638, 200, false}, {320, 1, false}, {320, 478, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        world.map.win->move(c.x, c.y);
        gmouse_set_clicked_on_edge(!c.edge);
        world.map.win->press(true);
        game_handle_input(-2, false);
        EXPECT_EQ(gmouse_clicked_on_edge, c.edge);
        world.map.win->press(false);
        game_handle_input(-2, false);
        EXPECT_FALSE(gmouse_clicked_on_edge);
        input().advance(1000);
    }
}

// The arrow keys scroll the view one step their way; the wheel turned towards the player (dy -3) scrolls
// one step down.
TEST_F(GameKeys, ArrowKeysAndTheWheelScrollOneStep)
{
    struct Case {
        int code;
        int dx;
        int dy;
    } cases[] = {
        {KEY_CODE_UP, 0, -1}, {KEY_CODE_LEFT, -1, 0}, {KEY_CODE_RIGHT, 1, 0}, {KEY_CODE_DOWN, 0, 1},
    };
    world.map.win->move(320, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        input().advance(100);
        int want = stepped_centre(c.dx, c.dy);
        ASSERT_NE(want, -1);
        game_handle_input(c.code, false);
        EXPECT_EQ(tile_center_tile, want);
    }
    input().advance(100);
    int want = stepped_centre(0, 1);
    input().wheel(0, -3);
    world.map.win->step();
    ASSERT_NE(mouse_get_buttons() & MOUSE_EVENT_WHEEL, 0);
    game_handle_input(-1, false);
    EXPECT_EQ(tile_center_tile, want);
}

// While the pointer scrolls the view at an edge, keys are dropped but mouse codes still reach the game mouse.
TEST_F(GameKeys, KeysAreDroppedWhileTheViewScrolls)
{
    // The map module runs the game mouse's background process, which shows the edge's scroll shape.
    add_bk_process(gmouse_bk_process);
    world.map.win->move(0, 200);
    input().advance(1000);
    world.map.win->step();
    remove_bk_process(gmouse_bk_process);
    ASSERT_TRUE(gmouse_is_scrolling());
    gmouse_3d_set_mode(0);
    game_handle_input('2', false);
    EXPECT_EQ(gmouse_3d_get_mode(), 0);
    world.map.win->press(true);
    game_handle_input(-2, false);
    EXPECT_TRUE(gmouse_clicked_on_edge);
    world.map.win->press(false);
    game_handle_input(-2, false);
}

} // namespace
} // namespace drovane::test
