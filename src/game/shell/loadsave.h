// Saving and loading games in slots.
#pragma once

namespace drovane {

// Removes patches + "\\" + directory + file name, where the directory is given with its trailing
// backslash. Only a plain file name directly in "MAPS\\" is accepted: names come from map headers and
// saved games. 0 or -1.
int MapDirEraseFile(const char* dir, const char* file);

// Erases the saved maps of an earlier run: every "*.SAV" file in "MAPS" under the patch directory. A
// patch directory that is absolute or climbs out with ".." is refused (nothing erased, -1); else 0.
int KillOldMaps();

// The save and load state at start-up (quick-save memory, slot cursor, working map copies erased) and between
// games (working map copies erased).
void InitLoadSave();
void ResetLoadSave();

// The load screen (mode 0 from the main menu, 1 from the game, 2 quick load): 1 when a game was loaded,
// 0 when none was, -1 on an error.
int LoadGame(int mode);
// The save screen (mode 1 from the game, 2 quick save): 1 when saved, 0 when not, -1 on an error.
int SaveGame(int mode);

// True while a saved game is being loaded.
bool isLoadingGame();

} // namespace drovane
