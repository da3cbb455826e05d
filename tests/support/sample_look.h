// Drawn art for the sample world, so that the sample map reads as a place: ground and plank floors whose
// squares fill the grid without gaps, a roof, stone walls with a plank door, a chest, a sword, and six
// critters (the two player bodies, a guard, a raider, a trader and a rat) standing and walking in all six
// directions. Every colour is a steady entry of the sample palette (sample_palette), never a cycling one.
// The sample data set puts these files in place of the world sample's pattern frames, which the unit tests
// keep using.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/art_writer.h"
#include "support/map_writer.h"
#include "support/sample_world.h"

namespace drovane::test {

// Palette entries the art may use: 1 (0 is see-through) to the last before the cycling colours.
constexpr int LOOK_LAST_STEADY_COLOR = 228;
// The steady entry of the sample palette nearest a colour of 6-bit components.
uint8_t look_color(int r, int g, int b);

// Floor and roof art: 80 x 36 frames whose drawn pixels are exactly one square's share of the view, so
// that squares drawn at their places cover the view once.
constexpr int LOOK_SQUARE_WIDTH = 80;
constexpr int LOOK_SQUARE_HEIGHT = 36;
bool look_square_pixel(int x, int y);
// The floor art of bare ground and of planks, and the roof art (frame pixels, row by row).
std::vector<uint8_t> look_ground_pixels();
std::vector<uint8_t> look_planks_pixels();
std::vector<uint8_t> look_roof_pixels();
// The tile list index of the plank floor the sample set adds after the ground and the roof.
constexpr int LOOK_PLANKS_INDEX = 5;

// Colours the tests look for: the dark outline around every critter, and the walls' faces (stone, shaded
// stone and mortar).
uint8_t look_outline_color();
std::vector<uint8_t> look_wall_colors();
// The ground's colours (every pixel of the ground art is one of them).
std::vector<uint8_t> look_ground_colors();

// The house: stone walls along hex columns 82 and 88 and hex rows 96 and 102 of elevation 0, the door of
// the sample map in the wall of column 88 with its chest beside it, planks on the floor and a roof over it.
constexpr int LOOK_HOUSE_FIRST_ROW = 96;
constexpr int LOOK_HOUSE_LAST_ROW = 102;
constexpr int LOOK_HOUSE_FIRST_COLUMN = 82;
constexpr int LOOK_HOUSE_LAST_COLUMN = 88;
// The chest stands outside the house, beside its door (the walls would hide it inside).
constexpr int LOOK_CHEST_TILE = (LOOK_HOUSE_LAST_ROW - 1) * 200 + LOOK_HOUSE_LAST_COLUMN + 1;
// The first object id of the walls.
constexpr int LOOK_WALL_FIRST_ID = 300;
// The critter art bodies the sample map's guard, raider and trader wear (frame ids).
constexpr int LOOK_GUARD_FID = 0x1000003;
constexpr int LOOK_RAIDER_FID = 0x1000004;
constexpr int LOOK_TRADER_FID = 0x1000005;

// The picture of the sample map the README shows: from the main menu a new game with the first character,
// the view scrolled towards the house, the screenshot key (the picture "scr00000.bmp" in the current
// directory), then quit to the menu and leave. A key is tapped at its input pass (pressed there, released
// on the next), with Ctrl held where asked. Key numbers are platform scan codes.
struct LookShotKey {
    uint32_t pass;
    int16_t key;
    bool ctrl;
};
constexpr int16_t LOOK_KEY_F12 = 69;
std::vector<LookShotKey> look_shot_keys();
// The pass after which the map's picture is on the screen file.
constexpr uint32_t LOOK_SHOT_PASS = 200;
// "mapshot.vcr" at the archive's root: those keys as an input recording, for DROVANE_REPLAY.
constexpr const char* LOOK_SHOT_RECORDING = "mapshot.vcr";
std::vector<uint8_t> look_shot_recording();

// A body of the drawn critters, by its art base ("hmjmps", "hfjmps", "hmguar", "hmraid", "hmtrad", "mrat"; any
// case), picking something up from the ground (`to_ground`) or using something before it: its figure drawn on
// every frame of `layout`, whose frame count, rate, action frame, per-frame moves and directions stay as they
// are (stored set i faces direction i). Empty for a base of no drawn body.
std::vector<uint8_t> look_hand_art(const std::string& base, bool to_ground, const FrmSpec& layout);

// The drawn files: the art lists of critters, walls and tiles, and every frame the sample map shows.
// They take the place of the world sample's files of the same paths.
std::vector<WorldFile> sample_look_files();
// Builds the house into the sample map (walls, planks, roof; the world sample's loose roof block goes)
// and dresses its critters in their own bodies. No object of the map moves.
void sample_look_dress(MapSpec& map);

} // namespace drovane::test
