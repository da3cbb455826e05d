// PCX reading: any bytes either fail or give a width x height picture read only from inside the file, and the
// file loader agrees with the byte decoder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "int/datafile.h"
#include "int/memdbg.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    test::fuzz_db_open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The decoder gets an exact-size copy, so a read past the end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    unsigned char palette[768];
    int w = -1;
    int h = -1;
    unsigned char* pixels = pcxDecode(bytes.data(), bytes.size(), &w, &h, palette);
    if (pixels != nullptr) {
        if (w <= 0 || h <= 0) {
            __builtin_trap();
        }
        // Touch every pixel a caller may read.
        unsigned sum = 0;
        for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); i++) {
            sum += pixels[i];
        }
        (void)sum;
    }

    test::fuzz_write_input("f.pcx", bytes.data(), bytes.size());
    int fw = -1;
    int fh = -1;
    unsigned char* loaded = loadRawDataFile("f.pcx", &fw, &fh);
    if ((loaded == nullptr) != (pixels == nullptr)) {
        __builtin_trap();
    }
    if (loaded != nullptr) {
        if (fw != w || fh != h || std::memcmp(loaded, pixels, static_cast<size_t>(w) * static_cast<size_t>(h)) != 0) {
            __builtin_trap();
        }
        myfree(loaded, __FILE__, __LINE__);
    }
    if (pixels != nullptr) {
        myfree(pixels, __FILE__, __LINE__);
    }
    return 0;
}
