// queue_add of 10^4 events at scattered due times (a linear insertion into a list) beside
// std::multimap::emplace of the same times, which keeps equal keys in insertion order too.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "game/world/queue.h"
#include "game/scripts/scripts.h"

using namespace drovane;

namespace {

constexpr int kEvents = 10000;

std::vector<int> delays()
{
    std::vector<int> out;
    unsigned int seed = 12345;
    for (int i = 0; i < kEvents; i++) {
        seed = seed * 1103515245u + 12345u;
        out.push_back(static_cast<int>((seed >> 8) % 5000));
    }
    return out;
}

int ignore(Object*, void*)
{
    return 0;
}

void BM_QueueAdd(benchmark::State& state)
{
    std::vector<int> times = delays();
    QueueEventTypeDescription plain{ignore, nullptr, nullptr, nullptr, false, nullptr};
    queue_set_type_description(EVENT_TYPE_GAME_TIME, &plain);
    set_game_time(1);
    // Both sides must give the same order: the queue runs as the map iterates.
    queue_init();
    std::multimap<int, int> reference;
    for (int i = 0; i < kEvents; i++) {
        queue_add(times[i], nullptr, nullptr, EVENT_TYPE_GAME_TIME);
        reference.emplace(1 + times[i], i);
    }
    for (const auto& entry : reference) {
        if (queue_next_time() != entry.first) {
            state.SkipWithError("queue and multimap disagree on the order");
            queue_clear();
            return;
        }
        set_game_time(entry.first);
        // Take the head only: run the due events of this time once and stop.
        static int taken;
        taken = 0;
        QueueEventTypeDescription once{[](Object*, void*) { return ++taken; }, nullptr, nullptr, nullptr, false, nullptr};
        queue_set_type_description(EVENT_TYPE_GAME_TIME, &once);
        queue_process();
        queue_set_type_description(EVENT_TYPE_GAME_TIME, &plain);
    }
    for (auto _ : state) {
        set_game_time(1);
        for (int i = 0; i < kEvents; i++) {
            queue_add(times[i], nullptr, nullptr, EVENT_TYPE_GAME_TIME);
        }
        state.PauseTiming();
        queue_clear();
        state.ResumeTiming();
    }
    queue_set_type_description(EVENT_TYPE_GAME_TIME, nullptr);
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_QueueAdd)->Unit(benchmark::kMillisecond);

void BM_MultimapEmplace(benchmark::State& state)
{
    std::vector<int> times = delays();
    for (auto _ : state) {
        std::multimap<int, int> events;
        for (int i = 0; i < kEvents; i++) {
            events.emplace(1 + times[i], i);
        }
        benchmark::DoNotOptimize(events);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_MultimapEmplace)->Unit(benchmark::kMillisecond);

} // namespace
