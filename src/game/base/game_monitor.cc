// The message monitor's registered printer.
#include "game/base/game_monitor.h"

namespace drovane {

namespace {

GameMonitor monitor{};

} // namespace

void game_monitor_print(const char* text)
{
    if (monitor.print != nullptr) {
        monitor.print(text);
    }
}

void game_monitor_register(const GameMonitor* registered)
{
    monitor = registered != nullptr ? *registered : GameMonitor{};
}

bool game_monitor_is_registered()
{
    // A member added to the record and not checked here stops the build.
    static_assert(sizeof(GameMonitor) == 1 * sizeof(void (*)()));
    return monitor.print != nullptr;
}

} // namespace drovane
