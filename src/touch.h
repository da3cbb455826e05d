// Touch fingers and the taps, long presses and pans recognised from them.
#pragma once

#include <cstdint>

struct SDL_TouchFingerEvent;

namespace drovane {

enum GestureType {
    kUnrecognized = 0,
    kTap = 1,
    kLongPress = 2,
    kPan = 3,
};

enum GestureState {
    kPossible = 0,
    kBegan = 1,
    kChanged = 2,
    kEnded = 3,
};

struct Gesture {
    int32_t type;
    int32_t state;
    int32_t numberOfTouches;
    int32_t x; // average finger position, screen pixels
    int32_t y;
    uint32_t time; // when the platform took the fingers' last change
};

constexpr int TOUCH_MAX_FINGERS = 10;
// Waiting gestures beyond this drop the oldest: a consumer that stops reading must not grow memory.
constexpr int TOUCH_MAX_GESTURES = 32;

void touch_handle_start(SDL_TouchFingerEvent* event);
void touch_handle_move(SDL_TouchFingerEvent* event);
void touch_handle_end(SDL_TouchFingerEvent* event);
void touch_process_gesture();
bool touch_has_gesture();
// Takes the newest waiting gesture; false when none waits.
bool touch_get_gesture(Gesture* gesture);
// Forgets every finger and gesture.
void touch_reset();

} // namespace drovane
