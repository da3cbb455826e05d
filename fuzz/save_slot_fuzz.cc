// Whole save slots: the sample game is saved into slot 1 once; each input is a list of damages to that slot
// (bytes overwritten in one of its files, a file cut, grown or removed, a map copy's name changed in the list)
// and the damaged slot is loaded. A load that fails leaves the slot untouched, and nothing is ever written
// outside the slot, the maps folder and the slot's own scratch. A slot whose damage, as read here, touched no
// byte a reader checks (none at all, or header fields no reader checks, or a value written inside its range:
// the game time from 0 to the clock's end, the elevation from 0 to 2) must load, and give the game as saved
// with the header's name and time: the world (when the time is not so late that the map ages), the player, the
// clock and the volumes the mixer was left at.
// Most inputs load into a game with no map, as from the main menu: nothing is kept first, and a failed load
// leaves no object of a map behind. An input whose first byte has its top bit set loads over the sample map
// instead, which the load keeps first and brings back whole when it fails: a save and two loads that only those
// inputs pay for.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/base/game_shared.h"
#include "game/base/game_time.h"
#include "game/rules/critter.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/loadsave.h"
#include "game/shell/options.h"
#include "game/sound/gsound.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile_refresh.h"
#include "int/sound.h"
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
// The game as saved, and the volumes it was saved with (each its own, so that one given in another's place shows).
std::string saved_world;
int saved_time = 0;
constexpr int kTicksPerHour = 36000;
const int kVolumes[4] = {3001, 12002, 21003, 30004};

// Fields of the header "SAVE.DAT" begins with, as laid out: offset and length.
struct Field {
    size_t at;
    size_t size;
};
constexpr Field kName = {29, 32};
constexpr Field kTime = {107, 4};
constexpr Field kElevation = {111, 2};
// What no reader checks: the player's name, the description, the real and the game's date, the time, the map's
// number, the picture with the bytes after it; the time and the elevation within their ranges (below).
constexpr Field kUnchecked[] = {{29, 32 + 30 + 10 + 6}, kTime, kElevation, {113, 2}, {131, 30051 - 131}};

uint32_t be(const std::vector<uint8_t>& bytes, Field field)
{
    uint32_t value = 0;
    for (size_t i = 0; i < field.size; i++) {
        value = value << 8 | bytes[field.at + i];
    }
    return value;
}

// What a slot whose damage no reader can see must give: the header's name and the time the clock takes from it.
struct Untouched {
    bool holds = false;
    std::string name;
    int time = 0;
};

Untouched untouched(const std::map<std::string, std::vector<uint8_t>>& files)
{
    Untouched result;
    if (files.size() != good.size()) {
        return result;
    }
    for (const auto& [name, bytes] : good) {
        auto found = files.find(name);
        if (found == files.end() || found->second.size() != bytes.size()) {
            return result;
        }
        const std::vector<uint8_t>& now = found->second;
        for (size_t i = 0; i < bytes.size(); i++) {
            if (now[i] == bytes[i]) {
                continue;
            }
            bool free = false;
            for (const Field& field : kUnchecked) {
                free = free || (name == "SAVE.DAT" && i >= field.at && i < field.at + field.size);
            }
            if (!free) {
                return result;
            }
        }
    }
    const std::vector<uint8_t>& header = files.at("SAVE.DAT");
    uint32_t time = be(header, kTime);
    if (time > 0x7FFFFFFFu || be(header, kElevation) > 2) {
        return result;
    }
    const char* name = reinterpret_cast<const char*>(&header[kName.at]);
    result.name.assign(name, strnlen(name, kName.size));
    // The clock holds a time of 0 as 1.
    result.time = time == 0 ? 1 : static_cast<int>(time);
    result.holds = true;
    return result;
}

// The saved world's digest with the name and the time a header gave.
std::string world_with(const std::string& name, int time)
{
    std::string world = saved_world;
    auto put = [&](const std::string& before, const std::string& after, const std::string& value) {
        size_t from = world.find(before);
        size_t to = from == std::string::npos ? from : world.find(after, from + before.size());
        if (to == std::string::npos) {
            __builtin_trap();
        }
        world.replace(from + before.size(), to - from - before.size(), value);
    };
    put(" time ", " combat ", std::to_string(time));
    put("\nplayer ", " cid ", name);
    return world;
}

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
    opened = map_load(name) == 0;
    preferences.master_volume = kVolumes[0];
    preferences.music_volume = kVolumes[1];
    preferences.sndfx_volume = kVolumes[2];
    preferences.speech_volume = kVolumes[3];
    JustUpdate();
    opened = opened && SaveSlot() == 0;
    // Saving marks what the player has seen: the world as saved is the one after the save.
    saved_world = world_state_digest();
    saved_time = game_time();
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
    auto header = files.find("SAVE.DAT");
    bool time_outside = header != files.end() && header->second.size() > kTime.at
        && (header->second[kTime.at] & 0x80) != 0;
    Untouched expect = untouched(files);
    // Volumes the slot does not hold, which a load must replace with its own.
    gsound_set_master_volume(5);
    gsound_background_volume_set(5);
    gsound_set_sfx_volume(5);
    gsound_speech_volume_set(5);
    int loaded = LoadSlot(0);
    if (time_outside && loaded != -1) {
        __builtin_trap();
    }
    if (expect.holds) {
        if (loaded != 0) {
            std::fprintf(stderr, "a slot no reader sees damaged was refused\n");
            __builtin_trap();
        }
        // A clock an hour or more past the save's ages the map on entering it (its critters heal): the world is
        // the one saved only short of that.
        bool aged = static_cast<long long>(expect.time) - saved_time >= kTicksPerHour;
        if (game_time() != expect.time || critter_name(obj_dude) != expect.name
            || (!aged && world_state_digest() != world_with(expect.name, expect.time))) {
            std::fprintf(stderr, "the load did not give the game saved:\n%s\nbut\n%s\n",
                world_with(expect.name, expect.time).c_str(), world_state_digest().c_str());
            __builtin_trap();
        }
        if (soundGetMasterVolume() != kVolumes[0] || gsound_get_master_volume() != kVolumes[0]
            || gsound_background_volume_get() != kVolumes[1] || gsound_get_sfx_volume() != kVolumes[2]
            || gsound_speech_volume_get() != kVolumes[3]) {
            std::fprintf(stderr, "the load did not give the volumes saved\n");
            __builtin_trap();
        }
        if (slot_files() != files) {
            __builtin_trap();
        }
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
