// The map view: centring, scrolling along a line, and the redraw of floors, objects and roofs.
#include "game/world/tile_refresh.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "game/world/art.h"
#include "game/base/config.h"
#include "game/base/game_config.h"
#include "game/world/light.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/obj_render.h"
#include "game/world/tile.h"
#include "plib/color/color.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/rect.h"

namespace drovane {

namespace {

using TileRefreshFunc = void (*)(Rect* rect, int elevation);

// Declared ahead because the tile_refresh pointer below is initialised with refresh_game.
void refresh_game(Rect* rect, int elevation);
void refresh_mapper(Rect* rect, int elevation);

// One array of square words per elevation, indexed row * square_width + column. Bits 0-11 of a
// word hold the floor art number and bits 16-27 the roof art number, with the SQUARE_ flags in
// between and above.
int** squares = nullptr;
unsigned char* buf = nullptr;
// The view keeps the reference size of the game's view until the map view starts.
int buf_width = 640;
// With buf_width this decides where tile_set_reference puts the centre. tile_init changes both for
// a while to compute the border, so clipping goes by buf_rect instead.
int buf_length = 380;
// Distance in bytes between two rows of buf. Row addresses must use this and not buf_width, since
// the view may be part of a wider buffer.
int buf_full = 640;
// Right and bottom are inclusive, so a width of 640 ends at 639.
Rect buf_rect = {0, 0, 639, 379};
TileBlitFunc blit = nullptr;
TileRefreshFunc tile_refresh = refresh_game;
bool refresh_enabled = true;
bool show_roof = true;
bool show_grid = false;
bool scroll_limiting_on = true;
bool scroll_blocking_on = true;
// Left, right, top and bottom bounds for the centre tile. The bounds themselves are not allowed,
// and they count only once borderInitialized is set.
int tile_border[4];
bool borderInitialized = false;

// Hex images of 32 x 16 pixels, built once by build_grid_images; colour 0 in them is transparent.
unsigned char tile_grid[32 * 16];
unsigned char tile_grid_occupied[32 * 16];
unsigned char tile_grid_blocked[32 * 16];

// A light sample point of a floor. offset is its cell in the 80-wide intensity_map (992 is row 12,
// column 32); even and odd are tile offsets from the anchor tile, chosen by its parity. light is
// refilled for each floor drawn.
struct Vertex {
    int offset;
    int even;
    int odd;
    int light;
};

// The tile offsets are fixed numbers, not derived from grid_width, so a different row length of
// the grid would need different values here.
Vertex verticies[10] = {
    {16, -1, -201, 0},
    {48, -2, -2, 0},
    {960, 0, 0, 0},
    {992, 199, -1, 0},
    {1024, 198, 198, 0},
    {1936, 200, 200, 0},
    {1968, 399, 199, 0},
    {2000, 398, 398, 0},
    {2912, 400, 400, 0},
    {2944, 599, 399, 0},
};

// Indices into verticies. Here the order is bottom left, bottom right, top; in the upside-down
// list it is top left, bottom, top right. floor_draw_art relies on these orders for its light
// steps.
const int rightside_up_triangles[5][3] = {{2, 3, 0}, {3, 4, 1}, {5, 6, 3}, {6, 7, 4}, {8, 9, 6}};
const int upside_down_triangles[5][3] = {{0, 3, 1}, {2, 5, 3}, {3, 6, 4}, {5, 8, 6}, {6, 9, 7}};

// Each row is {cells to skip since the end of the previous span, cells to fill}. From base 16 the
// first span covers cells 15-16; skipping 78 from cell 17 gives 95, which is row 1, column 15.
const int rightside_up_table[13][2] = {
    {-1, 2}, {78, 2}, {76, 6}, {73, 8}, {71, 10}, {68, 14}, {65, 16},
    {63, 18}, {61, 20}, {58, 24}, {55, 26}, {53, 28}, {50, 32},
};
const int upside_down_table[13][2] = {
    {0, 32}, {48, 32}, {49, 30}, {52, 26}, {55, 24}, {57, 22}, {60, 18},
    {63, 16}, {65, 14}, {67, 12}, {70, 8}, {73, 6}, {75, 4},
};

// Map row 2 is art row 0; the spans reach a little past the last art row.
constexpr int INTENSITY_MAP_SIZE = 80 * 52;
// Scratch light levels, 80 cells to a row, overwritten by each unevenly lit floor. Its contents
// mean nothing once that floor is drawn.
int intensity_map[INTENSITY_MAP_SIZE];

// Fills one triangle of intensity_map with a linear light gradient: each of the 13 rows starts
// rowStep further on than the row above, and each cell adds cellStep.
void fill_span_triangle(const int (&table)[13][2], int base, int start, int rowStep, int cellStep)
{
    // Runs on from span to span, because the skips in the table count from the end of the previous
    // span. It must advance by the full count even when part of a span is clipped.
    int position = base;
    for (int row = 0; row < 13; row++) {
        position += table[row][0];
        int value = start + row * rowStep;
        int count = table[row][1];
        // Only the cells inside the map are written; the rest of the span is clipped off before the loop.
        int first = std::max(0, -position);
        int last = std::min(count, INTENSITY_MAP_SIZE - position);
        int* out = intensity_map + position;
        // Starts the level as if the clipped cells had been walked, so that clipping does not
        // shift the gradient.
        int level = value + first * cellStep;
        for (int cell = first; cell < last; cell++) {
            out[cell] = level;
            level += cellStep;
        }
        position += count;
    }
}

// Draws frame 0 of a locked floor art with its top-left at (x, y), clipped to the rectangle.
void floor_draw_art(Art* art, int x, int y, Rect* rect, int elevation)
{
    int width = art_frame_width(art, 0, 0);
    int height = art_frame_length(art, 0, 0);
    unsigned char* pixels = art_frame_data(art, 0, 0);
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    Rect box = {x, y, x + width - 1, y + height - 1};
    // Most squares of the range lie outside the rectangle: they are passed over here, before any call.
    if (box.left > rect->right || box.right < rect->left || box.top > rect->bottom || box.bottom < rect->top) {
        return;
    }
    Rect clipped;
    // The second clip matters for callers such as floor_draw, whose rectangle need not lie inside
    // the view; without it pixels could land outside the buffer.
    if (rect_inside_bound(&box, rect, &clipped) == -1 || rect_inside_bound(&clipped, &buf_rect, &clipped) == -1) {
        return;
    }
    // The tile under the art's left edge, 13 pixels down, is the origin of the ten light samples.
    // A floor whose anchor is off the grid is not drawn at all.
    int anchor = tile_num(x, y + 13, elevation);
    if (anchor == -1) {
        return;
    }
    int ambient = light_get_ambient();
    int parity = anchor & 1;
    for (Vertex& vertex : verticies) {
        int offset = parity == 0 ? vertex.even : vertex.odd;
        // Ambient light is the lower limit of every sample, so a dark tile never makes the floor
        // darker than the surroundings.
        vertex.light = std::max(ambient, light_get_tile(elevation, anchor + offset));
    }
    int sx = clipped.left - x;
    int sy = clipped.top - y;
    int cw = clipped.right - clipped.left + 1;
    int ch = clipped.bottom - clipped.top + 1;
    // With ten equal samples the floor has one light level, so a single lit copy replaces the
    // triangles and the per-pixel lookups.
    bool even = true;
    for (int i = 1; i < 10; i++) {
        if (verticies[i].light != verticies[0].light) {
            even = false;
            break;
        }
    }
    if (even) {
        dark_trans_buf_to_buf(pixels + sy * width + sx, cw, ch, width, buf, clipped.left, clipped.top, buf_full,
            verticies[0].light);
        return;
    }
    // The row step comes from the left edge, the cell step from the bottom edge. With c = 65536, a
    // = 39536 and b = 45936 the steps are -2000 per row and 200 per cell, so the last row starts
    // at 65536 - 24000 = 41536.
    for (const auto& t : rightside_up_triangles) {
        const Vertex& a = verticies[t[0]];
        const Vertex& b = verticies[t[1]];
        const Vertex& c = verticies[t[2]];
        fill_span_triangle(rightside_up_table, c.offset, c.light, (a.light - c.light) / 13, (b.light - a.light) / 32);
    }
    // Here the gradient starts at the top left corner and the cell step comes from the top edge.
    // These triangles are filled second, so their values stand in cells that both kinds cover.
    for (const auto& t : upside_down_triangles) {
        const Vertex& a = verticies[t[0]];
        const Vertex& b = verticies[t[1]];
        const Vertex& c = verticies[t[2]];
        fill_span_triangle(upside_down_table, a.offset, a.light, (b.light - a.light) / 13, (c.light - a.light) / 32);
    }
    obj_render_observe_copy(pixels + sy * width + sx, cw, ch, width, clipped.left, clipped.top);
    // Both ways of drawing use the same map and leave pixels of colour 0 alone; this one looks up
    // each pixel here, the other hands whole rows to obj_render_dark_by_levels.
    if (obj_render_plain_light()) {
        for (int py = sy; py < sy + ch; py++) {
            // Points at the screen column of art column 0, so px indexes source and target alike.
            // With x = -10, sx is 10 and the first write lands in screen column 0.
            unsigned char* dst = buf + (y + py) * buf_full + x;
            const unsigned char* src = pixels + py * width;
            for (int px = sx; px < sx + cw; px++) {
                unsigned char pixel = src[px];
                if (pixel == 0) {
                    continue;
                }
                int cell = (py + 2) * 80 + px;
                // The shift turns a light level into a column of the colour table: 65536 >> 9 is
                // 128, the same middle level used past the map. Art row 49 is the last inside it,
                // as (50 + 2) * 80 is already 4160. The clamp keeps the index within 0-255.
                int level = cell < INTENSITY_MAP_SIZE ? intensity_map[cell] >> 9 : 128;
                dst[px] = intensityColorTable[pixel][std::clamp(level, 0, 255)];
            }
        }
        return;
    }
    for (int py = sy; py < sy + ch; py++) {
        unsigned char* dst = buf + (y + py) * buf_full + x;
        const unsigned char* src = pixels + py * width;
        int first = (py + 2) * 80 + sx;
        // Cells past the map take the middle level: those rows (of art taller than a floor) go pixel by pixel.
        if (first + cw <= INTENSITY_MAP_SIZE) {
            obj_render_dark_by_levels(src + sx, dst + sx, intensity_map + first, cw);
            continue;
        }
        for (int px = sx; px < sx + cw; px++) {
            unsigned char pixel = src[px];
            int cell = (py + 2) * 80 + px;
            if (pixel != 0) {
                int level = cell < INTENSITY_MAP_SIZE ? intensity_map[cell] >> 9 : 128;
                dst[px] = intensityColorTable[pixel][std::clamp(level, 0, 255)];
            }
        }
    }
}

// The square rows and columns whose art may meet the rectangle, kept on the grid. The corners give the squares
// whose own areas meet it, but a square's art box (80 x 36) also covers edges of its neighbours' areas: every
// pixel of the box lies in the area of a square at most one row and one column away. So one more row and
// column are visited on each side, else a redraw of a part of the view leaves out art that the redraw of the
// whole puts there; the art's box test passes over the squares that do not reach the rectangle.
bool square_range(Rect* rect, int elevation, bool roof, int* firstRow, int* lastRow, int* firstColumn, int* lastColumn)
{
    // Roof and floor squares are found by different conversions, and both return unchecked
    // positions, hence the clamping below.
    auto at = roof ? square_xy_roof : square_xy;
    int column;
    int row;
    at(rect->left, rect->top, elevation, &column, &row);
    *firstRow = std::max(row - 1, 0);
    // Rows grow towards the lower right and columns towards the lower left. So the top-left and
    // bottom-right corners bound the rows, while the top-right and bottom-left corners bound the
    // columns.
    at(rect->right, rect->bottom, elevation, &column, &row);
    *lastRow = std::min(row + 1, square_length - 1);
    at(rect->right, rect->top, elevation, &column, &row);
    *firstColumn = std::clamp(column - 1, 0, square_width - 1);
    at(rect->left, rect->bottom, elevation, &column, &row);
    *lastColumn = std::min(column + 1, square_width - 1);
    // False means that nothing is to be drawn. For a rectangle above the grid with corner rows -9
    // and -5, the first row becomes 0 and the last -4, so the range is empty.
    return *lastRow >= *firstRow && *lastColumn >= *firstColumn;
}

// Paints back to front: cleared background, floor, optional grid, objects below the roof, roof,
// then what goes over it. Changing this order changes what covers what.
void refresh_common(Rect* rect, int elevation, bool grid)
{
    if (buf == nullptr) {
        return;
    }
    Rect clipped;
    if (rect_inside_bound(rect, &buf_rect, &clipped) == -1) {
        return;
    }
    for (int y = clipped.top; y <= clipped.bottom; y++) {
        // Drawing skips pixels of colour 0 and squares without a drawn floor, so without clearing
        // the old picture would show through there.
        std::memset(buf + y * buf_full + clipped.left, 0, clipped.right - clipped.left + 1);
    }
    // Must be paired with obj_render_light_rows_end; the painting between the two calls has no
    // early return, which keeps them matched.
    obj_render_light_rows_begin();
    square_render_floor(&clipped, elevation);
    if (grid) {
        grid_render(&clipped, elevation);
    }
    obj_render_pre_roof(&clipped, elevation);
    if (show_roof) {
        square_render_roof(&clipped, elevation);
    }
    obj_render_post_roof(&clipped, elevation);
    obj_render_light_rows_end();
    if (blit != nullptr) {
        // The blit comes last and gets the clipped rectangle, so only finished pixels inside the
        // view are passed on.
        blit(&clipped);
    }
}

// Leaves the grid out whatever show_grid says; only the mapper's redraw follows that flag.
void refresh_game(Rect* rect, int elevation)
{
    refresh_common(rect, elevation, false);
}

void refresh_mapper(Rect* rect, int elevation)
{
    refresh_common(rect, elevation, show_grid);
}

// Whether the view may be centred on the tile: limiting, blocking (when asked) and the border.
bool tile_center_allowed(int tile, bool limits)
{
    if (!tile_on_grid(tile)) {
        return false;
    }
    if (limits) {
        // Distance limiting needs a player object that stands on a tile; otherwise this test is
        // passed over.
        if (scroll_limiting_on && obj_dude != nullptr && obj_dude->tile != -1) {
            int nx;
            int ny;
            int px;
            int py;
            tile_coord(tile, &nx, &ny, map_elevation);
            tile_coord(obj_dude->tile, &px, &py, map_elevation);
            // The current centre's screen position. tile_coord measures against the same
            // reference, so the three points can be compared directly.
            int cx = tile_offx;
            int cy = tile_offy;
            // Only a move that takes the centre further from the player on some axis can be
            // refused. With the player at x = 900 and the centre at 300, a step to 316 passes this
            // test although 584 is over 479, because it closes in; a step to 284 is refused.
            if (std::abs(px - cx) < std::abs(px - nx) || std::abs(py - cy) < std::abs(py - ny)) {
                if (std::abs(px - nx) > 479 || std::abs(py - ny) > 399) {
                    return false;
                }
            }
        }
        // A result of 0 from obj_scroll_blocking_at forbids the tile.
        if (scroll_blocking_on && obj_scroll_blocking_at(tile, map_elevation) == 0) {
            return false;
        }
    }
    // The border holds even when the caller skips the limits. Until it has been computed it must
    // not be tested, as its zero bounds would refuse every tile.
    if (borderInitialized) {
        // Columns are mirrored against tile numbers: tile 0 is in column grid_width - 1.
        // tile_border uses the same mirrored columns.
        int column = grid_width - 1 - tile % grid_width;
        int row = tile / grid_width;
        if (column <= tile_border[0] || column >= tile_border[1] || row <= tile_border[2] || row >= tile_border[3]) {
            return false;
        }
    }
    return true;
}

void build_grid_images()
{
    // The six edges of the hex outline as x0, y0, x1, y1. They must close the outline, because the
    // fill below works between its left and right edge.
    const int lines[6][4] = {{16, 0, 31, 4}, {31, 4, 31, 12}, {31, 12, 16, 15}, {0, 12, 16, 15}, {0, 4, 0, 12},
        {16, 0, 0, 4}};
    struct {
        unsigned char* image;
        int rgb;
    } images[3] = {{tile_grid, 0x1084}, {tile_grid_occupied, 0x1F}, {tile_grid_blocked, 0x7C00}};
    for (auto& entry : images) {
        std::memset(entry.image, 0, 32 * 16);
        for (const auto& line : lines) {
            draw_line(entry.image, 32, line[0], line[1], line[2], line[3], colorTable[entry.rgb]);
        }
    }
    // Turns the blocked image from an outline into a solid hex by filling each row between its
    // outermost drawn pixels. In row 8 these are x = 0 and x = 31, so the whole row is filled.
    for (int row = 0; row < 16; row++) {
        unsigned char* line = tile_grid_blocked + row * 32;
        int first = -1;
        int last = -1;
        for (int x = 0; x < 32; x++) {
            if (line[x] != 0) {
                if (first == -1) {
                    first = x;
                }
                last = x;
            }
        }
        if (first != -1) {
            std::memset(line + first, line[first], last - first + 1);
        }
    }
}

// Derives the border from how far the view reaches beyond its centre. It reads the current view
// reference, and right and bottom are mirrored from left and top, so the view should be centred on
// the middle of the grid when this runs.
void compute_border(int gridWidth, int gridLength)
{
    int t1 = tile_num(-320, -240, 0);
    int t2 = tile_num(-320, 620, 0);
    int span = std::abs(gridWidth - 1 - (t2 % gridWidth) - tile_x);
    int left = span + 6;
    int top = std::abs(tile_y - t1 / gridWidth) + 7;
    int right = gridWidth - left - 1;
    int bottom = gridLength - top - 1;
    // Only left is adjusted, after right has been derived from it. On a grid 200 wide, a span of
    // 40 gives left 46 and right 153, and left becomes 47; a span of 41 gives left 47 and right
    // 152, and left becomes 46.
    if (left % 2 == 0) {
        left = span + 7;
    }
    if (right % 2 == 0) {
        left -= 1;
    }
    tile_border[0] = left;
    tile_border[1] = right;
    tile_border[2] = top;
    tile_border[3] = bottom;
    borderInitialized = true;
}

// Flood fill over the four side neighbours. Squares without a roof bound the region in both
// directions; hiding also stops at fixed roofs, whereas showing ignores the fixed flag.
void roof_fill(int x, int y, int elevation, bool on)
{
    // An explicit stack: a roof region can span thousands of squares.
    std::vector<std::pair<int, int>> pending;
    pending.emplace_back(x, y);
    while (!pending.empty()) {
        auto [column, row] = pending.back();
        pending.pop_back();
        // Neighbours are pushed unchecked, so the bounds must be tested here before the word is
        // read.
        if (column < 0 || column >= square_width || row < 0 || row >= square_length) {
            continue;
        }
        int& word = squares[elevation][row * square_width + column];
        // Roof art 1 stands for no roof.
        if (((word >> 16) & 0xFFF) == 1) {
            continue;
        }
        // The flag is changed before the neighbours are pushed, so a square reached again fails
        // its test and is dropped. That is what ends the fill.
        if (on) {
            if ((word & SQUARE_ROOF_HIDDEN) == 0) {
                continue;
            }
            word &= ~SQUARE_ROOF_HIDDEN;
        } else {
            if ((word & (SQUARE_ROOF_HIDDEN | SQUARE_ROOF_FIXED)) != 0) {
                continue;
            }
            word |= SQUARE_ROOF_HIDDEN;
        }
        pending.emplace_back(column, row + 1);
        pending.emplace_back(column, row - 1);
        pending.emplace_back(column + 1, row);
        pending.emplace_back(column - 1, row);
    }
}

} // namespace

int tile_init(int** squareGrids, int squareWidth, int squareLength, int gridWidth, int gridLength, unsigned char* buffer,
    int width, int height, int pitch, TileBlitFunc blitFunc)
{
    squares = squareGrids;
    buf = buffer;
    buf_width = width;
    buf_length = height;
    buf_full = pitch;
    buf_rect = Rect{0, 0, width - 1, height - 1};
    blit = blitFunc;
    show_grid = false;
    // Must precede the grid images, centring and border below, since tile numbering depends on the
    // sizes and tables set here.
    tile_geometry_init(squareWidth, squareLength, gridWidth, gridLength);
    build_grid_images();

    // On a 200 x 200 grid this is 200 * 100 + 100 = 20100.
    int middle = gridWidth * (gridLength / 2) + gridWidth / 2;
    // A border left from an earlier start must not refuse the first centring, which compute_border
    // depends on.
    borderInitialized = false;
    // The border is measured with a fixed 640 x 380 view, so it does not vary with the real view
    // size. That size is put back afterwards and the view centred again, because the reference
    // depends on it.
    buf_width = 640;
    buf_length = 380;
    tile_set_center(middle, 2);
    compute_border(gridWidth, gridLength);
    buf_width = width;
    buf_length = height;
    tile_set_center(middle, 2);

    char* executable = nullptr;
    // A missing setting selects the game's redraw. The comparison ignores case.
    bool mapper = config_get_string(&game_config, "system", "executable", &executable) && executable != nullptr
        && strcasecmp(executable, "mapper") == 0;
    tile_refresh = mapper ? refresh_mapper : refresh_game;
    return 0;
}

void tile_reset()
{
}

void tile_exit()
{
}

void tile_set_border(int /*unused1*/, int /*unused2*/, int gridWidth, int gridLength)
{
    // Uses the view reference as it stands at the time of the call, so the result depends on where
    // the view is centred.
    compute_border(gridWidth, gridLength);
}

// All four values are zero until the border has been computed.
void tile_get_border(int* left, int* right, int* top, int* bottom)
{
    *left = tile_border[0];
    *right = tile_border[1];
    *top = tile_border[2];
    *bottom = tile_border[3];
}

// Only the pointer is kept, so the table must outlive its use.
static const TileTestHooks* test_hooks = nullptr;

void tile_set_test_hooks(const TileTestHooks* hooks)
{
    test_hooks = hooks;
}

int tile_set_center(int tile, int flags)
{
    if (test_hooks != nullptr && test_hooks->set_center != nullptr)
        return test_hooks->set_center(tile, flags);
    // Tested before the reference is touched, so a refused tile leaves the view where it was.
    if (!tile_center_allowed(tile, (flags & 2) == 0)) {
        return -1;
    }
    tile_set_reference(tile, buf_width, buf_length);
    if ((flags & 1) != 0 && refresh_enabled) {
        tile_refresh(&buf_rect, map_elevation);
    }
    return 0;
}

int tile_make_line(int from, int to, int* out, int capacity)
{
    // out needs room for the start tile and for one candidate slot behind it.
    if (capacity < 2) {
        return 0;
    }
    int x0;
    int y0;
    int x1;
    int y1;
    if (tile_coord(from, &x0, &y0, map_elevation) == -1 || tile_coord(to, &x1, &y1, map_elevation) == -1) {
        return 0;
    }
    // Moves from the corner of each 32 x 16 box to its middle, so the line joins the hex centres.
    x0 += 16;
    y0 += 8;
    x1 += 16;
    y1 += 8;
    out[0] = from;
    int count = 1;
    PixelLine line = pixel_line(x0, y0, x1, y1);
    while (line.x_major ? line.x != x1 : line.y != y1) {
        pixel_line_step(&line);
        int tile = tile_num(line.x, line.y, map_elevation);
        // Each point writes its tile into the next free slot, and only advancing count keeps it.
        // The slot after the returned count may therefore have been overwritten.
        out[count] = tile;
        if (tile == to) {
            return count + 1;
        }
        // Skips a repeat of the last tile and a return to the one before it, as happens when the
        // line runs along a hex edge. After 10, 11 neither another 11 nor a 10 is kept.
        if (tile != out[count - 1] && (count < 2 || tile != out[count - 2])) {
            count++;
            if (count == capacity) {
                // A full array cuts the line short, so its last entry need not be the target tile.
                return capacity;
            }
        }
    }
    return count;
}

int tile_scroll_to(int tile, int flags)
{
    if (tile == tile_center_tile) {
        return -1;
    }
    // A scroll covers at most 199 steps; a longer line stops short of the target.
    int line[200];
    int count = tile_make_line(tile_center_tile, tile, line, 200);
    if (count == 0) {
        return -1;
    }
    int start = tile_center_tile;
    int result = 0;
    for (int i = 1; i < count; i++) {
        // Every tile on the way is tested against the reference moved by the steps before it, so a
        // forbidden tile cannot be jumped over.
        if (!tile_center_allowed(line[i], true)) {
            // Without flag 1 the view stays on the last allowed tile and the result is still 0.
            if ((flags & 1) != 0) {
                tile_set_center(start, 0);
                result = -1;
            }
            break;
        }
        tile_set_reference(line[i], buf_width, buf_length);
    }
    // One redraw at the end covers all the steps, also after an early stop.
    if ((flags & 2) != 0 && refresh_enabled) {
        tile_refresh(&buf_rect, map_elevation);
    }
    return result;
}

// Weak so that tests of the object module can stand in for it.
void tile_refresh_rect(Rect* rect, int elevation)
{
    if (refresh_enabled && elevation == map_elevation && rect != nullptr) {
        tile_refresh(rect, elevation);
    }
}

void tile_refresh_display()
{
    if (test_hooks != nullptr && test_hooks->refresh_display != nullptr) {
        test_hooks->refresh_display();
        return;
    }
    if (refresh_enabled) {
        tile_refresh(&buf_rect, map_elevation);
    }
}

void tile_disable_refresh()
{
    // Redraw requests made while this is off are dropped, not queued, and tile_enable_refresh
    // draws nothing itself. The caller must ask for a redraw afterwards.
    refresh_enabled = false;
}

void tile_enable_refresh()
{
    refresh_enabled = true;
}

void tile_toggle_roof(int redraw)
{
    // Hidden roofs also stop counting in square_roof_intersect, with or without a redraw.
    show_roof = !show_roof;
    if (redraw != 0 && refresh_enabled) {
        tile_refresh(&buf_rect, map_elevation);
    }
}

bool tile_roof_visible()
{
    return show_roof;
}

void tile_enable_scroll_blocking()
{
    // Takes effect at the next centring or scroll that asks for the limits; the current view is
    // not tested again. The limiting switch works the same way.
    scroll_blocking_on = true;
}

void tile_disable_scroll_blocking()
{
    scroll_blocking_on = false;
}

bool tile_get_scroll_blocking()
{
    return scroll_blocking_on;
}

void tile_enable_scroll_limiting()
{
    scroll_limiting_on = true;
}

void tile_disable_scroll_limiting()
{
    scroll_limiting_on = false;
}

bool tile_get_scroll_limiting()
{
    return scroll_limiting_on;
}

void square_render_floor(Rect* rect, int elevation)
{
    if (squares == nullptr || buf == nullptr || elevation < 0 || elevation > 2) {
        return;
    }
    int firstRow;
    int lastRow;
    int firstColumn;
    int lastColumn;
    if (!square_range(rect, elevation, false, &firstRow, &lastRow, &firstColumn, &lastColumn)) {
        return;
    }
    if (art_get_disable(OBJ_TYPE_TILE)) {
        return;
    }
    // Neighbouring squares mostly share a floor: its art stays locked until another one is needed.
    int heldFid = -1;
    CacheEntry* held = nullptr;
    Art* art = nullptr;
    for (int row = firstRow; row <= lastRow; row++) {
        for (int column = firstColumn; column <= lastColumn; column++) {
            int index = row * square_width + column;
            int word = squares[elevation][index];
            if ((word & SQUARE_FLOOR_NOT_DRAWN) != 0) {
                continue;
            }
            int fid = art_id(OBJ_TYPE_TILE, word & 0xFFF, 0, 0, 0);
            // A failed lock is remembered too: art stays null and further squares with the same
            // floor are skipped without another try. Only a lock that succeeded is released.
            if (fid != heldFid) {
                if (art != nullptr) {
                    art_ptr_unlock(held);
                }
                heldFid = fid;
                art = art_ptr_lock(fid, &held);
            }
            if (art == nullptr) {
                continue;
            }
            int x;
            int y;
            square_coord(index, &x, &y, elevation);
            floor_draw_art(art, x, y, rect, elevation);
        }
    }
    // The last floor is still locked when the loops end.
    if (art != nullptr) {
        art_ptr_unlock(held);
    }
}

void floor_draw(int fid, int x, int y, Rect* clip)
{
    if (buf == nullptr) {
        return;
    }
    CacheEntry* handle;
    Art* art = art_ptr_lock(fid, &handle);
    if (art == nullptr) {
        return;
    }
    // The art is lit for the map's current elevation, as the caller passes none.
    floor_draw_art(art, x, y, clip, map_elevation);
    art_ptr_unlock(handle);
}

// Roofs are clipped to rect alone, so rect must already lie inside the view, as refresh_common
// makes sure.
void square_render_roof(Rect* rect, int elevation)
{
    if (!show_roof || squares == nullptr || buf == nullptr || elevation < 0 || elevation > 2) {
        return;
    }
    int firstRow;
    int lastRow;
    int firstColumn;
    int lastColumn;
    if (!square_range(rect, elevation, true, &firstRow, &lastRow, &firstColumn, &lastColumn)) {
        return;
    }
    // Roofs take the ambient light only; the light of single tiles does not reach them.
    int light = light_get_ambient();
    for (int row = firstRow; row <= lastRow; row++) {
        for (int column = firstColumn; column <= lastColumn; column++) {
            int index = row * square_width + column;
            int word = squares[elevation][index];
            int roof = (word >> 16) & 0xFFF;
            if ((word & SQUARE_ROOF_HIDDEN) != 0 || roof == 1) {
                continue;
            }
            CacheEntry* handle;
            Art* art = art_ptr_lock(art_id(OBJ_TYPE_TILE, roof, 0, 0, 0), &handle);
            if (art == nullptr) {
                continue;
            }
            int x;
            int y;
            square_coord_roof(index, &x, &y, elevation);
            int width = art_frame_width(art, 0, 0);
            int height = art_frame_length(art, 0, 0);
            unsigned char* pixels = art_frame_data(art, 0, 0);
            Rect box = {x, y, x + width - 1, y + height - 1};
            Rect clipped;
            if (pixels == nullptr || rect_inside_bound(&box, rect, &clipped) == -1) {
                art_ptr_unlock(handle);
                continue;
            }
            CacheEntry* maskHandle = nullptr;
            // The egg's art serves as a mask where it overlaps the roof. Without an egg object the
            // roof is drawn whole; with one whose art cannot be locked, this roof square is
            // skipped.
            Art* mask = obj_egg != nullptr ? art_ptr_lock(obj_egg->fid, &maskHandle) : nullptr;
            if (obj_egg != nullptr && mask == nullptr) {
                art_ptr_unlock(handle);
                continue;
            }
            Rect maskBox = {0, 0, -1, -1};
            Rect overlap;
            bool masked = false;
            if (mask != nullptr) {
                obj_render_box(obj_egg, mask, &maskBox);
                masked = rect_inside_bound(&maskBox, &clipped, &overlap) != -1;
            }
            // Bounds are inclusive, so a strip whose end lies before its start is empty and must
            // not reach the copy as a zero or negative size.
            auto draw_part = [&](int left, int top, int right, int bottom) {
                if (right < left || bottom < top) {
                    return;
                }
                dark_trans_buf_to_buf(pixels + (top - y) * width + (left - x), right - left + 1, bottom - top + 1,
                    width, buf, left, top, buf_full, light);
            };
            if (!masked) {
                draw_part(clipped.left, clipped.top, clipped.right, clipped.bottom);
            } else {
                // Four strips around the overlap. For a roof part of 0-79 by 0-35 and an overlap
                // of 20-59 by 10-25, they are rows 0-9, columns 0-19 and 60-79 of rows 10-25, and
                // rows 26-35. No pixel is drawn twice.
                draw_part(clipped.left, clipped.top, clipped.right, overlap.top - 1);
                draw_part(clipped.left, overlap.top, overlap.left - 1, overlap.bottom);
                draw_part(overlap.right + 1, overlap.top, clipped.right, overlap.bottom);
                draw_part(clipped.left, overlap.bottom + 1, clipped.right, clipped.bottom);
                // Used as the row length of the mask pixels, so the box from obj_render_box must
                // be as wide as the art's frame.
                int maskWidth = maskBox.right - maskBox.left + 1;
                unsigned char* maskPixels = art_frame_data(mask, 0, 0);
                intensity_mask_buf_to_buf(pixels + (overlap.top - y) * width + (overlap.left - x),
                    overlap.right - overlap.left + 1, overlap.bottom - overlap.top + 1, width,
                    buf + overlap.top * buf_full + overlap.left, buf_full,
                    maskPixels + (overlap.top - maskBox.top) * maskWidth + (overlap.left - maskBox.left), maskWidth,
                    light);
            }
            if (maskHandle != nullptr) {
                art_ptr_unlock(maskHandle);
            }
            art_ptr_unlock(handle);
        }
    }
}

bool square_roof_intersect(int x, int y, int elevation)
{
    if (!show_roof || squares == nullptr || elevation < 0 || elevation > 2) {
        return false;
    }
    int column;
    int row;
    square_xy_roof(x, y, elevation, &column, &row);
    // square_xy_roof does not check its result, so points beyond the grid are turned away before
    // the word is read.
    if (column < 0 || column >= square_width || row < 0 || row >= square_length) {
        return false;
    }
    int index = row * square_width + column;
    int word = squares[elevation][index];
    int roof = (word >> 16) & 0xFFF;
    if (roof == 1 || (word & SQUARE_ROOF_HIDDEN) != 0) {
        return false;
    }
    CacheEntry* handle;
    Art* art = art_ptr_lock(art_id(OBJ_TYPE_TILE, roof, 0, 0, 0), &handle);
    if (art == nullptr) {
        return false;
    }
    int rx;
    int ry;
    square_coord_roof(index, &rx, &ry, elevation);
    int width = art_frame_width(art, 0, 0);
    int height = art_frame_length(art, 0, 0);
    unsigned char* pixels = art_frame_data(art, 0, 0);
    // A hit needs a pixel other than colour 0, so transparent parts of the roof do not count. The
    // box tests come first to keep the index within the art.
    bool hit = pixels != nullptr && x >= rx && x < rx + width && y >= ry && y < ry + height
        && pixels[(y - ry) * width + (x - rx)] != 0;
    // The pixels belong to the locked art, so the hit is worked out before the unlock.
    art_ptr_unlock(handle);
    return hit;
}

void tile_fill_roof(int x, int y, int elevation, bool on)
{
    if (test_hooks != nullptr && test_hooks->fill_roof != nullptr) {
        test_hooks->fill_roof(x, y, elevation, on);
        return;
    }
    if (squares == nullptr || elevation < 0 || elevation > 2) {
        return;
    }
    roof_fill(x, y, elevation, on);
}

void grid_on()
{
    show_grid = true;
}

void grid_off()
{
    show_grid = false;
}

void grid_toggle()
{
    show_grid = !show_grid;
}

bool get_grid_flag()
{
    return show_grid;
}

void draw_grid(int tile, int elevation, Rect* clip)
{
    if (buf == nullptr) {
        return;
    }
    int x;
    int y;
    if (tile_coord(tile, &x, &y, elevation) == -1) {
        return;
    }
    Rect box = {x, y, x + 31, y + 15};
    Rect clipped;
    if (rect_inside_bound(&box, clip, &clipped) == -1 || rect_inside_bound(&clipped, &buf_rect, &clipped) == -1) {
        return;
    }
    int sx = clipped.left - x;
    int sy = clipped.top - y;
    int width = clipped.right - clipped.left + 1;
    int height = clipped.bottom - clipped.top + 1;
    unsigned char* dst = buf + clipped.top * buf_full + clipped.left;
    // Blocking takes precedence over mere occupation, and only free tiles get the translucent
    // outline.
    if (obj_blocking_at(nullptr, tile, elevation) != nullptr) {
        trans_buf_to_buf(tile_grid_blocked + sy * 32 + sx, width, height, 32, dst, buf_full);
    } else if (obj_occupied(tile, elevation)) {
        trans_buf_to_buf(tile_grid_occupied + sy * 32 + sx, width, height, 32, dst, buf_full);
    } else {
        // The blend table is requested for each tile and must be given back under the same colour;
        // when there is none, the outline is left out.
        unsigned char* blend = getColorBlendTable(colorTable[0x635F]);
        if (blend != nullptr) {
            translucent_trans_buf_to_buf(tile_grid + sy * 32 + sx, width, height, 32, buf, clipped.left, clipped.top,
                buf_full, blend, obj_common_gray_table());
            freeColorBlendTable(colorTable[0x635F]);
        }
    }
}

void grid_render(Rect* rect, int elevation)
{
    if (!show_grid) {
        return;
    }
    // The points start 32 pixels left and 12 above the rectangle and may run 31 and 11 past it, so
    // hexes that only partly reach into it are visited too. draw_grid clips them.
    for (int y = rect->top - 12; y <= rect->bottom + 11; y += 6) {
        for (int x = rect->left - 32; x <= rect->right + 31; x += 16) {
            int tile = tile_num(x, y, elevation);
            if (tile != -1) {
                draw_grid(tile, elevation, rect);
            }
        }
    }
}

// Draws and blits a single tile's marker whatever show_grid says. It gives -1 when the tile is off
// the grid or outside the view.
int grid_draw(int tile, int elevation)
{
    int x;
    int y;
    if (tile_coord(tile, &x, &y, elevation) == -1) {
        return -1;
    }
    Rect box = {x, y, x + 31, y + 15};
    Rect clipped;
    if (rect_inside_bound(&box, &buf_rect, &clipped) == -1) {
        return -1;
    }
    draw_grid(tile, elevation, &clipped);
    if (blit != nullptr) {
        blit(&clipped);
    }
    return 0;
}

} // namespace drovane
