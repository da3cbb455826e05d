// The game clock and its calendar: the rules, the world's event queue and the scripts all read it; the scripts
// and the game loop move it on.
#pragma once

#include <climits>

namespace drovane {

// Ticks of a tenth of a second: 10 a second, 864000 a day.
constexpr int GAME_TIME_TICKS_PER_SECOND = 10;
constexpr int GAME_TIME_TICKS_PER_MINUTE = 600;
constexpr int GAME_TIME_TICKS_PER_HOUR = 36000;
constexpr int GAME_TIME_TICKS_PER_DAY = 864000;
constexpr int GAME_TIME_START = 264600;
// The clock's one end: it stops here, and no event is due after it.
constexpr int GAME_TIME_END = INT_MAX;

int game_time();
// 0 is stored as 1: the clock is never 0 once set.
void set_game_time(int ticks);
void set_game_time_in_seconds(int seconds);
// Adds ticks; the clock stops at its largest value rather than turning negative.
void inc_game_time(int ticks);
int inc_game_time_in_seconds(int seconds);
// The time `ticks` after `time`, held to the clock's range: sums over times read from files or scripts go
// through here so that none wraps.
int game_time_plus(int time, long long ticks);
void game_time_date(int* month, int* day, int* year);
// Hours times 100 plus minutes.
int game_time_hour();
// "%d:%02d" in a static buffer that every call overwrites.
char* game_time_hour_str();

} // namespace drovane
