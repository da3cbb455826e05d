// Whole save slots: the sample game is saved into slot 1 once; each input is a list of damages to that slot
// (bytes overwritten in one of its files, a file cut, grown or removed, a map copy's name changed in the list)
// and the damaged slot is loaded. A load that fails leaves the slot untouched, and nothing is ever written
// outside the slot, the maps folder and the slot's own scratch.
// Most inputs load into a game with no map, as from the main menu: nothing is kept first, and a failed load
// leaves no object of a map behind. An input whose first byte has its top bit set loads over the sample map
// instead, which the load keeps first and brings back whole when it fails: a save and two loads that only those
// inputs pay for.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/shell/game.h"
#include "game/base/game_shared.h"
#include "game/shell/game_main.h"
#include "game/shell/loadsave.h"
#include "game/sound/gsound.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile_refresh.h"
#include "platform.h"
#include "plib/vxw/win.h"
#include "support/sample_copy.h"
#include "support/scratch.h"
#include "support/world_state.h"

using namespace drovane;
using namespace drovane::test;

namespace {

namespace fs = std::filesystem;

ScratchDir* data_dir = nullptr;
bool opened = false;
uint32_t fade_tick = 0;
std::map<std::string, std::vector<uint8_t>> good;
const char* const kSlot = "data/SAVEGAME/SLOT01";

std::map<std::string, std::vector<uint8_t>> slot_files()
{
    std::map<std::string, std::vector<uint8_t>> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(kSlot, error)) {
        files[entry.path().filename().string()] = read_file(entry.path().string());
    }
    return files;
}

// No object but the player (and the pointer's) is left of a map.
bool only_player()
{
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object != obj_dude && (object->flags & OBJECT_TEMPORARY) == 0) {
            return false;
        }
    }
    return true;
}

// The game as the main menu leaves it: reset, with no map.
void leave_map()
{
    game_reset();
    map_new_map();
}

void start()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    win_set_system_error_box([](const char* text) { std::fprintf(stderr, "error box: %s\n", text); });
    data_dir = new ScratchDir();
    ScopedCwd cwd(data_dir->path());
    static char arg0[] = "drovane";
    static char* argv[] = {arg0, nullptr};
    platform_set_clock([] { return fade_tick; }, [](uint32_t ms) { fade_tick += ms; });
    if (!sample_copy(data_dir->path()) || game_init("DROVANE", false, 0, 0, 1, argv) != 0) {
        std::fprintf(stderr, "the sample game did not start\n");
        return;
    }
    gsound_background_disable();
    char name[] = "S13ENT.MAP";
    slot_cursor = 0;
    std::snprintf(LSData[0].description, sizeof(LSData[0].description), "fuzz");
    opened = map_load(name) == 0 && SaveSlot() == 0;
    good = slot_files();
    if (!opened || good.count("SAVE.DAT") == 0) {
        std::fprintf(stderr, "the sample game was not saved\n");
        opened = false;
    }
    leave_map();
    // Nobody sees the screen: whole-view redraws (the map load's and the load's end) are skipped. The
    // player's placement still draws the loaded map's floor, objects and roofs once.
    static const TileTestHooks no_redraw = {nullptr, [] {}, nullptr};
    tile_set_test_hooks(&no_redraw);
}

uint8_t next(const uint8_t*& data, const uint8_t* end)
{
    return data < end ? *data++ : 0;
}

uint32_t next32(const uint8_t*& data, const uint8_t* end)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; i++) {
        value = value << 8 | next(data, end);
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start();
    return 0;
}

// Each damage: a kind byte (the first one's top bit puts the sample map under the load), a file byte (SAVE.DAT, a
// map copy, the automap copy, a new file), a 32-bit offset, a length byte and that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!opened) {
        return 0;
    }
    ScopedCwd cwd(data_dir->path());
    bool keep = size > 0 && (data[0] & 0x80) != 0;
    std::map<std::string, std::vector<uint8_t>> files = good;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        names.push_back(name);
    }
    const uint8_t* end = data + size;
    for (int steps = 0; data < end && steps < 16; steps++) {
        uint8_t kind = next(data, end);
        uint8_t which = next(data, end);
        std::string name = which % 5 == 4 ? "EXTRA.SAV" : names[which % names.size()];
        std::vector<uint8_t>& file = files[name];
        size_t offset = file.empty() ? 0 : next32(data, end) % (file.size() + 1);
        uint8_t length = next(data, end);
        std::vector<uint8_t> bytes;
        for (int i = 0; i < length; i++) {
            bytes.push_back(next(data, end));
        }
        switch (kind % 4) {
        case 0:  // overwrite
            for (size_t i = 0; i < bytes.size() && offset + i < file.size(); i++) {
                file[offset + i] = bytes[i];
            }
            break;
        case 1:  // cut
            file.resize(offset);
            break;
        case 2:  // insert
            file.insert(file.begin() + static_cast<long>(offset), bytes.begin(), bytes.end());
            break;
        default:
            files.erase(name);
            break;
        }
    }
    fs::remove_all(kSlot);
    fs::create_directories(kSlot);
    for (const auto& [name, bytes] : files) {
        write_file(std::string(kSlot) + "/" + name, bytes);
    }
    if (keep) {
        char name[] = "S13ENT.MAP";
        if (map_load(name) != 0) {
            __builtin_trap();
        }
        // What the player sees on entering is marked so by the game's first look, which a load's entry takes.
        obj_process_seen();
    } else if (map_data.name[0] != '\0') {
        leave_map();
    }
    std::string before = keep ? world_state_digest() : "";
    std::vector<std::string> outside;
    for (const auto& entry : fs::recursive_directory_iterator("data")) {
        outside.push_back(entry.path().string());
    }
    // A stored game time below zero (its top bit set: past the clock's end reads so too) is refused.
    constexpr size_t kTimeAt = 107;
    auto header = files.find("SAVE.DAT");
    bool time_outside = header != files.end() && header->second.size() > kTimeAt
        && (header->second[kTimeAt] & 0x80) != 0;
    int loaded = LoadSlot(0);
    if (time_outside && loaded != -1) {
        __builtin_trap();
    }
    if (loaded == -1) {
        // Without a game to bring back, the caller tears the world down next (here the next input does).
        if ((keep ? world_state_digest() != before : !only_player()) || slot_files() != files) {
            __builtin_trap();
        }
    }
    if (isLoadingGame()) {
        __builtin_trap();
    }
    // Only the slot, the maps folder and the game's own configuration may change.
    for (const auto& entry : fs::recursive_directory_iterator("data")) {
        std::string path = entry.path().string();
        if (path.rfind("data/MAPS", 0) != 0 && path.rfind(kSlot, 0) != 0 && path.rfind("data/SAVEGAME", 0) != 0) {
            bool known = false;
            for (const std::string& old : outside) {
                known = known || old == path;
            }
            if (!known) {
                std::fprintf(stderr, "written outside the slot: %s\n", path.c_str());
                __builtin_trap();
            }
        }
    }
    game_user_wants_to_quit = 0;
    return 0;
}
