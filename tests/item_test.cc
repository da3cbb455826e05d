// Items and inventories: stacking, removing parts of stacks, capacity and carry weight, moves that never
// lose or duplicate an item, weights and costs of nested containers, and the inventory queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "game/rules/item.h"
#include "game/rules/stat.h"
#include "game/screens/inventry.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "support/item_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

class ItemTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.open()); }
    void TearDown() override
    {
        // These globals belong to the inventory screen and outlive the test. They are cleared
        // before any item is erased, so that neither the teardown nor a later test meets a pointer
        // to an erased object.
        i_rhand = i_lhand = i_worn = nullptr;
        inven_dude = nullptr;
        // The loose boxes lie in no critter's inventory, so they are erased here while the world
        // is still open.
        for (Object* box : loose) {
            obj_erase_object(box, nullptr);
        }
        world.close();
    }

    // The slots of an owner as {pid, quantity}.
    static std::vector<std::pair<int, int>> slots(Object* owner)
    {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < owner->inventory.length; i++) {
            out.emplace_back(owner->inventory.items[i].item->pid, owner->inventory.items[i].quantity);
        }
        return out;
    }

    // Makes a container that nobody carries, so that its own size is the only limit on adding to
    // it and no carry weight plays a part. TearDown erases it; a test must not do so itself.
    Object* loose_box()
    {
        Object* box = world.make(ITEM_BOX);
        box->fid = 0;
        loose.push_back(box);
        return box;
    }

    ItemWorld world;
    Object* player = &world.rules.player;
    Object* guard = &world.rules.guard;
    Object* trader = &world.rules.trader;
    std::vector<Object*> loose;
};

// When an item merges into a slot, the object just added stays and the one that was there is
// erased. Code that keeps a pointer to the old object must look it up again after an add.
TEST_F(ItemTest, IdenticalItemsShareASlotAndTheAddedObjectTakesIt)
{
    Object* first = world.give(guard, ITEM_KNIFE);
    Object* second = world.make(ITEM_KNIFE);
    ASSERT_EQ(item_add_force(guard, second, 1), 0);
    // The slot's old object is erased (the leak checker would see it otherwise); the added one stays.
    EXPECT_EQ(slots(guard), (std::vector<std::pair<int, int>>{ { ITEM_KNIFE, 2 } }));
    EXPECT_EQ(guard->inventory.items[0].item, second);
    EXPECT_EQ(second->owner, guard);
    (void)first;

    // Adding the very object again changes nothing.
    EXPECT_EQ(item_add_force(guard, second, 1), 0);
    EXPECT_EQ(guard->inventory.items[0].quantity, 2);

    // A different number of rounds loaded is a different item.
    Object* pistol = world.give(guard, ITEM_PISTOL);
    Object* emptied = world.make(ITEM_PISTOL);
    // The emptied pistol has the same PID as the loaded one but a different load. Merging them
    // would lose that difference, so it gets a third slot.
    emptied->data.weapon.ammoQuantity = 0;
    ASSERT_EQ(item_add_force(guard, emptied, 1), 0);
    EXPECT_EQ(slots(guard), (std::vector<std::pair<int, int>>{ { ITEM_KNIFE, 2 }, { ITEM_PISTOL, 1 }, { ITEM_PISTOL, 1 } }));
    EXPECT_EQ(guard->inventory.items[1].item, pistol);

    // Money stacks whatever its own quantity word says.
    Object* money = world.give(guard, ITEM_MONEY, 30);
    Object* more = world.make(ITEM_MONEY);
    more->data.misc.quantity = 99;
    // For money the quantity passed to the add is what counts: 30 + 12 gives 42, and the 99 stored
    // in the object is ignored.
    ASSERT_EQ(item_add_force(guard, more, 12), 0);
    EXPECT_EQ(item_caps_total(guard), 42);
    (void)money;

    // A quantity of 0 and a null owner are both refused. The object is still the guard's, and his
    // total stays at 42.
    EXPECT_EQ(item_add_force(guard, more, 0), -1);
    EXPECT_EQ(item_add_force(nullptr, more, 1), -1);
    EXPECT_EQ(item_caps_total(guard), 42);
}

// A stack stores its number of packs and the rounds in the top pack; the packs below are full,
// with 10 shells each. Two packs with 5 on top hold 15 rounds and three with 7 on top hold 27, so
// the merged 42 rounds make 5 packs with 2 on top. An exact multiple ends with a full top pack of
// 10, never with an empty one.
TEST_F(ItemTest, AmmunitionStacksMergeTheirTopPacks)
{
    struct Case {
        int slot_packs, slot_top;
        int added_packs, added_top;
        int packs, top;
    } cases[] = {
        { 1, 7, 1, 5, 2, 2 },   // 12 rounds: a full pack and 2
        { 1, 3, 1, 5, 1, 8 },   // 8 rounds: the two partial packs become one
        { 1, 10, 1, 10, 2, 10 },
        { 2, 5, 3, 7, 5, 2 },   // 10 + 5 + 20 + 7 = 42 rounds
        { 1, 5, 1, 5, 1, 10 },  // exactly one pack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot_packs << "/" << c.slot_top << " + " << c.added_packs << "/" << c.added_top);
        Object* stack = world.give(guard, ITEM_SHELLS, c.slot_packs);
        stack->data.ammo.quantity = c.slot_top;
        Object* added = world.make(ITEM_SHELLS);
        added->data.ammo.quantity = c.added_top;
        ASSERT_EQ(item_add_force(guard, added, c.added_packs), 0);
        ASSERT_EQ(guard->inventory.length, 1);
        // As with other items, the added object becomes the slot's object, so the merged top count
        // has to be written into it.
        EXPECT_EQ(guard->inventory.items[0].item, added);
        EXPECT_EQ(guard->inventory.items[0].quantity, c.packs);
        EXPECT_EQ(item_w_curr_ammo(added), c.top);
        obj_inven_free(&guard->inventory);
    }
}

// The object passed in is the one that leaves, together with the partial pack, and a new copy
// stands for what remains. Taking 1 of 3 packs with 4 on top gives away 4 rounds and leaves 2 full
// packs, 20 rounds, so the 24 rounds are all accounted for.
TEST_F(ItemTest, RemovingPartOfAStackLeavesACopyOfFullPacks)
{
    struct Case {
        int packs, top, removed;
        int result;
        int left, removed_rounds;
    } cases[] = {
        { 3, 4, 1, 0, 2, 4 },  // the removed pack keeps the partial top
        { 3, 4, 2, 0, 1, 4 },
        { 3, 4, 3, 0, 0, 4 },  // the whole slot
        { 3, 4, 4, -1, 3, 4 }, // more than the slot holds
        { 3, 4, 0, -1, 3, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.packs << " packs, removing " << c.removed);
        Object* stack = world.give(guard, ITEM_SHELLS, c.packs);
        stack->data.ammo.quantity = c.top;
        EXPECT_EQ(item_remove_mult(guard, stack, c.removed), c.result);
        EXPECT_EQ(inven_pid_quantity_carried(guard, ITEM_SHELLS), c.left);
        // This holds for the refused rows too: the stack is then still in its slot and its top
        // pack still has 4 rounds.
        EXPECT_EQ(item_w_curr_ammo(stack), c.removed_rounds);
        if (c.left > 0 && c.result == 0) {
            Object* copy = guard->inventory.items[0].item;
            EXPECT_NE(copy, stack);
            EXPECT_EQ(item_w_curr_ammo(copy), 10);
            EXPECT_EQ(copy->owner, guard);
        }
        // After a successful removal the object has no owner and belongs to the caller, who must
        // erase it or place it somewhere. After a refusal it still lies in the inventory and is
        // freed with it.
        if (c.result == 0) {
            EXPECT_EQ(stack->owner, nullptr);
            obj_erase_object(stack, nullptr);
        }
        obj_inven_free(&guard->inventory);
    }
}

TEST_F(ItemTest, RemovalFindsItemsInsideContainersAndDropsHandMarks)
{
    Object* box = world.give(guard, ITEM_BOX);
    Object* inner = world.give(box, ITEM_BOX);
    Object* stone = world.give(inner, ITEM_STONE, 2);
    Object* knife = world.give(guard, ITEM_KNIFE);
    knife->flags |= OBJECT_IN_RIGHT_HAND | OBJECT_WORN;
    EXPECT_EQ(item_count(guard, stone), 2);
    // The stones lie two containers down, yet they are removed through the guard. The search has
    // to find the container that really holds them and take the slot out of that one.
    EXPECT_EQ(item_remove_mult(guard, stone, 2), 0);
    EXPECT_EQ(inner->inventory.length, 0);
    EXPECT_EQ(item_count(guard, stone), 0);
    // The stones have already left the guard, so the search finds nothing and answers -1.
    EXPECT_EQ(item_remove_mult(guard, stone, 1), -1);
    EXPECT_EQ(item_remove_mult(guard, knife, 1), 0);
    // Both marks must go with the removal; otherwise a knife lying elsewhere would still count as
    // held or worn.
    EXPECT_EQ(knife->flags & (OBJECT_IN_RIGHT_HAND | OBJECT_WORN), 0u);
    obj_erase_object(stone, nullptr);
    obj_erase_object(knife, nullptr);
}

// The contents must stay below the size of 10, not reach it: 8 + 1 = 9 fits and 9 + 1 = 10 is
// refused with -6. Adding 0 is a wrong request rather than a lack of room and gives -1.
TEST_F(ItemTest, ContainersRefuseWhatDoesNotFitBelowTheirSize)
{
    struct Case {
        int filled; // stones of size 1 already inside
        int added;
        int result;
    } cases[] = { { 9, 1, -6 }, { 8, 1, 0 }, { 0, 9, 0 }, { 0, 10, -6 }, { 5, 0, -1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filled << " + " << c.added);
        Object* box = loose_box();
        if (c.filled > 0) {
            world.give(box, ITEM_STONE, c.filled);
        }
        Object* stone = world.make(ITEM_STONE);
        stone->data.flags = 1; // its own slot
        EXPECT_EQ(item_add_mult(box, stone, c.added), c.result);
        EXPECT_EQ(item_c_curr_size(box), c.filled + (c.result == 0 ? c.added : 0));
        // A refused item has not changed hands, so the test still has to erase it. An accepted one
        // goes with the box.
        if (c.result != 0) {
            obj_erase_object(stone, nullptr);
        }
    }
    // A container inside counts with its own size, not its contents'.
    Object* box = loose_box();
    Object* inner = world.give(box, ITEM_BOX);
    world.give(inner, ITEM_STONE, 9);
    // The inner box holds 9 stones but takes only 1 of the outer box's size. Weight works
    // differently and does include what is inside.
    EXPECT_EQ(item_c_curr_size(box), 1);
    EXPECT_EQ(item_c_max_size(box), 10);
    EXPECT_EQ(item_c_max_size(nullptr), 0);
    EXPECT_EQ(item_c_curr_size(nullptr), 0);

    // A misc item holds only its power cell; other items hold nothing.
    Object* counter = world.make(ITEM_COUNTER);
    Object* cell = world.make(ITEM_CELL);
    Object* stone = world.make(ITEM_STONE);
    EXPECT_EQ(item_add_mult(counter, stone, 1), -1);
    // The cell now belongs to the counter, so below only the counter is erased and not the cell.
    EXPECT_EQ(item_add_mult(counter, cell, 1), 0);
    Object* knife = world.make(ITEM_KNIFE);
    EXPECT_EQ(item_add_mult(knife, stone, 1), -1);
    obj_erase_object(knife, nullptr);
    obj_erase_object(stone, nullptr);
    obj_erase_object(counter, nullptr);
}

TEST_F(ItemTest, CarryWeightIsReachedExactlyAndNotPassed)
{
    int limit = stat_level(guard, STAT_CARRY_WEIGHT);
    // Makes sure that the stack of cells below, the limit less 50, has a sensible size of more
    // than 10.
    ASSERT_GT(limit, 60);
    // Cells weigh 1 each: fill up to 50 below the limit, then a heavy item of 50 fits exactly.
    world.give(guard, ITEM_CELL, limit - 50);
    Object* heavy = world.make(ITEM_HEAVY);
    EXPECT_EQ(item_add_mult(guard, heavy, 1), 0);
    EXPECT_EQ(item_total_weight(guard), limit);
    Object* cell = world.make(ITEM_CELL);
    // The guard is exactly at his limit, so even a weight of 1 is refused with -6, although
    // exactly reaching the limit was allowed just before.
    EXPECT_EQ(item_add_mult(guard, cell, 1), -6);
    // The same holds for a container the critter carries.
    ASSERT_EQ(item_remove_mult(guard, heavy, 1), 0);
    Object* box = world.give(guard, ITEM_BOX);
    // The box is in the guard's inventory, so his carry weight counts for what goes into it. Cells
    // at limit - 50, the box at 1 and the heavy item at 50 make limit + 1. Taking away one cell
    // brings the sum to exactly the limit, and the same add succeeds.
    EXPECT_EQ(item_add_mult(box, heavy, 1), -6); // the box itself weighs 1
    // Splitting one cell off hands out the slot's own object and leaves a copy in its place, so
    // this pointer is the removed cell and has to be erased by the test.
    Object* one = guard->inventory.items[0].item;
    ASSERT_EQ(item_remove_mult(guard, one, 1), 0);
    obj_erase_object(one, nullptr);
    EXPECT_EQ(item_add_mult(box, heavy, 1), 0);
    EXPECT_EQ(item_total_weight(guard), limit);
    obj_erase_object(cell, nullptr);

    // A critter whose body is not a biped's carries nothing.
    Proto* proto;
    ASSERT_EQ(proto_ptr(trader->pid, &proto), 0);
    // The body type is read from the trader's prototype. The refusal has its own code, -5, so
    // callers can tell it from a lack of room.
    proto->critter.data.bodyType = 1;
    Object* stone = world.make(ITEM_STONE);
    EXPECT_EQ(item_add_mult(trader, stone, 1), -5);
    obj_erase_object(stone, nullptr);
}

// A weapon's load and a container's contents count toward the weight and cost of the item that
// holds them. Asked about a single object, a stack of ammunition answers for its top pack only;
// the container multiplies by the slot's quantity and prices the packs below as full ones.
TEST_F(ItemTest, WeightsAndCostsOfNestedContainersAndLoadedWeapons)
{
    Object* box = loose_box();
    world.give(box, ITEM_STONE, 2);
    Object* inner = world.give(box, ITEM_BOX);
    world.give(inner, ITEM_HEAVY);
    Object* pistol = world.give(box, ITEM_PISTOL); // 20 rounds: one pack of weight 2 and 20/24 of its cost
    Object* ammo = world.give(box, ITEM_AMMO, 3);
    ammo->data.ammo.quantity = 12;
    struct Case {
        Object* item;
        int weight, cost;
    } cases[] = {
        { inner, 1 + 50, 1 + 100 },
        { pistol, 1 + 2, 1 + 20 * 48 / 24 },
        { ammo, 2, 48 * 12 / 24 },
        // 1 + stones 2 x 3 + inner 51 + pistol 3 + ammo 3 x 2; cost 1 + 10 + 101 + 41 + (2 x 48 + 24).
        { box, 1 + 6 + 51 + 3 + 6, 1 + 10 + 101 + 41 + 120 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->pid);
        EXPECT_EQ(item_weight(c.item), c.weight);
        EXPECT_EQ(item_cost(c.item), c.cost);
    }
    // Loaded rounds weigh as whole packs.
    Object* smg = world.make(ITEM_SMG);
    // A started pack weighs as much as a full one. With 24 rounds to a pack of weight 2, 24 rounds
    // make the gun weigh 1 + 2 = 3, and 25 rounds need two packs, 1 + 4 = 5.
    for (auto [rounds, weight] : { std::pair{ 0, 1 }, { 1, 3 }, { 24, 3 }, { 25, 5 }, { 30, 5 } }) {
        smg->data.weapon.ammoQuantity = rounds;
        EXPECT_EQ(item_weight(smg), weight) << rounds;
    }
    obj_erase_object(smg, nullptr);
    EXPECT_EQ(item_total_weight(nullptr), 0);
    EXPECT_EQ(item_total_cost(nullptr), 0);
    EXPECT_EQ(item_weight(nullptr), 0);
    EXPECT_EQ(item_cost(nullptr), 0);
}

// While the screen is open, the items in its hand and armour slots are in no inventory, so weight
// and cost must add them from the globals. This is done only for the critter the screen belongs
// to.
TEST_F(ItemTest, ItemsTheOpenScreenHoldsCountForTheirCritterOnce)
{
    Object* stone = world.give(guard, ITEM_STONE);
    Object* knife = world.make(ITEM_KNIFE);
    Object* armour = world.make(ITEM_ARMOUR);
    int base = item_total_weight(guard);
    ASSERT_EQ(base, 3);
    inven_dude = guard;
    i_rhand = knife;
    i_lhand = knife; // one item in both hands
    i_worn = armour;
    EXPECT_EQ(inven_right_hand(guard), knife);
    EXPECT_EQ(inven_worn(guard), armour);
    EXPECT_EQ(inven_right_hand(trader), nullptr); // the screen is not on the trader
    // The knife is in both hand slots but is counted once, so the knife and the armour add 1 each
    // to the stone's 3.
    EXPECT_EQ(item_total_weight(guard), base + 1 + 1);
    EXPECT_EQ(item_total_cost(guard), 5 + 1 + 1);
    i_rhand = i_lhand = i_worn = nullptr;
    inven_dude = nullptr;
    EXPECT_EQ(item_total_weight(guard), base);
    // With the screen closed, a held item is found by the mark on an object in the inventory
    // instead of through the globals.
    stone->flags |= OBJECT_IN_LEFT_HAND;
    EXPECT_EQ(inven_left_hand(guard), stone);
    EXPECT_EQ(inven_right_hand(guard), nullptr);
    obj_erase_object(knife, nullptr);
    obj_erase_object(armour, nullptr);
}

TEST_F(ItemTest, HeldWornAndQueuedItemsNeverMergeSoNoHolderIsLeftDangling)
{
    // The holders of item pointers outside an inventory: the hands and armour (found by their marks, and
    // by combat through item_hit_with), the event queue (marked queued), the open screen (its held items are
    // out of the inventory, and a container it has entered never merges). None of these items merges, so an
    // add erases none of them; only the adding caller's own stale lookups could, and the added object is
    // the one that survives.
    Object* held = world.give(guard, ITEM_KNIFE);
    held->flags |= OBJECT_IN_RIGHT_HAND;
    Object* worn = world.give(guard, ITEM_ARMOUR);
    worn->flags |= OBJECT_WORN;
    Object* queued = world.give(guard, ITEM_STONE);
    // Queueing an event sets the queued mark on the stone. That mark is what keeps a plain stone
    // from merging with it and erasing the object the event points to.
    ASSERT_EQ(queue_add(100, queued, nullptr, EVENT_TYPE_ITEM_TRICKLE), 0);
    ASSERT_NE(queued->flags & OBJECT_QUEUED, 0u);
    Object* screen = world.make(ITEM_KNIFE);
    // The screen belongs to the trader while the items are added to the guard, and its knife lies
    // in no inventory, so the adds must leave it alone.
    inven_dude = trader;
    i_rhand = screen;

    Object* added[3] = { world.make(ITEM_KNIFE), world.make(ITEM_ARMOUR), world.make(ITEM_STONE) };
    for (Object* item : added) {
        ASSERT_EQ(item_add_force(guard, item, 1), 0);
    }
    // Six slots and no pair merged: each marked item keeps its slot and the plain one of the same
    // kind goes to the end.
    EXPECT_EQ(slots(guard), (std::vector<std::pair<int, int>>{
                                { ITEM_KNIFE, 1 }, { ITEM_ARMOUR, 1 }, { ITEM_STONE, 1 }, { ITEM_KNIFE, 1 }, { ITEM_ARMOUR, 1 }, { ITEM_STONE, 1 } }));
    EXPECT_EQ(item_hit_with(guard, HIT_MODE_RIGHT_WEAPON_PRIMARY), held);
    EXPECT_EQ(inven_worn(guard), worn);
    EXPECT_EQ(queue_find(queued, EVENT_TYPE_ITEM_TRICKLE), 1);
    EXPECT_EQ(queued->owner, guard);
    // A second plain knife merges with the plain one that was added, and that one is the erased one.
    Object* plain = world.make(ITEM_KNIFE);
    // The marked knife in the first slot comes first in the search but is passed over; the plain
    // knife in the fourth slot is the match.
    ASSERT_EQ(item_add_force(guard, plain, 1), 0);
    EXPECT_EQ(guard->inventory.items[3].item, plain);
    EXPECT_EQ(guard->inventory.items[3].quantity, 2);
    EXPECT_EQ(item_hit_with(guard, HIT_MODE_RIGHT_WEAPON_PRIMARY), held);
    EXPECT_EQ(inven_right_hand(trader), screen);
    queue_clear();
    obj_erase_object(screen, nullptr);
}

TEST_F(ItemTest, ARefusedMoveGoesBackAndAMoveToNowhereStops)
{
    Object* box = loose_box();
    world.give(box, ITEM_STONE, 8);
    Object* heavy = world.give(guard, ITEM_HEAVY); // size 4
    Object* stone = world.give(guard, ITEM_STONE, 3);
    // The box holds 8, so adding a size of 4 would make 12. The item is taken from the guard
    // before the box refuses it, so a refusal has to give it back to him.
    EXPECT_EQ(item_move(guard, box, heavy, 1), -1);
    EXPECT_EQ(heavy->owner, guard);
    EXPECT_EQ(item_count(guard, heavy), 1);
    EXPECT_EQ(item_move(guard, box, stone, 2), -1); // 10 is not below the size of 10
    EXPECT_EQ(inven_pid_quantity_carried(guard, ITEM_STONE), 3);
    // The stone is looked up again because taking part of a stack and merging it back can change
    // which object stands in the slot. The single stone brings the box to 9, the most it can hold.
    EXPECT_EQ(item_move(guard, box, inven_pid_is_carried_ptr(guard, ITEM_STONE), 1), 0);
    EXPECT_EQ(item_c_curr_size(box), 9);
    EXPECT_EQ(item_move(guard, box, heavy, 0), -1);
    EXPECT_EQ(item_move(trader, box, heavy, 1), -1); // not the trader's
    // The forced move takes no notice of size.
    EXPECT_EQ(item_move_force(guard, box, heavy, 1), 0);
    EXPECT_EQ(heavy->owner, box);

    // A container cannot go inside itself or anything it holds.
    Object* inner = world.give(box, ITEM_BOX);
    // The inner box is moved out to the guard so that he is the source in the two moves below.
    ASSERT_EQ(item_remove_mult(box, inner, 1), 0);
    ASSERT_EQ(item_add_force(guard, inner, 1), 0);
    Object* deepest = world.give(inner, ITEM_BOX);
    // The deepest box lies inside the inner one, so this move would close a ring that nothing
    // outside could reach. Even the forced move refuses it, and both owners stay as they were.
    EXPECT_EQ(item_move_force(guard, deepest, inner, 1), -1);
    EXPECT_EQ(item_move_force(guard, inner, inner, 1), -1);
    EXPECT_EQ(inner->owner, guard);
    EXPECT_EQ(deepest->owner, inner);

    // Everything moves; a slot the destination cannot take stays with the source and the move ends.
    Object* full = world.give(trader, ITEM_MONEY, INT_MAX);
    // The money is given last, so every other slot has been moved by the time the refusal ends the
    // loop. The result is 0 even though a slot stays behind.
    world.give(guard, ITEM_MONEY, 5);
    int before = guard->inventory.length;
    EXPECT_EQ(item_move_all(guard, trader), 0);
    EXPECT_EQ(slots(guard), (std::vector<std::pair<int, int>>{ { ITEM_MONEY, 5 } }));
    EXPECT_EQ(trader->inventory.length, 1 + before - 1);
    EXPECT_EQ(trader->inventory.items[0].item, full);
}

// Makes 2000 random moves between critters and nested boxes and counts everything again after each
// one. Boxes may be picked too, so the nesting changes on the way. The generator has a fixed seed,
// so a failing step number can be reproduced.
TEST_F(ItemTest, RandomMovesNeverLoseOrDuplicateAnItem)
{
    Object* box_a = world.give(guard, ITEM_BOX);
    Object* box_b = world.give(box_a, ITEM_BOX);
    Object* box_c = loose_box();
    Object* box_d = world.give(trader, ITEM_BOX);
    std::vector<Object*> owners = { player, guard, trader, box_a, box_b, box_c, box_d };
    const int kinds[] = { ITEM_STONE, ITEM_CELL, ITEM_KNIFE, ITEM_PISTOL, ITEM_AMMO, ITEM_MONEY, ITEM_HEAVY, ITEM_ARMOUR };
    std::mt19937 random(29);
    for (int i = 0; i < 40; i++) {
        Object* owner = owners[random() % owners.size()];
        int pid = kinds[random() % std::size(kinds)];
        ASSERT_NE(world.give(owner, pid, 1 + random() % 4), nullptr);
    }

    // Units by PID, the objects seen (each once, its owner its holder) and the total weight of the tops.
    auto census = [&](std::map<int, long long>& units, std::set<Object*>& seen, auto&& walk, Object* owner) -> void {
        for (int i = 0; i < owner->inventory.length; i++) {
            InventoryItem& slot = owner->inventory.items[i];
            // An object reached a second time is already in the set, so this fails if one object
            // stands in two slots.
            ASSERT_TRUE(seen.insert(slot.item).second);
            ASSERT_EQ(slot.item->owner, owner);
            ASSERT_GT(slot.quantity, 0);
            units[slot.item->pid] += slot.quantity;
            walk(units, seen, walk, slot.item);
        }
    };
    auto snapshot = [&](std::map<int, long long>& units, int& weight) {
        std::set<Object*> seen;
        units.clear();
        // Only these four are starting points. The other boxes are reached through whoever holds
        // them; starting from them as well would count their contents twice.
        for (Object* top : { player, guard, trader, box_c }) {
            census(units, seen, census, top);
        }
        weight = item_total_weight(player) + item_total_weight(guard) + item_total_weight(trader) + item_weight(box_c);
    };
    std::map<int, long long> start;
    int start_weight;
    snapshot(start, start_weight);
    int moved = 0;
    for (int step = 0; step < 2000; step++) {
        Object* from = owners[random() % owners.size()];
        // An empty owner has to be skipped before a slot is picked, since the remainder by a
        // length of 0 is undefined.
        if (from->inventory.length == 0) {
            continue;
        }
        // The slot is copied, not referenced, because a move can rearrange or shrink the array it
        // comes from.
        InventoryItem slot = from->inventory.items[random() % from->inventory.length];
        Object* to = owners[random() % owners.size()];
        int quantity = 1 + random() % slot.quantity;
        // The result is not checked, since many random moves are rightly refused, such as a box
        // into itself or too much for a container. Whether a move succeeds or fails, the counts
        // and the weight must be the same afterwards.
        int result = random() % 2 == 0 ? item_move(from, to, slot.item, quantity) : item_move_force(from, to, slot.item, quantity);
        moved += result == 0 ? 1 : 0;
        std::map<int, long long> now;
        int weight;
        snapshot(now, weight);
        ASSERT_EQ(now, start) << "step " << step;
        ASSERT_EQ(weight, start_weight) << "step " << step;
    }
    // Guards against a loop that passes only because nearly all its moves were refused.
    EXPECT_GT(moved, 200);
}

// The probe only describes what to look for and stays the test's own. One matching unit is split
// off a stack in a nested box and marked, so 3 stones become a slot of 2 and a slot of 1. The mark
// keeps the two from merging again.
TEST_F(ItemTest, ReplaceMarksOneUnitWithASlotOfItsOwn)
{
    Object* box = world.give(guard, ITEM_BOX);
    Object* stones = world.give(box, ITEM_STONE, 3);
    Object* probe = world.make(ITEM_STONE);
    Object* marked = item_replace(guard, probe, OBJECT_QUEUED);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->flags & OBJECT_QUEUED, OBJECT_QUEUED);
    EXPECT_EQ(marked->owner, box);
    EXPECT_EQ(slots(box), (std::vector<std::pair<int, int>>{ { ITEM_STONE, 2 }, { ITEM_STONE, 1 } }));
    EXPECT_EQ(box->inventory.items[1].item, marked);
    (void)stones;
    Object* knife = world.make(ITEM_KNIFE);
    // The guard carries no knife, so there is nothing to mark and the answer is null.
    EXPECT_EQ(item_replace(guard, knife, OBJECT_QUEUED), nullptr);
    EXPECT_EQ(item_replace(nullptr, knife, OBJECT_QUEUED), nullptr);
    obj_erase_object(knife, nullptr);
    obj_erase_object(probe, nullptr);
}

TEST_F(ItemTest, CountsQueuedEventsAndQueries)
{
    Object* box = world.give(guard, ITEM_BOX);
    Object* inner = world.give(box, ITEM_BOX);
    Object* stone = world.give(inner, ITEM_STONE, 4);
    world.give(guard, ITEM_AMMO, 2);
    Object* knife = world.give(guard, ITEM_KNIFE);
    world.give(guard, ITEM_AMMO_AP);
    EXPECT_EQ(item_count(guard, stone), 4);
    EXPECT_EQ(item_count(guard, knife), 1);
    EXPECT_EQ(item_count(trader, knife), 0);
    EXPECT_FALSE(item_queued(guard));
    EXPECT_FALSE(item_queued(nullptr));
    // The mark is set by hand, without an event. Being found two containers down shows that the
    // question covers the contents at every level, not just the item itself.
    stone->flags |= OBJECT_QUEUED;
    EXPECT_TRUE(item_queued(box));
    EXPECT_TRUE(item_queued(guard));
    EXPECT_FALSE(item_queued(knife));
    stone->flags &= ~OBJECT_QUEUED;

    EXPECT_EQ(inven_find_type(guard, ITEM_TYPE_AMMO, nullptr)->pid, ITEM_AMMO);
    // The cursor holds the slot of the last match, and the search goes on from the one after it.
    // Starting at -1 therefore includes slot 0.
    int cursor = -1;
    std::vector<int> found;
    for (Object* item = inven_find_type(guard, ITEM_TYPE_AMMO, &cursor); item != nullptr; item = inven_find_type(guard, ITEM_TYPE_AMMO, &cursor)) {
        found.push_back(item->pid);
    }
    EXPECT_EQ(found, (std::vector<int>{ ITEM_AMMO, ITEM_AMMO_AP }));
    // The slots are box, ammunition, knife and the other ammunition. A type of -1 accepts any
    // item, so the search after slot 1 stops at the knife in slot 2 and moves the cursor there.
    cursor = 1;
    EXPECT_EQ(inven_find_type(guard, -1, &cursor), knife);
    EXPECT_EQ(cursor, 2);

    EXPECT_EQ(inven_find_id(guard, stone->id), stone);
    // The search by id includes the owner itself, so the guard's own id gives back the guard.
    EXPECT_EQ(inven_find_id(guard, guard->id), guard);
    EXPECT_EQ(inven_find_id(guard, -77), nullptr);
    EXPECT_EQ(inven_pid_is_carried(guard, ITEM_STONE), 0); // top level only
    EXPECT_EQ(inven_pid_is_carried(guard, ITEM_KNIFE), 1);
    EXPECT_EQ(inven_pid_is_carried_ptr(guard, ITEM_KNIFE), knife);
    Object* apart = world.make(ITEM_AMMO);
    apart->data.flags = 1; // a second slot of the PID
    ASSERT_EQ(item_add_force(guard, apart, 1), 0);
    // The count adds up all slots of the PID: 2 in the first and 1 in the slot kept apart. The
    // other kind of ammunition has its own PID and is left out.
    EXPECT_EQ(inven_pid_quantity_carried(guard, ITEM_AMMO), 3);

    EXPECT_EQ(item_get_type(knife), ITEM_TYPE_WEAPON);
    EXPECT_EQ(item_size(stone), 1);
    EXPECT_EQ(item_get_type(nullptr), -1);
    EXPECT_EQ(item_size(nullptr), 0);
}

TEST_F(ItemTest, HandsOfHitModesGreyWeaponsAndUseCosts)
{
    Object* right = world.give(player, ITEM_FLAMER);
    right->flags |= OBJECT_IN_RIGHT_HAND;
    Object* left = world.give(player, ITEM_STONE);
    left->flags |= OBJECT_IN_LEFT_HAND;
    struct Case {
        int mode;
        // Modes 0, 1 and 6 look in the left hand and 2, 3 and 7 in the right. The others have no
        // item, and that includes values outside the range such as -1.
        Object* item;
    } cases[] = { { 0, left }, { 1, left }, { 6, left }, { 2, right }, { 3, right }, { 7, right }, { 4, nullptr }, { 5, nullptr }, { 8, nullptr }, { -1, nullptr } };
    for (const Case& c : cases) {
        EXPECT_EQ(item_hit_with(player, c.mode), c.item) << c.mode;
    }
    // A thing that is no weapon costs 2 to use.
    EXPECT_EQ(item_mp_cost(player, 0, false), 2);
    // Mode 7 finds the flamer, which is a weapon, and still costs 2.
    EXPECT_EQ(item_mp_cost(player, 7, false), 2);

    struct Grey {
        int results;
        int pid;
        bool grey;
    } greys[] = {
        { 0, ITEM_FLAMER, false }, { 0x10, ITEM_FLAMER, true }, { 0x20, ITEM_KNIFE, false }, { 0x30, ITEM_KNIFE, true }, { 0x30, ITEM_STONE, false },
    };
    for (const Grey& g : greys) {
        player->data.critter.combat.results = g.results;
        Object* item = world.make(g.pid);
        EXPECT_EQ(item_grey(item), g.grey) << g.results << " " << g.pid;
        obj_erase_object(item, nullptr);
    }
    EXPECT_FALSE(item_grey(nullptr));
}

// The second argument is the armour taken off and the third the one put on; either may be null.
// Putting on and then taking off the same armour has to bring every bonus back to where it
// started.
TEST_F(ItemTest, ArmourMovesThePlayersBonuses)
{
    Object* armour = world.make(ITEM_ARMOUR);
    int ac = stat_get_bonus(player, STAT_ARMOR_CLASS);
    int dr3 = stat_get_bonus(player, STAT_DAMAGE_RESISTANCE + 3);
    int dt6 = stat_get_bonus(player, STAT_DAMAGE_THRESHOLD + 6);
    int melee = stat_get_bonus(player, STAT_MELEE_DAMAGE);
    adjust_ac(player, nullptr, armour);
    EXPECT_EQ(stat_get_bonus(player, STAT_ARMOR_CLASS), ac + 5);
    EXPECT_EQ(stat_get_bonus(player, STAT_DAMAGE_RESISTANCE + 3), dr3 + 13);
    EXPECT_EQ(stat_get_bonus(player, STAT_DAMAGE_THRESHOLD + 6), dt6 + 6);
    EXPECT_EQ(stat_get_bonus(player, STAT_MELEE_DAMAGE), melee + 2); // the armour's perk
    adjust_ac(player, armour, nullptr);
    EXPECT_EQ(stat_get_bonus(player, STAT_ARMOR_CLASS), ac);
    EXPECT_EQ(stat_get_bonus(player, STAT_DAMAGE_RESISTANCE + 3), dr3);
    EXPECT_EQ(stat_get_bonus(player, STAT_DAMAGE_THRESHOLD + 6), dt6);
    EXPECT_EQ(stat_get_bonus(player, STAT_MELEE_DAMAGE), melee);
    // A bonus loaded at the edge of int stops there rather than wrapping, and taking the armour off comes back down.
    stat_set_bonus(player, STAT_ARMOR_CLASS, INT_MAX - 2);
    stat_set_bonus(player, STAT_DAMAGE_RESISTANCE + 3, INT_MIN + 1);
    // Armour class would be INT_MAX - 2 + 5 and stops at INT_MAX. The resistance has room: INT_MIN
    // + 1 + 13 = INT_MIN + 14.
    adjust_ac(player, nullptr, armour);
    EXPECT_EQ(stat_get_bonus(player, STAT_ARMOR_CLASS), INT_MAX);
    EXPECT_EQ(stat_get_bonus(player, STAT_DAMAGE_RESISTANCE + 3), INT_MIN + 14);
    adjust_ac(player, armour, nullptr);
    // Taking the armour off a second time reaches the lower edge. Armour class falls by 5 twice to
    // INT_MAX - 10; the resistance goes to INT_MIN + 1 and would then pass INT_MIN, so it stops
    // there.
    adjust_ac(player, armour, nullptr);
    EXPECT_EQ(stat_get_bonus(player, STAT_ARMOR_CLASS), INT_MAX - 10);
    EXPECT_EQ(stat_get_bonus(player, STAT_DAMAGE_RESISTANCE + 3), INT_MIN);
    stat_set_bonus(player, STAT_ARMOR_CLASS, ac);
    stat_set_bonus(player, STAT_DAMAGE_RESISTANCE + 3, dr3);
    // The armour came off once more than it went on, which left the melee bonus 2 too low, so it
    // is set back as well.
    stat_set_bonus(player, STAT_MELEE_DAMAGE, melee);
    // Other critters keep their values.
    int guard_ac = stat_get_bonus(guard, STAT_ARMOR_CLASS);
    adjust_ac(guard, nullptr, armour);
    EXPECT_EQ(stat_get_bonus(guard, STAT_ARMOR_CLASS), guard_ac);
    obj_erase_object(armour, nullptr);
}

} // namespace

namespace {

class ItemDropTest : public ItemTest {
protected:
    void TearDown() override
    {
        // Dropped objects lie on the map and belong to no inventory, so they are erased before the
        // base class closes the world. The head of the list is read anew each time because erasing
        // an object takes its node away.
        for (int tile : { 20110, 20111 }) {
            while (obj_list_at(tile) != nullptr) {
                obj_erase_object(obj_list_at(tile)->object, nullptr);
            }
        }
        ItemTest::TearDown();
    }

    // Lists a tile as sorted pairs of PID and quantity, so a test does not depend on the order in
    // which things were dropped. Each object is also checked to have no owner and no hand or worn
    // mark left from its carrier.
    static std::vector<std::pair<int, int>> on_tile(int tile)
    {
        std::vector<std::pair<int, int>> out;
        for (ObjectListNode* node = obj_list_at(tile); node != nullptr; node = node->next) {
            out.emplace_back(node->object->pid, node->object->data.misc.quantity);
            EXPECT_EQ(node->object->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND | OBJECT_WORN), 0u);
            EXPECT_EQ(node->object->owner, nullptr);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A stack of 3 stones lands as three objects, while 40 money lands as one object that carries the
// 40 in its quantity word. For the other items that word is 0.
TEST_F(ItemDropTest, EverythingLandsOnTheTileOneObjectPerUnitAndMoneyAsOne)
{
    world.give(guard, ITEM_STONE, 3);
    world.give(guard, ITEM_MONEY, 40);
    world.give(guard, ITEM_KNIFE)->flags |= OBJECT_IN_RIGHT_HAND;
    world.give(guard, ITEM_ARMOUR)->flags |= OBJECT_WORN;
    guard->fid = 0x31003005; // index 5 facing 3, holding a weapon of code 3
    EXPECT_EQ(item_drop_all(guard, 20110), 0);
    EXPECT_EQ(guard->inventory.length, 0);
    EXPECT_EQ(on_tile(20110), (std::vector<std::pair<int, int>>{ { ITEM_KNIFE, 0 }, { ITEM_ARMOUR, 0 }, { ITEM_STONE, 0 },
                                  { ITEM_STONE, 0 }, { ITEM_STONE, 0 }, { ITEM_MONEY, 40 } }));
    // The worn armour took the look back to the prototype's; the held weapon went with its code.
    EXPECT_EQ(fid_weapon_code(guard->fid), 0);
    EXPECT_EQ(fid_index(guard->fid), 0);
    EXPECT_EQ(fid_direction(guard->fid), 3);
    // Nothing to drop: nothing happens.
    EXPECT_EQ(item_drop_all(guard, 20111), 0);
    EXPECT_EQ(obj_list_at(20111), nullptr);
}

TEST_F(ItemDropTest, AnItemThatCannotBePlacedGoesBackAndTheDropStops)
{
    world.give(guard, ITEM_STONE, 3);
    world.give(guard, ITEM_CELL, 2);
    // Tile -5 does not exist, so the first stone cannot be placed. The drop ends there without
    // trying the cells, and the answer is 0 although nothing was dropped.
    EXPECT_EQ(item_drop_all(guard, -5), 0);
    // The unit taken off the stack merged back into it, in its place.
    EXPECT_EQ(slots(guard), (std::vector<std::pair<int, int>>{ { ITEM_STONE, 3 }, { ITEM_CELL, 2 } }));
}

} // namespace
