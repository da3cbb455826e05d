// The world map and the town maps; weak until they land.
#include "game/worldmap.h"

namespace drovane {

int our_town = 0;

// pending: runs the town map screen until a choice is made.
__attribute__((weak)) WorldMapResult town_map(WorldMapResult request)
{
    return WorldMapResult{-1, request.town};
}

// pending: runs the world map screen until the party enters a map.
__attribute__((weak)) WorldMapResult world_map(WorldMapResult request)
{
    return request;
}

// pending: closes the world map window.
__attribute__((weak)) void KillWorldWin()
{
}

// pending: looks the town up in the map table.
__attribute__((weak)) int xlate_mapidx_to_town(int /*map*/)
{
    return -1;
}

// pending: moves the party marker to the town.
__attribute__((weak)) int worldmap_script_jump(int town, int /*entrance*/)
{
    return town < 0 ? -1 : 0;
}

// pending: plays the current town's music.
__attribute__((weak)) void PlayCityMapMusic()
{
}

} // namespace drovane
