// Game scripts: script instances, game time and the script queue.
#pragma once

namespace drovane {

struct DB_FILE;

struct Object;
class ProgramValue;

// Ticks of a tenth of a second: 10 a second, 864000 a day.
constexpr int GAME_TIME_TICKS_PER_DAY = 864000;

int game_time();
// 0 is stored as 1: the clock is never 0 once set.
void set_game_time(int ticks);
// The time of day as hours x 100 + minutes.
int game_time_hour();
// Adds seconds x 10 ticks to the game time.
void inc_game_time_in_seconds(int seconds);

// Script procedures the world model runs.
constexpr int SCRIPT_PROC_DESTROY = 18;
constexpr int SCRIPT_PROC_USE = 6;

// A script instance bound to an object or a map.
struct Script {
    int sid;
    int flags;
    // Its line in the script list.
    int index;
    int ownerId;
    int localVarsOffset;
    int localVarsCount;
    int returnValue;
    Object* owner;
    int action;
    int scriptOverrides;
};

// Runs one procedure of a script, loading its program on first use.
void exec_script_proc(int sid, int proc);
// An object identifier no object in the world uses.
int new_obj_id();
// 0 with the record, -1 for sid -1 or a script that does not exist (*out null then).
int scr_ptr(int sid, Script** out);
// The acting object and the object acted on that the next procedure of the script sees; 0 or -1.
int scr_set_objs(int sid, Object* source, Object* target);
// Deletes the script with its local variables and timed events unless it is protected.
int scr_remove(int sid);
// Removes every unprotected script with its timed events.
int scr_remove_all();
// Removes the player's script and sets the player's sid to -1; -1 without a player.
int scr_clear_dude_script();
// Gives the player the player prototype's script, protected and not saved.
int scr_set_dude_script();

// Timed events of the scripts (the event queue's handlers and payloads).
int script_q_process(Object* object, void* data);
int script_q_load(DB_FILE* stream, void** data);
int script_q_save(DB_FILE* stream, void* data);
int gtime_q_process(Object* object, void* data);
int scr_map_q_process(Object* object, void* data);
// Queues the midnight event and, with a map loaded, the map update event.
int gtime_q_add();

// The scripts block of a map file; 0 or -1.
int scr_load(DB_FILE* stream);
int scr_save(DB_FILE* stream);
void scr_enable();
void scr_disable();
void scr_enable_critters();
void scr_disable_critters();
void scr_spatials_enable();
void scr_spatials_disable();
// A new script of the type; 0 with its SID, or -1.
int scr_new(int* sid, int type);
int scr_set_ext_param(int sid, int value);
int scr_load_all_scripts();
int scr_exec_map_enter_scripts();
int scr_exec_map_update_scripts();
int scr_exec_map_exit_scripts();

// A local variable of the script: 0, or -1 when the script has no such variable. Setting allocates the
// script's block of map local variables on first use.
int scr_get_local_var(int sid, int index, ProgramValue& value);
int scr_set_local_var(int sid, int index, ProgramValue& value);
// Asks the game loop to open the steal screen between thief and target on its next request check.
void scripts_request_steal_container(Object* thief, Object* target);

// Runs the spatial procedure of every spatial script whose area holds the tile, the object as source.
void scr_chk_spatials_in(Object* object, int tile, int elevation);

// Test seam until the script system lands: the pending bodies of these four answer through the hooks
// (null members, or a null table, keep the pending answers). Tests set it and reset it to null.
struct ScriptsTestHooks {
    void (*exec_script_proc)(int sid, int proc);
    int (*scr_ptr)(int sid, Script** out);
    int (*scr_remove)(int sid);
    int (*scr_remove_all)();
};
void scr_set_test_hooks(const ScriptsTestHooks* hooks);

} // namespace drovane
