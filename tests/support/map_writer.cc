// Map file writer.
#include "support/map_writer.h"

#include "support/bytes.h"

namespace drovane::test {

std::vector<int> flat_squares(int floor)
{
    // Floor 5 gives the word 5 + (1 << 16) = 65541: the roof index 1 sits in the upper half.
    return std::vector<int>(10000, square_word(floor, 1));
}

std::vector<uint8_t> map_bytes(const MapSpec& spec)
{
    std::vector<uint8_t> out;
    int flags = spec.flags;
    // Bit 0 marks the saved copy, and bits 1 to 3 mark elevations 0 to 2 as absent. With squares
    // for elevation 0 alone the flags are 4 + 8 = 12, or 13 for a saved copy.
    if (flags == -1) {
        flags = spec.savedCopy ? 1 : 0;
        for (int e = 0; e < 3; e++) {
            if (spec.squares[e].empty()) {
                flags |= 2 << e;
            }
        }
    }
    put_be32(out, static_cast<uint32_t>(spec.version));
    for (size_t i = 0; i < 16; i++) {
        out.push_back(i < spec.name.size() ? static_cast<uint8_t>(spec.name[i]) : 0);
    }
    int localCount = spec.localCount != -1 ? spec.localCount : static_cast<int>(spec.locals.size());
    int globalCount = spec.globalCount != -1 ? spec.globalCount : static_cast<int>(spec.globals.size());
    for (int word : {spec.enteringTile, spec.enteringElevation, spec.enteringRotation, localCount, spec.scriptIndex,
             flags, spec.field34, globalCount, spec.index, spec.lastVisitTime}) {
        put_be32(out, static_cast<uint32_t>(word));
    }
    // These words fill the header up to 4 + 16 + 40 + 176 = 236 bytes.
    for (int i = 0; i < 44; i++) {
        put_be32(out, 0);
    }
    // Globals precede locals, although the header names the local count first. The real lists are
    // written even under forged counts.
    for (int value : spec.globals) {
        put_be32(out, static_cast<uint32_t>(value));
    }
    for (int value : spec.locals) {
        put_be32(out, static_cast<uint32_t>(value));
    }
    for (int e = 0; e < 3; e++) {
        // The flags decide and not the list: with flags set by the caller, a filled elevation
        // whose bit is set is still left out.
        if ((flags & (2 << e)) != 0) {
            continue;
        }
        for (int word : spec.squares[e]) {
            put_be32(out, static_cast<uint32_t>(word));
        }
    }
    out.insert(out.end(), spec.scripts.begin(), spec.scripts.end());
    std::vector<uint8_t> objects = object_block_bytes(spec.objects);
    out.insert(out.end(), objects.begin(), objects.end());
    return out;
}

} // namespace drovane::test
