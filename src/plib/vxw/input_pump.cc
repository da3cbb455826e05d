// The event pump: platform events into keyboard, mouse, touch and window state, then key repeat.
#include <SDL.h>

#include "audio_engine.h"
#include "plib/vxw/dxinput.h"
#include "plib/vxw/input.h"
#include "plib/vxw/input_local.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/press.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "touch.h"

namespace drovane {

// Live keys are not used during playback; one ends it when the stop flags ask for that.
static bool live_key_ends_replay()
{
    const PressRecorder* recorder = press_recorder();
    return recorder != nullptr && recorder->live(PRESS_LIVE_KEY);
}

static void handle_key_event(const SDL_KeyboardEvent* event)
{
    if (kb_is_disabled()) {
        return;
    }

    int scancode = event->keysym.scancode;
    if (scancode < 0 || scancode >= KEY_STAMP_COUNT) {
        return;
    }

    bool down = event->type == SDL_KEYDOWN;
    // The gate knows a key by its key number, as a replay does: keys that give no code give no press.
    int key = VXW95_key_map[scancode];
    bool press = down && kb_key_is_press(key);
    if (press_replaying()) {
        // A press that ends a replay ends a screen: it is the latest press read, and its quick repeat stays with it.
        if (live_key_ends_replay() && press && event->repeat == 0) {
            press_take(press_give(key, press_time(event->timestamp), 0));
        }
        return;
    }

    KeyRepeatStamp* stamp = &VXW95_key_time_stamps[scancode];
    // The platform repeats a key whose press the keyboard has forgotten (a screen ended and cleared it), or whose
    // press the gate dropped: the key stays silent until it is let go and pressed again.
    if (down && event->repeat != 0 && (stamp->tick == 0xFFFFFFFF || press_silent(key))) {
        return;
    }
    // A press of a key not held already is the player's: the other key-downs are the platform's repeats.
    bool fresh = press && stamp->tick == 0xFFFFFFFF;
    if (down) {
        if (stamp->tick == 0xFFFFFFFF) {
            VXW95_keys_held++;
        }
        stamp->tick = get_time();
        stamp->count = 0;
    } else {
        if (stamp->tick != 0xFFFFFFFF) {
            VXW95_keys_held--;
        }
        stamp->tick = 0xFFFFFFFF;
        press_let_go(key);
    }

    if (key != -1) {
        KeyboardData data;
        data.key = key;
        data.down = down ? 1 : 0;
        data.press = fresh ? press_give(key, press_time(event->timestamp), 0) : 0;
        kb_simulate_key(&data);
    }
}

static void handle_window_event(const SDL_WindowEvent* event)
{
    switch (event->event) {
    case SDL_WINDOWEVENT_EXPOSED:
        win_refresh_all(&scr_size);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        handleWindowSizeChanged();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        VXW95_isActive = true;
        win_refresh_all(&scr_size);
        audioEngineResume();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        VXW95_isActive = false;
        audioEnginePause();
        break;
    }
}

static void repeat_held_keys()
{
    if (VXW95_keys_held <= 0) {
        return;
    }
    uint32_t now = get_time();
    int left = VXW95_keys_held;
    for (int scancode = 0; scancode < KEY_STAMP_COUNT && left > 0; scancode++) {
        KeyRepeatStamp* stamp = &VXW95_key_time_stamps[scancode];
        if (stamp->tick == 0xFFFFFFFF) {
            continue;
        }
        left--;

        uint32_t threshold = stamp->count == 0 ? VXW95_repeat_delay : VXW95_repeat_rate;
        if (elapsed_tocks(now, stamp->tick) <= threshold) {
            continue;
        }

        if (press_replaying()) {
            live_key_ends_replay();
        } else {
            int key = VXW95_key_map[scancode];
            if (key != -1 && !press_silent(key)) {
                KeyboardData data;
                data.key = key;
                data.down = 1;
                data.press = 0;
                kb_simulate_key(&data);
            }
        }

        stamp->tick = now;
        stamp->count = 1;
    }
}

void VXW95_process_message()
{
    const InputPlatform* platform = dxinput_platform();

    SDL_Event event;
    while (platform->poll_event(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            input_quit();
            break;
        case SDL_WINDOWEVENT:
            handle_window_event(&event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handle_key_event(&event.key);
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            handleMouseEvent(&event);
            break;
        case SDL_FINGERDOWN:
            touch_handle_start(&event.tfinger);
            break;
        case SDL_FINGERUP:
            touch_handle_end(&event.tfinger);
            break;
        case SDL_FINGERMOTION:
            touch_handle_move(&event.tfinger);
            break;
        }
    }

    touch_process_gesture();

    if (!VXW95_isActive || kb_is_disabled()) {
        return;
    }

    repeat_held_keys();
}

} // namespace drovane
