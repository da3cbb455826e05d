// Game scripts: the script list, loading programs, running the standard procedures and finding a running
// program's script and object.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/scripts/scripts_local.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "int/intrpret.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"

namespace drovane {

// Runs the standard procedures of scripts, loading each program the first time its script is run.
// exec_script_proc is the centre: it turns a script's index into a program name through
// scripts.lst, loads the program, fills the script's procedure table and on later calls runs
// procedures by index. The object wrappers go through it and report who outlived the run. Records
// can move while script code runs, so code here keeps the identifier and looks the record up
// again. The last functions go the other way, from a running program to its script and object.
bool script_engine_game_mode = false;
bool script_engine_running = false;
bool script_engine_run_critters = false;

namespace {

// exec_script_proc stores the result for entry i in procs[i], so the order must match the
// SCRIPT_PROC numbers; the repeated placeholder names hold their places so that later entries keep
// theirs.
const char* const procTableStrs[SCRIPT_PROC_COUNT] = {
    "no_p_proc",
    "start",
    "spatial_p_proc",
    "description_p_proc",
    "pickup_p_proc",
    "drop_p_proc",
    "use_p_proc",
    "use_obj_on_p_proc",
    "use_skill_on_p_proc",
    "none_x_bad",
    "none_x_bad",
    "talk_p_proc",
    "critter_p_proc",
    "combat_p_proc",
    "damage_p_proc",
    "map_enter_p_proc",
    "map_exit_p_proc",
    "create_p_proc",
    "destroy_p_proc",
    "none_x_bad",
    "none_x_bad",
    "look_at_p_proc",
    "timed_event_p_proc",
    "map_update_p_proc",
};

// Interpreter bursts: the first run of a program gets a long one to finish its start code.
constexpr int FIRST_RUN_BURST = 5000;
// Put back straight after a first run, so that the long burst does not carry over into later
// updatePrograms calls.
constexpr int NORMAL_BURST = 10;

// Reads line `index` (0-based) of the script list into line; false when the list or the line is missing.
bool scr_read_list_line(int index, char* line, int size)
{
    if (index < 0) {
        return false;
    }
    char path[260];
    script_make_path(path);
    std::strcat(path, "scripts.lst");
    DB_FILE* stream = db_fopen(path, "rt");
    if (stream == nullptr) {
        return false;
    }
    bool found = false;
    // Lines are counted from the top on each call, so index 2 takes three reads. When the file
    // ends early, line may still hold an earlier entry, and only the result tells.
    for (int i = 0; i <= index; i++) {
        if (db_fgets(line, size, stream) == nullptr) {
            break;
        }
        // A line longer than the buffer goes on in the next read: skip the rest of it.
        while (std::strchr(line, '\n') == nullptr && !db_feof(stream)) {
            // The loop condition tests line, which does not change here: a piece with the newline
            // ends the loop by the break, and a last line without one ends it at end of file.
            char rest[64];
            if (db_fgets(rest, sizeof(rest), stream) == nullptr || std::strchr(rest, '\n') != nullptr) {
                break;
            }
        }
        if (i == index) {
            found = true;
        }
    }
    db_fclose(stream);
    return found;
}

// A program name from the script list must be a plain file name: letters, digits and a few marks, no
// separators, so the list cannot point a load outside the script directory.
bool scr_name_is_plain(const char* name)
{
    if (name[0] == '\0') {
        return false;
    }
    for (const char* p = name; *p != '\0'; p++) {
        // isalnum is undefined for negative values, which a plain char above 127 can give.
        unsigned char ch = static_cast<unsigned char>(*p);
        if (!(std::isalnum(ch) || ch == '_' || ch == '-' || ch == '$' || ch == '!' || ch == '~' || ch == '#')) {
            return false;
        }
    }
    return true;
}

} // namespace

void script_make_path(char* path)
{
    std::strcpy(path, "scripts\\");
}

// Cuts the list line at its first dot and puts the extension back, so "guard.int ; text" gives
// "guard.int". A missing line or one without a dot returns -1 and leaves name empty.
int scr_index_to_name(int index, char* name, int size)
{
    if (name == nullptr || size <= 0) {
        return -1;
    }
    name[0] = '\0';
    char line[260];
    if (!scr_read_list_line(index, line, sizeof(line))) {
        return -1;
    }
    char* dot = std::strchr(line, '.');
    if (dot == nullptr) {
        return -1;
    }
    *dot = '\0';
    std::snprintf(name, (size_t)size, "%s.%s", line, "int");
    return 0;
}

int scr_list_str(int index, char* name, int size)
{
    if (name != nullptr && size > 0) {
        name[0] = '\0';
    }
    return scr_index_to_name(index & 0xFFFFFF, name, size);
}

// Adds to run_info_flags without clearing it, so the caller sets the starting value. The
// identifier is needed only when the line has a local_vars entry; without one the script's count
// stays as it was.
int scr_find_str_run_info(int index, int* run_info_flags, int sid)
{
    if (index < 0 || run_info_flags == nullptr) {
        return -1;
    }
    char line[260];
    if (!scr_read_list_line(index, line, sizeof(line))) {
        return -1;
    }
    char* hash = std::strchr(line, '#');
    if (hash == nullptr || hash[1] == '\0') {
        return 0;
    }
    if (std::strstr(hash, "map_init") != nullptr) {
        *run_info_flags |= SCRIPT_RUN_INFO_MAP_INIT;
    }
    if (std::strstr(hash, "map_exit") != nullptr) {
        *run_info_flags |= SCRIPT_RUN_INFO_MAP_EXIT;
    }
    const char* vars = std::strstr(hash, "local_vars=");
    if (vars == nullptr) {
        return 0;
    }
    Script* script;
    if (scr_ptr(sid, &script) == -1) {
        return -1;
    }
    // strtol stops at the first character that is not a digit, so "local_vars=12 x" gives 12.
    // 65536 is still accepted, 65537 becomes 0.
    long count = std::strtol(vars + std::strlen("local_vars="), nullptr, 10);
    // A count no map block could hold is read as none.
    script->local_vars_count = count > 0 && count <= 0x10000 ? static_cast<int>(count) : 0;
    return 0;
}

// Takes the name without its extension, since a dot fails the plain-name check: "guard" loads
// scripts\guard.int.
Program* loadProgram(const char* name)
{
    if (name == nullptr || !scr_name_is_plain(name)) {
        return nullptr;
    }
    char path[260];
    script_make_path(path);
    std::snprintf(path + std::strlen(path), sizeof(path) - std::strlen(path), "%s.int", name);
    return allocateProgram(path);
}

// A result of 0 does not prove that the procedure ran: a program that is waiting or has failed
// also gives 0. Callers must look the script up again afterwards, as scr_end_combat does.
int exec_script_proc(int sid, int proc)
{
    if (!script_engine_running || sid == -1) {
        return -1;
    }
    Script* script;
    if (scr_ptr(sid, &script) == -1) {
        return -1;
    }
    if (proc < 0 || proc >= SCRIPT_PROC_COUNT) {
        return -1;
    }
    // Cleared before the run so that a caller reading it afterwards, such as scr_end_combat, does
    // not see an earlier run's override.
    script->script_overrides = 0;
    script->action = proc;

    bool firstRun = false;
    // scr_read_record clears this flag, so a script read from a map or saved game loads its
    // program afresh here.
    if ((script->flags & SCRIPT_FLAG_LOADED) == 0) {
        char name[16];
        if (scr_index_to_name(script->index & 0xFFFFFF, name, sizeof(name)) == -1) {
            return -1;
        }
        char* dot = std::strchr(name, '.');
        if (dot != nullptr) {
            *dot = '\0';
        }
        Program* program = loadProgram(name);
        if (program == nullptr) {
            debug_printf("\nError: exec_script_proc: script load failed!");
            return -1;
        }
        // Loading may run nothing, but look the record up again all the same: only identifiers are kept.
        if (scr_ptr(sid, &script) == -1) {
            // No record holds the program yet, so nothing else would free it.
            interpretFreeProgram(program);
            return -1;
        }
        script->program = program;
        script->flags |= SCRIPT_FLAG_LOADED;
        firstRun = true;
    } else if (script->program == nullptr || !interpretIsProgram(script->program)) {
        return -1;
    }

    Program* program = script->program;
    if ((program->flags & (PROGRAM_FLAG_ERROR | PROGRAM_FLAG_WAITING_FOR_OTHER | PROGRAM_FLAG_WAITING_FOR_CHILD))
        != 0) {
        return 0;
    }
    // 0 marks a procedure the program does not have, and procedure 1 is run in its place. The
    // value matters only on later runs: a first run starts the program itself instead of calling
    // the requested procedure.
    int procIndex = script->procs[proc];
    if (procIndex == 0) {
        procIndex = 1;
    }
    if (scr_target(script) == nullptr) {
        script->target = script->owner;
    }
    script->flags |= SCRIPT_FLAG_EXECUTED;

    if (firstRun) {
        for (int i = 0; i < SCRIPT_PROC_COUNT; i++) {
            int index = interpretFindProcedure(program, procTableStrs[i]);
            // The lookup's -1 becomes 0, the value that the fallback above and the "<= 0" tests in
            // scr_exec_all and scr_explode_scenery take as absent.
            script->procs[i] = index == -1 ? 0 : index;
        }
        runProgram(program);
        interpretSetCPUBurstSize(FIRST_RUN_BURST);
        updatePrograms();
        interpretSetCPUBurstSize(NORMAL_BURST);
    } else {
        executeProcedure(program, procIndex);
    }

    // The procedure may have removed scripts and moved records: find this one again.
    if (scr_ptr(sid, &script) == 0) {
        // The source counts for one run only and must be set again before the next; the target
        // stays.
        script->source = OBJ_HANDLE_NONE;
    }
    return 0;
}

int scr_set_objs(int sid, Object* source, Object* target)
{
    Script* script;
    if (scr_ptr(sid, &script) == -1) {
        return -1;
    }
    script->source = obj_handle(source);
    script->target = obj_handle(target);
    return 0;
}

namespace {

// An empty handle counts as alive, so an unused argument does not make others_live false. A dying
// object can still be found by its handle, hence the second test.
bool outlived(ObjectHandle handle)
{
    if (handle == OBJ_HANDLE_NONE) {
        return true;
    }
    Object* object = obj_from_handle(handle);
    return object != nullptr && !obj_is_dying(object);
}

// An object without a script runs nothing but still gets its survival flags; a null object gets
// both flags false.
ProcRun run_obj_proc(Object* object, int proc, bool set, Object* source, Object* target, Object* also)
{
    if (object == nullptr) {
        return ProcRun{nullptr, false, false};
    }
    int sid = object->sid;
    // Taken before the run: the objects themselves may be gone after it.
    ObjectHandle self = obj_handle(object);
    ObjectHandle others[3] = {obj_handle(source), obj_handle(target), obj_handle(also)};
    if (sid != -1) {
        if (set) {
            scr_set_objs(sid, source, target);
        }
        exec_script_proc(sid, proc);
    }
    ProcRun run{nullptr, outlived(self), true};
    for (ObjectHandle other : others) {
        run.others_live = run.others_live && outlived(other);
    }
    // A destroyed object's script went with it, and the identifier may name another's by now.
    if (sid != -1 && run.self_lives && scr_ptr(sid, &run.script) == -1) {
        // The object can outlive its script, and callers then get a null script with self_lives
        // still true.
        run.script = nullptr;
    }
    return run;
}

} // namespace

ProcRun scr_run_obj_proc(Object* object, int proc, Object* source, Object* target, Object* also)
{
    return run_obj_proc(object, proc, true, source, target, also);
}

// Leaves the source and target that were stored in the script beforehand, for example by
// scr_set_objs. They are not passed on, so others_live says nothing about them.
ProcRun scr_run_obj_proc_as_set(Object* object, int proc, Object* also)
{
    return run_obj_proc(object, proc, false, nullptr, nullptr, also);
}

void scr_set_ext_param(int sid, int value)
{
    Script* script;
    if (scr_ptr(sid, &script) == 0) {
        script->fixed_param = value;
    }
}

int scr_set_action_num(int sid, int value)
{
    Script* script;
    if (scr_ptr(sid, &script) == -1) {
        return -1;
    }
    script->action_num = value;
    return 0;
}

// Searches the lists of every type. The pointer is good only until scripts are removed or
// reloaded; scr_find_sid_from_program gives the identifier, which can be kept.
Script* scr_from_program(Program* program)
{
    if (program == nullptr) {
        return nullptr;
    }
    for (ScriptList& list : scriptlists) {
        for (ScriptListExtent* extent = list.head; extent != nullptr; extent = extent->next) {
            for (int i = 0; i < extent->length; i++) {
                if (extent->scripts[i].program == program) {
                    return &extent->scripts[i];
                }
            }
        }
    }
    return nullptr;
}

int scr_find_sid_from_program(Program* program)
{
    Script* script = scr_from_program(program);
    return script != nullptr ? script->sid : -1;
}

// A spatial script has a tile but may have no owner, so a marker object is created for it and
// stored as its owner; later calls find that one while it exists. Other types without an owner
// give null.
Object* scr_find_obj_from_program(Program* program)
{
    Script* script = scr_from_program(program);
    if (script == nullptr || script->sid == -1 || scr_sid_unset(script->sid)) {
        return nullptr;
    }
    Object* owner = scr_owner(script);
    // The top byte of an identifier is the script's type: 0x02000007 has type 2.
    if (owner != nullptr || static_cast<unsigned>(script->sid) >> 24 != SCRIPT_TYPE_SPATIAL) {
        return owner;
    }
    int sid = script->sid;
    Object* marker;
    if (obj_new(&marker, art_id(OBJ_TYPE_INTERFACE, 3, 0, 0, 0), -1) == -1) {
        return nullptr;
    }
    obj_turn_off(marker, nullptr);
    obj_toggle_flat(marker, nullptr);
    marker->sid = sid;
    marker->id = new_obj_id();
    // Creating the object may have run nothing, but records are only ever kept by identifier.
    if (scr_ptr(sid, &script) == -1) {
        return marker;
    }
    // The handle finds the marker during play, while owner_id is the part scr_write_record stores.
    script->owner = obj_handle(marker);
    script->owner_id = marker->id;
    // This restarts the shared spatial cursor, so a caller in the middle of its own
    // scr_find_next_at walk would lose its place. The cursor passes over inactive scripts, and for
    // those the marker is returned without being moved to the tile.
    for (int elevation = 0; elevation < 3; elevation++) {
        for (Script* at = scr_find_first_at(elevation); at != nullptr; at = scr_find_next_at()) {
            if (at == script) {
                obj_move_to_tile(marker, builtTileGetTile(script->built_tile), elevation, nullptr);
                return marker;
            }
        }
    }
    return marker;
}

} // namespace drovane
