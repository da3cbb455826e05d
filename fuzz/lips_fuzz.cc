// Lip-sync file reading: any bytes fail cleanly or give arrays of the counts they declare, inside the file.
#include <cstddef>
#include <cstdint>

#include "game/sound/lips.h"

using namespace drovane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lip_info.phonemeCount = 0;
    lip_info.markerCount = 0;
    // Twice: the second read of an unknown version goes on with the counts the first one left.
    for (int pass = 0; pass < 2; pass++) {
        int rc = lips_read_bytes(data, size);
        if (rc != 0) {
            continue;
        }
        if (lip_info.phonemes == nullptr || lip_info.markers == nullptr || lip_info.phonemeCount < 0
            || lip_info.markerCount < 0
            || static_cast<size_t>(lip_info.phonemeCount) + 8 * static_cast<size_t>(lip_info.markerCount) > size) {
            __builtin_trap();
        }
        // Touch every element so that the sanitizers see each read.
        unsigned sum = 0;
        for (int i = 0; i < lip_info.phonemeCount; i++) {
            sum += lip_info.phonemes[i];
        }
        for (int i = 0; i < lip_info.markerCount; i++) {
            sum += static_cast<unsigned>(lip_info.markers[i].position);
        }
        if (sum == 0xFFFFFFFFu) {
            lip_info.word10 = 0;
        }
    }
    lips_free_speech();
    return 0;
}
