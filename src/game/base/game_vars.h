// The game global variables, which the rules, the scripts and their opcodes all read and write, and the
// "name=value;" variable files they are loaded from.
#pragma once

namespace drovane {

// Reads the values after the line holding the tag from a "name=value;" file into a new array that replaces
// *values, with their number in *count; 0, or -1 when the file cannot be read.
int game_load_info_vars(const char* path, const char* tag, int* count, int** values);

// The game global variables from "data\\shelm13.gam"; 0 or -1.
int game_load_info();
// Frees the game global variables (count 0).
void game_free_global_vars();

// The game global variables, indexed by number; loaded from the game's variable file.
extern int num_game_global_vars;
extern int* game_global_vars;
// The variable's value; an index out of range is logged and gives 0.
int game_get_global_var(int index);
// Sets a game global variable; -1 (logged, nothing changed) for an index outside the table.
int game_set_global_var(int index, int value);

} // namespace drovane
