// The world map and the town maps; pending until they land.
#include "game/screens/worldmap.h"

namespace drovane {

// pending: runs the town map screen until a choice is made.
WorldMapResult town_map(WorldMapResult request)
{
    return WorldMapResult{-1, request.town};
}

// pending: runs the world map screen until the party enters a map.
WorldMapResult world_map(WorldMapResult request)
{
    return request;
}

// pending: closes the world map window.
void KillWorldWin()
{
}

// pending: moves the party marker to the town.
int worldmap_script_jump(int town, int /*entrance*/)
{
    return town < 0 ? -1 : 0;
}

} // namespace drovane
