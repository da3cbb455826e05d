// Combat on the started sample game: a whole fight between the guard and the raider on the sample map with a
// seeded generator, the rules between rounds, saving and loading a combat in progress, and the location lines.
#include "game/rules/combat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/roll.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/db/db.h"
#include "plib/vxw/text.h"
#include "sample_data/sample_set.h"
#include "support/debug_capture.h"
#include "support/game_start_fixture.h"
#include "support/sample_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// What the stand-in turns saw and did.
struct Turn {
    Object* critter;
    int ap;
    int time;
    int combatants;
};
struct Blow {
    Object* attacker;
    Object* defender;
    int flags;
    int damage;
    int defender_flags;
};

struct Fight {
    Object* guard = nullptr;
    Object* raider = nullptr;
    std::vector<Turn> turns;
    std::vector<Blow> blows;
    // Called on each turn before the stand-in plays it; may change the critters.
    void (*before)(Object* critter) = nullptr;
    bool save_on_guard_turn = 0;
    int saved_turn = -1;
    std::vector<Object*> saved_order;
    std::vector<Object*> saved_attackers;
};
Fight fight;

Object* opponent(Object* critter)
{
    return critter == fight.guard ? fight.raider : fight.guard;
}

// A critter's turn: punches its opponent while it has the action points; the player waits.
void play_turn(Object* critter)
{
    fight.turns.push_back({critter, critter->data.critter.combat.ap, game_time(), combat_combatant_count()});
    if (fight.before != nullptr)
        fight.before(critter);
    if (fight.turns.size() > 300) {
        // A fight that does not end is a failure, not a hang.
        ADD_FAILURE() << "the fight does not end";
        combat_end();
        return;
    }
    if (critter == obj_dude)
        return;
    if (fight.save_on_guard_turn && critter == fight.guard && fight.saved_turn == -1) {
        DB_FILE* out = db_fopen("combat.sav", "wb");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(combat_save(out), 0);
        db_fclose(out);
        fight.saved_turn = static_cast<int>(fight.turns.size());
        for (int i = 0; i < combat_list_count(); i++) {
            Object* listed = combat_list_at(i);
            fight.saved_order.push_back(listed);
            fight.saved_attackers.push_back(listed->data.critter.combat.whoHitMe);
        }
    }
    Object* target = opponent(critter);
    while (critter->data.critter.combat.ap >= 3 && !critter_is_dead(target) && !critter_is_dead(critter)) {
        if (combat_attack(critter, target, HIT_MODE_PUNCH, HIT_LOCATION_UNCALLED) != 0)
            break;
        fight.blows.push_back({critter, main_ctd.defender, main_ctd.attackerFlags, main_ctd.defenderDamage,
            main_ctd.defenderFlags});
        combat_turn_run();
    }
}

const CombatTestHooks hooks = {
    .delete_critter = nullptr,
    .anim_begin = nullptr,
    .anim_finished = nullptr,
    .turn = play_turn,
};

class CombatFightTest : public GameStartTest {
protected:
    void SetUp() override
    {
        GameStartTest::SetUp();
        ASSERT_TRUE(sample::sample_build(dir.path()));
        ASSERT_EQ(game_init("DROVANE", false, 0, 0, 1, argv), 0);
        char name[] = "test.map";
        ASSERT_EQ(map_load(name), 0);
        // A started game shows the player, who is made hidden.
        obj_turn_on(obj_dude, nullptr);
        fight = Fight();
        for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
            if (object->id == WORLD_GUARD_ID)
                fight.guard = object;
            else if (object->id == WORLD_RAIDER_ID)
                fight.raider = object;
        }
        ASSERT_NE(fight.guard, nullptr);
        ASSERT_NE(fight.raider, nullptr);
        // Face to face, at full health.
        ASSERT_EQ(obj_move_to_tile(fight.raider, fight.guard->tile + 1, fight.guard->elevation, nullptr), 0);
        fight.guard->data.critter.hp = stat_level(fight.guard, STAT_MAXIMUM_HIT_POINTS);
        fight.raider->data.critter.hp = stat_level(fight.raider, STAT_MAXIMUM_HIT_POINTS);
        combat_set_test_hooks(&hooks);
        item_set_mp_cost_hook([](Object*, int, bool) { return 3; });
        roll_set_seed(1234);
    }
    void TearDown() override
    {
        item_set_mp_cost_hook(nullptr);
        combat_set_test_hooks(nullptr);
        EXPECT_TRUE(game_exit());
        text_remove_manager(100);
        GameStartTest::TearDown();
    }

    STRUCT_664980 request(Object* attacker, Object* defender)
    {
        return {attacker, defender, 0, 0, 0, 0, INT_MAX, 0, 0, 0};
    }
};

TEST_F(CombatFightTest, GuardAndRaiderFightToTheEnd)
{
    Object* guard = fight.guard;
    Object* raider = fight.raider;
    const int guard_hits = critter_get_hits(guard);
    const int raider_hits = critter_get_hits(raider);
    const int start_time = game_time();
    const int experience = stat_pc_get(PC_STAT_EXPERIENCE);
    DebugCapture debug;
    STRUCT_664980 start = request(raider, guard);
    combat(&start);

    // The first round runs in the request's order; later ones by sequence (player 14, raider 10, guard 8).
    ASSERT_GE(fight.turns.size(), 3u);
    EXPECT_EQ(fight.turns[0].critter, raider);
    EXPECT_EQ(fight.turns[1].critter, guard);
    EXPECT_EQ(fight.turns[2].critter, obj_dude);
    ASSERT_GT(stat_level(obj_dude, STAT_SEQUENCE), stat_level(raider, STAT_SEQUENCE));
    ASSERT_GT(stat_level(raider, STAT_SEQUENCE), stat_level(guard, STAT_SEQUENCE));
    const Object* order[3] = {obj_dude, raider, guard};
    for (size_t i = 3; i < fight.turns.size(); i++) {
        int round = static_cast<int>(i / 3);
        EXPECT_EQ(fight.turns[i].critter, order[i % 3]) << "turn " << i;
        // Each round took five seconds of game time.
        EXPECT_EQ(fight.turns[i].time, start_time + 50 * round) << "turn " << i;
    }
    // Every turn starts with the critter's full action points.
    for (const Turn& turn : fight.turns)
        EXPECT_EQ(turn.ap, stat_level(turn.critter, STAT_MAXIMUM_ACTION_POINTS));

    // The blows add up to what the critters lost; the raider died of the last one and was not hit again.
    int to_guard = 0;
    int to_raider = 0;
    int hits = 0;
    for (const Blow& blow : fight.blows) {
        EXPECT_EQ(blow.defender, opponent(blow.attacker));
        if ((blow.flags & DAM_HIT) == 0) {
            EXPECT_EQ(blow.damage, 0);
            continue;
        }
        hits++;
        (blow.defender == guard ? to_guard : to_raider) += blow.damage;
    }
    EXPECT_GT(hits, 3);
    ASSERT_FALSE(fight.blows.empty());
    const Blow& last = fight.blows.back();
    EXPECT_EQ(last.attacker, guard);
    EXPECT_NE(last.defender_flags & DAM_DEAD, 0);
    EXPECT_TRUE(critter_is_dead(raider));
    EXPECT_FALSE(critter_is_dead(guard));
    EXPECT_EQ(critter_get_hits(guard), guard_hits - to_guard);
    EXPECT_LE(raider_hits - to_raider, 0);
    // The round of the death was the last: nobody hostile was left.
    EXPECT_EQ(fight.turns.back().critter, guard);
    EXPECT_EQ(fight.turns.size() % 3, 0u);

    // Combat is over: the guard's kill earned the player its experience; the list is gone.
    EXPECT_EQ(combat_state & 0x3, 0x2u);
    EXPECT_EQ(combat_whose_turn(), nullptr);
    EXPECT_EQ(combat_list_count(), 0);
    EXPECT_EQ(stat_pc_get(PC_STAT_EXPERIENCE), experience + critter_kill_exps(raider));
    EXPECT_EQ(raider->data.critter.combat.ap, 0);
    EXPECT_EQ(obj_dude->data.critter.combat.ap, stat_level(obj_dude, STAT_MAXIMUM_ACTION_POINTS));
    // The messages named the raider as a woman and told of her death.
    EXPECT_NE(debug.text().find("Raider was hit for"), std::string::npos);
    EXPECT_NE(debug.text().find("and was killed.\n"), std::string::npos);
}

TEST_F(CombatFightTest, SavedCombatLoadsWithItsOrderAndGrudges)
{
    fight.save_on_guard_turn = true;
    STRUCT_664980 start = request(fight.raider, fight.guard);
    combat(&start);
    ASSERT_NE(fight.saved_turn, -1);
    ASSERT_EQ(fight.saved_order.size(), 3u);
    EXPECT_EQ(fight.saved_order[0], fight.raider);
    EXPECT_EQ(fight.saved_attackers[0], fight.guard);
    EXPECT_EQ(fight.saved_attackers[1], fight.raider);

    // The map's records would hold each attacker as a combat identifier: loading turns them back.
    for (size_t i = 0; i < fight.saved_order.size(); i++) {
        CombatData* data = &fight.saved_order[i]->data.critter.combat;
        data->whoHitMe = nullptr;
        data->whoHitMeCid = fight.saved_attackers[i] != nullptr ? fight.saved_attackers[i]->cid : -1;
    }
    DB_FILE* in = db_fopen("combat.sav", "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(combat_load(in), 0);
    db_fclose(in);
    EXPECT_EQ(combat_state & 0x1, 0x1u);
    EXPECT_EQ(combat_combatant_count(), 3);
    ASSERT_EQ(combat_list_count(), 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(combat_list_at(i), fight.saved_order[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(combat_list_at(i)->cid, i);
        EXPECT_EQ(combat_list_at(i)->data.critter.combat.whoHitMe, fight.saved_attackers[static_cast<size_t>(i)]) << i;
    }
    // Resuming starts with the player's turn; the raider is dead, so the round ends the combat.
    fight.turns.clear();
    combat(nullptr);
    ASSERT_FALSE(fight.turns.empty());
    EXPECT_EQ(fight.turns[0].critter, obj_dude);
    EXPECT_EQ(combat_state & 0x1, 0u);

    // A list of another length than saved is refused, and nothing is left running.
    obj_erase_object(fight.raider, nullptr);
    in = db_fopen("combat.sav", "rb");
    EXPECT_EQ(combat_load(in), -1);
    db_fclose(in);
    EXPECT_EQ(combat_state & 0x1, 0u);
    EXPECT_EQ(combat_whose_turn(), nullptr);
}

TEST_F(CombatFightTest, SectionOutsideCombatIsTheStateAlone)
{
    DB_FILE* out = db_fopen("idle.sav", "wb");
    ASSERT_EQ(combat_save(out), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("idle.sav", "rb");
    EXPECT_EQ(db_filelength(in), 4);
    EXPECT_EQ(combat_load(in), 0);
    EXPECT_EQ(combat_load(in), -1) << "a short section";
    db_fclose(in);
    EXPECT_EQ(combat_state, 0x2u);
}

TEST_F(CombatFightTest, CorruptSectionIsRefused)
{
    // Running, with zones larger than the list they describe.
    const int words[] = {1, 0, 0, 0, 3, 3, 3, 0, 0, 1, 2};
    DB_FILE* out = db_fopen("bad.sav", "wb");
    for (int word : words)
        db_fwriteInt32(out, word);
    db_fclose(out);
    DB_FILE* in = db_fopen("bad.sav", "rb");
    EXPECT_EQ(combat_load(in), -1);
    db_fclose(in);
    EXPECT_EQ(combat_state & 0x1, 0u);
    EXPECT_EQ(combat_list_count(), 0);
}

TEST_F(CombatFightTest, BetweenRoundsTheDisengagedLeaveAndTheRestKeepFighting)
{
    fight.before = [](Object* critter) {
        if (fight.turns.size() <= 3) {
            // First round: the guard disengages (flags exactly 2); the raider is engaged and fleeing (6).
            // Nobody strikes: a blow makes those who see it engaged (0x1), and a struck guard would want
            // to join again.
            critter->data.critter.combat.ap = 0;
            if (critter == fight.guard)
                critter->data.critter.combat.maneuver = 2;
            if (critter == fight.raider)
                critter->data.critter.combat.maneuver = 6;
        } else if (critter == obj_dude) {
            combat_end();
        }
    };
    STRUCT_664980 start = request(fight.raider, fight.guard);
    combat(&start);
    ASSERT_EQ(fight.turns.size(), 4u);
    EXPECT_EQ(fight.turns[3].critter, obj_dude);
    // The guard left; the player and the raider stayed.
    EXPECT_EQ(fight.turns[3].combatants, 2);
    EXPECT_EQ(combat_state & 0x9, 0u);
}

TEST_F(CombatFightTest, ThePlayerAloneEndsAfterOneRound)
{
    int start_time = game_time();
    combat(nullptr);
    ASSERT_EQ(fight.turns.size(), 1u);
    EXPECT_EQ(fight.turns[0].critter, obj_dude);
    EXPECT_EQ(game_time(), start_time + 50);
    EXPECT_EQ(combat_state, 0x2u);
}

TEST_F(CombatFightTest, RequestFromAnotherElevationStartsNothing)
{
    int elevation = fight.guard->elevation;
    fight.guard->elevation = elevation + 1;
    fight.raider->elevation = elevation + 1;
    STRUCT_664980 start = request(fight.raider, fight.guard);
    combat(&start);
    EXPECT_TRUE(fight.turns.empty());
    // With only the attacker away, combat starts.
    fight.guard->elevation = elevation;
    fight.before = [](Object* critter) {
        if (critter == obj_dude)
            combat_end();
    };
    combat(&start);
    EXPECT_FALSE(fight.turns.empty());
    fight.raider->elevation = elevation;
}

TEST_F(CombatFightTest, KnockedDownCritterPaysToStandUp)
{
    fight.before = [](Object* critter) {
        if (critter == obj_dude)
            combat_end();
    };
    fight.guard->data.critter.combat.results = DAM_KNOCKED_DOWN;
    STRUCT_664980 start = request(fight.guard, fight.raider);
    combat(&start);
    ASSERT_FALSE(fight.turns.empty());
    EXPECT_EQ(fight.turns[0].critter, fight.guard);
    EXPECT_EQ(fight.turns[0].ap, stat_level(fight.guard, STAT_MAXIMUM_ACTION_POINTS) - 3);
    EXPECT_EQ(fight.guard->data.critter.combat.results & DAM_KNOCKED_DOWN, 0);
}

TEST_F(CombatFightTest, LocationLinesNameTheBodyPart)
{
    const std::string guard_name = object_name(fight.guard);
    Attack attack;
    combat_ctd_init(&attack, fight.raider, fight.guard, HIT_MODE_PUNCH, HIT_LOCATION_HEAD);
    attack.attackerFlags = DAM_HIT;
    attack.defenderDamage = 4;
    attack.defenderFlags = DAM_KNOCKED_DOWN;
    DebugCapture debug;
    combat_display(&attack);
    EXPECT_EQ(debug.text(), guard_name + " was hit in the head for 4 hit points and knocked down.\n");
    debug.clear();
    combat_ctd_init(&attack, fight.raider, fight.guard, HIT_MODE_PUNCH, HIT_LOCATION_LEFT_LEG);
    attack.attackerFlags = DAM_HIT | DAM_CRITICAL;
    attack.defenderDamage = 1;
    attack.criticalMessageId = 5000;
    combat_display(&attack);
    EXPECT_EQ(debug.text(), guard_name + " was critically hit in the left leg for 1 hit point, a telling blow.\n");
}

} // namespace
