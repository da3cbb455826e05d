// Map view calls that the world model makes; drawing and centring belong to the map view.
#include "game/tile_refresh.h"

#include "game/tile.h"

namespace drovane {

// These bodies are weak until the map view lands, so tests can stand in for them and count calls.

// pending: draws floor, objects, floating texts and roofs of the rectangle into the view and the screen.
__attribute__((weak)) void tile_refresh_rect(Rect* /*rect*/, int /*elevation*/)
{
}

// pending: redraws the whole map view window.
__attribute__((weak)) void tile_refresh_display()
{
}

// pending: walks the roof squares joined to (x, y) and sets or clears their hidden bit.
__attribute__((weak)) void tile_fill_roof(int /*x*/, int /*y*/, int /*elevation*/, bool /*on*/)
{
}

// pending: applies the scroll limits and blockers, keeps the view's own size and redraws with flag 1;
// until then the reference is set for the default 640 x 380 view.
__attribute__((weak)) int tile_set_center(int tile, int /*flags*/)
{
    return tile_set_reference(tile, 640, 380);
}

} // namespace drovane
