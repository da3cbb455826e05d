// The automap database file: images cell by cell, entries packed or raw, and whole files with any index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace drovane::test {

// A 10000-byte image with every cell empty.
std::vector<uint8_t> automap_blank_image();
// Sets the cell of hexagon (row, column), column 1 to 199 (column 0 lives in the next row's first byte).
void automap_set_cell(std::vector<uint8_t>& image, int row, int column, int value);
// The value of a cell as the wrist computer reads it: k-th cell of a row in byte order, top bits first.
int automap_cell_in_order(const std::vector<uint8_t>& image, int row, int k);

struct AutomapEntrySpec {
    int map;
    int elevation;
    int kind;  // 1 packed, 0 raw
    std::vector<uint8_t> data;
};

// The entry of an image: packed when that fits in 10000 bytes, else raw.
AutomapEntrySpec automap_entry(int map, int elevation, const std::vector<uint8_t>& image);
// A file of the default index with the entries appended in the order given.
std::vector<uint8_t> automap_db_bytes(const std::vector<AutomapEntrySpec>& entries = {});
// The index value of a map elevation in a file's bytes.
int32_t automap_index_of(const std::vector<uint8_t>& file, int map, int elevation);
// The file offset of an index slot, to patch.
size_t automap_index_at(int map, int elevation);

} // namespace drovane::test
