// Game scripts: start-up, game start, reset and shut-down of the script system, its switches and the player's
// script.
#include <cstdio>
#include <cstring>

#include "game/rules/object_behaviour.h"
#include "game/rules/party.h"
#include "game/scripts/scripts_local.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "int/export.h"
#include "int/intrpret.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/input.h"
#include "plib/vxw/win_debug.h"

namespace drovane {

// Brings the script engine up and down and ties the player object to a script of its own. scr_init
// prepares the message lists, the interpreter and empty script lists; scr_game_init then loads the
// message file, turns the switches on and registers the background process, which scr_game_stop
// undoes for both reset and exit. The player's script carries two protection flags, so the
// functions that replace it first go through scr_drop_dude_script, which lifts them and leaves the
// player's sid at -1. Outside code turns script running on and off through scr_enable and
// scr_disable.
int num_script_indexes = 0;

namespace {

constexpr int PLAYER_PROTO = 0x1000000;
constexpr int PLAYER_SCRIPT = 0x4000000;

int script_output(char* text)
{
    return win_debug(text);
}

// Counts the script list's lines: the newlines plus one; a missing list counts none.
void scr_count_indexes()
{
    num_script_indexes = 0;
    char path[260];
    script_make_path(path);
    std::strcat(path, "scripts.lst");
    DB_FILE* stream = db_fopen(path, "rt");
    if (stream == nullptr) {
        return;
    }
    // An int, not a char: in a signed char a byte 0xFF would equal -1 and end the count early.
    int ch;
    while ((ch = db_fgetc(stream)) != -1) {
        if (ch == '\n') {
            num_script_indexes++;
        }
    }
    // The last line has no newline of its own: "a\nb\nc" holds two newlines and counts 3, and an
    // empty file counts 1.
    num_script_indexes++;
    db_fclose(stream);
}

void scr_log_no_dude()
{
    debug_printf("\nError in scr_clear_dude_script: obj_dude uninitialized!");
}

// The player's script loses its protection and goes; the player's identifier becomes -1.
void scr_drop_dude_script()
{
    Script* script;
    // An identifier without a script is tolerated: the flags are touched only when the lookup
    // succeeds, and sid becomes -1 either way.
    if (scr_ptr(obj_dude->sid, &script) == 0) {
        script->flags &= ~(SCRIPT_FLAG_NO_SAVE | SCRIPT_FLAG_NO_REMOVE);
    }
    scr_remove(obj_dude->sid);
    obj_dude->sid = -1;
}

// Common first half of reset and exit. A failure to free the messages is only logged, so the rest
// is still torn down.
void scr_game_stop()
{
    script_engine_game_mode = false;
    script_engine_running = false;
    script_engine_run_critters = false;
    if (scr_message_free() == -1) {
        debug_printf("\nERROR in scr_message_free!");
    }
    scr_remove_all();
    clearPrograms();
    remove_bk_process(doBkProcesses);
    message_exit(&script_message_file);
}

} // namespace

bool scr_running()
{
    return script_engine_running;
}

int scr_init()
{
    if (!message_init(&script_message_file) || !scr_message_init_all()) {
        return -1;
    }
    scr_remove_all();
    interpretOutputFunc(script_output);
    initInterpreter();
    scr_count_indexes();
    for (ScriptList& list : scriptlists) {
        scr_list_free(&list);
        // scr_list_free keeps next_serial, so the numbering is restarted here.
        list.next_serial = 0;
    }
    scripts_clear_state();
    partyMemberClear();
    return 0;
}

// Needs obj_dude to exist, since scr_set_dude_script returns -1 without it. The message lists must
// be initialised before the file is loaded into one of them.
int scr_game_init()
{
    if (!message_init(&script_message_file)) {
        debug_printf("\nError initing script message file!");
        return -1;
    }
    if (!scr_message_init_all()) {
        debug_printf("\nERROR IN SCRIPT_DIALOG_MSGS!");
        return -1;
    }
    char path[260];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "script.msg");
    if (!message_load(&script_message_file, path)) {
        debug_printf("\nError loading script message file!");
        return -1;
    }
    script_engine_running = true;
    script_engine_game_mode = true;
    water_movie_play_flag = 0;
    set_game_time(GAME_TIME_START);
    add_bk_process(doBkProcesses);
    if (scr_set_dude_script() == -1) {
        return -1;
    }
    scripts_clear_state();
    scr_spatials_enable();
    return 0;
}

// Touches neither the switches nor the message lists itself, unlike scr_game_reset.
int scr_reset()
{
    scr_remove_all();
    scripts_clear_state();
    partyMemberClear();
    return 0;
}

int scr_game_reset()
{
    debug_printf("\nScripts: [Game Reset]");
    scr_game_stop();
    if (obj_dude == nullptr) {
        scr_log_no_dude();
    } else if (obj_dude->sid != -1) {
        scr_drop_dude_script();
    }
    scripts_clear_state();
    scr_game_init();
    partyMemberClear();
    scr_remove_timed_events();
    if (scr_message_free() == -1) {
        debug_printf("\nERROR in scr_message_free!");
    }
    scr_remove_all_force();
    water_movie_play_flag = 0;
    // scr_game_init has already given the player a script, but the forced removal comes after it,
    // so the script is set up again as the last step.
    return scr_set_dude_script();
}

int scr_game_exit()
{
    scr_game_stop();
    if (obj_dude == nullptr) {
        scr_log_no_dude();
        return -1;
    }
    if (obj_dude->sid != -1) {
        scr_drop_dude_script();
    }
    scripts_clear_state();
    return 0;
}

int scr_exit()
{
    script_engine_running = false;
    script_engine_run_critters = false;
    if (!message_exit(&script_message_file)) {
        debug_printf("\nError exiting script message file!");
        return -1;
    }
    scr_remove_all();
    scr_remove_all_force();
    interpretClose();
    clearPrograms();
    remove_bk_process(doBkProcesses);
    scripts_clear_state();
    return 0;
}

// Works only between scr_game_init and scr_game_stop, which set and clear the game mode. It also
// turns critters back on, even if scr_disable_critters had turned them off.
int scr_enable()
{
    if (!script_engine_game_mode) {
        return -1;
    }
    script_engine_run_critters = true;
    script_engine_running = true;
    return 0;
}

// Leaves the game mode set, so that scr_enable can resume.
int scr_disable()
{
    script_engine_running = false;
    return 0;
}

void scr_enable_critters()
{
    script_engine_run_critters = true;
}

void scr_disable_critters()
{
    script_engine_run_critters = false;
}

int scr_set_dude_script()
{
    if (obj_dude == nullptr) {
        scr_log_no_dude();
        return -1;
    }
    if (obj_dude->sid != -1) {
        scr_drop_dude_script();
    }
    Proto* proto;
    if (proto_ptr(PLAYER_PROTO, &proto) == -1) {
        debug_printf("Error in scr_set_dude_script: can't find obj_dude proto!");
        return -1;
    }
    proto->critter.sid = PLAYER_SCRIPT;
    obj_new_sid(obj_dude, &obj_dude->sid);
    Script* script;
    // The result of obj_new_sid is not looked at; this lookup is what detects that no script was
    // made.
    if (scr_ptr(obj_dude->sid, &script) == -1) {
        debug_printf("Error in scr_set_dude_script: can't find obj_dude script!");
        return -1;
    }
    script->flags |= SCRIPT_FLAG_NO_SAVE | SCRIPT_FLAG_NO_REMOVE;
    return 0;
}

// Adopts the critter script whose owner_id is the player's id, or makes a new one when none
// matches. The present script is dropped before the search, or the loop could find it again.
int scr_set_dude_script_from_map()
{
    if (obj_dude == nullptr) {
        scr_log_no_dude();
        return -1;
    }
    if (obj_dude->sid != -1) {
        scr_drop_dude_script();
    }
    for (ScriptListExtent* extent = scriptlists[SCRIPT_TYPE_CRITTER].head; extent != nullptr; extent = extent->next) {
        // Only the first length entries of an extent's 16 are in use.
        for (int i = 0; i < extent->length; i++) {
            Script* script = &extent->scripts[i];
            if (script->owner_id == obj_dude->id) {
                obj_dude->sid = script->sid;
                script->owner = obj_handle(obj_dude);
                script->flags |= SCRIPT_FLAG_NO_SAVE | SCRIPT_FLAG_NO_REMOVE;
                return 0;
            }
        }
    }
    return scr_set_dude_script();
}

int scr_clear_dude_script()
{
    if (obj_dude == nullptr) {
        scr_log_no_dude();
        return -1;
    }
    if (obj_dude->sid != -1) {
        scr_drop_dude_script();
    }
    return 0;
}

} // namespace drovane
