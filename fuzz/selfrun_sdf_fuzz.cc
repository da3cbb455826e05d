// Demo descriptions (".sdf"): two 13-byte names and a big-endian stop key. The target reads the bytes itself: a
// file is taken exactly when it holds the 30 bytes and both names are plain file names ended within their 13
// bytes (1 to 8 file-name characters, then at most a dot and 1 to 3 more); a taken one hands back the names'
// bytes and the key as stored, and a refused one leaves the module idle for the next demo.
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

static bool file_char(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || (c != 0 && std::strchr("#@!$`'~^&()-_=[]{}", c) != nullptr);
}

// A name field as a playback takes it.
static bool plain_field(const uint8_t* field)
{
    int i = 0;
    while (i < 13 && file_char(field[i]))
        i++;
    if (i < 1 || i > 8 || i == 13)
        return false;
    if (field[i] == 0)
        return true;
    if (field[i] != '.')
        return false;
    int j = i + 1;
    while (j < 13 && file_char(field[j]))
        j++;
    return j < 13 && field[j] == 0 && j - i - 1 >= 1 && j - i - 1 <= 3;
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
    bool taken = size >= static_cast<size_t>(SELFRUN_FILE_SIZE) && plain_field(data) && plain_field(data + 13);
    if ((rc == 0) != taken || (rc == 0) != (selfrun_state == SELFRUN_PLAYBACK))
        __builtin_trap();
    if (rc == 0) {
        int32_t stop = static_cast<int32_t>(static_cast<uint32_t>(data[26]) << 24 | static_cast<uint32_t>(data[27]) << 16
                                            | static_cast<uint32_t>(data[28]) << 8 | data[29]);
        if (std::memcmp(read.recordingFileName, data, 13) != 0 || std::memcmp(read.mapFileName, data + 13, 13) != 0
            || read.stopKeyCode != stop)
            __builtin_trap();
        // The recorder's end call is what leaves playback.
        selfrun_playback_callback(0);
    } else if (selfrun_state != SELFRUN_IDLE) {
        __builtin_trap();
    }
    return 0;
}
