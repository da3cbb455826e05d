// The current map: its header, square grids, elevation and pending transition.
#include "game/map.h"

namespace drovane {

namespace {

int square_grids[3][MAP_SQUARES];

} // namespace

MapHeader map_data;
int map_elevation = 0;
int* square[3] = {square_grids[0], square_grids[1], square_grids[2]};

// These two are weak until the map module lands, so tests can stand in for them.

// pending: records the transition in map_state (map 0 as -2) and in combat sets the quit request 1.
__attribute__((weak)) int map_leave_map(MapTransition* transition)
{
    return transition == nullptr ? -1 : 0;
}

// pending: also clears the player's animations, stands the player and runs the map update scripts.
__attribute__((weak)) int map_set_elevation(int elevation)
{
    if (elevation < 0 || elevation > 2) {
        return -1;
    }
    map_elevation = elevation;
    return 0;
}

} // namespace drovane
