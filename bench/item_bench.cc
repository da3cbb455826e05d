// The total weight of an inventory and the search for an item with pending events, over 200 items in
// containers nested five deep, beside a plain recursive walk of the same tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "game/rules/item.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "support/item_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int ITEMS = 200;
constexpr int DEPTH = 5;

struct Tree {
    ItemWorld world;
    Object* owner = &world.rules.guard;
    // The last item added sits at the deepest level: the search for it walks the whole tree.
    Object* deepest = nullptr;
};

// Each level holds 40 items of four kinds (stacks of 1 to 3) and the box of the next level.
Tree& tree()
{
    static Tree* built = [] {
        auto* t = new Tree();
        if (!t->world.open()) {
            std::fprintf(stderr, "the item world did not open\n");
            std::exit(1);
        }
        const int kinds[] = { ITEM_STONE, ITEM_CELL, ITEM_KNIFE, ITEM_HEAVY };
        Object* level = t->owner;
        int made = 0;
        for (int depth = 0; depth < DEPTH; depth++) {
            for (int i = 0; i < ITEMS / DEPTH - (depth + 1 < DEPTH ? 1 : 0); i++) {
                Object* item = t->world.make(kinds[i % 4]);
                item->data.flags = made++; // every item its own slot
                item_add_force(level, item, 1 + i % 3);
                t->deepest = item;
            }
            if (depth + 1 < DEPTH) {
                Object* box = t->world.make(ITEM_BOX);
                box->data.flags = made++;
                item_add_force(level, box, 1);
                level = box;
            }
        }
        t->deepest->flags |= OBJECT_QUEUED;
        return t;
    }();
    return *built;
}

int items_in(Object* owner)
{
    int count = 0;
    for (int i = 0; i < owner->inventory.length; i++) {
        count += 1 + items_in(owner->inventory.items[i].item);
    }
    return count;
}

// The reference: prototype weight times quantity, containers adding what they hold.
long long plain_weight(Object* owner)
{
    long long total = 0;
    for (int i = 0; i < owner->inventory.length; i++) {
        Object* item = owner->inventory.items[i].item;
        Proto* proto;
        if (proto_ptr(item->pid, &proto) == -1) {
            continue;
        }
        long long weight = proto->item.data.weight + plain_weight(item);
        total += weight * owner->inventory.items[i].quantity;
    }
    return total;
}

bool plain_queued(Object* object)
{
    if ((object->flags & OBJECT_QUEUED) != 0) {
        return true;
    }
    for (int i = 0; i < object->inventory.length; i++) {
        if (plain_queued(object->inventory.items[i].item)) {
            return true;
        }
    }
    return false;
}

bool check(benchmark::State& state)
{
    Tree& t = tree();
    if (items_in(t.owner) != ITEMS) {
        state.SkipWithError("the tree does not hold 200 items");
        return false;
    }
    if (item_total_weight(t.owner) != plain_weight(t.owner)) {
        state.SkipWithError("item_total_weight and the plain walk disagree");
        return false;
    }
    if (!item_queued(t.owner) || !plain_queued(t.owner)) {
        state.SkipWithError("the queued item is not found");
        return false;
    }
    return true;
}

void BM_ItemTotalWeight(benchmark::State& state)
{
    if (!check(state)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(item_total_weight(tree().owner));
    }
}
BENCHMARK(BM_ItemTotalWeight);

void BM_PlainWeightWalk(benchmark::State& state)
{
    if (!check(state)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain_weight(tree().owner));
    }
}
BENCHMARK(BM_PlainWeightWalk);

void BM_ItemQueued(benchmark::State& state)
{
    if (!check(state)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(item_queued(tree().owner));
    }
}
BENCHMARK(BM_ItemQueued);

void BM_PlainQueuedWalk(benchmark::State& state)
{
    if (!check(state)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain_queued(tree().owner));
    }
}
BENCHMARK(BM_PlainQueuedWalk);

} // namespace
