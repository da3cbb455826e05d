// Game scripts.
#include "game/scripts/scripts.h"

#include <algorithm>
#include <climits>

#include "game/world/map.h"
#include "plib/db/db.h"

namespace drovane {

namespace {

// pending: the rest of the game clock (calendar, timed script events) comes with the script system.
int game_ticks = 0;

} // namespace

int game_time()
{
    return game_ticks;
}

void set_game_time(int ticks)
{
    game_ticks = ticks == 0 ? 1 : ticks;
}

int game_time_hour()
{
    int ticks = game_ticks;
    return (ticks / 36000) % 24 * 100 + (ticks / 600) % 60;
}

void inc_game_time_in_seconds(int seconds)
{
    long long ticks = game_ticks + 10LL * seconds;
    set_game_time(static_cast<int>(std::clamp<long long>(ticks, INT_MIN, INT_MAX)));
}

// The script bodies below are pending until the script system lands.

// pending: records the source and target objects in the script for its next procedure.
int scr_set_objs(int sid, Object* /*source*/, Object* /*target*/)
{
    Script* script;
    return scr_ptr(sid, &script);
}

static const ScriptsTestHooks* test_hooks = nullptr;

void scr_set_test_hooks(const ScriptsTestHooks* hooks)
{
    test_hooks = hooks;
}

// pending: finds the script, loads its program and runs the procedure with the script's objects.
void exec_script_proc(int sid, int proc)
{
    if (test_hooks != nullptr && test_hooks->exec_script_proc != nullptr)
        test_hooks->exec_script_proc(sid, proc);
}

namespace {

int last_object_id = 4;

} // namespace

// pending: skips identifiers that an object of the world already holds.
int new_obj_id()
{
    return ++last_object_id;
}

// pending: looks the identifier up in the script lists of its type.
int scr_ptr(int sid, Script** out)
{
    if (test_hooks != nullptr && test_hooks->scr_ptr != nullptr)
        return test_hooks->scr_ptr(sid, out);
    if (out != nullptr) {
        *out = nullptr;
    }
    return -1;
}

// pending: frees the script's record, local variables and timed events unless protected.
int scr_remove(int sid)
{
    if (test_hooks != nullptr && test_hooks->scr_remove != nullptr)
        return test_hooks->scr_remove(sid);
    return 0;
}

// pending: removes every unprotected script of every type.
int scr_remove_all()
{
    if (test_hooks != nullptr && test_hooks->scr_remove_all != nullptr)
        return test_hooks->scr_remove_all();
    return 0;
}

// pending: removes the player's script record and sets the player's sid to -1; -1 without a player.
int scr_clear_dude_script()
{
    return 0;
}

// pending: creates the player prototype's script, protected and not saved.
int scr_set_dude_script()
{
    return 0;
}

// Timed events of the scripts; pending until the script system lands.

// pending: runs the timed procedure of the payload's script.
int script_q_process(Object* /*object*/, void* /*data*/)
{
    return 0;
}

// pending: reads a script timer payload; refused until its record is known.
int script_q_load(DB_FILE* /*stream*/, void** data)
{
    *data = nullptr;
    return -1;
}

// pending: writes a script timer payload.
int script_q_save(DB_FILE* /*stream*/, void* /*data*/)
{
    return -1;
}

// pending: the midnight work of the game clock, then the next midnight event.
int gtime_q_process(Object* /*object*/, void* /*data*/)
{
    return 0;
}

// pending: runs the map update procedures and queues the next map update.
int scr_map_q_process(Object* /*object*/, void* /*data*/)
{
    return 0;
}

// pending: queues the midnight event and the map update event.
int gtime_q_add()
{
    return 0;
}

// pending: reads the scripts of the five types; until then only the empty block is understood.
int scr_load(DB_FILE* stream)
{
    for (int type = 0; type < 5; type++) {
        int count;
        if (db_freadInt(stream, &count) == -1 || count != 0) {
            return -1;
        }
    }
    return 0;
}

// pending: writes the saved scripts of the five types; until then the block is empty.
int scr_save(DB_FILE* stream)
{
    for (int type = 0; type < 5; type++) {
        if (db_fwriteInt(stream, 0) == -1) {
            return -1;
        }
    }
    return 0;
}

// pending: lets scripts run again.
void scr_enable()
{
}

// pending: stops scripts from running.
void scr_disable()
{
}

// pending: runs the critters' procedures again.
void scr_enable_critters()
{
}

// pending: stops the critters' procedures.
void scr_disable_critters()
{
}

// pending: lets spatial scripts fire again.
void scr_spatials_enable()
{
}

// pending: stops spatial scripts from firing.
void scr_spatials_disable()
{
}

// pending: allocates a script record of the type.
int scr_new(int* sid, int /*type*/)
{
    *sid = -1;
    return -1;
}

// pending: stores the script's fixed parameter.
int scr_set_ext_param(int /*sid*/, int /*value*/)
{
    return 0;
}

// pending: loads the program of every script of the map.
int scr_load_all_scripts()
{
    return 0;
}

// pending: runs map_enter_p_proc of every script.
int scr_exec_map_enter_scripts()
{
    return 0;
}

// pending: runs map_update_p_proc of every script.
int scr_exec_map_update_scripts()
{
    return 0;
}

// pending: runs map_exit_p_proc of every script.
int scr_exec_map_exit_scripts()
{
    return 0;
}

// pending: finds the spatial scripts whose area holds the tile and runs their spatial procedure.
void scr_chk_spatials_in(Object* /*object*/, int /*tile*/, int /*elevation*/)
{
}

namespace {

// A script's local variables sit in the map's block from its offset on, allocated on first use.
int scr_local_var_slot(int sid, int index)
{
    Script* script;
    if (scr_ptr(sid, &script) == -1 || index < 0 || index >= script->localVarsCount) {
        return -1;
    }
    if (script->localVarsOffset == -1) {
        script->localVarsOffset = map_malloc_local_var(script->localVarsCount);
    }
    return script->localVarsOffset + index;
}

} // namespace

int scr_get_local_var(int sid, int index, ProgramValue& value)
{
    int slot = scr_local_var_slot(sid, index);
    return slot == -1 ? -1 : map_get_local_var(slot, value);
}

int scr_set_local_var(int sid, int index, ProgramValue& value)
{
    int slot = scr_local_var_slot(sid, index);
    return slot == -1 ? -1 : map_set_local_var(slot, value);
}

// pending: records the request for the game loop's next request check.
void scripts_request_steal_container(Object* /*thief*/, Object* /*target*/)
{
}

} // namespace drovane
