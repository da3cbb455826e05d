// The world map tables file: a readable sample world and its bytes.
#include "support/worldmap_writer.h"

#include <cstdio>
#include <cstring>

#include "support/bytes.h"

namespace drovane::test {

namespace {

// Entrances each town has: one per entrance variable; the crater rows have one.
constexpr int ENTRANCES[TOWN_ROWS] = {4, 4, 3, 3, 1, 3, 6, 5, 5, 2, 5, 2, 1, 1, 1};
// How many random map names each terrain gets; the slots beyond that stay empty.
constexpr int RANDOM_MAPS[TERRAIN_COUNT] = {3, 2, 1, 2};

// Appends exactly WMAP_NAME_SIZE bytes: "T00E0.MAP" is 9 characters and gets 7 zeros, while a name
// that fills the field gets none.
void put_name(std::vector<uint8_t>& out, const char* name)
{
    size_t length = strnlen(name, WMAP_NAME_SIZE);
    out.insert(out.end(), name, name + length);
    out.insert(out.end(), WMAP_NAME_SIZE - length, 0);
}

} // namespace

// The field must have WMAP_NAME_SIZE + 1 bytes. All are cleared first and the last is never
// written again, so the name stays terminated even when a longer text is cut.
void worldmap_set_name(char* field, const char* text)
{
    std::memset(field, 0, WMAP_NAME_SIZE + 1);
    std::memcpy(field, text, strnlen(text, WMAP_NAME_SIZE));
}

WorldTables sample_world_tables()
{
    WorldTables t;
    // Slots the loops below skip must read as empty, and the walk mask's bits are only ever added
    // with OR, so everything has to start at zero.
    std::memset(&t, 0, sizeof(t));
    for (int row = 0; row < WORLD_ROWS; row++) {
        for (int column = 0; column < WORLD_COLUMNS; column++) {
            int terrain = 0;
            // The sea is tested first, so it wins where the coast meets the hills' rows. A table
            // entry of 0 means a row without sea; without the second test its column 0 would still
            // count as sea.
            if (column <= OceanSeeXTable[row] && OceanSeeXTable[row] > 0) {
                terrain = 3;
            } else if (column >= 8 && column <= 10 && row >= 4 && row <= 12) {
                terrain = 2;
            } else if (row >= 14 && row <= 22) {
                terrain = 1;
            }
            t.terra[row][column] = static_cast<uint8_t>(terrain);
            // Terrains 0, 1 and 2 get chances 1, 2 and 3; the sea gets 0.
            t.chance[row][column] = static_cast<uint8_t>(terrain == 3 ? 0 : terrain + 1);
            // Runs from 0 to 15 along the diagonals: row 10, column 9 gives 19 % 16 = 3.
            t.ecount[row][column] = static_cast<uint8_t>((row + column) % 16);
        }
    }
    // The coast: a row's water runs to just short of its sea sections' east edge (row 1499: x 0 to 1048).
    for (int y = 0; y < WORLD_HEIGHT; y++) {
        int sea = OceanSeeXTable[y / WORLD_SECTION];
        // Rows above 450 get no water, even where the terrain there is sea.
        if (y < 450 || sea == 0) {
            continue;
        }
        int last = sea * WORLD_SECTION - 2;
        for (int x = 0; x <= last && x < WALKMASK_WIDTH; x++) {
            // One bit a pixel, the leftmost in the high bit: x 10 is byte 1, bit 0x80 >> 2 = 0x20.
            t.walkmask[y * WALKMASK_STRIDE + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    char name[32];
    for (int town = 0; town < TOWN_ROWS; town++) {
        for (int k = 0; k < ENTRANCES[town]; k++) {
            TownHotSpot& spot = t.hotspots[town][k];
            // Two spots to a row: k 3 lands at x 360, y 210, and k 5 at x 360, y 330.
            spot.x = static_cast<int16_t>(140 + (k % 2) * 220);
            spot.y = static_cast<int16_t>(90 + (k / 2) * 120);
            // The code counts from 1 but the name's last digit from 0: the second entrance of town
            // 3 has code 2 and the name "T03E1.MAP".
            spot.code = static_cast<int16_t>(k + 1);
            std::snprintf(name, sizeof(name), "T%02dE%d.MAP", town, k);
            worldmap_set_name(spot.name, name);
        }
    }
    for (int map = 0; map < MAP_INDEX_COUNT; map++) {
        // The fifteen track names repeat: map 15 plays "TRACK00" again.
        std::snprintf(name, sizeof(name), "TRACK%02d", map % 15);
        worldmap_set_name(t.music[map], name);
    }
    for (int k = 0; k < SPECIAL_COUNT; k++) {
        std::snprintf(name, sizeof(name), "SPECIAL%d.MAP", k);
        worldmap_set_name(t.special[k], name);
    }
    for (int terrain = 0; terrain < TERRAIN_COUNT; terrain++) {
        for (int r = 0; r < RANDOM_MAPS[terrain]; r++) {
            std::snprintf(name, sizeof(name), "RAND%d%d.MAP", terrain, r);
            worldmap_set_name(t.rand[terrain][r], name);
        }
    }
    return t;
}

std::vector<uint8_t> worldmap_tables_bytes(const WorldTables& t)
{
    // The order of the blocks from here on is the file's layout, as nothing in the bytes marks
    // where a block begins.
    std::vector<uint8_t> out(WMAP_TABLES_MAGIC, WMAP_TABLES_MAGIC + 4);
    // sizeof counts bytes while the pointer steps by elements, so this copy holds only for tables
    // with one-byte elements.
    out.insert(out.end(), &t.terra[0][0], &t.terra[0][0] + sizeof(t.terra));
    out.insert(out.end(), &t.chance[0][0], &t.chance[0][0] + sizeof(t.chance));
    out.insert(out.end(), &t.ecount[0][0], &t.ecount[0][0] + sizeof(t.ecount));
    out.insert(out.end(), t.walkmask, t.walkmask + sizeof(t.walkmask));
    // Unused entrances are written too, so each town takes the same number of bytes: three 16-bit
    // values and a name, 22 bytes a spot.
    for (const auto& row : t.hotspots) {
        for (const TownHotSpot& spot : row) {
            put_be16(out, static_cast<uint16_t>(spot.x));
            put_be16(out, static_cast<uint16_t>(spot.y));
            put_be16(out, static_cast<uint16_t>(spot.code));
            put_name(out, spot.name);
        }
    }
    for (const auto& name : t.music) {
        put_name(out, name);
    }
    for (const auto& name : t.special) {
        put_name(out, name);
    }
    for (const auto& row : t.rand) {
        for (const auto& name : row) {
            put_name(out, name);
        }
    }
    return out;
}

} // namespace drovane::test
