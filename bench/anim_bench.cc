// One pass of the animation driver with 16 critters walking on a loaded map, redrawing floor, objects
// and roofs of every area they touch, beside the 60 Hz frame budget it has to fit (16.7 ms; the
// "frame_share" counter is the share of it one pass takes) and beside one full redraw of the map view,
// the most a pass could ever need to draw.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "game/world/anim.h"
#include "game/world/anim_local.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "platform.h"
#include "plib/vxw/input.h"
#include "support/art_writer.h"
#include "support/map_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kWalkers = 16;
uint32_t bench_now = 100000;

uint32_t bench_tick()
{
    return bench_now;
}

std::vector<uint8_t> walking_frames(int frames)
{
    return frm_bytes(frm_walking(frames, 20, 40));
}

struct Setup {
    MapWorld world;
    std::vector<Object*> walkers;
    bool ok = false;

    Setup()
    {
        if (!world.objects.critters.patch("art/critters/hmjmpsab.frm", walking_frames(8)) || !world.open()) {
            return;
        }
        MapSpec spec;
        spec.squares[0] = flat_squares(WORLD_TILE_FLOOR);
        char name[] = "TEST.MAP";
        if (!world.put_map("TEST.MAP", spec) || map_load(name) != 0) {
            return;
        }
        platform_set_clock(bench_tick, [](uint32_t) {});
        anim_init();
        // Two rows of eight critters in the middle of the view.
        for (int i = 0; i < kWalkers; i++) {
            Object* object = nullptr;
            if (obj_new(&object, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0), -1) != 0) {
                return;
            }
            int tile = 20100 - 600 + (i / 8) * 1000 + (i % 8) * 3;
            if (obj_move_to_tile(object, tile, 0, nullptr) != 0) {
                return;
            }
            walkers.push_back(object);
        }
        ok = true;
    }

    // Sequences still running name the critters, which leaving the map frees.
    ~Setup() { anim_stop(); }

    // Each critter walks six hexagons up or down the screen, turning back where the last walk ended.
    bool order_walks(int round)
    {
        for (Object* walker : walkers) {
            int direction = round % 2 == 0 ? 2 : 5;
            if (register_begin(ANIMATION_REQUEST_RESERVED) != 0
                || register_object_move_to_tile(walker, tile_num_in_direction(walker->tile, direction, 6), 0, -1, 0) != 0) {
                return false;
            }
            if (register_end() != 0) {
                return false;
            }
        }
        return curr_sad == kWalkers;
    }
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

void BM_PlaybackPassSixteenWalkers(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("the world did not load");
        return;
    }
    // A run before this one may have left its walks going.
    anim_stop();
    int round = 0;
    if (!s.order_walks(round++)) {
        state.SkipWithError("the walks were not ordered");
        return;
    }
    int64_t moved = 0;
    for (auto _ : state) {
        // Every playback is due on every pass.
        bench_now += 100;
        object_animate();
        moved += curr_sad;
        if (curr_sad == 0) {
            state.PauseTiming();
            if (!s.order_walks(round++)) {
                state.SkipWithError("the walks were not ordered");
                break;
            }
            state.ResumeTiming();
        }
    }
    state.counters["passes"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The share of a 60 Hz frame: the inverse of the pass rate, over 1/60 s.
    state.counters["frame_share"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(moved);
}
BENCHMARK(BM_PlaybackPassSixteenWalkers)->Unit(benchmark::kMicrosecond);

void BM_FullMapViewRedraw(benchmark::State& state)
{
    if (!setup().ok) {
        state.SkipWithError("the world did not load");
        return;
    }
    for (auto _ : state) {
        tile_refresh_display();
    }
    state.counters["frame_share"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullMapViewRedraw)->Unit(benchmark::kMicrosecond);

} // namespace
