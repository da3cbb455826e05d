// A small world for object tests, benchmarks and fuzz targets.
#include "support/object_world.h"

#include "game/world/art.h"
#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/world/light.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/color/color.h"
#include "support/interface_art.h"
#include "support/palette_writer.h"

namespace drovane::test {

namespace {

std::vector<uint8_t> frames(int count, int width, int height)
{
    return frm_bytes(frm_six_directions(count, width, height));
}

} // namespace

// The body runs before the members are destroyed, so obj_exit and art_exit still find the view
// buffer and both database fixtures in place.
ObjectWorld::~ObjectWorld()
{
    close();
}

// opened_ turns true only once start() has succeeded, so close() does nothing after a failed open
// and the failure branch has to undo the work itself.
bool ObjectWorld::open()
{
    // What the game registers at its start for the modules below the shell, for the programs that run without it.
    game_register_module_hooks();
    if (!config_init(&game_config)) {
        return false;
    }
    if (!start()) {
        // obj_init undoes its own start.
        art_exit();
        critter_db_handle = DB_INVALID;
        config_exit(&game_config);
        return false;
    }
    opened_ = true;
    return true;
}

bool ObjectWorld::start()
{
    ArtTree tree = default_art_tree();
    tree.lists[5].clear();
    for (int i = 0; i < 20; i++) {
        // Entry 1 becomes misc1.frm and entry 16 exitgrd2.frm; only entries 0 and 16 get frames
        // below.
        tree.lists[5].push_back(i == 0 ? "exitgrid.frm" : i == 16 ? "exitgrd2.frm" : "misc" + std::to_string(i) + ".frm");
    }
    // Order matters here: mask.frm has to sit at index 2, the value of WORLD_INTERFACE_MASK.
    tree.lists[6] = {"button.frm", "panel.frm", "mask.frm"};
    if (interface_art) {
        tree.lists[6] = interface_art_list(tree.lists[6]);
        for (const auto& [name, bytes] : interface_art_files(tree.lists[6])) {
            if (!master.patch("art/intrface/" + name, bytes)) {
                return false;
            }
        }
    }
    // Copied only after the interface list is final, so the master's lists name the added art too.
    ArtTree master_tree = tree;
    // The master's critter list holds one wrong name, while the real list and its frames go to the
    // critters database, so critter art is found only through critter_db_handle.
    master_tree.lists[1] = {"not-the-critters"};
    bool ok = write_art_tree(master, master_tree)
        && critters.patch("art/critters/critters.lst", art_list_text(tree.lists[1]))
        && critters.patch("art/critters/hmjmpsaa.frm", frames(2, 20, 40))
        && master.patch("art/items/sword.frm", frames(1, 10, 10)) && master.patch("art/items/rock.frm", frames(1, 10, 10))
        && master.patch("art/scenery/tree.frm", frames(1, 30, 50)) && master.patch("art/walls/wall.frm", frames(1, 40, 60))
        && master.patch("art/tiles/floor.frm", frames(1, 80, 36)) && master.patch("art/tiles/blank.frm", frames(1, 80, 36))
        && master.patch("art/tiles/grid001.frm", frames(1, 80, 36))
        && master.patch("art/misc/exitgrid.frm", frames(1, 32, 16)) && master.patch("art/misc/exitgrd2.frm", frames(1, 32, 16))
        && master.patch("art/intrface/mask.frm", frames(1, 32, 16));
    if (!ok) {
        return false;
    }
    DB_DATABASE* critter_db = critters.open();
    if (critter_db == DB_INVALID) {
        return false;
    }
    // Stored before the steps that can still fail; open() sets it back to DB_INVALID when one of
    // them does.
    critter_db_handle = critter_db;
    DB_DATABASE* master_db = master.open();
    if (master_db == DB_INVALID || db_select(master_db) != 0) {
        return false;
    }
    // The short form: 768 palette bytes and 32768 table bytes, 33536 in all.
    std::vector<uint8_t> table = color_table_file(test_palette());
    if (!colorLoadTableFromMemory(table.data(), table.size())) {
        return false;
    }
    if (art_init() != 0) {
        return false;
    }
    tile_geometry_init(100, 100, 200, 200);
    // 20100 is 100 * 200 + 100, the middle of a grid of 200 by 200.
    if (tile_set_reference(20100, 640, 380) != 0) {
        return false;
    }
    light_set_ambient(LIGHT_AMBIENT_MAX, false);
    // The view has one byte a pixel, 640 * 380 = 243200, so its pitch equals its width. obj_init
    // gets a bare pointer into the vector: don't resize view while the world is open.
    return obj_init(view.data(), 640, 380, 640) == 0;
}

void ObjectWorld::close()
{
    if (!opened_) {
        return;
    }
    // Cleared first, so a second call, or the destructor after an explicit close, returns early.
    opened_ = false;
    obj_exit();
    art_exit();
    critter_db_handle = DB_INVALID;
    config_exit(&game_config);
}

} // namespace drovane::test
