// The program's main flow: start-up, main menu, game loop and shut-down.
#include "game/game_main.h"

#include <cstdio>

namespace drovane {

// pending: brings the game up, shows the main menu and runs the game loop until the player leaves.
int vxw_main(int /*argc*/, char** /*argv*/)
{
    std::puts("drovane: the game shell is not built yet, so the game cannot start.");
    return 0;
}

} // namespace drovane
