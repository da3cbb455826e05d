// Frame limiter on the platform's millisecond tick.
#include "fps_limiter.h"

#include "platform.h"

namespace drovane {

FpsLimiter sharedFpsLimiter(60);

FpsLimiter::FpsLimiter(uint32_t fps)
    : fps_(fps)
    , ticks_(0)
{
}

void FpsLimiter::mark()
{
    ticks_ = platform_ticks();
}

void FpsLimiter::throttle() const
{
    // A rate of 0 would divide by zero; such a limiter does not wait.
    if (fps_ == 0) {
        return;
    }
    uint32_t frame = 1000 / fps_;
    // Unsigned arithmetic keeps the difference right across a wrap of the tick counter.
    if (platform_ticks() - ticks_ >= frame) {
        return;
    }
    uint32_t elapsed = platform_ticks() - ticks_;
    if (elapsed < frame) {
        platform_delay(frame - elapsed);
    }
}

} // namespace drovane
