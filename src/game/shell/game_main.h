// The program's main flow: start-up, main menu, game loop and shut-down.
#pragma once

#include <cstddef>

namespace drovane {

// The quit request: 0 none, 1 leave combat for a map change, 2 end the game and return to the main
// menu, 3 leave the program. Set by the quit box, failed loads and the end-game sequence.
extern int game_user_wants_to_quit;

// Runs the whole program; 0 after a normal end, 1 when start-up failed.
int vxw_main(int argc, char** argv);

// Stand where a single-instance guard would be: always true, and nothing to release.
bool autorun_mutex_create();
void autorun_mutex_destroy();

// "DROVANE 1.1" into buffer.
char* getverstr(char* buffer, size_t size);

} // namespace drovane
