// The smallest world a map loads and draws in: art lists and frames (a grass floor, a roof, the player
// in six directions, the see-through mask), "map.msg" and "TEST.MAP" with the player's entrance,
// grass everywhere on elevation 0 and a block of roofs. Used by the map tests and the sample data set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drovane::test {

struct WorldFile {
    // True for members of the critter archive.
    bool critter;
    // '/'-separated, relative to the data root.
    std::string path;
    std::vector<uint8_t> bytes;
};

// Palette indexes the art is drawn in (never a cycling colour).
constexpr uint8_t WORLD_GRASS_COLOR = 60;
constexpr uint8_t WORLD_ROOF_COLOR = 90;
constexpr uint8_t WORLD_PLAYER_COLOR = 150;
constexpr int WORLD_FLOOR_INDEX = 0;
constexpr int WORLD_ROOF_INDEX = 2;
// The roof block: squares of rows and columns 52 to 54, beside the entrance's square (50, 50).
constexpr int WORLD_ROOF_FIRST = 52;
constexpr int WORLD_ROOF_LAST = 54;
constexpr int WORLD_ENTRANCE = 20100;
constexpr int WORLD_PLAYER_WIDTH = 20;
constexpr int WORLD_PLAYER_HEIGHT = 40;

// Every file of the world but the colour table.
std::vector<WorldFile> sample_world_files();

} // namespace drovane::test
