// Saving and loading games in slots.
#pragma once

namespace drovane {

// Removes patches + "\\" + directory + file name, where the directory is given with its trailing
// backslash. Only a plain file name directly in "MAPS\\" is accepted: names come from map headers and
// saved games. 0 or -1.
int MapDirEraseFile(const char* dir, const char* file);

// True while a saved game is being loaded.
bool isLoadingGame();

} // namespace drovane
