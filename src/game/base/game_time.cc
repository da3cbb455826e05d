// The game clock and its calendar.
#include "game/base/game_time.h"

#include <climits>
#include <cstdio>

namespace drovane {

namespace {

int game_ticks = 0;

const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

} // namespace

int game_time()
{
    return game_ticks;
}

// Seconds as ticks, held to the range of the clock.
static int seconds_to_ticks(int seconds)
{
    long long ticks = static_cast<long long>(seconds) * GAME_TIME_TICKS_PER_SECOND;
    if (ticks > INT_MAX) {
        ticks = INT_MAX;
    } else if (ticks < INT_MIN) {
        ticks = INT_MIN;
    }
    return static_cast<int>(ticks);
}

void set_game_time(int ticks)
{
    game_ticks = ticks == 0 ? 1 : ticks;
}

void set_game_time_in_seconds(int seconds)
{
    set_game_time(seconds_to_ticks(seconds));
}

void inc_game_time(int ticks)
{
    // The clock stops at its largest value instead of turning negative, which would put every due event in the
    // far future.
    int next = game_time_plus(game_ticks, ticks);
    game_ticks = next < 1 ? 1 : next;
}

int game_time_plus(int time, long long ticks)
{
    // Compared before adding, so that no tick count overflows the sum.
    if (ticks > static_cast<long long>(GAME_TIME_END) - time) {
        return GAME_TIME_END;
    }
    if (ticks < static_cast<long long>(INT_MIN) - time) {
        return INT_MIN;
    }
    return static_cast<int>(time + ticks);
}

int inc_game_time_in_seconds(int seconds)
{
    int ticks = seconds_to_ticks(seconds);
    inc_game_time(ticks);
    return ticks;
}

void game_time_date(int* monthPtr, int* dayPtr, int* yearPtr)
{
    // Whole days since 1 December 2161; a clock below 0 counts as day 0.
    int days = (game_ticks < 0 ? 0 : game_ticks / GAME_TIME_TICKS_PER_DAY) + 4;
    int year = 2161 + days / 365;
    int d = days % 365;
    int month = 11;
    while (d >= month_days[month]) {
        d -= month_days[month];
        month++;
        if (month == 12) {
            month = 0;
            year++;
        }
    }
    if (monthPtr != nullptr) {
        *monthPtr = month + 1;
    }
    if (dayPtr != nullptr) {
        *dayPtr = d + 1;
    }
    if (yearPtr != nullptr) {
        *yearPtr = year;
    }
}

int game_time_hour()
{
    int t = game_ticks < 0 ? 0 : game_ticks;
    return (t / GAME_TIME_TICKS_PER_HOUR) % 24 * 100 + (t / GAME_TIME_TICKS_PER_MINUTE) % 60;
}

char* game_time_hour_str()
{
    static char text[7];
    unsigned hour = static_cast<unsigned>(game_time_hour());
    std::snprintf(text, sizeof(text), "%u:%02u", hour / 100 % 24, hour % 100 % 60);
    return text;
}

} // namespace drovane
