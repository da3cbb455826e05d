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

} // namespace drovane
