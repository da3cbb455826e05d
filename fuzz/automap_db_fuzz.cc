// Automap database: any bytes are refused or give an index whose every entry lies inside the file and unpacks
// into the image buffer without reading or writing past either; the whole-file check (what a save stores and a
// load installs) accepts exactly the files whose every entry unpacks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/screens/automap_db.h"

using namespace drovane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AutomapHeader header;
    if (automap_db_parse(data, size, &header) != 0) {
        if (automap_db_check(data, size) == 0) {
            __builtin_trap();
        }
        return 0;
    }
    if (static_cast<size_t>(header.dataSize) != size) {
        __builtin_trap();
    }
    std::vector<unsigned char> image(AUTOMAP_IMAGE_SIZE);
    bool whole = true;
    for (int map = 0; map < AUTOMAP_MAPS; map++) {
        for (int elevation = 0; elevation < AUTOMAP_ELEVATIONS; elevation++) {
            int32_t offset = header.offsets[map][elevation];
            if (offset < -1 || (offset > 0 && offset < AUTOMAP_HEADER_SIZE) || offset >= header.dataSize) {
                __builtin_trap();
            }
            if (automap_db_image(data, size, &header, map, elevation, image.data()) != 0 && offset > 0) {
                whole = false;
            }
        }
    }
    if ((automap_db_check(data, size) == 0) != whole) {
        __builtin_trap();
    }
    return 0;
}
