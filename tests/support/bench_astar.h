// A textbook A* over the hex grid, the fair reference of the path finder's benchmarks: g-costs for every
// tile, a closed flag, and a binary heap of open tiles ordered by g + the pixel distance to the goal, over
// the six neighbours with every step costing 50 (as in combat), so it finds shortest paths. The arrays carry
// the number of the search that wrote them, so a search clears and allocates nothing.
#pragma once

#include <algorithm>
#include <climits>
#include <functional>
#include <utility>
#include <vector>

#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/tile.h"

namespace drovane::test {

// The length in steps of a shortest path from one tile to another on elevation 0, 0 when there is none or
// they are the same; blocked(tile) tells whether a tile other than the goal stops the way.
template <typename Blocked>
int textbook_astar(int from, int to, Blocked blocked)
{
    struct State {
        std::vector<int> cost = std::vector<int>(OBJ_GRID_TILES, 0);
        std::vector<unsigned> cost_stamp = std::vector<unsigned>(OBJ_GRID_TILES, 0);
        std::vector<unsigned> closed_stamp = std::vector<unsigned>(OBJ_GRID_TILES, 0);
        std::vector<std::pair<int, int>> heap;
        unsigned search = 0;
        State() { heap.reserve(4 * OBJ_GRID_TILES); }
    };
    static State a;
    if (from == to) {
        return 0;
    }
    a.search++;
    a.heap.clear();
    auto cost_of = [&](int tile) { return a.cost_stamp[tile] == a.search ? a.cost[tile] : INT_MAX; };
    int goal_x = 0;
    int goal_y = 0;
    tile_coord(to, &goal_x, &goal_y, 0);
    auto estimate = [&](int tile) {
        int x = 0;
        int y = 0;
        tile_coord(tile, &x, &y, 0);
        return idist(x, y, goal_x, goal_y);
    };
    auto push = [&](int sum, int tile) {
        a.heap.push_back({sum, tile});
        std::push_heap(a.heap.begin(), a.heap.end(), std::greater<>());
    };
    a.cost[from] = 0;
    a.cost_stamp[from] = a.search;
    push(estimate(from), from);
    while (!a.heap.empty()) {
        std::pop_heap(a.heap.begin(), a.heap.end(), std::greater<>());
        int tile = a.heap.back().second;
        a.heap.pop_back();
        if (a.closed_stamp[tile] == a.search) {
            continue;
        }
        if (tile == to) {
            return a.cost[tile] / 50;
        }
        a.closed_stamp[tile] = a.search;
        for (int direction = 0; direction < 6; direction++) {
            int next = tile_num_in_direction(tile, direction, 1);
            if (next < 0 || next >= OBJ_GRID_TILES || a.closed_stamp[next] == a.search
                || (next != to && blocked(next))) {
                continue;
            }
            int g = a.cost[tile] + 50;
            if (g < cost_of(next)) {
                a.cost[next] = g;
                a.cost_stamp[next] = a.search;
                push(g + estimate(next), next);
            }
        }
    }
    return 0;
}

} // namespace drovane::test
