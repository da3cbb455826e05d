// The software mouse cursor and the mouse state.
#include "plib/vxw/mouse.h"

#include <algorithm>
#include <cstring>

#include "plib/color/color.h"
#include "plib/vxw/dxinput.h"
#include "plib/vxw/input.h"
#include "plib/vxw/keycode.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/press.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "touch.h"

namespace drovane {

constexpr int DEFAULT_CURSOR_SIZE = 8;
constexpr uint32_t BUTTON_REPEAT_TIME = 250;

static const unsigned char default_mouse_template[DEFAULT_CURSOR_SIZE * DEFAULT_CURSOR_SIZE] = {
    1, 1, 1, 1, 1, 1, 1, 0,
    1, 15, 15, 15, 15, 15, 1, 0,
    1, 15, 15, 15, 15, 1, 1, 0,
    1, 15, 15, 15, 15, 1, 1, 0,
    1, 15, 15, 15, 15, 15, 1, 1,
    1, 15, 1, 1, 15, 15, 15, 1,
    1, 1, 1, 1, 1, 15, 15, 1,
    0, 0, 0, 0, 1, 1, 1, 1,
};
static unsigned char default_mouse_data[DEFAULT_CURSOR_SIZE * DEFAULT_CURSOR_SIZE];
static unsigned char default_mouse_trans = 0;

static bool have_mouse = false;
static bool mouse_disabled = false;
static bool mouse_is_hidden = true;

static unsigned char* mouse_shape = nullptr;
static int mouse_width = 0;
static int mouse_length = 0;
static int mouse_full = 0;
static unsigned char mouse_trans = 0;
static int mouse_hotx = 0;
static int mouse_hoty = 0;
static unsigned char* mouse_buf = nullptr;

static int mouse_x = 0;
static int mouse_y = 0;
static int raw_x = 0;
static int raw_y = 0;

static unsigned char* mouse_fptr = nullptr;
static int mouse_num_frames = 0;
static int mouse_curr_frame = 0;
static int mouse_speed = 0;
static uint32_t mouse_anim_time = 0;

static int mouse_buttons = 0;
static int last_buttons = 0;
static int raw_buttons = 0;
// While the pointer is hidden or off: the buttons the gate let through at the last read, and the motion kept for
// when it shows again.
static int hidden_buttons = 0;
static int hidden_dx = 0;
static int hidden_dy = 0;
static uint32_t left_time = 0;
static uint32_t right_time = 0;
// The modifiers each button's press shown down, or let go at the last read, was given with; -1 none.
static int press_modifiers_shown[2] = { -1, -1 };

static double mouse_sensitivity = 1.0;
static bool mouse_idling = false;
static uint32_t mouse_idle_start_time = 0;

static int gMouseWheelX = 0;
static int gMouseWheelY = 0;

// Where the finger of a long press or pan was at the last read.
static int touch_last_x = 0;
static int touch_last_y = 0;

static void clamp_hotspot()
{
    int hx = mouse_x + mouse_hotx;
    int hy = mouse_y + mouse_hoty;
    if (hx < scr_size.left) {
        mouse_x = scr_size.left - mouse_hotx;
    } else if (hx > scr_size.right) {
        mouse_x = scr_size.right - mouse_hotx;
    }
    if (hy < scr_size.top) {
        mouse_y = scr_size.top - mouse_hoty;
    } else if (hy > scr_size.bottom) {
        mouse_y = scr_size.bottom - mouse_hoty;
    }
}

static int clamp_hot(int value)
{
    return std::clamp(value, -MOUSE_MAX_HOT_SPOT, MOUSE_MAX_HOT_SPOT);
}

static void mouse_colorize()
{
    unsigned char dark = colorTable[0x2108];
    unsigned char white = colorTable[0x7FFF];
    default_mouse_trans = colorTable[0];
    for (int i = 0; i < DEFAULT_CURSOR_SIZE * DEFAULT_CURSOR_SIZE; i++) {
        switch (default_mouse_template[i]) {
        case 1:
            default_mouse_data[i] = dark;
            break;
        case 15:
            default_mouse_data[i] = white;
            break;
        default:
            default_mouse_data[i] = default_mouse_trans;
            break;
        }
    }
}

int VXW_mouse_init()
{
    have_mouse = false;
    mouse_disabled = false;
    mouse_is_hidden = true;
    mouse_buttons = 0;
    last_buttons = 0;
    raw_buttons = 0;
    hidden_buttons = 0;
    hidden_dx = 0;
    hidden_dy = 0;
    gMouseWheelX = 0;
    gMouseWheelY = 0;
    press_modifiers_shown[0] = -1;
    press_modifiers_shown[1] = -1;

    mouse_colorize();
    if (mouse_set_shape(nullptr, 0, 0, 0, 0, 0, 0) == -1) {
        return -1;
    }

    have_mouse = true;
    mouse_x = scr_size.right / 2;
    mouse_y = scr_size.bottom / 2;
    raw_x = mouse_x;
    raw_y = mouse_y;
    mouse_idling = true;
    mouse_idle_start_time = get_time();
    return 0;
}

void VXW_mouse_exit()
{
    mouse_is_hidden = true;
    have_mouse = false;
    mem_free(mouse_buf);
    mouse_buf = nullptr;
    mouse_width = 0;
    mouse_length = 0;
    mouse_shape = nullptr;
    if (mouse_fptr != nullptr) {
        remove_bk_process(mouse_anim);
        mouse_fptr = nullptr;
    }
}

int mouse_set_shape(unsigned char* buf, int width, int length, int full, int hotx, int hoty, unsigned char trans)
{
    if (buf == nullptr) {
        return mouse_set_shape(default_mouse_data, DEFAULT_CURSOR_SIZE, DEFAULT_CURSOR_SIZE, DEFAULT_CURSOR_SIZE, 1,
                               1, default_mouse_trans);
    }
    if (width <= 0 || length <= 0 || full < width) {
        return -1;
    }

    bool was_visible = !mouse_is_hidden;
    if (was_visible) {
        mouse_hide();
    }

    if (width != mouse_width || length != mouse_length || mouse_buf == nullptr) {
        unsigned char* new_buf = static_cast<unsigned char*>(mem_malloc((size_t)width * length));
        if (new_buf == nullptr) {
            if (was_visible) {
                mouse_show();
            }
            return -1;
        }
        mem_free(mouse_buf);
        mouse_buf = new_buf;
    }

    mouse_width = width;
    mouse_length = length;
    mouse_full = full;
    mouse_shape = buf;
    mouse_trans = trans;

    if (mouse_fptr != nullptr) {
        remove_bk_process(mouse_anim);
        mouse_fptr = nullptr;
    }

    // Keep the hot spot where it was on the screen.
    int hx = mouse_x + mouse_hotx;
    int hy = mouse_y + mouse_hoty;
    hotx = clamp_hot(hotx);
    hoty = clamp_hot(hoty);
    mouse_hotx = hotx;
    mouse_hoty = hoty;
    mouse_x = hx - hotx;
    mouse_y = hy - hoty;
    clamp_hotspot();

    if (was_visible) {
        mouse_show();
    }

    raw_x = mouse_x;
    raw_y = mouse_y;
    return 0;
}

void mouse_get_shape(unsigned char** buf, int* width, int* length, int* full, int* hotx, int* hoty,
                     unsigned char* trans)
{
    *buf = mouse_shape;
    *width = mouse_width;
    *length = mouse_length;
    *full = mouse_full;
    *hotx = mouse_hotx;
    *hoty = mouse_hoty;
    *trans = mouse_trans;
}

int mouse_set_anim_frames(unsigned char* frames, int count, int first, int width, int length, int hotx, int hoty,
                          unsigned char trans, int speed)
{
    // Without frames there is nothing to animate; the old cursor stays.
    if (frames == nullptr || count <= 0 || first < 0 || first >= count || width <= 0 || length <= 0) {
        return -1;
    }

    unsigned char* first_frame = frames + (size_t)width * length * first;
    if (mouse_set_shape(first_frame, width, length, width, hotx, hoty, trans) == -1) {
        return -1;
    }

    mouse_fptr = frames;
    mouse_num_frames = count;
    mouse_curr_frame = first;
    mouse_speed = speed;
    mouse_anim_time = get_time();
    add_bk_process(mouse_anim);
    return 0;
}

int mouse_get_anim(unsigned char** frames, int* count, int* curr, int* width, int* length, int* hotx, int* hoty,
                   unsigned char* trans, int* speed)
{
    if (mouse_fptr == nullptr) {
        return -1;
    }
    *frames = mouse_fptr;
    *count = mouse_num_frames;
    *curr = mouse_curr_frame;
    *width = mouse_width;
    *length = mouse_length;
    *hotx = mouse_hotx;
    *hoty = mouse_hoty;
    *trans = mouse_trans;
    *speed = mouse_speed;
    return 0;
}

void mouse_anim()
{
    if (mouse_fptr == nullptr) {
        return;
    }
    if (elapsed_time(mouse_anim_time) < (uint32_t)mouse_speed) {
        return;
    }
    mouse_anim_time = get_time();

    mouse_curr_frame++;
    if (mouse_curr_frame >= mouse_num_frames) {
        mouse_curr_frame = 0;
    }
    mouse_shape = mouse_fptr + (size_t)mouse_width * mouse_length * mouse_curr_frame;

    if (!mouse_is_hidden) {
        mouse_show();
    }
}

void mouse_show()
{
    if (!have_mouse || mouse_buf == nullptr || mouse_shape == nullptr) {
        return;
    }

    win_get_mouse_buf(mouse_buf);

    for (int y = 0; y < mouse_length; y++) {
        const unsigned char* src = mouse_shape + (size_t)y * mouse_full;
        unsigned char* dest = mouse_buf + (size_t)y * mouse_width;
        for (int x = 0; x < mouse_width; x++) {
            if (src[x] != mouse_trans) {
                dest[x] = src[x];
            }
        }
    }

    int srcX = 0;
    int srcY = 0;
    int destX = mouse_x;
    int destY = mouse_y;
    int width = mouse_width;
    int height = mouse_length;
    if (destX < scr_size.left) {
        srcX = scr_size.left - destX;
        width -= srcX;
        destX = scr_size.left;
    }
    if (destY < scr_size.top) {
        srcY = scr_size.top - destY;
        height -= srcY;
        destY = scr_size.top;
    }
    if (destX + width - 1 > scr_size.right) {
        width = scr_size.right - destX + 1;
    }
    if (destY + height - 1 > scr_size.bottom) {
        height = scr_size.bottom - destY + 1;
    }

    if (width > 0 && height > 0 && mouse_blit != nullptr) {
        mouse_blit(mouse_buf, mouse_width, mouse_length, srcX, srcY, width, height, destX, destY);
    }

    mouse_is_hidden = false;
}

void mouse_hide()
{
    if (!have_mouse || mouse_is_hidden) {
        return;
    }
    mouse_is_hidden = true;
    Rect rect;
    mouse_get_rect(&rect);
    win_refresh_all(&rect);
}

bool mouse_hidden()
{
    return mouse_is_hidden;
}

// A tap, or a long press beginning, is a press of the button it stands for, and read at once. False when the gate
// drops it: a long press then stays silent to its end.
static bool mouse_touch_press_passes(int source, uint32_t time, bool let_go)
{
    uint32_t id = press_give(source, press_time(time), 0);
    if (let_go) {
        press_let_go(source);
    }
    return press_take(id);
}

// A waiting touch gesture stands in for the platform mouse. False when none waits.
static bool mouse_info_touch()
{
    Gesture gesture;
    if (!touch_get_gesture(&gesture)) {
        return false;
    }

    gMouseWheelX = 0;
    gMouseWheelY = 0;

    // A tap or a long press is a press of the button it stands for: it enters the gate like a click, and one
    // the gate drops is silent to its end.
    int source = gesture.numberOfTouches == 2 ? PRESS_MOUSE_RIGHT : PRESS_MOUSE_LEFT;
    if (gesture.type == kTap) {
        if (!mouse_touch_press_passes(source, gesture.time, true)) {
            return true;
        }
    } else if (gesture.type == kLongPress) {
        if (gesture.state == kBegan) {
            mouse_touch_press_passes(source, gesture.time, false);
        }
        bool silent = press_silent(source);
        if (gesture.state == kEnded) {
            press_let_go(source);
        }
        if (silent) {
            return true;
        }
    }

    if (gesture.type == kTap) {
        if (gesture.numberOfTouches == 1) {
            mouse_simulate_input(0, 0, MOUSE_STATE_LEFT_BUTTON_DOWN);
        } else if (gesture.numberOfTouches == 2) {
            mouse_simulate_input(0, 0, MOUSE_STATE_RIGHT_BUTTON_DOWN);
        }
        return true;
    }

    if (gesture.type != kLongPress && gesture.type != kPan) {
        return true;
    }

    if (gesture.state == kBegan) {
        touch_last_x = gesture.x;
        touch_last_y = gesture.y;
    }

    int dx = gesture.x - touch_last_x;
    int dy = gesture.y - touch_last_y;

    if (gesture.type == kLongPress) {
        if (gesture.numberOfTouches == 1) {
            mouse_simulate_input(dx, dy, MOUSE_STATE_LEFT_BUTTON_DOWN);
        } else if (gesture.numberOfTouches == 2) {
            mouse_simulate_input(dx, dy, MOUSE_STATE_RIGHT_BUTTON_DOWN);
        }
    } else {
        if (gesture.numberOfTouches == 1) {
            mouse_simulate_input(dx, dy, 0);
        } else if (gesture.numberOfTouches == 2) {
            // Only the wheel moves: the button bits of the last sample stay as they are.
            gMouseWheelX = (touch_last_x - gesture.x) / 2;
            gMouseWheelY = (gesture.y - touch_last_y) / 2;
            if (gMouseWheelX != 0 || gMouseWheelY != 0) {
                mouse_buttons |= MOUSE_EVENT_WHEEL;
                raw_buttons |= MOUSE_EVENT_WHEEL;
            }
        }
    }

    touch_last_x = gesture.x;
    touch_last_y = gesture.y;
    return true;
}

// The buttons read down when a screen ended, until let go. Live, the press log already keeps them up; a replay,
// whose recording keeps the buttons as the platform gave them, learns them from the log here.
static int held_buttons()
{
    int held = 0;
    if (press_held(PRESS_MOUSE_LEFT)) {
        held |= MOUSE_STATE_LEFT_BUTTON_DOWN;
    }
    if (press_held(PRESS_MOUSE_RIGHT)) {
        held |= MOUSE_STATE_RIGHT_BUTTON_DOWN;
    }
    return held;
}

// A press shown keeps its modifiers until a read after its release.
static void note_press_modifiers(const MouseData& data)
{
    for (int i = 0; i < 2; i++) {
        if (data.pressed[i] == 1) {
            press_modifiers_shown[i] = data.modifiers[i];
        } else if (data.buttons[i] != 1 && data.released[i] != 1) {
            press_modifiers_shown[i] = -1;
        }
    }
}

static int sample_buttons(const MouseData& data)
{
    int buttons = 0;
    if (data.buttons[0] == 1) {
        buttons |= MOUSE_STATE_LEFT_BUTTON_DOWN;
    }
    if (data.buttons[1] == 1) {
        buttons |= MOUSE_STATE_RIGHT_BUTTON_DOWN;
    }
    return buttons;
}

// Reads the buttons while the pointer is hidden or off: their presses are read as a screen's, for a loop that
// waits on any click without a pointer (mouse_hidden_buttons), and none lands later where the pointer comes back.
// Motion waits for the pointer.
static void mouse_info_hidden()
{
    if (press_replaying()) {
        hidden_buttons = 0;
        return;
    }
    MouseData data;
    if (!dxinput_get_mouse_state(&data)) {
        memset(&data, 0, sizeof(data));
    }
    hidden_dx += data.x;
    hidden_dy += data.y;
    note_press_modifiers(data);
    int buttons = sample_buttons(data);
    // A tap counts as a press of its button for this read; other gestures are nothing without a pointer.
    Gesture gesture;
    while (touch_get_gesture(&gesture)) {
        int source = gesture.numberOfTouches == 2 ? PRESS_MOUSE_RIGHT : PRESS_MOUSE_LEFT;
        if (gesture.type == kTap && mouse_touch_press_passes(source, gesture.time, true)) {
            buttons |= gesture.numberOfTouches == 2 ? MOUSE_STATE_RIGHT_BUTTON_DOWN : MOUSE_STATE_LEFT_BUTTON_DOWN;
        }
    }
    hidden_buttons = buttons;
}

void mouse_info()
{
    if (!have_mouse || mouse_is_hidden || mouse_disabled) {
        mouse_info_hidden();
        return;
    }
    hidden_buttons = 0;

    if (mouse_info_touch()) {
        return;
    }

    MouseData data;
    if (!dxinput_get_mouse_state(&data)) {
        memset(&data, 0, sizeof(data));
    }
    if (!press_replaying()) {
        note_press_modifiers(data);
    }
    int buttons = sample_buttons(data);

    data.x += hidden_dx;
    data.y += hidden_dy;
    hidden_dx = 0;
    hidden_dy = 0;
    int dx = static_cast<int>(data.x * mouse_sensitivity);
    int dy = static_cast<int>(data.y * mouse_sensitivity);

    if (press_replaying()) {
        const PressRecorder* recorder = press_recorder();
        if (recorder != nullptr && buttons != 0 && recorder->live(PRESS_LIVE_BUTTON)) {
            // The click that ends a replay ends a screen: it is the latest press read, and its quick repeat stays
            // with it.
            int source = (buttons & MOUSE_STATE_LEFT_BUTTON_DOWN) != 0 ? PRESS_MOUSE_LEFT : PRESS_MOUSE_RIGHT;
            press_take(press_give(source, press_time(0), 0));
            return;
        }
        if (recorder != nullptr && (dx != 0 || dy != 0) && recorder->live(PRESS_LIVE_MOTION)) {
            return;
        }
        // The recording owns motion and buttons; the wheel is never recorded, so the live one still counts.
        dx = 0;
        dy = 0;
        buttons = last_buttons;
    }

    mouse_simulate_input(dx, dy, buttons);

    gMouseWheelX = data.wheelX;
    gMouseWheelY = data.wheelY;
    if (gMouseWheelX != 0 || gMouseWheelY != 0) {
        mouse_buttons |= MOUSE_EVENT_WHEEL;
        raw_buttons |= MOUSE_EVENT_WHEEL;
    }
}

static int button_bits(int previous, int down, int pressed_or_held, int pressed, int held, int released,
                       uint32_t* press_time)
{
    if ((previous & pressed_or_held) != 0) {
        if (!down) {
            return released;
        }
        int bits = held;
        if (elapsed_time(*press_time) > BUTTON_REPEAT_TIME) {
            bits |= pressed;
            *press_time = get_time();
        }
        return bits;
    }
    if (down) {
        *press_time = get_time();
        return pressed;
    }
    return 0;
}

void mouse_simulate_input(int dx, int dy, int buttons)
{
    if (!have_mouse || mouse_is_hidden) {
        return;
    }

    if (dx == 0 && dy == 0 && buttons == last_buttons) {
        if (buttons == 0) {
            if (!mouse_idling) {
                mouse_idling = true;
                mouse_idle_start_time = get_time();
            }
            mouse_buttons = 0;
            raw_buttons = 0;
            return;
        }
    } else if (const PressRecorder* recorder = press_recorder()) {
        recorder->sample(dx, dy, buttons);
    }

    mouse_idling = false;

    // A replayed press passed the gate when it was recorded (the recording keeps the buttons the program got): it
    // goes to the press log as read, as a live one is, so a replay judges the keys around it alike.
    if (press_replaying()) {
        for (int source : { PRESS_MOUSE_LEFT, PRESS_MOUSE_RIGHT }) {
            int state = source == PRESS_MOUSE_LEFT ? MOUSE_STATE_LEFT_BUTTON_DOWN : MOUSE_STATE_RIGHT_BUTTON_DOWN;
            int& modifiers = press_modifiers_shown[source - PRESS_MOUSE_LEFT];
            if ((buttons & ~last_buttons & state) != 0) {
                // The recording keeps no modifiers: the keys replayed up to this sample hold them, as the keys
                // taken in up to the press did live.
                uint32_t id = press_give(source, press_recorder() != nullptr ? press_recorder()->play_time() : 0, 0);
                modifiers = press_modifiers(id);
                press_take(id);
            } else if ((last_buttons & ~buttons & state) != 0) {
                press_let_go(source);
            } else if ((buttons & state) == 0) {
                modifiers = -1;
            }
        }
    }

    int previous = mouse_buttons;
    last_buttons = buttons;
    // The recording above keeps the buttons as they are, so a replay holds back the same ones.
    int reported = buttons & ~held_buttons();

    int bits = button_bits(previous, reported & MOUSE_STATE_LEFT_BUTTON_DOWN, 0x05, MOUSE_EVENT_LEFT_BUTTON_DOWN,
                           MOUSE_EVENT_LEFT_BUTTON_REPEAT, MOUSE_EVENT_LEFT_BUTTON_UP, &left_time);
    bits |= button_bits(previous, reported & MOUSE_STATE_RIGHT_BUTTON_DOWN, 0x0A, MOUSE_EVENT_RIGHT_BUTTON_DOWN,
                        MOUSE_EVENT_RIGHT_BUTTON_REPEAT, MOUSE_EVENT_RIGHT_BUTTON_UP, &right_time);
    mouse_buttons = bits;
    raw_buttons = bits;

    if (dx != 0 || dy != 0) {
        Rect old;
        mouse_get_rect(&old);
        mouse_x += dx;
        mouse_y += dy;
        clamp_hotspot();
        win_refresh_all(&old);
        mouse_show();
        raw_x = mouse_x;
        raw_y = mouse_y;
    }
}

void mouse_clear_button_events()
{
    hidden_buttons = 0;
    mouse_buttons = 0;
    raw_buttons = 0;
}

int mouse_hidden_buttons()
{
    return hidden_buttons;
}

void mouse_get_position(int* x, int* y)
{
    *x = mouse_x + mouse_hotx;
    *y = mouse_y + mouse_hoty;
}

void mouse_set_position(int x, int y)
{
    // A shown cursor moves with its hot spot: left where it was drawn, it would point away from where buttons
    // test until the next motion, and its old picture would stay on the screen.
    bool was_visible = !mouse_is_hidden;
    if (was_visible) {
        mouse_hide();
    }
    mouse_x = x - mouse_hotx;
    mouse_y = y - mouse_hoty;
    clamp_hotspot();
    raw_x = mouse_x;
    raw_y = mouse_y;
    if (was_visible) {
        mouse_show();
    }
}

void mouse_get_hotspot(int* x, int* y)
{
    *x = mouse_hotx;
    *y = mouse_hoty;
}

void mouse_set_hotspot(int x, int y)
{
    bool was_visible = !mouse_is_hidden;
    if (was_visible) {
        mouse_hide();
    }

    x = clamp_hot(x);
    y = clamp_hot(y);
    mouse_x += mouse_hotx - x;
    mouse_y += mouse_hoty - y;
    mouse_hotx = x;
    mouse_hoty = y;

    if (was_visible) {
        mouse_show();
    }
}

void mouse_get_rect(Rect* rect)
{
    rect->left = mouse_x;
    rect->top = mouse_y;
    rect->right = mouse_x + mouse_width - 1;
    rect->bottom = mouse_y + mouse_length - 1;
}

bool mouse_in(int left, int top, int right, int bottom)
{
    if (!have_mouse) {
        return false;
    }
    return mouse_y + mouse_length > top && right >= mouse_x && mouse_x + mouse_width > left && bottom >= mouse_y;
}

bool mouse_click_in(int left, int top, int right, int bottom)
{
    if (!have_mouse) {
        return false;
    }
    int x = mouse_x + mouse_hotx;
    int y = mouse_y + mouse_hoty;
    return x >= left && x <= right && y >= top && y <= bottom;
}

void mouseGetPositionInWindow(int win, int* x, int* y)
{
    mouse_get_position(x, y);
    Rect rect;
    if (win_get_rect(win, &rect) == 0) {
        *x -= rect.left;
        *y -= rect.top;
    }
}

bool mouseHitTestInWindow(int win, int left, int top, int right, int bottom)
{
    Rect rect;
    if (win_get_rect(win, &rect) == 0) {
        left += rect.left;
        top += rect.top;
        right += rect.left;
        bottom += rect.top;
    }
    return mouse_click_in(left, top, right, bottom);
}

int mouse_get_buttons()
{
    return mouse_buttons;
}

int mouse_press_modifiers(int button)
{
    return button == 0 || button == 1 ? press_modifiers_shown[button] : -1;
}

bool mouse_query_exist()
{
    return have_mouse;
}

void mouse_get_raw_state(int* x, int* y, int* buttons)
{
    MouseData data;
    if (!dxinput_get_mouse_state(&data)) {
        data.x = 0;
        data.y = 0;
        data.raw[0] = (mouse_buttons & MOUSE_EVENT_LEFT_BUTTON_DOWN) != 0;
        data.raw[1] = (mouse_buttons & MOUSE_EVENT_RIGHT_BUTTON_DOWN) != 0;
    }

    raw_buttons = 0;
    if (data.raw[0] == 1) {
        raw_buttons |= MOUSE_STATE_LEFT_BUTTON_DOWN;
    }
    if (data.raw[1] == 1) {
        raw_buttons |= MOUSE_STATE_RIGHT_BUTTON_DOWN;
    }

    raw_x += data.x;
    raw_y += data.y;
    *x = raw_x;
    *y = raw_y;
    *buttons = raw_buttons;
}

void mouse_disable()
{
    mouse_disabled = true;
}

void mouse_enable()
{
    mouse_disabled = false;
}

bool mouse_is_disabled()
{
    return mouse_disabled;
}

// The preferences offer speeds up to 2.5, their slider's right end: the pointer takes every one of them.
void mouse_set_sensitivity(double value)
{
    if (value > 0.0 && value <= MOUSE_SENSITIVITY_MAX) {
        mouse_sensitivity = value;
    }
}

double mouse_get_sensitivity()
{
    return mouse_sensitivity;
}

uint32_t mouse_elapsed_time()
{
    if (have_mouse && !mouse_is_hidden && !mouse_disabled && mouse_idling) {
        return elapsed_time(mouse_idle_start_time);
    }
    mouse_idling = false;
    return 0;
}

void mouse_reset_elapsed_time()
{
    mouse_idling = false;
}

void mouseGetWheel(int* x, int* y)
{
    *x = gMouseWheelX;
    *y = gMouseWheelY;
}

int convertMouseWheelToArrowKey(int code)
{
    if (code == -1 && (mouse_buttons & MOUSE_EVENT_WHEEL) != 0) {
        if (gMouseWheelY > 0) {
            return KEY_CODE_UP;
        }
        if (gMouseWheelY < 0) {
            return KEY_CODE_DOWN;
        }
    }
    return code;
}

} // namespace drovane
