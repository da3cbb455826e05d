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
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/base/config.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/shell/display.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "plib/db/db.h"
#include "plib/vxw/text.h"
#include "sample_data/sample_set.h"
#include "support/game_start_fixture.h"
#include "support/sample_world.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The messages the monitor takes, each ended by a newline.
std::string monitor_text;
struct MonitorCapture {
    MonitorCapture()
    {
        monitor_text.clear();
        display_set_print_hook([](const char* text) { monitor_text += std::string(text) + "\n"; });
    }
    ~MonitorCapture() { display_set_print_hook(nullptr); }
    const std::string& text() const { return monitor_text; }
    void clear() { monitor_text.clear(); }
};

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

    // The sample pistol, loaded, in the critter's right hand; its prototype is handed back for changes.
    ItemProto* arm(Object* critter, int rounds)
    {
        Object* pistol = nullptr;
        EXPECT_EQ(obj_pid_new(&pistol, WORLD_PISTOL_PID), 0);
        obj_disconnect(pistol, nullptr);
        EXPECT_EQ(item_add_force(critter, pistol, 1), 0);
        pistol->flags |= OBJECT_IN_RIGHT_HAND;
        pistol->data.weapon.ammoQuantity = rounds;
        Proto* proto = nullptr;
        EXPECT_EQ(proto_ptr(WORLD_PISTOL_PID, &proto), 0);
        return &proto->item;
    }
    // Stands the critter that many hexes east of the guard, along its row.
    void place(Object* critter, int distance)
    {
        ASSERT_EQ(obj_move_to_tile(critter, fight.guard->tile + distance, fight.guard->elevation, nullptr), 0);
        ASSERT_EQ(obj_dist(fight.guard, critter), distance);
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
    MonitorCapture debug;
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

TEST_F(CombatFightTest, CritterLeavingTheMapLeavesTheCombat)
{
    static int combatants;
    static int listed;
    static Object* second;
    fight.before = [](Object* critter) {
        if (critter != obj_dude)
            return;
        fight.raider->data.critter.combat.ap = 5;
        combat_delete_critter(fight.raider);
        // A critter no longer listed is ignored.
        combat_delete_critter(fight.raider);
        combatants = combat_combatant_count();
        listed = combat_list_count();
        second = combat_list_at(1);
        combat_end();
    };
    STRUCT_664980 start = request(fight.guard, fight.raider);
    combat(&start);
    ASSERT_EQ(fight.turns.size(), 3u);
    EXPECT_EQ(fight.turns[2].combatants, 3);
    // The raider's slot went to the list's last critter (the player), once.
    EXPECT_EQ(combatants, 2);
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(second, obj_dude);
    EXPECT_EQ(fight.raider->data.critter.combat.ap, 0);
    EXPECT_EQ(fight.raider->data.critter.combat.whoHitMe, nullptr);
    EXPECT_EQ(fight.raider->data.critter.combat.whoHitMeCid, -1);
}

TEST_F(CombatFightTest, GunToHitCountsDistancePerceptionAndTheLine)
{
    Object* guard = fight.guard;
    // The attacks run as in combat: their sequences count in the combat loop, which spends the rounds.
    combat_state |= 1;
    Object* raider = fight.raider;
    ItemProto* pistol = arm(guard, 12);
    const int hit_mode = HIT_MODE_RIGHT_WEAPON_PRIMARY;
    ASSERT_EQ(item_w_subtype(item_hit_with(guard, hit_mode), hit_mode), ATTACK_CLASS_GUN);
    // The guard's perception of 4 makes 8 hexes the distance without a penalty.
    const int perception = stat_level(guard, STAT_PERCEPTION);
    ASSERT_EQ(perception, 4);
    const int base = skill_level(guard, 0) - stat_level(raider, STAT_ARMOR_CLASS);
    struct Case {
        const char* what;
        int distance;
        int location;
        int weapon_perk;
        int blinded;
        int min_strength;
        int expected;
    } cases[] = {
        {"at twice perception", 8, HIT_LOCATION_TORSO, -1, 0, 0, base},
        {"closer", 3, HIT_LOCATION_TORSO, -1, 0, 0, base + 4 * 5},
        {"closest counts at most twice perception", 1, HIT_LOCATION_TORSO, -1, 0, 0, base + 4 * 7},
        {"further", 10, HIT_LOCATION_TORSO, -1, 0, 0, base - 4 * 2},
        {"at the range", 15, HIT_LOCATION_TORSO, -1, 0, 0, base - 4 * 7},
        {"long-range weapon", 10, HIT_LOCATION_TORSO, 58, 0, 0, base + 4 * 6},
        {"accurate weapon", 8, HIT_LOCATION_TORSO, 59, 0, 0, base + 20},
        {"the head, whole for guns", 8, HIT_LOCATION_HEAD, -1, 0, 0, base - 40},
        {"the eyes", 8, HIT_LOCATION_EYES, -1, 0, 0, base - 60},
        {"two points short of strength", 8, HIT_LOCATION_TORSO, -1, 0, 2, base - 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        place(raider, c.distance);
        pistol->data.weapon.perk = c.weapon_perk;
        pistol->data.weapon.minStrength = c.min_strength == 0 ? 1 : stat_level(guard, STAT_STRENGTH) + c.min_strength;
        guard->data.critter.combat.results = c.blinded;
        int chance = determine_to_hit(guard, raider, c.location, hit_mode);
        EXPECT_EQ(chance, std::min(c.expected, 95));
        // Without the distance term the rest is the same.
        if (c.weapon_perk != 58) {
            int term = -4 * std::max(c.distance - 2 * perception, -2 * perception);
            EXPECT_EQ(determine_to_hit_no_range(guard, raider, c.location, hit_mode), std::min(c.expected - term, 95));
        }
    }
    pistol->data.weapon.perk = -1;
    pistol->data.weapon.minStrength = 1;

    // Blinded: each hex beyond the free distance costs 12 instead of 4, besides the 25 of blindness (the
    // blinded guard's own perception and skill are read as they stand).
    guard->data.critter.combat.results = DAM_BLIND;
    const int blind_perception = stat_level(guard, STAT_PERCEPTION);
    const int blind_base = skill_level(guard, 0) - stat_level(raider, STAT_ARMOR_CLASS) - 25;
    for (int distance : {1, 2 * blind_perception, 2 * blind_perception + 3}) {
        SCOPED_TRACE(distance);
        place(raider, distance);
        int d = std::max(distance - 2 * blind_perception, -2 * blind_perception);
        EXPECT_EQ(determine_to_hit(guard, raider, HIT_LOCATION_TORSO, hit_mode),
            std::min(blind_base + (d >= 0 ? -12 * d : -4 * d), 95));
    }
    guard->data.critter.combat.results = 0;
    pistol->data.weapon.perk = -1;
    pistol->data.weapon.minStrength = 1;

    // Each critter on the line of fire costs 10.
    place(raider, 8);
    ASSERT_EQ(obj_move_to_tile(obj_dude, guard->tile + 4, guard->elevation, nullptr), 0);
    EXPECT_EQ(determine_to_hit(guard, raider, HIT_LOCATION_TORSO, hit_mode), base - 10);
    int count = -1;
    EXPECT_EQ(combat_is_shot_blocked(guard, guard->tile, raider->tile, raider, &count), 0);
    EXPECT_EQ(count, 1);

    // The gun reaches exactly its range.
    obj_move_to_tile(obj_dude, guard->tile - 400, guard->elevation, nullptr);
    guard->data.critter.combat.ap = 20;
    place(raider, 16);
    EXPECT_EQ(combat_attack(guard, raider, hit_mode, HIT_LOCATION_UNCALLED), -1);
    EXPECT_EQ(guard->data.critter.combat.ap, 20);
    EXPECT_EQ(combat_check_bad_shot(guard, raider, hit_mode, false), 2);
    place(raider, 15);
    EXPECT_EQ(combat_check_bad_shot(guard, raider, hit_mode, false), 0);
    EXPECT_EQ(combat_attack(guard, raider, hit_mode, HIT_LOCATION_UNCALLED), 0);
    EXPECT_EQ(main_ctd.ammoQuantity, 1);
    combat_turn_run();
    EXPECT_EQ(item_w_curr_ammo(item_hit_with(guard, hit_mode)), 11) << "the round is spent when the animation ends";
}

TEST_F(CombatFightTest, GunDamageOfTheWorkedNumbers)
{
    Object* guard = fight.guard;
    Object* raider = fight.raider;
    // A pistol that always does 10 against threshold 2 and resistance 20.
    ItemProto* pistol = arm(guard, 12);
    pistol->data.weapon.minDamage = 10;
    pistol->data.weapon.maxDamage = 10;
    stat_set_bonus(raider, STAT_DAMAGE_THRESHOLD, 2 - stat_get_base(raider, STAT_DAMAGE_THRESHOLD));
    stat_set_bonus(raider, STAT_DAMAGE_RESISTANCE, 20 - stat_get_base(raider, STAT_DAMAGE_RESISTANCE));
    struct Case {
        const char* what;
        int multiplier;
        int team;
        int difficulty;
        int flags;
        int expected;
    } cases[] = {
        {"normal", 2, 0, 1, 0, 7},
        {"double", 4, 0, 1, 0, 15},
        {"easy, another team", 2, 1, 0, 0, 4},
        {"hard, another team", 2, 1, 2, 0, 8},
        {"armour bypassed", 2, 0, 1, DAM_BYPASS, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guard->data.critter.combat.team = c.team;
        config_set_value(&game_config, "preferences", "combat_difficulty", c.difficulty);
        Attack attack;
        combat_ctd_init(&attack, guard, raider, HIT_MODE_RIGHT_WEAPON_PRIMARY, HIT_LOCATION_TORSO);
        attack.attackerFlags = DAM_HIT;
        attack.defenderFlags = c.flags;
        compute_damage(&attack, 1, c.multiplier);
        EXPECT_EQ(attack.defenderDamage, c.expected);
        // A gun knocks nobody back.
        EXPECT_EQ(attack.defenderKnockback, 0);
        compute_damage(&attack, 3, c.multiplier);
        EXPECT_EQ(attack.defenderDamage, 3 * c.expected);
    }
    guard->data.critter.combat.team = 0;

    // The player's finesse adds 30 to the resistance: 8 - 8 x 50 / 100 = 4.
    arm(obj_dude, 12);
    trait_set(4, -1);
    Attack attack;
    combat_ctd_init(&attack, obj_dude, raider, HIT_MODE_RIGHT_WEAPON_PRIMARY, HIT_LOCATION_TORSO);
    attack.attackerFlags = DAM_HIT;
    compute_damage(&attack, 1, 2);
    EXPECT_EQ(attack.defenderDamage, 4);
    trait_set(-1, -1);
}

TEST_F(CombatFightTest, BurstSpendsTheRoundsItFires)
{
    Object* guard = fight.guard;
    // The attacks run as in combat: their sequences count in the combat loop, which spends the rounds.
    combat_state |= 1;
    ItemProto* pistol = arm(guard, 5);
    // The secondary attack becomes a burst of up to 6 rounds (the magazine holds 12).
    pistol->extendedFlags = (pistol->extendedFlags & ~0xF0) | 0x70;
    pistol->data.weapon.rounds = 6;
    const int hit_mode = HIT_MODE_RIGHT_WEAPON_SECONDARY;
    ASSERT_EQ(item_w_anim(guard, hit_mode), ANIM_FIRE_BURST);
    Object* weapon = item_hit_with(guard, hit_mode);
    struct Case {
        int loaded;
        int used;
    } cases[] = {{5, 5}, {6, 6}, {12, 6}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded);
        item_w_set_curr_ammo(weapon, c.loaded);
        place(fight.raider, 2);
        guard->data.critter.combat.ap = 20;
        ASSERT_EQ(combat_attack(guard, fight.raider, hit_mode, HIT_LOCATION_UNCALLED), 0);
        EXPECT_EQ(main_ctd.ammoQuantity, c.used);
        EXPECT_LE(main_ctd.extrasLength, EXPLOSION_TARGET_COUNT);
        combat_turn_run();
        EXPECT_EQ(item_w_curr_ammo(weapon), c.loaded - c.used);
        fight.raider->data.critter.hp = stat_level(fight.raider, STAT_MAXIMUM_HIT_POINTS);
        fight.raider->data.critter.combat.results = 0;
    }
}

TEST_F(CombatFightTest, ExplosionTakesAtMostSixCrittersAroundItsCentre)
{
    Object* raider = fight.raider;
    Object* guard = fight.guard;
    // The raider is the centre; the guard stands beside it and the player far away.
    place(raider, 1);
    Attack attack;
    combat_ctd_init(&attack, obj_dude, raider, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    attack.attackerFlags = DAM_HIT;
    compute_explosion_on_extras(&attack, 0, false, 1);
    ASSERT_EQ(attack.extrasLength, 1);
    EXPECT_EQ(attack.extras[0], guard);
    EXPECT_EQ(attack.extrasDamage[0], 0) << "without damage";
    EXPECT_EQ(attack.extrasHitLocation[0], HIT_LOCATION_TORSO);

    // Eight more critters around the raider: the first six found are taken, the raider never.
    for (int i = 0; i < 8; i++) {
        Object* critter = nullptr;
        ASSERT_EQ(obj_pid_new(&critter, 0x1000004), 0);
        int ring = i < 5 ? 1 : 2;
        int tile = tile_num_in_direction(raider->tile, (i + 1) % 6, ring);
        ASSERT_EQ(obj_move_to_tile(critter, tile, raider->elevation, nullptr), 0);
        critter->data.critter.hp = 20;
    }
    combat_ctd_init(&attack, obj_dude, raider, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    attack.attackerFlags = DAM_HIT;
    compute_explosion_on_extras(&attack, 0, false, 0);
    EXPECT_EQ(attack.extrasLength, EXPLOSION_TARGET_COUNT);
    for (int i = 0; i < attack.extrasLength; i++) {
        EXPECT_NE(attack.extras[i], raider);
        EXPECT_GT(attack.extrasDamage[i], 0);
        for (int j = 0; j < i; j++)
            EXPECT_NE(attack.extras[i], attack.extras[j]);
    }
}

TEST_F(CombatFightTest, LocationLinesNameTheBodyPart)
{
    const std::string guard_name = object_name(fight.guard);
    Attack attack;
    combat_ctd_init(&attack, fight.raider, fight.guard, HIT_MODE_PUNCH, HIT_LOCATION_HEAD);
    attack.attackerFlags = DAM_HIT;
    attack.defenderDamage = 4;
    attack.defenderFlags = DAM_KNOCKED_DOWN;
    MonitorCapture debug;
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
