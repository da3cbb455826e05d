// The world map and the town maps.
#pragma once

#include "game/screens/worldmap_data.h"
#include "game/screens/worldmap_travel.h"

namespace drovane {

// What the town and world map screens return: the state and the town chosen.
struct WorldMapResult {
    int state;
    int town;
};

WorldMapResult town_map(WorldMapResult request);
WorldMapResult world_map(WorldMapResult request);
void KillWorldWin();

// Disables the twelve town buttons and the town map button when they exist.
void wmap_disable_buttons();
// Fills the world map window with black and shows it, when the window exists.
void wmap_blank_window();
// A text of "worldmap.msg" while a world or town map screen holds it, else null.
const char* wmap_message(int number);

// Loads a map for the world map: the crater maps of destroyed towns in place of theirs, global variable 32
// set to the entrance code before the map's scripts start, the town's music and the player shown. 0 or -1.
int LoadTownMap(const char* name, int code);

} // namespace drovane
