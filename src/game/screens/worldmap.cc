// The world map and the town maps; pending until they land.
#include "game/screens/worldmap.h"

namespace drovane {

int our_town = 0;

// pending: sets every start value of the world map; so far only the town.
int init_world_map()
{
    our_town = 0;
    return 0;
}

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

// pending: looks the town up in the map table.
int xlate_mapidx_to_town(int /*map*/)
{
    return -1;
}

// pending: moves the party marker to the town.
int worldmap_script_jump(int town, int /*entrance*/)
{
    return town < 0 ? -1 : 0;
}

// pending: plays the current town's music.
void PlayCityMapMusic()
{
}

} // namespace drovane
