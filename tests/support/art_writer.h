// Builds frame files (".frm"), art list files and the eleven-list art tree that art_init reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/db_fixture.h"

namespace drovane::test {

struct FrameSpec {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    // width x height bytes; empty: filled with a pattern from seed.
    std::vector<uint8_t> pixels;
    int seed = 1;
};

struct FrmSpec {
    int version = 4;
    int fps = 10;
    int action_frame = 0;
    int shift_x[6] = { 0, 0, 0, 0, 0, 0 };
    int shift_y[6] = { 0, 0, 0, 0, 0, 0 };
    // The stored directions' frames, each the same number of frames.
    std::vector<std::vector<FrameSpec>> stored;
    // Which stored entry each direction uses; equal neighbours share. Default: one stored set for all.
    int source[6] = { 0, 0, 0, 0, 0, 0 };
};

// A frame the size given, pixels from the pattern (never 0 unless seed is 0).
FrameSpec frame_of(int width, int height, int seed = 1, int x = 0, int y = 0);
// The pixels a FrameSpec stands for (its own or the pattern).
std::vector<uint8_t> frame_pixels(const FrameSpec& frame);
// The file's bytes; data offsets and size computed from the stored directions.
std::vector<uint8_t> frm_bytes(const FrmSpec& spec);
// Six distinct directions of `frames` frames each of the size given.
FrmSpec frm_six_directions(int frames, int width, int height);
// Six directions of `frames` frames each, every frame moving the hot spot a quarter of the way to the
// next hexagon in its direction; direction d's frames have pattern seed `seed` + d.
FrmSpec frm_walking(int frames, int width, int height, int seed = 1);

// "name\n" per line.
std::string art_list_text(const std::vector<std::string>& lines);

// The eleven art lists under the patch directory, each at least one line: the critter list has
// "hmjmps" and "hfjmps", the tiles list "grid001.frm". Extra lines per type may be given.
struct ArtTree {
    std::vector<std::string> lists[11];
};
ArtTree default_art_tree();
bool write_art_tree(const DbFixture& db, const ArtTree& tree);

} // namespace drovane::test
