// Writes map files (".map", ".SAV"): the header, the map variables, the squares of each elevation, the
// script block and the object block, field by field, so tests and fuzz seeds can build sound and forged
// maps alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/object_writer.h"

namespace drovane::test {

struct MapSpec {
    int version = 19;
    // Written as 16 raw bytes: longer names are cut, shorter ones padded with 0.
    std::string name = "TEST.MAP";
    int enteringTile = 20100;
    int enteringElevation = 0;
    int enteringRotation = 0;
    int scriptIndex = 0;
    // -1: the saved-copy bit from savedCopy and the elevation bits from the empty square lists.
    int flags = -1;
    bool savedCopy = false;
    int field34 = 1;
    int index = -1;
    int lastVisitTime = 0;
    std::vector<int> globals;
    std::vector<int> locals;
    // Forged counts; -1 writes the sizes of the lists.
    int globalCount = -1;
    int localCount = -1;
    // 10000 square words an elevation; an empty list leaves the elevation out of the file.
    std::vector<int> squares[3];
    // The five script type counts of the empty script block.
    std::vector<uint8_t> scripts = std::vector<uint8_t>(20, 0);
    std::vector<ObjSpec> objects[3];
};

// A square word: floor and roof tile indexes (index 1 is the blank tile) with their flag bits.
inline int square_word(int floor, int roof, int floorFlags = 0, int roofFlags = 0)
{
    return (floor & 0xFFF) | (floorFlags << 12) | ((roof & 0xFFF) << 16) | (roofFlags << 28);
}

// An elevation of one floor tile everywhere and no roof.
std::vector<int> flat_squares(int floor);

std::vector<uint8_t> map_bytes(const MapSpec& spec);

} // namespace drovane::test
