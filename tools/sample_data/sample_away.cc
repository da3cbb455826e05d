// The away map, "TEST.MAP": every town entrance but the home town's and the mill's, and every encounter, lead
// there. It is open country with a dirt path, a dead tree and a few rocks, and nothing of the start map's (no
// house, chest, critters or items): an encounter map is never saved, and a copy of home would look like home
// forgotten, its raider standing again. Its grids lead back to the world map.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sample_data/sample_draw.h"
#include "sample_data/sample_set.h"
#include "support/art_writer.h"
#include "support/map_writer.h"
#include "support/proto_writer.h"
#include "support/sample_look.h"
#include "support/sample_world.h"

namespace drovane::sample {

namespace {

uint32_t speckle(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u
        + static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Trodden dirt with pebbles; its pixels are exactly one square's share of the view, as the ground's are.
std::vector<uint8_t> path_pixels()
{
    const uint8_t dirt[3] = {cube(3, 2, 1), cube(3, 2, 2), cube(2, 2, 1)};
    std::vector<uint8_t> pixels(test::LOOK_SQUARE_WIDTH * test::LOOK_SQUARE_HEIGHT, 0);
    for (int y = 0; y < test::LOOK_SQUARE_HEIGHT; y++) {
        for (int x = 0; x < test::LOOK_SQUARE_WIDTH; x++) {
            if (!test::look_square_pixel(x, y)) {
                continue;
            }
            uint32_t h = speckle(x, y, 7);
            uint8_t color = dirt[h % 3];
            if (h % 29 == 0) {
                color = cube(4, 4, 3);
            }
            pixels[static_cast<size_t>(y) * test::LOOK_SQUARE_WIDTH + x] = color;
        }
    }
    return pixels;
}

std::vector<uint8_t> square_frame(const std::vector<uint8_t>& pixels)
{
    test::FrmSpec spec;
    test::FrameSpec frame;
    frame.width = test::LOOK_SQUARE_WIDTH;
    frame.height = test::LOOK_SQUARE_HEIGHT;
    frame.pixels = pixels;
    spec.stored.push_back({frame});
    return test::frm_bytes(spec);
}

void disc(Picture& p, double cx, double cy, double r, uint8_t color)
{
    for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; y++) {
        for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; x++) {
            double dx = x + 0.5 - cx;
            double dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r) {
                p.fill_rect(x, y, 1, 1, color);
            }
        }
    }
}

// A limb tapering from width r0 at (x0, y0) to r1 at (x1, y1).
void limb(Picture& p, double x0, double y0, double x1, double y1, double r0, double r1, uint8_t color)
{
    int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
    for (int i = 0; i <= steps; i++) {
        double t = static_cast<double>(i) / steps;
        disc(p, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r0 + (r1 - r0) * t, color);
    }
}

// A bare, grey-brown tree, its trunk on the frame's bottom centre (the hex's centre).
Picture dead_tree()
{
    Picture p(56, 96, 0);
    const uint8_t bark = cube(2, 2, 1);
    const uint8_t lit = cube(3, 3, 2);
    limb(p, 28, 94, 28, 50, 4.5, 3, bark);
    limb(p, 26, 94, 26, 52, 1.5, 1, lit);
    limb(p, 28, 58, 12, 34, 2.5, 1, bark);
    limb(p, 12, 34, 6, 18, 1, 0.6, bark);
    limb(p, 14, 36, 18, 22, 1, 0.6, bark);
    limb(p, 28, 52, 40, 26, 2.5, 1, bark);
    limb(p, 40, 26, 50, 14, 1, 0.6, bark);
    limb(p, 40, 28, 36, 10, 1, 0.6, bark);
    limb(p, 28, 50, 26, 6, 2, 0.6, bark);
    limb(p, 27, 70, 44, 58, 1.8, 0.8, bark);
    // Roots spread on the ground.
    limb(p, 28, 93, 16, 95, 2, 0.8, bark);
    limb(p, 28, 93, 40, 95, 2, 0.8, bark);
    picture_rim(p, test::look_outline_color());
    return p;
}

// Three weathered stones, lit from the upper left.
Picture rocks()
{
    Picture p(44, 26, 0);
    struct Stone {
        double x, y, r;
    };
    const Stone stones[3] = {{14, 15, 8}, {28, 17, 7}, {22, 9, 6}};
    for (const Stone& s : stones) {
        disc(p, s.x, s.y, s.r, cube(2, 2, 2));
        disc(p, s.x - s.r * 0.2, s.y - s.r * 0.2, s.r * 0.75, cube(3, 3, 3));
        disc(p, s.x - s.r * 0.4, s.y - s.r * 0.45, s.r * 0.35, cube(4, 4, 4));
    }
    picture_rim(p, test::look_outline_color());
    return p;
}

// Scenery of the sample set's list (tools/sample_data/sample_tower.cc): the tree at entry 0, the rocks at 3.
constexpr int TREE_PID = 0x2000001;
constexpr int TREE_FID = 0x2000000;
constexpr int ROCKS_PID = 0x2000004;
constexpr int ROCKS_FID = 0x2000003;
// The path's floor art, after the look layer's planks.
constexpr int PATH_INDEX = test::LOOK_PLANKS_INDEX + 1;

test::ObjSpec scenery(int id, int tile, int pid, int fid)
{
    test::ObjSpec object;
    object.id = id;
    object.tile = tile;
    object.pid = pid;
    object.fid = fid;
    return object;
}

test::MapSpec away_map()
{
    test::MapSpec map;
    map.name = "TEST.MAP";
    map.index = 0;
    map.enteringTile = test::WORLD_ENTRANCE;
    map.squares[0] = test::flat_squares(test::WORLD_FLOOR_INDEX);
    // A path winds from the bottom of the view past the entrance up to the grids.
    for (int row = 44; row <= 62; row++) {
        int column = 50 - std::max(0, row - 56) / 2;
        for (int c = column - 1; c <= column; c++) {
            map.squares[0][row * 100 + c] = test::square_word(PATH_INDEX, 1);
        }
    }
    int id = 800;
    map.objects[0].push_back(scenery(id++, 104 * 200 + 90, TREE_PID, TREE_FID));
    for (int tile : {97 * 200 + 106, 108 * 200 + 96, 101 * 200 + 91, 112 * 200 + 104}) {
        map.objects[0].push_back(scenery(id++, tile, ROCKS_PID, ROCKS_FID));
    }
    sample_tower_exits(map, false);
    return map;
}

} // namespace

void sample_add_away(SampleSet& set)
{
    set.master.add("MAPS\\TEST.MAP", test::map_bytes(away_map()));
    set.master.add("ART\\TILES\\TILES.LST", test::art_list_text({"floor.frm", "blank.frm", "grid001.frm", "grass.frm",
        "roof.frm", "planks.frm", "path.frm"}));
    set.master.add("ART\\TILES\\PATH.FRM", square_frame(path_pixels()));
    set.master.add("ART\\SCENERY\\TREE.FRM", picture_frame(dead_tree()));
    set.master.add("ART\\SCENERY\\ROCKS.FRM", picture_frame(rocks()));
    test::ProtoFile stones;
    stones.pid = ROCKS_PID;
    stones.message_id = 400;
    stones.fid = ROCKS_FID;
    stones.scenery_type = 5;
    stones.scenery_data = {0};
    set.master.add("PROTO\\SCENERY\\ROCKS.PRO", test::proto_bytes(stones));
}

} // namespace drovane::sample
