// The inventory screen with 100 items on the sample data set: opening and closing it whole, and redrawing
// its lists and slots, each beside plain block copies of the same rectangles from the same background art,
// the least any drawing of those rectangles pays.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/rules/item.h"
#include "game/screens/inventry.h"
#include "game/screens/inventry_local.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/sound/moviefx.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/win.h"
#include "sample_data/sample_set.h"
#include "support/sample_game.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The game on the sample map with 100 items in the player's inventory, started once for the run.
class World {
public:
    World()
    {
        ok_ = game_.ok();
        const int pids[] = {WORLD_PISTOL_PID, WORLD_BULLETS_PID, WORLD_VEST_PID, WORLD_TONIC_PID, WORLD_FLARE_PID};
        for (int i = 0; ok_ && i < 100; i++) {
            Object* item = nullptr;
            ok_ = obj_pid_new(&item, pids[i % 5]) == 0;
            if (ok_) {
                obj_disconnect(item, nullptr);
                ok_ = item_add_force(obj_dude, item, 1) == 0;
            }
        }
    }
    bool ok() const { return ok_; }

private:
    SampleGame game_;
    bool ok_ = false;
};

World& world()
{
    static World w;
    return w;
}

// The rectangles a list redraw restores from the background, in window coordinates.
struct Box {
    int x;
    int y;
    int width;
    int height;
};
constexpr Box kListBoxes[] = {{46, 35, 64, 288}, {154, 183, 90, 61}, {154, 286, 180, 61}};

void BM_OpenAndCloseInventory(benchmark::State& state)
{
    if (!world().ok()) {
        state.SkipWithError("the sample world did not start");
        return;
    }
    for (auto _ : state) {
        VXW_add_input_buffer(KEY_CODE_ESCAPE);
        handle_inventory();
    }
    state.counters["entries"] = obj_dude->inventory.length;
}
BENCHMARK(BM_OpenAndCloseInventory)->Unit(benchmark::kMicrosecond);

// The reference: a window of the same size, its background copied in and shown, then closed.
void BM_OpenAndCloseWindowOfTheSameSize(benchmark::State& state)
{
    if (!world().ok()) {
        state.SkipWithError("the sample world did not start");
        return;
    }
    CacheEntry* key = nullptr;
    int width = 0;
    int height = 0;
    unsigned char* background = art_lock(art_id(OBJ_TYPE_INTERFACE, 48, 0, 0, 0), &key, &width, &height);
    for (auto _ : state) {
        int win = win_add(80, 0, width, height, 257, WIN_MODAL | WIN_ON_TOP);
        buf_to_buf(background, width, height, width, win_get_buf(win), width);
        win_draw(win);
        win_delete(win);
    }
    art_ptr_unlock(key);
}
BENCHMARK(BM_OpenAndCloseWindowOfTheSameSize)->Unit(benchmark::kMicrosecond);

void BM_RedrawInventoryLists(benchmark::State& state)
{
    if (!world().ok() || inven_init() == -1) {
        state.SkipWithError("the inventory could not open");
        return;
    }
    int bk = setup_inventory(INVENTORY_WINDOW_TYPE_NORMAL);
    for (auto _ : state) {
        display_inventory(0, -1, INVENTORY_WINDOW_TYPE_NORMAL);
    }
    exit_inventory(bk);
    inven_exit();
}
BENCHMARK(BM_RedrawInventoryLists)->Unit(benchmark::kMicrosecond);

// The reference: the same rectangles copied from the same background, and the window shown.
void BM_BlitSameRectangles(benchmark::State& state)
{
    if (!world().ok() || inven_init() == -1) {
        state.SkipWithError("the inventory could not open");
        return;
    }
    int bk = setup_inventory(INVENTORY_WINDOW_TYPE_NORMAL);
    CacheEntry* key = nullptr;
    int width = 0;
    int height = 0;
    unsigned char* background = art_lock(art_id(OBJ_TYPE_INTERFACE, 48, 0, 0, 0), &key, &width, &height);
    unsigned char* buf = win_get_buf(i_wid);
    int pitch = win_width(i_wid);
    for (auto _ : state) {
        for (const Box& box : kListBoxes) {
            buf_to_buf(background + box.y * width + box.x, box.width, box.height, width, buf + box.y * pitch + box.x,
                       pitch);
        }
        // The six item cells and the three slots, each one picture.
        for (int r = 0; r < 6; r++) {
            buf_to_buf(background + 39 * width + 50, 56, 40, width, buf + (39 + 48 * r) * pitch + 50, pitch);
        }
        win_draw(i_wid);
    }
    art_ptr_unlock(key);
    exit_inventory(bk);
    inven_exit();
}
BENCHMARK(BM_BlitSameRectangles)->Unit(benchmark::kMicrosecond);

} // namespace
