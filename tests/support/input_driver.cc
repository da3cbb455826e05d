// The fake platform behind InputDriver.
#include "support/input_driver.h"

#include <cassert>

#include "platform.h"
#include "plib/vxw/dxinput.h"
#include "plib/vxw/input.h"
#include "plib/vxw/rect.h"
#include "plib/vxw/vxw95.h"

namespace drovane::test {

// The platform calls are plain functions with no argument for an instance, so they find the driver
// here. They use the pointer unchecked: it must be set before the fake platform goes in and
// cleared only after it is out.
static InputDriver* active = nullptr;

// A friend of InputDriver, so its static members can reach the private state and still fit the
// plain function pointers the platform tables hold.
struct InputDriverAccess {
    static bool start()
    {
        active->started_ = true;
        return true;
    }

    static void stop()
    {
        active->started_ = false;
    }

    // Events given and not yet taken in carry no stamp; they get the clock's time now.
    static void pump()
    {
        // The hook goes first, so events it pushes are stamped below and are there for the very
        // call that pumped.
        if (active->take_in_hook_) {
            // A copy: the hook may remove itself.
            std::function<void()> hook = active->take_in_hook_;
            hook();
        }
        active->last_take_in_ = active->time_;
        // A stamp of 0 means not yet stamped. With stamping on take-in, a key given at 10000 and
        // pumped at 10250 carries 10250; a stamp that is already set is left alone.
        for (SDL_Event& event : active->events_) {
            if (event.common.timestamp == 0) {
                event.common.timestamp = active->time_;
            }
        }
    }

    // Pumps on every call, the one that finds the queue empty included, so a loop that drains the
    // queue runs the hook once more than it gets events. A hook that pushes each time would keep
    // that loop going.
    static bool poll_event(SDL_Event* event)
    {
        pump();
        if (active->events_.empty()) {
            return false;
        }
        *event = active->events_.front();
        active->events_.pop_front();
        return true;
    }

    static void flush_events(uint32_t first, uint32_t last)
    {
        pump();
        // Rebuilds the queue from the events outside first to last, both ends included, in their
        // old order. Only events are dropped: held keys, buttons and relative motion stay.
        std::deque<SDL_Event> kept;
        for (const SDL_Event& event : active->events_) {
            if (event.type < first || event.type > last) {
                kept.push_back(event);
            }
        }
        active->events_.swap(kept);
    }

    static uint32_t relative_mouse_state(int* dx, int* dy)
    {
        pump();
        *dx = active->rel_x_;
        *dy = active->rel_y_;
        // Reading empties the sums: moves of 3 and 4 read as 7, and the next read gives 0. Buttons
        // are a state rather than a sum, so they are kept.
        active->rel_x_ = 0;
        active->rel_y_ = 0;
        return active->buttons_;
    }

    // Removes the earliest event whose type lies in the range and leaves those ahead of it queued.
    // It does not pump, so an event no pump has seen can come out with stamp 0.
    static bool take_event(SDL_Event* event, uint32_t first, uint32_t last)
    {
        for (auto it = active->events_.begin(); it != active->events_.end(); ++it) {
            if (it->type >= first && it->type <= last) {
                *event = *it;
                active->events_.erase(it);
                // Returns at once because the erase has made the iterator invalid.
                return true;
            }
        }
        return false;
    }

    static bool peek_event(SDL_Event* event)
    {
        if (active->events_.empty()) {
            return false;
        }
        *event = active->events_.front();
        return true;
    }

    static uint32_t mod_state()
    {
        return active->mod_state_;
    }

    static bool key_held(int scancode)
    {
        return active->held_.count(scancode) != 0;
    }

    static uint32_t double_click_time()
    {
        return active->double_click_time_;
    }

    static void text_input(bool on)
    {
        active->text_input_calls_++;
        active->text_input_on_ = on;
    }

    static uint32_t tick()
    {
        // The reader gets the time before the step: with a step of 5 at 10000, two reads give
        // 10000 and 10005. With a step of 0 the clock stands still however often it is read.
        uint32_t now = active->time_;
        active->time_ += active->tick_step_;
        return now;
    }

    // Waits let the time pass at once. While the window is inactive a wait is the idle function's sleep:
    // queued events arrive, and with nothing left to deliver the window is made active again, so a test
    // cannot hang there.
    static void delay(uint32_t ms)
    {
        active->time_ += ms;
        active->waits_.push_back(active->time_);
        if (VXW95_isActive) {
            return;
        }
        active->idle_calls_++;
        if (!active->idle_events_.empty()) {
            // One event for each sleep, put in the queue directly with whatever stamp it has.
            // After two events it takes a third sleep to make the window active, unless something
            // else does so sooner.
            active->events_.push_back(active->idle_events_.front());
            active->idle_events_.pop_front();
        } else {
            VXW95_isActive = true;
        }
    }

    static void exit_func(int status)
    {
        // Unlike a real process end this returns, so the code after the call goes on running.
        active->quit_count_++;
        active->exit_status_ = status;
    }
};

// Filled by position, so the order must match the fields of InputPlatform. Some entries share a
// signature, such as poll_event and peek_event or stop and pump, and swapping those would still
// compile.
static const InputPlatform fake_platform = {
    InputDriverAccess::start,
    InputDriverAccess::stop,
    InputDriverAccess::poll_event,
    InputDriverAccess::flush_events,
    InputDriverAccess::relative_mouse_state,
    InputDriverAccess::take_event,
    InputDriverAccess::peek_event,
    InputDriverAccess::mod_state,
    InputDriverAccess::text_input,
    InputDriverAccess::double_click_time,
    InputDriverAccess::pump,
    InputDriverAccess::key_held,
};

// A start time of 0 would make events stamped at that moment look unstamped to pump, which would
// stamp them again later.
InputDriver::InputDriver(uint32_t start_time)
    : time_(start_time)
{
    assert(active == nullptr);
    active = this;
    dxinput_set_platform(&fake_platform);
    platform_set_clock(InputDriverAccess::tick, InputDriverAccess::delay);
    platform_set_exit(InputDriverAccess::exit_func);
    saved_active_ = VXW95_isActive;
    VXW95_isActive = true;
    // Only an empty screen rectangle is replaced, so one that is already set up stays as it is;
    // restore_screen_ tells the destructor which case it was.
    if (scr_size.right <= 0 || scr_size.bottom <= 0) {
        scr_size = Rect { 0, 0, 639, 479 };
        restore_screen_ = true;
    }
}

InputDriver::~InputDriver()
{
    if (restore_screen_) {
        scr_size = Rect { 0, 0, 0, 0 };
    }
    VXW95_isActive = saved_active_;
    platform_set_exit(nullptr);
    platform_set_clock(nullptr, nullptr);
    dxinput_set_platform(nullptr);
    // Last, so that the fake functions are no longer installed when the pointer becomes null.
    active = nullptr;
}

// Events from the key, mouse, finger and window calls all pass through here, so the stamping mode
// holds for each of them. The stamp is cleared on the queued copy, not on the caller's event.
void InputDriver::push(const SDL_Event& event)
{
    events_.push_back(event);
    if (stamp_when_taken_in_) {
        events_.back().common.timestamp = 0;
    }
}

// The platform's modifier bit of a key, 0 for other keys.
static uint32_t modifier_bit(int scancode)
{
    // Left and right keys have bits of their own, so letting go of left Shift keeps right Shift's
    // bit. The 0 for other keys makes the updates in key_down and key_up change nothing.
    switch (scancode) {
    case SDL_SCANCODE_LSHIFT:
        return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
        return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL:
        return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL:
        return KMOD_RCTRL;
    case SDL_SCANCODE_LALT:
        return KMOD_LALT;
    case SDL_SCANCODE_RALT:
        return KMOD_RALT;
    default:
        return 0;
    }
}

void InputDriver::key_down(int scancode, bool platform_repeat)
{
    // As the platform, the key and modifier state change as the event is queued, whether or not it is read.
    mod_state_ |= modifier_bit(scancode);
    // A set, so several presses of one key, as in a platform repeat, are undone by a single
    // key_up.
    held_.insert(scancode);
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.timestamp = time_;
    event.key.state = SDL_PRESSED;
    event.key.repeat = platform_repeat ? 1 : 0;
    // Of the keysym only the scan code is filled in; its key symbol and modifiers stay 0, and the
    // modifiers are found through mod_state.
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    push(event);
}

void InputDriver::key_up(int scancode)
{
    mod_state_ &= ~modifier_bit(scancode);
    held_.erase(scancode);
    SDL_Event event = {};
    event.type = SDL_KEYUP;
    event.key.timestamp = time_;
    event.key.state = SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    push(event);
}

void InputDriver::key_tap(int scancode)
{
    // Both calls change the key state at once, so key_held already answers false before either
    // event is read. The tap shows only in the events.
    key_down(scancode);
    key_up(scancode);
}

void InputDriver::wheel(int x, int y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.timestamp = time_;
    event.wheel.x = x;
    event.wheel.y = y;
    push(event);
}

SDL_Event InputDriver::finger_event(uint32_t type, int64_t id, float x, float y) const
{
    SDL_Event event = {};
    event.type = type;
    event.tfinger.timestamp = time_;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

void InputDriver::finger_down(int64_t id, float x, float y)
{
    push(finger_event(SDL_FINGERDOWN, id, x, y));
}

void InputDriver::finger_move(int64_t id, float x, float y)
{
    push(finger_event(SDL_FINGERMOTION, id, x, y));
}

void InputDriver::finger_up(int64_t id, float x, float y)
{
    push(finger_event(SDL_FINGERUP, id, x, y));
}

static SDL_Event window_event(uint8_t which)
{
    // No stamp is set here, so the next pump gives one even when events are otherwise stamped as
    // given. Queuing a focus event does not itself touch VXW95_isActive.
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = which;
    return event;
}

void InputDriver::focus_lost()
{
    push(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
}

void InputDriver::focus_gained()
{
    push(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
}

void InputDriver::exposed()
{
    push(window_event(SDL_WINDOWEVENT_EXPOSED));
}

void InputDriver::quit()
{
    SDL_Event event = {};
    event.type = SDL_QUIT;
    push(event);
}

void InputDriver::mouse_button_event(int button, bool down, int clicks)
{
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.timestamp = time_;
    event.button.button = static_cast<uint8_t>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = static_cast<uint8_t>(clicks);
    push(event);
}

void InputDriver::mouse_move(int dx, int dy)
{
    // As the platform in relative mode: the motion is an event in order with the buttons', and adds up in the
    // relative state too.
    rel_x_ += dx;
    rel_y_ += dy;
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.timestamp = time_;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    // The buttons as they are at the time of the move: for a drag, set the button before moving.
    event.motion.state = buttons_;
    push(event);
}

// Changes only the state and queues no event, so a press and release between two reads of the
// mouse leave no trace.
void InputDriver::mouse_left(bool down)
{
    if (down) {
        buttons_ |= SDL_BUTTON(SDL_BUTTON_LEFT);
    } else {
        buttons_ &= ~SDL_BUTTON(SDL_BUTTON_LEFT);
    }
}

void InputDriver::mouse_left_event(bool down, int clicks)
{
    mouse_left(down);
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.timestamp = time_;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = static_cast<uint8_t>(clicks);
    push(event);
}

void InputDriver::mouse_right(bool down)
{
    if (down) {
        buttons_ |= SDL_BUTTON(SDL_BUTTON_RIGHT);
    } else {
        buttons_ &= ~SDL_BUTTON(SDL_BUTTON_RIGHT);
    }
}

int InputDriver::step()
{
    return get_input();
}

std::vector<int> InputDriver::run(int passes)
{
    // Shorter than passes when some gave nothing: results of -1, 65, -1 come back as one entry,
    // 65, with no sign of which pass gave it.
    std::vector<int> codes;
    for (int i = 0; i < passes; i++) {
        int code = get_input();
        if (code != -1) {
            codes.push_back(code);
        }
    }
    return codes;
}

} // namespace drovane::test
