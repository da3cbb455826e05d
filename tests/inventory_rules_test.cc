// The inventory screens against the item rules, driven as a player drives them: wearing armour and what it
// does to the body and the armour class, one item in both hands, the carry limit, containers within
// containers, and a census of every item after a long run of moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/rules/item.h"
#include "game/rules/stat.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/shell/display.h"
#include "game/shell/gmouse.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "support/inventory_screen.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

std::vector<std::string> printed;

class InventoryRules : public InventoryScreen {
protected:
    void SetUp() override
    {
        InventoryScreen::SetUp();
        printed.clear();
        display_set_print_hook([](const char* text) { printed.emplace_back(text); });
    }
    void TearDown() override
    {
        display_set_print_hook(nullptr);
        InventoryScreen::TearDown();
    }

    // A container item (the chest's prototype, which holds up to 1000 in size) lying beside the player.
    Object* box_on_map()
    {
        Object* item = nullptr;
        if (obj_pid_new(&item, kChestPid) == -1) {
            return nullptr;
        }
        obj_disconnect(item, nullptr);
        obj_connect(item, obj_dude->tile + 1, obj_dude->elevation, nullptr);
        return item;
    }
};

// Armour dragged onto the armour slot gives the body the armour's look for the player's gender and adds its
// armour class; taken off into the list, both go back. The look stays on the player once the screen closes.
TEST_F(InventoryRules, WornArmourChangesTheBodyAndTheArmourClass)
{
    Proto* proto = nullptr;
    ASSERT_EQ(proto_ptr(WORLD_VEST_PID, &proto), 0);
    const ArmorProtoData saved = proto->item.data.armor;
    // Distinct critter art for each gender: the guard's look for men, the raider's for women.
    proto->item.data.armor.maleFid = 2;
    proto->item.data.armor.femaleFid = 1;
    const int gender = stat_level(obj_dude, STAT_GENDER);
    const int look = art_shelm_guy_num;
    ASSERT_NE(look, 1);
    ASSERT_NE(look, 2);
    struct Case {
        int gender;
        int index;
    } cases[] = {{0, 2}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gender);
        ASSERT_EQ(stat_set_base(obj_dude, STAT_GENDER, c.gender), 0);
        Object* vest = give(WORLD_VEST_PID);
        const int ac = stat_level(obj_dude, STAT_ARMOR_CLASS);
        int worn_index = -1;
        int worn_ac = -1;
        run([&](InputScript& s) {
            drag(s, kRowX, row_y(0), kArmourX, kArmourY);
            s.then([&] {
                 worn_index = fid_index(i_fid);
                 worn_ac = stat_level(obj_dude, STAT_ARMOR_CLASS);
             }).code(27);
        });
        EXPECT_EQ(worn_index, c.index);
        EXPECT_EQ(worn_ac, ac + 8);
        EXPECT_EQ(fid_index(obj_dude->fid), c.index);
        EXPECT_NE(vest->flags & OBJECT_WORN, 0u);

        int bare_index = -1;
        int bare_ac = -1;
        run([&](InputScript& s) {
            drag(s, kArmourX, kArmourY, kRowX, row_y(0));
            s.then([&] {
                 bare_index = fid_index(i_fid);
                 bare_ac = stat_level(obj_dude, STAT_ARMOR_CLASS);
             }).code(27);
        });
        EXPECT_EQ(bare_index, look);
        EXPECT_EQ(bare_ac, ac);
        EXPECT_EQ(fid_index(obj_dude->fid), look);
        EXPECT_EQ(vest->flags & OBJECT_WORN, 0u);
        EXPECT_EQ(item_count(obj_dude, vest), 1);
        empty(obj_dude);
    }
    stat_set_base(obj_dude, STAT_GENDER, gender);
    proto->item.data.armor = saved;
}

// The worn armour dragged onto a hand that holds a pistol: the pistol goes into the list, the armour into
// the hand, and the armour's bonus and look leave the body.
TEST_F(InventoryRules, WornArmourDraggedOntoAWeaponHandTakesItsPlace)
{
    Object* pistol = give(WORLD_PISTOL_PID);
    Object* vest = give(WORLD_VEST_PID);
    pistol->flags |= OBJECT_IN_RIGHT_HAND;
    const int bare_ac = stat_level(obj_dude, STAT_ARMOR_CLASS);
    // Worn the way the screen wears it, so its bonus is on the player.
    run([&](InputScript& s) { drag(s, kRowX, row_y(0), kArmourX, kArmourY); s.code(27); });
    ASSERT_EQ(stat_level(obj_dude, STAT_ARMOR_CLASS), bare_ac + 8);
    Object* right = nullptr;
    Object* worn = vest;
    int listed = -1;
    run([&](InputScript& s) {
        drag(s, kArmourX, kArmourY, kRightX, kHandY);
        s.then([&] {
             right = i_rhand;
             worn = i_worn;
             listed = pud->length;
         }).code(27);
    });
    EXPECT_EQ(right, vest);
    EXPECT_EQ(worn, nullptr);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(stat_level(obj_dude, STAT_ARMOR_CLASS), bare_ac);
    EXPECT_EQ(pistol->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND), 0u);
    EXPECT_EQ(vest->flags & (OBJECT_IN_RIGHT_HAND | OBJECT_WORN), OBJECT_IN_RIGHT_HAND);
    EXPECT_EQ(fid_index(obj_dude->fid), art_shelm_guy_num);
}

// One item held in both hands leaves both slots together wherever it goes, from either hand; on the armour
// slot (it is no armour) it stays where it was.
TEST_F(InventoryRules, AnItemInBothHandsLeavesBothSlotsTogether)
{
    struct Case {
        const char* name;
        int from_x;
        int to_x;
        int to_y;
        bool into_bag;
        bool stays;
    } cases[] = {
        {"right hand to the list", kRightX, kRowX, row_y(3), false, false},
        {"left hand to the list", kLeftX, kRowX, row_y(3), false, false},
        {"right hand into the bag", kRightX, kRowX, row_y(0), true, false},
        {"left hand into the bag", kLeftX, kRowX, row_y(0), true, false},
        {"onto the armour slot", kRightX, kArmourX, kArmourY, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* bag = give(kChestPid);
        Object* pistol = give(WORLD_PISTOL_PID);
        pistol->flags |= OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND;
        Census before = census();
        Object* left = pistol;
        Object* right = pistol;
        run([&](InputScript& s) {
            drag(s, c.from_x, kHandY, c.to_x, c.to_y);
            s.then([&] {
                 left = i_lhand;
                 right = i_rhand;
             }).code(27);
        });
        if (c.stays) {
            EXPECT_EQ(left, pistol);
            EXPECT_EQ(right, pistol);
            EXPECT_EQ(pistol->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND),
                      OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND);
        } else {
            EXPECT_EQ(left, nullptr);
            EXPECT_EQ(right, nullptr);
            EXPECT_EQ(pistol->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND), 0u);
            EXPECT_EQ(pistol->owner, c.into_bag ? bag : obj_dude);
        }
        // One pistol, held or listed exactly once.
        Census after = census();
        EXPECT_EQ(after.units, before.units);
        EXPECT_FALSE(after.duplicate);
        EXPECT_FALSE(after.wrong_owner);
        empty(obj_dude);
    }
}

// A player loaded to his carry weight can still move what he carries into a bag he carries, from the list
// or from a hand: the weight he carries does not change.
TEST_F(InventoryRules, ACarriedItemGoesIntoACarriedBagAtTheCarryLimit)
{
    struct Case {
        const char* name;
        bool held;
    } cases[] = {{"from the list", false}, {"from the right hand", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* bag = give(kChestPid);
        Object* pistol = give(WORLD_PISTOL_PID);
        const int capacity = stat_level(obj_dude, STAT_CARRY_WEIGHT);
        // Bullets of weight 1 a box make up the rest to exactly the limit.
        give(WORLD_BULLETS_PID, capacity - item_total_weight(obj_dude));
        ASSERT_EQ(item_total_weight(obj_dude), capacity);
        if (c.held) {
            pistol->flags |= OBJECT_IN_RIGHT_HAND;
        }
        run([&](InputScript& s) {
            drag(s, c.held ? kRightX : kRowX, c.held ? kHandY : row_y(1), kRowX, row_y(0));
            s.code(27);
        });
        EXPECT_EQ(pistol->owner, bag);
        EXPECT_EQ(item_count(bag, pistol), 1);
        EXPECT_EQ(pistol->flags & OBJECT_IN_RIGHT_HAND, 0u);
        EXPECT_EQ(item_total_weight(obj_dude), capacity);
        empty(obj_dude);
    }
}

// On the loot screen an item that would take the player past his carry weight stays in the chest with
// message 25; a lighter one comes over.
TEST_F(InventoryRules, LootTooHeavyForThePlayerStaysInTheChest)
{
    Object* chest = box_on_map();
    ASSERT_NE(chest, nullptr);
    Object* vest = give(WORLD_VEST_PID, 1, chest);
    Object* bullets = give(WORLD_BULLETS_PID, 1, chest);
    const int capacity = stat_level(obj_dude, STAT_CARRY_WEIGHT);
    // Room for 7: the vest weighs 8, a box of bullets 1.
    give(WORLD_TONIC_PID, 1);
    give(WORLD_BULLETS_PID, capacity - 7 - item_total_weight(obj_dude));
    ASSERT_EQ(capacity - item_total_weight(obj_dude), 7);
    InputScript steps(driver);
    steps.idle();
    drag(steps, 450, row_y(0), kRowX, row_y(0));
    steps.then([] { EXPECT_EQ(printed, std::vector<std::string>{"You cannot take that."}); });
    // Refused, the vest went back to the chest behind the bullets.
    drag(steps, 450, row_y(0), kRowX, row_y(0));
    steps.code(27);
    EXPECT_EQ(loot_container(obj_dude, chest), 0);
    EXPECT_EQ(steps.overruns(), 0);
    EXPECT_EQ(vest->owner, chest);
    EXPECT_EQ(item_count(chest, vest), 1);
    EXPECT_EQ(bullets->owner, obj_dude);
    EXPECT_EQ(item_total_weight(obj_dude), capacity - 6);
}

// What the player holds and wears still weighs while he has a bag open: on the loot screen, a vest too heavy
// for the room left is refused into the open bag as it is into the list.
TEST_F(InventoryRules, HeldItemsWeighWhileABagIsOpen)
{
    Object* chest = box_on_map();
    ASSERT_NE(chest, nullptr);
    Object* loot = give(WORLD_VEST_PID, 1, chest);
    Object* bag = give(kChestPid);
    Object* pistol = give(WORLD_PISTOL_PID);
    Object* vest = give(WORLD_VEST_PID);
    pistol->flags |= OBJECT_IN_RIGHT_HAND;
    vest->flags |= OBJECT_WORN;
    const int capacity = stat_level(obj_dude, STAT_CARRY_WEIGHT);
    // Room for 7 (the vest weighs 8), bullets of weight 1 a box making up the rest.
    give(WORLD_BULLETS_PID, capacity - 7 - item_total_weight(obj_dude));
    const int carried = item_total_weight(obj_dude);
    ASSERT_EQ(capacity - carried, 7);
    int level = -1;
    int weight_inside = -1;
    InputScript steps(driver);
    steps.idle();
    // Into the bag (row 0) with the menu's use: look, use, drop, cancel.
    toggle_hand(steps);
    menu(steps, kRowX, row_y(0), 1);
    toggle_hand(steps);
    steps.then([&] {
        level = curr_stack;
        weight_inside = item_total_weight(obj_dude);
    });
    drag(steps, 450, row_y(0), kRowX, row_y(0));
    steps.code(27);
    EXPECT_EQ(loot_container(obj_dude, chest), 0);
    EXPECT_EQ(steps.overruns(), 0);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(weight_inside, carried);
    EXPECT_EQ(loot->owner, chest);
    EXPECT_EQ(bag->inventory.length, 0);
    EXPECT_NE(std::find(printed.begin(), printed.end(), "You cannot take that."), printed.end());
    EXPECT_EQ(item_total_weight(obj_dude), carried);
}

// A tonic goes into a bag in the list, into a bag inside that bag, and back out one level at a time over
// the body picture; at every step it has one owner and the weight carried is the same.
TEST_F(InventoryRules, ItemsMoveIntoAndOutOfNestedContainers)
{
    Object* outer = give(kChestPid);
    Object* inner = give(kChestPid, 1, outer);
    Object* tonic = give(WORLD_TONIC_PID);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(tonic, nullptr);
    ASSERT_EQ(obj_dude->inventory.items[0].item, outer);
    const int weight = item_total_weight(obj_dude);
    struct Seen {
        Object* owner;
        int level;
        int weight;
        bool sound;
    };
    std::vector<Seen> seen;
    auto note = [&] {
        Census c = census();
        seen.push_back({tonic->owner, curr_stack, item_total_weight(obj_dude), !c.duplicate && !c.wrong_owner});
    };
    run([&](InputScript& s) {
        // Level 0 lists the outer bag and the tonic: the tonic onto the bag.
        drag(s, kRowX, row_y(1), kRowX, row_y(0));
        s.then(note);
        // Into the outer bag with the menu's use; it lists the inner bag and the tonic.
        toggle_hand(s);
        menu(s, kRowX, row_y(0), 1);
        toggle_hand(s);
        s.then(note);
        drag(s, kRowX, row_y(1), kRowX, row_y(0));
        s.then(note);
        // Into the inner bag, whose tonic goes onto the body picture: one level up, into the outer bag.
        toggle_hand(s);
        menu(s, kRowX, row_y(0), 1);
        toggle_hand(s);
        s.then(note);
        drag(s, kRowX, row_y(0), kBodyX, kBodyY);
        s.then(note);
        // Back to the outer bag by a click on the body picture, and the tonic over it to the player.
        s.click(kWinX + kBodyX, kWinY + kBodyY).idle();
        s.then(note);
        drag(s, kRowX, row_y(1), kBodyX, kBodyY);
        s.then(note);
        s.click(kWinX + kBodyX, kWinY + kBodyY).idle();
        s.then(note).code(27);
    });
    const std::vector<std::pair<Object*, int>> expected = {
        {outer, 0}, {outer, 1}, {inner, 1}, {inner, 2}, {outer, 2}, {outer, 1}, {obj_dude, 1}, {obj_dude, 0},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].owner, expected[i].first);
        EXPECT_EQ(seen[i].level, expected[i].second);
        EXPECT_EQ(seen[i].weight, weight);
        EXPECT_TRUE(seen[i].sound);
    }
    EXPECT_EQ(item_count(obj_dude, tonic), 1);
    EXPECT_EQ(inner->owner, outer);
    EXPECT_EQ(outer->inventory.length, 1);
    EXPECT_EQ(inner->inventory.length, 0);
}

// Bags ten deep: each is entered with the menu's use down to the tenth level and no further; at the top
// level an item dropped on the body picture stays where it was.
TEST_F(InventoryRules, ContainersOpenTenLevelsDeepAndNoFurther)
{
    Object* holder = obj_dude;
    for (int i = 0; i < 11; i++) {
        holder = give(kChestPid, 1, holder);
        ASSERT_NE(holder, nullptr);
    }
    Object* tonic = give(WORLD_TONIC_PID);
    std::vector<int> levels;
    run([&](InputScript& s) {
        // The tonic lists after the first bag: onto the body picture, where nothing happens at level 0.
        drag(s, kRowX, row_y(1), kBodyX, kBodyY);
        s.then([&] { levels.push_back(curr_stack); });
        for (int i = 0; i < 10; i++) {
            toggle_hand(s);
            menu(s, kRowX, row_y(0), 1);
            toggle_hand(s);
            s.then([&] { levels.push_back(curr_stack); });
        }
        s.code(27);
    });
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}));
    EXPECT_EQ(tonic->owner, obj_dude);
    // Closed from deep inside, the screen's owner is the player again.
    EXPECT_EQ(inven_dude, obj_dude);
}

// Every screen action keeps each item in one place. Seeded rounds of moves, on the main screen (drags between
// list rows, both hands, the armour slot and the body picture; drops through the action menu; bags entered
// and left) or on the loot screen (drags both ways, Take All), each followed by the census: units per
// prototype, total weight and owners as before, and no object in two places.
TEST_F(InventoryRules, EveryMoveKeepsEachItemInOnePlace)
{
    Object* chest = box_on_map();
    ASSERT_NE(chest, nullptr);
    give(WORLD_TONIC_PID, 2, chest);
    give(WORLD_FLARE_PID, 1, chest);
    give(WORLD_VEST_PID, 1, chest);
    give(WORLD_PISTOL_PID);
    give(WORLD_VEST_PID);
    give(WORLD_TONIC_PID, 3);
    Object* bag = give(kChestPid);
    ASSERT_NE(bag, nullptr);
    give(WORLD_FLARE_PID, 2, bag);
    // The map's chests count by what they hold; the bag, wherever it goes, is an item like any other.
    auto holder = [&](Object* object) { return object->pid == 1 || (object->pid == kChestPid && object != bag); };
    const Census start = census(holder);
    ASSERT_FALSE(start.duplicate);
    ASSERT_FALSE(start.wrong_owner);
    std::mt19937 random(47);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int places[][2] = {{kRowX, row_y(0)}, {kRowX, row_y(1)}, {kRowX, row_y(2)}, {kRowX, row_y(3)},
                             {kLeftX, kHandY},  {kRightX, kHandY}, {kArmourX, kArmourY}, {kBodyX, kBodyY},
                             {400, 300}};
    // With the examine hand, the menu held on a row and its highlight walked to the wanted action (cancel
    // when the item offers none), then the arrow again. Use is wanted of bags only (entering them); a drug
    // taken would rightly leave the census. A quantity window takes its first answer.
    auto menu_to = [&](InputScript& s, int row, int action) {
        toggle_hand(s);
        const int y = row_y(row);
        s.move(kWinX + kRowX, kWinY + y).idle().press(true).idle();
        s.then([this] { driver.advance(300); }).idle().idle();
        auto at = std::make_shared<int>(y);
        for (int i = 0; i < 3; i++) {
            s.then([at, action, row] {
                 Object* item = nullptr;
                 inven_from_button(INVEN_PLAYER_ROW + row, &item, nullptr, nullptr);
                 const bool wanted = action != 6 || (item != nullptr && item_get_type(item) == ITEM_TYPE_CONTAINER);
                 const int count = gmouse_3d_menu_count();
                 int want = count - 1;
                 for (int k = 0; k < count; k++) {
                     want = wanted && gmouse_3d_menu_action(k) == action ? k : want;
                 }
                 if (gmouse_3d_menu_current() < want) {
                     *at += 11;
                     mouse_set_position(kWinX + kRowX, kWinY + *at);
                 }
             }).idle();
        }
        s.press(false).idle().code(13).idle();
        toggle_hand(s);
    };
    for (int round = 0; round < 12; round++) {
        SCOPED_TRACE(round);
        if (round % 3 == 2) {
            InputScript steps(driver);
            steps.idle();
            for (int i = 0; i < 5; i++) {
                const int op = pick(5);
                if (op == 0) {
                    steps.code('A').idle();
                } else {
                    const bool to_player = op % 2 == 0;
                    const int from = pick(4);
                    const int to = pick(4);
                    drag(steps, to_player ? 450 : kRowX, row_y(from), to_player ? kRowX : 450, row_y(to));
                    steps.code(13).idle();
                }
            }
            steps.code(27);
            loot_container(obj_dude, chest);
            EXPECT_EQ(steps.overruns(), 0);
        } else {
            run([&](InputScript& s) {
                for (int i = 0; i < 6; i++) {
                    const int op = pick(8);
                    if (op < 5) {
                        const int* from = places[pick(static_cast<int>(std::size(places)))];
                        const int* to = places[pick(static_cast<int>(std::size(places)))];
                        drag(s, from[0], from[1], to[0], to[1]);
                        s.code(13).idle();
                    } else if (op == 5) {
                        menu_to(s, pick(4), 1);
                    } else if (op == 6) {
                        menu_to(s, pick(4), 6);
                    } else {
                        s.click(kWinX + kBodyX, kWinY + kBodyY).idle();
                    }
                }
                s.code(27);
            });
        }
        const Census now = census(holder);
        ASSERT_EQ(now.units, start.units);
        ASSERT_EQ(now.weight, start.weight);
        ASSERT_FALSE(now.duplicate);
        ASSERT_FALSE(now.wrong_owner);
    }
}

} // namespace
