// The sections of a saved game that no other target reads, each on its own bytes: the first byte picks the
// section, the rest is its data, read into the sample game started once. A section read whole is written back,
// and that copy must read again and write the same bytes: a loader may not take in what its writer cannot
// store. After each input the section, the statistics and the critters' combat numbers go back to the start's.
// The map list reads its copies from a slot directory the start wrote (the start map's copy and a fresh automap
// database) and writes them into a second one; its copy is read from there and written into a third.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/base/game_shared.h"
#include "game/rules/combat.h"
#include "game/rules/combat_ai.h"
#include "game/rules/combat_local.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/party.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/screens/automap.h"
#include "game/screens/editor.h"
#include "game/screens/worldmap_data.h"
#include "game/screens/wristal.h"
#include "game/shell/game.h"
#include "game/shell/intface.h"
#include "game/shell/loadsave_local.h"
#include "game/shell/options.h"
#include "game/sound/gmovie.h"
#include "game/sound/gsound.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "platform.h"
#include "plib/db/db.h"
#include "plib/db/fname.h"
#include "plib/vxw/win.h"
#include "support/automap_writer.h"
#include "support/bytes.h"
#include "support/sample_copy.h"
#include "support/scratch.h"

using namespace drovane;
using namespace drovane::test;

namespace {

using SectionFunc = int (*)(DB_FILE* stream);

struct Section {
    SectionFunc load;
    SectionFunc save;
};

// In the order of the seeds' first byte (tools/fuzz_seeds).
const Section kSections[] = {
    {critter_load, critter_save},
    {critter_kill_count_load, critter_kill_count_save},
    {roll_load, roll_save},
    {combat_load, combat_save},
    {combat_ai_load, combat_ai_save},
    {item_load, item_save},
    {automap_load, automap_save},
    {load_options, save_options},
    {editor_load, editor_save},
    {load_world_map, save_world_map},
    {load_wristal, save_wristal},
    {gmovie_load, gmovie_save},
    {skill_use_slot_load, skill_use_slot_save},
    {partyMemberLoad, partyMemberSave},
    {intface_load, intface_save},
    {LoadObjDudeCid, SaveObjDudeCid},
    {SlotMap2Game, GameMap2Slot},
};
constexpr size_t kSectionCount = sizeof(kSections) / sizeof(kSections[0]);
constexpr size_t kCombat = 3;
constexpr size_t kMapList = 16;

// The slot the map list is read from, and the two its copies are written into, under the patch directory.
const char* const kSlotIn = "SAVEGAME\\FUZZIN";
const char* const kSlotOut[2] = {"SAVEGAME\\FUZZOUT1", "SAVEGAME\\FUZZOUT2"};
SaveSlotHeader loading;

ScratchDir* data_dir = nullptr;
bool started = false;
uint32_t tick = 0;
std::vector<uint8_t> baseline[kSectionCount];
std::vector<uint8_t> stats;
// The critters' combat numbers as the map gave them: a loaded combat renumbers them.
std::vector<std::pair<ObjectHandle, int>> cids;

// The section's bytes as its writer stores them; false when the writer fails.
bool save_bytes(SectionFunc save, std::vector<uint8_t>* bytes)
{
    // A plain stream into a new file: the save helper's sync, or the file system's flush of a file cut to
    // nothing and written again, on every input would be most of the run.
    std::remove(data_dir->join("data/FUZZSECT.OUT").c_str());
    DB_FILE* stream = db_fopen("FUZZSECT.OUT", "wb");
    if (stream == nullptr) {
        return false;
    }
    int result = save(stream);
    db_fclose(stream);
    *bytes = read_file(data_dir->join("data/FUZZSECT.OUT"));
    return result == 0;
}

// Reads bytes through the section's loader from a file of the database, as a slot's reader hands it a stream.
int load_bytes(SectionFunc load, const uint8_t* data, size_t size)
{
    std::string path = data_dir->join("data/FUZZSECT.DAT");
    std::remove(path.c_str());
    if (!write_file(path, std::vector<uint8_t>(data, data + size))) {
        __builtin_trap();
    }
    DB_FILE* stream = db_fopen("FUZZSECT.DAT", "rb");
    if (stream == nullptr) {
        __builtin_trap();
    }
    int result = load(stream);
    db_fclose(stream);
    return result;
}

int load_bytes(SectionFunc load, const std::vector<uint8_t>& bytes)
{
    return load_bytes(load, bytes.data(), bytes.size());
}

void set_slot_dir(const char* dir)
{
    std::snprintf(ls_dir, sizeof(ls_dir), "%s", dir);
}

// The critters' combat numbers as they stand; a map loaded again gives its objects new handles.
void note_cids()
{
    cids.clear();
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        cids.emplace_back(obj_handle(object), object->cid);
    }
}

// A slot is only read outside combat: the load ends a running one first.
void end_combat()
{
    if (combat_running()) {
        combat_over_from_load();
    }
}

// What the game does next with a section it has read.
void use(size_t section)
{
    switch (section) {
    case 0:
        for (int stat = 0; stat < STAT_COUNT; stat++) {
            stat_level(obj_dude, stat);
        }
        for (int skill = 0; skill < SKILL_COUNT; skill++) {
            skill_level(obj_dude, skill);
        }
        intface_update_hit_points(false);
        intface_update_ac(false);
        break;
    case kCombat:
        for (int i = 0; i < combat_list_count(); i++) {
            if (combat_list_obj(i) == nullptr) {
                __builtin_trap();
            }
        }
        break;
    case 9:
        UpdateTownStatus();
        break;
    case 13:
        partyMemberPrepSave();
        partyMemberUnPrepSave();
        break;
    case 14:
        intface_redraw();
        break;
    default:
        break;
    }
}

void start()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform_set_exit([](int) {});
    win_set_system_error_box([](const char* text) { std::fprintf(stderr, "error box: %s\n", text); });
    platform_set_clock([] { return tick; }, [](uint32_t ms) { tick += ms; });
    data_dir = new ScratchDir();
    ScopedCwd cwd(data_dir->path());
    static char arg0[] = "drovane";
    static char* argv[] = {arg0, nullptr};
    if (!sample_copy(data_dir->path()) || game_init("DROVANE", false, 0, 0, 1, argv) != 0) {
        std::fprintf(stderr, "the sample game did not start\n");
        return;
    }
    gsound_background_disable();
    char name[] = "S13ENT.MAP";
    if (map_load(name) != 0) {
        std::fprintf(stderr, "the sample map did not load\n");
        return;
    }
    for (const char* dir : {kSlotIn, kSlotOut[0], kSlotOut[1]}) {
        std::string path = data_dir->join("data/" + std::string(dir));
        std::replace(path.begin(), path.end(), '\\', '/');
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (error) {
            std::fprintf(stderr, "cannot make %s\n", path.c_str());
            return;
        }
    }
    set_slot_dir(kSlotIn);
    for (size_t i = 0; i < kSectionCount; i++) {
        if (!save_bytes(kSections[i].save, &baseline[i])) {
            std::fprintf(stderr, "section %zu of the sample game was not written\n", i);
            return;
        }
    }
    // The slot's automap copy is a fresh database from its writer, so that the seeds know its length.
    std::vector<uint8_t> automap = automap_db_bytes();
    std::vector<uint8_t>& list = baseline[kMapList];
    if (list.size() < 8 || !write_file(data_dir->join("data/SAVEGAME/FUZZIN/AUTOMAP.SAV"), automap)) {
        return;
    }
    list.resize(list.size() - 4);
    put_be32(list, static_cast<uint32_t>(automap.size()));
    std::memset(&loading, 0, sizeof(loading));
    strmfe(loading.mapName, sizeof(loading.mapName), map_data.name, "sav");
    ls_loading_header = &loading;
    if (load_bytes(SlotMap2Game, list) != 0) {
        std::fprintf(stderr, "the sample game's map list did not read\n");
        return;
    }
    if (!save_bytes(stat_save, &stats)) {
        return;
    }
    note_cids();
    started = true;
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
    size_t which = data[0] % kSectionCount;
    const Section& section = kSections[which];
    end_combat();
    set_slot_dir(kSlotIn);
    if (load_bytes(section.load, data + 1, size - 1) == 0) {
        use(which);
        std::vector<uint8_t> first;
        std::vector<uint8_t> second;
        set_slot_dir(kSlotOut[0]);
        if (!save_bytes(section.save, &first)) {
            __builtin_trap();
        }
        end_combat();
        if (load_bytes(section.load, first) != 0) {
            __builtin_trap();
        }
        set_slot_dir(kSlotOut[1]);
        if (!save_bytes(section.save, &second) || first != second) {
            __builtin_trap();
        }
    }
    end_combat();
    set_slot_dir(kSlotIn);
    if (which == kMapList) {
        // The start map again, as the start left it.
        if (load_bytes(section.load, baseline[which]) != 0) {
            __builtin_trap();
        }
        note_cids();
    }
    for (const auto& [handle, cid] : cids) {
        Object* object = obj_from_handle(handle);
        if (object != nullptr) {
            object->cid = cid;
        }
    }
    if (load_bytes(section.load, baseline[which]) != 0 || load_bytes(stat_load, stats) != 0) {
        __builtin_trap();
    }
    game_user_wants_to_quit = 0;
    return 0;
}
