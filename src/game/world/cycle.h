// Palette colour cycling: entries 229 to 255 rotate through short colour lists on timers, so water,
// slime, fire, monitors and a warning light move without redrawing anything.
#pragma once

namespace drovane {

// Starts cycling unless already started or "color_cycling" is off.
void cycle_init();
// When started: clears the timers, registers the background process again and enables cycling.
void cycle_reset();
// When started: removes the background process; cycling stops.
void cycle_exit();
void cycle_disable();
void cycle_enable();
bool cycle_is_enabled();
// Sets the period multiplier and writes "cycle_speed_factor" back to the configuration.
void change_cycle_speed(int factor);
int get_cycle_speed();
// The background process.
void cycle_colors();

} // namespace drovane
