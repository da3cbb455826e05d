// The inventory screens reaching the rules and the scripts: an explosive's timer set in the timer window, a
// pickpocket caught in the act, the action menu's use of a drug and the use-item-on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rules/actions.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/shell/game.h"
#include "game/world/anim.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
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

class InventoryUse : public InventoryScreen {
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
};

// An explosive armed from the action menu's use: the timer window's buttons set the delay, the explosion
// waits in the queue for exactly that long and then blows where the player carries it; cancelled, the
// explosive stays unarmed and nothing is queued.
TEST_F(InventoryUse, TheTimerWindowSetsAnExplosivesDelay)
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
TEST_F(InventoryUse, ACaughtThiefTurnsTheVictimsScriptOnHim)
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
            EXPECT_EQ(request->attacker, obj_handle(victim));
            EXPECT_EQ(request->defender, obj_handle(obj_dude));
        }
        scripts_clear_state();
    }
    victim_proto->critter.data.skills[SKILL_STEAL] = victim_points;
    pc_proto.data.skills[SKILL_STEAL] = thief_points;
}

// The action menu's use on a drug gives the drug to the player: one unit gone, its effect on the statistic (the
// tonic heals a wounded player).
TEST_F(InventoryUse, UsingADrugFromTheMenuTakesIt)
{
    Object* tonic = give(WORLD_TONIC_PID, 2);
    ASSERT_NE(tonic, nullptr);
    const int most = stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
    ASSERT_GT(most, 10);
    critter_adjust_hits(obj_dude, most - 10 - critter_get_hits(obj_dude));
    const Census before = census();
    run([&](InputScript& s) {
        toggle_hand(s);
        // Look, use, drop, cancel: use.
        menu(s, kRowX, row_y(0), 1);
        s.code(27);
    });
    EXPECT_EQ(critter_get_hits(obj_dude), most - 10 + WORLD_TONIC_HEALS);
    EXPECT_EQ(inven_pid_quantity_carried(obj_dude, WORLD_TONIC_PID), 1);
    // Taken, not dropped: the map holds no more tonics than before.
    Census after = census();
    EXPECT_EQ(after.units[WORLD_TONIC_PID], before.units.at(WORLD_TONIC_PID) - 1);
}

// The use-item-on screen: a click on an item walks the player up to the target and uses the item on it,
// which runs the target's use_obj_on_p_proc with that item; the screen closes after the one use.
TEST_F(InventoryUse, TheUseItemOnScreenUsesTheItemOnTheTarget)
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

} // namespace
