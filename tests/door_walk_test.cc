// Walks against real doors: a hexagon walled in but for a door, a walk planned while the way was open, the
// door shut after; the player and locked doors stop at it, people open it and go through, and the door's
// own sequence leaves it open and passable. Using doors directly, and their state repair.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rules/combat.h"
#include "game/rules/protinst.h"
#include "game/world/anim.h"
#include "game/world/anim_local.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "platform.h"
#include "support/art_writer.h"
#include "support/object_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int GOAL = 20100;
constexpr int DOOR_PID = 0x2000001;
// The side of the goal the door is on; the walker comes from there.
constexpr int DOOR_SIDE = 1;

uint32_t now = 100000;

class DoorWalk : public testing::Test {
protected:
    void SetUp() override
    {
        now = 100000;
        platform_set_clock([] { return now; }, [](uint32_t) {});
        combat_state = 0;
        map_elevation = 0;
        char first;
        char second;
        art_get_code(1, 0, &first, &second);
        ASSERT_TRUE(world.critters.patch(std::string("art/critters/hmjmps") + first + second + ".frm",
            frm_bytes(frm_walking(8, 20, 40))));
        ASSERT_TRUE(world.open());
        // The door art: four frames, each moving the hot spot.
        ASSERT_TRUE(world.master.patch("art/scenery/tree.frm", frm_bytes(frm_walking(4, 30, 50))));
        anim_init();

        Proto* proto = nullptr;
        ASSERT_EQ(proto_find_free_subnode(OBJ_TYPE_SCENERY, &proto), 0);
        std::memset(proto, 0, sizeof(SceneryProto));
        proto->header = {DOOR_PID, -1, art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0)};
        proto->scenery.sid = -1;
        proto->scenery.data.type = 0;

        for (int direction = 0; direction < 6; direction++) {
            if (direction == DOOR_SIDE)
                continue;
            Object* wall = nullptr;
            ASSERT_EQ(obj_new(&wall, art_id(OBJ_TYPE_WALL, 0, 0, 0, 0), -1), 0);
            ASSERT_EQ(obj_move_to_tile(wall, tile_num_in_direction(GOAL, direction, 1), 0, nullptr), 0);
        }
    }

    void TearDown() override
    {
        anim_reset();
        proto_remove_all();
        world.close();
    }

    Object* walker(int tile)
    {
        Object* object = nullptr;
        EXPECT_EQ(obj_new(&object, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 1), -1), 0);
        EXPECT_EQ(obj_move_to_tile(object, tile, 0, nullptr), 0);
        return object;
    }

    Object* shut_door(bool locked)
    {
        Object* door = nullptr;
        EXPECT_EQ(obj_new(&door, art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0), DOOR_PID), 0);
        door->data.door.openFlags = locked ? LOCK_LOCKED : 0;
        EXPECT_EQ(obj_move_to_tile(door, tile_num_in_direction(GOAL, DOOR_SIDE, 1), 0, nullptr), 0);
        return door;
    }

    void run()
    {
        for (int passes = 0; curr_sad > 0 && passes < 300; passes++) {
            now += 100;
            object_animate();
        }
    }

    // Plans the walk to the goal while the way is open, then shuts the door and lets every sequence run.
    Object* walk_into(Object* mover, bool locked)
    {
        EXPECT_EQ(register_begin(0), 0);
        EXPECT_EQ(register_object_move_to_tile(mover, GOAL, 0, -1, 0), 0);
        EXPECT_EQ(register_end(), 0);
        Object* door = shut_door(locked);
        run();
        return door;
    }

    ObjectWorld world;
};

TEST_F(DoorWalk, PathsGoThroughClosedDoorsForPeopleOnly)
{
    Object* person = walker(tile_num_in_direction(GOAL, DOOR_SIDE, 4));
    Object* door = shut_door(false);
    EXPECT_GT(make_path(person, person->tile, GOAL, nullptr, 0), 0);
    EXPECT_EQ(make_path(obj_dude, person->tile, GOAL, nullptr, 0), 0);
    door->data.door.openFlags = LOCK_LOCKED;
    EXPECT_EQ(make_path(person, person->tile, GOAL, nullptr, 0), 0);
    // Open, any walker passes.
    door->flags |= OBJECT_NO_BLOCK;
    EXPECT_GT(make_path(obj_dude, person->tile, GOAL, nullptr, 0), 0);
}

TEST_F(DoorWalk, TheShutDoorStopsThePlayer)
{
    const int start = tile_num_in_direction(GOAL, DOOR_SIDE, 4);
    ASSERT_EQ(obj_move_to_tile(obj_dude, start, 0, nullptr), 0);
    Object* door = walk_into(obj_dude, false);
    EXPECT_EQ(obj_dude->tile, tile_num_in_direction(GOAL, DOOR_SIDE, 2));
    EXPECT_EQ(door->data.door.openFlags & DOOR_OPEN, 0);
    EXPECT_EQ(door->flags & OBJECT_NO_BLOCK, 0u);
}

TEST_F(DoorWalk, PeopleOpenUnlockedDoorsAndStopAtLockedOnes)
{
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        Object* person = walker(tile_num_in_direction(GOAL, DOOR_SIDE, 4));
        Object* door = walk_into(person, locked);
        if (locked) {
            EXPECT_EQ(person->tile, tile_num_in_direction(GOAL, DOOR_SIDE, 2));
            EXPECT_EQ(door->data.door.openFlags, LOCK_LOCKED);
        } else {
            EXPECT_EQ(person->tile, GOAL);
            // The door's sequence ran to its end: open, passable, see-through.
            EXPECT_EQ(door->data.door.openFlags, DOOR_OPEN);
            EXPECT_EQ(door->flags & (OBJECT_NO_BLOCK | OBJECT_LIGHT_THRU | OBJECT_SHOOT_THRU),
                OBJECT_NO_BLOCK | OBJECT_LIGHT_THRU | OBJECT_SHOOT_THRU);
        }
        Rect rect;
        obj_erase_object(door, &rect);
        obj_erase_object(person, &rect);
        anim_reset();
    }
}

TEST_F(DoorWalk, UsingADoorOpensItEvenLockedAndPassingLeavesItAsItWas)
{
    Object* door = shut_door(true);
    // No script keeps it shut: the lock only sounds.
    EXPECT_EQ(obj_use_door(obj_dude, door, 0), 0);
    run();
    EXPECT_EQ(door->data.door.openFlags, LOCK_LOCKED | DOOR_OPEN);
    EXPECT_EQ(door->frame, 3);
    EXPECT_NE(door->flags & OBJECT_NO_BLOCK, 0u);
    EXPECT_EQ(obj_use_door(obj_dude, door, 0), 0);
    run();
    EXPECT_EQ(door->data.door.openFlags, LOCK_LOCKED);
    EXPECT_EQ(door->frame, 0);
    EXPECT_EQ(door->flags & OBJECT_NO_BLOCK, 0u);

    // Passing through swings it open and shut again without changing its state.
    door->data.door.openFlags = 0;
    EXPECT_EQ(obj_use_door(obj_dude, door, 1), 0);
    run();
    EXPECT_EQ(door->data.door.openFlags, 0);
    EXPECT_EQ(door->frame, 0);
    EXPECT_EQ(door->flags & OBJECT_NO_BLOCK, 0u);

    // A closed door already on its way open is left alone.
    door->data.door.openFlags = DOOR_OPEN;
    EXPECT_EQ(obj_use_door(obj_dude, door, 0), -1);
    EXPECT_EQ(obj_use_door(obj_dude, nullptr, 0), -1);
}

TEST_F(DoorWalk, DoorStateSnapsToTheEndFrameWithTheSkippedOffsets)
{
    Object* door = shut_door(false);
    door->rotation = 2;
    CacheEntry* handle;
    Art* art = art_ptr_lock(door->fid, &handle);
    ASSERT_NE(art, nullptr);
    ASSERT_EQ(art_frame_max_frame(art), 4);
    int hot_x[4];
    int hot_y[4];
    for (int frame = 0; frame < 4; frame++)
        ASSERT_EQ(art_frame_hot(art, frame, door->rotation, &hot_x[frame], &hot_y[frame]), 0);
    art_ptr_unlock(handle);

    // Cut short on frame 1: frames 2 and 3 still move it.
    ASSERT_EQ(obj_set_frame(door, 1, nullptr), 0);
    door->data.door.openFlags = DOOR_OPEN;
    EXPECT_EQ(check_door_state(door, nullptr), 0);
    EXPECT_EQ(door->frame, 3);
    EXPECT_EQ(door->x, hot_x[2] + hot_x[3]);
    EXPECT_EQ(door->y, hot_y[2] + hot_y[3]);
    EXPECT_EQ(door->flags & 0xA0000010u, 0xA0000010u);
    // At the end already: nothing moves.
    EXPECT_EQ(check_door_state(door, nullptr), 0);
    EXPECT_EQ(door->x, hot_x[2] + hot_x[3]);

    // Closing from the last frame takes back frames 2, 1 and 0.
    door->data.door.openFlags = 0;
    EXPECT_EQ(check_door_state(door, nullptr), 0);
    EXPECT_EQ(door->frame, 0);
    EXPECT_EQ(door->x, hot_x[3] - hot_x[1] - hot_x[0]);
    EXPECT_EQ(door->y, hot_y[3] - hot_y[1] - hot_y[0]);
    EXPECT_EQ(door->flags & 0xA0000010u, 0u);
}

} // namespace
