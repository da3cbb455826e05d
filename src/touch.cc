// Touch fingers and the taps, long presses and pans recognised from them.
#include "touch.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "plib/vxw/input.h"
#include "plib/vxw/vxw95.h"

namespace drovane {

// Kept in Touch::phase. A lifted finger stays in its slot as ended until touch_process_gesture
// finds the whole sequence over.
enum TouchPhase {
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchEnded = 2,
};

// One finger's slot. The start fields are written only when the finger goes down, while the
// current ones follow each event, so their difference is the distance moved. Clearing used frees
// the slot but leaves its other values readable.
struct Touch {
    bool used;
    SDL_FingerID id;
    int startX;
    int startY;
    uint32_t startTimestamp;
    int currentX;
    int currentY;
    uint32_t currentTimestamp;
    int phase;
};

// In milliseconds. It limits how far apart several fingers may land or lift, not how long a finger
// is held.
constexpr uint32_t TAP_MAXIMUM_DURATION = 75;
constexpr uint32_t LONG_PRESS_MINIMUM_DURATION = 500;
constexpr int PAN_MINIMUM_MOVEMENT = 4;
// The largest 32-bit value, so while a sequence is open no timestamp counts as later than its end.
constexpr uint32_t SEQUENCE_OPEN = 0xFFFFFFFF;

static Touch touches[TOUCH_MAX_FINGERS];
// The long press or pan in progress, kept between calls of touch_process_gesture; its type is
// kUnrecognized when there is none. Taps are queued without being stored here.
static Gesture currentGesture;
// Newest last. A held finger adds a gesture on every pump, so the stack is bounded and consecutive
// "changed" entries of one gesture are merged: only the latest position of such a run matters.
static Gesture gestureEventsQueue[TOUCH_MAX_GESTURES];
static int gestureCount = 0;

static void push_gesture(const Gesture* gesture)
{
    if (gestureCount > 0 && gesture->state == kChanged) {
        Gesture* top = &gestureEventsQueue[gestureCount - 1];
        // A run of moves keeps one entry: began, changed, changed leaves two in the stack, the
        // second with the latest position. A different finger count starts a new entry.
        if (top->state == kChanged && top->type == gesture->type && top->numberOfTouches == gesture->numberOfTouches) {
            *top = *gesture;
            return;
        }
    }

    // When full, everything moves down one place, which drops the oldest entry and frees the last
    // slot.
    if (gestureCount == TOUCH_MAX_GESTURES) {
        memmove(gestureEventsQueue, gestureEventsQueue + 1, sizeof(Gesture) * (TOUCH_MAX_GESTURES - 1));
        gestureCount--;
    }
    gestureEventsQueue[gestureCount++] = *gesture;
}

// Matches on id alone, whether or not the slot is in use, so a finger that comes back with the
// same id gets its old slot.
static int find_touch(SDL_FingerID id)
{
    for (int i = 0; i < TOUCH_MAX_FINGERS; i++) {
        if (touches[i].id == id) {
            return i;
        }
    }
    return -1;
}

static int find_unused_touch()
{
    for (int i = 0; i < TOUCH_MAX_FINGERS; i++) {
        if (!touches[i].used) {
            return i;
        }
    }
    return -1;
}

static void touch_update(Touch* touch, const SDL_TouchFingerEvent* event, int phase)
{
    // SDL gives finger positions as fractions of the window, so 0.5 on a screen 640 wide becomes
    // 320.
    touch->currentX = static_cast<int>(event->x * screenGetWidth());
    touch->currentY = static_cast<int>(event->y * screenGetHeight());
    touch->currentTimestamp = event->timestamp;
    touch->phase = phase;
}

void touch_handle_start(SDL_TouchFingerEvent* event)
{
    int index = find_touch(event->fingerId);
    if (index == -1) {
        index = find_unused_touch();
    }
    // With all slots taken the finger is ignored, and its later moves and lift are dropped as
    // well.
    if (index == -1) {
        return;
    }

    Touch* touch = &touches[index];
    touch->used = true;
    touch->id = event->fingerId;
    touch_update(touch, event, kTouchBegan);
    // Copied after touch_update, which is what turns the event into pixels and sets the timestamp.
    touch->startX = touch->currentX;
    touch->startY = touch->currentY;
    touch->startTimestamp = touch->currentTimestamp;
}

void touch_handle_move(SDL_TouchFingerEvent* event)
{
    int index = find_touch(event->fingerId);
    // A finger with no slot is ignored rather than given one, since its starting point is unknown.
    if (index != -1) {
        touch_update(&touches[index], event, kTouchMoved);
    }
}

void touch_handle_end(SDL_TouchFingerEvent* event)
{
    int index = find_touch(event->fingerId);
    if (index != -1) {
        touch_update(&touches[index], event, kTouchEnded);
    }
}

// count must be above zero because it is the divisor. The result is cut to whole pixels: 100 and
// 103 average to 101.
static void average_current(const int* list, int count, int* x, int* y)
{
    int sx = 0;
    int sy = 0;
    for (int i = 0; i < count; i++) {
        sx += touches[list[i]].currentX;
        sy += touches[list[i]].currentY;
    }
    *x = sx / count;
    *y = sy / count;
}

static void average_start(const int* list, int count, int* x, int* y)
{
    int sx = 0;
    int sy = 0;
    for (int i = 0; i < count; i++) {
        sx += touches[list[i]].startX;
        sy += touches[list[i]].startY;
    }
    *x = sx / count;
    *y = sy / count;
}

// The end of the sequence that began at start, or SEQUENCE_OPEN while one of its fingers is down.
static uint32_t sequence_end(int first, uint32_t start)
{
    if (touches[first].phase != kTouchEnded) {
        return SEQUENCE_OPEN;
    }

    uint32_t end = touches[first].currentTimestamp;
    for (int i = 0; i < TOUCH_MAX_FINGERS; i++) {
        const Touch* touch = &touches[i];
        // A finger belongs to the sequence if it went down no later than the end known so far. One
        // that landed after that starts a later sequence.
        if (!touch->used || touch->startTimestamp < start || touch->startTimestamp > end) {
            continue;
        }
        if (touch->phase != kTouchEnded) {
            return SEQUENCE_OPEN;
        }
        // A longer-lasting finger moves the end, so the scan restarts (-1 becomes 0 in the loop
        // step) to pick up fingers passed over before. With spans 0-100, 140-200 and 80-150 in
        // slot order, the second is skipped at first, the third moves the end to 150, and the
        // second then moves it to 200. The end only grows, so the restarts stop.
        if (touch->currentTimestamp > end) {
            end = touch->currentTimestamp;
            i = -1;
        }
    }
    return end;
}

// Compares the earliest and latest of the chosen times. 1000, 1040 and 1075 pass with a spread of
// 75, while 1076 as the last would fail. A single finger has a spread of 0 and passes.
static bool within_tap_window(const int* list, int count, bool use_start)
{
    uint32_t lo = 0xFFFFFFFF;
    uint32_t hi = 0;
    for (int i = 0; i < count; i++) {
        uint32_t t = use_start ? touches[list[i]].startTimestamp : touches[list[i]].currentTimestamp;
        lo = t < lo ? t : lo;
        hi = t > hi ? t : hi;
    }
    return hi - lo <= TAP_MAXIMUM_DURATION;
}

// Handles one sequence per call, the one whose first finger landed earliest. A long press or pan
// already running is continued or ended first; otherwise fingers that are all up may give a tap,
// and fingers that are all down may begin a pan or long press. A mix of lifted and held fingers
// starts nothing.
void touch_process_gesture()
{
    int first = -1;
    for (int i = 0; i < TOUCH_MAX_FINGERS; i++) {
        if (touches[i].used && (first == -1 || touches[i].startTimestamp < touches[first].startTimestamp)) {
            first = i;
        }
    }
    if (first == -1) {
        return;
    }

    uint32_t start = touches[first].startTimestamp;
    uint32_t end = sequence_end(first, start);
    bool over = end != SEQUENCE_OPEN;

    int ended[TOUCH_MAX_FINGERS];
    int active[TOUCH_MAX_FINGERS];
    int endedCount = 0;
    int activeCount = 0;
    for (int i = 0; i < TOUCH_MAX_FINGERS; i++) {
        Touch* touch = &touches[i];
        // Fingers whose last change falls after the end belong to a later sequence and wait for
        // another call.
        if (!touch->used || touch->currentTimestamp < start || touch->currentTimestamp > end) {
            continue;
        }
        if (touch->phase == kTouchEnded) {
            ended[endedCount++] = i;
        } else {
            active[activeCount++] = i;
        }
    }
    // Averages below still read the freed slots; only the in-use mark goes.
    if (over) {
        for (int i = 0; i < endedCount; i++) {
            touches[ended[i]].used = false;
        }
        for (int i = 0; i < activeCount; i++) {
            touches[active[i]].used = false;
        }
    }

    if (currentGesture.type == kLongPress || currentGesture.type == kPan) {
        if (currentGesture.state != kEnded) {
            // The gesture goes on only with the same number of fingers and none lifted. Adding or
            // lifting one ends it, and the ended entry keeps the last average position.
            if (activeCount == currentGesture.numberOfTouches && endedCount == 0) {
                currentGesture.state = kChanged;
                average_current(active, activeCount, &currentGesture.x, &currentGesture.y);
            } else {
                currentGesture.state = kEnded;
            }
            push_gesture(&currentGesture);
        }
        // An ended gesture keeps its type until every finger of the sequence is up. Without this,
        // the fingers still held after one is lifted would begin a new gesture. Its ended state
        // also stops it from being queued twice.
        if (currentGesture.state == kEnded && over) {
            currentGesture.type = kUnrecognized;
        }
        return;
    }

    if (activeCount == 0 && endedCount > 0) {
        // Both the landings and the lifts must be close together, so fingers put down or raised
        // one after another give no tap.
        if (within_tap_window(ended, endedCount, true) && within_tap_window(ended, endedCount, false)) {
            Gesture tap;
            tap.type = kTap;
            tap.state = kEnded;
            tap.numberOfTouches = endedCount;
            average_current(ended, endedCount, &tap.x, &tap.y);
            tap.time = 0;
            for (int i = 0; i < endedCount; i++) {
                // The tap carries the time of the last lift.
                tap.time = std::max(tap.time, touches[ended[i]].currentTimestamp);
            }
            push_gesture(&tap);
        }
        currentGesture.type = kUnrecognized;
        return;
    }

    if (activeCount > 0 && endedCount == 0) {
        int startX;
        int startY;
        int currentX;
        int currentY;
        average_start(active, activeCount, &startX, &startY);
        average_current(active, activeCount, &currentX, &currentY);

        int dx = currentX - startX;
        int dy = currentY - startY;
        int type = kUnrecognized;
        // Each axis is tested by itself on the average position: 3 across and 3 down is no pan,
        // while 4 to the left is. Two fingers moving apart by equal amounts leave the average in
        // place and so do not pan.
        if (dx >= PAN_MINIMUM_MOVEMENT || dx <= -PAN_MINIMUM_MOVEMENT || dy >= PAN_MINIMUM_MOVEMENT
            || dy <= -PAN_MINIMUM_MOVEMENT) {
            type = kPan;
        } else {
            uint32_t now = get_time();
            uint32_t began = touches[active[0]].startTimestamp;
            // The first test guards the unsigned subtraction: a start time ahead of now would wrap
            // to a huge value and pass as a long press.
            if (now >= began && now - began >= LONG_PRESS_MINIMUM_DURATION) {
                type = kLongPress;
            }
        }

        if (type != kUnrecognized) {
            // Later calls find this type set and take the branch for a running gesture, so the
            // began state is queued once. The time set here stays the same in its changed and
            // ended entries.
            currentGesture.type = type;
            currentGesture.state = kBegan;
            currentGesture.time = get_time();
            currentGesture.numberOfTouches = activeCount;
            currentGesture.x = currentX;
            currentGesture.y = currentY;
            push_gesture(&currentGesture);
        }
    }
}

bool touch_has_gesture()
{
    return gestureCount > 0;
}

bool touch_get_gesture(Gesture* gesture)
{
    if (gestureCount == 0) {
        // The caller's gesture is left unchanged when nothing waits.
        return false;
    }
    *gesture = gestureEventsQueue[--gestureCount];
    return true;
}

void touch_reset()
{
    // Zeroed slots are unused, and a zeroed currentGesture is kUnrecognized. The stack's entries
    // need no clearing, as gestureCount alone decides which are valid.
    memset(touches, 0, sizeof(touches));
    memset(&currentGesture, 0, sizeof(currentGesture));
    gestureCount = 0;
}

} // namespace drovane
