// The open country's exit grids as the player meets them: each, clicked from where the player arrives, is
// walked onto and leaves for the world map within the walk's own time.
#include <gtest/gtest.h>

#include <vector>

#include "game/shell/gmouse.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_local.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "support/sample_tower.h"
#include "support/sample_world.h"
#include "support/shell_game.h"

using namespace drovane;
using namespace drovane::test;

namespace {

MapTransition left_for = {};
int leaves = 0;

int note_leave(MapTransition* transition)
{
    left_for = *transition;
    leaves++;
    return 0;
}

class AwayMap : public SampleMapGame {
protected:
    void SetUp() override
    {
        SampleMapGame::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        char name[] = "test.map";
        ASSERT_EQ(map_load(name), 0);
        ASSERT_EQ(obj_dude->tile, WORLD_ENTRANCE);
        static const MapTestHooks hooks = {note_leave, nullptr};
        map_set_test_hooks(&hooks);
        gmouse_enable();
        remove_bk_process(gmouse_bk_process);
        add_bk_process(gmouse_bk_process);
        gmouse_3d_set_mode(0);
    }
    void TearDown() override
    {
        remove_bk_process(gmouse_bk_process);
        map_set_test_hooks(nullptr);
        SampleMapGame::TearDown();
    }
};

// A player aims at a grid's picture: nearly all of it lies on the grid's own hexagon, and a click on its middle,
// from where the player arrives, walks onto that grid and leaves for the world map within the walk's time (a
// few seconds of game clock). Drawn half a hexagon high, its middle picked the hexagon behind it, and the walk
// there passed between two grids and never left.
TEST_F(AwayMap, EveryGridClickedOnItsPictureLeavesForTheWorldMap)
{
    std::vector<Object*> grids;
    for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
        if (obj_pid_is_exit_grid(object->pid)) {
            grids.push_back(object);
        }
    }
    ASSERT_EQ(grids.size(), 4u);
    for (Object* grid : grids) {
        int tile = grid->tile;
        SCOPED_TRACE(tile);
        EXPECT_EQ(grid->data.exitGrid.map, 0);
        obj_move_to_tile(obj_dude, WORLD_ENTRANCE, 0, nullptr);
        tile_set_center(WORLD_ENTRANCE, 2);
        Rect drawn;
        obj_bound(grid, &drawn);
        int inside = 0;
        int all = 0;
        for (int y = drawn.top; y <= drawn.bottom; y++) {
            for (int x = drawn.left; x <= drawn.right; x++) {
                all++;
                inside += tile_num(x, y, 0) == tile ? 1 : 0;
            }
        }
        EXPECT_GE(inside * 10, all * 7) << "of the picture's box on its hexagon: " << inside << " of " << all;
        int x = (drawn.left + drawn.right) / 2;
        int y = (drawn.top + drawn.bottom) / 2;
        mouse_set_position(x, y);
        for (int pass = 0; pass < 5; pass++) {
            driver.advance(20);
            get_input();
        }
        leaves = 0;
        uint32_t start = driver.now();
        gmouse_handle_event(x, y, MOUSE_EVENT_LEFT_BUTTON_UP);
        for (int pass = 0; pass < 1000 && leaves == 0; pass++) {
            driver.advance(20);
            get_input();
        }
        EXPECT_GE(leaves, 1);
        EXPECT_EQ(left_for.map, 0);
        EXPECT_EQ(obj_dude->tile, tile);
        EXPECT_LE(driver.now() - start, 8000u);
    }
}

} // namespace
