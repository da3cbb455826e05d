// Game scripts: the background process, the map-wide procedure runs, spatial triggers, explosions and the end of
// combat.
// Up the layers: the background process waits while the dialogue screen is open.
#include <vector>

#include "game/rules/combat.h"
#include "game/screens/gdialog.h"
#include "game/scripts/scripts_local.h"
#include "game/base/game_shared.h"
#include "game/base/game_state.h"
#include "game/base/game_mouse.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
#include "int/intrpret.h"
#include "int/window.h"
#include "plib/vxw/input.h"

namespace drovane {

namespace {

// Background clock times of the last game-clock tick and the last periodic map update.
uint32_t last_time = 0;
uint32_t last_light_time = 0;
// Position in the critter list of the last critter that had its turn.
int script_engine_critter_index = 0;
bool scrSpatialsEnabled = true;

// The spatial scan cursor.
int scr_find_elev = 0;
ScriptListExtent* scr_find_extent = nullptr;
int scr_find_index = 0;

constexpr uint32_t CLOCK_TICK_MS = 100;
constexpr uint32_t MAP_UPDATE_MS = 30000;
constexpr unsigned OBJECT_HIDDEN_FLAG = 0x01;
constexpr unsigned OBJECT_FLAT_FLAG = 0x08;

// The identifiers of a list's scripts as the list stands now. A walk that runs procedures goes over these and
// looks each script up again before its run: a procedure may remove scripts, which moves the tail's last record
// into the freed slot and frees extents, or create new ones, which the walk leaves for the next time.
std::vector<int> scr_list_sids(int type)
{
    std::vector<int> sids;
    for (ScriptListExtent* extent = scriptlists[type].head; extent != nullptr; extent = extent->next) {
        for (int i = 0; i < extent->length; i++) {
            sids.push_back(extent->scripts[i].sid);
        }
    }
    return sids;
}

// Runs a procedure on every script that has it, but the map script.
void scr_exec_all(int proc, bool setFirstVisit)
{
    for (int type = 0; type < SCRIPT_TYPE_COUNT; type++) {
        for (int sid : scr_list_sids(type)) {
            Script* script;
            if (scr_ptr(sid, &script) == -1 || script->procs[proc] <= 0 || sid == map_script_id) {
                continue;
            }
            if (setFirstVisit) {
                script->fixed_param = (map_data.flags & MAP_SAVED_COPY) == 0 ? 1 : 0;
            }
            exec_script_proc(sid, proc);
        }
    }
}

// Returns the record the cursor stands on when it is active and on the cursor's elevation, else moves on.
Script* scr_cursor_scan()
{
    while (scr_find_extent != nullptr) {
        while (scr_find_index < scr_find_extent->length) {
            Script* script = &scr_find_extent->scripts[scr_find_index];
            if ((script->flags & SCRIPT_FLAG_INACTIVE) == 0
                && builtTileGetElevation(script->built_tile) == scr_find_elev) {
                return script;
            }
            scr_find_index++;
        }
        scr_find_extent = scr_find_extent->next;
        scr_find_index = 0;
    }
    return nullptr;
}

// A procedure run in between may have removed spatial scripts and freed the cursor's extent.
bool extent_alive(ScriptListExtent* wanted)
{
    for (ScriptListExtent* extent = scriptlists[SCRIPT_TYPE_SPATIAL].head; extent != nullptr; extent = extent->next) {
        if (extent == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace

void doBkProcesses()
{
    if (script_engine_running) {
        updatePrograms();
    }
    updateWindows();
    if (!script_engine_running || !script_engine_run_critters) {
        return;
    }
    if (dialog_active()) {
        return;
    }

    if (!combat_running()) {
        int count = scr_count(SCRIPT_TYPE_CRITTER);
        if (count == 0) {
            script_engine_critter_index = 0;
        } else {
            script_engine_critter_index++;
            if (script_engine_critter_index >= count) {
                script_engine_critter_index = 0;
            }
            ScriptListExtent* extent = scriptlists[SCRIPT_TYPE_CRITTER].head;
            int position = script_engine_critter_index;
            while (extent != nullptr && position >= SCRIPT_LIST_EXTENT_SIZE) {
                extent = extent->next;
                position -= SCRIPT_LIST_EXTENT_SIZE;
            }
            if (extent != nullptr && position < extent->length) {
                exec_script_proc(extent->scripts[position].sid, SCRIPT_PROC_CRITTER);
            }
        }
    }

    uint32_t now = get_bk_time();
    bool combatAtStart = combat_running();
    if (game_state() == GAME_STATE_DIALOG) {
        if (now - last_time < CLOCK_TICK_MS) {
            return;
        }
        last_time = now;
        if (!combat_running()) {
            inc_game_time(1);
        }
        queue_process();
        return;
    }
    if (now - last_light_time >= MAP_UPDATE_MS) {
        last_light_time = now;
        scr_exec_map_update_scripts();
    }
    if (now - last_time >= CLOCK_TICK_MS) {
        last_time = now;
        if (!combat_running()) {
            inc_game_time(1);
        }
        queue_process();
    } else if (!combatAtStart) {
        queue_process();
    }
}

int scr_load_all_scripts()
{
    for (int type = 0; type < SCRIPT_TYPE_COUNT; type++) {
        for (int sid : scr_list_sids(type)) {
            exec_script_proc(sid, SCRIPT_PROC_START);
        }
    }
    return 0;
}

void scr_exec_map_enter_scripts()
{
    scr_spatials_disable();
    scr_exec_all(SCRIPT_PROC_MAP_ENTER, true);
    scr_spatials_enable();
}

void scr_exec_map_update_scripts()
{
    scr_spatials_disable();
    exec_script_proc(map_script_id, SCRIPT_PROC_MAP_UPDATE);
    scr_exec_all(SCRIPT_PROC_MAP_UPDATE, false);
    scr_spatials_enable();
}

int scr_exec_map_exit_scripts()
{
    return exec_script_proc(map_script_id, SCRIPT_PROC_MAP_EXIT);
}

void scr_spatials_enable()
{
    scrSpatialsEnabled = true;
}

void scr_spatials_disable()
{
    scrSpatialsEnabled = false;
}

bool scr_spatials_enabled()
{
    return scrSpatialsEnabled;
}

Script* scr_find_first_at(int elevation)
{
    scr_find_elev = elevation;
    scr_find_extent = scriptlists[SCRIPT_TYPE_SPATIAL].head;
    scr_find_index = 0;
    return scr_cursor_scan();
}

Script* scr_find_next_at()
{
    // A procedure run in between may have freed the cursor's extent.
    if (scr_find_extent == nullptr || !extent_alive(scr_find_extent)) {
        scr_find_extent = nullptr;
        return nullptr;
    }
    scr_find_index++;
    return scr_cursor_scan();
}

bool tile_in_tile_bound(int tile, int radius, int otherTile)
{
    return tile_dist(tile, otherTile) <= radius;
}

int scr_chk_spatials_in(Object* object, int tile, int elevation)
{
    if (object == nullptr || object == game_mouse_object() || object == game_mouse_flat_object()) {
        return 0;
    }
    if ((object->flags & (OBJECT_HIDDEN_FLAG | OBJECT_FLAT_FLAG)) != 0 || tile <= 9 || !scrSpatialsEnabled) {
        return 0;
    }
    scr_spatials_disable();
    int target = builtTileCreate(tile, elevation);
    // The scripts of the elevation as the scan begins; each is looked up again before it is tested.
    std::vector<int> sids;
    for (Script* script = scr_find_first_at(elevation); script != nullptr; script = scr_find_next_at()) {
        sids.push_back(script->sid);
    }
    // A procedure may destroy the object that walked in: the scripts after it are not told of it.
    ObjectHandle walker = obj_handle(object);
    for (int sid : sids) {
        if (obj_from_handle(walker) == nullptr) {
            break;
        }
        Script* script;
        if (scr_ptr(sid, &script) == -1 || (script->flags & SCRIPT_FLAG_INACTIVE) != 0
            || builtTileGetElevation(script->built_tile) != elevation) {
            continue;
        }
        bool fires = script->built_tile == target;
        if (!fires && script->radius > 0) {
            fires = tile_in_tile_bound(builtTileGetTile(script->built_tile), script->radius, tile);
        }
        if (fires) {
            script->source = walker;
            script->target = OBJ_HANDLE_NONE;
            exec_script_proc(sid, SCRIPT_PROC_SPATIAL);
        }
    }
    scr_spatials_enable();
    return 1;
}

int scr_explode_scenery(Object* /*object*/, int tile, int radius, int elevation)
{
    if (scriptlists[SCRIPT_TYPE_ITEM].length == 0 && scriptlists[SCRIPT_TYPE_SPATIAL].length == 0) {
        return 0;
    }
    std::vector<int> sids;
    scr_spatials_disable();
    for (int type : {SCRIPT_TYPE_ITEM, SCRIPT_TYPE_SPATIAL}) {
        // Loading a program runs its start code, which may remove or create scripts.
        for (int sid : scr_list_sids(type)) {
            Script* script;
            if (scr_ptr(sid, &script) == -1) {
                continue;
            }
            if (script->procs[SCRIPT_PROC_DAMAGE] <= 0) {
                if (script->program != nullptr) {
                    continue;
                }
                exec_script_proc(sid, SCRIPT_PROC_START);
                if (scr_ptr(sid, &script) == -1 || script->procs[SCRIPT_PROC_DAMAGE] <= 0) {
                    continue;
                }
            }
            if (type == SCRIPT_TYPE_ITEM) {
                Object* owner = scr_owner(script);
                if (owner != nullptr && owner->elevation == elevation && tile_dist(owner->tile, tile) <= radius) {
                    sids.push_back(sid);
                }
            } else if (builtTileGetElevation(script->built_tile) == elevation
                && tile_dist(builtTileGetTile(script->built_tile), tile) <= radius) {
                sids.push_back(sid);
            }
        }
    }
    for (int sid : sids) {
        exec_script_proc(sid, SCRIPT_PROC_DAMAGE);
    }
    scr_spatials_enable();
    return 0;
}

int scr_end_combat()
{
    // The first map script of a run has identifier 0: only -1 means there is none.
    if (map_script_id == -1) {
        return 0;
    }
    int team = combat_player_knocked_out_by();
    if (team == -1) {
        return 0;
    }
    Script* script;
    if (scr_ptr(map_script_id, &script) == -1) {
        return 0;
    }
    script->fixed_param = team;
    exec_script_proc(map_script_id, SCRIPT_PROC_COMBAT);
    if (scr_ptr(map_script_id, &script) == -1) {
        return 0;
    }
    return script->script_overrides != 0 ? 1 : 0;
}

} // namespace drovane
