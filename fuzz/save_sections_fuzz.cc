// The sections of a saved game that no other target reads, each on its own bytes: the first byte picks the
// section, the rest is its data, read into the sample game started once. The target reads the same bytes on its
// own: the loader must take them exactly when they are whole and hold, and once it has, the game must hold the
// values they carry, both where the reader stores them and where it hands them on, each value in its own place
// (the preferences to the mixer, the sound layer, the configuration the game reads them from, the floating texts,
// the pointer and the screen's gamma; the interface bar's state to its window). A section read whole is written
// back, and that copy must read again and write the same bytes: a loader may not take in what its writer cannot
// store. After each input the section, the statistics and the critters' combat numbers go back to the start's.
// The map list reads its copies from a slot directory the start wrote (the start map's copy and a fresh automap
// database) and writes them into a second one; its copy is read from there and written into a third.
#include <algorithm>
#include <array>
#include <cmath>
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
#include "game/screens/automap_db.h"
#include "game/screens/editor.h"
#include "game/screens/editor_local.h"
#include "game/screens/worldmap_data.h"
#include "game/screens/wristal.h"
#include "game/shell/game.h"
#include "game/shell/intface.h"
#include "game/shell/gconfig.h"
#include "game/shell/gmouse_local.h"
#include "game/shell/intface_local.h"
#include "game/shell/loadsave_local.h"
#include "game/shell/options.h"
#include "game/shell/text_object.h"
#include "game/sound/gmovie.h"
#include "game/sound/gsound.h"
#include "game/world/map.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "int/sound.h"
#include "platform.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/db/db_reader.h"
#include "plib/db/fname.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/win.h"
#include "support/automap_writer.h"
#include "support/bytes.h"
#include "support/rules_writer.h"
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
// The use times the skills' section stores for each skill.
constexpr int kSkillUseSlots = 3;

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

// Stops the run at a failed check, naming its line.
void check(bool condition, int line = __builtin_LINE())
{
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        __builtin_trap();
    }
}

// Each base statistic's limits, from the rules rather than the game.
const std::array<StatLimits, 35> statLimits = stat_base_limits();
static_assert(SAVEABLE_STAT_COUNT == 35);
// The preferences a section that cannot be read leaves.
PreferenceValues defaults;
// The critters a combat is taken up among (those shown on the map's elevation) with their combat numbers before a
// load renumbers them.
std::vector<std::pair<ObjectHandle, int>> fighters;

void note_fighters()
{
    fighters.clear();
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if ((object->flags & OBJECT_HIDDEN) == 0 && object->elevation == map_elevation
            && fid_type(object->fid) == OBJ_TYPE_CRITTER) {
            fighters.emplace_back(obj_handle(object), object->cid);
        }
    }
}

int cid_before(Object* object)
{
    for (const auto& [handle, cid] : fighters) {
        if (obj_from_handle(handle) == object) {
            return cid;
        }
    }
    return INT32_MIN;
}

Object* object_with_id(int id)
{
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->id == id) {
            return object;
        }
    }
    return nullptr;
}

// A file's bytes as the database finds it; none for a missing file.
std::vector<uint8_t> db_bytes(const std::string& name)
{
    DB_FILE* stream = db_fopen(name.c_str(), "rb");
    if (stream == nullptr) {
        return {};
    }
    long length = db_filelength(stream);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(length, 0L)));
    size_t got = db_fread(bytes.data(), 1, bytes.size(), stream);
    db_fclose(stream);
    check(got == bytes.size());
    return bytes;
}

std::vector<int32_t> read_words(DbReader* r, int count)
{
    std::vector<int32_t> words(static_cast<size_t>(count));
    for (int32_t& word : words) {
        db_read_be_int32(r, &word);
    }
    return words;
}

// Whether the loader must take bytes (1), must refuse them (0) or may do either (-1), from what they hold as read
// here, beside the loader; once it has taken them, the game's state must hold those values.
int expected(size_t which, const uint8_t* data, size_t size)
{
    DbReader r = db_reader(data, size);
    switch (which) {
    case 0: {
        // The player is taken exactly when every base statistic lies within the rules' limits and no skill
        // holds negative points; bonuses, flags and the rest may hold anything.
        std::vector<int32_t> w = read_words(&r, 1 + 1 + 2 * SAVEABLE_STAT_COUNT + SKILL_COUNT + 3);
        if (r.failed) {
            return 0;
        }
        const int32_t* base = &w[2];
        const int32_t* skills = &w[2 + 2 * SAVEABLE_STAT_COUNT];
        for (int stat = 0; stat < SAVEABLE_STAT_COUNT; stat++) {
            StatLimits l = statLimits[static_cast<size_t>(stat)];
            if (base[stat] < l.low || base[stat] > l.high) {
                return 0;
            }
        }
        return std::all_of(skills, skills + SKILL_COUNT, [](int32_t points) { return points >= 0; }) ? 1 : 0;
    }
    case 1:
        read_words(&r, KILL_TYPE_COUNT);
        break;
    case kCombat: {
        int32_t state = 0;
        if (!db_read_be_int32(&r, &state)) {
            return 0;
        }
        if ((static_cast<unsigned>(state) & COMBAT_STATE_RUNNING) == 0) {
            return 1;
        }
        std::vector<int32_t> v = read_words(&r, 7);
        if (r.failed || v[3] < 0 || v[4] < 0 || v[5] < 0 || v[3] > v[5] - v[4]
            || v[5] != static_cast<int32_t>(fighters.size())) {
            return 0;
        }
        std::vector<int> left;
        for (const auto& fighter : fighters) {
            left.push_back(fighter.second);
        }
        for (int32_t cid : read_words(&r, v[5])) {
            auto found = std::find(left.begin(), left.end(), cid);
            if (r.failed || found == left.end()) {
                return 0;
            }
            left.erase(found);
        }
        return 1;
    }
    case 6:
    case 15:
        read_words(&r, 1);
        break;
    case 7:
        read_words(&r, 20);
        break;
    case 8: {
        int32_t level = 0;
        uint8_t owed = 0;
        return db_read_be_int32(&r, &level) && db_read_uint8(&r, &owed) && level >= 1 && owed <= 1 ? 1 : 0;
    }
    case 9: {
        const uint8_t* grid = db_read_span(&r, sizeof(WorldGrid));
        const uint8_t* known = db_read_span(&r, sizeof(TwnSelKnwFlag));
        std::vector<int32_t> v = read_words(&r, 6);
        if (r.failed) {
            return 0;
        }
        bool valid = std::all_of(grid, grid + sizeof(WorldGrid), [](uint8_t b) { return b <= 2; })
            && std::all_of(known, known + sizeof(TwnSelKnwFlag), [](uint8_t b) { return b <= 1; })
            && (v[0] & ~((1 << TOWN_COUNT) - 1)) == 0 && v[2] >= 0 && v[2] < TOWN_COUNT && v[3] >= 0
            && v[3] < TOWN_SLOTS && v[4] >= 0 && v[4] < WORLD_WIDTH && v[5] >= 0 && v[5] < WORLD_HEIGHT;
        return valid ? 1 : 0;
    }
    case 11:
        db_read_skip(&r, MOVIE_COUNT);
        break;
    case 12:
        read_words(&r, SKILL_COUNT * kSkillUseSlots);
        break;
    case 13: {
        std::vector<int32_t> v = read_words(&r, 2);
        if (r.failed || v[0] < 0 || v[0] > PARTY_MEMBER_CAPACITY || v[1] < PARTY_ITEM_COUNT_FIRST
            || v[1] > PARTY_ITEM_COUNT_LAST) {
            return 0;
        }
        for (int32_t id : read_words(&r, std::max(v[0] - 1, 0))) {
            if (r.failed || object_with_id(id) == nullptr) {
                return 0;
            }
        }
        break;
    }
    case 14:
        read_words(&r, 4);
        break;
    case kMapList:
        return -1;
    default:
        // Sections that store nothing.
        return 1;
    }
    return r.failed ? 0 : 1;
}

void check_state(size_t which, const uint8_t* data, size_t size)
{
    DbReader r = db_reader(data, size);
    switch (which) {
    case 0: {
        int32_t sneak = 0;
        db_read_be_int32(&r, &sneak);
        Proto* proto = nullptr;
        check(proto_ptr(PROTO_PLAYER_PID, &proto) != -1);
        const CritterProtoData& player = proto->critter.data;
        check(is_pc_sneak_working() == (is_pc_flag(PC_FLAG_SNEAKING) && sneak != 0 ? 1 : 0));
        std::vector<int32_t> words = read_words(&r, 1 + 2 * SAVEABLE_STAT_COUNT + SKILL_COUNT + 3);
        const int32_t* w = words.data();
        check(player.flags == *w++);
        for (int i = 0; i < SAVEABLE_STAT_COUNT; i++) {
            check(player.baseStats[i] == *w++);
        }
        for (int i = 0; i < SAVEABLE_STAT_COUNT; i++) {
            check(player.bonusStats[i] == *w++);
        }
        for (int i = 0; i < SKILL_COUNT; i++) {
            check(player.skills[i] == *w++);
        }
        check(player.bodyType == w[0] && player.experience == w[1] && player.killType == w[2]);
        break;
    }
    case 1: {
        std::vector<int32_t> counts = read_words(&r, KILL_TYPE_COUNT);
        for (int i = 0; i < KILL_TYPE_COUNT; i++) {
            check(critter_kill_count(i) == counts[static_cast<size_t>(i)]);
        }
        break;
    }
    case kCombat: {
        int32_t state = 0;
        db_read_be_int32(&r, &state);
        check(combat_state == static_cast<unsigned>(state));
        if (!combat_running()) {
            break;
        }
        std::vector<int32_t> v = read_words(&r, 7);
        check(combat_turn_running == v[0] && combat_free_move == v[1] && combat_exps == v[2] && list_com == v[3]
            && list_noncom == v[4] && list_total == v[5] && combat_list_count() == v[5]);
        check(combat_elev == map_elevation);
        // The list in the file's order, by the numbers its critters had, each numbered now by its place.
        std::vector<int32_t> order = read_words(&r, v[5]);
        for (int i = 0; i < v[5]; i++) {
            Object* critter = combat_list_obj(i);
            check(critter != nullptr && cid_before(critter) == order[static_cast<size_t>(i)] && critter->cid == i);
        }
        break;
    }
    case 6: {
        int32_t flags = 0;
        db_read_be_int32(&r, &flags);
        check(automap_flags() == flags);
        break;
    }
    case 7: {
        // Each kept within its range, the delay, gamma and mouse speed as floats among them.
        std::vector<int32_t> w = read_words(&r, 20);
        auto real = [&](size_t at) {
            float value;
            uint32_t bits = static_cast<uint32_t>(w[at]);
            std::memcpy(&value, &bits, sizeof(value));
            return static_cast<double>(value);
        };
        auto kept = [](int32_t value, int low, int high) { return std::clamp<int32_t>(value, low, high); };
        const PreferenceValues& p = preferences;
        const int* ints[] = {&p.game_difficulty, &p.combat_difficulty, &p.violence_level, &p.target_highlight,
            &p.running_burning_guy, &p.combat_messages, &p.combat_taunts, &p.language_filter, &p.running,
            &p.subtitles, &p.item_highlight, &p.combat_speed, &p.player_speedup};
        const int highs[] = {2, 2, 3, 2, 1, 1, 1, 1, 1, 1, 1, 50, 1};
        for (size_t i = 0; i < 13; i++) {
            check(*ints[i] == kept(w[i], 0, highs[i]));
        }
        const int* volumes[] = {&p.master_volume, &p.music_volume, &p.sndfx_volume, &p.speech_volume};
        for (size_t i = 0; i < 4; i++) {
            check(*volumes[i] == kept(w[14 + i], 0, 32767));
        }
        // A float that is not a number leaves the preference at its default.
        auto kept_real = [&](size_t at, double low, double high, double fallback) {
            return std::isnan(real(at)) ? fallback : std::clamp(real(at), low, high);
        };
        const double delay = kept_real(13, 1.0, 6.0, defaults.text_delay);
        const double gamma = kept_real(18, GAMMA_MIN, GAMMA_MAX, defaults.gamma_value);
        const double mouse = kept_real(19, 1.0, 2.5, defaults.mouse_sens);
        check(p.text_delay == delay && p.gamma_value == gamma && p.mouse_sens == mouse);

        // What the rest of the game is handed: the mixer and the sound layer's volumes, each from its own
        // word; the configuration the rules, the animations and the interface read the preferences from; the
        // floating texts' times, the pointer's speed and the screen's gamma.
        int32_t master = kept(w[14], 0, 32767);
        check(soundGetMasterVolume() == master && gsound_get_master_volume() == master);
        check(gsound_background_volume_get() == kept(w[15], 0, 32767));
        check(gsound_get_sfx_volume() == kept(w[16], 0, 32767));
        check(gsound_speech_volume_get() == kept(w[17], 0, 32767));
        const char* names[] = {"game_difficulty", "combat_difficulty", "violence_level", "target_highlight",
            "running_burning_guy", "combat_messages", "combat_taunts", "language_filter", "running", "subtitles",
            "item_highlight", "combat_speed", "player_speedup"};
        auto configured = [](const char* section, const char* key) {
            int value = INT32_MIN;
            check(config_get_value(&game_config, section, key, &value));
            return value;
        };
        for (size_t i = 0; i < 13; i++) {
            check(configured("preferences", names[i]) == kept(w[i], 0, highs[i]));
        }
        const char* volume_names[] = {"master_volume", "music_volume", "sndfx_volume", "speech_volume"};
        for (size_t i = 0; i < 4; i++) {
            check(configured("sound", volume_names[i]) == kept(w[14 + i], 0, 32767));
        }
        // Stored as text to six places.
        auto configured_real = [](const char* key, double want) {
            double value = NAN;
            check(config_get_double(&game_config, "preferences", key, &value));
            check(std::fabs(value - want) <= 1e-6);
        };
        // A line of a floating text stays 0.4 s for each second of the delay past the first.
        const double line = (delay - 1.0) * 0.2 * 2.0;
        configured_real("text_base_delay", delay);
        configured_real("text_line_delay", line);
        configured_real("brightness", gamma);
        configured_real("mouse_sensitivity", mouse);
        check(text_object_get_base_delay() == static_cast<int>(delay * 1000.0) / 1000);
        check(text_object_get_line_delay() == static_cast<int>(line * 1000.0) / 1000);
        check(gmouse_3d_item_highlight == (kept(w[10], 0, 1) == 1));
        check(colorGetGamma() == gamma);
        // The pointer takes every speed the preferences offer.
        check(mouse_get_sensitivity() == mouse);
        break;
    }
    case 8: {
        int32_t level = 0;
        uint8_t owed = 0;
        db_read_be_int32(&r, &level);
        db_read_uint8(&r, &owed);
        check(last_level == level && free_perk == (owed == 1));
        break;
    }
    case 9: {
        check(std::memcmp(db_read_span(&r, sizeof(WorldGrid)), WorldGrid, sizeof(WorldGrid)) == 0);
        check(std::memcmp(db_read_span(&r, sizeof(TwnSelKnwFlag)), TwnSelKnwFlag, sizeof(TwnSelKnwFlag)) == 0);
        std::vector<int32_t> v = read_words(&r, 6);
        check(first_visit_flag == v[0] && encounter_specials == v[1] && our_town == v[2] && our_section == v[3]
            && world_xpos == v[4] && world_ypos == v[5]);
        break;
    }
    case 11: {
        const uint8_t* played = db_read_span(&r, MOVIE_COUNT);
        for (int i = 0; i < MOVIE_COUNT; i++) {
            check(gmovie_has_been_played(i) == (played[i] == 1));
        }
        break;
    }
    case 13: {
        std::vector<int32_t> v = read_words(&r, 2);
        check(partyMemberItemCount == v[1] && partyMemberCount <= std::max(v[0], 1));
        check(obj_from_handle(partyMemberList[0].object) == obj_dude);
        std::vector<int32_t> ids = read_words(&r, std::max(v[0] - 1, 0));
        // The party's clean-up may destroy second copies of a member, which leave the list: the members are
        // then the listed ones in order with some left out, otherwise exactly the listed ones.
        bool whole = std::all_of(ids.begin(), ids.end(), [](int32_t id) { return object_with_id(id) != nullptr; });
        check(!whole || partyMemberCount == std::max(v[0], 1));
        size_t next = 0;
        for (int i = 1; i < partyMemberCount; i++) {
            Object* member = obj_from_handle(partyMemberList[i].object);
            check(member != nullptr);
            while (next < ids.size() && ids[next] != member->id && !whole) {
                next++;
            }
            check(next < ids.size() && ids[next] == member->id);
            next++;
        }
        break;
    }
    case 14: {
        std::vector<int32_t> v = read_words(&r, 4);
        check(intface_is_enabled() == (v[0] != 0) && intface_is_hidden() == (v[1] != 0));
        // The bar's window is shown or hidden with it.
        const Window* bar = VXW_find(interfaceWindow);
        check(bar != nullptr && ((bar->flags & WIN_HIDDEN) != 0) == (v[1] != 0));
        check(intface_is_item_right_hand() == (v[2] == 1 ? 1 : 0) && endWindowOpen == (v[3] != 0));
        break;
    }
    case 15: {
        int32_t cid = 0;
        db_read_be_int32(&r, &cid);
        check(obj_dude != nullptr && obj_dude->cid == cid);
        break;
    }
    case kMapList: {
        // The automap database installed is the slot's copy, of the length the list gives.
        int32_t count = 0;
        db_read_be_int32(&r, &count);
        for (int i = 0; i < count; i++) {
            const void* end = std::memchr(r.data + r.pos, '\0', db_reader_left(&r));
            check(end != nullptr);
            db_read_skip(&r, static_cast<size_t>(static_cast<const uint8_t*>(end) - (r.data + r.pos)) + 1);
        }
        int32_t stored = 0;
        db_read_be_int32(&r, &stored);
        std::vector<unsigned char> automap;
        check(automap_db_copy(&automap) == 0);
        check(static_cast<int32_t>(automap.size()) == stored
            && automap == db_bytes(std::string(ls_dir) + "\\AUTOMAP.SAV"));
        break;
    }
    default:
        break;
    }
    check(!r.failed);
}

// Loads the bytes through the section's loader and holds the result to what the bytes say.
int load_checked(size_t which, const uint8_t* data, size_t size)
{
    note_fighters();
    int want = expected(which, data, size);
    int result = load_bytes(kSections[which].load, data, size);
    check(want == -1 || (result == 0) == (want == 1));
    if (result == 0) {
        check_state(which, data, size);
    }
    return result;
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
    // A short section sets the defaults; the start's preferences come back after.
    if (load_bytes(load_options, nullptr, 0) == 0) {
        return;
    }
    defaults = preferences;
    if (load_bytes(load_options, baseline[7]) != 0) {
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
    if (load_checked(which, data + 1, size - 1) == 0) {
        use(which);
        std::vector<uint8_t> first;
        std::vector<uint8_t> second;
        set_slot_dir(kSlotOut[0]);
        if (!save_bytes(section.save, &first)) {
            __builtin_trap();
        }
        if (which == 11 || which == 12) {
            // The played movies and the skills' use times have no reader in the game: what their writer stores
            // must be what was read.
            size_t length = which == 11 ? MOVIE_COUNT : 4 * SKILL_COUNT * kSkillUseSlots;
            check(first.size() == length && std::memcmp(first.data(), data + 1, length) == 0);
        }
        end_combat();
        if (load_checked(which, first.data(), first.size()) != 0) {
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
