// The thin platform input layer over SDL, behind a replaceable InputPlatform.
#include "plib/vxw/dxinput.h"

#include <SDL.h>

#include <cstdlib>

#include "platform.h"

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
// Buttons pressed since the last read of the mouse state. A quick click (a touchpad's tap) is pressed and
// released between two reads; without this its press would never be seen and the click would be lost.
static uint32_t gMousePresses = 0;
// The platform's click count of the latest press of the left and the right button since the last read.
static uint8_t gMouseClicks[2] = { 0, 0 };
static uint32_t gMousePressTimes[2] = { 0, 0 };

// Counts a press of a button with the platform's count of quick clicks; presses the platform makes up from
// touches are left to the touch gestures.
static void record_press(const SDL_Event& event)
{
    if (event.type != SDL_MOUSEBUTTONDOWN || event.button.which == SDL_TOUCH_MOUSEID || event.button.button < 1
        || event.button.button > 32) {
        return;
    }
    gMousePresses |= SDL_BUTTON(event.button.button);
    if (event.button.button == SDL_BUTTON_LEFT) {
        gMouseClicks[0] = event.button.clicks;
        gMousePressTimes[0] = event.button.timestamp;
    } else if (event.button.button == SDL_BUTTON_RIGHT) {
        gMouseClicks[1] = event.button.clicks;
        gMousePressTimes[1] = event.button.timestamp;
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
    gMousePresses = 0;
    gMouseClicks[0] = 0;
    gMouseClicks[1] = 0;
    gMousePressTimes[0] = 0;
    gMousePressTimes[1] = 0;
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
    int dx = 0;
    int dy = 0;
    uint32_t buttons = platform->relative_mouse_state(&dx, &dy);
    // The state just read already holds the button events taken in with it. Left queued, such a press would
    // be collected again by the next pass and show a click already over as still down there (a repeat when
    // that pass comes late), or press again after a loop that read the mouse without taking events.
    SDL_Event event;
    while (platform->take_event(&event, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP)) {
        record_press(event);
    }
    buttons |= gMousePresses;
    gMousePresses = 0;
    data->x = dx;
    data->y = dy;
    data->buttons[0] = (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0 ? 1 : 0;
    data->buttons[1] = (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0 ? 1 : 0;
    data->clicks[0] = gMouseClicks[0];
    data->clicks[1] = gMouseClicks[1];
    data->times[0] = gMousePressTimes[0];
    data->times[1] = gMousePressTimes[1];
    gMouseClicks[0] = 0;
    gMouseClicks[1] = 0;
    gMousePressTimes[0] = 0;
    gMousePressTimes[1] = 0;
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
    if (event->type == SDL_MOUSEWHEEL) {
        gMouseWheelDeltaX += event->wheel.x;
        gMouseWheelDeltaY += event->wheel.y;
    } else {
        record_press(*event);
    }
}

bool dxinput_press_waiting()
{
    return gMousePresses != 0;
}

void dxinput_forget_mouse_presses()
{
    gMousePresses = 0;
    gMouseClicks[0] = 0;
    gMouseClicks[1] = 0;
    gMousePressTimes[0] = 0;
    gMousePressTimes[1] = 0;
}

} // namespace drovane
