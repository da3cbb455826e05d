// The map view: where it is centred, how far it may scroll, and the redraw of its floor, objects and
// roofs into the view's buffer.
#pragma once

namespace drovane {

struct Rect;

using TileBlitFunc = void (*)(Rect* rect);

// Square word bits.
constexpr int SQUARE_FLOOR_NOT_DRAWN = 0x1000;
constexpr int SQUARE_ROOF_HIDDEN = 0x10000000;
constexpr int SQUARE_ROOF_FIXED = 0x20000000;

// Stores the grids and the view, builds the geometry tables and the grid images, computes the border
// and centres the view on the middle tile. 0.
int tile_init(int** squares, int squareWidth, int squareLength, int gridWidth, int gridLength, unsigned char* buf,
    int width, int height, int pitch, TileBlitFunc blit);
void tile_reset();
void tile_exit();

// Centres the view on a tile: flag 1 redraws, flag 2 skips the scroll limits; 0 or -1.
int tile_set_center(int tile, int flags);
// Moves the centre along the line to the tile: flag 1 restores the old centre on failure, flag 2 redraws.
int tile_scroll_to(int tile, int flags);
// The tiles of the screen line between two tiles, at most capacity; the count.
int tile_make_line(int from, int to, int* out, int capacity);
void tile_set_border(int unused1, int unused2, int gridWidth, int gridLength);
// The border's open bounds: left, right (mirrored columns), top, bottom (rows).
void tile_get_border(int* left, int* right, int* top, int* bottom);

// Redraws floor, objects and roofs inside the rectangle when the elevation is the map's current one.
void tile_refresh_rect(Rect* rect, int elevation);
// Redraws the whole map view.
void tile_refresh_display();
void tile_disable_refresh();
void tile_enable_refresh();
void tile_toggle_roof(int redraw);
bool tile_roof_visible();
void tile_enable_scroll_blocking();
void tile_disable_scroll_blocking();
bool tile_get_scroll_blocking();
void tile_enable_scroll_limiting();
void tile_disable_scroll_limiting();
bool tile_get_scroll_limiting();

void square_render_floor(Rect* rect, int elevation);
void square_render_roof(Rect* rect, int elevation);
bool square_roof_intersect(int x, int y, int elevation);
// Shows (true) or hides (false) the connected roof around square (x, y) of an elevation.
void tile_fill_roof(int x, int y, int elevation, bool on);

void grid_on();
void grid_off();
void grid_toggle();
bool get_grid_flag();
void grid_render(Rect* rect, int elevation);
void draw_grid(int tile, int elevation, Rect* clip);
int grid_draw(int tile, int elevation);
// Draws one floor art at a screen point, lit like a floor square of the map's elevation.
void floor_draw(int fid, int x, int y, Rect* clip);

// Test seam: stand-ins for centring, redrawing and roof filling, for the tests of the object lists and
// light that call them (null members, or a null table, restore the real ones).
struct TileTestHooks {
    int (*set_center)(int tile, int flags);
    void (*refresh_display)();
    void (*fill_roof)(int x, int y, int elevation, bool on);
};
void tile_set_test_hooks(const TileTestHooks* hooks);

} // namespace drovane
