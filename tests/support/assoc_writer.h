// Builds associative-array files byte by byte, including damaged ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace drovane::test {

struct AssocFileEntry {
    std::string key;
    std::vector<uint8_t> value;
};

// Header words as given, then each entry's length byte, key and value bytes (no checks).
std::vector<uint8_t> assoc_file_bytes(uint32_t count, uint32_t capacity, uint32_t value_size,
    const std::vector<AssocFileEntry>& entries);
// A well-formed file: count and capacity equal to the number of entries.
std::vector<uint8_t> assoc_file_bytes(uint32_t value_size, const std::vector<AssocFileEntry>& entries);

} // namespace drovane::test
