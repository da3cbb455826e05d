// The map view: the sample world loaded and drawn through the start-up path, the view's border,
// centring and scrolling along lines, roof hiding, floor lighting, the blitters, object translucency,
// see-through walls, outlines and the objects under a point.
#include "game/world/tile_refresh.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/world/art.h"
#include "game/base/config.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/world/light.h"
#include "game/world/map.h"
#include "game/world/obj_render.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
#include "plib/color/color.h"
#include "support/art_writer.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "support/map_world.h"
#include "support/palette_writer.h"
#include "support/proto_double.h"
#include "support/sample_world.h"
#include "support/sample_world_fixture.h"
#include "support/scratch.h"
#include "support/win_fixture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The sample world brought up as the game does.
class SampleWorldTest : public SampleWorldFixture {
protected:
    int pixel(int x, int y) const { return display_buf[y * 640 + x]; }
};

TEST_F(SampleWorldTest, LoadsAndDrawsFloorRoofPlayerAndLight)
{
    char name[] = "test.map";
    ASSERT_EQ(map_load(name), 0);
    EXPECT_STREQ(map_data.name, "TEST.MAP");
    EXPECT_EQ(map_data.index, 0);
    ASSERT_NE(obj_dude, nullptr);
    EXPECT_EQ(obj_dude->tile, WORLD_ENTRANCE);
    EXPECT_EQ(tile_center_tile, WORLD_ENTRANCE);

    // The player shows once the game starts; its light comes with it.
    ASSERT_EQ(obj_turn_on(obj_dude, nullptr), 0);
    obj_set_light(obj_dude, 4, LIGHT_FULL, nullptr);

    // Dusk: the grass away from the player takes the ambient level, the player's own light brightens
    // the grass at its feet.
    light_set_ambient(LIGHT_AMBIENT_MIN, true);
    int tx;
    int ty;
    ASSERT_EQ(tile_coord(WORLD_ENTRANCE, &tx, &ty, 0), 0);
    int level = LIGHT_AMBIENT_MIN >> 9;
    // The player's frame for rotation 0 at full light: its own colours (the cycling ones are never darkened).
    std::vector<uint8_t> player = frame_pixels(frame_of(WORLD_PLAYER_WIDTH, WORLD_PLAYER_HEIGHT, WORLD_PLAYER_SEED));
    CacheEntry* handle;
    Art* art = art_ptr_lock(obj_dude->fid, &handle);
    ASSERT_NE(art, nullptr);
    Rect box;
    obj_render_box(obj_dude, art, &box);
    int xshift;
    int yshift;
    art_frame_offset(art, 0, &xshift, &yshift);
    art_ptr_unlock(handle);
    EXPECT_EQ(box.bottom, ty + 8 + yshift);
    EXPECT_EQ(box.left, tx + 16 + xshift - WORLD_PLAYER_WIDTH / 2);
    int top = box.top;
    int left = box.left;
    for (int row : {5, 24, 40}) {
        for (int column : {3, 12, 20}) {
            uint8_t value = player[row * WORLD_PLAYER_WIDTH + column];
            if (value != 0) {
                EXPECT_EQ(pixel(left + column, top + row), value) << row << "," << column;
            }
        }
    }
    int near = pixel(tx + 16 + 20, ty + 8);
    int fx;
    int fy;
    ASSERT_EQ(tile_coord(WORLD_ENTRANCE + 12 * 200, &fx, &fy, 0), 0);
    ASSERT_LT(fy + 8, 380);
    EXPECT_EQ(pixel(fx + 16, fy + 8), intensityColorTable[WORLD_GRASS_COLOR][level]);
    EXPECT_NE(near, intensityColorTable[WORLD_GRASS_COLOR][level]);
    bool lit = false;
    for (int l = level + 1; l <= 128; l++) {
        lit = lit || near == intensityColorTable[WORLD_GRASS_COLOR][l];
    }
    EXPECT_TRUE(lit) << near;

    // A roof square: its art 96 pixels above its floor, in the ambient light.
    int rx;
    int ry;
    bool onScreen = false;
    std::string seen;
    for (int row = WORLD_ROOF_FIRST; row <= WORLD_ROOF_LAST && !onScreen; row++) {
        for (int column = WORLD_ROOF_FIRST; column <= WORLD_ROOF_LAST && !onScreen; column++) {
            square_coord_roof(row * 100 + column, &rx, &ry, 0);
            onScreen = rx + 40 >= 0 && rx + 40 < 640 && ry + 18 >= 0 && ry + 18 < 380;
            seen += std::to_string(rx) + "," + std::to_string(ry) + " ";
        }
    }
    ASSERT_TRUE(onScreen) << seen;
    EXPECT_EQ(pixel(rx + 40, ry + 18), intensityColorTable[WORLD_ROOF_COLOR][level]);
    EXPECT_TRUE(square_roof_intersect(rx + 40, ry + 18, 0));

    // The picture as a BMP that an image loader reads back pixel for pixel.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 380, 8, SDL_PIXELFORMAT_INDEX8);
    ASSERT_NE(surface, nullptr);
    SDL_Color colors[256];
    for (int i = 0; i < 256; i++) {
        colors[i] = SDL_Color{static_cast<Uint8>(cmap[i * 3] * 4), static_cast<Uint8>(cmap[i * 3 + 1] * 4),
            static_cast<Uint8>(cmap[i * 3 + 2] * 4), 255};
    }
    SDL_SetPaletteColors(surface->format->palette, colors, 0, 256);
    for (int y = 0; y < 380; y++) {
        std::memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch, display_buf + y * 640, 640);
    }
    std::string path = master.dir.join("view.bmp");
    ASSERT_EQ(SDL_SaveBMP(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    EXPECT_EQ(loaded->w, 640);
    EXPECT_EQ(loaded->h, 380);
    ASSERT_EQ(loaded->format->BitsPerPixel, 8);
    int mismatches = 0;
    for (int y = 0; y < 380; y++) {
        for (int x = 0; x < 640; x++) {
            mismatches += static_cast<Uint8*>(loaded->pixels)[y * loaded->pitch + x] != pixel(x, y);
        }
    }
    EXPECT_EQ(mismatches, 0);
    SDL_FreeSurface(loaded);
}

class MapViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.open());
        protos().clear();
        MapSpec spec;
        spec.squares[0] = flat_squares(WORLD_TILE_FLOOR);
        ASSERT_TRUE(world.put_map("TEST.MAP", spec));
        ASSERT_EQ(map_load("TEST.MAP"), 0);
    }

    void TearDown() override { world.close(); }

    // Replaces a frame file of the world and drops the cached copy.
    void put_frame(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels, bool critter = false)
    {
        FrmSpec spec;
        FrameSpec frame;
        frame.width = width;
        frame.height = height;
        frame.pixels = pixels;
        spec.stored.push_back({frame});
        ASSERT_TRUE((critter ? world.objects.critters : world.objects.master).patch(path, frm_bytes(spec)));
        art_flush();
    }

    Object* place(int fid, int pid, int tile)
    {
        Object* object = nullptr;
        EXPECT_EQ(obj_new(&object, fid, pid), 0);
        EXPECT_EQ(obj_move_to_tile(object, tile, 0, nullptr), 0);
        return object;
    }

    MapWorld world;
};

TEST_F(MapViewTest, BorderAndCentring)
{
    int left;
    int right;
    int top;
    int bottom;
    tile_get_border(&left, &right, &top, &bottom);
    EXPECT_EQ(left, 42);
    EXPECT_EQ(top, 44);
    EXPECT_EQ(right, 156);
    EXPECT_EQ(bottom, 155);

    // Flag 2 skips limits and blockers but never the border (mirrored column 199 - tile % 200).
    EXPECT_EQ(tile_set_center(100 * 200 + (199 - 42), 2), -1);
    EXPECT_EQ(tile_set_center(100 * 200 + (199 - 43), 2), 0);
    EXPECT_EQ(tile_set_center(44 * 200 + 100, 2), -1);
    EXPECT_EQ(tile_set_center(45 * 200 + 100, 2), 0);
    EXPECT_EQ(tile_set_center(-1, 2), -1);
    EXPECT_EQ(tile_set_center(40000, 2), -1);

    protos().add(PID_SCROLL_BLOCKER, art_id(OBJ_TYPE_MISC, WORLD_MISC_EXIT_GRID, 0, 0, 0));
    place(art_id(OBJ_TYPE_MISC, WORLD_MISC_EXIT_GRID, 0, 0, 0), PID_SCROLL_BLOCKER, 20104);
    ASSERT_EQ(tile_set_center(20100, 2), 0);
    EXPECT_EQ(tile_set_center(20104, 0), -1);
    EXPECT_EQ(tile_set_center(20104, 2), 0);

    // The player 500 pixels right of the reference point: a step left fails, one right passes.
    tile_disable_scroll_blocking();
    ASSERT_EQ(tile_set_center(20100, 2), 0);
    int target = -1;
    int best = 1000;
    for (int row = 100; row <= 100; row++) {
        for (int column = 0; column < 200; column++) {
            int x;
            int y;
            tile_coord(row * 200 + column, &x, &y, 0);
            int gap = std::abs(x - tile_offx - 500);
            if (gap < best) {
                best = gap;
                target = row * 200 + column;
            }
        }
    }
    ASSERT_LE(best, 16);
    int cx;
    int cy;
    tile_coord(20102, &cx, &cy, 0);
    ASSERT_LT(cx, tile_offx);
    ASSERT_NE(target, -1) << tile_offx;
    ASSERT_EQ(obj_move_to_tile(obj_dude, target, 0, nullptr), 0);
    EXPECT_EQ(tile_set_center(20102, 0), -1);
    EXPECT_EQ(tile_set_center(20098, 0), 0);
    tile_enable_scroll_blocking();
}

TEST_F(MapViewTest, LinesScrollingAndRedrawSwitches)
{
    int line[8];
    EXPECT_EQ(tile_make_line(20100, 20110, line, 1), 0);
    int count = tile_make_line(20100, 20900, line, 8);
    ASSERT_GE(count, 2);
    EXPECT_EQ(line[0], 20100);
    for (int i = 1; i < count; i++) {
        EXPECT_EQ(tile_dist(line[i - 1], line[i]), 1) << i;
    }

    MapWorld::blits.clear();
    EXPECT_EQ(tile_scroll_to(tile_center_tile, 2), -1);
    EXPECT_TRUE(MapWorld::blits.empty());
    tile_disable_scroll_limiting();
    EXPECT_EQ(tile_scroll_to(20108, 2), 0);
    EXPECT_EQ(tile_center_tile, 20108);
    EXPECT_EQ(MapWorld::blits.size(), 1u);

    // Refused on the way: flag 1 goes back to the start, without it the view stays where it got.
    int blocked = 20108 - 6;
    protos().add(PID_SCROLL_BLOCKER, art_id(OBJ_TYPE_MISC, WORLD_MISC_EXIT_GRID, 0, 0, 0));
    place(art_id(OBJ_TYPE_MISC, WORLD_MISC_EXIT_GRID, 0, 0, 0), PID_SCROLL_BLOCKER, blocked);
    EXPECT_EQ(tile_scroll_to(20108 - 12, 1), -1);
    EXPECT_EQ(tile_center_tile, 20108);
    EXPECT_EQ(tile_scroll_to(20108 - 12, 0), 0);
    EXPECT_NE(tile_center_tile, 20108);
    EXPECT_NE(tile_center_tile, 20108 - 12);
    tile_enable_scroll_limiting();

    MapWorld::blits.clear();
    Rect all = {0, 0, 639, 379};
    tile_refresh_rect(&all, 1);
    tile_disable_refresh();
    tile_refresh_rect(&all, 0);
    tile_refresh_display();
    EXPECT_TRUE(MapWorld::blits.empty());
    tile_enable_refresh();
    Rect small = {-10, -10, 5, 6};
    tile_refresh_rect(&small, 0);
    ASSERT_EQ(MapWorld::blits.size(), 1u);
    EXPECT_EQ(MapWorld::blits[0].left, 0);
    EXPECT_EQ(MapWorld::blits[0].right, 5);
    EXPECT_EQ(MapWorld::blits[0].bottom, 6);
}

TEST_F(MapViewTest, RoofFillStopsAtBlankAndFixedSquares)
{
    // A 3 x 3 roof with a fixed square in its middle row's right end, and a lone roof beyond it.
    for (int row = 10; row <= 12; row++) {
        for (int column = 10; column <= 12; column++) {
            square[0][row * 100 + column] = square_word(0, 2);
        }
    }
    square[0][11 * 100 + 12] = square_word(0, 2, 0, 0x2);
    square[0][11 * 100 + 13] = square_word(0, 2);
    tile_fill_roof(10, 10, 0, false);
    for (int row = 10; row <= 12; row++) {
        for (int column = 10; column <= 12; column++) {
            bool fixed = row == 11 && column == 12;
            EXPECT_EQ((square[0][row * 100 + column] & SQUARE_ROOF_HIDDEN) != 0, !fixed) << row << "," << column;
        }
    }
    EXPECT_EQ(square[0][11 * 100 + 13] & SQUARE_ROOF_HIDDEN, 0);
    EXPECT_EQ(square[0][9 * 100 + 10] & SQUARE_ROOF_HIDDEN, 0);
    tile_fill_roof(11, 11, 0, true);
    for (int row = 10; row <= 12; row++) {
        for (int column = 10; column <= 12; column++) {
            EXPECT_EQ(square[0][row * 100 + column] & SQUARE_ROOF_HIDDEN, 0);
        }
    }
    // A region as large as the grid hides without running out of stack.
    for (int i = 0; i < 10000; i++) {
        square[1][i] = square_word(1, 2);
    }
    tile_fill_roof(0, 0, 1, false);
    EXPECT_NE(square[1][9999] & SQUARE_ROOF_HIDDEN, 0);
}

TEST_F(MapViewTest, FloorLightingLeavesCyclingColoursAloneOnlyWhenEven)
{
    // A floor art of one ordinary colour and one cycling colour, drawn at square 5050.
    std::vector<uint8_t> pixels(80 * 36, 100);
    for (int x = 0; x < 80; x++) {
        pixels[20 * 80 + x] = 230;
    }
    put_frame("art/tiles/floor.frm", 80, 36, pixels);
    for (int i = 0; i < 10000; i++) {
        square[0][i] = square_word(1, 1, 0x1);  // not drawn
    }
    square[0][5050] = square_word(0, 1);
    light_set_ambient(LIGHT_AMBIENT_MIN, false);
    obj_turn_off_light(obj_dude, nullptr);
    tile_refresh_display();
    int x;
    int y;
    square_coord(5050, &x, &y, 0);
    int level = LIGHT_AMBIENT_MIN >> 9;
    EXPECT_EQ(world.pixel(x + 40, y + 10), intensityColorTable[100][level]);
    EXPECT_EQ(world.pixel(x + 40, y + 20), 230);
    // The anchor is the hex at row 2r - 1, column 2c + 2; lighting one of its vertex hexes makes the
    // square uneven, and then every colour is darkened by the map.
    EXPECT_EQ(tile_num(x, y + 13, 0), 19902);
    light_set_tile(0, 19902 + 400, LIGHT_FULL);
    tile_refresh_display();
    EXPECT_NE(world.pixel(x + 40, y + 20), 230);

    // The uneven square's rows of darkening give the plain loop's pixels.
    std::vector<int> wide;
    for (int py = 0; py < 380; py++)
        for (int px = 0; px < 640; px++)
            wide.push_back(world.pixel(px, py));
    obj_render_set_plain_light(true);
    tile_refresh_display();
    obj_render_set_plain_light(false);
    for (int py = 0; py < 380; py++)
        for (int px = 0; px < 640; px++)
            ASSERT_EQ(world.pixel(px, py), wide[py * 640 + px]) << px << " " << py;
}

TEST_F(MapViewTest, Blitters)
{
    unsigned char src[4] = {0, 1, 228, 229};
    unsigned char dst[4] = {7, 7, 7, 7};
    dark_trans_buf_to_buf(src, 4, 1, 4, dst, 0, 0, 4, 0x4000);
    EXPECT_EQ(dst[0], 7);
    EXPECT_EQ(dst[1], intensityColorTable[1][32]);
    EXPECT_EQ(dst[2], intensityColorTable[228][32]);
    EXPECT_EQ(dst[3], 229);
    dark_trans_buf_to_buf(src, 0, 1, 4, dst, 0, 0, 4, 0);
    EXPECT_EQ(dst[3], 229);

    unsigned char obj[3] = {50, 50, 0};
    unsigned char back[3] = {80, 80, 80};
    unsigned char mask[3] = {0, 128, 128};
    intensity_mask_buf_to_buf(obj, 3, 1, 3, back, 3, mask, 3, LIGHT_FULL);
    EXPECT_EQ(back[0], 50);
    EXPECT_EQ(back[1], colorMixAddTable[intensityColorTable[50][128]][intensityColorTable[80][0]]);
    EXPECT_EQ(back[2], 80);
}

// A view of floors and roofs in every colour, lit unevenly hex by hex, gives the plain loops' pixels at
// every ambient level, through the widest paths and through the portable ones.
TEST_F(MapViewTest, UnevenlyLitViewMatchesThePlainLoopsAtEveryAmbient)
{
    std::vector<uint8_t> floor(80 * 36);
    std::vector<uint8_t> other(80 * 36);
    for (int y = 0; y < 36; y++) {
        for (int x = 0; x < 80; x++) {
            floor[y * 80 + x] = static_cast<uint8_t>(x * 7 + y * 13);
            other[y * 80 + x] = static_cast<uint8_t>(255 - x * 3 - y * 29);
        }
    }
    put_frame("art/tiles/floor.frm", 80, 36, floor);
    put_frame("art/tiles/grid001.frm", 80, 36, other);
    for (int i = 0; i < 10000; i++) {
        // Runs of each floor, so that the held floor art changes along a row; a roof over every fifth square.
        square[0][i] = square_word(i / 3 % 2 == 0 ? 0 : 2, i % 5 == 0 ? 2 : 1);
    }
    unsigned seed = 11;
    for (int tile = 0; tile < 40000; tile++) {
        seed = seed * 1103515245u + 12345u;
        // Now and then past full light, which the floors see as full.
        light_set_tile(0, tile, static_cast<int>((seed >> 8) % (LIGHT_FULL + 8000)));
    }
    auto view = [&]() {
        tile_refresh_display();
        std::vector<int> pixels;
        for (int y = 0; y < 380; y++)
            for (int x = 0; x < 640; x++)
                pixels.push_back(world.pixel(x, y));
        return pixels;
    };
    for (int quarter = 0; quarter <= 4; quarter++) {
        light_set_ambient(LIGHT_AMBIENT_MIN + (LIGHT_FULL - LIGHT_AMBIENT_MIN) * quarter / 4, false);
        obj_render_set_plain_light(true);
        std::vector<int> plain = view();
        obj_render_set_plain_light(false);
        std::vector<int> wide = view();
        obj_render_set_widest_dark(false);
        std::vector<int> portable = view();
        obj_render_set_widest_dark(true);
        for (size_t i = 0; i < plain.size(); i++) {
            ASSERT_EQ(wide[i], plain[i]) << quarter << ": " << i % 640 << " " << i / 640;
            ASSERT_EQ(portable[i], plain[i]) << quarter << ": " << i % 640 << " " << i / 640;
        }
    }
    light_reset_tiles();
}

// Floor and roof art covering its whole 80 x 36 box reaches into the neighbouring squares' areas, so squares
// overlap; a redraw of any part of the view, small or large, gives that part of a redraw of the whole, with
// the view's reference on an even and an odd hex row and column.
TEST_F(MapViewTest, RedrawOfAnyPartEqualsThatPartOfTheWholeView)
{
    std::vector<uint8_t> floor(80 * 36);
    std::vector<uint8_t> other(80 * 36);
    for (int y = 0; y < 36; y++) {
        for (int x = 0; x < 80; x++) {
            floor[y * 80 + x] = static_cast<uint8_t>(1 + (x * 7 + y * 13) % 228);
            other[y * 80 + x] = static_cast<uint8_t>(1 + (x * 3 + y * 29) % 228);
        }
    }
    put_frame("art/tiles/floor.frm", 80, 36, floor);
    put_frame("art/tiles/grid001.frm", 80, 36, other);
    for (int i = 0; i < 10000; i++) {
        square[0][i] = square_word(i % 2 == 0 ? 0 : 2, i % 7 == 0 ? 2 : 1);
    }
    unsigned seed = 3;
    for (int tile = 0; tile < 40000; tile++) {
        seed = seed * 1103515245u + 12345u;
        light_set_tile(0, tile, static_cast<int>((seed >> 8) % LIGHT_FULL));
    }
    light_set_ambient(LIGHT_AMBIENT_MIN, false);
    const int centre = tile_center_tile;
    for (int moved : {0, 1, 200, 201}) {
        ASSERT_EQ(tile_set_center(centre + moved, 2), 0);
        tile_refresh_display();
        const std::vector<unsigned char> whole(display_buf, display_buf + 640 * 380);
        for (int size : {5, 32, 97}) {
            for (int top = 0; top < 380; top += size) {
                for (int left = 0; left < 640; left += size) {
                    Rect part = {left, top, std::min(left + size, 640) - 1, std::min(top + size, 380) - 1};
                    tile_refresh_rect(&part, 0);
                    for (int y = part.top; y <= part.bottom; y++) {
                        for (int x = part.left; x <= part.right; x++) {
                            ASSERT_EQ(display_buf[y * 640 + x], whole[y * 640 + x])
                                << "centre +" << moved << ", " << size << "-pixel part at " << left << "," << top
                                << ": pixel " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
    light_reset_tiles();
}

// A floor row lit pixel by pixel takes each pixel's colour from the table at its own level, kept within
// 0..255, for every width around the wide path's 16 pixels, up to the table's last byte.
TEST_F(MapViewTest, UnevenFloorRowsReadTheTableAtEachPixelsLevel)
{
    unsigned seed = 5;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>(seed >> 8);
    };
    for (bool widest : {true, false}) {
        obj_render_set_widest_dark(widest);
        for (int width : {1, 15, 16, 17, 31, 33, 80}) {
            std::vector<unsigned char> src(width);
            std::vector<int> cells(width);
            for (int i = 0; i < width; i++) {
                src[i] = next() % 4 == 0 ? 0 : static_cast<unsigned char>(next());
                cells[i] = next() % (LIGHT_FULL * 2 + 40000) - 20000;
            }
            src[width - 1] = 255;
            cells[width - 1] = 255 << 9;
            std::vector<unsigned char> dst(width, 9);
            obj_render_dark_by_levels(src.data(), dst.data(), cells.data(), width);
            for (int i = 0; i < width; i++) {
                int expected = src[i] == 0 ? 9 : intensityColorTable[src[i]][std::clamp(cells[i] >> 9, 0, 255)];
                ASSERT_EQ(dst[i], expected) << widest << " " << width << " " << i;
            }
        }
    }
    obj_render_set_widest_dark(true);
}

// The darkened copy goes through a row of its level (a transparent copy when the level keeps every
// colour) and must give the plain loop's pixels for every level, width and transparency pattern; a row
// kept inside a redraw's bracket is read again after the bracket when the table changed.
TEST_F(MapViewTest, WideDarkenedCopiesMatchThePlainLoop)
{
    std::vector<unsigned char> saved(&intensityColorTable[0][0], &intensityColorTable[0][0] + 65536);
    // Level 200 keeps every colour below the cycling ones, as full light may.
    for (int pixel = 0; pixel < 256; pixel++)
        intensityColorTable[pixel][200] = static_cast<unsigned char>(pixel);
    unsigned seed = 3;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int width : {1, 7, 8, 9, 33, 63, 64, 65, 80, 130}) {
        for (int level : {0, 32, 128, 200, 255}) {
            const int height = 5;
            std::vector<unsigned char> src(width * height);
            for (unsigned char& pixel : src)
                pixel = next() % 3 == 0 ? 0 : static_cast<unsigned char>(next());
            std::vector<unsigned char> plain((height + 1) * (width + 2), 9);
            std::vector<unsigned char> wide = plain;
            obj_render_set_plain_light(true);
            dark_trans_buf_to_buf(src.data(), width, height, width, plain.data(), 2, 1, width + 2, level << 9);
            obj_render_set_plain_light(false);
            dark_trans_buf_to_buf(src.data(), width, height, width, wide.data(), 2, 1, width + 2, level << 9);
            ASSERT_EQ(plain, wide) << width << " " << level;
            std::vector<unsigned char> rows = plain;
            std::fill(rows.begin(), rows.end(), 9);
            obj_render_set_widest_dark(false);
            dark_trans_buf_to_buf(src.data(), width, height, width, rows.data(), 2, 1, width + 2, level << 9);
            obj_render_set_widest_dark(true);
            ASSERT_EQ(plain, rows) << width << " " << level;
        }
    }

    unsigned char src[2] = {5, 6};
    unsigned char dst[2] = {0, 0};
    obj_render_light_rows_begin();
    dark_trans_buf_to_buf(src, 2, 1, 2, dst, 0, 0, 2, 64 << 9);
    EXPECT_EQ(obj_render_light_row(64)[5], intensityColorTable[5][64]);
    obj_render_light_rows_end();
    intensityColorTable[5][64] = static_cast<unsigned char>(intensityColorTable[5][64] + 1);
    dark_trans_buf_to_buf(src, 2, 1, 2, dst, 0, 0, 2, 64 << 9);
    EXPECT_EQ(dst[0], intensityColorTable[5][64]);
    std::copy(saved.begin(), saved.end(), &intensityColorTable[0][0]);
}

TEST_F(MapViewTest, TranslucencyKindsSeeThroughWallsOutlinesAndHits)
{
    // Solid art: a wall of colour 120 with a transparent corner, the player and mask as the world has them.
    std::vector<uint8_t> wallPixels(40 * 60, 120);
    wallPixels[0] = 0;
    put_frame("art/walls/wall.frm", 40, 60, wallPixels);
    put_frame("art/intrface/mask.frm", 32, 16, std::vector<uint8_t>(32 * 16, 64));
    int wallFid = art_id(OBJ_TYPE_WALL, WORLD_WALL, 0, 0, 0);
    constexpr int WALL_PID = 0x3000001;
    protos().add(WALL_PID, wallFid);
    light_set_ambient(LIGHT_AMBIENT_MIN, false);

    Object* wall = place(wallFid, WALL_PID, 20300);
    Rect box;
    auto drawn_at = [&](Object* object, int light) {
        std::fill(display_buf, display_buf + 640 * 380, 0);
        Rect all = {0, 0, 639, 379};
        obj_render_object(object, &all, light);
        CacheEntry* handle;
        Art* art = art_ptr_lock(object->fid, &handle);
        obj_render_box(object, art, &box);
        art_ptr_unlock(handle);
        return world.pixel(box.left + 20, box.top + 30);
    };
    obj_dude->flags |= OBJECT_HIDDEN;
    EXPECT_EQ(drawn_at(wall, 0x4000), intensityColorTable[120][32]);
    // Red and glass together are no single kind: drawn as an ordinary lit object.
    wall->flags |= OBJECT_TRANS_RED | OBJECT_TRANS_GLASS;
    EXPECT_EQ(drawn_at(wall, 0x4000), intensityColorTable[120][32]);
    wall->flags &= ~OBJECT_TRANS_MASK;
    // Wall translucency ignores the light.
    wall->flags |= OBJECT_TRANS_WALL;
    EXPECT_EQ(drawn_at(wall, 0x4000), drawn_at(wall, LIGHT_FULL));
    EXPECT_NE(drawn_at(wall, LIGHT_FULL), 0);
    EXPECT_EQ(obj_intersects_with(wall, box.left + 20, box.top + 30), OBJ_HIT_TRANSLUCENT);
    wall->flags &= ~OBJECT_TRANS_MASK;
    wall->flags |= OBJECT_TRANS_NONE;
    EXPECT_EQ(obj_intersects_with(wall, box.left + 20, box.top + 30), OBJ_HIT_OPAQUE);
    wall->flags &= ~OBJECT_TRANS_MASK;
    EXPECT_EQ(obj_intersects_with(wall, box.left, box.top), 0);

    // A wall in front of the visible player is faded where the mask overlaps it, and only there.
    obj_dude->flags &= ~OBJECT_HIDDEN;
    ASSERT_EQ(obj_move_to_tile(obj_dude, 20100, 0, nullptr), 0);
    int playerTile = -1;
    for (int tile : {20100, 20101, 20099, 20102, 20098, 19900, 19901, 19899}) {
        if (tile_to_right_of(tile, 20300) && !tile_in_front_of(tile, 20300)) {
            playerTile = tile;
            break;
        }
    }
    ASSERT_NE(playerTile, -1);
    ASSERT_EQ(obj_move_to_tile(obj_dude, playerTile, 0, nullptr), 0);
    ASSERT_EQ(obj_move_to_tile(obj_egg, 20300, 0, nullptr), 0);
    drawn_at(wall, LIGHT_FULL);
    CacheEntry* maskHandle;
    Art* mask = art_ptr_lock(obj_egg->fid, &maskHandle);
    Rect maskBox;
    obj_render_box(obj_egg, mask, &maskBox);
    art_ptr_unlock(maskHandle);
    int mx = maskBox.left + 16;
    int my = maskBox.top + 8;
    ASSERT_TRUE(mx >= box.left && mx <= box.right && my >= box.top && my <= box.bottom);
    EXPECT_EQ(world.pixel(mx, my), colorMixAddTable[intensityColorTable[120][64]][intensityColorTable[0][64]]);
    EXPECT_EQ(world.pixel(box.left + 1, box.bottom), 120);
    EXPECT_EQ(obj_intersects_with(wall, mx, my), OBJ_HIT_SEE_THROUGH);
    obj_dude->flags |= OBJECT_HIDDEN;
    drawn_at(wall, LIGHT_FULL);
    EXPECT_EQ(world.pixel(mx, my), 120);

    // Outlines: a second outline is refused; the 101st outlined object of a redraw has none.
    EXPECT_EQ(obj_outline_object(wall, 2, nullptr), 0);
    EXPECT_EQ(obj_outline_object(wall, 4, nullptr), -1);
    EXPECT_EQ(wall->outline, 2u);
    Rect area;
    EXPECT_EQ(obj_remove_outline(wall, &area), 0);
    EXPECT_EQ(area.right - area.left + 1, 42);
    EXPECT_EQ(wall->outline, 0u);
    wall->flags |= OBJECT_NO_HIGHLIGHT;
    EXPECT_EQ(obj_outline_object(wall, 2, nullptr), -1);
    ASSERT_EQ(obj_erase_object(wall, nullptr), 0);

    std::vector<Object*> rocks;
    int rockFid = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
    put_frame("art/items/rock.frm", 10, 10, std::vector<uint8_t>(100, 33));
    protos().add(0x0000002, rockFid);
    std::vector<int> tiles;
    for (int row = 86; row <= 114 && tiles.size() < 101; row += 2) {
        for (int column = 70; column <= 130 && tiles.size() < 101; column += 2) {
            int x;
            int y;
            tile_coord(row * 200 + column, &x, &y, 0);
            if (x >= 20 && x <= 600 && y >= 30 && y <= 350) {
                tiles.push_back(row * 200 + column);
            }
        }
    }
    ASSERT_EQ(tiles.size(), 101u);
    for (int tile : tiles) {
        Object* rock = place(rockFid, 0x0000002, tile);
        obj_outline_object(rock, 16, nullptr);
        rocks.push_back(rock);
    }
    tile_refresh_display();
    int outlined = 0;
    int plain = 0;
    int yellow = colorTable[0x77A8];
    for (Object* rock : rocks) {
        CacheEntry* handle;
        Art* art = art_ptr_lock(rock->fid, &handle);
        Rect r;
        obj_render_box(rock, art, &r);
        art_ptr_unlock(handle);
        if (r.left < 1 || r.right > 638 || r.top < 1 || r.bottom > 378) {
            continue;
        }
        bool has = world.pixel(r.left - 1, r.top + 5) == yellow && world.pixel(r.right + 1, r.top + 5) == yellow
            && world.pixel(r.left + 5, r.bottom + 1) == yellow;
        (has ? outlined : plain)++;
    }
    EXPECT_EQ(outlined + plain, 101);
    EXPECT_EQ(plain, 1);

    // The objects under a point, pixel-exact; hidden ones are left out.
    Object* back = place(rockFid, 0x0000002, 20300);
    int bx;
    int by;
    tile_coord(20300, &bx, &by, 0);
    ObjectWithFlags* list = nullptr;
    int found = obj_create_intersect_list(bx + 16, by + 4, 0, -1, &list);
    ASSERT_GE(found, 1);
    EXPECT_EQ(list[found - 1].object, back);
    EXPECT_EQ(list[found - 1].flags, OBJ_HIT_OPAQUE);
    obj_delete_intersect_list(&list);
    EXPECT_EQ(list, nullptr);
    back->flags |= OBJECT_HIDDEN;
    EXPECT_EQ(obj_create_intersect_list(bx + 16, by + 4, 0, OBJ_TYPE_ITEM, &list), 0);
    EXPECT_EQ(list, nullptr);
}

} // namespace
