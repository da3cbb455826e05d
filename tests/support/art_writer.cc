/*
 * Turns plain descriptions into frame files and art lists. A FrmSpec holds stored sets of frames
 * and says which set each of the six directions uses; frm_bytes lays it out as a file, taking the
 * pixels from frame_pixels, which makes up a pattern for frames that bring none. The frm_ builders
 * fill such specs with ready-made cases. Separately, an ArtTree holds the lines of the eleven
 * lists, and write_art_tree writes them through a DbFixture.
 */
#include "support/art_writer.h"

#include "support/bytes.h"

namespace drovane::test {

namespace {

// The position is the art type and matches the index into ArtTree::lists; the name serves as both
// the directory and the list file.
const char* const art_type_names[11] = { "items", "critters", "scenery", "walls", "tiles", "misc", "intrface",
    "inven", "heads", "backgrnd", "devivaru" };

// The 12 bytes are width, height, pixel count, x and y (2 + 2 + 4 + 2 + 2), so a 10 x 5 frame
// takes 62. This must agree with what frm_bytes writes per frame.
int frame_record_size(const FrameSpec& frame)
{
    return 12 + frame.width * frame.height;
}

} // namespace

FrameSpec frame_of(int width, int height, int seed, int x, int y)
{
    FrameSpec frame;
    frame.width = width;
    frame.height = height;
    frame.seed = seed;
    frame.x = x;
    frame.y = y;
    return frame;
}

std::vector<uint8_t> frame_pixels(const FrameSpec& frame)
{
    if (!frame.pixels.empty())
        return frame.pixels;
    std::vector<uint8_t> pixels(static_cast<size_t>(frame.width) * frame.height);
    // The remainder lies in 0 to 254, so the added 1 keeps patterned pixels in 1 to 255. Seed 1
    // starts with 14, 21, 28; seed 0 gives an all-zero frame instead.
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = frame.seed == 0 ? 0 : static_cast<uint8_t>(1 + (i * 7 + frame.seed * 13) % 255);
    return pixels;
}

std::vector<uint8_t> frm_bytes(const FrmSpec& spec)
{
    std::vector<int> stored_offset;
    int offset = 0;
    // Offsets count from the start of the frame data, not of the file. With two 10 x 5 frames per
    // direction they are 0, 124, 248 and so on, and the final sum is the data size written in the
    // header.
    for (const auto& direction : spec.stored) {
        stored_offset.push_back(offset);
        for (const FrameSpec& frame : direction)
            offset += frame_record_size(frame);
    }
    // The header has room for one frame count, taken from the first stored direction, so the
    // others must have as many frames.
    int frames = spec.stored.empty() ? 0 : static_cast<int>(spec.stored[0].size());

    std::vector<uint8_t> out;
    put_be32(out, spec.version);
    put_be16(out, spec.fps);
    put_be16(out, spec.action_frame);
    put_be16(out, frames);
    for (int d = 0; d < 6; d++)
        put_be16(out, spec.shift_x[d]);
    for (int d = 0; d < 6; d++)
        put_be16(out, spec.shift_y[d]);
    // Directions with the same source get the same offset and so share one copy of the frames.
    // Each source must be a valid index into stored.
    for (int d = 0; d < 6; d++)
        put_be32(out, spec.stored.empty() ? 0 : stored_offset[spec.source[d]]);
    put_be32(out, offset);
    for (const auto& direction : spec.stored) {
        for (const FrameSpec& frame : direction) {
            put_be16(out, frame.width);
            put_be16(out, frame.height);
            put_be32(out, frame.width * frame.height);
            put_be16(out, frame.x);
            put_be16(out, frame.y);
            // A frame's own pixels must number width x height, because the offsets and the size
            // field were worked out from those and not from the vector.
            std::vector<uint8_t> pixels = frame_pixels(frame);
            out.insert(out.end(), pixels.begin(), pixels.end());
        }
    }
    return out;
}

FrmSpec frm_six_directions(int frames, int width, int height)
{
    FrmSpec spec;
    for (int d = 0; d < 6; d++) {
        std::vector<FrameSpec> direction;
        for (int f = 0; f < frames; f++)
            direction.push_back(frame_of(width, height, d * 31 + f + 1, d, -f));
        spec.stored.push_back(direction);
        spec.source[d] = d;
    }
    return spec;
}

FrmSpec frm_walking(int frames, int width, int height, int seed)
{
    static const int step_x[6] = { 4, 8, 4, -4, -8, -4 };
    static const int step_y[6] = { -3, 0, 3, 3, 0, -3 };
    FrmSpec spec;
    for (int d = 0; d < 6; d++) {
        // All frames of one direction are identical, pixels and step alike; four of them in
        // direction 1 add up to a move of (32, 0).
        spec.stored.push_back(std::vector<FrameSpec>(frames, frame_of(width, height, seed + d, step_x[d], step_y[d])));
        spec.source[d] = d;
    }
    return spec;
}

std::string art_list_text(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

ArtTree default_art_tree()
{
    ArtTree tree;
    tree.lists[0] = { "sword.frm", "rock.frm" };
    tree.lists[1] = { "hmjmps", "hfjmps", "mamtnt,1", "mrat" };
    tree.lists[2] = { "tree.frm" };
    tree.lists[3] = { "wall.frm" };
    tree.lists[4] = { "floor.frm", "blank.frm", "grid001.frm" };
    tree.lists[5] = { "exitgrid.frm" };
    tree.lists[6] = { "mask.frm" };
    tree.lists[7] = { "isword.frm" };
    tree.lists[8] = { "elder,2,3,1" };
    tree.lists[9] = { "back.frm" };
    tree.lists[10] = { "skill.frm" };
    return tree;
}

bool write_art_tree(const DbFixture& db, const ArtTree& tree)
{
    for (int type = 0; type < 11; type++) {
        std::string name = art_type_names[type];
        // Type 0 goes to "art/items/items.lst". The first failure ends the loop and leaves the
        // lists already written in place.
        if (!db.patch("art/" + name + "/" + name + ".lst", art_list_text(tree.lists[type])))
            return false;
    }
    return true;
}

} // namespace drovane::test
