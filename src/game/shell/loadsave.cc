// Saved games in slots: "SAVE.DAT" with its header and the 27 sections, the slot scan, and writing and reading a
// slot. A slot is written whole into a directory beside the old one and swapped in by renames only when
// complete; the scan finishes or undoes a swap that a stop interrupted, so a slot is always the old game or
// the new one.
// Up the layers: a saved game holds the screens' sections (automap, editor, world map, wrist computer).
#include "game/shell/loadsave.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>


#include "game/base/game_saves.h"
#include "game/base/message.h"
#include "game/rules/combat.h"
#include "game/rules/combat_ai.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/party.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/automap.h"
#include "game/screens/editor.h"
#include "game/screens/worldmap_data.h"
#include "game/screens/wristal.h"
#include "game/scripts/scripts.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/gmouse.h"
#include "game/shell/intface.h"
#include "game/shell/loadsave_local.h"
#include "game/shell/options.h"
#include "game/sound/gmovie.h"
#include "game/sound/gsound.h"
#include "game/world/light.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/world/tile_refresh.h"
#include "plib/db/db.h"
#include "plib/db/db_reader.h"
#include "plib/db/fname.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/grbuf.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/win.h"

namespace drovane {

SaveSlotHeader LSData[LS_SLOT_COUNT];
int LSstatus[LS_SLOT_COUNT];
int slot_cursor = 0;
unsigned char* ls_save_picture = nullptr;
unsigned char* ls_slot_picture = nullptr;

static LoadSaveTestHooks hooks = {};

static constexpr char kSignature[] = "DROVANE SAVE FILE";
static constexpr int kSignatureCompared = 18;
// The copy of the running game a load takes first, to bring it back when a section of the slot fails.
static constexpr const char* kUndoDir = "SAVEGAME\\UNDO";
// A "SAVE.DAT" larger than this is damage (the sections of a game take a few hundred kilobytes).
static constexpr long kMaxSaveFile = 64L * 1024 * 1024;

void loadsave_set_test_hooks(const LoadSaveTestHooks* test_hooks)
{
    hooks = test_hooks != nullptr ? *test_hooks : LoadSaveTestHooks{};
}

bool isLoadingGame()
{
    return game_saves_is_loading();
}

// ---- the sections ----

using SaveLoadHandler = int (*)(DB_FILE* stream);

static int DummyFunc(DB_FILE* /*stream*/)
{
    return 0;
}

int SaveObjDudeCid(DB_FILE* stream)
{
    return db_fwriteInt(stream, obj_dude != nullptr ? obj_dude->cid : -1);
}

int LoadObjDudeCid(DB_FILE* stream)
{
    int cid;
    if (db_freadInt(stream, &cid) == -1) {
        return -1;
    }
    if (obj_dude != nullptr) {
        obj_dude->cid = cid;
    }
    return 0;
}

// A load resets the world through the new game's reset, but the slot it reads stays the selected one and the
// quick keys stay on it.
static void reset_for_load()
{
    bool quick = quick_done;
    int cursor = slot_cursor;
    game_reset();
    quick_done = quick;
    slot_cursor = cursor;
}

static int PrepLoad(DB_FILE* /*stream*/)
{
    reset_for_load();
    // Before the map loads: its scripts run on entering it and may name the player.
    critter_pc_set_name(ls_loading_header->characterName);
    map_data.name[0] = '\0';
    set_game_time(ls_loading_header->gameTime);
    return 0;
}

static int EndLoad(DB_FILE* /*stream*/)
{
    // The map's scripts lit it before the perks were read; with them read, the light is the one saved.
    light_renew_ambient(false);
    PlayCityMapMusic();
    intface_redraw();
    refresh_box_bar_win();
    tile_refresh_display();
    if (combat_running()) {
        scripts_request_combat(nullptr);
    }
    return 0;
}

static const SaveLoadHandler master_save_list[LS_SECTION_COUNT] = {
    DummyFunc, SaveObjDudeCid, scr_game_save, GameMap2Slot, scr_game_save, obj_save_dude, critter_save,
    critter_kill_count_save, skill_save, roll_save, perk_save, combat_save, combat_ai_save, stat_save, item_save,
    queue_save, trait_save, automap_save, save_options, editor_save, save_world_map, save_wristal, gmovie_save,
    skill_use_slot_save, partyMemberSave, intface_save, DummyFunc,
};

static const SaveLoadHandler master_load_list[LS_SECTION_COUNT] = {
    PrepLoad, LoadObjDudeCid, scr_game_load, SlotMap2Game, scr_game_load2, obj_load_dude, critter_load,
    critter_kill_count_load, skill_load, roll_load, perk_load, combat_load, combat_ai_load, stat_load, item_load,
    queue_load, trait_load, automap_load, load_options, editor_load, load_world_map, load_wristal, gmovie_load,
    skill_use_slot_load, partyMemberLoad, intface_load, EndLoad,
};

// ---- the header ----

static void put16(unsigned char* p, int value)
{
    p[0] = static_cast<unsigned char>((value >> 8) & 0xFF);
    p[1] = static_cast<unsigned char>(value & 0xFF);
}

static void put32(unsigned char* p, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; i++) {
        p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    }
}

// Fills the header from the running game (the description is the caller's) and lays it out as stored.
static void make_header(SaveSlotHeader* header, std::vector<unsigned char>* bytes)
{
    std::memset(header->signature, 0, sizeof(header->signature));
    std::memcpy(header->signature, kSignature, sizeof(kSignature));
    header->versionMinor = 1;
    header->versionMajor = 1;
    header->versionRelease = 'R';
    std::memset(header->characterName, 0, sizeof(header->characterName));
    const char* name = obj_dude != nullptr ? critter_name(obj_dude) : nullptr;
    if (name != nullptr) {
        std::strncpy(header->characterName, name, LS_NAME_SIZE);
    }
    // Zeros past the text, so the same game saves as the same bytes whatever the field held before.
    char description[LS_DESCRIPTION_SIZE] = {};
    std::memcpy(description, header->description, strnlen(header->description, LS_DESCRIPTION_SIZE - 1));
    std::memcpy(header->description, description, LS_DESCRIPTION_SIZE);
    time_t now = hooks.now != nullptr ? hooks.now() : std::time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    header->realDay = static_cast<int16_t>(local.tm_mday);
    header->realMonth = static_cast<int16_t>(local.tm_mon + 1);
    header->realYear = static_cast<int16_t>(local.tm_year + 1900);
    header->realTime = local.tm_hour * 100 + local.tm_min;
    int month = 0;
    int day = 0;
    int year = 0;
    game_time_date(&month, &day, &year);
    header->gameMonth = static_cast<int16_t>(month);
    header->gameDay = static_cast<int16_t>(day);
    header->gameYear = static_cast<int16_t>(year);
    header->gameTime = game_time();
    header->elevation = static_cast<int16_t>(map_elevation);
    header->map = static_cast<int16_t>(map_get_index_number());
    std::memset(header->mapName, 0, sizeof(header->mapName));
    strmfe(header->mapName, sizeof(header->mapName), map_data.name, "sav");

    bytes->assign(LS_HEADER_SIZE, 0);
    unsigned char* p = bytes->data();
    std::memcpy(p, header->signature, 24);
    put16(p + 24, header->versionMinor);
    put16(p + 26, header->versionMajor);
    p[28] = static_cast<unsigned char>(header->versionRelease);
    std::memcpy(p + 29, header->characterName, LS_NAME_SIZE);
    std::memcpy(p + 61, header->description, LS_DESCRIPTION_SIZE);
    put16(p + 91, header->realDay);
    put16(p + 93, header->realMonth);
    put16(p + 95, header->realYear);
    put32(p + 97, header->realTime);
    put16(p + 101, header->gameMonth);
    put16(p + 103, header->gameDay);
    put16(p + 105, header->gameYear);
    put32(p + 107, header->gameTime);
    put16(p + 111, header->elevation);
    put16(p + 113, header->map);
    std::memcpy(p + 115, header->mapName, sizeof(header->mapName));
    if (ls_save_picture != nullptr) {
        std::memcpy(p + LS_THUMB_OFFSET, ls_save_picture, LS_THUMB_SIZE);
    }
}

// Reads a stored header; false for a wrong signature, a short header or a field a writer never gives.
static bool parse_header(DbReader* r, SaveSlotHeader* header)
{
    SaveSlotHeader h = {};
    uint8_t release = 0;
    bool ok = db_read_bytes(r, h.signature, sizeof(h.signature));
    if (ok && std::memcmp(h.signature, kSignature, kSignatureCompared) != 0) {
        debug_printf("\nLOADSAVE: ** Invalid save file on load! **\n");
        return false;
    }
    ok = ok && db_read_be_int16(r, &h.versionMinor) && db_read_be_int16(r, &h.versionMajor)
        && db_read_uint8(r, &release) && db_read_bytes(r, h.characterName, LS_NAME_SIZE)
        && db_read_bytes(r, h.description, LS_DESCRIPTION_SIZE) && db_read_be_int16(r, &h.realDay)
        && db_read_be_int16(r, &h.realMonth) && db_read_be_int16(r, &h.realYear) && db_read_be_int32(r, &h.realTime)
        && db_read_be_int16(r, &h.gameMonth) && db_read_be_int16(r, &h.gameDay) && db_read_be_int16(r, &h.gameYear)
        && db_read_be_int32(r, &h.gameTime) && db_read_be_int16(r, &h.elevation) && db_read_be_int16(r, &h.map)
        && db_read_bytes(r, h.mapName, sizeof(h.mapName)) && db_read_skip(r, LS_THUMB_SIZE + 128);
    if (!ok) {
        return false;
    }
    h.versionRelease = static_cast<char>(release);
    // A name of 32 characters is stored without its terminator; the record keeps one past it.
    h.characterName[LS_NAME_SIZE] = '\0';
    h.description[LS_DESCRIPTION_SIZE - 1] = '\0';
    // The map's name reaches paths: it must be terminated in its field and plain.
    if (std::memchr(h.mapName, '\0', sizeof(h.mapName)) == nullptr || !map_name_is_plain(h.mapName)
        || h.elevation < 0 || h.elevation > 2) {
        return false;
    }
    // The load sets the clock from here, and the clock runs from 0 to its end, the largest number the field
    // holds: a time below zero (any value past the end reads as one) would show a negative time of day and
    // jump the clock at the first tick.
    if (h.gameTime < 0) {
        return false;
    }
    *header = h;
    return true;
}

int LoadHeader(DB_FILE* stream, int slot)
{
    if (stream == nullptr || slot < 0 || slot >= LS_SLOT_COUNT) {
        return -1;
    }
    std::vector<unsigned char> bytes(LS_HEADER_SIZE);
    if (db_fread(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
        return -1;
    }
    DbReader reader = db_reader(bytes.data(), bytes.size());
    return parse_header(&reader, &LSData[slot]) ? 0 : -1;
}

// ---- slot directories ----

static std::string slot_dir(int slot)
{
    char name[32];
    std::snprintf(name, sizeof(name), "SAVEGAME\\SLOT%.2d", slot + 1);
    return name;
}

static bool host(const std::string& relative, char* out, size_t size)
{
    return ls_host_path(out, size, relative.c_str());
}

// Finishes what a stopped save left: a slot moved aside but not replaced is put back; a half-written new
// slot and a replaced old one are removed. 0, or -1 when the slot could not be settled.
static int settle_slot_dir(const std::string& dir)
{
    std::string fresh = dir + ".NEW";
    std::string old = dir + ".OLD";
    char from[DB_MAX_PATH];
    char to[DB_MAX_PATH];
    if (!ls_dir_exists(dir.c_str()) && ls_dir_exists(old.c_str())) {
        if (!host(old, from, sizeof(from)) || !host(dir, to, sizeof(to)) || db_save_move(from, to) == -1) {
            return -1;
        }
    }
    return ls_remove_tree(fresh.c_str()) == 0 && ls_remove_tree(old.c_str()) == 0 ? 0 : -1;
}

// Puts the complete new slot in the old one's place: the old moves aside, the new takes its name, the old
// goes. Before the second rename a failure puts the old back; after it the new slot stands, and a failure
// only leaves what the next scan clears.
static int swap_in(const std::string& dir)
{
    std::string fresh = dir + ".NEW";
    std::string old = dir + ".OLD";
    char d[DB_MAX_PATH];
    char f[DB_MAX_PATH];
    char o[DB_MAX_PATH];
    char parent[DB_MAX_PATH];
    if (!host(dir, d, sizeof(d)) || !host(fresh, f, sizeof(f)) || !host(old, o, sizeof(o))
        || !host("SAVEGAME", parent, sizeof(parent))) {
        return -1;
    }
    bool had_old = ls_dir_exists(dir.c_str());
    if (had_old && db_save_move(d, o) == -1) {
        return -1;
    }
    if (db_save_move(f, d) == -1) {
        if (had_old) {
            db_save_move(o, d);
        }
        return -1;
    }
    db_save_sync_dir(parent);
    if (had_old) {
        ls_remove_tree(old.c_str());
    }
    return 0;
}

// Writes "SAVE.DAT" and the copies into the directory; the caller has made it.
static int write_slot_files(const std::string& dir, SaveSlotHeader* header)
{
    std::snprintf(ls_dir, sizeof(ls_dir), "%s", dir.c_str());
    debug_printf("\nLOADSAVE: Save name: %s\n", header->description);
    DB_FILE* stream = db_fopen_save((dir + "\\SAVE.DAT").c_str(), "wb");
    if (stream == nullptr) {
        debug_printf("\nLOADSAVE: ** Error opening save game for writing! **\n");
        return -1;
    }
    std::vector<unsigned char> bytes;
    make_header(header, &bytes);
    if (db_fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
        debug_printf("\nLOADSAVE: ** Error writing save game header! **\n");
        debug_printf("LOADSAVE: Save file header size written: %ld bytes.\n", db_ftell(stream));
        db_fclose(stream);
        return -1;
    }
    for (int i = 0; i < LS_SECTION_COUNT; i++) {
        long before = db_ftell(stream);
        if (master_save_list[i](stream) == -1) {
            debug_printf("\nLOADSAVE: ** Error writing save function #%d data! **\n", i);
            db_fclose(stream);
            return -1;
        }
        debug_printf("LOADSAVE: Save function #%d data size written: %ld bytes.\n", i, db_ftell(stream) - before);
    }
    debug_printf("LOADSAVE: Total save data written: %ld bytes.\n", db_ftell(stream));
    return db_fcommit(stream) == 0 ? 0 : -1;
}

// Writes the running game as the slot directory `dir`, whole beside the old one, then swaps it in.
static int write_slot(const std::string& dir, SaveSlotHeader* header)
{
    std::string fresh = dir + ".NEW";
    char path[DB_MAX_PATH];
    if (settle_slot_dir(dir) == -1 || !host("SAVEGAME", path, sizeof(path)) || db_save_mkdir(path) == -1
        || !host(fresh, path, sizeof(path)) || db_save_mkdir(path) == -1) {
        debug_printf("\nLOADSAVE: ** Error making the save slot's directory! **\n");
        return -1;
    }
    int result = write_slot_files(fresh, header);
    if (result == 0 && (!host(fresh, path, sizeof(path)) || db_save_sync_dir(path) == -1)) {
        result = -1;
    }
    if (result == 0) {
        result = swap_in(dir);
    }
    if (result == -1) {
        partyMemberUnPrepSave();
        ls_remove_tree(fresh.c_str());
    }
    return result;
}

static void print_ls_message(int number)
{
    MessageList list;
    char path[64];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "LSGAME.MSG");
    MessageListItem item;
    if (message_init(&list) && message_load(&list, path)) {
        item.num = number;
        if (message_search(&list, &item)) {
            display_print(item.text);
        } else {
            debug_printf("\nError: Couldn't find LoadSave Message!");
        }
    } else {
        debug_printf("\nError: Couldn't find LoadSave Message!");
    }
    message_exit(&list);
}

int SaveSlot()
{
    if (slot_cursor < 0 || slot_cursor >= LS_SLOT_COUNT) {
        return -1;
    }
    gmouse_set_cursor(25);
    gsound_background_pause();
    debug_printf("\nLOADSAVE: Writing save slot %d whole beside the old one..\n", slot_cursor + 1);
    int result = write_slot(slot_dir(slot_cursor), &LSData[slot_cursor]);
    if (result == 0) {
        print_ls_message(140);
    }
    gsound_background_unpause();
    return result;
}

// ---- reading ----

// Checks a slot directory before anything of the game is touched: the header, the sections before the map
// list, the map list against the copies present, and the section after it.
static bool check_slot(const std::string& dir, SaveSlotHeader* header)
{
    DB_FILE* stream = db_fopen((dir + "\\SAVE.DAT").c_str(), "rb");
    if (stream == nullptr) {
        return false;
    }
    long length = db_filelength(stream);
    std::vector<unsigned char> bytes;
    bool ok = length >= LS_HEADER_SIZE && length <= kMaxSaveFile;
    if (ok) {
        bytes.resize(static_cast<size_t>(length));
        ok = db_fread(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    }
    db_fclose(stream);
    if (!ok) {
        return false;
    }
    DbReader reader = db_reader(bytes.data(), bytes.size());
    size_t globals = 4 * static_cast<size_t>(num_game_global_vars > 0 ? num_game_global_vars : 0) + 1;
    return parse_header(&reader, header) && db_read_skip(&reader, 4 + globals)
        && ls_check_map_list(&reader, dir.c_str(), header->mapName) && db_read_skip(&reader, globals);
}

// Reads a checked slot directory into the game: 0, or -1 after a section failed (the game then reset).
static int read_slot(const std::string& dir, SaveSlotHeader* header)
{
    std::snprintf(ls_dir, sizeof(ls_dir), "%s", dir.c_str());
    DB_FILE* stream = db_fopen((dir + "\\SAVE.DAT").c_str(), "rb");
    if (stream == nullptr) {
        debug_printf("\nLOADSAVE: ** Error opening load game file for reading! **\n");
        return -1;
    }
    std::vector<unsigned char> bytes(LS_HEADER_SIZE);
    DbReader reader = db_reader(bytes.data(), bytes.size());
    if (db_fread(bytes.data(), 1, bytes.size(), stream) != bytes.size() || !parse_header(&reader, header)) {
        debug_printf("\nLOADSAVE: ** Error reading save  game header! **\n");
        db_fclose(stream);
        reset_for_load();
        return -1;
    }
    debug_printf("LOADSAVE: Load file header size read: %ld bytes.\n", db_ftell(stream));
    ls_loading_header = header;
    int result = 0;
    for (int i = 0; i < LS_SECTION_COUNT; i++) {
        long before = db_ftell(stream);
        // Bytes past the last section mean a section was read short of what was written.
        bool padded = i == LS_SECTION_COUNT - 1 && before != db_filelength(stream);
        if (padded || master_load_list[i](stream) == -1) {
            debug_printf("\nLOADSAVE: ** Error reading load function #%d data! **\n", i);
            debug_printf("LOADSAVE: Load function #%d data size read: %ld bytes.\n", i, db_ftell(stream) - before);
            result = -1;
            break;
        }
        debug_printf("LOADSAVE: Load function #%d data size read: %ld bytes.\n", i, db_ftell(stream) - before);
    }
    ls_loading_header = nullptr;
    if (result == 0) {
        debug_printf("LOADSAVE: Total load data read: %ld bytes.\n", db_ftell(stream));
    }
    db_fclose(stream);
    if (result == -1) {
        reset_for_load();
        return -1;
    }
    MapDirErase("MAPS\\", "BAK");
    proto_dude_update_gender();
    return 0;
}

bool ls_load_lost_game = false;

int LoadSlot(int slot)
{
    ls_load_lost_game = false;
    if (slot < 0 || slot >= LS_SLOT_COUNT) {
        return -1;
    }
    gmouse_set_cursor(25);
    std::string dir = slot_dir(slot);
    settle_slot_dir(dir);
    debug_printf("\nLOADSAVE: Load name: %s\n", LSData[slot].description);
    SaveSlotHeader header;
    if (!ls_file_exists((dir + "\\SAVE.DAT").c_str())) {
        debug_printf("\nLOADSAVE: ** Error opening load game file for reading! **\n");
        return -1;
    }
    if (!check_slot(dir, &header)) {
        debug_printf("\nLOADSAVE: ** Error reading save  game header! **\n");
        return -1;
    }
    // A section can only be judged by reading it into the game, so the running game is kept first.
    bool keep = obj_dude != nullptr && map_data.name[0] != '\0';
    SaveSlotHeader undo = {};
    if (keep && write_slot(kUndoDir, &undo) == -1) {
        debug_printf("\nLOADSAVE: ** Error keeping the running game before the load! **\n");
        ls_remove_tree(kUndoDir);
        return -1;
    }
    if (keep && hooks.kept != nullptr) {
        hooks.kept();
    }
    if (combat_running()) {
        intface_end_window_close(false);
        combat_over_from_load();
        gmouse_set_cursor(25);
    }
    game_saves_set_loading(true);
    int result = read_slot(dir, &header);
    if (result == -1) {
        bool restored = false;
        if (keep) {
            debug_printf("\nLOADSAVE: Bringing back the game as it was before the load..\n");
            restored = check_slot(kUndoDir, &undo) && read_slot(kUndoDir, &undo) == 0;
        }
        ls_load_lost_game = !restored;
    }
    game_saves_set_loading(false);
    if (keep) {
        ls_remove_tree(kUndoDir);
    }
    if (result == 0) {
        print_ls_message(141);
    }
    return result;
}

int GetSlotList()
{
    for (int slot = 0; slot < LS_SLOT_COUNT; slot++) {
        std::string dir = slot_dir(slot);
        if (settle_slot_dir(dir) == -1) {
            debug_printf("\nLOADSAVE: ** Could not clear what a stopped save left in slot %d **\n", slot + 1);
        }
        std::memset(&LSData[slot], 0, sizeof(LSData[slot]));
        if (!ls_file_exists((dir + "\\SAVE.DAT").c_str())) {
            LSstatus[slot] = SLOT_EMPTY;
            continue;
        }
        DB_FILE* stream = db_fopen((dir + "\\SAVE.DAT").c_str(), "rb");
        if (stream == nullptr) {
            // One unreadable slot is shown as such; it does not hide the others.
            debug_printf("\nLOADSAVE: ** Error opening save  game for reading! **\n");
            LSstatus[slot] = SLOT_UNREADABLE;
            continue;
        }
        if (LoadHeader(stream, slot) == 0) {
            LSstatus[slot] = SLOT_VALID;
        } else {
            debug_printf("LOADSAVE: ** Save file #%d corrupt! **", slot);
            std::memset(&LSData[slot], 0, sizeof(LSData[slot]));
            LSstatus[slot] = SLOT_UNREADABLE;
        }
        db_fclose(stream);
    }
    return LS_SLOT_COUNT;
}

int LoadTumbSlot(int slot)
{
    if (slot < 0 || slot >= LS_SLOT_COUNT || LSstatus[slot] != SLOT_VALID || ls_slot_picture == nullptr) {
        return 0;
    }
    DB_FILE* stream = db_fopen((slot_dir(slot) + "\\SAVE.DAT").c_str(), "rb");
    if (stream == nullptr) {
        debug_printf("\nLOADSAVE: ** (A) Error reading thumbnail #%d! **\n", slot);
        return -1;
    }
    int result = 0;
    if (db_fseek(stream, LS_THUMB_OFFSET, SEEK_SET) != 0) {
        debug_printf("\nLOADSAVE: ** (B) Error reading thumbnail #%d! **\n", slot);
        result = -1;
    } else if (db_fread(ls_slot_picture, 1, LS_THUMB_SIZE, stream) != static_cast<size_t>(LS_THUMB_SIZE)) {
        debug_printf("\nLOADSAVE: ** (C) Error reading thumbnail #%d! **\n", slot);
        result = -1;
    }
    db_fclose(stream);
    return result;
}

void ls_take_picture(unsigned char* out)
{
    std::memset(out, 0, LS_THUMB_SIZE);
    if (display_win == -1 || display_buf == nullptr) {
        return;
    }
    int width = win_width(display_win);
    int height = win_height(display_win);
    if (width < 640 || height < 380) {
        return;
    }
    bool pointer_shown = !mouse_hidden();
    if (pointer_shown) {
        mouse_hide();
    }
    bool cursor_on = gmouse_3d_is_on();
    if (cursor_on) {
        gmouse_3d_off();
    }
    tile_refresh_display();
    unsigned char* middle = display_buf + static_cast<size_t>((height - 380) / 2) * width + (width - 640) / 2;
    cscale(middle, 640, 380, width, out, LS_THUMB_WIDTH, LS_THUMB_HEIGHT, LS_THUMB_WIDTH);
    if (cursor_on) {
        gmouse_3d_on();
    }
    if (pointer_shown) {
        mouse_show();
    }
}

// ---- start and reset ----

bool quick_done = false;

void InitLoadSave()
{
    quick_done = false;
    slot_cursor = 0;
    ls_patches();
    KillOldMaps();
    settle_slot_dir(kUndoDir);
    ls_remove_tree(kUndoDir);
}

void ResetLoadSave()
{
    // A new game starts as start-up leaves it: no quick slot and the first slot selected, so that its first
    // quick save asks where to go rather than writing over the slot of the game before.
    quick_done = false;
    slot_cursor = 0;
    KillOldMaps();
}

} // namespace drovane
