// The smallest world a map loads and draws in.
#include "support/sample_world.h"

#include "support/art_writer.h"
#include "support/map_writer.h"
#include "support/object_writer.h"
#include "support/message_writer.h"
#include "support/world_sample.h"

namespace drovane::test {

namespace {

std::vector<uint8_t> solid_frame(int width, int height, uint8_t color)
{
    FrmSpec spec;
    FrameSpec frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * height, color);
    spec.stored.push_back({frame});
    return frm_bytes(spec);
}

} // namespace

std::vector<WorldFile> sample_world_files(bool furnished)
{
    std::vector<WorldFile> files;
    // The world model's sample files, with a grass floor and a roof added to the tile list.
    for (const WorldSampleFile& file : world_sample_files()) {
        std::string path = file.path;
        for (char& c : path) {
            if (c == '\\') {
                c = '/';
            }
        }
        if (path == "art/tiles/tiles.lst") {
            std::string text = art_list_text({"floor.frm", "blank.frm", "grid001.frm", "grass.frm", "roof.frm"});
            files.push_back({false, path, std::vector<uint8_t>(text.begin(), text.end())});
        } else {
            files.push_back({file.critter, path, file.bytes});
        }
    }
    files.push_back({false, "art/tiles/grass.frm", solid_frame(80, 36, WORLD_GRASS_COLOR)});
    files.push_back({false, "art/tiles/roof.frm", solid_frame(80, 36, WORLD_ROOF_COLOR)});

    std::vector<MessageEntry> entries = {{"0", "", "TEST.MAP"}, {"100", "", "A test map"}, {"200", "", "Ground"},
        {"201", "", "Upstairs"}, {"202", "", "Roof"}};
    std::string messages = message_text(entries);
    files.push_back({false, "text/english/game/map.msg", std::vector<uint8_t>(messages.begin(), messages.end())});

    MapSpec map;
    map.name = "TEST.MAP";
    map.enteringTile = WORLD_ENTRANCE;
    map.index = 0;
    map.squares[0] = flat_squares(WORLD_FLOOR_INDEX);
    for (int row = WORLD_ROOF_FIRST; row <= WORLD_ROOF_LAST; row++) {
        for (int column = WORLD_ROOF_FIRST; column <= WORLD_ROOF_LAST; column++) {
            map.squares[0][row * 100 + column] = square_word(WORLD_FLOOR_INDEX, WORLD_ROOF_INDEX);
        }
    }
    // Furnished: a closed door and a chest west of the entrance, out of the first view.
    if (furnished) {
        map.objects[0].push_back(ObjSpec()
                .with_id(WORLD_DOOR_ID)
                .with_tile(WORLD_DOOR_TILE)
                .with_fid(0x2000001)
                .with_pid(0x2000002)
                .with_typeWords({0}));
        map.objects[0].push_back(
            ObjSpec().with_id(WORLD_CHEST_ID).with_tile(WORLD_CHEST_TILE).with_fid(0x0000001).with_pid(0x0000002));
    }
    files.push_back({false, "MAPS/TEST.MAP", map_bytes(map)});
    return files;
}

} // namespace drovane::test
