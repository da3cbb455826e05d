// The platform's clock, waits and process end, each replaceable by tests.
#include "platform.h"

#include <SDL.h>

#include <cstdlib>

namespace drovane {

namespace {

// Routes time, waiting and process exit through three function pointers that start out at the SDL
// and standard library versions. The setters swap them, and each platform call uses whatever is
// installed at that moment.
uint32_t sdl_ticks()
{
    return SDL_GetTicks();
}

void sdl_delay(uint32_t ms)
{
    SDL_Delay(ms);
}

void std_exit(int status)
{
    std::exit(status);
}

// These pointers are never null, since the setters turn null into the default, so they are called
// unchecked.
PlatformTickFunc tick_func = sdl_ticks;
PlatformDelayFunc delay_func = sdl_delay;
PlatformExitFunc exit_func = std_exit;

} // namespace

uint32_t platform_ticks()
{
    return tick_func();
}

void platform_delay(uint32_t ms)
{
    delay_func(ms);
}

void platform_exit(int status)
{
    exit_func(status);
}

void platform_set_clock(PlatformTickFunc tick, PlatformDelayFunc delay)
{
    tick_func = tick != nullptr ? tick : sdl_ticks;
    delay_func = delay != nullptr ? delay : sdl_delay;
}

void platform_set_exit(PlatformExitFunc func)
{
    exit_func = func != nullptr ? func : std_exit;
}

} // namespace drovane
