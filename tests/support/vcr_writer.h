// Builds input recordings (".vcr") in memory: big-endian records of type, time, counter and payload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drovane::test {

class VcrWriter {
public:
    VcrWriter& start(uint32_t time, uint32_t counter, int32_t x, int32_t y, int32_t layout = 0);
    // A press or repeat of key k is k, a release ~k.
    VcrWriter& key(uint32_t time, uint32_t counter, int16_t key);
    VcrWriter& mouse(uint32_t time, uint32_t counter, int32_t dx, int32_t dy, int32_t buttons);
    // Any record header with the given type and payload bytes (damaged files).
    VcrWriter& raw(uint32_t type, uint32_t time, uint32_t counter, const std::vector<uint8_t>& payload);
    // Cuts the last n bytes (a partial record at the end).
    VcrWriter& truncate(size_t n);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    bool write(const std::string& path) const;

private:
    void u32(uint32_t v);
    std::vector<uint8_t> bytes_;
};

// One decoded record, as a test reads a written file back.
struct VcrRecord {
    uint32_t type = 0;
    uint32_t time = 0;
    uint32_t counter = 0;
    int32_t a = 0;  // start: x; key: key number; mouse: dx
    int32_t b = 0;  // start: y; mouse: dy
    int32_t c = 0;  // start: layout; mouse: buttons
};

// Reads records until the bytes end or a record is short or of an unknown type.
std::vector<VcrRecord> read_vcr(const std::vector<uint8_t>& bytes);

} // namespace drovane::test
