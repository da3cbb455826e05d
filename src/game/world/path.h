// Path finding: hexagon routes for moving objects (an A* search whose estimate is measured in screen
// pixels) and straight pixel lines between tile centres for projectiles and straight moves.
#pragma once

#include <cstdint>

namespace drovane {

struct Object;

// Decides which object blocks a tile for a mover (obj_blocking_at by default).
using PathBlockingFunc = Object* (*)(Object* mover, int tile, int elevation);

// Longest direction path and straight line the callers keep.
constexpr int PATH_MAX_STEPS = 800;
constexpr int STRAIGHT_PATH_MAX_NODES = 200;

// One point of a straight line: its tile and elevation and the pixel offset from that tile's centre.
struct StraightPathNode {
    int tile;
    int elevation;
    int x;
    int y;
};

// The number of steps from `from` to `to` (0: no path, or start equals goal). Directions 0 to 5 are
// written from the start, at most 800 of them; the result is then at most 800. With check_goal set, a
// blocker on the goal gives 0. Not reentrant: the search state is shared.
int make_path(Object* mover, int from, int to, uint8_t* directions, int check_goal);
int make_path_func(Object* mover, int from, int to, uint8_t* directions, int check_goal, PathBlockingFunc blocking);

// dx + dy - min(dx, dy) / 2.
int idist(int x1, int y1, int x2, int y2);
// idist of the two tiles' screen points.
int EST(int tile1, int tile2);

// Nodes of the pixel line from tile centre to tile centre, one every `spacing` points; 0 on failure
// (more than 200 nodes, or a blocker on the start tile). nodes may be null. With a blocker pointer the
// line stops at the first blocker other than *blocker (at spacing 32 objects marked shoot-through are
// passed) and leaves it in *blocker, or null when the line reached its end.
int make_straight_path(Object* mover, int from, int to, StraightPathNode* nodes, Object** blocker, int spacing);
int make_straight_path_func(Object* mover, int from, int to, StraightPathNode* nodes, Object** blocker, int spacing,
    PathBlockingFunc blocking);

} // namespace drovane
