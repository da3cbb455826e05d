// World map tables: any bytes are refused cleanly or give tables whose values index what their users index.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/screens/worldmap_data.h"

using namespace drovane;

namespace {

bool terminated(const char* name)
{
    return std::memchr(name, '\0', WMAP_NAME_SIZE + 1) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static WorldTables tables;
    if (wmap_tables_read(data, size, &tables) != 0) {
        return 0;
    }
    for (int row = 0; row < WORLD_ROWS; row++) {
        for (int column = 0; column < WORLD_COLUMNS; column++) {
            if (tables.terra[row][column] > 3 || tables.chance[row][column] > 3 || tables.ecount[row][column] > 15) {
                __builtin_trap();
            }
        }
    }
    for (const auto& row : tables.hotspots) {
        if (row[0].x == 0 || row[0].y == 0) {
            __builtin_trap();
        }
        for (const TownHotSpot& spot : row) {
            if (!terminated(spot.name)) {
                __builtin_trap();
            }
        }
    }
    for (const auto& row : tables.rand) {
        if (row[0][0] == '\0' && row[1][0] == '\0' && row[2][0] == '\0') {
            __builtin_trap();
        }
    }
    return 0;
}
