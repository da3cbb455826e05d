// The world map and the town maps.
#pragma once

namespace drovane {

// What the town and world map screens return: the state and the town chosen.
struct WorldMapResult {
    int state;
    int town;
};

// The town the party is in.
extern int our_town;

// The world map's start values, at start-up and at every game reset; 0.
int init_world_map();

WorldMapResult town_map(WorldMapResult request);
WorldMapResult world_map(WorldMapResult request);
void KillWorldWin();
// The town of a map index (0 to 11), -1 for none.
int xlate_mapidx_to_town(int map);
// Puts the party on the world map at a town; -1 for a bad town.
int worldmap_script_jump(int town, int entrance);
// Starts the music of the current map's town.
void PlayCityMapMusic();

} // namespace drovane
