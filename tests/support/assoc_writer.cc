// Associative-array file writer for tests and fuzz seeds.
#include "support/assoc_writer.h"

namespace drovane::test {

// Nothing compares count, capacity or value_size with the entries, which is how damaged files are
// made. Only the low 8 bits of a key's length are stored.
std::vector<uint8_t> assoc_file_bytes(uint32_t count, uint32_t capacity, uint32_t value_size,
    const std::vector<AssocFileEntry>& entries)
{
    std::vector<uint8_t> out;
    put_be32(out, count);
    put_be32(out, capacity);
    put_be32(out, value_size);
    put_be32(out, 0);
    for (const AssocFileEntry& entry : entries) {
        out.push_back(static_cast<uint8_t>(entry.key.size()));
        out.insert(out.end(), entry.key.begin(), entry.key.end());
        out.insert(out.end(), entry.value.begin(), entry.value.end());
    }
    return out;
}

// Still leaves value_size to the caller: each entry's value must have that many bytes for the file
// to be well formed.
std::vector<uint8_t> assoc_file_bytes(uint32_t value_size, const std::vector<AssocFileEntry>& entries)
{
    auto n = static_cast<uint32_t>(entries.size());
    return assoc_file_bytes(n, n, value_size, entries);
}

} // namespace drovane::test
