// Game scripts.
#include "game/scripts.h"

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

} // namespace drovane
