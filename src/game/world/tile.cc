// Hex and square grid geometry against the view reference.
#include "game/world/tile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace drovane {

int grid_width = 200;
int grid_length = 200;
int grid_size = 40000;
int square_width = 100;
int square_length = 100;
int square_size = 10000;

// The view reference, written together by tile_set_reference. Both the grid-to-pixel and the
// pixel-to-grid conversions read it, so changing one value alone would stop them being inverses of
// each other.
int tile_center_tile = 0;
int tile_x = 0;
int tile_y = 0;
int tile_offx = 0;
int tile_offy = 0;
int square_x = 0;
int square_y = 0;
int square_offx = 0;
int square_offy = 0;

// Tile number steps by column parity, then direction. Odd and even columns sit half a row apart,
// so the same direction needs a different step: direction 1 is +199 from an even column but -1
// from an odd one at width 200.
int dir_tile[2][6] = { { -1, 199, 200, 201, 1, -200 }, { -201, -1, 200, 1, -199, -200 } };
unsigned char tile_mask[12 * 32];

namespace {

// Distance reported for a tile off the grid: farther than anything on it.
constexpr int TILE_DIST_OFF_GRID = 9999;
// A ray never needs more pixels than this to cross the whole grid.
constexpr int TILE_RAY_MAX_PIXELS = 100000;

// Rounds towards minus infinity, where plain division rounds towards zero. Points left of or above
// the reference depend on it: floor_div(-1, 12) is -1, while -1 / 12 would put that pixel in band
// 0.
int floor_div(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        q--;
    return q;
}

// Expects a tile on the grid; a number outside it can still match a column test.
bool tile_on_ring(int tile)
{
    int row = tile / grid_width;
    int column = tile % grid_width;
    return row == 0 || row == grid_length - 1 || column == 0 || column == grid_width - 1;
}

int tile_parity(int tile)
{
    return (tile % grid_width) & 1;
}

// The direction from one box corner to another, as the bearing of the line between them.
int tile_dir_from_points(int x1, int y1, int x2, int y2)
{
    int dx = x2 - x1;
    int dy = y2 - y1;
    // Vertical lines skip the bearing: straight down would give 180 / 60 = 3, but 2 is wanted. Two
    // equal points also end up here and answer 2.
    if (dx == 0)
        return dy < 0 ? 0 : 2;
    int theta = static_cast<int>(std::atan2(static_cast<double>(-dy), static_cast<double>(dx)) * 180.0 / M_PI);
    int bearing = 90 - theta;
    // Brings bearings of the upper left quarter into 0-359: for dx -16, dy -12 theta is 143, 90 -
    // 143 is negative, so 450 - 143 = 307 and the direction is 5.
    if (bearing < 0)
        bearing = 450 - theta;
    int direction = bearing / 60;
    return direction > 5 ? 5 : direction;
}

} // namespace

bool tile_on_grid(int tile)
{
    return tile >= 0 && tile < grid_size;
}

// Must run before tile_num, which reads the mask filled here, and before tile_set_reference, which
// splits tiles by the new grid width.
void tile_geometry_init(int square_w, int square_l, int grid_w, int grid_l)
{
    square_width = square_w;
    square_length = square_l;
    square_size = square_w * square_l;
    grid_width = grid_w;
    grid_length = grid_l;
    grid_size = grid_w * grid_l;

    const int even[6] = { -1, grid_w - 1, grid_w, grid_w + 1, 1, -grid_w };
    const int odd[6] = { -grid_w - 1, -1, grid_w, 1, 1 - grid_w, -grid_w };
    std::memcpy(dir_tile[0], even, sizeof(even));
    std::memcpy(dir_tile[1], odd, sizeof(odd));

    // Rows 0-3 split off the corners that belong to the hexes above; the 1s end and the 2s begin
    // closer to the middle on each row up.
    static const int left_end[4] = { 16, 12, 8, 4 };
    static const int right_start[4] = { 17, 21, 25, 29 };
    std::memset(tile_mask, 0, sizeof(tile_mask));
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 32; column++) {
            unsigned char value = 0;
            if (column < left_end[row])
                value = 1;
            else if (column >= right_start[row])
                value = 2;
            tile_mask[row * 32 + column] = value;
        }
    }
}

int tile_set_reference(int tile, int view_width, int view_height)
{
    if (!tile_on_grid(tile))
        return -1;
    // Columns count from right to left on screen, so the geometry works with the mirrored column,
    // which grows to the right.
    int mirrored = grid_width - 1 - tile % grid_width;
    tile_center_tile = tile;
    tile_y = tile / grid_width;
    tile_x = mirrored & ~1;
    tile_offx = (view_width - 32) / 2;
    tile_offy = (view_height - 16) / 2;
    // tile_x is kept even because columns are laid out in pairs. For an odd mirrored column the
    // origin moves one hex left, so the reference tile itself, at j = 1, still lands in the middle
    // of the view.
    if (mirrored & 1)
        tile_offx -= 32;
    square_x = tile_x / 2;
    square_y = tile_y / 2;
    // A square covers two hex rows. On an odd row square_y has rounded down, so the square origin
    // goes back one more hex row: 16 pixels left and 12 up.
    if ((tile_y & 1) == 0) {
        square_offx = tile_offx - 16;
        square_offy = tile_offy - 2;
    } else {
        square_offx = tile_offx - 32;
        square_offy = tile_offy - 14;
    }
    return 0;
}

namespace {

// The screen point of any tile number, the virtual rows above and below the grid included.
void tile_coord_unchecked(int tile, int* x, int* y)
{
    int row = floor_div(tile, grid_width);
    int column = tile - row * grid_width;
    int j = (grid_width - 1 - column) - tile_x;
    int i = row - tile_y;
    // A pair of columns moves 48 right and 12 up, the second column of a pair only 32 right. For j
    // = -1, half is -1 and one column remains: -48 + 32 = 16 left and 12 down.
    int half = floor_div(j, 2);
    *x = tile_offx + 48 * half + 32 * (j - 2 * half) + 16 * i;
    *y = tile_offy - 12 * half + 12 * i;
}

} // namespace

int tile_coord(int tile, int* x, int* y, int elevation)
{
    (void)elevation;
    if (!tile_on_grid(tile))
        return -1;
    tile_coord_unchecked(tile, x, y);
    return 0;
}

// Inverse of tile_coord: finds the 32-pixel cell by division, then lets the mask correct its upper
// corners. With ignore_bounds a column off the grid runs into the neighbouring row's numbers: row
// 5, column -1 is 999 at width 200.
int tile_num(int x, int y, int elevation, bool ignore_bounds)
{
    (void)elevation;
    int dy = y - tile_offy;
    int band = floor_div(dy, 12);
    int dx = x - tile_offx - 16 * band;
    int pair = floor_div(dx, 64);
    int rest = dx - 64 * pair;
    // Each pair to the right also rises one band, which is added back here. The point 64 right of
    // and 4 above the origin has band -1, dx 80, pair 1 and rest 16, so the row stays tile_y and
    // the column moves by two.
    int row = tile_y + band + pair;
    int mirrored = tile_x + 2 * pair;
    if (rest >= 32) {
        mirrored++;
        rest -= 32;
    }
    switch (tile_mask[(dy - 12 * band) * 32 + rest]) {
    case 1:
        row--;
        break;
    case 2:
        mirrored++;
        // The hex to the upper right is a row up only when stepping from an even mirrored column
        // to an odd one; from odd to even the row number stays.
        if (mirrored & 1)
            row--;
        break;
    }
    int column = grid_width - 1 - mirrored;
    if (!ignore_bounds && (column < 0 || column >= grid_width || row < 0 || row >= grid_length))
        return -1;
    return row * grid_width + column;
}

int square_coord(int square, int* x, int* y, int elevation)
{
    (void)elevation;
    if (square < 0 || square >= square_size)
        return -1;
    int j = (square_width - 1 - square % square_width) - square_x;
    int i = square / square_width - square_y;
    *x = square_offx + 48 * j + 32 * i;
    *y = square_offy - 12 * j + 24 * i;
    return 0;
}

int square_coord_roof(int square, int* x, int* y, int elevation)
{
    if (square_coord(square, x, y, elevation) == -1)
        return -1;
    *y -= 96;
    return 0;
}

namespace {

// Solves the square_coord equations for column and row without a bounds check. With a = 48j + 32i
// and b = -48j + 96i, 3a - b leaves 192j and a + b leaves 128i.
void square_xy_with(int x, int y, int b_bias, int* column, int* row)
{
    int a = x - square_offx;
    int b = 4 * (y - square_offy) + b_bias;
    int mirrored = floor_div(3 * a - b, 192) + square_x;
    *row = floor_div(a + b, 128) + square_y;
    *column = square_width - 1 - mirrored;
}

int square_num_with(int x, int y, int b_bias)
{
    int column;
    int row;
    square_xy_with(x, y, b_bias, &column, &row);
    if (column < 0 || column >= square_width || row < 0 || row >= square_length)
        return -1;
    return row * square_width + column;
}

} // namespace

int square_num(int x, int y, int elevation)
{
    (void)elevation;
    return square_num_with(x, y, -48);
}

int square_num_roof(int x, int y, int elevation)
{
    (void)elevation;
    // Roofs are drawn 96 pixels higher, and b counts quarter pixels: -48 + 4 * 96 = 336.
    return square_num_with(x, y, 336);
}

// Unlike square_num, the column and row may lie off the grid; callers have to check them.
int square_xy(int x, int y, int elevation, int* column, int* row)
{
    (void)elevation;
    square_xy_with(x, y, -48, column, row);
    return *column;
}

int square_xy_roof(int x, int y, int elevation, int* column, int* row)
{
    (void)elevation;
    square_xy_with(x, y, 336, column, row);
    return *column;
}

// Answers 0 when either tile is off the grid, which can't be told from a real direction 0, and 2
// when both are the same tile.
int tile_dir(int a, int b)
{
    int x1, y1, x2, y2;
    if (tile_coord(a, &x1, &y1, 0) == -1 || tile_coord(b, &x2, &y2, 0) == -1)
        return 0;
    return tile_dir_from_points(x1, y1, x2, y2);
}

int tile_dist(int a, int b)
{
    if (a == b)
        return 0;
    if (!tile_on_grid(a) || !tile_on_grid(b))
        return TILE_DIST_OFF_GRID;
    // The walk towards b by bearing takes a shortest hex route, so its step count is the hex
    // distance: columns are one axis, and each column's rows shift down by half the column.
    int column_a = a % grid_width;
    int column_b = b % grid_width;
    // From 20100 to 20299 at width 200: dq = 100 - 99 = 1, dr = (100 - 50) - (101 - 50) = -1, and
    // (1 + 1 + 0) / 2 = 1 step.
    int dq = column_a - column_b;
    int dr = (a / grid_width - (column_a + 1) / 2) - (b / grid_width - (column_b + 1) / 2);
    return (std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2;
}

bool tile_in_front_of(int a, int b)
{
    int x1, y1, x2, y2;
    if (tile_coord(a, &x1, &y1, 0) == -1 || tile_coord(b, &x2, &y2, 0) == -1)
        return false;
    int dx = x2 - x1;
    int dy = y2 - y1;
    // The dividing line runs along the column pairs, 48 right for 12 up. Tiles exactly on it count
    // as in front, a tile against itself included.
    return -4 * dy >= dx;
}

bool tile_to_right_of(int a, int b)
{
    int x1, y1, x2, y2;
    if (tile_coord(a, &x1, &y1, 0) == -1 || tile_coord(b, &x2, &y2, 0) == -1)
        return false;
    int dx = x2 - x1;
    int dy = y2 - y1;
    // Here the dividing line follows the hex rows, 16 right for 12 down.
    return 1.3333333333333335 * dy >= static_cast<double>(dx);
}

int tile_num_in_direction(int tile, int direction, int count)
{
    if (direction < 0 || direction > 5)
        return tile;
    for (int step = 0; step < count; step++) {
        // The walk stops at the grid's edge, so a start on the edge returns itself whatever the
        // direction. Without the stop a step could wrap into another row.
        if (tile_on_grid(tile) && tile_on_ring(tile))
            break;
        // Unsigned so a walk that starts far off the grid wraps instead of overflowing.
        tile = static_cast<int>(static_cast<unsigned>(tile) + static_cast<unsigned>(dir_tile[tile_parity(tile)][direction]));
    }
    return tile;
}

// Follows the pixel line from the centre of one tile through the other and returns the count-th
// tile entered. The target only sets the slope; the loop doesn't stop there.
int tile_num_beyond(int from, int to, int count)
{
    if (count <= 0 || from == to)
        return from;
    int x1, y1, x2, y2;
    if (tile_coord(from, &x1, &y1, 0) == -1 || tile_coord(to, &x2, &y2, 0) == -1)
        return from;
    x1 += 16;
    y1 += 8;
    x2 += 16;
    y2 += 8;

    PixelLine line = pixel_line(x1, y1, x2, y2);
    int last = from;
    int counter = 1;
    for (int pixel = 0; pixel < TILE_RAY_MAX_PIXELS; pixel++) {
        int tile = tile_num(line.x, line.y, 0);
        if (tile == -1) {
            // A whole stretch off the grid counts as one tile, so the counter moves only on its
            // first pixel.
            if (last != -1) {
                if (counter == count)
                    return -1;
                counter++;
                last = -1;
            }
        } else if (tile != last) {
            // An edge tile ends the ray early, even with fewer than count tiles crossed.
            if (counter == count || tile_on_ring(tile))
                return tile;
            last = tile;
            counter++;
        }
        pixel_line_step(&line);
    }
    return last;
}

} // namespace drovane
