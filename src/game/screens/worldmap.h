// The world map and the town maps.
#pragma once

#include <cstdint>

#include "game/screens/worldmap_data.h"
#include "game/screens/worldmap_travel.h"

namespace drovane {

// How the game loop, the world map and the town map hand control to one another. States: -1 error or
// nothing chosen, 0 travel, 1 stay, 2 enter entrance `entrance` of town `town`, 3 open the world map.
struct WorldMapContext {
    int16_t state;
    int16_t town;
    int16_t entrance;
};

// The world map screen; it ends by loading the map the party reaches. 0, or -1 when the map could not be
// saved (the game then quits), the screen could not open or the map failed to load.
int world_map(WorldMapContext ctx);
// The town map of ctx.town: the entrance chosen, the world map, or nothing.
WorldMapContext town_map(WorldMapContext ctx);
// Deletes the world map window and its buttons when they exist.
void KillWorldWin();
// The date and time on the world map window.
void DrawMapTime(int townMap);
// The fog over the view of origin (vx, vy) in a 640-pixel-wide window buffer.
void block_map(int vx, int vy, unsigned char* buffer);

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
