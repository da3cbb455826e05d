// The inventory screens against the item rules, driven as a player drives them: wearing armour and what it
// does to the body and the armour class, one item in both hands, the carry limit, containers within
// containers, an explosive's timer, a pickpocket caught in the act, the action menu's use and the
// use-item-on screen, and a census of every item after a long run of moves.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/rules/actions.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/shell/display.h"
#include "game/shell/gmouse.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/anim.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "support/game_ops.h"
#include "support/inventory_screen.h"
#include "support/proto_writer.h"
#include "support/sample_world.h"
#include "support/scratch.h"
#include "support/script_asm.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Window points of the main screen: a list row's middle, the hands, the armour slot, the body picture.
constexpr int kRowX = 70;
int row_y(int row)
{
    return 55 + 48 * row;
}
constexpr int kLeftX = 200;
constexpr int kRightX = 290;
constexpr int kHandY = 316;
constexpr int kArmourX = 200;
constexpr int kArmourY = 213;
constexpr int kBodyX = 206;
constexpr int kBodyY = 87;

std::vector<std::string> printed;

// An explosive of the first kind, unarmed: used, it asks for its timer.
constexpr int kExplosivePid = PID_EXPLOSIVE_A;
// Global variables the guard's procedures below write.
constexpr int kUsedWithVar = 600;
constexpr int kPickedVar = 601;

struct Explosion {
    int tile;
    int elevation;
    int min_damage;
    int max_damage;
};
std::vector<Explosion> explosions;

class InventoryRules : public InventoryScreen {
protected:
    // The patch directory gains, for every game of the suite, an explosive prototype in the item list and a
    // guard whose pickup_p_proc notes the call in a global variable and attacks its source (the thief), and
    // whose use_obj_on_p_proc stores the prototype of the item used on it and takes the use over.
    static void SetUpTestSuite()
    {
        InventoryScreen::SetUpTestSuite();
        ASSERT_NE(dir, nullptr);
        for (const WorldSampleFile& file : world_sample_files()) {
            if (file.path != "proto\\items\\items.lst") {
                continue;
            }
            std::vector<std::string> names;
            std::string line;
            for (uint8_t byte : file.bytes) {
                if (byte == '\n') {
                    names.push_back(line);
                    line.clear();
                } else if (byte != '\r') {
                    line += static_cast<char>(byte);
                }
            }
            ASSERT_GE(names.size(), static_cast<size_t>(kExplosivePid));
            names[kExplosivePid - 1] = "explosive.pro";
            ASSERT_TRUE(write_file(dir->join("data/proto/items/items.lst"), proto_list_text(names)));
        }
        ProtoFile explosive = item_proto(kExplosivePid, 5);
        explosive.message_id = 5100;
        explosive.ext_flags = 0x800;
        // The flare's picture.
        explosive.inventory_fid = 0x7000006;
        ASSERT_TRUE(write_file(dir->join("data/proto/items/explosive.pro"), proto_bytes(explosive)));

        int picked = -1;
        int used = -1;
        GuardTalk talk;
        talk.declare = [&](ScriptAsm& a) {
            picked = a.procedure("pickup_p_proc");
            used = a.procedure("use_obj_on_p_proc");
        };
        talk.talk = [](ScriptAsm&) {};
        talk.procedures = [&](ScriptAsm& a) {
            a.beginProc(picked);
            a.pushInt(kPickedVar); // set_global_var(kPickedVar, 1)
            a.pushInt(1);
            a.op(0x80C6);
            a.op(OP_SOURCE_OBJ); // attack(source_obj, 0, 1, 0, 0, 30000, 0, 0)
            for (int value : {0, 1, 0, 0, 30000, 0, 0}) {
                a.pushInt(value);
            }
            a.op(0x80D0);
            a.ret();
            a.beginProc(used);
            a.pushInt(kUsedWithVar); // set_global_var(kUsedWithVar, obj_pid(obj_being_used_with))
            a.op(0x80C0);
            a.op(0x8100);
            a.op(0x80C6);
            a.op(OP_SCRIPT_OVERRIDES);
            a.ret();
        };
        ASSERT_TRUE(write_file(dir->join("data/scripts/guard.int"), sample_world_guard_program(talk)));
    }

    Object* guard()
    {
        for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
            if (object->id == WORLD_GUARD_ID) {
                return object;
            }
        }
        return nullptr;
    }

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

// An explosive armed from the action menu's use: the timer window's buttons set the delay, the explosion
// waits in the queue for exactly that long and then blows where the player carries it; cancelled, the
// explosive stays unarmed and nothing is queued.
TEST_F(InventoryRules, TheTimerWindowSetsAnExplosivesDelay)
{
    const int traps = pc_proto.data.skills[SKILL_TRAPS];
    // A sure hand: the full delay, never the early blast of a failed traps roll.
    pc_proto.data.skills[SKILL_TRAPS] = 300;
    explosions.clear();
    action_set_explode_hook([](int tile, int elevation, int min_damage, int max_damage, Object*, bool) {
        explosions.push_back({tile, elevation, min_damage, max_damage});
        return 0;
    });
    struct Case {
        const char* name;
        std::vector<int> codes;
        int seconds;
    } cases[] = {
        {"cancelled", {7000, 27}, -1},
        {"two steps down", {7000, 7000, 13}, 40},
        {"all the way up", {6000, 6000, 6000, 6000, 6000, 6000, 6000, 6000, 6000, 6000, 6000, 6000, 6000, 13}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        explosions.clear();
        Object* bomb = give(kExplosivePid);
        ASSERT_NE(bomb, nullptr);
        ASSERT_EQ(item_get_type(bomb), ITEM_TYPE_MISC);
        const ObjectHandle handle = obj_handle(bomb);
        roll_set_seed(47);
        int armed_at = -1;
        run([&](InputScript& s) {
            toggle_hand(s);
            // Look, use, drop, cancel: use.
            menu(s, kRowX, row_y(0), 1);
            s.codes(c.codes);
            s.then([&] { armed_at = game_time(); }).code(27);
        });
        if (c.seconds == -1) {
            EXPECT_EQ(bomb->pid, kExplosivePid);
            EXPECT_EQ(queue_find(bomb, EVENT_TYPE_EXPLOSION), 0);
            EXPECT_EQ(queue_find(bomb, EVENT_TYPE_EXPLOSION_FAILURE), 0);
            empty(obj_dude);
            continue;
        }
        EXPECT_EQ(bomb->pid, PID_ARMED_EXPLOSIVE_A);
        ASSERT_EQ(queue_find(bomb, EVENT_TYPE_EXPLOSION), 1);
        EXPECT_EQ(item_count(obj_dude, bomb), 1);
        set_game_time(armed_at + c.seconds * 10 - 1);
        queue_process();
        EXPECT_EQ(obj_from_handle(handle), bomb) << "a tick early";
        EXPECT_TRUE(explosions.empty());
        set_game_time(armed_at + c.seconds * 10);
        queue_process();
        EXPECT_EQ(obj_from_handle(handle), nullptr);
        ASSERT_EQ(explosions.size(), 1u);
        EXPECT_EQ(explosions[0].tile, obj_dude->tile);
        EXPECT_EQ(explosions[0].elevation, obj_dude->elevation);
        EXPECT_EQ(explosions[0].min_damage, 30);
        EXPECT_EQ(explosions[0].max_damage, 50);
        empty(obj_dude);
    }
    action_set_explode_hook(nullptr);
    pc_proto.data.skills[SKILL_TRAPS] = traps;
}

// A pickpocket seen by his victim: the screen ends at once and the victim's pickup_p_proc runs with the thief
// as its source, here turning on him. Unseen, the procedure does not run.
TEST_F(InventoryRules, ACaughtThiefTurnsTheVictimsScriptOnHim)
{
    Object* victim = guard();
    ASSERT_NE(victim, nullptr);
    Proto* victim_proto = nullptr;
    ASSERT_EQ(proto_ptr(victim->pid, &victim_proto), 0);
    const int victim_points = victim_proto->critter.data.skills[SKILL_STEAL];
    const int thief_points = pc_proto.data.skills[SKILL_STEAL];
    struct Case {
        const char* name;
        int thief;
        int victim;
        bool caught;
    } cases[] = {{"unseen", 100, -300, false}, {"caught", -300, 150, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        empty(victim);
        empty(obj_dude);
        give(WORLD_TONIC_PID, 1, victim);
        give(WORLD_VEST_PID, 1, victim);
        victim_proto->critter.data.skills[SKILL_STEAL] = c.victim;
        pc_proto.data.skills[SKILL_STEAL] = c.thief;
        game_set_global_var(kPickedVar, 0);
        scripts_clear_state();
        roll_set_seed(4711);
        bool second_drag = false;
        InputScript steps(driver);
        steps.idle();
        drag(steps, 450, row_y(0), kRowX, row_y(0));
        steps.then([&] { second_drag = true; });
        drag(steps, 450, row_y(0), kRowX, row_y(0));
        steps.code(27);
        EXPECT_EQ(inven_steal_container(obj_dude, victim), 0);
        EXPECT_EQ(i_wid, -1);
        EXPECT_EQ(second_drag, !c.caught);
        EXPECT_EQ(game_get_global_var(kPickedVar), c.caught ? 1 : 0);
        const bool attack = (scripts_request_flags() & SCRIPT_REQUEST_COMBAT) != 0;
        EXPECT_EQ(attack, c.caught);
        if (attack) {
            const STRUCT_664980* request = scripts_request_combat_record();
            ASSERT_NE(request, nullptr);
            EXPECT_EQ(request->attacker, victim);
            EXPECT_EQ(request->defender, obj_dude);
        }
        scripts_clear_state();
    }
    victim_proto->critter.data.skills[SKILL_STEAL] = victim_points;
    pc_proto.data.skills[SKILL_STEAL] = thief_points;
}

// The action menu's use on a drug gives the drug to the player: one unit gone, its effect on the statistic.
TEST_F(InventoryRules, UsingADrugFromTheMenuTakesIt)
{
    Object* tonic = give(WORLD_TONIC_PID, 2);
    ASSERT_NE(tonic, nullptr);
    const int strength = stat_level(obj_dude, STAT_STRENGTH);
    const Census before = census();
    run([&](InputScript& s) {
        toggle_hand(s);
        // Look, use, drop, cancel: use.
        menu(s, kRowX, row_y(0), 1);
        s.code(27);
    });
    EXPECT_EQ(stat_level(obj_dude, STAT_STRENGTH), strength + 1);
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_TONIC_PID), 1);
    // Taken, not dropped: the map holds no more tonics than before.
    Census after = census();
    EXPECT_EQ(after.units[WORLD_TONIC_PID], before.units.at(WORLD_TONIC_PID) - 1);
}

// The use-item-on screen: a click on an item walks the player up to the target and uses the item on it,
// which runs the target's use_obj_on_p_proc with that item; the screen closes after the one use.
TEST_F(InventoryRules, TheUseItemOnScreenUsesTheItemOnTheTarget)
{
    Object* target = guard();
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(obj_move_to_tile(target, tile_num_in_direction(obj_dude->tile, 2, 2), obj_dude->elevation, nullptr), 0);
    give(WORLD_PISTOL_PID);
    give(WORLD_FLARE_PID);
    game_set_global_var(kUsedWithVar, 0);
    InputScript steps(driver);
    // Row 1: the flare.
    steps.idle().click(kWinX + kRowX, kWinY + row_y(1)).idle();
    use_inventory_on(target);
    EXPECT_EQ(steps.overruns(), 0);
    EXPECT_EQ(i_wid, -1);
    // The walk and the use play out on the clock.
    for (int pass = 0; pass < 300 && game_get_global_var(kUsedWithVar) == 0; pass++) {
        driver.advance(100);
        object_animate();
    }
    EXPECT_EQ(game_get_global_var(kUsedWithVar), WORLD_FLARE_PID);
    // The script took the use over: the flare is still the player's.
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_FLARE_PID), 1);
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
