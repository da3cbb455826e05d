// The load screen's scan of a slot: the input is one slot's "SAVE.DAT", and the screen opens on it over the
// sample game (started once), reads every slot's header, draws the selected one's picture and information,
// and is left with Escape. The first byte picks the slot and where the file lies: in the slot, in the copy a
// stopped save moved aside (".OLD"), or in a half-written new one (".NEW"). The scan never changes a slot it
// reads and never loads a game.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/base/game_shared.h"
#include "game/shell/game.h"
#include "game/shell/loadsave.h"
#include "game/sound/gsound.h"
#include "game/world/map.h"
#include "platform.h"
#include "plib/vxw/win.h"
#include "support/input_driver.h"
#include "support/input_script.h"
#include "support/sample_copy.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

namespace fs = std::filesystem;

ScratchDir* data_dir = nullptr;
InputDriver* input = nullptr;
bool started = false;

bool terminated(const char* field, size_t size)
{
    return std::memchr(field, '\0', size) != nullptr;
}

void start()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    win_set_system_error_box([](const char* text) { std::fprintf(stderr, "error box: %s\n", text); });
    data_dir = new ScratchDir();
    ScopedCwd cwd(data_dir->path());
    input = new InputDriver();
    platform_set_exit([](int) {});
    static char arg0[] = "drovane";
    static char* argv[] = {arg0, nullptr};
    // Fades at start-up wait on the clock.
    input->set_tick_step(1);
    if (!sample_copy(data_dir->path()) || game_init("DROVANE", false, 0, 0, 1, argv) != 0) {
        std::fprintf(stderr, "the sample game did not start\n");
        return;
    }
    input->set_tick_step(0);
    gsound_background_disable();
    char name[] = "S13ENT.MAP";
    started = map_load(name) == 0;
    if (!started) {
        std::fprintf(stderr, "the sample map did not load\n");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!started || size == 0) {
        return 0;
    }
    ScopedCwd cwd(data_dir->path());
    int slot = data[0] % LS_SLOT_COUNT;
    static const char* const kPlaces[] = {"", ".OLD", ".NEW"};
    const char* place = kPlaces[data[0] / LS_SLOT_COUNT % 3];
    char dir[64];
    std::snprintf(dir, sizeof(dir), "data/SAVEGAME/SLOT%.2d", slot + 1);
    std::vector<uint8_t> file(data + 1, data + size);
    fs::remove_all("data/SAVEGAME");
    fs::create_directories(std::string(dir) + place);
    if (!write_file(std::string(dir) + place + "/SAVE.DAT", file)) {
        return 0;
    }
    slot_cursor = slot;
    int result;
    {
        // No steps: the screen's first pass reads Escape.
        InputScript steps(*input);
        result = LoadGame(1);
    }
    if (result != 0) {
        __builtin_trap();
    }
    int status = LSstatus[slot];
    if (status != SLOT_EMPTY && status != SLOT_VALID && status != SLOT_UNREADABLE) {
        __builtin_trap();
    }
    // A slot moved aside is put back; a half-written one is removed; a slot in place stays as it was.
    bool kept = place[0] != '.' || place[1] == 'O';
    std::string path = std::string(dir) + "/SAVE.DAT";
    if ((kept ? read_file(path) != file : fs::exists(path)) || fs::exists(std::string(dir) + ".NEW")
        || fs::exists(std::string(dir) + ".OLD")) {
        __builtin_trap();
    }
    // A stored game time below zero (its top bit set: past the clock's end reads so too) is a damaged header.
    constexpr size_t kTimeAt = 107;
    if (status == SLOT_VALID && file.size() > kTimeAt && (file[kTimeAt] & 0x80) != 0) {
        __builtin_trap();
    }
    if (status == SLOT_VALID) {
        const SaveSlotHeader& header = LSData[slot];
        if (!kept || !terminated(header.characterName, sizeof(header.characterName))
            || !terminated(header.description, sizeof(header.description))
            || !terminated(header.mapName, sizeof(header.mapName)) || !map_name_is_plain(header.mapName)) {
            __builtin_trap();
        }
    }
    game_user_wants_to_quit = 0;
    return 0;
}
