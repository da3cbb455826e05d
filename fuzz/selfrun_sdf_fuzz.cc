// Demo descriptions (".sdf"): any bytes either prepare a playback whose two names are terminated plain
// file names, or are refused with the module left idle for the next demo.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "game/shell/selfrun.h"
#include "platform.h"
#include "plib/db/db.h"
#include "support/scratch.h"

using namespace drovane;

static test::ScratchDir* dir = nullptr;

// A plain name: no separator, drive or parent step, and at most 12 characters before its terminator.
static bool plain(const char* name)
{
    const void* end = std::memchr(name, '\0', 13);
    return end != nullptr && name[0] != '\0' && std::strpbrk(name, "\\/:") == nullptr
        && std::strcmp(name, "..") != 0 && std::strcmp(name, ".") != 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dir = new test::ScratchDir();
    std::filesystem::create_directories(dir->join("selfrun"));
    db_init(nullptr, nullptr, dir->path().c_str(), 0);
    platform_set_clock(nullptr, [](uint32_t) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test::write_file(dir->join("selfrun/fuzz.sdf"), std::vector<uint8_t>(data, data + size));
    SelfrunData read;
    std::memset(&read, 0x5A, sizeof(read));
    int rc = selfrun_prep_playback("fuzz.sdf", &read);
    if (rc == 0) {
        if (size < static_cast<size_t>(SELFRUN_FILE_SIZE) || selfrun_state != SELFRUN_PLAYBACK
            || !plain(read.recordingFileName) || !plain(read.mapFileName)) {
            __builtin_trap();
        }
        // The recorder's end call is what leaves playback.
        selfrun_playback_callback(0);
    } else if (selfrun_state != SELFRUN_IDLE) {
        __builtin_trap(); // a refused file leaves nothing prepared
    }
    return 0;
}
