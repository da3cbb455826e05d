// The sample data set: every file the program reads, built in code with the writers of tests/support,
// so that a fresh checkout can start the program without game data from anywhere else.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/archive_writer.h"
#include "support/map_writer.h"
#include "support/sample_tower.h"
#include "support/script_writer.h"

namespace drovane::sample {

struct SampleSet {
    test::ArchiveWriter master;   // "master.dat"
    test::ArchiveWriter critter;  // "critter.dat"
    // Host files beside the archives, by '/'-separated path relative to the set's directory.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> loose;
};

void sample_add_loose(SampleSet& set, const std::string& path, const std::vector<uint8_t>& bytes);
void sample_add_loose(SampleSet& set, const std::string& path, const std::string& text);

// A 22050 Hz tone of the given pitch and length as an ACM file, falling off towards its end; interleaved
// when stereo.
std::vector<uint8_t> sample_tone(double hertz, double seconds, int channels = 1);

// The sound effects of "sound\\sfx\\": each file's name and bytes, a short tone.
std::vector<std::pair<std::string, std::vector<uint8_t>>> sample_effects();

// The sample movie (320 x 240, with sound) under another title: three seconds in four frames, or as given.
std::vector<uint8_t> sample_movie(const std::string& title, int frames = 4, int frame_ms = 750);

// The sample map's area trigger that ends the game: the script "ending" (list line 3) on
// SAMPLE_ENDGAME_TILE of elevation 0, which asks for the end-game slideshow when the player steps on it.
// The hexagon lies behind the house, five columns past its back wall: the entrance, the door, the chest,
// the critters and the grids all lie on the door's side, so no walk between them comes near it.
constexpr int SAMPLE_ENDGAME_TILE = 100 * 200 + 77;
std::vector<test::ScriptRec> sample_endgame_spatials();
// A glowing sigil in a ring of stones lies flat on that hexagon, so that it is seen and found on purpose:
// scenery that blocks nothing, named "Road's end" when looked at.
constexpr int SAMPLE_ENDGAME_SIGIL_ID = 745;
constexpr int SAMPLE_ENDGAME_SIGIL_PID = 0x2000005;
constexpr int SAMPLE_ENDGAME_SIGIL_FID = 0x2000005;
constexpr unsigned SAMPLE_ENDGAME_SIGIL_FLAGS = 0xA0000018;  // flat, no block, light and shots pass
test::ObjSpec sample_endgame_sigil();

// The tower's indexes, hexes and lift (support/sample_tower.h); the start map gains two grid hexes from
// SAMPLE_TOWER_GRID and two from SAMPLE_WORLD_GRID. On the home town's map (`home`) the first lead to the
// tower, a map of the home town; elsewhere, as the second always do, to the world map: a grid into another
// town's map would walk the party there unseen.
void sample_tower_exits(test::MapSpec& map, bool home);

// The ground art identifier of an item prototype with a picture of its own (the pistol, bullets, vest, tonic,
// money and the flare unlit and lit), -1 for the others: objects of those prototypes placed on the set's maps carry it.
int sample_item_fid(int pid);
// Gives every such item of a map, carried ones included, its own ground art, and lays it flat.
void sample_dress_items(test::MapSpec& map);
// The carried things (the sword and the items above) lie flat on the ground, their prototypes and the objects
// the set places alike: drawn under every upright object, a thing dropped at a critter's feet stays under them.
// Upright, it would list after the critter already on that hexagon and cover its legs.
constexpr uint32_t SAMPLE_ITEM_FLAT = 0x8;
bool sample_item_lies_flat(int pid);

// The chest is an item, and items never block a step: a walker would cross its hexagon and could end a walk on
// it. A scenery object with a blank picture stands on that hexagon under it, so the chest stands in the way as
// furniture does. Its prototype is scenery number 344, which the automap leaves unmarked; it lets light,
// sight and shots pass.
constexpr int SAMPLE_CHEST_BLOCK_ID = 740;
constexpr int SAMPLE_CHEST_BLOCK_PID = 0x2000158;
constexpr int SAMPLE_CHEST_BLOCK_FID = 0x2000004;
constexpr unsigned SAMPLE_CHEST_BLOCK_FLAGS = 0xA0000000;

// One layer of the set: its name and the function that adds its files.
struct SampleLayer {
    const char* name;
    void (*add)(SampleSet&);
};

// Every layer, in the order the program starts them.
const std::vector<SampleLayer>& sample_layers();

// Writes the archives and loose files into dir (made when missing). Files of the set are replaced;
// anything else in dir, such as the "drovane.cfg" a run saved, is left alone. False on a write failure.
bool sample_write(const SampleSet& set, const std::string& dir);

// Builds every layer into dir. False on a write failure.
bool sample_build(const std::string& dir);

} // namespace drovane::sample
