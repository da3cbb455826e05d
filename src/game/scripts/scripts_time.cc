// Game scripts: the timed script, midnight and map-update events of the game clock (base/game_time.h).
// Up the layers: timed events wait while the dialogue screen is open.

#include <vector>

#include "game/rules/critter.h"
#include "game/base/game_shared.h"
#include "game/rules/protinst.h"
#include "game/screens/gdialog.h"
#include "game/scripts/scripts_local.h"
#include "game/base/game_vars.h"
#include "game/sound/gmovie.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "game/world/tile_refresh.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

unsigned char water_movie_play_flag = 0;

namespace {

// The countdown's game global variables and movies.
constexpr int GVAR_COUNTDOWN_DAYS = 10;
constexpr int GVAR_COUNTDOWN_STOP = 101;
constexpr int COUNTDOWN_STOPPED = 2;
constexpr int MOVIE_COUNTDOWN_END = 6;
constexpr int MOVIE_COUNTDOWN_FIRST = 11;
constexpr int MOVIE_COUNTDOWN_SECOND = 12;
constexpr unsigned char WARNING_FIRST = 0x02;
constexpr unsigned char WARNING_SECOND = 0x04;

// Set while the midnight handler's movie plays: a midnight inside it does nothing.
bool midnight_movie_playing = false;

// A script that took another identifier, and whose owner's timers follow it.
struct ScriptRename {
    ObjectHandle owner;
    int from;
    int to;
};

// The renames since the map's scripts were read. A load reads the map, whose objects take their scripts, well
// before the saved queue: its timers still name the identifiers the scripts were saved with.
std::vector<ScriptRename> renames;

void move_timers(const ScriptRename& rename)
{
    // No owner would match the events that have no object, which belong to other scripts.
    Object* owner = obj_from_handle(rename.owner);
    if (owner == nullptr) {
        return;
    }
    for (void* data = queue_find_first(owner, EVENT_TYPE_SCRIPT); data != nullptr;
         data = queue_find_next(owner, EVENT_TYPE_SCRIPT)) {
        ScriptTimerEvent* payload = static_cast<ScriptTimerEvent*>(data);
        if (payload->sid == rename.from) {
            payload->sid = rename.to;
        }
    }
}

bool map_is_loaded()
{
    return map_data.name[0] != '\0';
}

int delay_to_midnight()
{
    int minutes = (game_time() / GAME_TIME_TICKS_PER_MINUTE) % (24 * 60);
    return GAME_TIME_TICKS_PER_DAY - GAME_TIME_TICKS_PER_MINUTE * minutes;
}

void midnight_movie(int movie, int flags)
{
    midnight_movie_playing = true;
    if (gmovie_play(movie, flags) == -1) {
        debug_printf("\nError playing movie!");
    }
    midnight_movie_playing = false;
    tile_refresh_display();
}

} // namespace

int gtime_q_add()
{
    if (queue_add(delay_to_midnight(), nullptr, nullptr, EVENT_TYPE_GAME_TIME) == -1) {
        return -1;
    }
    if (map_is_loaded()) {
        if (queue_add(GAME_TIME_TICKS_PER_MINUTE, nullptr, nullptr, EVENT_TYPE_MAP_UPDATE) == -1) {
            return -1;
        }
    }
    return 0;
}

int script_q_add(int sid, int delay, int param)
{
    ScriptTimerEvent* payload = static_cast<ScriptTimerEvent*>(mem_malloc(sizeof(ScriptTimerEvent)));
    if (payload == nullptr) {
        return -1;
    }
    payload->sid = sid;
    payload->fixed_param = param;
    Script* script;
    if (scr_ptr(sid, &script) == -1) {
        mem_free(payload);
        return -1;
    }
    if (queue_add(delay, scr_owner(script), payload, EVENT_TYPE_SCRIPT) == -1) {
        mem_free(payload);
        return -1;
    }
    return 0;
}

void script_q_rename(Object* owner, int from, int to)
{
    if (owner == nullptr || from == to) {
        return;
    }
    ScriptRename rename{obj_handle(owner), from, to};
    move_timers(rename);
    renames.push_back(rename);
}

void script_q_follow_renames()
{
    // In order: a script renamed twice takes its timers along both steps.
    for (const ScriptRename& rename : renames) {
        move_timers(rename);
    }
    renames.clear();
}

void script_q_forget_renames()
{
    renames.clear();
}

int script_q_save(DB_FILE* stream, void* data)
{
    ScriptTimerEvent* payload = static_cast<ScriptTimerEvent*>(data);
    if (payload == nullptr || db_fwriteInt(stream, payload->sid) == -1
        || db_fwriteInt(stream, payload->fixed_param) == -1) {
        return -1;
    }
    return 0;
}

int script_q_load(DB_FILE* stream, void** data)
{
    *data = nullptr;
    ScriptTimerEvent* payload = static_cast<ScriptTimerEvent*>(mem_malloc(sizeof(ScriptTimerEvent)));
    if (payload == nullptr) {
        return -1;
    }
    if (db_freadInt(stream, &payload->sid) == -1 || db_freadInt(stream, &payload->fixed_param) == -1) {
        mem_free(payload);
        return -1;
    }
    *data = payload;
    return 0;
}

int script_q_process(Object* /*object*/, void* data)
{
    ScriptTimerEvent* payload = static_cast<ScriptTimerEvent*>(data);
    if (payload == nullptr || payload->sid == -1) {
        return 0;
    }
    Script* script;
    if (scr_ptr(payload->sid, &script) == -1) {
        return 0;
    }
    script->fixed_param = payload->fixed_param;
    exec_script_proc(payload->sid, SCRIPT_PROC_TIMED);
    return 0;
}

int scr_map_q_process(Object* /*object*/, void* /*data*/)
{
    scr_exec_map_update_scripts();
    queue_clear_type(EVENT_TYPE_MAP_UPDATE, nullptr);
    if (map_is_loaded()) {
        if (queue_add(GAME_TIME_TICKS_PER_MINUTE, nullptr, nullptr, EVENT_TYPE_MAP_UPDATE) == -1) {
            return -1;
        }
    }
    return 0;
}

int gtime_q_process(Object* /*object*/, void* /*data*/)
{
    debug_printf("\nQUEUE PROCESS: Midnight!");
    if (midnight_movie_playing) {
        return 0;
    }
    obj_unjam_all_locks();

    int result = 0;
    // A variable the game does not have reads as 0, so fewer variables never stop the countdown.
    if (game_get_global_var(GVAR_COUNTDOWN_STOP) != COUNTDOWN_STOPPED) {
        int days = game_get_global_var(GVAR_COUNTDOWN_DAYS);
        if (days > 0) {
            days--;
            game_set_global_var(GVAR_COUNTDOWN_DAYS, days);
        }
        if (!dialog_active()) {
            if (days <= 100 && (water_movie_play_flag & WARNING_FIRST) == 0) {
                water_movie_play_flag |= WARNING_FIRST;
                if (!gmovie_has_been_played(MOVIE_COUNTDOWN_FIRST)) {
                    midnight_movie(MOVIE_COUNTDOWN_FIRST, 7);
                }
            } else if (days <= 50 && (water_movie_play_flag & WARNING_SECOND) == 0) {
                water_movie_play_flag |= WARNING_SECOND;
                if (!gmovie_has_been_played(MOVIE_COUNTDOWN_SECOND)) {
                    midnight_movie(MOVIE_COUNTDOWN_SECOND, 7);
                }
            } else if (days == 0 && !gmovie_has_been_played(MOVIE_COUNTDOWN_END)) {
                midnight_movie(MOVIE_COUNTDOWN_END, 5);
                game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU;
                result = 1;
            }
        }
    }

    int rads = critter_check_rads(obj_dude);
    if (result != 1) {
        result = rads;
    }

    queue_clear_type(EVENT_TYPE_GAME_TIME, nullptr);
    if (queue_add(delay_to_midnight(), nullptr, nullptr, EVENT_TYPE_GAME_TIME) != -1 && map_is_loaded()) {
        queue_add(GAME_TIME_TICKS_PER_MINUTE, nullptr, nullptr, EVENT_TYPE_MAP_UPDATE);
    }
    return result;
}

} // namespace drovane
