// The effective value of a statistic and of a skill, read for every to-hit, AI choice and redraw, beside
// reading a plain field of the same critter block. None of them allocates.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/world/proto.h"
#include "plib/vxw/memory.h"
#include "support/rules_world.h"

using namespace drovane;

namespace {

int allocations = 0;

} // namespace

// The replaced operators below pair malloc with free themselves; inlined into a delete-expression, g++ sees only
// the new and the free and warns of a mismatch that is not there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts every allocation of the program, so the check sees the standard library's too.
void* operator new(size_t size)
{
    allocations++;
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}

namespace {

void* counting_malloc(size_t size)
{
    allocations++;
    return std::malloc(size);
}

void* counting_realloc(void* block, size_t size)
{
    allocations++;
    return std::realloc(block, size);
}

// The world, opened once for the whole run; the checks below compare the paths' answers first.
test::RulesWorld& world()
{
    static test::RulesWorld* opened = [] {
        auto* rules = new test::RulesWorld();
        if (!rules->open()) {
            std::fprintf(stderr, "the rules world did not open\n");
            std::exit(1);
        }
        return rules;
    }();
    return *opened;
}

// The plain field: the critter block's base plus bonus, through the same prototype lookup.
int plain_field(Object* critter, int stat)
{
    Proto* proto;
    if (proto_ptr(critter->pid, &proto) == -1) {
        return 0;
    }
    return proto->critter.data.baseStats[stat] + proto->critter.data.bonusStats[stat];
}

bool check(benchmark::State& state, Object* critter)
{
    if (stat_level(critter, STAT_AGILITY) != plain_field(critter, STAT_AGILITY)) {
        state.SkipWithError("stat_level and the plain field disagree");
        return false;
    }
    mem_set_host_allocator(counting_malloc, counting_realloc, std::free);
    allocations = 0;
    benchmark::DoNotOptimize(stat_level(critter, STAT_AGILITY));
    benchmark::DoNotOptimize(skill_level(critter, 8));
    mem_set_host_allocator(nullptr, nullptr, nullptr);
    if (allocations != 0) {
        state.SkipWithError("the paths allocate");
        return false;
    }
    return true;
}

void BM_StatLevel(benchmark::State& state)
{
    Object* critter = state.range(0) == 0 ? &world().player : &world().guard;
    if (!check(state, critter)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(stat_level(critter, STAT_AGILITY));
    }
}
BENCHMARK(BM_StatLevel)->Arg(0)->Arg(1);

void BM_SkillLevel(benchmark::State& state)
{
    Object* critter = state.range(0) == 0 ? &world().player : &world().guard;
    if (!check(state, critter)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(skill_level(critter, 8));
    }
}
BENCHMARK(BM_SkillLevel)->Arg(0)->Arg(1);

void BM_PlainField(benchmark::State& state)
{
    Object* critter = state.range(0) == 0 ? &world().player : &world().guard;
    if (!check(state, critter)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain_field(critter, STAT_AGILITY));
    }
}
BENCHMARK(BM_PlainField)->Arg(0)->Arg(1);

} // namespace
