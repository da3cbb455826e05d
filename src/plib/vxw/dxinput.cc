// The thin platform input layer over SDL, behind a replaceable InputPlatform.
#include "plib/vxw/dxinput.h"

#include <SDL.h>

#include <cstdlib>

#include "platform.h"
#include "plib/vxw/press.h"

namespace drovane {

static bool sdl_start()
{
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        return false;
    }
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        return false;
    }
    return true;
}

static void sdl_stop()
{
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

static bool sdl_poll_event(SDL_Event* event)
{
    return SDL_PollEvent(event) != 0;
}

static void sdl_flush_events(uint32_t first, uint32_t last)
{
    // The flush drops only what the queue holds: events the system has not handed over yet would outlive it.
    SDL_PumpEvents();
    SDL_FlushEvents(first, last);
}

static uint32_t sdl_relative_mouse_state(int* dx, int* dy)
{
    SDL_PumpEvents();
    return SDL_GetRelativeMouseState(dx, dy);
}

static bool sdl_take_event(SDL_Event* event, uint32_t first, uint32_t last)
{
    return SDL_PeepEvents(event, 1, SDL_GETEVENT, first, last) == 1;
}

static bool sdl_peek_event(SDL_Event* event)
{
    return SDL_PeepEvents(event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
}

static uint32_t sdl_mod_state()
{
    return SDL_GetModState();
}

static void sdl_text_input(bool on)
{
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

// The platform counts its clicks by this time and tells it only when asked to use another.
static uint32_t sdl_double_click_time()
{
    const char* hint = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME);
    if (hint != nullptr) {
        char* end = nullptr;
        long ms = std::strtol(hint, &end, 10);
        if (end != hint && ms > 0 && ms <= 5000) {
            return static_cast<uint32_t>(ms);
        }
    }
    return 500;
}

static void sdl_pump()
{
    SDL_PumpEvents();
}

static bool sdl_key_held(int scancode)
{
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return scancode >= 0 && scancode < count && state[scancode] != 0;
}

static const InputPlatform sdl_platform = {
    sdl_start,
    sdl_stop,
    sdl_poll_event,
    sdl_flush_events,
    sdl_relative_mouse_state,
    sdl_take_event,
    sdl_peek_event,
    sdl_mod_state,
    sdl_text_input,
    sdl_double_click_time,
    sdl_pump,
    sdl_key_held,
};

static const InputPlatform* platform = &sdl_platform;
static bool started = false;

static int gMouseWheelDeltaX = 0;
static int gMouseWheelDeltaY = 0;
// Live motion while a recording is replayed: the recording owns the pointer, and live motion may only end it.
static int live_dx = 0;
static int live_dy = 0;

static uint32_t platform_double_click_time()
{
    return platform->double_click_time();
}

// The pointer's events as the platform hands them over: a press or a release of the left or the right button is a
// record in the press log, motion goes there in order with them, and the wheel adds up. Presses the platform makes
// up from touches are left to the touch gestures, and a replay owns the buttons and the motion.
static void take_mouse_event(const SDL_Event& event)
{
    if (event.type == SDL_MOUSEWHEEL) {
        gMouseWheelDeltaX += event.wheel.x;
        gMouseWheelDeltaY += event.wheel.y;
        return;
    }
    if (event.type == SDL_MOUSEMOTION) {
        if (event.motion.which == SDL_TOUCH_MOUSEID) {
            return;
        }
        if (press_replaying()) {
            live_dx += event.motion.xrel;
            live_dy += event.motion.yrel;
        } else {
            press_move(event.motion.xrel, event.motion.yrel);
        }
        return;
    }
    if ((event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP)
        || event.button.which == SDL_TOUCH_MOUSEID || press_replaying()) {
        return;
    }
    int source;
    if (event.button.button == SDL_BUTTON_LEFT) {
        source = PRESS_MOUSE_LEFT;
    } else if (event.button.button == SDL_BUTTON_RIGHT) {
        source = PRESS_MOUSE_RIGHT;
    } else {
        return;
    }
    if (event.type == SDL_MOUSEBUTTONUP) {
        press_let_go(source);
    } else {
        press_give(source, press_time(event.button.timestamp), event.button.clicks);
    }
}

void dxinput_set_platform(const InputPlatform* replacement)
{
    platform = replacement != nullptr ? replacement : &sdl_platform;
}

const InputPlatform* dxinput_platform()
{
    return platform;
}

bool dxinput_init()
{
    gMouseWheelDeltaX = 0;
    gMouseWheelDeltaY = 0;
    live_dx = 0;
    live_dy = 0;
    press_reset(platform_double_click_time);
    started = platform->start();
    return started;
}

void dxinput_exit()
{
    started = false;
    platform->stop();
}

void dxinput_take_in()
{
    // Callers may come many times a millisecond (a file opened at each); once a tick stamps as well.
    static uint32_t last = 0;
    if (!started) {
        return;
    }
    uint32_t now = platform_ticks();
    if (now != last) {
        last = now;
        platform->pump();
    }
}

bool dxinput_acquire_mouse()
{
    return true;
}

bool dxinput_unacquire_mouse()
{
    return true;
}

bool dxinput_acquire_keyboard()
{
    return true;
}

bool dxinput_unacquire_keyboard()
{
    return true;
}

bool dxinput_get_mouse_state(MouseData* data)
{
    // The platform's own sum of the motion is passed over: the motion comes as events, in order with the buttons.
    int summed_dx = 0;
    int summed_dy = 0;
    uint32_t buttons = platform->relative_mouse_state(&summed_dx, &summed_dy);
    // The state just read already holds the pointer's events taken in with it; they go to the log now, in the order
    // given, up to the first event of another kind: what follows it waits for the pump, which takes it in order.
    SDL_Event event;
    bool queued = false;
    while ((queued = platform->peek_event(&event))) {
        if (event.type < SDL_MOUSEMOTION || event.type > SDL_MOUSEWHEEL
            || !platform->take_event(&event, event.type, event.type)) {
            break;
        }
        take_mouse_event(event);
    }
    static const uint32_t masks[2] = { SDL_BUTTON(SDL_BUTTON_LEFT), SDL_BUTTON(SDL_BUTTON_RIGHT) };
    if (press_replaying()) {
        // Live motion and buttons only end a replay.
        data->x = live_dx;
        data->y = live_dy;
        live_dx = 0;
        live_dy = 0;
        for (int i = 0; i < 2; i++) {
            bool down = (buttons & masks[i]) != 0;
            data->raw[i] = down ? 1 : 0;
            data->buttons[i] = down ? 1 : 0;
            data->pressed[i] = 0;
            data->released[i] = 0;
            data->clicks[i] = 0;
            data->times[i] = 0;
            data->modifiers[i] = 0;
        }
    } else {
        for (int i = 0; i < 2; i++) {
            bool down = (buttons & masks[i]) != 0;
            data->raw[i] = down ? 1 : 0;
            // The state counts the events still queued too: it matches the log only once the log holds them all,
            // or a press waiting there would be given twice and a release judged before the motion ahead of it.
            if (!queued) {
                press_match_button(i == 0 ? PRESS_MOUSE_LEFT : PRESS_MOUSE_RIGHT, down);
            }
        }
        PointerRead read = press_read_pointer();
        data->x = read.dx;
        data->y = read.dy;
        for (int i = 0; i < 2; i++) {
            const ButtonRead& button = read.buttons[i];
            data->buttons[i] = button.down ? 1 : 0;
            data->pressed[i] = button.pressed ? 1 : 0;
            data->released[i] = button.released ? 1 : 0;
            data->clicks[i] = button.clicks;
            data->times[i] = button.time;
            data->modifiers[i] = button.modifiers;
        }
    }
    data->wheelX = gMouseWheelDeltaX;
    data->wheelY = gMouseWheelDeltaY;
    gMouseWheelDeltaX = 0;
    gMouseWheelDeltaY = 0;
    return true;
}

bool dxinput_flush_keyboard_buffer()
{
    platform->flush_events(SDL_KEYDOWN, SDL_TEXTINPUT);
    return true;
}

bool dxinput_read_keyboard_buffer(void* data)
{
    (void)data;
    return true;
}

void handleMouseEvent(SDL_Event* event)
{
    take_mouse_event(*event);
}

} // namespace drovane
