// Private records of the game scripts module: the five lists and their extents, the switches and cursors that
// the module's files share.
#pragma once

#include "game/scripts/scripts.h"

namespace drovane {

constexpr int SCRIPT_LIST_EXTENT_SIZE = 16;

struct ScriptListExtent {
    Script scripts[SCRIPT_LIST_EXTENT_SIZE];
    int length;
    ScriptListExtent* next;
};

struct ScriptList {
    ScriptListExtent* head;
    ScriptListExtent* tail;
    int length; // extents
    int next_serial;
};

// Indexed by script type.
extern ScriptList scriptlists[SCRIPT_TYPE_COUNT];

// Switches of the life cycle.
extern bool script_engine_game_mode;
extern bool script_engine_running;
extern bool script_engine_run_critters;

// Logs the never-set identifier; true when sid is it.
bool scr_sid_unset(int sid);
// Frees the extents of a list and empties it; next_serial stays.
void scr_list_free(ScriptList* list);
// The spatial cursor back to the start, the map script to -1, all programs and exported variables cleared.
void scr_clear_after_removal();
// Removes every timed script event from the queue.
void scr_remove_timed_events();
// A map's scripts were read: the renames made before concern none of them.
void script_q_forget_renames();
// The script of a running program, or null.
Script* scr_from_program(Program* program);

// The script list's lines, counted at start-up.
extern int num_script_indexes;
// Makes all dialogue message slots empty lists; false on failure.
bool scr_message_init_all();
// The script message file "script.msg".
extern MessageList script_message_file;

} // namespace drovane
