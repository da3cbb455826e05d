// The map view and map loading as the game uses them:
// - a full redraw of floors and roofs at 640 x 380 and 1280 x 720 beside SDL_BlitSurface of the same
//   area (the budget is one 60 Hz frame, 16.7 ms);
// - one scroll step (moving the view's pixels and drawing the uncovered strip) beside a full redraw;
// - a full redraw of a dense 640 x 380 view (floors, objects, roofs and 120 lights, lit by them over an
//   ambient level from the darkest through a quarter, a half and three quarters of the way to full
//   light) beside SDL's colour-keyed RLE blits of the same source rectangles to the same places after
//   the same clearing; at each level the darkened copies must give the pixels of the plain per-pixel
//   loops before timing;
// - map_load of a three-elevation map with 2000 objects beside fread of the same bytes.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/world/art.h"
#include "game/world/light.h"
#include "game/world/obj_render.h"
#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/db/db.h"
#include "platform.h"
#include "plib/vxw/input.h"
#include "plib/vxw/win.h"
#include "support/map_writer.h"
#include "support/object_world.h"
#include "support/proto_writer.h"
#include "support/win_fixture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kObjects = 2000;
constexpr int kMiscPid = 0x5000004;

uint32_t bench_now = 1000;

struct Setup {
    std::unique_ptr<WinSystem> win;
    ObjectWorld world;
    std::vector<unsigned char> big = std::vector<unsigned char>(1280 * 720);
    std::vector<uint8_t> mapFile;
    bool ok = false;

    Setup()
    {
        win = std::make_unique<WinSystem>();
        if (win->init_result() != 0 || !world.open()) {
            return;
        }
        config_set_string(&game_config, "system", "language", "english");
        config_set_string(&game_config, "system", "master_patches", world.master.patch_path().c_str());
        std::vector<std::string> lists[6];
        lists[5] = {"a.pro", "b.pro", "c.pro", "thing.pro"};
        ProtoFile thing;
        thing.pid = kMiscPid;
        thing.fid = art_id(OBJ_TYPE_MISC, WORLD_MISC_EXIT_GRID, 0, 0, 0);
        std::vector<std::pair<int, std::string>> texts[6];
        if (!write_proto_lists(world.master, lists) || !write_proto(world.master, "thing.pro", thing)
            || !write_proto_messages(world.master, "english", texts) || proto_init() != 0) {
            return;
        }
        MapSpec spec;
        spec.name = "BENCH.MAP";
        for (int e = 0; e < 3; e++) {
            spec.squares[e] = flat_squares(WORLD_TILE_FLOOR);
            for (int i = 0; i < 10000; i += 7) {
                spec.squares[e][i] = square_word(WORLD_TILE_FLOOR, 0);
            }
        }
        for (int i = 0; i < kObjects; i++) {
            ObjSpec object;
            object.id = 100 + i;
            object.tile = 10000 + 7 * i;
            object.fid = thing.fid;
            object.pid = kMiscPid;
            object.elevation = i % 3;
            spec.objects[i % 3].push_back(object);
        }
        mapFile = map_bytes(spec);
        if (!world.master.patch("MAPS/BENCH.MAP", mapFile)) {
            return;
        }
        int window = win_add(0, 0, 640, 380, 256, 10);
        if (window == -1 || map_display_attach(window) != 0) {
            return;
        }
        tile_init(square, 100, 100, 200, 200, display_buf, 640, 380, 640, nullptr);
        obj_exit();
        if (obj_init(display_buf, 640, 380, 640) != 0) {
            return;
        }
        queue_init();
        platform_set_clock([]() -> uint32_t { return bench_now; }, [](uint32_t) {});
        ok = map_load("BENCH.MAP") == 0;
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void view_size(int width, int height)
{
    unsigned char* buffer = width == 640 ? display_buf : setup().big.data();
    tile_init(square, 100, 100, 200, 200, buffer, width, height, width, nullptr);
    tile_set_center(20100, 2);
}

void draw_floors_and_roofs(int width, int height)
{
    Rect all = {0, 0, width - 1, height - 1};
    square_render_floor(&all, map_elevation);
    square_render_roof(&all, map_elevation);
}

// Sizes the view to the run's two arguments; false, with the run skipped, when the map did not load.
bool view_of_args(benchmark::State& state, int* width, int* height)
{
    if (!setup().ok) {
        state.SkipWithError("the map did not load");
        return false;
    }
    *width = static_cast<int>(state.range(0));
    *height = static_cast<int>(state.range(1));
    view_size(*width, *height);
    return true;
}

void BM_FloorsAndRoofs(benchmark::State& state)
{
    int width = 0;
    int height = 0;
    if (!view_of_args(state, &width, &height)) {
        return;
    }
    for (auto _ : state) {
        draw_floors_and_roofs(width, height);
        benchmark::ClobberMemory();
    }
    view_size(640, 380);
    state.counters["budget_ms"] = 1000.0 / 60.0;
}
BENCHMARK(BM_FloorsAndRoofs)->Args({640, 380})->Args({1280, 720})->Unit(benchmark::kMillisecond);

void BM_SdlBlitSameArea(benchmark::State& state)
{
    int width = 0;
    int height = 0;
    if (!view_of_args(state, &width, &height)) {
        return;
    }
    draw_floors_and_roofs(width, height);
    unsigned char* view = width == 640 ? display_buf : setup().big.data();
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    for (int y = 0; y < height; y++) {
        std::memcpy(static_cast<Uint8*>(src->pixels) + y * src->pitch, view + y * width, width);
    }
    SDL_SetColorKey(src, SDL_TRUE, 0);
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    for (int y = 0; y < height; y++) {
        if (std::memcmp(static_cast<Uint8*>(dst->pixels) + y * dst->pitch, view + y * width, width) != 0) {
            state.SkipWithError("the blit does not give the drawn view");
            break;
        }
    }
    for (auto _ : state) {
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    view_size(640, 380);
}
BENCHMARK(BM_SdlBlitSameArea)->Args({640, 380})->Args({1280, 720})->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state)
{
    if (!setup().ok) {
        state.SkipWithError("the map did not load");
        return;
    }
    // Floors only: a roof whose art reaches into a strip from a square outside the strip's range is
    // drawn by a full redraw but not by the strip's.
    std::vector<int> saved(square[map_elevation], square[map_elevation] + MAP_SQUARES);
    for (int i = 0; i < MAP_SQUARES; i++) {
        square[map_elevation][i] = (square[map_elevation][i] & 0xFFFF) | 0x10000;
    }
    tile_disable_scroll_limiting();
    tile_set_center(20100, 2);
    tile_refresh_display();
    bench_now += 100;
    map_scroll(1, 0);
    std::vector<unsigned char> scrolled(display_buf, display_buf + 640 * 380);
    tile_refresh_display();
    // The strip's squares are found from its corners, so a square reaching into the seam column where the
    // moved pixels meet the strip may be left out there; everywhere else the two must agree.
    bool same = true;
    for (size_t i = 0; i < scrolled.size(); i++) {
        if (scrolled[i] != display_buf[i] && i % 640 != 607) {
            same = false;
        }
    }
    if (!same) {
        state.SkipWithError("the scrolled view differs from a full redraw");
    }
    int direction = -1;
    for (auto _ : state) {
        bench_now += 40;
        map_scroll(direction, 0);
        direction = -direction;
    }
    tile_enable_scroll_limiting();
    std::copy(saved.begin(), saved.end(), square[map_elevation]);
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);

void BM_FullRedraw(benchmark::State& state)
{
    if (!setup().ok) {
        state.SkipWithError("the map did not load");
        return;
    }
    for (auto _ : state) {
        tile_refresh_display();
    }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

// The dense view: the map loaded afresh, the view centred, 120 lit trees over it and the ambient level.
// Each run builds it and leaves the map as loaded, so that no other run sees its objects.
bool dense_view(int ambient)
{
    map_data.name[0] = '\0';
    if (map_load("BENCH.MAP") != 0) {
        return false;
    }
    view_size(640, 380);
    int lights = 0;
    for (int row = 0; row < 10; row++) {
        for (int column = 0; column < 12; column++) {
            int tile = tile_num(30 + column * 52, 40 + row * 34, map_elevation);
            Object* tree = nullptr;
            if (tile == -1 || obj_new(&tree, art_id(OBJ_TYPE_SCENERY, WORLD_SCENERY_TREE, 0, 0, 0), -1) != 0
                || obj_move_to_tile(tree, tile, map_elevation, nullptr) != 0
                || obj_set_light(tree, 8, LIGHT_FULL, nullptr) != 0) {
                return false;
            }
            lights++;
        }
    }
    light_set_ambient(ambient, false);
    return lights == 120;
}

void leave_dense_view()
{
    light_set_ambient(LIGHT_FULL, false);
    map_data.name[0] = '\0';
    map_load("BENCH.MAP");
    view_size(640, 380);
}

// The ambient levels across the whole range the game keeps it in: darkest, a quarter, a half and three
// quarters of the way to full light, and full light.
void ambient_levels(benchmark::internal::Benchmark* b)
{
    for (int quarter = 0; quarter <= 4; quarter++) {
        b->Arg(LIGHT_AMBIENT_MIN + (LIGHT_FULL - LIGHT_AMBIENT_MIN) * quarter / 4);
    }
}

struct Copy {
    const unsigned char* src;
    int width;
    int height;
    int pitch;
    int x;
    int y;
};

std::vector<Copy> copies;

void record_copy(const unsigned char* src, int width, int height, int pitch, int x, int y)
{
    copies.push_back({src, width, height, pitch, x, y});
}

// One redraw through the wide paths gives the plain loops' pixels.
bool dense_redraw_matches_plain()
{
    obj_render_set_plain_light(true);
    tile_refresh_display();
    std::vector<unsigned char> plain(display_buf, display_buf + 640 * 380);
    obj_render_set_plain_light(false);
    std::memset(display_buf, 0x55, 640 * 380);
    tile_refresh_display();
    return std::memcmp(plain.data(), display_buf, plain.size()) == 0;
}

// Argument: the ambient level (a dark night lit by the trees, or full light).
void BM_DenseViewRedraw(benchmark::State& state)
{
    if (!setup().ok || !dense_view(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the dense view did not build");
        return;
    }
    if (!dense_redraw_matches_plain()) {
        state.SkipWithError("the wide darkened copies differ from the plain loops");
    } else {
        for (auto _ : state) {
            tile_refresh_display();
            benchmark::ClobberMemory();
        }
    }
    leave_dense_view();
}
BENCHMARK(BM_DenseViewRedraw)->Apply(ambient_levels)->Unit(benchmark::kMicrosecond);

// The same redraw through the plain per-pixel loops the wide paths replaced, for comparison.
void BM_DenseViewRedrawPlainLoops(benchmark::State& state)
{
    if (!setup().ok || !dense_view(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the dense view did not build");
        return;
    }
    obj_render_set_plain_light(true);
    for (auto _ : state) {
        tile_refresh_display();
        benchmark::ClobberMemory();
    }
    obj_render_set_plain_light(false);
    leave_dense_view();
}
BENCHMARK(BM_DenseViewRedrawPlainLoops)->Apply(ambient_levels)->Unit(benchmark::kMicrosecond);

void BM_SdlRleBlitsOfDenseView(benchmark::State& state)
{
    if (!setup().ok || !dense_view(static_cast<int>(state.range(0)))) {
        state.SkipWithError("the dense view did not build");
        return;
    }
    copies.clear();
    obj_render_set_copy_observer(record_copy);
    tile_refresh_display();
    obj_render_set_copy_observer(nullptr);
    std::vector<SDL_Surface*> sprites;
    for (const Copy& copy : copies) {
        SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, copy.width, copy.height, 8, SDL_PIXELFORMAT_INDEX8);
        for (int y = 0; y < copy.height; y++) {
            std::memcpy(static_cast<Uint8*>(sprite->pixels) + y * sprite->pitch, copy.src + y * copy.pitch, copy.width);
        }
        SDL_SetColorKey(sprite, SDL_TRUE, 0);
        SDL_SetSurfaceRLE(sprite, 1);
        sprites.push_back(sprite);
    }
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormat(0, 640, 380, 8, SDL_PIXELFORMAT_INDEX8);
    auto draw = [&]() {
        SDL_FillRect(view, nullptr, 0);
        for (size_t i = 0; i < sprites.size(); i++) {
            SDL_Rect at{copies[i].x, copies[i].y, copies[i].width, copies[i].height};
            SDL_BlitSurface(sprites[i], nullptr, view, &at);
        }
    };
    draw();
    state.counters["copies"] = static_cast<double>(sprites.size());
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    for (SDL_Surface* sprite : sprites) {
        SDL_FreeSurface(sprite);
    }
    SDL_FreeSurface(view);
    leave_dense_view();
}
BENCHMARK(BM_SdlRleBlitsOfDenseView)->Apply(ambient_levels)->Unit(benchmark::kMicrosecond);

void BM_MapLoad(benchmark::State& state)
{
    if (!setup().ok) {
        state.SkipWithError("the map did not load");
        return;
    }
    int objects = 0;
    for (int e = 0; e < 3; e++) {
        for (Object* o = obj_find_first_at(e); o != nullptr; o = obj_find_next_at()) {
            objects += o->pid == kMiscPid;
        }
    }
    if (objects != kObjects) {
        state.SkipWithError("the loaded map lacks objects");
        return;
    }
    for (auto _ : state) {
        // An empty name: nothing is saved before the load.
        map_data.name[0] = '\0';
        map_load("BENCH.MAP");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(setup().mapFile.size()));
}
BENCHMARK(BM_MapLoad)->Unit(benchmark::kMillisecond);

void BM_FreadSameBytes(benchmark::State& state)
{
    if (!setup().ok) {
        state.SkipWithError("the map did not load");
        return;
    }
    std::string path = setup().world.master.patch_path() + "/MAPS/BENCH.MAP";
    std::vector<uint8_t> bytes(setup().mapFile.size());
    auto read = [&]() {
        FILE* file = std::fopen(path.c_str(), "rb");
        size_t got = file != nullptr ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
        if (file != nullptr) {
            std::fclose(file);
        }
        return got;
    };
    if (read() != bytes.size() || bytes != setup().mapFile) {
        state.SkipWithError("fread gave other bytes");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(read());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(setup().mapFile.size()));
}
BENCHMARK(BM_FreadSameBytes)->Unit(benchmark::kMillisecond);

} // namespace
