// Objects destroyed while an inventory screen holds them: the held and worn items the screen takes out of its
// owner's list are not put back once gone, even when a new object has taken their memory meanwhile.
#include <gtest/gtest.h>

#include "game/rules/item.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_query.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "support/inventory_screen.h"
#include "support/object_free_check.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class InventoryLife : public InventoryScreen {
protected:
    static int count_in(Object* owner, Object* item)
    {
        int count = 0;
        for (int i = 0; i < owner->inventory.length; i++) {
            count += owner->inventory.items[i].item == item ? 1 : 0;
        }
        return count;
    }
};

// A script run from the screen (an item's use procedure) may destroy what the player holds or wears.
TEST_F(InventoryLife, AHeldItemDestroyedWhileTheScreenIsOpenIsNotPutBack)
{
    struct Case {
        const char* name;
        unsigned int mark;
        int pid;
    } cases[] = {
        {"right hand", OBJECT_IN_RIGHT_HAND, WORLD_PISTOL_PID},
        {"both hands", OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND, WORLD_PISTOL_PID},
        {"worn", OBJECT_WORN, WORLD_VEST_PID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        empty(obj_dude);
        Object* tonic = give(WORLD_TONIC_PID, 2);
        Object* held = give(c.pid);
        ASSERT_NE(held, nullptr);
        held->flags |= c.mark;
        Object* newcomer = nullptr;
        run([&](InputScript& s) {
            s.idle().then([&] {
                 ASSERT_EQ(obj_erase_object(held, nullptr), 0);
                 // The next object of the same size takes the freed memory, out in the world.
                 ASSERT_EQ(obj_pid_new(&newcomer, c.pid), 0);
                 EXPECT_EQ(newcomer, held) << "the newcomer took other memory: the test shows less than it should";
             }).code('i');
        });
        ASSERT_NE(newcomer, nullptr);
        EXPECT_EQ(count_in(obj_dude, newcomer), 0);
        EXPECT_EQ(newcomer->owner, nullptr);
        EXPECT_EQ(newcomer->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND | OBJECT_WORN), 0u);
        EXPECT_EQ(obj_dude->inventory.length, 1);
        EXPECT_EQ(count_in(obj_dude, tonic), 1);
        EXPECT_EQ(i_rhand, nullptr);
        EXPECT_EQ(i_lhand, nullptr);
        EXPECT_EQ(i_worn, nullptr);
        obj_erase_object(newcomer, nullptr);
    }
}

// The same under the check that an object's memory goes only by its destruction: freed blocks go back at once,
// poisoned, so a held item put back after it is gone is a read of freed memory.
TEST_F(InventoryLife, TheScreenFreesNoObjectOutsideItsDestruction)
{
    Object* pistol = give(WORLD_PISTOL_PID);
    Object* vest = give(WORLD_VEST_PID);
    ASSERT_NE(vest, nullptr);
    ASSERT_NE(pistol, nullptr);
    pistol->flags |= OBJECT_IN_RIGHT_HAND;
    vest->flags |= OBJECT_WORN;
    {
        ObjectFreeCheck check;
        run([&](InputScript& s) {
            s.idle().then([&] { ASSERT_EQ(obj_erase_object(pistol, nullptr), 0); }).code('i');
        });
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    ASSERT_EQ(obj_dude->inventory.length, 1);
    EXPECT_EQ(obj_dude->inventory.items[0].item, vest);
    EXPECT_NE(vest->flags & OBJECT_WORN, 0u);
}

} // namespace
