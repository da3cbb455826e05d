// Hexagon path finding beside a textbook A* (a binary heap of open nodes, cost and closed arrays over
// the whole grid, kept between searches so that a search allocates nothing) searching the same 200 x 200
// grid with the same neighbours, blockers, step cost and pixel estimate. Both run with every step costing
// 50 (as in combat), so both give shortest paths and their lengths must agree before timing. The world is
// up as on a loaded map: art, the prototype lists and their messages, a few prototypes cached, and a mover
// whose critter prototype the list does not name (as a map's critters may not), so each search asks for
// it. Reported beside the time: the distinct tiles each side's searches reach, per second. Two maps:
// - open ground, goals 6 to 20 hexes away in all directions;
// - a maze of walls with gaps, goals behind one to three walls.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/rules/combat.h"
#include "game/shell/gconfig.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "support/bench_astar.h"
#include "support/object_world.h"
#include "support/proto_writer.h"

using namespace drovane;
using namespace drovane::test;

namespace {

Object wall_object;
std::vector<uint8_t> walls(OBJ_GRID_TILES);
// While counting: the tiles a search has tested for blockers, each once.
bool counting = false;
std::vector<uint8_t> tested_tiles(OBJ_GRID_TILES);
int64_t tested = 0;

Object* blocking(Object* /*mover*/, int tile, int /*elevation*/)
{
    if (counting && tile >= 0 && tile < OBJ_GRID_TILES && tested_tiles[tile] == 0) {
        tested_tiles[tile] = 1;
        tested++;
    }
    return tile >= 0 && tile < OBJ_GRID_TILES && walls[tile] != 0 ? &wall_object : nullptr;
}

int textbook_astar(int from, int to)
{
    return test::textbook_astar(from, to, [](int tile) { return blocking(nullptr, tile, 0) != nullptr; });
}

struct Query {
    int from;
    int to;
};

struct Maps {
    Object mover;
    std::vector<uint8_t> open_walls = std::vector<uint8_t>(OBJ_GRID_TILES, 0);
    std::vector<uint8_t> maze_walls = std::vector<uint8_t>(OBJ_GRID_TILES, 0);
    std::vector<Query> open_queries;
    std::vector<Query> maze_queries;

    ObjectWorld world;
    bool ok = false;

    Maps()
    {
        std::vector<std::string> lists[6];
        lists[0] = {"rock.pro", "sword.pro"};
        lists[1] = {"crit1.pro"};
        lists[2] = {"door.pro"};
        std::vector<std::pair<int, std::string>> texts[6];
        ProtoFile rock = item_proto(0x0000001, 5);
        ProtoFile critter;
        critter.pid = 0x1000001;
        ProtoFile door;
        door.pid = 0x2000001;
        door.scenery_data = {0, 0};
        Proto* loaded = nullptr;
        ok = world.open() && config_set_string(&game_config, "system", "language", "english")
            && config_set_string(&game_config, "system", "master_patches", world.master.patch_path().c_str())
            && write_proto_lists(world.master, lists) && write_proto_messages(world.master, "english", texts)
            && write_proto(world.master, "rock.pro", rock) && write_proto(world.master, "crit1.pro", critter)
            && write_proto(world.master, "door.pro", door) && proto_init() == 0 && proto_ptr(0x0000001, &loaded) == 0
            && proto_ptr(0x1000001, &loaded) == 0 && proto_ptr(0x2000001, &loaded) == 0;
        tile_geometry_init(100, 100, 200, 200);
        tile_set_reference(20100, 640, 380);
        std::memset(&mover, 0, sizeof(mover));
        mover.fid = art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0);
        mover.pid = 0x1000002;

        const int centre = 100 * 200 + 100;
        for (int direction = 0; direction < 6; direction++) {
            for (int distance : {6, 12, 20}) {
                open_queries.push_back({centre, tile_num_in_direction(centre, direction, distance)});
            }
        }

        // Vertical walls every 6 columns between columns 70 and 130, each with one gap at a row that
        // moves from wall to wall.
        for (int wall = 0; wall < 10; wall++) {
            int column = 73 + 6 * wall;
            int gap = 92 + (wall * 7) % 17;
            for (int row = 70; row < 130; row++) {
                if (row != gap && row != gap + 1) {
                    maze_walls[row * 200 + column] = 1;
                }
            }
        }
        for (int wall = 0; wall < 9; wall++) {
            int from = 100 * 200 + 71 + 6 * wall;
            for (int behind = 1; behind <= 3 && wall + behind < 10; behind++) {
                maze_queries.push_back({from, 100 * 200 + 71 + 6 * (wall + behind) + 1});
            }
        }
    }
};

Maps& maps()
{
    static Maps instance;
    return instance;
}

void run_queries(benchmark::State& state, const std::vector<uint8_t>& grid, const std::vector<Query>& queries,
    bool textbook)
{
    Maps& m = maps();
    if (!m.ok) {
        state.SkipWithError("the world did not open");
        return;
    }
    walls = grid;
    combat_state = COMBAT_STATE_RUNNING;
    std::vector<uint8_t> directions(PATH_MAX_STEPS);
    for (const Query& q : queries) {
        int ours = make_path_func(&m.mover, q.from, q.to, directions.data(), 0, blocking);
        int reference = textbook_astar(q.from, q.to);
        if (ours != reference || ours == 0) {
            state.SkipWithError("the searches disagree on a path length");
            return;
        }
    }
    // The distinct tiles each search reaches (tested for blockers), counted once outside the timing.
    tested = 0;
    counting = true;
    for (const Query& q : queries) {
        std::fill(tested_tiles.begin(), tested_tiles.end(), 0);
        if (textbook) {
            textbook_astar(q.from, q.to);
        } else {
            make_path_func(&m.mover, q.from, q.to, directions.data(), 0, blocking);
        }
    }
    counting = false;
    const int64_t reached = tested;
    int64_t steps = 0;
    for (auto _ : state) {
        for (const Query& q : queries) {
            int length = textbook ? textbook_astar(q.from, q.to)
                                  : make_path_func(&m.mover, q.from, q.to, directions.data(), 0, blocking);
            benchmark::DoNotOptimize(length);
            steps += length;
        }
    }
    state.counters["searches"] = benchmark::Counter(static_cast<double>(state.iterations() * queries.size()),
        benchmark::Counter::kIsRate);
    state.counters["tiles_reached"]
        = benchmark::Counter(static_cast<double>(state.iterations() * reached), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(steps);
    combat_state = 0;
}

void BM_PathOpen(benchmark::State& state)
{
    run_queries(state, maps().open_walls, maps().open_queries, false);
}
BENCHMARK(BM_PathOpen)->Unit(benchmark::kMicrosecond);

void BM_TextbookAStarOpen(benchmark::State& state)
{
    run_queries(state, maps().open_walls, maps().open_queries, true);
}
BENCHMARK(BM_TextbookAStarOpen)->Unit(benchmark::kMicrosecond);

void BM_PathMaze(benchmark::State& state)
{
    run_queries(state, maps().maze_walls, maps().maze_queries, false);
}
BENCHMARK(BM_PathMaze)->Unit(benchmark::kMicrosecond);

void BM_TextbookAStarMaze(benchmark::State& state)
{
    run_queries(state, maps().maze_walls, maps().maze_queries, true);
}
BENCHMARK(BM_TextbookAStarMaze)->Unit(benchmark::kMicrosecond);

} // namespace
