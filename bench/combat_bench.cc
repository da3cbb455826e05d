// Combat on the started sample game: one to-hit chance and one whole attack resolution, each beside a plain
// function of the same arithmetic on numbers read beforehand, and a fight of twenty critters to its end.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
#include "plib/vxw/input.h"
#include "plib/vxw/win.h"
#include "platform.h"
#include "sample_data/sample_set.h"
#include "support/fake_clock.h"
#include "support/sample_world.h"
#include "support/scratch.h"

using namespace drovane;

namespace {

struct Arena {
    Object* guard = nullptr;
    Object* raider = nullptr;
    // The twenty fighters: ten of the player's team, then ten raiders.
    std::vector<Object*> fighters;
    std::vector<int> tiles;
};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// The sample game, started once for the whole run in a scratch directory, its clock passing waits at once.
Arena& arena()
{
    static Arena* opened = [] {
        static test::ScratchDir dir;
        static test::ScopedCwd cwd(dir.path());
        static test::FakeClock clock;
        win_set_system_error_box([](const char*) {});
        platform_set_exit([](int) {});
        if (!sample::sample_build(dir.path()))
            fail("the sample set was not built");
        char arg0[8] = "drovane";
        char* argv[1] = {arg0};
        if (game_init("DROVANE", false, 0, 0, 1, argv) != 0)
            fail("the game did not start");
        char name[] = "test.map";
        if (map_load(name) != 0)
            fail("the sample map did not load");
        obj_turn_on(obj_dude, nullptr);
        auto* arena = new Arena();
        for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
            if (object->id == test::WORLD_GUARD_ID)
                arena->guard = object;
            else if (object->id == test::WORLD_RAIDER_ID)
                arena->raider = object;
        }
        if (arena->guard == nullptr || arena->raider == nullptr)
            fail("the guard or the raider is missing");
        obj_move_to_tile(arena->raider, arena->guard->tile + 1, 0, nullptr);
        // Pairs face each other along a row: a guard, a raider beside it.
        for (int team = 0; team < 2; team++) {
            for (int i = 0; i < 10; i++) {
                Object* critter;
                if (team == 0 && i == 0) {
                    critter = arena->guard;
                } else if (team == 1 && i == 0) {
                    critter = arena->raider;
                } else if (obj_pid_new(&critter, team == 0 ? 0x1000002 : 0x1000004) != 0) {
                    fail("a fighter was not made");
                }
                int tile = 20705 + 400 * (i / 5) + 4 * (i % 5) + team;
                if (!(i == 0) && obj_connect(critter, tile, 0, nullptr) != 0)
                    fail("a fighter was not placed");
                arena->fighters.push_back(critter);
                arena->tiles.push_back(tile);
            }
        }
        return arena;
    }();
    return *opened;
}

// ---- one to-hit chance ----

// The chance of an unarmed blow at the torso from numbers read beforehand.
int plain_to_hit(int skill, int armour_class, int penalty, bool multihex, bool blinded, bool prone)
{
    int chance = skill + penalty / 2 - armour_class;
    if (multihex)
        chance += 15;
    if (blinded)
        chance -= 25;
    if (prone)
        chance += 40;
    return chance > 95 ? 95 : chance;
}

void BM_ToHit(benchmark::State& state)
{
    Arena& a = arena();
    for (auto _ : state)
        benchmark::DoNotOptimize(determine_to_hit(a.guard, a.raider, HIT_LOCATION_TORSO, HIT_MODE_PUNCH));
}
BENCHMARK(BM_ToHit);

void BM_ToHitPlain(benchmark::State& state)
{
    Arena& a = arena();
    int skill = skill_level(a.guard, 3);
    int armour = stat_level(a.raider, STAT_ARMOR_CLASS);
    if (plain_to_hit(skill, armour, 0, false, false, false)
        != determine_to_hit(a.guard, a.raider, HIT_LOCATION_TORSO, HIT_MODE_PUNCH)) {
        state.SkipWithError("the plain chance differs");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(skill);
        benchmark::DoNotOptimize(armour);
        benchmark::DoNotOptimize(plain_to_hit(skill, armour, 0, false, false, false));
    }
}
BENCHMARK(BM_ToHitPlain);

// ---- one whole attack ----

// The record's stand-in animations end at once and apply nothing, so the defender stays as it was.
const CombatTestHooks quiet = {
    .delete_critter = nullptr,
    .anim_begin = [] {},
    .anim_finished = [] {},
    .turn = nullptr,
    .player_input = nullptr,
};

// The same draws as an unarmed attack before the critical age: kick or punch, the roll, one damage roll.
int plain_attack(int chance, int melee_damage, int threshold, int resistance)
{
    roll_random(1, 4);
    if (chance - roll_random(1, 100) < 0)
        return -1;
    int x = roll_random(1, melee_damage + 2) - threshold;
    if (x > 0)
        x -= x * resistance / 100;
    return x > 0 ? x : 0;
}

int resolve(Arena& a)
{
    a.guard->data.critter.combat.ap = 100;
    combat_attack(a.guard, a.raider, HIT_MODE_PUNCH, HIT_LOCATION_UNCALLED);
    VXW_do_bk_process();
    return (main_ctd.attackerFlags & DAM_HIT) != 0 ? main_ctd.defenderDamage : -1;
}

void BM_Attack(benchmark::State& state)
{
    Arena& a = arena();
    combat_set_test_hooks(&quiet);
    roll_set_seed(99);
    for (auto _ : state)
        benchmark::DoNotOptimize(resolve(a));
    combat_set_test_hooks(nullptr);
}
BENCHMARK(BM_Attack);

void BM_AttackPlain(benchmark::State& state)
{
    Arena& a = arena();
    int chance = determine_to_hit(a.guard, a.raider, HIT_LOCATION_UNCALLED, HIT_MODE_PUNCH);
    int melee = stat_level(a.guard, STAT_MELEE_DAMAGE);
    int threshold = stat_level(a.raider, STAT_DAMAGE_THRESHOLD);
    int resistance = stat_level(a.raider, STAT_DAMAGE_RESISTANCE);
    combat_set_test_hooks(&quiet);
    for (int seed = 1; seed <= 50; seed++) {
        roll_set_seed(seed);
        int engine = resolve(a);
        roll_set_seed(seed);
        if (plain_attack(chance, melee, threshold, resistance) != engine) {
            state.SkipWithError("the plain attack differs");
            combat_set_test_hooks(nullptr);
            return;
        }
    }
    combat_set_test_hooks(nullptr);
    roll_set_seed(99);
    for (auto _ : state)
        benchmark::DoNotOptimize(plain_attack(chance, melee, threshold, resistance));
}
BENCHMARK(BM_AttackPlain);

// ---- twenty critters to the end ----

Arena* fighting = nullptr;

// Each fighter punches the first living enemy while it has the points, stepping beside it first; raiders
// count the player as an enemy once the guards are down. The player waits.
void fight_turn(Object* critter)
{
    if (critter == obj_dude)
        return;
    bool raider = critter->pid == 0x1000004;
    Object* target = nullptr;
    for (Object* other : fighting->fighters) {
        if ((other->pid == 0x1000004) != raider && !critter_is_dead(other)) {
            target = other;
            break;
        }
    }
    if (target == nullptr && raider && !critter_is_dead(obj_dude))
        target = obj_dude;
    if (target == nullptr)
        return;
    if (obj_dist(critter, target) > 1)
        obj_move_to_tile(critter, tile_num_in_direction(target->tile, raider ? 1 : 4, 1), target->elevation, nullptr);
    while (critter->data.critter.combat.ap >= 3 && !critter_is_dead(target)) {
        if (combat_attack(critter, target, HIT_MODE_PUNCH, HIT_LOCATION_UNCALLED) != 0)
            break;
        combat_turn_run();
    }
}

const CombatTestHooks fight_hooks = {
    .delete_critter = nullptr,
    .anim_begin = nullptr,
    .anim_finished = nullptr,
    .turn = fight_turn,
    .player_input = nullptr,
};

void BM_TwentyCritterFight(benchmark::State& state)
{
    Arena& a = arena();
    fighting = &a;
    combat_set_test_hooks(&fight_hooks);
    roll_set_seed(2024);
    int rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        queue_clear();
        for (size_t i = 0; i < a.fighters.size(); i++) {
            Object* critter = a.fighters[i];
            obj_move_to_tile(critter, a.tiles[i], 0, nullptr);
            critter->data.critter.hp = stat_level(critter, STAT_MAXIMUM_HIT_POINTS);
            critter->data.critter.combat.results = 0;
            critter->data.critter.combat.maneuver = 0;
            critter->data.critter.combat.team = critter->pid == 0x1000004 ? 1 : 0;
        }
        obj_dude->data.critter.hp = stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
        obj_dude->data.critter.combat.results = 0;
        STRUCT_664980 request = {obj_handle(a.raider), obj_handle(a.guard), 0, 0, 0, 0, INT_MAX, 0, 0, 0};
        int start = game_time();
        state.ResumeTiming();
        combat(&request);
        rounds += (game_time() - start) / 50;
    }
    combat_set_test_hooks(nullptr);
    state.counters["rounds"] = benchmark::Counter(rounds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TwentyCritterFight)->Unit(benchmark::kMillisecond);

} // namespace
