// The player walking on the sample world: a click on a hexagon through the input layer orders the
// walk, the background processes of each input pass advance it frame by frame, and the map view is
// redrawn as the player moves; a second click on the same hexagon runs.
#include "game/world/anim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/art.h"
#include "game/base/config.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
#include "plib/color/color.h"
#include "plib/vxw/mouse.h"
#include "support/art_writer.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "support/palette_writer.h"
#include "support/sample_world.h"
#include "support/sample_world_fixture.h"
#include "support/win_fixture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The colour of the walking and running frames (not a cycling colour).
constexpr uint8_t kWalkColor = 150;

// Frames whose hot spot moves a quarter of the way to the next hexagon, drawn in the player's colour.
std::vector<uint8_t> moving_frames(int frames)
{
    FrmSpec spec = frm_walking(frames, WORLD_PLAYER_WIDTH, WORLD_PLAYER_HEIGHT);
    for (auto& direction : spec.stored) {
        for (FrameSpec& frame : direction) {
            frame.pixels.assign(static_cast<size_t>(WORLD_PLAYER_WIDTH * WORLD_PLAYER_HEIGHT), kWalkColor);
        }
    }
    return frm_bytes(spec);
}

class PlayerWalk : public SampleWorldFixture {
protected:
    std::vector<WorldFile> world_files() override
    {
        std::vector<WorldFile> files = sample_world_files();
        // Walking (ab) and running (at) art for both player bodies.
        for (const char* base : {"hmjmps", "hfjmps"}) {
            files.push_back({true, std::string("art/critters/") + base + "ab.frm", moving_frames(8)});
            files.push_back({true, std::string("art/critters/") + base + "at.frm", moving_frames(4)});
        }
        return files;
    }

    void SetUp() override
    {
        SampleWorldFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        anim_init();
        char name[] = "test.map";
        ASSERT_EQ(map_load(name), 0);
        ASSERT_EQ(obj_turn_on(obj_dude, nullptr), 0);
    }

    void TearDown() override
    {
        if (started) {
            anim_exit();
        }
        SampleWorldFixture::TearDown();
    }

    // Moves the cursor onto the hexagon's centre and presses and releases the left button; the press
    // is what the game's mouse handling turns into a move order.
    void click(int tile)
    {
        int x = 0;
        int y = 0;
        ASSERT_EQ(0, tile_coord(tile, &x, &y, 0));
        win.move(x + 16, y + 8);
        win.press(true);
        ASSERT_NE(0, mouse_get_buttons() & MOUSE_EVENT_LEFT_BUTTON_DOWN);
        ASSERT_EQ(0, dude_move(-1));
        win.press(false);
    }

    // One frame of the game loop: 16 ms, one input pass with its background processes.
    void frame()
    {
        win.input().advance(16);
        win.step();
    }

    int pixel(int x, int y) const { return display_buf[y * 640 + x]; }
};

TEST_F(PlayerWalk, ClickWalksThereFrameByFrameAndRedrawsEachStep)
{
    const int start = obj_dude->tile;
    const int goal = tile_num_in_direction(tile_num_in_direction(start, 1, 3), 2, 2);
    click(goal);

    std::vector<int> tiles = {start};
    int frames = 0;
    bool walking = false;
    while (obj_dude->tile != goal && frames < 200) {
        walking = walking || fid_anim_code(obj_dude->fid) == 1;
        size_t blits_before = win.blits().size();
        int before = obj_dude->tile;
        frame();
        frames++;
        if (obj_dude->tile != before) {
            tiles.push_back(obj_dude->tile);
            EXPECT_EQ(1, tile_dist(before, obj_dude->tile));
            // The step reached the screen, and the map view shows the walking player on its new hexagon.
            EXPECT_GT(win.blits().size(), blits_before);
            if (fid_anim_code(obj_dude->fid) == 1) {
                int x = 0;
                int y = 0;
                tile_coord(obj_dude->tile, &x, &y, 0);
                EXPECT_EQ(kWalkColor, pixel(x + 16 + obj_dude->x, y + 8 + obj_dude->y - WORLD_PLAYER_HEIGHT / 2));
            }
        }
    }
    EXPECT_EQ(goal, obj_dude->tile);
    EXPECT_EQ(static_cast<size_t>(tile_dist(start, goal) + 1), tiles.size());
    // A frame at a time: at least four frames a hexagon at 10 frames a second.
    EXPECT_GE(frames, 4 * tile_dist(start, goal));
    EXPECT_TRUE(walking);
    // Arrived, the player stands again.
    EXPECT_EQ(0, fid_anim_code(obj_dude->fid));
    EXPECT_EQ(0, obj_dude->x);
}

TEST_F(PlayerWalk, SecondClickOnTheSameHexRuns)
{
    const int goal = tile_num_in_direction(obj_dude->tile, 4, 5);
    click(goal);
    for (int i = 0; i < 8; i++) {
        frame();
    }
    EXPECT_EQ(1, fid_anim_code(obj_dude->fid));
    EXPECT_NE(goal, obj_dude->tile);

    click(goal);
    int frames = 0;
    bool ran = false;
    while (obj_dude->tile != goal && frames < 200) {
        frame();
        frames++;
        ran = ran || fid_anim_code(obj_dude->fid) == 19;
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(goal, obj_dude->tile);
}

} // namespace
