// Saved games as the modules below the shell see them: whether a saved game is being loaded (the flag lives
// here, the load sets it) and the erasing of a map's saved copy, which the shell registers at start.
#pragma once

namespace drovane {

// True while a saved game is being loaded; set by the load around its work.
bool game_saves_is_loading();
void game_saves_set_loading(bool loading);

// Removes a map's saved copy (directory with its trailing backslash, then the file name) from the patch
// directory; 0, or -1 when refused, on failure or without registered saves.
int game_saves_erase_map_file(const char* dir, const char* file);

// What the saves do; registered once by the shell. Null, or a null member, erases nothing.
struct GameSaves {
    int (*erase_map_file)(const char* dir, const char* file);
};
void game_saves_register(const GameSaves* saves);
// The saves are registered with every member (the shell checks its registrations at start).
bool game_saves_is_registered();

} // namespace drovane
