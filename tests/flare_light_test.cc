// A lit flare in a critter's hand lights the critter; whichever way it leaves the hand (put away, dropped from
// the inventory screen or by a script, put into a bag, burnt out, destroyed), the critter has its own light
// again, and the light grid stays the one built afresh from the objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/base/game_time.h"
#include "game/rules/actions.h"
#include "game/rules/inven.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/shell/game.h"
#include "game/shell/intface.h"
#include "game/world/anim.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
#include "support/inventory_screen.h"
#include "support/input_script.h"
#include "support/light_rebuild.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kPlayerLight = 4;
constexpr int kFullLight = 0x10000;
constexpr int kFlareLight = 8;

class FlareLight : public InventoryScreen {
protected:
    // A flare struck in the owner's list, the way the inventory's use strikes it: it burns, queued to go out.
    Object* struck(Object* owner)
    {
        Object* flare = give(WORLD_UNLIT_FLARE_PID, 1, owner);
        if (flare == nullptr || protinst_use_item(owner, flare) != 0 || flare->pid != WORLD_FLARE_PID) {
            return nullptr;
        }
        return flare;
    }

    // The game loop's frames until every sequence has run its course.
    void settle()
    {
        for (int pass = 0; pass < 2000; pass++) {
            driver.advance(20);
            get_input();
        }
    }

    // Wielded in the hand the bar has not active, so no take-out sequence is left behind.
    static void wield(Object* critter, Object* flare, int right_hand)
    {
        ASSERT_EQ(inven_wield(critter, flare, right_hand), 0);
        register_clear(critter);
    }
};

TEST_F(FlareLight, TheLitFlareLeavingThePlayersHandTakesItsLight)
{
    enum Place { LIST, GROUND, BAG, GONE, HAND };
    struct Case {
        const char* what;
        std::function<void(Object* flare, Object* bag)> leave;
        Place place;
    } cases[] = {
        {"put away", [](Object*, Object*) { EXPECT_EQ(inven_unwield(obj_dude, 0), 0); }, LIST},
        {"dropped by a script", [](Object* flare, Object*) { EXPECT_EQ(obj_drop(obj_dude, flare), 0); },
         GROUND},
        {"moved into a bag by a script",
         [](Object* flare, Object* bag) { EXPECT_EQ(item_move(obj_dude, bag, flare, 1), 0); },
         BAG},
        {"destroyed", [](Object* flare, Object*) { EXPECT_EQ(obj_destroy(flare), 0); }, GONE},
        {"burnt out",
         [](Object*, Object*) {
             set_game_time(game_time() + 72000);
             queue_process();
         },
         GONE},
        {"dropped from the inventory screen's hand",
         [this](Object* flare, Object*) {
             int entries = proto_action_can_use(flare->pid) || proto_action_can_use_on(flare->pid) ? 2 : 1;
             run([&](InputScript& s) {
                 toggle_hand(s);
                 menu(s, kLeftX, kHandY, entries);
                 s.code(27);
             });
         },
         GROUND},
        {"dragged from the hand into the bag on the screen",
         [this](Object*, Object*) {
             run([&](InputScript& s) {
                 drag(s, kLeftX, kHandY, kRowX, row_y(0));
                 s.code(27);
             });
         },
         BAG},
        // The screen takes the held items out of the list while it is open: kept in the hand, the flare
        // still lights the player once it closes.
        {"kept in the hand through the screen",
         [this](Object*, Object*) { run([](InputScript& s) { s.code(27); }); }, HAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        empty(obj_dude);
        ASSERT_EQ(obj_set_light(obj_dude, kPlayerLight, kFullLight, nullptr), 0);
        Object* bag = give(kChestPid);
        ASSERT_NE(bag, nullptr);
        Object* flare = struck(obj_dude);
        ASSERT_NE(flare, nullptr);
        ObjectHandle handle = obj_handle(flare);
        wield(obj_dude, flare, 0);
        ASSERT_EQ(obj_dude->lightDistance, kFlareLight);
        ASSERT_EQ(light_drift(), "");

        c.leave(flare, bag);
        flare = obj_from_handle(handle);
        switch (c.place) {
        case LIST:
            ASSERT_NE(flare, nullptr);
            EXPECT_EQ(flare->owner, obj_dude);
            EXPECT_EQ(flare->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND), 0u);
            break;
        case GROUND:
            ASSERT_NE(flare, nullptr);
            EXPECT_EQ(flare->owner, nullptr);
            EXPECT_EQ(flare->tile, obj_dude->tile);
            break;
        case BAG:
            ASSERT_NE(flare, nullptr);
            EXPECT_EQ(flare->owner, bag);
            break;
        case GONE:
            EXPECT_EQ(flare, nullptr);
            break;
        case HAND:
            EXPECT_EQ(inven_left_hand(obj_dude), flare);
            break;
        }
        EXPECT_EQ(obj_dude->lightDistance, c.place == HAND ? kFlareLight : kPlayerLight);
        EXPECT_EQ(obj_dude->lightIntensity, kFullLight);
        EXPECT_EQ(light_drift(), "");
        if (flare != nullptr && flare->owner == nullptr) {
            obj_destroy(flare);
        }
    }
}

// Another critter gets its prototype's light back, not the player's.
TEST_F(FlareLight, ACrittersLitFlareDroppedGivesItsOwnLightBack)
{
    Object* critter = nullptr;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object != obj_dude && pid_type(object->pid) == OBJ_TYPE_CRITTER && object->tile != -1) {
            critter = object;
            break;
        }
    }
    ASSERT_NE(critter, nullptr);
    Proto* proto;
    ASSERT_EQ(proto_ptr(critter->pid, &proto), 0);
    ASSERT_LT(proto->critter.lightDistance, kFlareLight);
    Object* flare = struck(critter);
    ASSERT_NE(flare, nullptr);
    // Lit in its hand as a script's wield would: marked, with the light the flare gives.
    flare->flags |= OBJECT_IN_RIGHT_HAND;
    ASSERT_EQ(obj_set_light(critter, kFlareLight, kFullLight, nullptr), 0);
    ASSERT_EQ(light_drift(), "");

    ASSERT_EQ(obj_drop(critter, flare), 0);
    EXPECT_EQ(flare->owner, nullptr);
    EXPECT_EQ(critter->lightDistance, proto->critter.lightDistance);
    EXPECT_EQ(critter->lightIntensity, proto->critter.lightIntensity);
    EXPECT_EQ(light_drift(), "");
}

// Struck while already in the hand (the bar's item button uses the hand's item), the flare lights its holder
// as it would have, wielded lit; put away, the player's own light again.
TEST_F(FlareLight, AFlareStruckInTheHandLightsItsHolder)
{
    Object* flare = give(WORLD_UNLIT_FLARE_PID);
    ASSERT_NE(flare, nullptr);
    flare->flags |= OBJECT_IN_LEFT_HAND;
    ASSERT_EQ(obj_set_light(obj_dude, kPlayerLight, kFullLight, nullptr), 0);
    ASSERT_EQ(protinst_use_item(obj_dude, flare), 0);
    ASSERT_EQ(flare->pid, WORLD_FLARE_PID);
    EXPECT_EQ(obj_dude->lightDistance, kFlareLight);
    EXPECT_EQ(obj_dude->lightIntensity, kFullLight);
    EXPECT_EQ(light_drift(), "");
    EXPECT_EQ(inven_unwield(obj_dude, 0), 0);
    EXPECT_EQ(obj_dude->lightDistance, kPlayerLight);
    EXPECT_EQ(light_drift(), "");
}

// Dropped lit, picked up off the floor with the pointer's sequence and dragged onto a hand on the inventory
// screen, the flare lights its bearer once the screen has closed, and after each of the bar's hand swaps (its
// art change sequence) that make that hand the active one or the other; dragged back into the list, the
// player has his own light again.
TEST_F(FlareLight, ALitFlareFromTheFloorLightsTheHandThroughTheBarsSwaps)
{
    struct Case {
        const char* what;
        bool active_hand;
        int swaps;
    } cases[] = {
        {"onto the active hand", true, 0},
        {"onto the other hand, then made the active one", false, 1},
        {"onto the active hand, swapped away and back", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        empty(obj_dude);
        ASSERT_EQ(obj_set_light(obj_dude, kPlayerLight, kFullLight, nullptr), 0);
        Object* flare = struck(obj_dude);
        ASSERT_NE(flare, nullptr);

        // Dropped at the feet from the list with the screen's action menu.
        int entries = proto_action_can_use(flare->pid) || proto_action_can_use_on(flare->pid) ? 2 : 1;
        run([&](InputScript& s) {
            toggle_hand(s);
            menu(s, kRowX, row_y(0), entries);
            s.code(27);
        });
        ASSERT_EQ(flare->owner, nullptr);
        ASSERT_EQ(flare->tile, obj_dude->tile);

        // A step away, then the pointer's pick-up: the walk back, the reach and the take.
        int beside = tile_num_in_direction(flare->tile, 1, 1);
        ASSERT_EQ(register_begin(ANIMATION_REQUEST_RESERVED), 0);
        ASSERT_EQ(register_object_move_to_tile(obj_dude, beside, obj_dude->elevation, -1, 0), 0);
        ASSERT_EQ(register_end(), 0);
        settle();
        ASSERT_EQ(obj_dude->tile, beside);
        ASSERT_EQ(action_get_an_object(obj_dude, flare), 0);
        settle();
        ASSERT_EQ(flare->owner, obj_dude);
        EXPECT_EQ(obj_dude->lightDistance, kPlayerLight) << "carried in the list";

        bool right = (intface_is_item_right_hand() != 0) == c.active_hand;
        int hand_x = right ? kRightX : kLeftX;
        run([&](InputScript& s) {
            drag(s, kRowX, row_y(0), hand_x, kHandY);
            s.code(27);
        });
        ASSERT_EQ(right ? inven_right_hand(obj_dude) : inven_left_hand(obj_dude), flare);
        EXPECT_GE(obj_dude->lightDistance, flare->lightDistance) << "the screen closed";
        for (int swap = 0; swap < c.swaps; swap++) {
            SCOPED_TRACE(testing::Message() << "swap " << swap + 1);
            game_handle_input('b', false);
            settle();
            EXPECT_GE(obj_dude->lightDistance, flare->lightDistance);
        }
        Object* active = nullptr;
        ASSERT_EQ(intface_get_current_item(&active), 0);
        EXPECT_EQ(active, flare) << "in the active hand";
        EXPECT_GE(obj_dude->lightIntensity, flare->lightIntensity);
        EXPECT_EQ(light_drift(), "");

        run([&](InputScript& s) {
            drag(s, hand_x, kHandY, kRowX, row_y(0));
            s.code(27);
        });
        EXPECT_EQ(flare->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND), 0u);
        EXPECT_EQ(obj_dude->lightDistance, kPlayerLight) << "out of the hand";
        EXPECT_EQ(obj_dude->lightIntensity, kFullLight);
        EXPECT_EQ(light_drift(), "");
    }
}

} // namespace
