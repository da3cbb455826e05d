// Frame pacing shared by every screen loop: mark at the start of a frame, throttle at its end.
#pragma once

#include <cstdint>

namespace drovane {

class FpsLimiter {
public:
    explicit FpsLimiter(uint32_t fps = 60);

    // Records the current tick as the start of the frame.
    void mark();
    // Sleeps until 1000 / fps milliseconds (integer division) have passed since the last mark.
    void throttle() const;

private:
    uint32_t fps_;
    uint32_t ticks_;
};

// The limiter of the game loop and of every modal screen, 60 frames a second.
extern FpsLimiter sharedFpsLimiter;

} // namespace drovane
