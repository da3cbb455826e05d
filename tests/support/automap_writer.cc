// The automap database file, written field by field.
#include "support/automap_writer.h"

#include "game/screens/lzs.h"
#include "support/bytes.h"

namespace drovane::test {

namespace {

bool never_recorded(int map)
{
    // Leaves maps 3 to 18, 24 to 48 and 55 as the ones that can be recorded.
    return map <= 2 || (map >= 19 && map <= 23) || (map >= 49 && map <= 54) || map >= 56;
}

} // namespace

std::vector<uint8_t> automap_blank_image()
{
    // Four 2-bit cells to a byte and 50 bytes to a row make 200 rows of 200 cells.
    return std::vector<uint8_t>(10000, 0);
}

void automap_set_cell(std::vector<uint8_t>& image, int row, int column, int value)
{
    // Cells run from column 200 (the top bits of a row's first byte) down to column 1.
    int k = 200 - column;
    // Column 195 gives k = 5, so byte 1 of the row and a shift of 4. The value must be 0 to 3;
    // more would spill into neighbouring cells.
    uint8_t& byte = image[row * 50 + k / 4];
    int shift = 6 - 2 * (k % 4);
    byte = static_cast<uint8_t>((byte & ~(3 << shift)) | (value << shift));
}

// Here k counts cells in stored order, so it equals 200 - column.
int automap_cell_in_order(const std::vector<uint8_t>& image, int row, int k)
{
    return (image[row * 50 + k / 4] >> (6 - 2 * (k % 4))) & 3;
}

AutomapEntrySpec automap_entry(int map, int elevation, const std::vector<uint8_t>& image)
{
    std::vector<uint8_t> packed(10000);
    int size = CompLZS(image.data(), packed.data(), 10000);
    // When the packer yields nothing the image is kept raw under kind 0; packed data has kind 1.
    if (size <= 0) {
        return {map, elevation, 0, image};
    }
    packed.resize(static_cast<size_t>(size));
    return {map, elevation, 1, packed};
}

size_t automap_index_at(int map, int elevation)
{
    // The index follows one leading byte and the 4-byte file size, with three elevations per map:
    // map 3, elevation 1 is at 5 + 4 * 10 = 45.
    return 5 + 4 * static_cast<size_t>(map * 3 + elevation);
}

std::vector<uint8_t> automap_db_bytes(const std::vector<AutomapEntrySpec>& entries)
{
    std::vector<uint8_t> out{1};
    // The size with no entries, 5 + 66 * 3 * 4 = 797; it is overwritten with the final size at the
    // end.
    put_be32(out, 797);
    for (int map = 0; map < 66; map++) {
        for (int elevation = 0; elevation < 3; elevation++) {
            put_be32(out, never_recorded(map) ? 0xFFFFFFFF : 0);
        }
    }
    for (const AutomapEntrySpec& entry : entries) {
        // Taken before the entry is appended, so it points at the entry's length word. A repeated
        // map and elevation leaves the index on the last one.
        set_be32(out, automap_index_at(entry.map, entry.elevation), static_cast<uint32_t>(out.size()));
        put_be32(out, static_cast<uint32_t>(entry.data.size()));
        out.push_back(static_cast<uint8_t>(entry.kind));
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    set_be32(out, 1, static_cast<uint32_t>(out.size()));
    return out;
}

int32_t automap_index_of(const std::vector<uint8_t>& file, int map, int elevation)
{
    size_t at = automap_index_at(map, elevation);
    // The signed result makes the 0xFFFFFFFF of a map that is never recorded read as -1.
    return static_cast<int32_t>(static_cast<uint32_t>(file[at]) << 24 | static_cast<uint32_t>(file[at + 1]) << 16
                                | static_cast<uint32_t>(file[at + 2]) << 8 | file[at + 3]);
}

} // namespace drovane::test
