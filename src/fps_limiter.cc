// Frame limiter on the platform's millisecond tick.
#include "fps_limiter.h"

#include <SDL.h>

namespace drovane {

static uint32_t platform_ticks()
{
    return SDL_GetTicks();
}

static void platform_delay(uint32_t ms)
{
    SDL_Delay(ms);
}

static FpsTickFunc tick_func = platform_ticks;
static FpsDelayFunc delay_func = platform_delay;

FpsLimiter sharedFpsLimiter(60);

void fpsLimiterSetTimeFuncs(FpsTickFunc tick, FpsDelayFunc delay)
{
    tick_func = tick != nullptr ? tick : platform_ticks;
    delay_func = delay != nullptr ? delay : platform_delay;
}

FpsLimiter::FpsLimiter(uint32_t fps)
    : fps_(fps)
    , ticks_(0)
{
}

void FpsLimiter::mark()
{
    ticks_ = tick_func();
}

void FpsLimiter::throttle() const
{
    // A rate of 0 would divide by zero; such a limiter does not wait.
    if (fps_ == 0) {
        return;
    }
    uint32_t frame = 1000 / fps_;
    // Unsigned arithmetic keeps the difference right across a wrap of the tick counter.
    if (tick_func() - ticks_ >= frame) {
        return;
    }
    uint32_t elapsed = tick_func() - ticks_;
    if (elapsed < frame) {
        delay_func(frame - elapsed);
    }
}

} // namespace drovane
