// Game opcodes: game time and timers.
#include "int/intextra_args.h"
#include "int/intextra_local.h"

#include <climits>

#include "game/scripts/scripts.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "plib/vxw/debug.h"

namespace drovane {

namespace {

const char* program_name(Program* program)
{
    return program->name != nullptr ? program->name : "";
}

// A tick count the clock can take from now: not negative and not past the clock's largest value. Logs the
// refusal with the opcode's name.
bool ticks_fit_clock(Program* program, const char* name, int ticks)
{
    if (ticks >= 0 && static_cast<long long>(game_time()) + ticks <= INT_MAX) {
        return true;
    }
    debug_printf("\nScript Error: %s: op_%s: tick count %d out of range", program_name(program), name, ticks);
    return false;
}

void op_make_daytime(Program*)
{
}

void op_game_time(Program* program)
{
    programStackPushInteger(program, game_time());
}

void op_game_time_in_seconds(Program* program)
{
    programStackPushInteger(program, game_time() / GAME_TIME_TICKS_PER_SECOND);
}

void op_add_timer_event(Program* program)
{
    int param = programStackPopInteger(program);
    int delay = programStackPopInteger(program);
    Object* who = opPopObject(program);
    if (who == nullptr) {
        int_debug("\nScript Error: %s: op_add_timer_event: pobj is NULL!", program_name(program));
        return;
    }
    // A negative delay would fire at once and one past the clock's end never.
    if (!ticks_fit_clock(program, "add_timer_event", delay)) {
        return;
    }
    script_q_add(who->sid, delay, param);
}

// Only the object's timed script events go: a drug's wearing off, a withdrawal or a poison tick queued on the
// same critter stay, or the effects they end would stay for ever.
void op_rm_timer_event(Program* program)
{
    Object* who = opPopObject(program);
    if (who == nullptr) {
        int_debug("\nScript Error: %s: op_rm_timer_event: pobj is NULL!", program_name(program));
        return;
    }
    queue_remove_this(who, EVENT_TYPE_SCRIPT);
}

void op_game_ticks(Program* program)
{
    int seconds = programStackPopInteger(program);
    if (seconds < 0) {
        seconds = 0;
    }
    if (seconds > INT_MAX / GAME_TIME_TICKS_PER_SECOND) {
        debug_printf("\nScript Error: %s: op_game_ticks: %d seconds out of range", program_name(program), seconds);
        programStackPushInteger(program, 0);
        return;
    }
    programStackPushInteger(program, seconds * GAME_TIME_TICKS_PER_SECOND);
}

void op_game_time_hour(Program* program)
{
    programStackPushInteger(program, game_time_hour());
}

// Whole days one by one, each followed by the events that came due, then the rest: a long rest runs each
// day's events at that day's time.
void op_game_time_advance(Program* program)
{
    int ticks = programStackPopInteger(program);
    if (!ticks_fit_clock(program, "game_time_advance", ticks)) {
        return;
    }
    int days = ticks / GAME_TIME_TICKS_PER_DAY;
    int rest = ticks - days * GAME_TIME_TICKS_PER_DAY;
    for (int day = 0; day < days; day++) {
        inc_game_time(GAME_TIME_TICKS_PER_DAY);
        queue_process();
    }
    inc_game_time(rest);
    queue_process();
}

void op_get_month(Program* program)
{
    int month;
    int day;
    int year;
    game_time_date(&month, &day, &year);
    programStackPushInteger(program, month);
}

void op_get_day(Program* program)
{
    int month;
    int day;
    int year;
    game_time_date(&month, &day, &year);
    programStackPushInteger(program, day);
}

void op_days_since_visited(Program* program)
{
    if (map_data.lastVisitTime == 0) {
        programStackPushInteger(program, -1);
        return;
    }
    long long elapsed = static_cast<long long>(game_time()) - map_data.lastVisitTime;
    programStackPushInteger(program, static_cast<int>(elapsed / GAME_TIME_TICKS_PER_DAY));
}

} // namespace

void intExtraRegisterTime()
{
    interpretAddFunc(0x80D1, op_make_daytime);
    interpretAddFunc(0x80EA, op_game_time);
    interpretAddFunc(0x80EB, op_game_time_in_seconds);
    interpretAddFunc(0x80F0, op_add_timer_event);
    interpretAddFunc(0x80F1, op_rm_timer_event);
    interpretAddFunc(0x80F2, op_game_ticks);
    interpretAddFunc(0x80F6, op_game_time_hour);
    interpretAddFunc(0x80FC, op_game_time_advance);
    interpretAddFunc(0x8118, op_get_month);
    interpretAddFunc(0x8119, op_get_day);
    interpretAddFunc(0x811B, op_days_since_visited);
}

} // namespace drovane
