// A small world for object tests, benchmarks and fuzz targets: generated art lists and frame files in a
// master and a critter database, the grid geometry centred on 20100, a colour table, and obj_init on a
// 640 x 380 view.
#pragma once

#include <vector>

#include "support/art_writer.h"
#include "support/db_fixture.h"

namespace drovane::test {

// List indices of the generated art.
enum WorldArt {
    WORLD_ITEM_ROCK = 1,       // items: 10 x 10
    WORLD_CRITTER_MALE = 0,    // critters: 20 x 40, two frames a direction
    WORLD_SCENERY_TREE = 0,    // scenery: 30 x 50
    WORLD_WALL = 0,            // walls: 40 x 60
    WORLD_TILE_FLOOR = 0,      // tiles: floor, blank roof (1), grid
    WORLD_MISC_EXIT_GRID = 0,  // misc: 20 entries, 0 and 16 with frames
    WORLD_INTERFACE_MASK = 2,  // interface: the see-through mask
};

class ObjectWorld {
public:
    ObjectWorld() = default;
    ~ObjectWorld();
    ObjectWorld(const ObjectWorld&) = delete;
    ObjectWorld& operator=(const ObjectWorld&) = delete;

    // Everything up to and including obj_init; false on the first failure, having undone the rest.
    bool open();
    // obj_exit, art_exit and the databases; safe to call twice.
    void close();

    // Set before open: the interface list holds the game screen's interface art (support/interface_art.h).
    bool interface_art = false;
    DbFixture master;
    DbFixture critters;
    std::vector<unsigned char> view = std::vector<unsigned char>(640 * 380);

private:
    bool start();
    bool opened_ = false;
};

} // namespace drovane::test
