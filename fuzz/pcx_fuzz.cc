// PCX reading: the byte decoder and the file loader each give exactly the picture and palette a separate
// reading of the bytes finds here, and refuse exactly the files it refuses.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "int/datafile.h"
#include "int/memdbg.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

namespace {

// The reader's limits on what a header may claim (a refusal, not a format rule).
constexpr int64_t kMaxPixels = 64 * 1024 * 1024;
constexpr int64_t kMaxPixelsPerByte = 63;

struct Picture {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width x height, rows packed
    bool has_palette = false;
    const uint8_t* palette = nullptr; // 768 bytes inside the input
};

int le16(const uint8_t* p)
{
    return p[0] | p[1] << 8;
}

// Reads the file in two passes: first the whole run-length stream as one line of bytes (a run may cross rows),
// then lays it out, line length bytes a row, each row starting width bytes after the one before.
Picture read_picture(const uint8_t* data, size_t size)
{
    Picture out;
    if (size < 128) {
        return out;
    }
    const int width = le16(data + 8) - le16(data + 4) + 1;
    const int height = le16(data + 10) - le16(data + 6) + 1;
    const int planes = data[65];
    const int64_t line = static_cast<int64_t>(planes) * le16(data + 66);
    if (width < 1 || height < 1 || planes < 1 || planes > 4 || line < width) {
        return out;
    }
    const int64_t total = line * height;
    if (total > kMaxPixels || total > kMaxPixelsPerByte * static_cast<int64_t>(size - 128)) {
        return out;
    }

    std::vector<uint8_t> stream;
    stream.reserve(static_cast<size_t>(total));
    size_t at = 128;
    while (static_cast<int64_t>(stream.size()) < total && at < size) {
        const uint8_t b = data[at++];
        if (b < 0xC0) {
            stream.push_back(b);
            continue;
        }
        if (at == size) {
            break;
        }
        const uint8_t value = data[at++];
        const int64_t room = total - static_cast<int64_t>(stream.size());
        const int64_t count = b - 0xC0;
        stream.insert(stream.end(), static_cast<size_t>(count < room ? count : room), value);
    }

    // What the file never gives stays 0.
    std::vector<uint8_t> laid(static_cast<size_t>(static_cast<int64_t>(height - 1) * width + line), 0);
    for (size_t i = 0; i < stream.size(); i++) {
        const int64_t row = static_cast<int64_t>(i) / line;
        const int64_t col = static_cast<int64_t>(i) % line;
        laid[static_cast<size_t>(row * width + col)] = stream[i];
    }
    out.ok = true;
    out.width = width;
    out.height = height;
    out.pixels.assign(laid.begin(), laid.begin() + static_cast<ptrdiff_t>(static_cast<int64_t>(width) * height));
    if (data[1] == 5 && size >= 769 && data[size - 769] == 12) {
        out.has_palette = true;
        out.palette = data + size - 768;
    }
    return out;
}

// A palette buffer's contents before a read: a refusal, or a file without a palette, leaves them.
void fill_sentinel(uint8_t* palette)
{
    for (int i = 0; i < 768; i++) {
        palette[i] = static_cast<uint8_t>(i * 7 + 3);
    }
}

bool holds_sentinel(const uint8_t* palette)
{
    uint8_t expected[768];
    fill_sentinel(expected);
    return std::memcmp(palette, expected, sizeof(expected)) == 0;
}

// Traps unless a reader's result is the picture expected.
void check(const Picture& expected, const unsigned char* pixels, int width, int height, const unsigned char* palette)
{
    if ((pixels != nullptr) != expected.ok) {
        __builtin_trap();
    }
    if (pixels != nullptr) {
        if (width != expected.width || height != expected.height ||
            std::memcmp(pixels, expected.pixels.data(), expected.pixels.size()) != 0) {
            __builtin_trap();
        }
    }
    const bool palette_read = expected.ok && expected.has_palette;
    if (palette_read ? std::memcmp(palette, expected.palette, 768) != 0 : !holds_sentinel(palette)) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    test::fuzz_db_open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Picture expected = read_picture(data, size);

    // The decoder gets an exact-size copy, so a read past the end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    unsigned char palette[768];
    fill_sentinel(palette);
    int w = -1;
    int h = -1;
    unsigned char* pixels = pcxDecode(bytes.data(), bytes.size(), &w, &h, palette);
    check(expected, pixels, w, h, palette);
    if (pixels != nullptr) {
        myfree(pixels, __FILE__, __LINE__);
    }

    test::fuzz_write_input("f.pcx", bytes.data(), bytes.size());
    fill_sentinel(datafileGetPalette());
    int fw = -1;
    int fh = -1;
    unsigned char* loaded = loadRawDataFile("f.pcx", &fw, &fh);
    check(expected, loaded, fw, fh, datafileGetPalette());
    if (loaded != nullptr) {
        myfree(loaded, __FILE__, __LINE__);
    }
    return 0;
}
