// A running window system and the object world with the map view and the map module started on its 640 x 380 view: "map.msg" names
// map 0 "TEST.MAP" and map 1 "OTHER.MAP", saved copies go to "MAPS" under the patch directory, and
// every redraw's rectangle is recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "plib/vxw/rect.h"
#include "support/map_writer.h"
#include "support/object_world.h"
#include "support/win_fixture.h"

namespace drovane::test {

class MapWorld {
public:
    MapWorld() = default;
    ~MapWorld();
    MapWorld(const MapWorld&) = delete;
    MapWorld& operator=(const MapWorld&) = delete;
    // Extra "map.msg" entries may be given before open.
    bool open();
    void close();
    // Writes "maps/<name>" under the patch directory.
    bool put_map(const std::string& name, const MapSpec& spec);
    // A saved copy in "MAPS" under the patch directory, as map_save writes it.
    std::string saved_path(const std::string& name) const;
    bool exists(const std::string& name) const;

    // The map view window's pixels (640 x 380).
    unsigned char* view() const;
    int pixel(int x, int y) const { return view()[y * 640 + x]; }

    std::unique_ptr<WinSystem> win;
    ObjectWorld objects;
    std::vector<std::string> map_names = {"TEST.MAP", "OTHER.MAP"};
    static std::vector<Rect> blits;

private:
    bool opened_ = false;
};

} // namespace drovane::test
