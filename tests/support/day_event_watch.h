// Watches the day's events (midnight and the map's minute update) through the queue's handler seam while it
// lives: records the clock at each midnight and holds each handler to a few runs at one clock, so that a
// queue whose due times wrap fails a test instead of hanging it. The real handlers run under it.
#pragma once

#include <algorithm>
#include <vector>

#include "game/base/game_time.h"
#include "game/scripts/scripts.h"
#include "game/world/queue.h"

namespace drovane::test {

class DayEventWatch {
public:
    // Runs of one handler at one clock beyond which it is no longer called.
    static constexpr int kHeldAt = 3;

    DayEventWatch()
    {
        current() = this;
        QueueEventTypeDescription midnight{[](Object* object, void* data) {
                                               current()->midnights.push_back(game_time());
                                               return current()->allow(0) ? gtime_q_process(object, data) : 0;
                                           },
                                           nullptr, nullptr, nullptr, true, nullptr};
        QueueEventTypeDescription update{[](Object* object, void* data) {
                                             return current()->allow(1) ? scr_map_q_process(object, data) : 0;
                                         },
                                         nullptr, nullptr, nullptr, true, nullptr};
        queue_set_type_description(EVENT_TYPE_GAME_TIME, &midnight);
        queue_set_type_description(EVENT_TYPE_MAP_UPDATE, &update);
    }
    ~DayEventWatch()
    {
        queue_set_type_description(EVENT_TYPE_GAME_TIME, nullptr);
        queue_set_type_description(EVENT_TYPE_MAP_UPDATE, nullptr);
        current() = nullptr;
    }
    DayEventWatch(const DayEventWatch&) = delete;
    DayEventWatch& operator=(const DayEventWatch&) = delete;

    // The clock at each midnight the queue ran, in order.
    std::vector<int> midnights;
    // The most runs of either handler at one clock value.
    int most_runs_at_one_clock = 0;

private:
    static DayEventWatch*& current()
    {
        static DayEventWatch* watch = nullptr;
        return watch;
    }
    bool allow(int which)
    {
        runs[which] = clock[which] == game_time() ? runs[which] + 1 : 1;
        clock[which] = game_time();
        most_runs_at_one_clock = std::max(most_runs_at_one_clock, runs[which]);
        return runs[which] <= kHeldAt;
    }
    int clock[2] = {0, 0};
    int runs[2] = {0, 0};
};

} // namespace drovane::test
