// Combat rules on the rules' small world: to-hit and its modifiers, damage through threshold and resistance,
// the critical tables and their choices, results with their timed events, kills, and the combat lines.
#include "game/rules/combat.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "game/base/config.h"
#include "game/rules/actions.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/scripts/scripts.h"
#include "game/shell/gconfig.h"
#include "game/world/art.h"
#include "game/world/light.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "plib/vxw/input.h"
#include "support/debug_capture.h"
#include "support/rules_world.h"
#include "main/test_main.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The rules' world has no art: an attack's animation stands in as one that ends on the next frame.
void finish_attack_animation()
{
    // Taking itself off the background list first makes this a one-shot: each attack's animation
    // ends once, and a later pass finds nothing to repeat unless a new attack has registered it
    // again.
    remove_bk_process(finish_attack_animation);
    combat_anim_finished();
}

// The hook opens an animation and leaves its end to the background list, so combat_attack returns
// while the animation still counts as running. Tests see the attack record filled in but its
// results not yet applied, and call VXW_do_bk_process to let combat_anim_finished apply them.
// Returning 0 reports the action as started.
const ProgramStandIns attack_stand_in([] {
    action_set_attack_hook([](Attack* /*attack*/) {
        combat_anim_begin();
        add_bk_process(finish_attack_animation);
        return 0;
    });
});

// Gives each test its own opened world with a player, a guard and a trader, combat freshly
// initialised, and a capture of the debug log in which the combat lines and notes are read back.
// The tests change stats, flags and positions on the world's critters directly and compute their
// expectations from the same stat calls the rules use.
class CombatRulesTest : public testing::Test {
protected:
    // The order matters only in that the world comes first: everything after it works on critters
    // that world.open has set up. A failed assertion here keeps the test body from running, while
    // TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(world.open());
        queue_init();
        critter_reset();
        ASSERT_EQ(combat_init(), 0);
        // Guard and trader stand side by side; everybody starts on the player's team.
        world.guard.tile = 20101;
        // Neighbouring tiles keep the two within the one-hex reach of an unarmed blow, so a test
        // that wants an attack refused has to move one of them.
        world.trader.tile = 20102;
        for (Object* critter : {&world.player, &world.guard, &world.trader}) {
            critter->fid = 0x1000000;
            critter->data.critter.combat.whoHitMeCid = -1;
        }
        // The player's to-hit drops in poor light, so full light keeps that penalty out of every
        // test that does not ask for it.
        light_set_ambient(LIGHT_FULL, false);
    }
    void TearDown() override
    {
        combat_exit();
        queue_clear();
        // Traits belong to the player globally and not to an object of the fixture, so one chosen
        // by a test is cleared here before the next test can feel it.
        trait_set(-1, -1);
        world.close();
    }

    // The seed whose first draws of roll_random(1, 100) and then roll_random(1, 10) satisfy the test.
    template <typename Want>
    static int seed_where(Want want)
    {
        // Tries seeds in order, drawing the two values in the order the critical code draws them:
        // the band roll of 1 to 100, then the check of 1 to 10. Callers ignore the returned number
        // and rely on the side effect, a generator ready to repeat exactly those draws.
        for (int seed = 1; seed < 100000; seed++) {
            roll_set_seed(seed);
            int first = roll_random(1, 100);
            int second = roll_random(1, 10);
            if (want(first, second)) {
                // The trial draws have moved the generator on, so it is seeded again; without this
                // the code under test would get the third and fourth values instead of the two
                // that were checked.
                roll_set_seed(seed);
                return seed;
            }
        }
        // This failure does not stop the test; it marks it as failed and lets the caller carry on
        // with whatever state the last trial left.
        ADD_FAILURE() << "no seed found";
        return 1;
    }

    RulesWorld world;
    DebugCapture debug;
};

TEST_F(CombatRulesTest, ToHitAddsEachModifierAndClampsOnlyFromAbove)
{
    Object* guard = &world.guard;
    Object* trader = &world.trader;
    // Armour keeps the chance low enough for every modifier to show below the clamp.
    stat_set_bonus(trader, STAT_ARMOR_CLASS, 60);
    // The unmodified chance: the skill numbered 3, which unarmed blows use, less the defender's
    // armour class. The expectations below are this base plus a delta, so they hold whatever the
    // critters' actual stats are.
    const int base = skill_level(guard, 3) - stat_level(trader, STAT_ARMOR_CLASS);
    // The largest single bonus in the table is 40, so a base more than 40 below the cap of 95
    // means no row can be hidden by clamping.
    ASSERT_LT(base + 40, 95);
    struct Case {
        const char* what;
        int location;
        int attacker_results;
        int defender_results;
        unsigned defender_flags;
        int team;
        int difficulty;
        // The change expected against base. Called shots cost an unarmed attacker half the usual
        // penalty, so the head's -20 stands for a full -40, the eyes' -30 for -60 and a leg's -10
        // for -20.
        int delta;
    } cases[] = {
        {"torso", HIT_LOCATION_TORSO, 0, 0, 0, 0, 1, 0},
        {"uncalled", HIT_LOCATION_UNCALLED, 0, 0, 0, 0, 1, 0},
        {"head, halved for unarmed", HIT_LOCATION_HEAD, 0, 0, 0, 0, 1, -20},
        {"eyes, halved", HIT_LOCATION_EYES, 0, 0, 0, 0, 1, -30},
        {"legs, halved", HIT_LOCATION_LEFT_LEG, 0, 0, 0, 0, 1, -10},
        {"several hexes", HIT_LOCATION_TORSO, 0, 0, OBJECT_MULTIHEX, 0, 1, 15},
        {"attacker blinded", HIT_LOCATION_TORSO, DAM_BLIND, 0, 0, 0, 1, -25},
        {"defender knocked down", HIT_LOCATION_TORSO, 0, DAM_KNOCKED_DOWN, 0, 0, 1, 40},
        {"defender knocked out", HIT_LOCATION_TORSO, 0, DAM_KNOCKED_OUT, 0, 0, 1, 40},
        {"another team, easy", HIT_LOCATION_TORSO, 0, 0, 0, 1, 0, -20},
        {"another team, normal", HIT_LOCATION_TORSO, 0, 0, 0, 1, 1, 0},
        {"another team, hard", HIT_LOCATION_TORSO, 0, 0, 0, 1, 2, 20},
        {"the player's team ignores difficulty", HIT_LOCATION_TORSO, 0, 0, 0, 0, 2, 0},
    };
    // Every row writes all five inputs, the zero ones too, so that nothing from the row before,
    // such as a blinded attacker, leaks into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guard->data.critter.combat.results = c.attacker_results;
        trader->data.critter.combat.results = c.defender_results;
        trader->flags = c.defender_flags;
        guard->data.critter.combat.team = c.team;
        config_set_value(&game_config, "preferences", "combat_difficulty", c.difficulty);
        EXPECT_EQ(determine_to_hit(guard, trader, c.location, HIT_MODE_PUNCH), base + c.delta);
        // The variant without range must agree here, since adjacent critters have no distance to
        // pay for.
        EXPECT_EQ(determine_to_hit_no_range(guard, trader, c.location, HIT_MODE_PUNCH), base + c.delta);
    }

    // Above 95 is 95; far below there is no floor, only a note in the log.
    guard->data.critter.combat.results = 0;
    // Three bonuses are stacked to pass the cap: 40 for lying down, 15 for several hexes and 20
    // for another team at hard difficulty, the 75 that the next assertion adds to the skill.
    trader->data.critter.combat.results = DAM_KNOCKED_DOWN;
    trader->flags = OBJECT_MULTIHEX;
    guard->data.critter.combat.team = 1;
    config_set_value(&game_config, "preferences", "combat_difficulty", 2);
    stat_set_bonus(trader, STAT_ARMOR_CLASS, 0);
    ASSERT_GT(skill_level(guard, 3) - stat_level(trader, STAT_ARMOR_CLASS) + 75, 95);
    EXPECT_EQ(determine_to_hit(guard, trader, HIT_LOCATION_TORSO, HIT_MODE_PUNCH), 95);
    trader->data.critter.combat.results = 0;
    trader->flags = 0;
    // An armour class bonus of 200 drives the chance far below zero. The guard is still on another
    // team at hard difficulty, so the expected value below has both the eyes' -30 and that +20.
    stat_set_bonus(trader, STAT_ARMOR_CLASS, 200);
    // Emptied just before the call, so the note looked for afterwards can only come from this
    // computation.
    debug.clear();
    int low = determine_to_hit(guard, trader, HIT_LOCATION_EYES, HIT_MODE_PUNCH);
    EXPECT_EQ(low, skill_level(guard, 3) - stat_level(trader, STAT_ARMOR_CLASS) - 30 + 20);
    EXPECT_LT(low, -100);
    EXPECT_NE(debug.text().find("Whoa! Bad skill value in determine_to_hit!\n"), std::string::npos);
}

TEST_F(CombatRulesTest, PlayerToHitFallsInPoorLight)
{
    Object* trader = &world.trader;
    // The same skill minus armour class as for the guard, but with the player attacking; at full
    // light it comes out unchanged.
    const int base = skill_level(&world.player, 3) - stat_level(trader, STAT_ARMOR_CLASS);
    // The pairs sit on both sides of each limit, which fall at 40, 60 and 80 percent of 65536:
    // 26214.4, 39321.6 and 52428.8. So 26214 still costs 40 while 26215 costs 25.
    struct Case {
        int ambient;
        int delta;
    } cases[] = {{16384, -40}, {26214, -40}, {26215, -25}, {39321, -25}, {39322, -10}, {52428, -10}, {52429, 0},
        {LIGHT_FULL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ambient);
        light_set_ambient(c.ambient, false);
        EXPECT_EQ(determine_to_hit(&world.player, trader, HIT_LOCATION_TORSO, HIT_MODE_PUNCH), base + c.delta);
    }
    // Only the player's aim depends on the light.
    light_set_ambient(16384, false);
    // The same darkness that takes 40 from the player leaves the guard at the plain difference.
    EXPECT_EQ(determine_to_hit(&world.guard, trader, HIT_LOCATION_TORSO, HIT_MODE_PUNCH),
        skill_level(&world.guard, 3) - stat_level(trader, STAT_ARMOR_CLASS));
}

// The damage of one unarmed round as the attack rules give it, from the roll the attack will draw.
int expected_damage(int roll, int multiplier, int difficulty, int threshold, int resistance)
{
    // The multiplier counts in halves, so 2 is single damage and 6 is triple. Each division
    // truncates, so their order is part of the rule. A roll of 4 at multiplier 4 gives 4 * 4 / 2 =
    // 8, stays 8 at 100 percent, and a threshold of 2 leaves 6.
    int x = (roll * multiplier / 2) * difficulty / 100 - threshold;
    // Resistance works only on what got through the threshold. With 6 left and 20 percent, 6 * 20
    // / 100 truncates to 1 and 5 remain.
    if (x > 0)
        x -= x * resistance / 100;
    // A resistance above 100 takes off more than there is: 8 at 120 percent becomes 8 - 9 = -1.
    // Such a round counts as 0 and must not lower the total of the other rounds.
    return x > 0 ? x : 0;
}

TEST_F(CombatRulesTest, DamageGoesThroughThresholdResistanceAndDifficulty)
{
    Object* trader = &world.trader;
    // Unarmed damage is normal damage (type 0): threshold statistic 17, resistance statistic 24.
    struct Case {
        const char* what;
        bool player;
        int threshold;
        int resistance;
        int multiplier;
        int team;
        int difficulty;
        int flags;
        // The percentage that team and difficulty should lead to: 75 at easy and 125 at hard for
        // another team, and 100 for the player's team at any setting.
        int percent;
        // What the formula should see once the attack's own effects are in. DAM_BYPASS turns a
        // threshold of 5 and a resistance of 50 into 0 and 0, and the player's trait adds 30 to
        // resistance, so 20 becomes 50 and 90 becomes 120.
        int expected_threshold;
        int expected_resistance;
    } cases[] = {
        {"plain", false, 2, 20, 2, 0, 1, 0, 100, 2, 20},
        {"double", false, 2, 20, 4, 0, 1, 0, 100, 2, 20},
        {"triple", false, 0, 0, 6, 0, 1, 0, 100, 0, 0},
        {"easy for another team", false, 0, 0, 4, 1, 0, 0, 75, 0, 0},
        {"hard for another team", false, 0, 0, 4, 1, 2, 0, 125, 0, 0},
        {"the player's team at hard", false, 0, 0, 4, 0, 2, 0, 100, 0, 0},
        {"armour bypassed", false, 5, 50, 2, 0, 1, DAM_BYPASS, 100, 0, 0},
        {"threshold above the damage", false, 40, 0, 2, 0, 1, 0, 100, 40, 0},
        {"the player's finesse", true, 1, 20, 4, 0, 1, 0, 100, 1, 50},
        {"finesse above 100 percent", true, 0, 90, 8, 0, 1, 0, 100, 0, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object* attacker = c.player ? &world.player : &world.guard;
        // Trait 4 is the finesse of the last two rows. It is chosen only where the player attacks
        // and cleared for the guard's rows.
        trait_set(c.player ? 4 : -1, -1);
        // A level is base plus bonus, so a bonus of target minus base brings the trader to exactly
        // the row's value, whatever its prototype gives it.
        stat_set_bonus(trader, STAT_DAMAGE_THRESHOLD, c.threshold - stat_get_base(trader, STAT_DAMAGE_THRESHOLD));
        stat_set_bonus(trader, STAT_DAMAGE_RESISTANCE, c.resistance - stat_get_base(trader, STAT_DAMAGE_RESISTANCE));
        ASSERT_EQ(stat_level(trader, STAT_DAMAGE_RESISTANCE), c.resistance);
        attacker->data.critter.combat.team = c.team;
        config_set_value(&game_config, "preferences", "combat_difficulty", c.difficulty);
        // Three rounds show that threshold and resistance are taken from each round and not once
        // from the sum: against a threshold of 40 three weak rounds still add up to 0.
        for (int rounds : {1, 3}) {
            roll_set_seed(77);
            int want = 0;
            for (int i = 0; i < rounds; i++) {
                // Repeats the draw that compute_damage makes for each unarmed round, from 1 to
                // melee damage plus 2. The bounds and the number of draws must match it, or the
                // two sequences drift apart after the first round.
                int roll = roll_random(1, stat_level(attacker, STAT_MELEE_DAMAGE) + 2);
                want += expected_damage(roll, c.multiplier, c.percent, c.expected_threshold, c.expected_resistance);
            }
            Attack attack;
            combat_ctd_init(&attack, attacker, trader, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
            // DAM_HIT decides who suffers: with it the damage goes to the defender, without it to
            // the attacker. It has to be set by hand because no attack has been rolled for this
            // record.
            attack.attackerFlags = DAM_HIT;
            attack.defenderFlags = c.flags;
            // Seeded again so that compute_damage gets the same rolls that went into the expected
            // sum.
            roll_set_seed(77);
            compute_damage(&attack, rounds, c.multiplier);
            EXPECT_EQ(attack.defenderDamage, want) << rounds << " rounds";
            EXPECT_EQ(attack.attackerDamage, 0);
            // Unarmed blows knock back a tenth of the damage.
            EXPECT_EQ(attack.defenderKnockback, want / 10);
        }
        // Attackers change between rows, so the team is put back at once; otherwise a critter on
        // another team would keep its difficulty percentage in mind for later rows.
        attacker->data.critter.combat.team = 0;
    }
}

TEST_F(CombatRulesTest, DamageWithoutHitLandsOnTheAttackerWithoutKnockback)
{
    Attack attack;
    combat_ctd_init(&attack, &world.guard, &world.trader, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    // Both bonuses cancel the guard's own protection, so that the damage turned back on it arrives
    // whole and can be compared exactly.
    stat_set_bonus(&world.guard, STAT_DAMAGE_THRESHOLD, -stat_get_base(&world.guard, STAT_DAMAGE_THRESHOLD));
    stat_set_bonus(&world.guard, STAT_DAMAGE_RESISTANCE, -stat_get_base(&world.guard, STAT_DAMAGE_RESISTANCE));
    roll_set_seed(5);
    int roll = roll_random(1, stat_level(&world.guard, STAT_MELEE_DAMAGE) + 2);
    roll_set_seed(5);
    // A multiplier of 20 is ten times the roll, and as it is even the halving loses nothing. The
    // record comes straight from combat_ctd_init without DAM_HIT, which sends the damage to the
    // attacker.
    compute_damage(&attack, 1, 20);
    EXPECT_EQ(attack.attackerDamage, roll * 10);
    EXPECT_EQ(attack.defenderDamage, 0);
    EXPECT_EQ(attack.defenderKnockback, 0);

    // A defender on several hexes is never knocked back.
    world.trader.flags = OBJECT_MULTIHEX;
    attack.attackerFlags = DAM_HIT;
    compute_damage(&attack, 1, 40);
    // Ten points or more would push a critter on one hex by at least 1, so this makes the zero
    // below say something about the several hexes and not about a weak blow.
    EXPECT_GE(attack.defenderDamage, 10);
    EXPECT_EQ(attack.defenderKnockback, 0);
}

TEST_F(CombatRulesTest, AttackReachesExactlyItsRange)
{
    // Unarmed reach is one hex: two hexes away the attack is refused before anything is written.
    world.trader.tile = 20103;
    EXPECT_EQ(combat_attack(&world.guard, &world.trader, HIT_MODE_PUNCH, HIT_LOCATION_UNCALLED), -1);
    // The refusal leaves main_ctd prepared but not computed: it names the trader, no flag is set,
    // and the location is still the uncalled one that a successful attack would turn into torso.
    EXPECT_EQ(main_ctd.defender, &world.trader);
    EXPECT_EQ(main_ctd.attackerFlags, 0);
    EXPECT_EQ(main_ctd.defenderHitLocation, HIT_LOCATION_UNCALLED);
    EXPECT_EQ(world.guard.data.critter.combat.ap, 0);

    world.trader.tile = 20102;
    world.guard.data.critter.combat.ap = 8;
    // Fixed prices of 3 for a plain blow and 4 for an aimed one make the action points
    // predictable. The hook is global, so it has to be removed before the test ends.
    item_set_mp_cost_hook([](Object*, int, bool aimed) { return aimed ? 4 : 3; });
    EXPECT_EQ(combat_attack(&world.guard, &world.trader, HIT_MODE_PUNCH, HIT_LOCATION_UNCALLED), 0);
    // Uncalled is recorded as torso; the cost is paid.
    EXPECT_EQ(main_ctd.defenderHitLocation, HIT_LOCATION_TORSO);
    // 8 points less the plain price of 3.
    EXPECT_EQ(world.guard.data.critter.combat.ap, 5);
    EXPECT_NE(debug.text().find("computing attack...\nsequencing attack...\nrunning attack...\n"), std::string::npos);
    // An aimed blow costs the aimed price.
    EXPECT_EQ(combat_attack(&world.guard, &world.trader, HIT_MODE_PUNCH, HIT_LOCATION_HEAD), 0);
    // 5 less the aimed price of 4. The next blow costs 4 with only 1 left, and is still carried
    // out: the points stop at 0 and do not go to -3.
    EXPECT_EQ(world.guard.data.critter.combat.ap, 1);
    EXPECT_EQ(combat_attack(&world.guard, &world.trader, HIT_MODE_PUNCH, HIT_LOCATION_HEAD), 0);
    EXPECT_EQ(world.guard.data.critter.combat.ap, 0);
    item_set_mp_cost_hook(nullptr);
    // The stand-in animations end on the next background pass.
    VXW_do_bk_process();
}

TEST_F(CombatRulesTest, PlayersJinxTurnsEveryAttackersFailuresCritical)
{
    // With luck 1 every band of the failure table marks the attacker, so each critical failure shows.
    Object* guard = &world.guard;
    Object* trader = &world.trader;
    stat_set_bonus(guard, STAT_LUCK, 1 - stat_get_base(guard, STAT_LUCK));
    // Armour this high makes every blow a miss, so each attack goes through the failure path that
    // the trait changes.
    stat_set_bonus(trader, STAT_ARMOR_CLASS, 200);
    item_set_mp_cost_hook([](Object*, int, bool) { return 1; });
    // Runs the same 60 seeds for whichever trait it is given and counts the misses that turned
    // critical. The trait is the player's although the guard attacks, which is the point of the
    // test.
    auto critical_failures = [&](int attacker_trait) {
        trait_set(attacker_trait, -1);
        int count = 0;
        for (int seed = 1; seed <= 60; seed++) {
            roll_set_seed(seed);
            // Refilled for each seed, since every attack costs a point and a critical failure can
            // take the whole turn's points.
            guard->data.critter.combat.ap = 5;
            EXPECT_EQ(combat_attack(guard, trader, HIT_MODE_PUNCH, HIT_LOCATION_TORSO), 0);
            // Both bits are masked and only the critical one may remain, so a critical hit is not
            // counted as a failure.
            if ((main_ctd.attackerFlags & (DAM_HIT | DAM_CRITICAL)) == DAM_CRITICAL)
                count++;
            // Ends the animation of this attack before the next one begins its own.
            VXW_do_bk_process();
        }
        trait_set(-1, -1);
        return count;
    };
    int plain = critical_failures(-1);
    int jinxed = critical_failures(9);
    item_set_mp_cost_hook(nullptr);
    // Every attack misses; about half of the misses turn critical under the player's trait.
    EXPECT_GE(jinxed, plain + 15) << plain << " without the trait";
}

TEST_F(CombatRulesTest, ResultsOfAnAttackAreAppliedOnce)
{
    Object* trader = &world.trader;
    int hits = critter_get_hits(trader);
    // A sure hit.
    stat_set_bonus(trader, STAT_ARMOR_CLASS, -100);
    world.guard.data.critter.combat.ap = 5;
    ASSERT_EQ(combat_attack(&world.guard, trader, HIT_MODE_PUNCH, HIT_LOCATION_TORSO), 0);
    // The rest of the test needs a hit on the trader, so a miss stops it here.
    ASSERT_NE(main_ctd.attackerFlags & DAM_HIT, 0);
    // Copied while the record still holds it: once the animation ends, main_ctd is reset and the
    // number is gone.
    int damage = main_ctd.defenderDamage;
    EXPECT_EQ(critter_get_hits(trader), hits) << "nothing happens before the animation ends";
    VXW_do_bk_process();
    EXPECT_EQ(critter_get_hits(trader), hits - damage);
    EXPECT_EQ(trader->data.critter.combat.damageLastTurn, damage);
    // Another animation end without a new attack applies nothing.
    combat_anim_begin();
    combat_anim_finished();
    EXPECT_EQ(critter_get_hits(trader), hits - damage);
    // The record was reset to the attacker's punch without a defender.
    EXPECT_EQ(main_ctd.defender, nullptr);
    EXPECT_EQ(main_ctd.tile, -1);
    EXPECT_EQ(main_ctd.hitMode, HIT_MODE_PUNCH);

    // A dead defender takes nothing more from a record that still names it.
    Attack attack;
    // A record of the test's own, so it is not touched by the reset of main_ctd and can be applied
    // twice. DAM_DEAD is set by hand because death_checks is not called here.
    combat_ctd_init(&attack, &world.guard, trader, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    attack.attackerFlags = DAM_HIT;
    attack.defenderDamage = 500;
    attack.defenderFlags = DAM_DEAD;
    apply_damage(&attack, false);
    EXPECT_TRUE(critter_is_dead(trader));
    int left = critter_get_hits(trader);
    // The second time the trader is already dead, and another 500 points would show at once in its
    // hits.
    apply_damage(&attack, false);
    EXPECT_EQ(critter_get_hits(trader), left);
}

TEST_F(CombatRulesTest, DeathChecksMarkEveryVictimButTheImmune)
{
    Attack attack;
    combat_ctd_init(&attack, &world.guard, &world.trader, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    // The three victims straddle the limit: damage equal to the hits kills, one point less does
    // not, and one point more kills as well. Attacker, defender and extra are each checked by
    // their own fields of the record.
    attack.attackerDamage = critter_get_hits(&world.guard);
    attack.defenderDamage = critter_get_hits(&world.trader) - 1;
    attack.extrasLength = 1;
    attack.extras[0] = &world.player;
    attack.extrasDamage[0] = critter_get_hits(&world.player) + 1;
    death_checks(&attack);
    EXPECT_EQ(attack.attackerFlags, DAM_DEAD);
    EXPECT_EQ(attack.defenderFlags, 0);
    EXPECT_EQ(attack.extrasFlags[0], DAM_DEAD);

    world.guard.pid = PID_CRITICAL_IMMUNE;
    attack.attackerFlags = 0;
    // The damage is still the guard's full hits, so only its new prototype can keep DAM_DEAD away.
    death_checks(&attack);
    EXPECT_EQ(attack.attackerFlags, 0);
}

// ---- critical hits and failures ----

TEST_F(CombatRulesTest, CriticalTablesKeepTheirShapeAndEveryEffectReachable)
{
    // The player's rows that say the most.
    const CriticalEffect& head5 = pc_crit_succ_eff[HIT_LOCATION_HEAD][5];
    // 6 halves are triple damage. This row also asks for a check on endurance - 2; failing it adds
    // DAM_DEAD to the bypass and replaces text 6501 with 6505, as the test of critical hits on the
    // player plays through.
    EXPECT_EQ(head5.damageMultiplier, 6);
    EXPECT_EQ(head5.flags, DAM_BYPASS);
    EXPECT_EQ(head5.massiveCriticalStat, STAT_ENDURANCE);
    EXPECT_EQ(head5.massiveCriticalStatModifier, -2);
    EXPECT_EQ(head5.massiveCriticalFlags, DAM_DEAD);
    EXPECT_EQ(head5.messageId, 6501);
    EXPECT_EQ(head5.massiveCriticalMessageId, 6505);
    // An uncalled blow must have the same effects and texts as one at the torso in each band.
    for (int band = 0; band < CRITICAL_BANDS; band++) {
        EXPECT_EQ(pc_crit_succ_eff[HIT_LOCATION_UNCALLED][band].flags, pc_crit_succ_eff[HIT_LOCATION_TORSO][band].flags);
        EXPECT_EQ(pc_crit_succ_eff[HIT_LOCATION_UNCALLED][band].messageId,
            pc_crit_succ_eff[HIT_LOCATION_TORSO][band].messageId);
    }
    EXPECT_EQ(pc_crit_succ_eff[HIT_LOCATION_LEFT_LEG][5].flags, 0x805);

    // The rows of other critters that are fixed.
    struct Fixed {
        int type;
        int location;
        int band;
        CriticalEffect row;
    } fixed[] = {
        {0, HIT_LOCATION_HEAD, 0, {4, 0, -1, 0, 0, 5001, 5000}},
        {0, HIT_LOCATION_HEAD, 1, {4, 0x800, 2, 0, 0x1, 5002, 5003}},
        {0, HIT_LOCATION_HEAD, 4, {6, 0x801, 6, 0, 0x40, 5005, 5006}},
        {0, HIT_LOCATION_HEAD, 5, {6, 0x80, -1, 0, 0, 5007, 5000}},
        {0, HIT_LOCATION_TORSO, 0, {3, 0, -1, 0, 0, 5016, 5000}},
        {0, HIT_LOCATION_TORSO, 1, {3, 0x800, -1, 0, 0, 5017, 5000}},
        {0, HIT_LOCATION_TORSO, 2, {4, 0x802, -1, 0, 0, 5019, 5000}},
        {0, HIT_LOCATION_TORSO, 3, {4, 0x802, -1, 0, 0, 5019, 5000}},
        {0, HIT_LOCATION_TORSO, 4, {6, 0x801, -1, 0, 0, 5020, 5000}},
        {0, HIT_LOCATION_TORSO, 5, {6, 0x80, -1, 0, 0, 5021, 5000}},
        {4, HIT_LOCATION_LEFT_ARM, 1, {3, 0, 5, 0, 0xC000, 5001, 5402}},
        {4, HIT_LOCATION_LEFT_ARM, 4, {4, 0x4810, -1, 0, 0, 5404, 5000}},
        {8, HIT_LOCATION_RIGHT_LEG, 5, {6, 0x480, -1, 0, 0, 5807, 5000}},
    };
    for (const Fixed& f : fixed) {
        SCOPED_TRACE(testing::Message() << f.type << "/" << f.location << "/" << f.band);
        const CriticalEffect& row = crit_succ_eff[f.type][f.location][f.band];
        EXPECT_EQ(row.damageMultiplier, f.row.damageMultiplier);
        EXPECT_EQ(row.flags, f.row.flags);
        EXPECT_EQ(row.massiveCriticalStat, f.row.massiveCriticalStat);
        // A statistic of -1 means the row has no check, so its modifier and flags have no effect
        // and are not compared.
        if (f.row.massiveCriticalStat != -1) {
            EXPECT_EQ(row.massiveCriticalStatModifier, f.row.massiveCriticalStatModifier);
            EXPECT_EQ(row.massiveCriticalFlags, f.row.massiveCriticalFlags);
        }
        EXPECT_EQ(row.messageId, f.row.messageId);
        EXPECT_EQ(row.massiveCriticalMessageId, f.row.massiveCriticalMessageId);
    }

    // The blocks all differ, keep to their value ranges and together reach every effect bit.
    const int allowed = 0xFF | 0x400 | 0x800 | 0x4000 | 0x8000;
    const std::set<int> multipliers = {2, 3, 4, 5, 6, 8};
    const std::set<int> stats = {-1, 0, 2, 5, 6};
    int reached = 0;
    // One text per kill type. The set drops duplicates, so 15 entries at the end mean that no two
    // types share the same block.
    std::set<std::string> blocks;
    for (int type = 0; type < 15; type++) {
        std::string block;
        for (int location = 0; location < HIT_LOCATION_COUNT; location++) {
            for (int band = 0; band < CRITICAL_BANDS; band++) {
                const CriticalEffect& row = crit_succ_eff[type][location][band];
                EXPECT_TRUE(multipliers.count(row.damageMultiplier)) << type << "/" << location << "/" << band;
                EXPECT_TRUE(stats.count(row.massiveCriticalStat));
                EXPECT_GE(row.massiveCriticalStatModifier, -8);
                EXPECT_LE(row.massiveCriticalStatModifier, 5);
                EXPECT_EQ((row.flags | row.massiveCriticalFlags) & ~allowed, 0);
                reached |= row.flags | row.massiveCriticalFlags;
                // Own texts, or the generic one; the one fixed row above borrows a text.
                bool own = row.messageId / 100 == 50 + type || row.messageId == 5001;
                // The hundreds of a text number name its kill type: 5807 / 100 is 58, which is 50
                // + 8, so it belongs to type 8.
                EXPECT_TRUE(own) << row.messageId;
                EXPECT_TRUE(row.massiveCriticalMessageId == 5000 || row.massiveCriticalMessageId / 100 == 50 + type);
                // Only effects go into the text, not message numbers, so two types that differ
                // merely in their wording would still count as equal.
                block += std::to_string(row.damageMultiplier) + "," + std::to_string(row.flags) + ","
                    + std::to_string(row.massiveCriticalStat) + "," + std::to_string(row.massiveCriticalStatModifier) + ";";
            }
        }
        blocks.insert(block);
    }
    EXPECT_EQ(blocks.size(), 15u);
    EXPECT_EQ(reached, allowed);
}

TEST_F(CombatRulesTest, CriticalHitOnThePlayerFollowsBandAndCheck)
{
    Object* player = &world.player;
    const int endurance = stat_level(player, STAT_ENDURANCE);
    // Band 5 at the head: triple damage through armour, and death when endurance - 2 fails its roll.
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        Attack attack;
        combat_ctd_init(&attack, &world.guard, player, HIT_MODE_PUNCH, HIT_LOCATION_HEAD);
        // The second draw is the check, and it fails when it is greater than endurance - 2. With
        // endurance 5 a draw of 3 still passes and a draw of 4 kills.
        seed_where([&](int, int check) { return (endurance - 2 < check) == fails; });
        // The band is chosen by the roll plus this statistic. Adding 200 puts any first draw
        // beyond the last limit of 100, so band 5 is certain and the seed is free to settle the
        // check alone.
        stat_set_bonus(&world.guard, STAT_BETTER_CRITICALS, 200);
        EXPECT_EQ(attack_crit_success(&attack), 6);
        EXPECT_EQ(attack.attackerFlags, DAM_CRITICAL);
        EXPECT_EQ(attack.defenderFlags, fails ? DAM_BYPASS | DAM_DEAD : DAM_BYPASS);
        EXPECT_EQ(attack.criticalMessageId, fails ? 6505 : 6501);
    }

    // Band limits of roll + critical modifier: 20, 45, 70, 90, 100 (torso rows, no checks).
    struct Band {
        int value;
        int multiplier;
        int flags;
        int message;
    } bands[] = {{20, 3, 0, 6512}, {21, 3, 0, 6512}, {46, 3, 0x800, 6508}, {71, 3, 0x802, 6503}, {90, 3, 0x802, 6503},
        {91, 4, 0x802, 6503}, {100, 4, 0x802, 6503}};
    // With the modifier at 0 the first draw alone chooses the band. Band 5 is then out of reach,
    // since it needs more than 100, and a roll of 100 still reads band 4.
    stat_set_bonus(&world.guard, STAT_BETTER_CRITICALS, -stat_get_base(&world.guard, STAT_BETTER_CRITICALS));
    ASSERT_EQ(stat_level(&world.guard, STAT_BETTER_CRITICALS), 0);
    for (const Band& b : bands) {
        SCOPED_TRACE(b.value);
        Attack attack;
        combat_ctd_init(&attack, &world.guard, player, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
        // The rows used here have no check, so the second draw does not matter and only the first
        // is fixed.
        seed_where([&](int roll, int) { return roll == b.value; });
        EXPECT_EQ(attack_crit_success(&attack), b.multiplier);
        EXPECT_EQ(attack.defenderFlags, b.flags);
        EXPECT_EQ(attack.criticalMessageId, b.message);
    }
}

TEST_F(CombatRulesTest, CriticalHitOnOthersReadsTheirKillTypeAndSparesTheImmune)
{
    Object* trader = &world.trader;
    stat_set_bonus(&world.guard, STAT_BETTER_CRITICALS, 200);
    // Kill type 0 (the trader's), torso band 5: killed, triple damage.
    Attack attack;
    combat_ctd_init(&attack, &world.guard, trader, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    // Any first draw lands in band 5 with 200 added, so the seed only keeps the run repeatable.
    roll_set_seed(3);
    EXPECT_EQ(attack_crit_success(&attack), 6);
    EXPECT_EQ(attack.defenderFlags, DAM_DEAD);
    EXPECT_EQ(attack.criticalMessageId, 5021);

    // The immune prototype: a plain hit.
    trader->pid = PID_CRITICAL_IMMUNE;
    // Starting the record anew clears the flags and text of the kill above, so what is read below
    // comes from this call alone.
    combat_ctd_init(&attack, &world.guard, trader, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    // 2 halves are single damage. DAM_CRITICAL is not set and the text stays -1, although the
    // modifier of 200 would otherwise reach band 5.
    EXPECT_EQ(attack_crit_success(&attack), 2);
    EXPECT_EQ(attack.attackerFlags, 0);
    EXPECT_EQ(attack.defenderFlags, 0);
    EXPECT_EQ(attack.criticalMessageId, -1);
}

TEST_F(CombatRulesTest, CriticalFailureBandsShiftWithLuckAndCarryOutTheirEffects)
{
    Object* guard = &world.guard;
    // Without a weapon the failure row is 0: {0, 0x8000, 0x8000, 0x80002, 0x200000} at limits 20, 50, 75, 95.
    struct Case {
        // Luck shifts the roll by 5 for each point away from 5. At luck 10 a roll of 45 counts as
        // 20 and stays in band 0, while 46 counts as 21 and reaches band 1. At luck 1 a roll of 76
        // counts as 96 and passes the last limit of 95.
        int luck;
        int roll_min;
        int roll_max;
        int flags;
    } cases[] = {
        {5, 1, 20, 0},
        {5, 21, 50, DAM_LOSE_TURN},
        {5, 76, 95, DAM_HURT_SELF | DAM_KNOCKED_DOWN},
        {10, 1, 45, 0},       // 25 lower: up to 45 stays in band 0
        {10, 46, 75, DAM_LOSE_TURN},
        {1, 1, 0, DAM_LOSE_TURN}, // 20 higher: a roll of 1 is already band 1
        {1, 76, 100, -1},     // band 4 from 76: a random limb
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "luck " << c.luck << " roll " << c.roll_min);
        stat_set_bonus(guard, STAT_LUCK, c.luck - stat_get_base(guard, STAT_LUCK));
        ASSERT_EQ(stat_level(guard, STAT_LUCK), c.luck);
        int low = c.roll_min;
        // The luck 1 row gives a maximum below its minimum, which would be an empty range; it
        // becomes 1 to 1, so the seed must roll exactly 1.
        int high = c.roll_max < c.roll_min ? 1 : c.roll_max;
        seed_where([&](int roll, int) { return roll >= low && roll <= high; });
        Attack attack;
        combat_ctd_init(&attack, guard, &world.trader, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
        // Set beforehand so that its absence afterwards shows that attack_crit_failure took it
        // away.
        attack.attackerFlags = DAM_HIT;
        // Any amount above 0 would do: losing the turn empties it, and every other effect must
        // leave it at 6.
        guard->data.critter.combat.ap = 6;
        EXPECT_EQ(attack_crit_failure(&attack), 2);
        EXPECT_EQ(attack.attackerFlags & DAM_HIT, 0) << "a failure never hits";
        // In band 0 nothing happens, so even DAM_CRITICAL is missing and the failure is an
        // ordinary miss.
        if (c.flags == 0) {
            EXPECT_EQ(attack.attackerFlags, 0);
            EXPECT_EQ(guard->data.critter.combat.ap, 6);
        } else if (c.flags == -1) {
            // The table's 0x200000 is a request and not a result: it is replaced by one limb drawn
            // at random. Comparing the whole remaining word with single limbs also shows that only
            // one was crippled and that the request itself is gone.
            int limb = attack.attackerFlags & ~DAM_CRITICAL;
            EXPECT_TRUE(limb == DAM_CRIP_LEG_LEFT || limb == DAM_CRIP_LEG_RIGHT || limb == DAM_CRIP_ARM_LEFT
                || limb == DAM_CRIP_ARM_RIGHT)
                << limb;
        } else {
            EXPECT_EQ(attack.attackerFlags, c.flags | DAM_CRITICAL);
            EXPECT_EQ(guard->data.critter.combat.ap, (c.flags & DAM_LOSE_TURN) != 0 ? 0 : 6);
            if ((c.flags & DAM_HURT_SELF) != 0) {
                // The blow to oneself is 1 to 5 points, written straight into the record.
                EXPECT_GE(attack.attackerDamage, 1);
                EXPECT_LE(attack.attackerDamage, 5);
            }
        }
    }

    // The immune prototype loses the hit and nothing else.
    guard->pid = PID_CRITICAL_IMMUNE;
    Attack attack;
    combat_ctd_init(&attack, guard, &world.trader, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    attack.attackerFlags = DAM_HIT;
    // Above 95 is the last band at average luck, and the luck of 1 left by the last row only
    // pushes it higher, so empty flags can only come from the prototype.
    seed_where([](int roll, int) { return roll > 95; });
    attack_crit_failure(&attack);
    EXPECT_EQ(attack.attackerFlags, 0);
}

TEST_F(CombatRulesTest, CriticalFailureTableIsTheGivenOne)
{
    // A full copy of the values, one row per kind of failure and one column per band. Row 0 is the
    // one the unarmed cases above go through.
    const int expected[CRITICAL_FAILURE_ROWS][CRITICAL_FAILURE_BANDS] = {
        {0, 0x8000, 0x8000, 0x80002, 0x200000},
        {0, 0x8000, 0x4000, 0x100000, 0x10000},
        {0, 0x20000, 0x4000, 0x100000, 0x2000},
        {0x8000, 0x28000, 0xc000, 0x100000, 0x9000},
        {0x40000, 0x4000, 0x84000, 0x100000, 0x1000},
        {0x8000, 0x40000, 0x2000, 0x100000, 0x9002},
        {0, 0x8000, 0x100000, 0x2000, 0x9400},
    };
    for (int row = 0; row < CRITICAL_FAILURE_ROWS; row++) {
        for (int band = 0; band < CRITICAL_FAILURE_BANDS; band++)
            EXPECT_EQ(cf_table[row][band], expected[row][band]) << row << "/" << band;
    }
}

// ---- results ----

TEST_F(CombatRulesTest, ResultsSetAndClearWithTheirEvents)
{
    Object* trader = &world.trader;
    set_game_time(1000);
    // Knocked out for 350 - 30 x endurance ticks: 200 at endurance 5.
    ASSERT_EQ(stat_level(trader, STAT_ENDURANCE), 4);
    // DAM_HIT and DAM_BYPASS describe the blow and not the critter's condition, so they are
    // dropped and only the knockout stays in the results.
    set_new_results(trader, DAM_KNOCKED_OUT | DAM_HIT | DAM_BYPASS);
    EXPECT_EQ(trader->data.critter.combat.results, DAM_KNOCKED_OUT);
    ASSERT_NE(queue_find(trader, EVENT_TYPE_KNOCKOUT), 0);
    EXPECT_EQ(queue_next_time() - game_time(), 350 - 30 * 4);
    // Knocked out again: one event, due anew.
    set_new_results(trader, DAM_KNOCKED_OUT);
    EXPECT_EQ(queue_next_time() - game_time(), 230);
    // Waking up in combat leaves the critter lying, engaged; outside combat it stands up at once.
    combat_state |= COMBAT_STATE_RUNNING;
    critter_wake_up(trader, nullptr);
    combat_state &= ~COMBAT_STATE_RUNNING;
    EXPECT_EQ(trader->data.critter.combat.results, DAM_KNOCKED_DOWN);
    EXPECT_EQ(trader->data.critter.combat.maneuver & 0x1, 0x1);
    set_new_results(&world.guard, DAM_KNOCKED_OUT);
    critter_wake_up(&world.guard, nullptr);
    EXPECT_EQ(world.guard.data.critter.combat.results, 0);

    // Limbs and eyes stay; death drops every timed event.
    set_new_results(trader, DAM_CRIP_LEG_LEFT | DAM_CRIP_ARM_RIGHT | DAM_BLIND | DAM_LOSE_TURN);
    // The trader was still lying from its waking in combat, so DAM_KNOCKED_DOWN appears among the
    // new ones: results are added to the word and do not replace it.
    EXPECT_EQ(trader->data.critter.combat.results,
        DAM_KNOCKED_DOWN | DAM_CRIP_LEG_LEFT | DAM_CRIP_ARM_RIGHT | DAM_BLIND | DAM_LOSE_TURN);
    EXPECT_TRUE(critter_is_crippled(trader));
    set_new_results(trader, DAM_DEAD);
    EXPECT_EQ(queue_find(trader, EVENT_TYPE_KNOCKOUT), 0);
    EXPECT_TRUE(critter_is_dead(trader));

    // The immune prototype and objects that are not critters keep their words.
    world.guard.pid = PID_CRITICAL_IMMUNE;
    set_new_results(&world.guard, DAM_BLIND);
    EXPECT_EQ(world.guard.data.critter.combat.results, 0);
}

TEST_F(CombatRulesTest, KillsCountForThePlayersTeamOnly)
{
    struct Case {
        const char* what;
        Object* killer;
        int killer_team;
        // Serves as the expected kill count and as the factor on the experience: 1 gives one kill
        // and the trader's full value, 0 gives neither.
        int exps;
    } cases[] = {
        {"by the player", &world.player, 0, 1},
        {"by a team mate", &world.guard, 0, 1},
        {"by another team", &world.guard, 1, 0},
    };
    // The trader counts as kill type 3.
    static const CritterTestHooks kill_type = {.kill_count_type = [](Object*) { return 3; }, .heal_hours = nullptr,
        .is_pc_flag = nullptr, .pc_flag_off = nullptr};
    // The hooks are static because their address is handed over here and a local would be gone
    // once the test returns. Kill type 3 is the counter read back below.
    critter_set_test_hooks(&kill_type);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        combat_exps = 0;
        // Each case needs a living trader and empty counters. Without the reset of hit points and
        // results it would still be dead from the case before, and a dead defender takes no more
        // damage.
        critter_reset();
        world.trader.data.critter.hp = stat_level(&world.trader, STAT_MAXIMUM_HIT_POINTS);
        world.trader.data.critter.combat.results = 0;
        c.killer->data.critter.combat.team = c.killer_team;
        Attack attack;
        combat_ctd_init(&attack, c.killer, &world.trader, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
        attack.attackerFlags = DAM_HIT;
        attack.defenderDamage = 1000;
        // The check has to come before the damage is applied: it is what turns 1000 points into
        // DAM_DEAD in the record, and apply_damage then carries that flag to the trader.
        death_checks(&attack);
        apply_damage(&attack, false);
        EXPECT_TRUE(critter_is_dead(&world.trader));
        // The killer is remembered in every case, even where its team earns no experience and no
        // count.
        EXPECT_EQ(obj_from_handle(world.trader.data.critter.combat.whoHitMe), c.killer);
        EXPECT_EQ(combat_exps, c.exps * critter_kill_exps(&world.trader));
        EXPECT_EQ(critter_kill_count(3), c.exps);
        c.killer->data.critter.combat.team = 0;
    }
}

// ---- messages ----

// The combat lines printed while the call runs, each ending in ".\n".
template <typename Call>
std::string printed(DebugCapture& debug, Call call)
{
    // Whatever was logged earlier is dropped, so the returned text is exactly what the call wrote
    // and can be compared as a whole.
    debug.clear();
    call();
    return debug.text();
}

TEST_F(CombatRulesTest, LinesNameTheSubjectByGender)
{
    Object* guard = &world.guard;   // male
    Object* trader = &world.trader; // female
    const std::string guard_name = object_name(guard);
    const std::string trader_name = object_name(trader);
    struct Case {
        const char* what;
        Object* attacker;
        Object* defender;
        int location;
        int attacker_flags;
        int damage;
        int defender_flags;
        // A hit names the defender and a miss the attacker. A kill normally joins the hit line
        // with "and", but when a critical text closes that line the kill gets a line of its own.
        std::string expected;
    } cases[] = {
        {"torso, many", guard, trader, HIT_LOCATION_TORSO, DAM_HIT, 7, 0, trader_name + " was hit for 7 hit points.\n"},
        {"torso, one", guard, trader, HIT_LOCATION_TORSO, DAM_HIT, 1, 0, trader_name + " was hit for 1 hit point.\n"},
        {"torso, none", guard, trader, HIT_LOCATION_TORSO, DAM_HIT, 0, 0, trader_name + " was hit for no damage.\n"},
        {"critical torso", guard, trader, HIT_LOCATION_TORSO, DAM_HIT | DAM_CRITICAL, 9, 0,
            trader_name + " was critically hit for 9 hit points, a telling blow.\n"},
        {"miss", guard, trader, HIT_LOCATION_TORSO, 0, 0, 0, guard_name + " missed.\n"},
        {"critical miss", trader, guard, HIT_LOCATION_TORSO, DAM_CRITICAL | DAM_LOSE_TURN, 0, 0,
            trader_name + " critically missed and lost the next turn.\n"},
        {"killed", guard, trader, HIT_LOCATION_TORSO, DAM_HIT, 12, DAM_DEAD,
            trader_name + " was hit for 12 hit points and was killed.\n"},
        {"critical kill", guard, trader, HIT_LOCATION_TORSO, DAM_HIT | DAM_CRITICAL, 12, DAM_DEAD,
            trader_name + " was critically hit for 12 hit points, a telling blow.\n" + trader_name + " was killed.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Attack attack;
        combat_ctd_init(&attack, c.attacker, c.defender, HIT_MODE_PUNCH, c.location);
        attack.attackerFlags = c.attacker_flags;
        attack.defenderDamage = c.damage;
        attack.defenderFlags = c.defender_flags;
        // combat_ctd_init leaves no critical text, so critical rows get the generic one, 5000,
        // which ends a hit line with "a telling blow". A critical miss lists its flags instead.
        if ((c.attacker_flags & DAM_CRITICAL) != 0)
            attack.criticalMessageId = 5000;
        EXPECT_EQ(printed(debug, [&] { combat_display(&attack); }), c.expected);
    }

    // Critical texts are left out when the preference is off; the flags are listed instead.
    config_set_value(&game_config, "preferences", "combat_messages", 0);
    Attack attack;
    combat_ctd_init(&attack, guard, trader, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    attack.attackerFlags = DAM_HIT | DAM_CRITICAL;
    attack.defenderDamage = 12;
    attack.defenderFlags = DAM_DEAD;
    attack.criticalMessageId = 5000;
    // The same blow as the last row of the table, now in one line: without the critical text the
    // kill joins the hit line again.
    EXPECT_EQ(printed(debug, [&] { combat_display(&attack); }),
        trader_name + " was critically hit for 12 hit points and was killed.\n");
}

TEST_F(CombatRulesTest, FlagsJoinWithCommasAndTheLastWithAnd)
{
    struct Case {
        int flags;
        Object* critter;
        // The text includes its leading separator, as it is appended to a hit line. One flag alone
        // takes " and ", several take ", " with " and " before the last. DAM_DEAD silences the
        // others. In the last row the final flag has no text, so its " and " goes with it and only
        // commas remain.
        std::string expected;
    } cases[] = {
        {DAM_KNOCKED_DOWN | DAM_CRIP_LEG_LEFT, &world.guard, ", knocked down and crippled the left leg"},
        {DAM_BLIND, &world.guard, " and blinded"},
        {DAM_HIT | DAM_CRITICAL, &world.guard, ""},
        {0, &world.guard, ""},
        {DAM_DEAD | DAM_BLIND, &world.trader, " and was killed"},
        {DAM_KNOCKED_OUT | DAM_CRIP_ARM_RIGHT | DAM_LOSE_TURN, &world.player,
            ", knocked out, crippled the right arm and lost the next turn"},
        {DAM_HIT_SELF | DAM_HIT, &world.trader, " and hit herself"},
        // Bit 8 has no text: it is left out with its separator.
        {DAM_KNOCKED_DOWN | 0x100000 | 0x200000 | DAM_BLIND, &world.guard,
            ", knocked down, blinded, hit someone else"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // It starts empty because combat_display_flags appends to what the buffer holds.
        char line[280] = "";
        combat_display_flags(line, sizeof(line), c.flags, c.critter);
        EXPECT_EQ(std::string(line), c.expected);
    }
    // The line never outgrows its buffer.
    char small[12] = "0123456789";
    // Ten characters and the terminator leave one free byte of the twelve. Exactly one more
    // character is appended, which makes 11, and the rest of the flags' text is cut off.
    combat_display_flags(small, sizeof(small), DAM_KNOCKED_DOWN | DAM_CRIP_LEG_LEFT, &world.guard);
    EXPECT_EQ(std::string(small).size(), 11u);
}

TEST_F(CombatRulesTest, HitLinesOfExtrasAndStrayHits)
{
    const std::string guard_name = object_name(&world.guard);
    const std::string trader_name = object_name(&world.trader);
    Attack attack;
    combat_ctd_init(&attack, &world.player, &world.guard, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    // The shot meant for the guard struck the trader, and the guard as an extra.
    attack.defender = &world.trader;
    attack.attackerFlags = DAM_HIT;
    attack.defenderDamage = 2;
    // The length tells how many entries of the parallel extras arrays count; object, damage and
    // flags of one victim share an index.
    attack.extrasLength = 1;
    attack.extras[0] = &world.guard;
    attack.extrasDamage[0] = 1;
    attack.extrasFlags[0] = DAM_KNOCKED_DOWN;
    // The order of the lines is fixed: first who was struck instead of whom, then the defender's
    // damage, then one line for the extra with its own damage and flags.
    EXPECT_EQ(printed(debug, [&] { combat_display(&attack); }),
        trader_name + " was hit instead of " + guard_name + ".\n" + trader_name + " was hit for 2 hit points.\n"
            + guard_name + " was hit for 1 hit point and knocked down.\n");
}

} // namespace
