// Map view redraws that the world model asks for; the drawing itself belongs to the map view.
#include "game/tile_refresh.h"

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

// pending: flood-fills the roof squares joined to (x, y) and sets or clears their hidden bit.
__attribute__((weak)) void tile_fill_roof(int /*x*/, int /*y*/, int /*elevation*/, bool /*on*/)
{
}

} // namespace drovane
