// The object world with the map view and the map module started.
#include "support/map_world.h"

#include <sys/stat.h>

#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/win.h"
#include "support/message_writer.h"

namespace drovane::test {

// Static because the tile module calls record_blit as a plain function, with no object to reach.
// All worlds therefore share the list, and open() empties it.
std::vector<Rect> MapWorld::blits;

namespace {

// Keeps a copy of the rectangle, then draws as usual, so recording does not stop the view from
// being updated.
void record_blit(Rect* rect)
{
    MapWorld::blits.push_back(*rect);
    map_display_draw(rect);
}

} // namespace

MapWorld::~MapWorld()
{
    close();
}

bool MapWorld::open()
{
    win = std::make_unique<WinSystem>();
    if (win->init_result() != 0 || !objects.open()) {
        return false;
    }
    std::vector<MessageEntry> entries;
    // Map 1 gives two entries: number 1 with the file name "OTHER.MAP" and number 101 with the
    // text "map 1".
    for (size_t i = 0; i < map_names.size(); i++) {
        entries.push_back({std::to_string(i), "", map_names[i]});
        entries.push_back({std::to_string(100 + i), "", "map " + std::to_string(i)});
    }
    if (!write_message_file(objects.master.patch_path(), "english", "game/map.msg", message_text(entries))) {
        return false;
    }
    config_set_string(&game_config, "system", "language", "english");
    config_set_string(&game_config, "system", "master_patches", objects.master.patch_path().c_str());
    blits.clear();
    int window = win_add(0, 0, 640, 380, 256, 10);
    if (window == -1 || map_display_attach(window) != 0) {
        return false;
    }
    tile_init(square, 100, 100, 200, 200, display_buf, 640, 380, 640, record_blit);
    // The objects draw into the map view, as iso_init starts them.
    obj_exit();
    if (obj_init(display_buf, 640, 380, 640) != 0) {
        return false;
    }
    tile_enable_scroll_blocking();
    tile_enable_scroll_limiting();
    tile_enable_refresh();
    queue_init();
    map_init();
    // Set last, so close() does its shutdown only after a start in which every step succeeded.
    opened_ = true;
    return true;
}

void MapWorld::close()
{
    if (!opened_) {
        return;
    }
    // Cleared first, so the destructor after an explicit close() finds nothing left to do.
    opened_ = false;
    queue_exit();
    map_exit();
    map_new_map();
    objects.close();
    // The view window has to go while the window system is still up, so this precedes win.reset().
    // The globals are cleared so that nothing draws through the old buffer.
    if (display_win != -1) {
        win_delete(display_win);
        display_win = -1;
        display_buf = nullptr;
    }
    win.reset();
}

unsigned char* MapWorld::view() const
{
    // Null once close() has deleted the window; fetch it again after another open().
    return display_buf;
}

bool MapWorld::put_map(const std::string& name, const MapSpec& spec)
{
    return objects.master.patch("MAPS/" + name, map_bytes(spec));
}

std::string MapWorld::saved_path(const std::string& name) const
{
    return objects.master.patch_path() + "/MAPS/" + name;
}

bool MapWorld::exists(const std::string& name) const
{
    struct stat info;
    // Whatever stat finds under the name counts, a directory as well.
    return stat(saved_path(name).c_str(), &info) == 0;
}

} // namespace drovane::test
