// Input recordings for tests.
#include "support/vcr_writer.h"

#include "support/scratch.h"

namespace drovane::test {

void VcrWriter::u32(uint32_t v)
{
    // Highest byte first: 0x01020304 is stored as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes_.push_back(static_cast<uint8_t>(v >> shift));
    }
}

VcrWriter& VcrWriter::start(uint32_t time, uint32_t counter, int32_t x, int32_t y, int32_t layout)
{
    u32(1);
    u32(time);
    u32(counter);
    u32(static_cast<uint32_t>(x));
    u32(static_cast<uint32_t>(y));
    u32(static_cast<uint32_t>(layout));
    return *this;
}

VcrWriter& VcrWriter::key(uint32_t time, uint32_t counter, int16_t key)
{
    u32(2);
    u32(time);
    u32(counter);
    // The key takes two bytes, not four, so this record is 14 bytes long. A release of key 30 is
    // ~30 = -31, stored as FF E1.
    bytes_.push_back(static_cast<uint8_t>(static_cast<uint16_t>(key) >> 8));
    bytes_.push_back(static_cast<uint8_t>(key));
    return *this;
}

VcrWriter& VcrWriter::mouse(uint32_t time, uint32_t counter, int32_t dx, int32_t dy, int32_t buttons)
{
    u32(3);
    u32(time);
    u32(counter);
    u32(static_cast<uint32_t>(dx));
    u32(static_cast<uint32_t>(dy));
    u32(static_cast<uint32_t>(buttons));
    return *this;
}

VcrWriter& VcrWriter::raw(uint32_t type, uint32_t time, uint32_t counter, const std::vector<uint8_t>& payload)
{
    // Neither the type nor the payload's length is checked, so this can write records that
    // read_vcr stops at.
    u32(type);
    u32(time);
    u32(counter);
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    return *this;
}

VcrWriter& VcrWriter::truncate(size_t n)
{
    // Cutting more than there is leaves no bytes; the plain subtraction would wrap around, as
    // size_t is unsigned.
    bytes_.resize(n > bytes_.size() ? 0 : bytes_.size() - n);
    return *this;
}

bool VcrWriter::write(const std::string& path) const
{
    return write_file(path, bytes_);
}

// The caller makes sure that four bytes lie at `at`. Each is widened before its shift, since a
// byte of 0x80 or more shifted by 24 would not fit an int.
static uint32_t get32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

std::vector<VcrRecord> read_vcr(const std::vector<uint8_t>& bytes)
{
    std::vector<VcrRecord> out;
    size_t at = 0;
    while (at + 12 <= bytes.size()) {
        VcrRecord r;
        r.type = get32(bytes, at);
        r.time = get32(bytes, at + 4);
        r.counter = get32(bytes, at + 8);
        // The whole record's size, its 12 header bytes included. An unknown type gets 0 and ends
        // the reading, as its length cannot be told.
        size_t size = r.type == 2 ? 14 : (r.type == 1 || r.type == 3) ? 24 : 0;
        if (size == 0 || at + size > bytes.size()) {
            break;
        }
        if (r.type == 2) {
            // The cast brings the sign back: FF E1 reads as -31, a release.
            r.a = static_cast<int16_t>((bytes[at + 12] << 8) | bytes[at + 13]);
        } else {
            r.a = static_cast<int32_t>(get32(bytes, at + 12));
            r.b = static_cast<int32_t>(get32(bytes, at + 16));
            r.c = static_cast<int32_t>(get32(bytes, at + 20));
        }
        out.push_back(r);
        at += size;
    }
    return out;
}

} // namespace drovane::test
