// Charged devices switched on and off with their trickle events and messages, and money totalled and
// adjusted across an inventory and its containers.
#include <gtest/gtest.h>

#include "game/rules/item.h"
#include "game/scripts/scripts.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "support/debug_capture.h"
#include "support/item_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class ItemMiscTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.open()); }
    void TearDown() override { world.close(); }

    // Gives the critter an item and marks it as held, in the right hand by default. The result is
    // checked with EXPECT_NE because ASSERT macros can only be used in functions that return void.
    Object* hold(Object* critter, int pid, unsigned int hand = OBJECT_IN_RIGHT_HAND)
    {
        Object* item = world.give(critter, pid);
        EXPECT_NE(item, nullptr);
        item->flags |= hand;
        return item;
    }

    // Sets the clock forward before running the queue, so a trickle event due exactly at the new
    // time is handled in this call.
    void pass(int ticks)
    {
        set_game_time(game_time() + ticks);
        queue_process();
    }

    ItemWorld world;
    Object* player = &world.rules.player;
    Object* guard = &world.rules.guard;
    DebugCapture log;
};

// The counter is made but given to nobody. The refusal has to come before anything changes: the
// PID stays that of the switched-off device, all 10 charges remain and no trickle event is queued.
TEST_F(ItemMiscTest, ADeviceOnTheMapDoesNotSwitchOn)
{
    Object* counter = world.make(ITEM_COUNTER);
    EXPECT_EQ(item_m_turn_on(counter), -1);
    EXPECT_NE(log.text().find("Carry it to switch it on."), std::string::npos);
    EXPECT_EQ(counter->pid, ITEM_COUNTER);
    EXPECT_EQ(item_m_curr_charges(counter), 10);
    EXPECT_EQ(queue_find(counter, EVENT_TYPE_ITEM_TRICKLE), 0);
    obj_erase_object(counter, nullptr);
}

// One charge runs the device for one minute, 600 ticks. The charge is spent when the device is
// switched on, so it shows 0 charges while it is still working, and the lack of a next charge is
// noticed only when the trickle event comes due. The second round adds another active device to
// show that the translucency lasts as long as one is still held.
TEST_F(ItemMiscTest, AStealthDeviceRunsOutAndTakesTheTranslucencyWithIt)
{
    for (bool second_device : { false, true }) {
        SCOPED_TRACE(second_device);
        Object* device = hold(player, ITEM_STEALTH);
        item_m_set_charges(device, 1);
        // This device is created with the switched-on PID and never passes through item_m_turn_on,
        // so the only device the test switches on is the first.
        Object* other = second_device ? hold(player, ITEM_STEALTH_ON, OBJECT_IN_LEFT_HAND) : nullptr;
        log.clear();
        ASSERT_EQ(item_m_turn_on(device), 0);
        EXPECT_EQ(device->pid, ITEM_STEALTH_ON);
        EXPECT_EQ(item_m_curr_charges(device), 0);
        EXPECT_NE(player->flags & OBJECT_TRANS_GLASS, 0u);
        EXPECT_EQ(item_m_on(device), 1);
        EXPECT_NE(log.text().find(" is on."), std::string::npos);
        pass(599);
        EXPECT_EQ(device->pid, ITEM_STEALTH_ON);
        pass(1);
        // No charge left: the player is told and the device goes off.
        EXPECT_NE(log.text().find("has no charge left."), std::string::npos);
        EXPECT_NE(log.text().find(" is off."), std::string::npos);
        EXPECT_EQ(device->pid, ITEM_STEALTH);
        EXPECT_EQ(item_m_on(device), 0);
        // When the first device goes off, the flag may be cleared only if no other active device
        // is held. With the second one in the left hand it must stay set.
        EXPECT_EQ(player->flags & OBJECT_TRANS_GLASS, second_device ? OBJECT_TRANS_GLASS : 0u);
        // Taking an active device out of the hand ends the effect too.
        if (other != nullptr) {
            ASSERT_EQ(item_remove_mult(player, other, 1), 0);
            EXPECT_EQ(player->flags & OBJECT_TRANS_GLASS, 0u);
            obj_erase_object(other, nullptr);
        }
        // Empties the player's hands so that the second round starts without the spent device.
        obj_inven_free(&player->inventory);
    }
}

// Two charges last 10 minutes. Switching on spends the first, the event after 3000 ticks spends
// the second and keeps the counter on, and the event after another 3000 finds none left and
// switches it off.
TEST_F(ItemMiscTest, ACounterSpendsAChargeEveryFiveMinutes)
{
    Object* counter = hold(player, ITEM_COUNTER);
    item_m_set_charges(counter, 2);
    ASSERT_EQ(item_m_turn_on(counter), 0);
    EXPECT_EQ(counter->pid, ITEM_COUNTER_ON);
    EXPECT_NE(log.text().find("Radiation 0."), std::string::npos);
    EXPECT_EQ(item_m_curr_charges(counter), 1);
    pass(2999);
    EXPECT_EQ(item_m_curr_charges(counter), 1);
    pass(1);
    EXPECT_EQ(item_m_curr_charges(counter), 0);
    EXPECT_EQ(item_m_on(counter), 1);
    pass(3000);
    EXPECT_EQ(counter->pid, ITEM_COUNTER);
    EXPECT_EQ(item_m_on(counter), 0);

    // Using it toggles it; leaving the map switches it off and drops the event.
    item_m_set_charges(counter, 5);
    // Three uses in a row switch the counter on, off and on again. It is therefore running, with
    // an event queued, when the map is left.
    EXPECT_EQ(item_m_use_charged_item(player, counter), 0);
    EXPECT_EQ(counter->pid, ITEM_COUNTER_ON);
    EXPECT_EQ(item_m_use_charged_item(player, counter), 0);
    EXPECT_EQ(counter->pid, ITEM_COUNTER);
    EXPECT_EQ(item_m_use_charged_item(player, counter), 0);
    queue_leaving_map();
    EXPECT_EQ(counter->pid, ITEM_COUNTER);
    EXPECT_EQ(queue_find(counter, EVENT_TYPE_ITEM_TRICKLE), 0);
    // The counter is already off here, and the handler still answers 1.
    EXPECT_EQ(item_m_turn_off_from_queue(counter, nullptr), 1);
}

// The sensor starts with 2 charges and is not switched on and off. A third use with no charge left
// still returns 0, so only the message tells that it did nothing.
TEST_F(ItemMiscTest, TheMotionSensorSpendsAChargeAUse)
{
    Object* sensor = hold(player, ITEM_SENSOR);
    EXPECT_EQ(item_m_use_charged_item(player, sensor), 0);
    EXPECT_EQ(item_m_curr_charges(sensor), 1);
    EXPECT_EQ(item_m_use_charged_item(player, sensor), 0);
    EXPECT_EQ(item_m_curr_charges(sensor), 0);
    log.clear();
    EXPECT_EQ(item_m_use_charged_item(player, sensor), 0);
    EXPECT_NE(log.text().find("has no charge left."), std::string::npos);
    // Other items do nothing.
    Object* stone = hold(player, ITEM_STONE);
    EXPECT_EQ(item_m_use_charged_item(player, stone), 0);
    EXPECT_EQ(stone->pid, ITEM_STONE);
}

TEST_F(ItemMiscTest, ChargeWordsAndTheirNullAnswers)
{
    Object* counter = world.make(ITEM_COUNTER);
    EXPECT_EQ(item_m_max_charges(counter), 10);
    EXPECT_EQ(item_m_cell_pid(counter), ITEM_CELL);
    EXPECT_EQ(item_m_cell(counter), 1);
    EXPECT_EQ(item_m_uses_charges(counter), 1);
    // A value above the maximum is cut to it, so asking for 50 stores 10 and still reports
    // success.
    EXPECT_EQ(item_m_set_charges(counter, 50), 0);
    EXPECT_EQ(item_m_curr_charges(counter), 10);
    EXPECT_EQ(item_m_set_charges(counter, 1), 0);
    EXPECT_EQ(item_m_dec_charges(counter), 0);
    EXPECT_EQ(item_m_curr_charges(counter), 0);
    // With the count at 0 the call fails with -1, so the number of charges never goes below zero.
    EXPECT_EQ(item_m_dec_charges(counter), -1);
    obj_erase_object(counter, nullptr);
    Object* stone = world.make(ITEM_STONE);
    EXPECT_EQ(item_m_uses_charges(stone), 0);
    EXPECT_EQ(item_m_on(stone), 0);
    obj_erase_object(stone, nullptr);
    // For a null item the plain queries answer 0, while the PID query, spending a charge and
    // switching on answer -1. Switching off answers 0.
    EXPECT_EQ(item_m_max_charges(nullptr), 0);
    EXPECT_EQ(item_m_curr_charges(nullptr), 0);
    EXPECT_EQ(item_m_cell_pid(nullptr), -1);
    EXPECT_EQ(item_m_cell(nullptr), 0);
    EXPECT_EQ(item_m_uses_charges(nullptr), 0);
    EXPECT_EQ(item_m_dec_charges(nullptr), -1);
    EXPECT_EQ(item_m_on(nullptr), 0);
    EXPECT_EQ(item_m_turn_on(nullptr), -1);
    EXPECT_EQ(item_m_turn_off(nullptr), 0);
}

// Each row gives the money in the guard's own stack and in two boxes, the amount to add or take,
// and what must be left. Taking 30 from 10 and 50 empties the own stack and takes the other 20
// from the first box, leaving 30. Taking 61 from the same 60 must fail before any stack is
// touched.
TEST_F(ItemMiscTest, MoneyIsTakenFromOwnStacksFirstThenFromContainers)
{
    struct Case {
        int own;
        int first_box, second_box;
        int amount;
        int result;
        int own_after, first_after, second_after;
    } cases[] = {
        { 10, 50, 0, -30, 0, 0, 30, 0 },   // the own stack goes, the container pays the rest
        { 10, 50, 0, -61, -1, 10, 50, 0 }, // more than there is: nothing changes
        { 10, 50, 0, -60, 0, 0, 0, 0 },
        { 40, 50, 0, -30, 0, 10, 50, 0 },
        { 0, 20, 50, -40, 0, 0, 0, 30 },   // the first container gives all it has, the second the rest
        { 0, 0, 0, 100, 0, 100, 0, 0 },    // a new stack
        { 10, 50, 0, 25, 0, 35, 50, 0 },   // added to the own stack
        { 0, 0, 50, 25, 0, 0, 0, 75 },     // the first container holding money receives it
        { 10, 0, 0, -10, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << "/" << c.first_box << "/" << c.second_box << " " << c.amount);
        // The boxes are given in this order because the adjustment goes through containers in the
        // order of the inventory, and the table's first and second columns rely on it.
        Object* first = world.give(guard, ITEM_BOX);
        Object* second = world.give(guard, ITEM_BOX);
        // Money is given only for amounts above 0, so a 0 in the table means that there is no
        // stack at all, not an empty one.
        if (c.own > 0) {
            world.give(guard, ITEM_MONEY, c.own);
        }
        if (c.first_box > 0) {
            world.give(first, ITEM_MONEY, c.first_box);
        }
        if (c.second_box > 0) {
            world.give(second, ITEM_MONEY, c.second_box);
        }
        EXPECT_EQ(item_caps_adjust(guard, c.amount), c.result);
        // This count looks at the guard's own slots only, while item_caps_total also goes into the
        // containers. That is why the total is compared with the sum of all three columns.
        EXPECT_EQ(inven_pid_quantity_carried(guard, ITEM_MONEY), c.own_after);
        EXPECT_EQ(item_caps_total(first), c.first_after);
        EXPECT_EQ(item_caps_total(second), c.second_after);
        EXPECT_EQ(item_caps_total(guard), c.own_after + c.first_after + c.second_after);
        // A used-up stack leaves no empty slot behind.
        EXPECT_LE(guard->inventory.length, 3);
        obj_inven_free(&guard->inventory);
    }
    EXPECT_EQ(item_caps_total(nullptr), 0);
    EXPECT_EQ(item_caps_adjust(nullptr, 5), -1);
    Object* money = world.make(ITEM_MONEY);
    EXPECT_EQ(item_caps_set_amount(money, 17), 0);
    EXPECT_EQ(item_caps_get_amount(money), 17);
    obj_erase_object(money, nullptr);
    Object* stone = world.make(ITEM_STONE);
    // An item that is not money answers -1 to both calls, which keeps it apart from a money object
    // holding 0.
    EXPECT_EQ(item_caps_get_amount(stone), -1);
    EXPECT_EQ(item_caps_set_amount(stone, 3), -1);
    obj_erase_object(stone, nullptr);
}

} // namespace
