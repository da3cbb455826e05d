// Maps on disk: emptying the current map, loading it by name or from a file (preferring the saved copy
// and ageing it), and saving it as a copy when it is left or the game is saved.
// Up the layers: a map load or save restarts scripts, combat, the party, the automap and the world map.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compat.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/screens/automap.h"
#include "game/rules/combat.h"
#include "game/base/config.h"
#include "game/rules/critter.h"
#include "game/base/game_shared.h"
#include "game/base/game_vars.h"
#include "game/base/game_config.h"
#include "game/base/game_mouse.h"
#include "game/sound/gsound.h"
#include "game/base/game_bar.h"
#include "game/rules/item.h"
#include "game/world/light.h"
#include "game/base/game_saves.h"
#include "game/world/map.h"
#include "game/world/map_local.h"
#include "game/world/object.h"
#include "game/rules/party.h"
#include "game/rules/protinst.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/rules/roll.h"
#include "game/scripts/scripts.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "game/screens/worldmap.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/input.h"
#include "plib/vxw/win.h"
#include "plib/vxw/win_dialog.h"

namespace drovane {

namespace {

constexpr int MAP_TILE_CENTER = 20100;
constexpr int ROOF_HIDDEN = 0x10000000;

void map_clear_squares()
{
    for (int elevation = 0; elevation < 3; elevation++) {
        for (int i = 0; i < MAP_SQUARES; i++) {
            square[elevation][i] = MAP_BLANK_SQUARE;
        }
    }
}

// The name of a map's ".SAV" copy: the name cut at its last dot, then ".SAV". Every user of the copy
// builds it here, so the probe, the load and the save agree. A result that is not a plain map name
// (it would not fit, or is unsafe) is refused with a note in the log rather than cut short.
bool map_saved_name(char* out, size_t size, const char* name)
{
    char stem[MAP_NAME_SIZE * 2];
    std::snprintf(stem, sizeof(stem), "%s", name);
    char* dot = strrchr(stem, '.');
    if (dot != nullptr) {
        *dot = '\0';
    }
    int length = std::snprintf(out, size, "%s.SAV", stem);
    if (length < 0 || static_cast<size_t>(length) >= size || !map_name_is_plain(out)) {
        debug_printf("\nError: saved copy name of map %s refused as unsafe", name);
        out[0] = '\0';
        return false;
    }
    return true;
}

void map_place_dude_and_mouse()
{
    if (obj_dude != nullptr) {
        int fid = obj_dude->fid;
        if (((fid >> 16) & 0xFF) != 0) {
            obj_set_frame(obj_dude, 0, nullptr);
            int direction = (obj_dude->rotation & 7) + 1;
            obj_dude->fid = art_id(OBJ_TYPE_CRITTER, fid & 0xFFF, 0, (fid >> 12) & 0xF, direction);
        }
        if (obj_dude->tile == -1) {
            obj_move_to_tile(obj_dude, tile_center_tile, map_elevation, nullptr);
            obj_set_rotation(obj_dude, map_data.enteringRotation, nullptr);
        }
        obj_set_light(obj_dude, 4, LIGHT_FULL, nullptr);
        obj_dude->flags |= OBJECT_TEMPORARY;
        dude_stand(obj_dude, obj_dude->rotation, obj_dude->fid);
        partyMemberSyncPosition();
    }
    game_mouse_3d_reset_fid();
    game_mouse_3d_on();
}

bool map_elevation_is_blank(int elevation)
{
    for (int i = 0; i < MAP_SQUARES; i++) {
        int word = square[elevation][i];
        if ((word & 0xFFF) != 1 || ((word >> 16) & 0xFFF) != 1) {
            return false;
        }
    }
    for (Object* object = obj_find_first_at(elevation); object != nullptr; object = obj_find_next_at()) {
        if ((object->flags & OBJECT_TEMPORARY) == 0) {
            return false;
        }
    }
    return true;
}

bool map_write_header(DB_FILE* stream)
{
    const MapHeader& h = map_data;
    // Padded with zeros past the name, so the same map saves as the same bytes whatever name it had before.
    char name[MAP_NAME_SIZE] = {};
    std::memcpy(name, h.name, strnlen(h.name, MAP_NAME_SIZE - 1));
    return db_fwriteInt(stream, h.version) != -1 && db_fwrite(name, 1, MAP_NAME_SIZE, stream) == MAP_NAME_SIZE
        && db_fwriteInt(stream, h.enteringTile) != -1 && db_fwriteInt(stream, h.enteringElevation) != -1
        && db_fwriteInt(stream, h.enteringRotation) != -1 && db_fwriteInt(stream, h.localVariablesCount) != -1
        && db_fwriteInt(stream, h.scriptIndex) != -1 && db_fwriteInt(stream, h.flags) != -1
        && db_fwriteInt(stream, h.field_34) != -1 && db_fwriteInt(stream, h.globalVariablesCount) != -1
        && db_fwriteInt(stream, h.index) != -1 && db_fwriteInt(stream, h.lastVisitTime) != -1
        && db_fwriteIntCount(stream, const_cast<int*>(h.reserved), 44) != -1;
}

bool map_read_header(DB_FILE* stream, MapHeader* h)
{
    return db_freadInt(stream, &h->version) != -1 && db_fread(h->name, 1, MAP_NAME_SIZE, stream) == MAP_NAME_SIZE
        && db_freadInt(stream, &h->enteringTile) != -1 && db_freadInt(stream, &h->enteringElevation) != -1
        && db_freadInt(stream, &h->enteringRotation) != -1 && db_freadInt(stream, &h->localVariablesCount) != -1
        && db_freadInt(stream, &h->scriptIndex) != -1 && db_freadInt(stream, &h->flags) != -1
        && db_freadInt(stream, &h->field_34) != -1 && db_freadInt(stream, &h->globalVariablesCount) != -1
        && db_freadInt(stream, &h->index) != -1 && db_freadInt(stream, &h->lastVisitTime) != -1
        && db_freadIntCount(stream, h->reserved, 44) != -1;
}

// What the stream still holds, so that counts from the file cannot ask for more memory than it has.
long map_bytes_left(DB_FILE* stream)
{
    long length = db_filelength(stream);
    long position = db_ftell(stream);
    return length < 0 || position < 0 || position > length ? 0 : length - position;
}

bool map_read_vars(DB_FILE* stream, bool globals, int count, const char** error)
{
    if (static_cast<long>(count) * 4 > map_bytes_left(stream)) {
        *error = globals ? "Error loading global vars" : "Error loading local vars";
        return false;
    }
    if (!map_alloc_vars(globals, count)) {
        *error = globals ? "Error allocating global vars" : "Error allocating local vars";
        return false;
    }
    int* values = globals ? map_global_vars : map_local_vars;
    if (count > 0 && db_freadIntCount(stream, values, count) == -1) {
        *error = globals ? "Error loading global vars" : "Error loading local vars";
        return false;
    }
    return true;
}

// The file steps of a load; the text of the failed step, or null.
const char* map_read_file(DB_FILE* stream)
{
    MapHeader header;
    std::memset(&header, 0, sizeof(header));
    if (!map_read_header(stream, &header)) {
        map_data.version = header.version;
        return "Error reading header";
    }
    map_data = header;
    if (header.version != MAP_VERSION) {
        return "Invalid map version";
    }
    // The name later names the saved copy on disk: it must end inside its field and be a plain name.
    if (memchr(header.name, '\0', MAP_NAME_SIZE) == nullptr) {
        map_data.name[0] = '\0';
        return "Error reading header";
    }
    if (header.name[0] != '\0' && !map_name_is_plain(header.name)) {
        map_data.name[0] = '\0';
        return "Error reading header";
    }
    obj_remove_all();
    if (map_data.globalVariablesCount < 0) {
        map_data.globalVariablesCount = 0;
    }
    if (map_data.localVariablesCount < 0) {
        map_data.localVariablesCount = 0;
    }
    const char* error = nullptr;
    if (!map_read_vars(stream, true, map_data.globalVariablesCount, &error)
        || !map_read_vars(stream, false, map_data.localVariablesCount, &error)) {
        return error;
    }
    map_clear_squares();
    for (int elevation = 0; elevation < 3; elevation++) {
        if ((map_data.flags & map_data_elev_flags[elevation]) != 0) {
            continue;
        }
        if (db_freadIntCount(stream, square[elevation], MAP_SQUARES) == -1) {
            return "Error reading tiles";
        }
        // A loaded map shows all its roofs.
        for (int i = 0; i < MAP_SQUARES; i++) {
            square[elevation][i] &= ~ROOF_HIDDEN;
        }
    }
    if (scr_load(stream) == -1) {
        return "Error reading scripts";
    }
    if (obj_load(stream) == -1) {
        return "Error reading objects";
    }
    return nullptr;
}

// The steps of a load after the file's contents are in; the text of the failed step, or null.
const char* map_enter_loaded()
{
    bool savedCopy = (map_data.flags & MAP_SAVED_COPY) != 0;
    if (!savedCopy) {
        map_fix_critter_combat_data();
    }
    if (map_data.enteringElevation < 0 || map_data.enteringElevation > 2) {
        return "Error setting map elevation";
    }
    map_set_elevation(map_data.enteringElevation);
    if (tile_set_center(map_data.enteringTile, 2) == -1) {
        return "Error setting tile center";
    }
    light_set_ambient(LIGHT_FULL, false);
    if (obj_dude != nullptr) {
        obj_move_to_tile(obj_dude, tile_center_tile, map_elevation, nullptr);
        obj_set_rotation(obj_dude, map_data.enteringRotation, nullptr);
    }

    char name[MAP_NAME_SIZE];
    std::memcpy(name, map_data.name, MAP_NAME_SIZE);
    // A saved copy keeps the index stored in its header; copies are named ".SAV" in either case.
    if (strcasestr(name, ".sav") == nullptr && strcmp(name, "TMP$MAP#.MAP") != 0) {
        map_data.index = map_match_map_name(name);
        if (map_data.index == -1) {
            debug_printf("\nNote: Couldn't match name for map!");
        }
    }

    if (!savedCopy) {
        char stem[MAP_NAME_SIZE];
        std::snprintf(stem, sizeof(stem), "%s", name);
        char* ext = strstr(stem, ".MAP");
        if (ext == nullptr) {
            ext = strstr(stem, ".map");
        }
        if (ext != nullptr) {
            *ext = '\0';
        }
        char path[64];
        std::snprintf(path, sizeof(path), "maps\\%s.GAM", stem);
        if (game_load_info_vars(path, "MAP_GLOBAL_VARS:", &num_map_global_vars, &map_global_vars) == 0) {
            map_match_global_pointers();
        }
    }

    scr_enable();

    if (map_data.scriptIndex > 0) {
        int sid;
        if (scr_new(&sid, 0) == -1) {
            return "Error creating new map script";
        }
        Object* owner = nullptr;
        if (obj_new(&owner, art_id(OBJ_TYPE_MISC, 12, 0, 0, 0), -1) == -1) {
            return "Error creating new map script";
        }
        owner->flags |= 0x20000005;
        obj_move_to_tile(owner, 1, 0, nullptr);
        owner->sid = sid;
        scr_set_ext_param(sid, savedCopy ? 0 : 1);
        Script* script;
        if (scr_ptr(sid, &script) == -1) {
            return "Error creating new map script";
        }
        script->flags |= 8;
        script->index = map_data.scriptIndex - 1;
        owner->id = new_obj_id();
        script->owner_id = owner->id;
        script->owner = obj_handle(owner);
        map_script_id = sid;
        scr_spatials_disable();
        exec_script_proc(sid, 15);
        scr_spatials_enable();
    }

    obj_preload_art_cache(map_data.flags);
    return nullptr;
}

// Critters that lay dead for more than six days turn into remains, their belongings dropped beside them.
// Remains that cannot be made (a data set without their prototype) leave that body as it lay, with all it
// carries: the copy is still the player's map, so its load goes on and only the log hears of it.
void map_age_dead_critters()
{
    // By handle: erasing a body runs its destroy procedure, which may take others of the list with it.
    std::vector<ObjectHandle> dead;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object != obj_dude && (object->pid >> 24) == OBJ_TYPE_CRITTER && critter_is_dead(object)
            && critter_kill_count_type(object) != 10) {
            dead.push_back(obj_handle(object));
        }
    }
    for (ObjectHandle handle : dead) {
        Object* critter = obj_from_handle(handle);
        if (critter == nullptr || obj_is_dying(critter)) {
            continue;
        }
        int pid = critter->pid == 0x1000031 ? 213 : 0x5000004;
        Object* remains = nullptr;
        if (obj_pid_new(&remains, pid) == -1) {
            debug_printf("\nError: Critter aging failed on map load!");
            continue;
        }
        obj_move_to_tile(remains, critter->tile, critter->elevation, nullptr);
        if (pid != 213) {
            item_drop_all(critter, critter->tile);
        }
        int frame = roll_random(0, 3);
        Proto* proto;
        int killType = critter_kill_count_type(critter);
        if (proto_ptr(critter->pid, &proto) != -1 && (proto->item.flags & OBJECT_MULTIHEX) != 0) {
            frame += 6;
        } else if (killType != 7 && killType != 12) {
            frame += 3;
        }
        obj_set_frame(remains, frame, nullptr);
        register_clear(critter);
        obj_erase_object(critter, nullptr);
    }
}

} // namespace

int map_init()
{
    map_list_init();
    map_new_map();
    game_mouse_add_bk_process();
    game_mouse_disable(0);
    win_show(display_win);
    return 0;
}

void map_reset()
{
    map_new_map();
    game_mouse_add_bk_process();
    game_mouse_disable(0);
    win_show(display_win);
}

int map_check_state()
{
    if (map_state.map == 0) {
        return 0;
    }
    game_mouse_3d_off();
    game_mouse_set_cursor(0);
    bool in_combat = combat_running();
    if (map_state.map == -1) {
        if (!in_combat) {
            anim_stop();
            WorldMapContext result = town_map(WorldMapContext{0, static_cast<int16_t>(our_town), 0});
            if (result.state == -1) {
                result.town = static_cast<int16_t>(our_town);
            }
            world_map(result);
            KillWorldWin();
            map_state = MapTransition{0, 0, 0, 0};
        }
    } else if (map_state.map == -2) {
        if (!in_combat) {
            anim_stop();
            world_map(WorldMapContext{0, static_cast<int16_t>(our_town), 0});
            KillWorldWin();
            map_state = MapTransition{0, 0, 0, 0};
        }
    } else if (!in_combat) {
        MapTransition transition = map_state;
        scr_set_ext_param(map_script_id, transition.map);
        char* name = transition.map <= MAP_COUNT ? map_message(transition.map) : nullptr;
        if (name != nullptr) {
            char copy[MAP_NAME_SIZE * 2];
            std::snprintf(copy, sizeof(copy), "%s", name);
            map_load(copy);
            PlayCityMapMusic();
        }
        if (transition.tile != 0 && transition.tile != -1 && transition.elevation >= 0 && transition.elevation <= 2) {
            obj_move_to_tile(obj_dude, transition.tile, transition.elevation, nullptr);
            map_set_elevation(transition.elevation);
            obj_set_rotation(obj_dude, transition.rotation, nullptr);
        }
        if (tile_set_center(obj_dude->tile, 1) == -1) {
            debug_printf("\nError: map: attempt to center out-of-bounds!");
        }
        map_state = MapTransition{0, 0, 0, 0};
        if (worldmap_script_jump(xlate_mapidx_to_town(transition.map), 0) == -1) {
            debug_printf("\nError: couldn't make jump on worldmap for map jump!");
        }
        // A map changed by a script or an exit grid has no screen to end: a click or key given on the old map
        // stays there.
        flush_all_input();
    }
    return 0;
}

void map_new_map()
{
    game_mouse_3d_off();
    game_mouse_set_cursor(0);
    map_set_elevation(0);
    tile_set_center(MAP_TILE_CENTER, 2);
    map_state = MapTransition{0, 0, 0, 0};
    map_data.enteringTile = MAP_TILE_CENTER;
    map_data.enteringElevation = 0;
    map_data.enteringRotation = 0;
    map_data.localVariablesCount = 0;
    map_data.version = MAP_VERSION;
    map_data.name[0] = '\0';
    obj_remove_all();
    anim_stop();
    map_free_all_vars();
    map_clear_squares();
    map_place_dude_and_mouse();
    tile_refresh_display();
}

int map_load(const char* name)
{
    if (!map_name_is_plain(name)) {
        return -1;
    }
    char upper[MAP_NAME_SIZE];
    std::snprintf(upper, sizeof(upper), "%s", name);
    for (char* p = upper; *p != '\0'; p++) {
        *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    }
    char saved[MAP_NAME_SIZE];
    if (strstr(upper, ".MAP") != nullptr && map_saved_name(saved, sizeof(saved), upper)) {
        char* path = map_file_path(saved);
        DB_FILE* probe = path != nullptr ? db_fopen(path, "rb") : nullptr;
        if (probe != nullptr) {
            db_fclose(probe);
            int result = map_load_in_game(upper);
            PlayCityMapMusic();
            if (result != -1) {
                return result;
            }
        }
    }
    char* path = map_file_path(upper);
    DB_FILE* stream = path != nullptr ? db_fopen(path, "rb") : nullptr;
    if (stream == nullptr) {
        return -1;
    }
    int result = map_load_file(stream);
    db_fclose(stream);
    if (result == 0) {
        std::strcpy(map_data.name, upper);
        if (obj_dude != nullptr) {
            obj_dude->data.critter.combat.whoHitMe = OBJ_HANDLE_NONE;
            obj_dude->data.critter.combat.whoHitMeCid = -1;
        }
    }
    return result;
}

int map_load_idx(int index)
{
    scr_set_ext_param(map_script_id, index);
    char name[MAP_NAME_SIZE];
    if (map_get_name_idx(name, index) == -1) {
        return -1;
    }
    int result = map_load(name);
    PlayCityMapMusic();
    return result;
}

int map_load_file(DB_FILE* stream)
{
    if (map_data.name[0] != '\0' && map_save_in_game(true) == -1) {
        debug_printf("\nError: the map being left could not be saved!");
    }
    gsound_background_play("wind2", 12, 13, 16);
    map_disable_bk_processes();
    partyMemberPrepLoad();
    game_mouse_disable_scrolling();
    game_mouse_set_cursor(25);
    db_register_callback(game_mouse_refresh_immediately, 8192);
    tile_disable_refresh();
    anim_stop();
    scr_disable();
    map_script_id = -1;

    const char* error = stream == nullptr ? "Invalid file handle" : map_read_file(stream);
    if (error == nullptr) {
        error = map_enter_loaded();
    }
    int result = 0;
    if (error != nullptr) {
        debug_printf("%s while loading map, version = %d", error, map_data.version);
        map_new_map();
        result = -1;
    }

    partyMemberRecoverLoad();
    game_bar_show();
    map_place_dude_and_mouse();
    map_enable_bk_processes();
    game_mouse_disable_scrolling();
    game_mouse_set_cursor(25);
    if (scr_load_all_scripts() == -1) {
        debug_printf("\n   Error: scr_load_all_scripts failed!");
    }
    scr_exec_map_enter_scripts();
    scr_exec_map_update_scripts();
    tile_enable_refresh();
    if (map_state.map <= 0) {
        tile_refresh_display();
    } else if (map_state.rotation >= 0 && obj_dude != nullptr) {
        obj_set_rotation(obj_dude, map_state.rotation, nullptr);
    }
    gtime_q_add();
    db_register_callback(nullptr, 0);
    game_mouse_enable_scrolling();
    game_mouse_set_cursor(0);
    return result;
}

int map_load_in_game(const char* name)
{
    debug_printf("\nMAP: Loading SAVED map.");
    char saved[MAP_NAME_SIZE];
    if (!map_saved_name(saved, sizeof(saved), name)) {
        return -1;
    }
    int result = map_load(saved);
    if (result == -1) {
        return -1;
    }
    int now = game_time();
    if (map_data.lastVisitTime > now) {
        return result;
    }
    // Both times come from files: the span between them may not fit an int.
    long long elapsed = static_cast<long long>(now) - map_data.lastVisitTime;
    if (elapsed > 863999) {
        obj_unjam_all_locks();
    }
    int hours = static_cast<int>(elapsed / 36000);
    if (hours == 0) {
        return result;
    }
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object == obj_dude || (object->pid >> 24) != OBJ_TYPE_CRITTER || isPartyMember(object)
            || critter_is_dead(object)) {
            continue;
        }
        object->data.critter.combat.maneuver &= ~4;
        if (critter_kill_count_type(object) != 10) {
            critter_heal_hours(object, hours);
        }
    }
    if (hours > 144) {
        map_age_dead_critters();
    }
    return result;
}

int map_save()
{
    char* patches = nullptr;
    if (config_get_string(&game_config, "system", "master_patches", &patches) && patches != nullptr) {
        map_setup_paths();
    }
    if (map_data.name[0] == '\0') {
        debug_printf("\nError: map_save: map header corrupt!");
        return -1;
    }
    char* path = map_file_path(map_data.name);
    if (path == nullptr) {
        debug_printf("\nError: map name %s refused as unsafe", map_data.name);
    }
    DB_FILE* stream = path != nullptr ? db_fopen_save(path, "wb") : nullptr;
    if (stream == nullptr) {
        debug_printf("Unable to open %s to write!", map_data.name);
        return -1;
    }
    scr_disable();
    // A failed save keeps the last good copy on disk.
    int result = map_save_file(stream);
    if (result == 0) {
        result = db_fcommit(stream);
    } else {
        db_fclose(stream);
    }
    if (result == 0) {
        debug_printf("%s saved.", map_data.name);
    }
    return result;
}

int map_save_file(DB_FILE* stream)
{
    if (stream == nullptr) {
        return -1;
    }
    scr_disable();
    for (int elevation = 0; elevation < 3; elevation++) {
        if (map_elevation_is_blank(elevation)) {
            map_data.flags |= map_data_elev_flags[elevation];
        } else {
            map_data.flags &= ~map_data_elev_flags[elevation];
        }
    }
    map_data.field_34 = 1;
    map_data.localVariablesCount = num_map_local_vars;
    map_data.globalVariablesCount = num_map_global_vars;

    // A failed write leaves a damaged copy: report it rather than letting the caller trust the file.
    bool ok = map_write_header(stream);
    if (ok && num_map_global_vars != 0) {
        ok = db_fwriteIntCount(stream, map_global_vars, num_map_global_vars) != -1;
    }
    if (ok && num_map_local_vars != 0) {
        ok = db_fwriteIntCount(stream, map_local_vars, num_map_local_vars) != -1;
    }
    for (int elevation = 0; ok && elevation < 3; elevation++) {
        if ((map_data.flags & map_data_elev_flags[elevation]) == 0) {
            ok = db_fwriteIntCount(stream, square[elevation], MAP_SQUARES) != -1;
        }
    }
    char text[80];
    if (scr_save(stream) == -1) {
        ok = false;
        std::snprintf(text, sizeof(text), "Error saving scripts in %s", map_data.name);
        win_msg(text, 80, 80, 0x7C00);
    }
    if (obj_save(stream) == -1) {
        ok = false;
        std::snprintf(text, sizeof(text), "Error saving objects in %s", map_data.name);
        win_msg(text, 80, 80, 0x7C00);
    }
    scr_enable();
    return ok ? 0 : -1;
}

// Saves the map under the ".SAV" name saved, then gives it back its own name; its automap follows on success.
// A plan that cannot be recorded fails a game's save, whose slot would lack it; leaving the map goes on.
static int map_save_copy_as(const char* saved, const char* name, bool leaving)
{
    debug_printf("\n Saving \".SAV\" map.");
    std::memcpy(map_data.name, saved, MAP_NAME_SIZE);
    int result = map_save();
    std::memcpy(map_data.name, name, MAP_NAME_SIZE);
    if (result == -1) {
        return -1;
    }
    if (automap_wrx_save() == -1) {
        debug_printf("\nMAP: the automap of %s was not recorded.", name);
        return leaving ? 0 : -1;
    }
    return 0;
}

int map_save_in_game(bool leaving)
{
    if (map_data.name[0] == '\0') {
        return 0;
    }
    anim_stop();
    char name[MAP_NAME_SIZE];
    std::memcpy(name, map_data.name, MAP_NAME_SIZE);
    char saved[MAP_NAME_SIZE];
    if (!map_saved_name(saved, sizeof(saved), name)) {
        return -1;
    }

    if (!leaving) {
        map_data.flags |= MAP_SAVED_COPY;
        map_data.lastVisitTime = game_time();
        return map_save_copy_as(saved, name, false);
    }

    // The events that end with the map and the map's exit procedure may still give the party items, or take or
    // destroy them: what the party carries is set aside only once they have run, so that every item it takes
    // along carries its own script.
    queue_leaving_map();
    scr_exec_map_exit_scripts();
    partyMemberPrepLoad();
    partyMemberPrepItemSaveAll();
    gtime_q_add();
    obj_reset_roof();
    map_data.flags |= MAP_SAVED_COPY;
    map_data.lastVisitTime = game_time();
    if (YesWriteIndex(map_data.index, map_elevation)) {
        if (map_save_copy_as(saved, name, true) == -1) {
            return -1;
        }
    } else {
        debug_printf("\nNot saving RANDOM encounter map.");
        game_saves_erase_map_file("MAPS\\", saved);
    }
    map_data.name[0] = '\0';
    obj_remove_all();
    proto_remove_all();
    map_clear_squares();
    gtime_q_add();
    return 0;
}

} // namespace drovane
