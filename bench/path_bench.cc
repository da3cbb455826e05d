// Hexagon path finding beside a textbook A* (a binary heap of open nodes, cost and closed arrays over
// the whole grid) searching the same 200 x 200 grid with the same neighbours, blockers, step cost and
// pixel estimate. Both run with every step costing 50 (as in combat), so both give shortest paths and
// their lengths must agree before timing. Two maps:
// - open ground, goals 6 to 20 hexes away in all directions;
// - a maze of walls with gaps, goals behind one to three walls.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <queue>
#include <vector>

#include "game/world/art.h"
#include "game/rules/combat.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/tile.h"

using namespace drovane;

namespace {

Object wall_object;
std::vector<uint8_t> walls(OBJ_GRID_TILES);

Object* blocking(Object* /*mover*/, int tile, int /*elevation*/)
{
    return tile >= 0 && tile < OBJ_GRID_TILES && walls[tile] != 0 ? &wall_object : nullptr;
}

int pixel_estimate(int tile, int goal_x, int goal_y)
{
    int x = 0;
    int y = 0;
    tile_coord(tile, &x, &y, 0);
    return idist(x, y, goal_x, goal_y);
}

// Textbook A*: g-costs for every tile, a closed flag, and a priority queue ordered by g + h.
int textbook_astar(int from, int to)
{
    if (from == to) {
        return 0;
    }
    std::vector<int> cost(OBJ_GRID_TILES, INT32_MAX);
    std::vector<uint8_t> closed(OBJ_GRID_TILES, 0);
    using Entry = std::pair<int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    int goal_x = 0;
    int goal_y = 0;
    tile_coord(to, &goal_x, &goal_y, 0);
    cost[from] = 0;
    open.push({pixel_estimate(from, goal_x, goal_y), from});
    while (!open.empty()) {
        int tile = open.top().second;
        open.pop();
        if (closed[tile]) {
            continue;
        }
        if (tile == to) {
            return cost[tile] / 50;
        }
        closed[tile] = 1;
        for (int direction = 0; direction < 6; direction++) {
            int next = tile_num_in_direction(tile, direction, 1);
            if (closed[next] || (next != to && blocking(nullptr, next, 0) != nullptr)) {
                continue;
            }
            int g = cost[tile] + 50;
            if (g < cost[next]) {
                cost[next] = g;
                open.push({g + pixel_estimate(next, goal_x, goal_y), next});
            }
        }
    }
    return 0;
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

    Maps()
    {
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
    walls = grid;
    combat_state = 1;
    std::vector<uint8_t> directions(PATH_MAX_STEPS);
    for (const Query& q : queries) {
        int ours = make_path_func(&m.mover, q.from, q.to, directions.data(), 0, blocking);
        int reference = textbook_astar(q.from, q.to);
        if (ours != reference || ours == 0) {
            state.SkipWithError("the searches disagree on a path length");
            return;
        }
    }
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
