// The smallest world a map loads and draws in.
#include "support/sample_world.h"

#include "support/art_writer.h"
#include "support/map_writer.h"
#include "support/message_writer.h"

namespace drovane::test {

namespace {

std::vector<uint8_t> solid_frames(int width, int height, uint8_t color, bool six)
{
    FrmSpec spec;
    FrameSpec frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * height, color);
    if (six) {
        for (int d = 0; d < 6; d++) {
            spec.stored.push_back({frame});
            spec.source[d] = d;
        }
    } else {
        spec.stored.push_back({frame});
    }
    return frm_bytes(spec);
}

// Weights for the roof fade around the player: full in the middle, half at the edge.
std::vector<uint8_t> mask_frame()
{
    FrmSpec spec;
    FrameSpec frame;
    frame.width = 32;
    frame.height = 16;
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 32; x++) {
            bool edge = x < 4 || x >= 28 || y < 2 || y >= 14;
            frame.pixels.push_back(edge ? 64 : 128);
        }
    }
    spec.stored.push_back({frame});
    return frm_bytes(spec);
}

} // namespace

std::vector<WorldFile> sample_world_files()
{
    std::vector<WorldFile> files;
    ArtTree tree = default_art_tree();
    tree.lists[4] = {"grass.frm", "blank.frm", "roof.frm", "grid001.frm"};
    tree.lists[5].clear();
    for (int i = 0; i < 13; i++) {
        tree.lists[5].push_back("misc" + std::to_string(i) + ".frm");
    }
    tree.lists[6] = {"button.frm", "panel.frm", "mask.frm"};
    const char* const types[11] = {"items", "critters", "scenery", "walls", "tiles", "misc", "intrface", "inven",
        "heads", "backgrnd", "devivaru"};
    for (int type = 0; type < 11; type++) {
        std::string name = types[type];
        files.push_back({type == 1, "art/" + name + "/" + name + ".lst", {}});
        std::string text = art_list_text(tree.lists[type]);
        files.back().bytes.assign(text.begin(), text.end());
    }
    files.push_back({false, "art/tiles/grass.frm", solid_frames(80, 36, WORLD_GRASS_COLOR, false)});
    files.push_back({false, "art/tiles/blank.frm", solid_frames(80, 36, 0, false)});
    files.push_back({false, "art/tiles/roof.frm", solid_frames(80, 36, WORLD_ROOF_COLOR, false)});
    files.push_back({false, "art/intrface/mask.frm", mask_frame()});
    for (const char* name : {"hmjmpsaa.frm", "hfjmpsaa.frm"}) {
        files.push_back({true, std::string("art/critters/") + name,
            solid_frames(WORLD_PLAYER_WIDTH, WORLD_PLAYER_HEIGHT, WORLD_PLAYER_COLOR, true)});
    }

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
    files.push_back({false, "MAPS/TEST.MAP", map_bytes(map)});
    return files;
}

} // namespace drovane::test
