// Locks and jams of items, and the end of an object's life: every event that ends an object takes it out
// of the inventory that holds it first.
#include "game/rules/protinst.h"

#include <gtest/gtest.h>

#include "game/rules/object_behaviour.h"
#include "game/scripts/scripts.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "plib/vxw/memory.h"
#include "support/rules_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class ProtinstTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.open());
        queue_init();
    }
    void TearDown() override
    {
        queue_clear();
        mem_free(world.guard.inventory.items);
        world.close();
    }

    // The guard holds a flask (and a second one after it); the first is returned.
    Object* give_flasks()
    {
        world.guard.inventory.items = static_cast<InventoryItem*>(mem_malloc(sizeof(InventoryItem) * 2));
        world.guard.inventory.capacity = 2;
        world.guard.inventory.length = 2;
        Object* flasks[2];
        for (Object*& flask : flasks) {
            EXPECT_EQ(obj_pid_new(&flask, RULES_FLASK_PID), 0);
            obj_disconnect(flask, nullptr);
            flask->owner = &world.guard;
        }
        world.guard.inventory.items[0] = {flasks[0], 1};
        world.guard.inventory.items[1] = {flasks[1], 1};
        second = flasks[1];
        return flasks[0];
    }

    RulesWorld world;
    Object* second = nullptr;
};

TEST_F(ProtinstTest, EveryEventThatEndsAnItemTakesItOutOfItsHolder)
{
    for (int type : {EVENT_TYPE_FLARE, EVENT_TYPE_EXPLOSION, EVENT_TYPE_EXPLOSION_FAILURE}) {
        SCOPED_TRACE(type);
        Object* flask = give_flasks();
        ASSERT_EQ(queue_add(10, flask, nullptr, type), 0);
        ASSERT_EQ(queue_add(20, flask, nullptr, EVENT_TYPE_ITEM_TRICKLE), 0);
        set_game_time(game_time() + 10);
        queue_process();
        ASSERT_EQ(world.guard.inventory.length, 1);
        EXPECT_EQ(world.guard.inventory.items[0].item, second);
        // The flask's other events went with it.
        EXPECT_EQ(queue_next_time(), 0);
        obj_destroy(second);
        EXPECT_EQ(world.guard.inventory.length, 0);
        mem_free(world.guard.inventory.items);
        world.guard.inventory.items = nullptr;
    }
}

TEST_F(ProtinstTest, ExplosionsLeftBehindWithTheMapEndTheirItems)
{
    Object* flask = give_flasks();
    queue_add(100, flask, nullptr, EVENT_TYPE_EXPLOSION);
    queue_add(100, second, nullptr, EVENT_TYPE_EXPLOSION_FAILURE);
    queue_leaving_map();
    EXPECT_EQ(world.guard.inventory.length, 0);
    EXPECT_EQ(queue_next_time(), 0);
}

TEST_F(ProtinstTest, DestroyRefusesWhatItsHolderDoesNotHold)
{
    EXPECT_EQ(obj_destroy(nullptr), -1);
    Object* flask = give_flasks();
    Object stranger{};
    flask->owner = &stranger;
    EXPECT_EQ(obj_destroy(flask), -1);
    EXPECT_EQ(world.guard.inventory.length, 2);
    flask->owner = &world.guard;
    EXPECT_EQ(obj_destroy(flask), 0);
    EXPECT_EQ(obj_destroy(second), 0);
}

TEST_F(ProtinstTest, LocksOfItemsAndJamsOfContainersOnly)
{
    Object flask{};
    flask.pid = RULES_FLASK_PID;
    EXPECT_FALSE(obj_is_locked(&flask));
    EXPECT_EQ(obj_lock(&flask), 0);
    EXPECT_TRUE(obj_is_locked(&flask));
    EXPECT_EQ(flask.data.flags, LOCK_LOCKED);
    EXPECT_EQ(obj_unlock(&flask), 0);
    EXPECT_EQ(flask.data.flags, 0);
    // A misc item is no container: it neither jams nor opens.
    EXPECT_EQ(obj_jam_lock(&flask), -1);
    EXPECT_EQ(obj_lock_is_jammed(&flask), 0);
    EXPECT_FALSE(obj_is_openable(&flask));
    EXPECT_EQ(obj_toggle_open(&flask), -1);
    EXPECT_EQ(obj_open(&flask), 0);
    // A critter has no lock word.
    EXPECT_EQ(obj_lock(&world.guard), -1);
    EXPECT_EQ(obj_lock(nullptr), -1);
    EXPECT_FALSE(obj_is_locked(nullptr));
}

} // namespace

namespace {

TEST_F(ProtinstTest, DoorAndContainerLocksJamsAndStates)
{
    Object door{};
    door.pid = RULES_DOOR_PID;
    door.fid = 0x2000000;
    door.sid = -1;
    Object chest{};
    chest.pid = RULES_CHEST_PID;
    chest.sid = -1;
    for (Object* object : {&door, &chest}) {
        EXPECT_TRUE(obj_is_lockable(object));
        EXPECT_TRUE(obj_is_openable(object));
    }
    EXPECT_TRUE(obj_is_a_portal(&door));

    // The door keeps its bits in the door flags, the container in its updated flags.
    EXPECT_EQ(obj_lock(&door), 0);
    EXPECT_EQ(door.data.door.openFlags, LOCK_LOCKED);
    EXPECT_EQ(door.data.flags, 0);
    EXPECT_EQ(obj_jam_lock(&chest), 0);
    EXPECT_EQ(chest.data.flags, LOCK_JAMMED);
    EXPECT_EQ(obj_lock_is_jammed(&chest), 1);
    EXPECT_EQ(obj_unjam_lock(&chest), 0);
    EXPECT_EQ(obj_lock_is_jammed(&chest), 0);
    EXPECT_EQ(obj_jam_lock(&door), 0);
    EXPECT_EQ(door.data.door.openFlags, LOCK_LOCKED | LOCK_JAMMED);

    // A locked door: the script operations leave it shut, the toggle says no.
    EXPECT_EQ(obj_open(&door), 0);
    EXPECT_EQ(obj_toggle_open(&door), -1);
    EXPECT_EQ(door.frame, 0);
    EXPECT_EQ(door.data.door.openFlags & LOCK_JAMMED, LOCK_JAMMED);
    EXPECT_FALSE(obj_is_open(&door));

    // A locked container is never opened by a use.
    EXPECT_EQ(obj_lock(&chest), 0);
    EXPECT_EQ(obj_use_container(&world.player, &chest), -1);
    EXPECT_EQ(chest.frame, 0);
    EXPECT_EQ(obj_use_container(&world.player, &door), -1);

    // The sequence steps set and clear only the open bit.
    EXPECT_EQ(set_door_state_open(&door, nullptr), 0);
    EXPECT_EQ(door.data.door.openFlags, LOCK_LOCKED | LOCK_JAMMED | DOOR_OPEN);
    EXPECT_EQ(set_door_state_closed(&door, nullptr), 0);
    EXPECT_EQ(door.data.door.openFlags, LOCK_LOCKED | LOCK_JAMMED);

    // A wall has no lock; a non-door scenery object would still take the bit (not a portal check).
    Object wall{};
    wall.pid = 0x3000001;
    EXPECT_EQ(obj_lock(&wall), -1);
    EXPECT_FALSE(obj_is_lockable(&wall));
}

} // namespace
