// The message monitor as the modules below the shell see it: they print through here, and the shell registers
// its monitor at start.
#pragma once

namespace drovane {

// Prints a line on the message monitor; nothing without a registered monitor.
void game_monitor_print(const char* text);

// What printing does; registered once by the shell. Null, or a null member, prints nowhere.
struct GameMonitor {
    void (*print)(const char* text);
};
void game_monitor_register(const GameMonitor* monitor);
// A monitor is registered with every member (the shell checks its registrations at start).
bool game_monitor_is_registered();

} // namespace drovane
