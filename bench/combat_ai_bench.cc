// The combat AI on a busy elevation: 40 critters of two teams with AI packets, each carrying a light, and
// 500 items lying about the 200 x 200 grid, some of them lit. Timed:
// - one decision: the critter's choice of enemy (the combat list sorted by distance, perception tests)
//   and of the nearest usable weapon on the ground (every item of the elevation listed and sorted by
//   distance), the two walks a turn makes before it moves; and the same decision made by all 40;
// - one whole turn of the AI (choosing, walking up to the enemy, the blows its points pay for), the
//   attacks answered by a hook that applies nothing; the budget for it is a 16.7 ms frame;
// - the path finder's search from the critter to the weapon it chose, beside a textbook A* over the
//   same grid and blockers (both with combat's step cost, so both give a shortest path);
// - the to-hit chance of a blow at the enemy, beside the plain arithmetic of the same rule;
// - one whole attack on the enemy (the blow resolved, its damage rolled), beside the plain arithmetic of
//   the same draws.
// Before timing, the weapon is checked against a plain scan for the nearest one in reach, the two
// searches' lengths against each other, the chance and the attack's outcome against the plain arithmetic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "game/base/config.h"
#include "game/rules/combat.h"
#include "game/rules/actions.h"
#include "game/rules/combat_ai.h"
#include "game/rules/item.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/shell/gconfig.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/light.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "plib/vxw/input.h"
#include "support/ai_writer.h"
#include "support/art_writer.h"
#include "support/bench_astar.h"
#include "support/object_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kCritterPid = 0x1000002;
constexpr int kKnifePid = 0x0000011;
constexpr int kStonePid = 0x0000012;
constexpr int kCritters = 40;
constexpr int kItems = 500;

struct Crowd {
    ObjectWorld world;
    std::vector<Object*> critters;
    Object* decider = nullptr;
    bool ready = false;

    Crowd()
    {
        AiPacketSpec packet;
        packet.name = "Fighter";
        packet.min_to_hit = 0;
        auto critter_file = [](int anim, int weapon) {
            char first;
            char second;
            art_get_code(anim, weapon, &first, &second);
            return std::string("art/critters/hmjmps") + first + second + ".frm";
        };
        // Standing, walking and the unarmed blows.
        if (!world.master.patch("data/ai.txt", ai_packets_text({packet}))
            || !world.master.patch("text/english/game/combatai.msg", ai_taunts_text(packet))
            || !world.critters.patch(critter_file(42, 1), frm_bytes(frm_six_directions(1, 20, 40)))
            || !world.critters.patch(critter_file(1, 0), frm_bytes(frm_walking(4, 20, 40)))
            || !world.critters.patch(critter_file(16, 0), frm_bytes(frm_six_directions(1, 20, 40)))
            || !world.critters.patch(critter_file(17, 0), frm_bytes(frm_six_directions(1, 20, 40)))
            || !world.open()) {
            return;
        }
        config_set_string(&game_config, "system", "language", "english");
        if (combat_ai_init() != 0) {
            return;
        }
        Proto* proto = make(kCritterPid);
        proto->critter.fid = art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0);
        int* stats = proto->critter.data.baseStats;
        stats[STAT_STRENGTH] = 5;
        stats[STAT_PERCEPTION] = 8;
        stats[STAT_AGILITY] = 5;
        stats[STAT_MAXIMUM_ACTION_POINTS] = 8;
        stats[STAT_MAXIMUM_HIT_POINTS] = 20;
        Proto* knife = make(kKnifePid);
        knife->item.fid = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
        knife->item.data.type = ITEM_TYPE_WEAPON;
        knife->item.data.weapon.animationCode = 1;
        knife->item.extendedFlags = 3;
        Proto* stone = make(kStonePid);
        stone->item.fid = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
        stone->item.data.type = ITEM_TYPE_MISC;

        // A fixed scatter: critters on a ring of rows around the centre, items everywhere.
        unsigned seed = 12345;
        auto next = [&seed](int range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
        };
        for (int i = 0; i < kCritters; i++) {
            Object* critter = nullptr;
            obj_new(&critter, proto->critter.fid, kCritterPid);
            int tile = (80 + next(40)) * 200 + 80 + next(40);
            obj_move_to_tile(critter, tile, 0, nullptr);
            critter->rotation = next(6);
            critter->data.critter.combat.team = i % 2;
            critter->data.critter.combat.whoHitMeCid = -1;
            critter->data.critter.hp = 20;
            obj_set_light(critter, 4, LIGHT_FULL / 2, nullptr);
            critters.push_back(critter);
        }
        // Every second critter of team 1 has struck someone of team 0.
        for (int i = 1; i < kCritters; i += 4) {
            critters[i]->data.critter.combat.whoHitMe = obj_handle(critters[i - 1]);
        }
        for (int i = 0; i < kItems; i++) {
            Object* item = nullptr;
            obj_pid_new(&item, i % 10 == 0 ? kKnifePid : kStonePid);
            obj_move_to_tile(item, next(200) * 200 + next(200), 0, nullptr);
            if (i % 25 == 0) {
                obj_set_light(item, 3, LIGHT_FULL / 4, nullptr);
            }
        }
        decider = critters[0];
        // Its nearest enemy stands beside it, so that its turn ends in blows without waiting for a walk.
        obj_move_to_tile(critters[1], tile_num_in_direction(decider->tile, 2, 1), 0, nullptr);
        // One knife is sure to lie in the decider's reach.
        Object* near = nullptr;
        obj_pid_new(&near, kKnifePid);
        obj_move_to_tile(near, tile_num_in_direction(decider->tile, 1, 9), 0, nullptr);
        combat_ai_begin(kCritters, critters.data());
        ready = true;
    }

    Proto* make(int pid)
    {
        Proto* proto = nullptr;
        proto_find_free_subnode(pid_type(pid), &proto);
        std::memset(proto, 0, static_cast<size_t>(proto_size(pid_type(pid))));
        proto->header.pid = pid;
        proto->header.messageId = -1;
        return proto;
    }

    // The nearest knife within perception + 5 hexes by a plain scan.
    Object* nearest_knife()
    {
        Object* best = nullptr;
        int range = stat_level(decider, STAT_PERCEPTION) + 5;
        for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
            if (object->pid == kKnifePid && obj_dist(decider, object) <= range
                && (best == nullptr || obj_dist(decider, object) < obj_dist(decider, best))) {
                best = object;
            }
        }
        return best;
    }
};

Crowd& crowd()
{
    static Crowd c;
    return c;
}

void BM_AiDecision(benchmark::State& state)
{
    Crowd& c = crowd();
    if (!c.ready) {
        state.SkipWithError("the crowded world did not open");
        return;
    }
    Object* knife = ai_search_environ(c.decider, ITEM_TYPE_WEAPON);
    Object* expected = c.nearest_knife();
    if (knife == nullptr || expected == nullptr || obj_dist(c.decider, knife) != obj_dist(c.decider, expected)) {
        state.SkipWithError("the weapon chosen is not the nearest one in reach");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ai_danger_source(c.decider));
        benchmark::DoNotOptimize(ai_search_environ(c.decider, ITEM_TYPE_WEAPON));
    }
}
BENCHMARK(BM_AiDecision)->Unit(benchmark::kMicrosecond);

void BM_PathToTheWeapon(benchmark::State& state)
{
    Crowd& c = crowd();
    if (!c.ready) {
        state.SkipWithError("the crowded world did not open");
        return;
    }
    Object* knife = ai_search_environ(c.decider, ITEM_TYPE_WEAPON);
    if (knife == nullptr) {
        state.SkipWithError("no weapon in reach");
        return;
    }
    unsigned char path[PATH_MAX_STEPS];
    int length = make_path(c.decider, c.decider->tile, knife->tile, path, 0);
    if (length < obj_dist(c.decider, knife)) {
        state.SkipWithError("the path is shorter than the hex distance");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(make_path(c.decider, c.decider->tile, knife->tile, path, 0));
    }
}
BENCHMARK(BM_PathToTheWeapon)->Unit(benchmark::kMicrosecond);

// The textbook A* over the elevation's blockers as the mover sees them.
int textbook_astar(Object* mover, int from, int to)
{
    return test::textbook_astar(from, to, [mover](int tile) { return obj_blocking_at(mover, tile, 0) != nullptr; });
}

// Both searches from the critter to its weapon, in combat (every step costing the same); false, with the
// run skipped, when their lengths differ.
bool searches_agree(benchmark::State& state, Crowd& c, int* goal)
{
    Object* knife = ai_search_environ(c.decider, ITEM_TYPE_WEAPON);
    if (knife == nullptr) {
        state.SkipWithError("no weapon in reach");
        return false;
    }
    *goal = knife->tile;
    unsigned char path[PATH_MAX_STEPS];
    int ours = make_path(c.decider, c.decider->tile, knife->tile, path, 0);
    int reference = textbook_astar(c.decider, c.decider->tile, knife->tile);
    if (ours == 0 || ours != reference) {
        state.SkipWithError("the two searches disagree on the path's length");
        return false;
    }
    return true;
}

void BM_TextbookAStarToTheWeapon(benchmark::State& state)
{
    Crowd& c = crowd();
    if (!c.ready) {
        state.SkipWithError("the crowded world did not open");
        return;
    }
    combat_state = COMBAT_STATE_RUNNING;
    int goal = -1;
    if (searches_agree(state, c, &goal)) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(textbook_astar(c.decider, c.decider->tile, goal));
        }
    }
    combat_state = 0;
}
BENCHMARK(BM_TextbookAStarToTheWeapon)->Unit(benchmark::kMicrosecond);

// The same search through the path finder, with the same step cost as the reference's.
void BM_PathToTheWeaponInCombat(benchmark::State& state)
{
    Crowd& c = crowd();
    if (!c.ready) {
        state.SkipWithError("the crowded world did not open");
        return;
    }
    combat_state = COMBAT_STATE_RUNNING;
    int goal = -1;
    if (searches_agree(state, c, &goal)) {
        unsigned char path[PATH_MAX_STEPS];
        for (auto _ : state) {
            benchmark::DoNotOptimize(make_path(c.decider, c.decider->tile, goal, path, 0));
        }
    }
    combat_state = 0;
}
BENCHMARK(BM_PathToTheWeaponInCombat)->Unit(benchmark::kMicrosecond);

void BM_AiDecisionsOfAllCritters(benchmark::State& state)
{
    Crowd& c = crowd();
    if (!c.ready) {
        state.SkipWithError("the crowded world did not open");
        return;
    }
    for (auto _ : state) {
        for (Object* critter : c.critters) {
            benchmark::DoNotOptimize(ai_danger_source(critter));
            benchmark::DoNotOptimize(ai_search_environ(critter, ITEM_TYPE_WEAPON));
        }
    }
    state.counters["budget_us"] = 1e6 / 60.0;
}
BENCHMARK(BM_AiDecisionsOfAllCritters)->Unit(benchmark::kMicrosecond);

int blows = 0;

int count_blow(Attack* /*attack*/)
{
    blows++;
    return 0;
}

// One whole turn of the AI for the decider: put back where it stood with its points before each, so that
// every turn walks up to the same enemy and strikes; the hook answers each blow without applying it.
void BM_AiTurn(benchmark::State& state)
{
    Crowd& c = crowd();
    if (!c.ready) {
        state.SkipWithError("the crowded world did not open");
        return;
    }
    combat_state = 0;
    anim_init();
    action_set_attack_hook(count_blow);
    const int home = c.decider->tile;
    auto turn = [&]() {
        if (c.decider->tile != home) {
            obj_move_to_tile(c.decider, home, 0, nullptr);
        }
        c.decider->data.critter.combat.ap = 8;
        c.decider->data.critter.combat.maneuver = 0;
        combat_ai_begin(kCritters, c.critters.data());
        Object* target = combat_ai(c.decider, nullptr);
        anim_reset();
        return target;
    };
    blows = 0;
    if (turn() == nullptr || blows == 0) {
        state.SkipWithError("the turn chose no enemy or struck no blow");
    } else {
        blows = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(turn());
        }
        state.counters["blows"] = benchmark::Counter(blows, benchmark::Counter::kAvgIterations);
        state.counters["budget_us"] = 1e6 / 60.0;
    }
    action_set_attack_hook(nullptr);
    if (c.decider->tile != home) {
        obj_move_to_tile(c.decider, home, 0, nullptr);
    }
    combat_ai_begin(kCritters, c.critters.data());
}
BENCHMARK(BM_AiTurn)->Unit(benchmark::kMicrosecond);

// The chance of an unarmed blow at the torso from numbers read beforehand: skill, half the location's
// penalty, the defender's armour class, capped at 95; an enemy of the player's team loses the difficulty's
// share (the middle setting, none).
int plain_to_hit(int skill, int armour_class)
{
    int chance = skill - armour_class;
    return std::min(chance, 95);
}

Object* enemy_of_decider(Crowd& c)
{
    return c.critters[1];
}

void BM_ToHitInTheCrowd(benchmark::State& state)
{
    Crowd& c = crowd();
    if (!c.ready) {
        state.SkipWithError("the crowded world did not open");
        return;
    }
    Object* enemy = enemy_of_decider(c);
    for (auto _ : state) {
        benchmark::DoNotOptimize(determine_to_hit(c.decider, enemy, HIT_LOCATION_TORSO, HIT_MODE_PUNCH));
    }
}
BENCHMARK(BM_ToHitInTheCrowd);

void BM_ToHitPlainArithmetic(benchmark::State& state)
{
    Crowd& c = crowd();
    if (!c.ready) {
        state.SkipWithError("the crowded world did not open");
        return;
    }
    Object* enemy = enemy_of_decider(c);
    int skill = skill_level(c.decider, 3);
    int armour = stat_level(enemy, STAT_ARMOR_CLASS);
    if (plain_to_hit(skill, armour) != determine_to_hit(c.decider, enemy, HIT_LOCATION_TORSO, HIT_MODE_PUNCH)) {
        state.SkipWithError("the plain chance differs");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(skill);
        benchmark::DoNotOptimize(armour);
        benchmark::DoNotOptimize(plain_to_hit(skill, armour));
    }
}
BENCHMARK(BM_ToHitPlainArithmetic);

// The record's stand-in animations end at once and apply nothing, so the enemy stays as it was.
const CombatTestHooks quiet = {
    .delete_critter = nullptr,
    .anim_begin = [] {},
    .anim_finished = [] {},
    .turn = nullptr,
    .player_input = nullptr,
};

// The decider punches its enemy with the points for it: the damage done, or -1 for a miss.
int resolve_blow(Crowd& c)
{
    c.decider->data.critter.combat.ap = 100;
    combat_attack(c.decider, enemy_of_decider(c), HIT_MODE_PUNCH, HIT_LOCATION_UNCALLED);
    VXW_do_bk_process();
    return (main_ctd.attackerFlags & DAM_HIT) != 0 ? main_ctd.defenderDamage : -1;
}

// The same draws as an unarmed attack before the critical age: kick or punch, the roll, one damage roll.
int plain_attack(int chance, int melee_damage, int threshold, int resistance)
{
    roll_random(1, 4);
    if (chance - roll_random(1, 100) < 0) {
        return -1;
    }
    int x = roll_random(1, melee_damage + 2) - threshold;
    if (x > 0) {
        x -= x * resistance / 100;
    }
    return x > 0 ? x : 0;
}

void BM_AttackInTheCrowd(benchmark::State& state)
{
    Crowd& c = crowd();
    if (!c.ready) {
        state.SkipWithError("the crowded world did not open");
        return;
    }
    combat_set_test_hooks(&quiet);
    roll_set_seed(99);
    for (auto _ : state) {
        benchmark::DoNotOptimize(resolve_blow(c));
    }
    combat_set_test_hooks(nullptr);
}
BENCHMARK(BM_AttackInTheCrowd);

void BM_AttackPlainArithmetic(benchmark::State& state)
{
    Crowd& c = crowd();
    if (!c.ready) {
        state.SkipWithError("the crowded world did not open");
        return;
    }
    Object* enemy = enemy_of_decider(c);
    int chance = determine_to_hit(c.decider, enemy, HIT_LOCATION_UNCALLED, HIT_MODE_PUNCH);
    int melee = stat_level(c.decider, STAT_MELEE_DAMAGE);
    int threshold = stat_level(enemy, STAT_DAMAGE_THRESHOLD);
    int resistance = stat_level(enemy, STAT_DAMAGE_RESISTANCE);
    combat_set_test_hooks(&quiet);
    int hits = 0;
    for (int seed = 1; seed <= 50; seed++) {
        roll_set_seed(seed);
        int engine = resolve_blow(c);
        roll_set_seed(seed);
        if (plain_attack(chance, melee, threshold, resistance) != engine) {
            state.SkipWithError("the plain attack differs");
            combat_set_test_hooks(nullptr);
            return;
        }
        hits += engine >= 0 ? 1 : 0;
    }
    combat_set_test_hooks(nullptr);
    // Both outcomes must have been compared.
    if (hits == 0 || hits == 50) {
        state.SkipWithError("the seeds gave no miss or no hit");
        return;
    }
    roll_set_seed(99);
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain_attack(chance, melee, threshold, resistance));
    }
}
BENCHMARK(BM_AttackPlainArithmetic);

} // namespace
