// The process's clock, its waits and its end: every module reads time, waits and ends the process through
// here, so a test drives all timing and every fatal path from one place.
#pragma once

#include <cstdint>

namespace drovane {

// Milliseconds of the platform's tick counter (or of the test clock).
uint32_t platform_ticks();
// Waits the given milliseconds (a test clock lets them pass at once).
void platform_delay(uint32_t ms);
// Ends the process with the status. Returns only when a test has replaced the end: callers leave their
// data sound after the call.
void platform_exit(int status);

// Test seam: a clock and a wait in place of the platform's; each null restores the platform's own.
// Tests set both and reset them with two nulls.
using PlatformTickFunc = uint32_t (*)();
using PlatformDelayFunc = void (*)(uint32_t ms);
void platform_set_clock(PlatformTickFunc tick, PlatformDelayFunc delay);

// Test seam: what ends the process (it may return); null restores std::exit.
using PlatformExitFunc = void (*)(int status);
void platform_set_exit(PlatformExitFunc func);

} // namespace drovane
