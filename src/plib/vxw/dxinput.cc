// The thin platform input layer over SDL, behind a replaceable InputPlatform.
#include "plib/vxw/dxinput.h"

#include <SDL.h>

#include <cstdlib>

#include "platform.h"
#include "plib/vxw/input_local.h"
#include "plib/vxw/vcr.h"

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

// The left and the right button's events since the last read. A quick click (a touchpad's tap) is pressed and
// released between two reads; without these its press would never be seen and the click would be lost.
struct ButtonEvents {
    bool pressed;  // a press the gate let through
    bool released;
    bool silent;   // the press now down was dropped at the gate: the button is up to readers until let go
    bool held;     // the latest event was a press: the button is down
    uint8_t clicks; // the platform's count of quick clicks of the latest press let through
    uint32_t time;
};
static ButtonEvents gButtons[2];

static bool replaying()
{
    return (vcr_status() & ~VCR_STATE_STOP_REQUESTED) == VCR_STATE_PLAYING;
}

// A press or a release of the left or the right button as the platform hands it over. Presses the platform
// makes up from touches are left to the touch gestures.
static void record_button(const SDL_Event& event)
{
    if ((event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP)
        || event.button.which == SDL_TOUCH_MOUSEID) {
        return;
    }
    int index;
    if (event.button.button == SDL_BUTTON_LEFT) {
        index = 0;
    } else if (event.button.button == SDL_BUTTON_RIGHT) {
        index = 1;
    } else {
        return;
    }
    ButtonEvents* button = &gButtons[index];
    if (event.type == SDL_MOUSEBUTTONUP) {
        button->released = true;
        button->silent = false;
        button->held = false;
        return;
    }
    button->held = true;
    int source = index == 0 ? INPUT_PRESS_MOUSE_LEFT : INPUT_PRESS_MOUSE_RIGHT;
    uint32_t time = input_press_time(event.button.timestamp);
    if (!replaying() && !input_take_press(source, event.button.clicks, time)) {
        button->silent = true;
        return;
    }
    button->pressed = true;
    button->silent = false;
    button->clicks = event.button.clicks;
    button->time = time;
}

static void forget_button_events()
{
    for (ButtonEvents& button : gButtons) {
        button.pressed = false;
        button.released = false;
        button.clicks = 0;
        button.time = 0;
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
    forget_button_events();
    for (ButtonEvents& button : gButtons) {
        button.silent = false;
        button.held = false;
    }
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
        record_button(event);
    }
    data->x = dx;
    data->y = dy;
    static const uint32_t masks[2] = { SDL_BUTTON(SDL_BUTTON_LEFT), SDL_BUTTON(SDL_BUTTON_RIGHT) };
    for (int i = 0; i < 2; i++) {
        const ButtonEvents& button = gButtons[i];
        bool down = (buttons & masks[i]) != 0 && !button.silent;
        data->buttons[i] = down || button.pressed ? 1 : 0;
        data->pressed[i] = button.pressed ? 1 : 0;
        data->released[i] = button.released ? 1 : 0;
        data->clicks[i] = button.pressed ? button.clicks : 0;
        data->times[i] = button.pressed ? button.time : 0;
    }
    forget_button_events();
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
        record_button(*event);
    }
}

void dxinput_weigh_waiting_presses()
{
    for (int i = 0; i < 2; i++) {
        ButtonEvents* button = &gButtons[i];
        if (!button->pressed || replaying()) {
            continue;
        }
        if (!input_take_press(i == 0 ? INPUT_PRESS_MOUSE_LEFT : INPUT_PRESS_MOUSE_RIGHT, button->clicks, button->time)) {
            button->pressed = false;
            button->silent = button->held;
        }
    }
}

bool dxinput_press_waiting()
{
    return gButtons[0].pressed || gButtons[1].pressed;
}

void dxinput_forget_mouse_presses()
{
    forget_button_events();
}

} // namespace drovane
