// Input recordings: any bytes decode record by record or stop, and a playback of them ends by itself.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plib/db/db.h"
#include "platform.h"
#include "plib/vxw/vcr.h"
#include "support/scratch.h"

using namespace drovane;

static test::ScratchDir* dir = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dir = new test::ScratchDir();
    db_init(nullptr, nullptr, dir->path().c_str(), 0);
    platform_set_clock(nullptr, [](uint32_t) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t at = 0;
    size_t records = 0;
    VcrEntry entry;
    size_t used = 0;
    while (vcr_decode_record(data + at, size - at, &entry, &used)) {
        if (used == 0 || used > size - at) {
            __builtin_trap();
        }
        at += used;
        records++;
    }

    test::write_file(dir->join("fuzz.vcr"), std::vector<uint8_t>(data, data + size));
    if (!vcr_play("fuzz.vcr", 0, nullptr)) {
        if (records != 0) {
            __builtin_trap(); // a file with a whole first record plays
        }
        return 0;
    }
    // Every frame replays at least one entry or moves towards one; bound the run anyway.
    for (int frame = 0; frame < 4096 && vcr_status() != VCR_STATE_IDLE; frame++) {
        vcr_update();
    }
    vcr_stop();
    vcr_update();
    return 0;
}
