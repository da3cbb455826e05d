// Hex and square grid geometry: tile and square numbering, directions, and conversions between grid
// positions and points of the map view, all measured against the view reference.
#pragma once

#include <cstdlib>

namespace drovane {

// Grid sizes; the map view's start-up always passes these values.
extern int grid_width;
extern int grid_length;
extern int grid_size;
extern int square_width;
extern int square_length;
extern int square_size;

// View reference, written when the view is centred; every conversion reads it.
extern int tile_center_tile;
extern int tile_x;
extern int tile_y;
extern int tile_offx;
extern int tile_offy;
extern int square_x;
extern int square_y;
extern int square_offx;
extern int square_offy;

// Tile offsets of the six neighbours: [0] for an even column, [1] for an odd one.
extern int dir_tile[2][6];
// For a point of a 32 x 12 band of a hex column: 0 this hex, 1 the hex up-left, 2 the hex up-right.
extern unsigned char tile_mask[12 * 32];

// Whether the tile number lies on the grid.
bool tile_on_grid(int tile);

// Stores the grid sizes and builds dir_tile and tile_mask (the map view's start-up calls it).
void tile_geometry_init(int square_w, int square_l, int grid_w, int grid_l);
// Sets the view reference for a view of the given size centred on the tile; -1 for a tile off the grid.
int tile_set_reference(int tile, int view_width, int view_height);

// The top-left point of the tile's 32 x 16 box; -1 for a tile outside the grid (outputs untouched).
int tile_coord(int tile, int* x, int* y, int elevation);
// The tile under the point; -1 off the grid unless ignore_bounds.
int tile_num(int x, int y, int elevation, bool ignore_bounds = false);
int square_coord(int square, int* x, int* y, int elevation);
int square_coord_roof(int square, int* x, int* y, int elevation);
int square_num(int x, int y, int elevation);
int square_num_roof(int x, int y, int elevation);
// Square column and row under the point, unchecked; returns the column.
int square_xy(int x, int y, int elevation, int* column, int* row);
int square_xy_roof(int x, int y, int elevation, int* column, int* row);

// Hex steps from a to b. Tiles off the grid give -1, so the walk can never go on without end.
int tile_dist(int a, int b);
// Direction 0-5 from a towards b (0 for tiles off the grid).
int tile_dir(int a, int b);
bool tile_in_front_of(int a, int b);
bool tile_to_right_of(int a, int b);
// The tile count steps away; stops on the map's outer ring.
int tile_num_in_direction(int tile, int direction, int count);
// The count-th tile along the ray from one tile through another.
int tile_num_beyond(int from, int to, int count);

// A pixel line walked one point at a time, always along its longer axis.
struct PixelLine {
    int x;
    int y;
    int step_x;
    int step_y;
    bool x_major;
    int major;
    int minor;
    int error;
};

inline PixelLine pixel_line(int x, int y, int end_x, int end_y)
{
    int dx = end_x - x;
    int dy = end_y - y;
    int adx = std::abs(dx);
    int ady = std::abs(dy);
    bool x_major = ady < adx;
    int major = x_major ? adx : ady;
    int minor = x_major ? ady : adx;
    return PixelLine{x, y, dx < 0 ? -1 : 1, dy < 0 ? -1 : 1, x_major, major, minor, 2 * minor - major};
}

// Moves to the line's next point.
inline void pixel_line_step(PixelLine* line)
{
    if (line->error >= 0) {
        if (line->x_major) {
            line->y += line->step_y;
        } else {
            line->x += line->step_x;
        }
        line->error -= 2 * line->major;
    }
    if (line->x_major) {
        line->x += line->step_x;
    } else {
        line->y += line->step_y;
    }
    line->error += 2 * line->minor;
}

} // namespace drovane
