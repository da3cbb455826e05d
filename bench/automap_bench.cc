// Drawing the automap of a dense elevation (10,000 seen walls and scenery objects) beside a plain reference
// doing the same visible work: the background copied in, then one pass over the hexagons' object lists writing
// each object's two dot bytes. The automap also fills and frames the window, checks each object's kind and
// seen flag, keeps walls above scenery, and refreshes the window on the screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/screens/automap.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "plib/vxw/win.h"
#include "support/object_world.h"
#include "support/win_fixture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kWidth = 519;
constexpr int kHeight = 480;
constexpr int kObjects = 10000;

struct Setup {
    std::unique_ptr<WinSystem> win;
    ObjectWorld world;
    std::vector<unsigned char> background = std::vector<unsigned char>(kWidth * kHeight, 9);
    int window = -1;

    Setup()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        win = std::make_unique<WinSystem>();
        if (win->init_result() != 0 || !world.open()) {
            std::fprintf(stderr, "automap_bench: the world did not open\n");
            std::abort();
        }
        // Every fourth hexagon of the grid holds a wall or a scenery object, all seen.
        for (int i = 0; i < kObjects; i++) {
            int type = i % 3 == 0 ? OBJ_TYPE_SCENERY : OBJ_TYPE_WALL;
            Object* object = nullptr;
            if (obj_new(&object, art_id(type, 0, 0, 0, 0), -1) != 0
                || obj_move_to_tile(object, 4 * i, 0, nullptr) != 0) {
                std::abort();
            }
            object->flags |= OBJECT_SEEN;
        }
        window = win_add(0, 0, kWidth, kHeight, 0, 0);
        if (window == -1) {
            std::abort();
        }
    }
};

// The dots the reference writes.
std::vector<unsigned char> reference_plan(const std::vector<unsigned char>& background)
{
    std::vector<unsigned char> out(background);
    for (int tile = 0; tile < OBJ_GRID_TILES; tile++) {
        for (ObjectListNode* node = obj_list_at(tile); node != nullptr; node = node->next) {
            unsigned char* at = out.data() + (8 + 2 * (tile / 200)) * kWidth + 449 - 2 * (tile % 200);
            at[0] = 42;
            at[1] = 42;
        }
    }
    return out;
}

Setup& setup()
{
    static Setup* s = new Setup();
    return *s;
}

void BM_DrawTopDownMap(benchmark::State& state)
{
    Setup& s = setup();
    // Both put a dot at the same places.
    draw_top_down_map(s.window, 0, s.background.data(), AUTOMAP_WTH_HIGH_DETAIL);
    std::vector<unsigned char> reference = reference_plan(s.background);
    const unsigned char* drawn = win_get_buf(s.window);
    for (size_t i = 0; i < reference.size(); i++) {
        if ((reference[i] == 42) != (drawn[i] != s.background[i])) {
            state.SkipWithError("the automap and the reference put their dots in different places");
            return;
        }
    }
    for (auto _ : state) {
        draw_top_down_map(s.window, 0, s.background.data(), AUTOMAP_WTH_HIGH_DETAIL);
        benchmark::DoNotOptimize(win_get_buf(s.window));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_DrawTopDownMap)->Unit(benchmark::kMicrosecond);

void BM_ReferenceOnePass(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        std::vector<unsigned char> out = reference_plan(s.background);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ReferenceOnePass)->Unit(benchmark::kMicrosecond);

} // namespace
