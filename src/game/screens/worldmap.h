// The world map and the town maps.
#pragma once

#include "game/screens/worldmap_data.h"

namespace drovane {

// What the town and world map screens return: the state and the town chosen.
struct WorldMapResult {
    int state;
    int town;
};

WorldMapResult town_map(WorldMapResult request);
WorldMapResult world_map(WorldMapResult request);
void KillWorldWin();
// Puts the party on the world map at a town; -1 for a bad town.
int worldmap_script_jump(int town, int entrance);

} // namespace drovane
