// Map view redraws that the world model asks for; the drawing itself belongs to the map view.
#pragma once

namespace drovane {

struct Rect;

// Redraws floor, objects and roofs inside the rectangle of elevation `elevation` and copies them to the screen.
void tile_refresh_rect(Rect* rect, int elevation);
// Redraws the whole map view.
void tile_refresh_display();
// Shows (on) or hides the roof of the square (column, row) of an elevation and the roofs joined to it.
void tile_fill_roof(int x, int y, int elevation, bool on);

} // namespace drovane
