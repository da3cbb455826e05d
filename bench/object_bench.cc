// The world model's per-step and per-map costs, each beside a plain reference doing the same visible work:
// - obj_move_to_tile of a lit critter (light off, relink, light on) beside plain subtract/add loops over the
//   same 217 hexagons and a node moved between two lists;
// - obj_rebuild_all_light with 500 lights beside 500 plain spreads without shadows (a frame is 16 ms);
// - obj_move_to_tile of an unlit critter through those lights, whose shadow makes each step spread again the
//   lights reaching the hexagons it leaves and enters, beside plain spreads of as many lights;
// - obj_load of a 2000-object block beside fread of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "game/world/art.h"
#include "game/world/light.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/db/db.h"
#include "support/object_world.h"
#include "support/object_writer.h"
#include "support/proto_double.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Row 100, column 40 of the 200-wide grid. A walk of STEPS tiles ends at column 140, so a light of
// radius 8 stays clear of the map's edges.
constexpr int ROW_START = 20040;
constexpr int STEPS = 100;

ObjectWorld& world()
{
    // Opened on first use, shared by the benchmarks and never deleted. Without it nothing here can
    // be measured, so a failure to open ends the process.
    static ObjectWorld* w = [] {
        auto* created = new ObjectWorld();
        if (!created->open()) {
            std::fprintf(stderr, "object_bench: the world did not open\n");
            std::abort();
        }
        // The two prototypes that the objects below name by pid, both in obj_new and in the block
        // that obj_load reads.
        protos().add(0x1000002, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0));
        protos().add(0x0000001, art_id(OBJ_TYPE_ITEM, 1, 0, 0, 0))->item.data.type = ITEM_TYPE_KEY;
        return created;
    }();
    return *w;
}

// Each run starts from an empty, unlit map with the world's own map flags, whatever ran before it.
void fresh_world()
{
    // The comma opens the world first and reads its flags afterwards, once. Later calls put that
    // first value back, which undoes the flags BM_ObjLoad2000 sets.
    static const int flags = (world(), map_data.flags);
    map_data.flags = flags;
    obj_remove_all();
    light_reset_tiles();
}

// The reference spread: the cells within the radius at their distance, with no shadow tests.
struct PlainLight {
    std::vector<int> offsets[2];
    std::vector<int> amounts;
};

PlainLight plain_light(int distance, int intensity)
{
    PlainLight light;
    // The loss per hexagon of distance. Dividing by distance + 1 keeps the outermost ring above
    // LIGHT_BASE by one z and the remainder; one ring further would be down to about LIGHT_BASE.
    int z = (intensity - LIGHT_BASE) / (distance + 1);
    for (int parity = 0; parity < 2; parity++) {
        int c = 20100 + parity;
        light.offsets[parity].push_back(0);
        if (parity == 0) {
            light.amounts.push_back(intensity);
        }
        // Six wedges around the centre: r steps in one direction, then s in the one before it. As
        // s starts at 1, no hexagon falls in two wedges. For distance 8 a wedge holds 8 + 7 + ...
        // + 1 = 36, so the six and the centre make 217.
        for (int i = 0; i < 6; i++) {
            for (int r = 0; r < distance; r++) {
                for (int s = 1; s <= distance - r; s++) {
                    int t = tile_num_in_direction(tile_num_in_direction(c, (i + 1) % 6, r), i, s);
                    light.offsets[parity].push_back(t - c);
                    if (parity == 0) {
                        light.amounts.push_back(intensity - (r + s) * z);
                    }
                }
            }
        }
    }
    return light;
}

void plain_apply(std::vector<int>& grid, const PlainLight& light, int tile, int sign)
{
    // The row width is even, so the lowest bit of the tile is that of its column. Nothing checks
    // the grid's bounds: the caller keeps the tile at least the radius away from the edges. Sign
    // -1 takes off exactly what 1 put on.
    const std::vector<int>& offsets = light.offsets[tile & 1];
    for (size_t k = 0; k < offsets.size(); k++) {
        grid[tile + offsets[k]] += sign * light.amounts[k];
    }
}

std::vector<int> grid_of_elevation(int elevation)
{
    std::vector<int> out(40000);
    for (int t = 0; t < 40000; t++) {
        out[t] = light_get_tile_true(elevation, t);
    }
    return out;
}

struct Node {
    int value;
    Node* next;
};

void BM_MoveLitCritter(benchmark::State& state)
{
    fresh_world();
    Object* critter;
    obj_new(&critter, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0), 0x1000002);
    obj_move_to_tile(critter, ROW_START, 0, nullptr);
    obj_set_light(critter, 8, 65536, nullptr);

    // Same output as the plain spread on an open map before timing.
    std::vector<int> plain(40000, LIGHT_BASE);
    PlainLight light = plain_light(8, 65536);
    plain_apply(plain, light, ROW_START, 1);
    // Each move is mirrored by taking the light off the old tile and adding it at the new one.
    // After 100 steps only the last spread may remain, so light left behind anywhere shows up as a
    // difference.
    for (int s = 1; s <= STEPS; s++) {
        obj_move_to_tile(critter, ROW_START + s, 0, nullptr);
        plain_apply(plain, light, ROW_START + s - 1, -1);
        plain_apply(plain, light, ROW_START + s, 1);
    }
    if (grid_of_elevation(0) != plain) {
        state.SkipWithError("the spread and the plain loops disagree");
        return;
    }
    int step = 0;
    Rect rect;
    for (auto _ : state) {
        // Starts again at ROW_START after 100 steps, so one move in a hundred is a long jump back
        // instead of a step to the next column.
        int tile = ROW_START + (step % STEPS);
        step++;
        obj_move_to_tile(critter, tile, 0, &rect);
        benchmark::DoNotOptimize(rect);
    }
    state.SetItemsProcessed(state.iterations());
    obj_erase_object(critter, nullptr);
}
BENCHMARK(BM_MoveLitCritter);

void BM_MovePlainReference(benchmark::State& state)
{
    std::vector<int> grid(40000, LIGHT_BASE);
    PlainLight light = plain_light(8, 65536);
    std::vector<Node> nodes(STEPS + 1);
    std::vector<Node*> heads(STEPS + 1, nullptr);
    Node mover{0, nullptr};
    int tile = ROW_START;
    plain_apply(grid, light, tile, 1);
    heads[0] = &mover;
    int step = 0;
    for (auto _ : state) {
        int from = tile;
        int to = ROW_START + (step % STEPS);
        step++;
        plain_apply(grid, light, from, -1);
        // The mover is the only node, so it is always the head of its list and unlinking needs no
        // search. Its next pointer must be read here, before the line below overwrites it.
        heads[from - ROW_START] = mover.next;
        mover.next = heads[to - ROW_START];
        heads[to - ROW_START] = &mover;
        plain_apply(grid, light, to, 1);
        tile = to;
        benchmark::DoNotOptimize(grid.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MovePlainReference);

// 500 lights of radius 8 spread over the middle of the map, 3 hexagons apart.
std::vector<int> light_tiles()
{
    std::vector<int> tiles;
    for (int row = 0; row < 25; row++) {
        for (int column = 0; column < 20; column++) {
            // Rows 40 to 160 in steps of 5 and columns 40 to 154 in steps of 6, far enough from
            // the edges for radius 8. Row 1, column 2 gives 45 * 200 + 52 = 9052.
            tiles.push_back((40 + row * 5) * 200 + 40 + column * 6);
        }
    }
    return tiles;
}

void BM_RebuildAllLight(benchmark::State& state)
{
    fresh_world();
    for (int tile : light_tiles()) {
        Object* lamp;
        obj_new(&lamp, art_id(OBJ_TYPE_MISC, 0, 0, 0, 0), -1);
        // Lets light pass, so that the lamps cast no shadows on one another; the plain spreads
        // know no shadows and would otherwise disagree.
        lamp->flags |= OBJECT_LIGHT_THRU;
        obj_move_to_tile(lamp, tile, 0, nullptr);
        obj_set_light(lamp, 8, 30000, nullptr);
    }
    std::vector<int> plain(40000, LIGHT_BASE);
    PlainLight light = plain_light(8, 30000);
    for (int tile : light_tiles()) {
        plain_apply(plain, light, tile, 1);
    }
    // Run once before the comparison, so that the grid checked is the work of the rebuild and not
    // of the obj_set_light calls. An inner hexagon gets light from about 217 / 30, or seven,
    // lamps, so the sums are tested too.
    obj_rebuild_all_light();
    if (grid_of_elevation(0) != plain) {
        state.SkipWithError("the rebuild and the plain loops disagree");
        return;
    }
    for (auto _ : state) {
        obj_rebuild_all_light();
    }
    obj_remove_all();
}
BENCHMARK(BM_RebuildAllLight)->Unit(benchmark::kMillisecond);

void BM_RebuildPlainReference(benchmark::State& state)
{
    // Room for three elevations, all reset on each pass, though the lights fall only on the first
    // 40000 entries.
    std::vector<int> grid(3 * 40000);
    PlainLight light = plain_light(8, 30000);
    std::vector<int> tiles = light_tiles();
    for (auto _ : state) {
        std::fill(grid.begin(), grid.end(), LIGHT_BASE);
        for (int tile : tiles) {
            plain_apply(grid, light, tile, 1);
        }
        benchmark::DoNotOptimize(grid.data());
    }
}
BENCHMARK(BM_RebuildPlainReference)->Unit(benchmark::kMillisecond);

// Row 100, column 60. This row also holds lamps, so the walk passes over some of their tiles.
constexpr int WALK_START = 100 * 200 + 60;

// The tiles of the lights reaching either hexagon of each step of the walk.
std::vector<std::vector<int>> lights_reaching_steps()
{
    std::vector<std::vector<int>> steps(STEPS);
    for (int s = 0; s < STEPS; s++) {
        // The walk is a loop: step 0 comes from the last tile, 20060 + 99 = 20159, so its list
        // covers lights near both ends. A light that reaches both hexagons is listed once.
        int from = WALK_START + (s + STEPS - 1) % STEPS;
        int to = WALK_START + s;
        for (int tile : light_tiles()) {
            if (tile_dist(tile, from) <= 8 || tile_dist(tile, to) <= 8) {
                steps[s].push_back(tile);
            }
        }
    }
    return steps;
}

void BM_MoveCritterAmongLights(benchmark::State& state)
{
    fresh_world();
    for (int tile : light_tiles()) {
        Object* lamp;
        obj_new(&lamp, art_id(OBJ_TYPE_MISC, 0, 0, 0, 0), -1);
        lamp->flags |= OBJECT_LIGHT_THRU;
        obj_move_to_tile(lamp, tile, 0, nullptr);
        obj_set_light(lamp, 8, 30000, nullptr);
    }
    Object* critter;
    obj_new(&critter, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0), 0x1000002);
    obj_move_to_tile(critter, WALK_START, 0, nullptr);
    int step = 0;
    Rect rect;
    for (auto _ : state) {
        obj_move_to_tile(critter, WALK_START + step % STEPS, 0, &rect);
        step++;
        benchmark::DoNotOptimize(rect);
    }
    // The check comes after the walk, as the question is whether many small updates add up to a
    // full rebuild. The grid is copied first because the rebuild overwrites it.
    std::vector<int> kept = grid_of_elevation(0);
    obj_rebuild_all_light();
    if (grid_of_elevation(0) != kept) {
        state.SkipWithError("the walk left the grid unlike a rebuilt one");
    }
    state.SetItemsProcessed(state.iterations());
    obj_remove_all();
}
BENCHMARK(BM_MoveCritterAmongLights);

void BM_MoveAmongLightsPlainReference(benchmark::State& state)
{
    world();
    std::vector<int> grid(40000, LIGHT_BASE);
    PlainLight light = plain_light(8, 30000);
    std::vector<std::vector<int>> steps = lights_reaching_steps();
    int step = 0;
    for (auto _ : state) {
        // All the lights come off before any goes back on. Each pass leaves the grid as it found
        // it, so the lists can be used again without end.
        for (int tile : steps[step % STEPS]) {
            plain_apply(grid, light, tile, -1);
        }
        for (int tile : steps[step % STEPS]) {
            plain_apply(grid, light, tile, 1);
        }
        step++;
        benchmark::DoNotOptimize(grid.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveAmongLightsPlainReference);

// 2000 objects: critters holding two keys, loose keys and scenery-free misc objects, over elevation 0.
const std::vector<uint8_t>& block()
{
    static std::vector<uint8_t> bytes = [] {
        std::vector<ObjSpec> lists[3];
        int critter = art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0);
        int item = art_id(OBJ_TYPE_ITEM, 1, 0, 0, 0);
        for (int i = 0; i < 2000; i++) {
            // Tiles 1000 to 34983, all different and inside the 40000 of the grid.
            int tile = 1000 + i * 17;
            if (i % 4 == 0) {
                // A held key has no tile of its own, hence -1, and its id starts at 100000 to stay
                // apart from the ids 0 to 1999 of the objects on the map.
                ObjSpec key = ObjSpec().with_id(100000 + i).with_tile(-1).with_fid(item).with_pid(0x0000001)
                    .with_typeWords({i});
                // Every fourth object, so 500 critters, each with two inventory entries of
                // quantity 1 and 2; the other 1500 are loose keys.
                lists[0].push_back(ObjSpec().with_id(i).with_tile(tile).with_rotation(i % 6).with_fid(critter)
                    .with_pid(0x1000002).with_typeWords(critter_words(20 + i % 7)).with_items({{1, key}, {2, key}}));
            } else {
                lists[0].push_back(ObjSpec().with_id(i).with_tile(tile).with_fid(item).with_pid(0x0000001)
                    .with_typeWords({i}));
            }
        }
        return object_block_bytes(lists);
    }();
    return bytes;
}

void BM_ObjLoad2000(benchmark::State& state)
{
    fresh_world();
    // Has to follow fresh_world(), which would set the flags back.
    map_data.flags = MAP_SAVED_COPY;
    world().master.patch("block.dat", block());
    // Same bytes out as in: the objects read write back to the block that was read.
    DB_FILE* in = db_fopen("block.dat", "rb");
    int rc = obj_load(in);
    db_fclose(in);
    DB_FILE* out = db_fopen("again.dat", "wb");
    obj_save(out);
    // Closed before the file is read back, so that everything written has reached it.
    db_fclose(out);
    if (rc != 0 || read_file(world().master.dir.join("patch/again.dat")) != block()) {
        state.SkipWithError("the loaded objects do not write back to the same block");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Clears the objects of the pass before, or of the check above on the first pass, so that
        // each load starts from an empty map. The removal is not timed.
        obj_remove_all();
        state.ResumeTiming();
        DB_FILE* stream = db_fopen("block.dat", "rb");
        obj_load(stream);
        db_fclose(stream);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(block().size()));
    obj_remove_all();
}
BENCHMARK(BM_ObjLoad2000)->Unit(benchmark::kMillisecond);

void BM_FreadReference(benchmark::State& state)
{
    world();
    // Written here as well, so this benchmark also works when it runs alone.
    world().master.patch("block.dat", block());
    std::string path = world().master.dir.join("patch/block.dat");
    std::vector<uint8_t> buffer(block().size());
    for (auto _ : state) {
        // Opening and closing are timed, as they are for obj_load; the buffer is allocated
        // beforehand and is not.
        FILE* file = std::fopen(path.c_str(), "rb");
        size_t read = std::fread(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(read);
    }
    // Looks at what the last read left in the buffer, so a short or failed read is noticed without
    // a test inside the timed loop.
    if (buffer != block()) {
        state.SkipWithError("fread gave other bytes");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(block().size()));
}
BENCHMARK(BM_FreadReference)->Unit(benchmark::kMillisecond);

} // namespace
