// Walks against real doors: a hexagon walled in but for a door, a walk planned while the way was open, the
// door shut after; the player and locked doors stop at it, people open it and go through, and the door's
// own sequence leaves it open and passable.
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
        platform_set_clock(nullptr, nullptr);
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

    // Plans the walk to the goal while the way is open, then shuts the door and lets every sequence run.
    Object* walk_into(Object* mover, bool locked)
    {
        EXPECT_EQ(register_begin(0), 0);
        EXPECT_EQ(register_object_move_to_tile(mover, GOAL, 0, -1, 0), 0);
        EXPECT_EQ(register_end(), 0);
        Object* door = shut_door(locked);
        for (int passes = 0; curr_sad > 0 && passes < 300; passes++) {
            now += 100;
            object_animate();
        }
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

} // namespace
