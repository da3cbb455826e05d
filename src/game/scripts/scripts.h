// Game scripts: script instances bound to objects, areas and maps, their procedures, game time, the timed
// script events, the requests left for the game loop, the map's script block and the script message files.
#pragma once

#include "game/base/game_time.h"
#include "game/base/message.h"
#include "game/rules/combat.h"
#include "game/world/object.h"

namespace drovane {

struct DB_FILE;
struct Object;
struct Program;
class ProgramValue;

// ---- instances, identifiers and lists ----

enum ScriptType {
    SCRIPT_TYPE_SYSTEM = 0,
    SCRIPT_TYPE_SPATIAL = 1,
    SCRIPT_TYPE_TIMED = 2,
    SCRIPT_TYPE_ITEM = 3,
    SCRIPT_TYPE_CRITTER = 4,
    SCRIPT_TYPE_COUNT = 5,
};

enum ScriptFlags {
    SCRIPT_FLAG_LOADED = 0x01,
    SCRIPT_FLAG_INACTIVE = 0x02,
    SCRIPT_FLAG_EXECUTED = 0x04,
    SCRIPT_FLAG_NO_SAVE = 0x08,
    SCRIPT_FLAG_NO_REMOVE = 0x10,
};

// Run-information flags from the script list.
constexpr int SCRIPT_RUN_INFO_MAP_INIT = 0x01;
constexpr int SCRIPT_RUN_INFO_MAP_EXIT = 0x02;

// The never-set identifier: every lookup that meets it logs and fails.
constexpr int SCRIPT_SID_UNSET = static_cast<int>(0xCCCCCCCCu);
constexpr int SCRIPT_PROC_COUNT = 24;

// Standard procedures.
enum ScriptProc {
    SCRIPT_PROC_NO = 0,
    SCRIPT_PROC_START = 1,
    SCRIPT_PROC_SPATIAL = 2,
    SCRIPT_PROC_DESCRIPTION = 3,
    SCRIPT_PROC_PICKUP = 4,
    SCRIPT_PROC_DROP = 5,
    SCRIPT_PROC_USE = 6,
    SCRIPT_PROC_USE_OBJ_ON = 7,
    SCRIPT_PROC_USE_SKILL_ON = 8,
    SCRIPT_PROC_TALK = 11,
    SCRIPT_PROC_CRITTER = 12,
    SCRIPT_PROC_COMBAT = 13,
    SCRIPT_PROC_DAMAGE = 14,
    SCRIPT_PROC_MAP_ENTER = 15,
    SCRIPT_PROC_MAP_EXIT = 16,
    SCRIPT_PROC_CREATE = 17,
    SCRIPT_PROC_DESTROY = 18,
    SCRIPT_PROC_LOOK_AT = 21,
    SCRIPT_PROC_TIMED = 22,
    SCRIPT_PROC_MAP_UPDATE = 23,
};

// A script instance bound to an object, an area or the current map.
struct Script {
    int sid;
    int reserved_1;
    // Spatial: the trigger tile | elevation << 29; timed: a time word kept for saving.
    int built_tile;
    int radius;
    int flags;
    // Its line in the script list.
    int index;
    Program* program;
    int owner_id;
    int local_vars_offset;
    int local_vars_count;
    int return_value;
    int action;
    int fixed_param;
    // By handle: a script outlives the calls that set these, and a destroyed object's memory may hold
    // another by the time it runs. Read through scr_owner, scr_source and scr_target.
    ObjectHandle owner;
    ObjectHandle source;
    ObjectHandle target;
    int action_num;
    int script_overrides;
    int reserved_18;
    int how_much;
    int run_info_flags;
    int procs[SCRIPT_PROC_COUNT];
};

constexpr int BUILT_TILE_TILE_MASK = 0x3FFFFFF;
constexpr int BUILT_TILE_ELEVATION_SHIFT = 29;
inline int builtTileCreate(int tile, int elevation)
{
    return static_cast<int>(static_cast<unsigned>(tile & BUILT_TILE_TILE_MASK)
        | static_cast<unsigned>(elevation) << BUILT_TILE_ELEVATION_SHIFT);
}
inline int builtTileGetTile(int built) { return built & BUILT_TILE_TILE_MASK; }
inline int builtTileGetElevation(int built) { return static_cast<int>(static_cast<unsigned>(built) >> 29); }

// A new script of the type; 0 with its identifier, -1 when memory runs out or the type is not 0-4.
int scr_new(int* sid, int type);
// 0 with the record, -1 for -1, the unset value or an identifier no script has (*out null then).
int scr_ptr(int sid, Script** out);
// Deletes the script with its local variables and timed events; 0 also for a protected script, -1 when not found.
int scr_remove(int sid);
// Before an object is destroyed: no script's owner, source or target names it, and no request does.
void scr_forget_object(Object* object);
// Connects an object read from a file with the script its identifier names, and gives it. A restored record may
// share its identifier with one of the map's: the object takes the record whose owner identifier is its own, or
// else the first, and a record taken that is not the first gets a free identifier of its type, stored in the
// object too. A record another object already holds is never taken: null, with the object's identifier
// cleared and the fault logged. Null too, the object untouched, for an identifier no script has.
Script* scr_claim(Object* object);
// As scr_claim, but takes only a record whose owner identifier is the object's; null, the object untouched,
// when no such record is free. A loader gives each record to the object it names this way before the others
// claim, so that a record goes to its owner wherever the owner stands in the file.
Script* scr_claim_own(Object* object);
// The script's owner, source and target; null when none, or once destroyed.
Object* scr_owner(const Script* script);
Object* scr_source(const Script* script);
Object* scr_target(const Script* script);
// Gives the script's slice of local variables back to the map block; -1 for a null script.
int scr_remove_local_vars(Script* script);
// Local variable n of a script, n below its own count; 0 or -1 (on -1 the value becomes the integer -1).
int scr_get_local_var(int sid, int n, ProgramValue& value);
int scr_set_local_var(int sid, int n, ProgramValue& value);
// Removes every unprotected script of every list, with all timed script events and the dialogue files.
int scr_remove_all();
// Frees every list, protected scripts too.
int scr_remove_all_force();
// An object identifier below the party's that no object of the world holds.
int new_obj_id();
// The identifier counter back to where a new program starts it; the counter outlives a game's shut-down, so
// tests that start the game more than once in one process start each from here.
void new_obj_id_restart();
// Number of scripts of a type (for walks, tests and the benchmark).
int scr_count(int type);

// ---- running procedures ----

// "scripts\\" into the buffer (at least 10 bytes).
void script_make_path(char* path);
// The program name of a script list line with the extension "int"; 0, or -1.
int scr_index_to_name(int index, char* name, int size);
int scr_list_str(int index, char* name, int size);
// Reads the "#" part of a script list line into the flags and the script's local variable count; 0 or -1.
int scr_find_str_run_info(int index, int* run_info_flags, int sid);
// Loads "scripts\\<name>.int"; null on failure or for a name that is not plain.
Program* loadProgram(const char* name);
// Runs a standard procedure of a script, loading its program on first use; 0 when done or skipped, -1 on failure.
int exec_script_proc(int sid, int proc);
int scr_set_objs(int sid, Object* source, Object* target);

// What a procedure run for an object left standing. A procedure may destroy any object, and a new object may
// take a destroyed one's memory, so a pointer kept across the run proves nothing: the answer is told by handle.
struct ProcRun {
    // The script's record after the run; null when it cannot be had (the object or its script went).
    Script* script;
    // The object the procedure ran for still lives (one whose destruction is under way does not).
    bool self_lives;
    // Every other party named to the run still lives; a party given as null counts as living.
    bool others_live;
    bool all_live() const { return self_lives && others_live; }
    // The script asked the engine to leave out its default.
    bool overridden() const { return script != nullptr && script->script_overrides != 0; }
};

// Runs a procedure of the object's script with its source and target set, the way every engine call of an
// object's procedure goes: a caller reads afterwards no object the answer does not say lives. `also` is one more
// party the caller goes on with, which the script is not told of. An object without a script runs nothing.
ProcRun scr_run_obj_proc(Object* object, int proc, Object* source, Object* target, Object* also = nullptr);
// The same with the source and target the caller set already, or the script kept; `also` as above.
ProcRun scr_run_obj_proc_as_set(Object* object, int proc, Object* also = nullptr);
void scr_set_ext_param(int sid, int value);
int scr_set_action_num(int sid, int value);
int scr_find_sid_from_program(Program* program);
// The owner of the running program's script; a hidden marker object for a spatial script without owner.
Object* scr_find_obj_from_program(Program* program);

// ---- game time and timed script events ----

// Payload of a timed script event.
struct ScriptTimerEvent {
    int sid;
    int fixed_param;
};

// Queues the midnight event and, with a map loaded, the map update event.
int gtime_q_add();
int script_q_add(int sid, int delay, int param);
// The owner's script, known until now by `from`, answers to `to`: the owner's timers queued under `from` follow
// it, those in the queue now and those a saved queue read later in the same load brings back.
void script_q_rename(Object* owner, int from, int to);
// After a saved queue was read: its timers follow the renames made since the map's scripts were read.
void script_q_follow_renames();
int script_q_save(DB_FILE* stream, void* data);
int script_q_load(DB_FILE* stream, void** data);
int script_q_process(Object* object, void* data);
int gtime_q_process(Object* object, void* data);
int scr_map_q_process(Object* object, void* data);
// The countdown warnings shown: 0x02 the first, 0x04 the second; saved with the game global variables.
extern unsigned char water_movie_play_flag;

// ---- requests to the game loop ----

enum ScriptRequests {
    SCRIPT_REQUEST_COMBAT = 0x01,
    SCRIPT_REQUEST_TOWN_MAP = 0x02,
    SCRIPT_REQUEST_WORLD_MAP = 0x04,
    SCRIPT_REQUEST_ELEVATOR = 0x08,
    SCRIPT_REQUEST_EXPLOSION = 0x10,
    SCRIPT_REQUEST_DIALOG = 0x20,
    SCRIPT_REQUEST_COMBAT_NO_RECORD = 0x40,
    SCRIPT_REQUEST_ENDGAME = 0x80,
    SCRIPT_REQUEST_LOOT = 0x100,
    SCRIPT_REQUEST_STEAL = 0x200,
};

int scripts_request_combat(STRUCT_664980* attack);
void scripts_request_townmap();
void scripts_request_worldmap();
int scripts_request_elevator(int kind);
int scripts_request_explosion(int tile, int elevation, int minDamage, int maxDamage);
void scripts_request_dialog(Object* object);
void scripts_request_endgame_slideshow();
int scripts_request_loot_container(Object* looter, Object* container);
int scripts_request_steal_container(Object* thief, Object* target);
int scripts_clear_state();
int scripts_clear_combat_requests(Script* script);
// A request that names an object being destroyed is withdrawn.
void scripts_forget_object(Object* object);
int scripts_check_state();
int scripts_check_state_in_combat();
// The pending request bits (for the game loop's tests and the save screen).
int scripts_request_flags();
// The pending combat start record.
const STRUCT_664980* scripts_request_combat_record();
// Test seam: answers the elevator panel in place of elevator_select; null restores it.
using ScriptsElevatorSelectFunc = int (*)(int kind, int* map, int* elevation, int* tile);
void scripts_set_elevator_hook(ScriptsElevatorSelectFunc func);

// ---- background process, map scripts and area triggers ----

void doBkProcesses();
int scr_load_all_scripts();
void scr_exec_map_enter_scripts();
void scr_exec_map_update_scripts();
int scr_exec_map_exit_scripts();
// Runs the spatial procedures whose area holds the tile, the object as source; 1 when the scan ran.
int scr_chk_spatials_in(Object* object, int tile, int elevation);
void scr_spatials_enable();
void scr_spatials_disable();
bool scr_spatials_enabled();
Script* scr_find_first_at(int elevation);
Script* scr_find_next_at();
bool tile_in_tile_bound(int tile, int radius, int otherTile);
int scr_explode_scenery(Object* object, int tile, int radius, int elevation);
int scr_end_combat();

// ---- script block and saved script state ----

int scr_save(DB_FILE* stream);
// Replaces the lists with the block read; on -1 the lists are as they were.
int scr_load(DB_FILE* stream);
int scr_game_save(DB_FILE* stream);
int scr_game_load(DB_FILE* stream);
int scr_game_load2(DB_FILE* stream);

// ---- dialogue message files ----

constexpr int SCRIPT_DIALOG_MESSAGE_LIST_CAPACITY = 1000;

int scr_get_dialog_msg_file(int list, MessageList** out);
// The message's text; "" for the pairs (0, 0) and (-1, -1), null when the list has no file, "Error" for a
// number the file lacks.
char* scr_get_msg_str(int list, int number);
char* scr_get_msg_str_speech(int list, int number, int speak);
int scr_message_free();

// ---- life cycle ----

int scr_init();
int scr_game_init();
int scr_reset();
int scr_game_reset();
int scr_game_exit();
int scr_exit();
int scr_enable();
int scr_disable();
void scr_enable_critters();
void scr_disable_critters();
int scr_set_dude_script();
int scr_clear_dude_script();
// The player's script after a saved game's map is in: the one saved with the map copy (the party's scripts are
// saved with the map, the player's among them) when there is one, so its state and identifier are kept and no
// second script owns the player; else a new one. 0 or -1.
int scr_set_dude_script_from_map();
// True while scripts execute.
bool scr_running();

} // namespace drovane
