// Game scripts: script instances, game time and the script queue.
#pragma once

namespace drovane {

// Ticks of a tenth of a second: 10 a second, 864000 a day.
constexpr int GAME_TIME_TICKS_PER_DAY = 864000;

int game_time();
// 0 is stored as 1: the clock is never 0 once set.
void set_game_time(int ticks);

} // namespace drovane
