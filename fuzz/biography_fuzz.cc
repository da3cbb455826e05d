// Character biographies (".bio"): the input becomes the story of the first ready-made character, and the
// selection screen draws it beside the character's statistics on the sample data set. The game starts once,
// before the first input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/shell/game.h"
#include "game/shell/select.h"
#include "platform.h"
#include "plib/vxw/text.h"
#include "plib/vxw/win.h"
#include "support/sample_copy.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

ScratchDir* data_dir = nullptr;
bool started = false;
uint32_t tick = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform_set_exit([](int) {});
    win_set_system_error_box([](const char* text) { std::fprintf(stderr, "error box: %s\n", text); });
    // Fades and waits advance a fake clock instead of sleeping.
    platform_set_clock([] { return tick; }, [](uint32_t ms) { tick += ms; });
    data_dir = new ScratchDir();
    // The game finds its files in the working directory, but only while it runs: between inputs the fuzzer
    // reads and writes corpus files by the paths it was given, which may be relative.
    ScopedCwd cwd(data_dir->path());
    static char arg0[] = "drovane";
    static char* argv[] = {arg0, nullptr};
    started = sample_copy(data_dir->path()) && game_init("DROVANE", false, 0, 0, 1, argv) == 0;
    if (!started)
        std::fprintf(stderr, "the sample game did not start\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!started || size > 8192)
        return 0;
    ScopedCwd cwd(data_dir->path());
    if (!write_file(data_dir->join("data/premade/combat.bio"), std::vector<uint8_t>(data, data + size)))
        return 0;
    premade_index = 0;
    if (!select_init())
        __builtin_trap();
    select_update_display();
    select_exit();
    return 0;
}
