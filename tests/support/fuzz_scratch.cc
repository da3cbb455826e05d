// Fuzz target set-up.
#include "support/fuzz_scratch.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform.h"
#include "int/window.h"
#include "plib/vxw/input.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "support/font_writer.h"

#include <vector>

#include "plib/db/db.h"

namespace drovane::test {

const ScratchDir& fuzz_dir()
{
    // Saves sync every file they write, and a sync on a disk costs milliseconds: a target that saves would run
    // a few dozen inputs a second. So a memory file system, when there is one and no other place was asked for.
    static bool memory = [] {
        return std::getenv("TMPDIR") == nullptr && access("/dev/shm", W_OK | X_OK) == 0
            && setenv("TMPDIR", "/dev/shm", 0) == 0;
    }();
    (void)memory;
    static ScratchDir dir;
    return dir;
}

bool fuzz_db_open()
{
    return db_init(nullptr, nullptr, fuzz_dir().path().c_str(), 0) != DB_INVALID;
}

bool fuzz_write_input(const std::string& relative, const uint8_t* data, size_t size)
{
    return write_file(fuzz_dir().join(relative), std::vector<uint8_t>(data, data + size));
}

namespace {

uint32_t fuzz_now = 1000;

// Every reading moves the clock on, so that waits and fades of any length end.
uint32_t fuzz_clock()
{
    fuzz_now += 1u << 16;
    return fuzz_now;
}

void fuzz_no_delay(uint32_t)
{
}

} // namespace

bool fuzz_windows_open()
{
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<std::pair<int, int>> widths;
    for (int c = 0; c < 256; c++) {
        widths.emplace_back(c, 6);
    }
    if (!write_file(fuzz_dir().join("font0.fon"), font_file(solid_font(256, 8, 0, widths))) || !fuzz_db_open()) {
        return false;
    }
    platform_set_clock(fuzz_clock, fuzz_no_delay);
    initWindow(1, 0);
    // The dummy window never gains focus; the input loop would wait for it.
    VXW95_isActive = true;
    return win_active();
}

ObjectWorld& fuzz_object_world()
{
    // Never destroyed: the engine state it set up outlives every input.
    static ObjectWorld* world = [] {
        ObjectWorld* opened = new ObjectWorld();
        if (!opened->open())
            __builtin_trap();
        return opened;
    }();
    return *world;
}

} // namespace drovane::test
