// Map view calls that the world model makes; drawing and centring belong to the map view.
#pragma once

namespace drovane {

struct Rect;

// Redraws floor, objects and roofs inside the rectangle when the elevation is the map's current one.
void tile_refresh_rect(Rect* rect, int elevation);
// Redraws the whole map view.
void tile_refresh_display();
// Shows (true) or hides (false) the connected roof around square (x, y) of an elevation.
void tile_fill_roof(int x, int y, int elevation, bool on);
// Centres the view on a tile: flag 1 redraws, flag 2 skips the scroll limits; 0 or -1.
int tile_set_center(int tile, int flags);

} // namespace drovane
