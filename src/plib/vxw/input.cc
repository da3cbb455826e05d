// The input queue, get_input and process_bk, the background-process list, the clock and the hooks.
#include "plib/vxw/input.h"

#include <SDL.h>

#include <cstdlib>

#include "fps_limiter.h"
#include "platform.h"
#include "plib/vxw/dxinput.h"
#include "plib/vxw/input_local.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/press.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/vxw95.h"
#include "plib/vxw/win.h"
#include "touch.h"

namespace drovane {

static InputEvent input_buffer[INPUT_BUFFER_SIZE];
static int input_get = -1;
static int input_put = 0;
static int input_mx = -1;
static int input_my = -1;

static BackgroundProcess* bk_list = nullptr;
static bool bk_disabled = false;
static bool game_paused = false;
static uint32_t bk_process_time = 0;
// Depth of walks in progress: a callback may run a modal loop that walks the list again, and only the
// outermost walk may free nodes the outer ones still point into.
static int bk_walk_depth = 0;

static int pause_key = -1;
static PauseWinFunc pause_win_func = default_pause_window;
static int screendump_key = -1;
static ScreenDumpFunc screendump_func = default_screendump;
static FocusFunc focus_func = nullptr;
static IdleFunc idle_func = idleImpl;

unsigned int VXW95_repeat_delay = 500;
unsigned int VXW95_repeat_rate = 80;
KeyRepeatStamp VXW95_key_time_stamps[KEY_STAMP_COUNT];
int VXW95_keys_held = 0;

int VXW_input_init(int ignored)
{
    (void)ignored;

    if (!dxinput_init()) {
        return -1;
    }
    if (VXW_kb_set() == -1) {
        dxinput_exit();
        return -1;
    }
    if (VXW_mouse_init() == -1) {
        VXW_kb_restore();
        dxinput_exit();
        return -1;
    }

    kb_build_key_map();
    VXW95_clear_time_stamps();
    flush_input_buffer();
    input_mx = -1;
    input_my = -1;

    pause_win_func = default_pause_window;
    screendump_func = default_screendump;
    idle_func = idleImpl;
    bk_disabled = false;
    game_paused = false;
    pause_key = KEY_CODE_ALT_P;
    screendump_key = KEY_CODE_ALT_C;

    input_free_bk_list();
    return 0;
}

void VXW_input_exit()
{
    VXW_mouse_exit();
    VXW_kb_restore();
    dxinput_exit();
    input_free_bk_list();
}

int VXW95_input_init()
{
    return 0;
}

void VXW95_input_exit()
{
}

void input_free_bk_list()
{
    while (bk_list != nullptr) {
        BackgroundProcess* next = bk_list->next;
        mem_free(bk_list);
        bk_list = next;
    }
}

void flush_all_input()
{
    // What the player has given so far is stamped now at the latest, however long the screen took to end.
    dxinput_take_in();
    // The press this screen ended on is the latest given of those it read; what it did not read goes to the next
    // screen, but for that press's quick repeat. Keys and buttons held now stay silent until let go (Shift, Ctrl
    // and Alt stay down).
    press_hand_over();
    kb_drop_presses();
    mouse_clear_button_events();
    flush_input_buffer();
}

InputCode get_input()
{
    VXW95_process_message();

    if (!VXW95_isActive) {
        VXW95_lost_focus();
    }

    process_bk();

    if (input_get != -1) {
        InputEvent* event = &input_buffer[input_get];
        input_mx = event->x;
        input_my = event->y;
        int code = event->code;

        input_get = (input_get + 1) % INPUT_BUFFER_SIZE;
        if (input_get == input_put) {
            input_get = -1;
            input_put = 0;
        }

        if (code != -1) {
            return VXW_check_menu_bars(code);
        }
    }

    int buttons = mouse_get_buttons();
    if ((buttons & (MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_RIGHT_BUTTON_DOWN | MOUSE_EVENT_LEFT_BUTTON_UP
                    | MOUSE_EVENT_RIGHT_BUTTON_UP))
        != 0) {
        mouse_get_position(&input_mx, &input_my);
        return INPUT_MOUSE;
    }

    return VXW_check_menu_bars(-1);
}

bool input_press_waiting()
{
    VXW95_process_message();
    return kb_has_key() || press_button_waiting() || touch_has_gesture();
}

static void bk_walk()
{
    if (game_paused || bk_disabled) {
        return;
    }

    bk_process_time = get_time();

    bk_walk_depth++;
    BackgroundProcess** link = &bk_list;
    while (*link != nullptr) {
        BackgroundProcess* node = *link;
        if ((node->flags & 1) != 0) {
            if (bk_walk_depth == 1) {
                *link = node->next;
                mem_free(node);
            } else {
                link = &node->next;
            }
            continue;
        }
        node->func();
        link = &node->next;
    }
    bk_walk_depth--;
}

// A button pressed or let go in this read (not one held on).
static bool mouse_button_changed()
{
    int buttons = mouse_get_buttons();
    return (buttons & (MOUSE_EVENT_LEFT_BUTTON_UP | MOUSE_EVENT_RIGHT_BUTTON_UP)) != 0
        || (buttons & (MOUSE_EVENT_LEFT_BUTTON_DOWN | MOUSE_EVENT_LEFT_BUTTON_REPEAT))
        == MOUSE_EVENT_LEFT_BUTTON_DOWN
        || (buttons & (MOUSE_EVENT_RIGHT_BUTTON_DOWN | MOUSE_EVENT_RIGHT_BUTTON_REPEAT))
        == MOUSE_EVENT_RIGHT_BUTTON_DOWN;
}

// The playback step, the mouse read and at most one code into the queue, a button's before a key's. While a
// click on a button is in progress, keys wait for its end: the click began first, and should it end the screen,
// keys given with it or during it are the next screen's, and the click stays the press the screen ended on.
// A press or release no button took waits for no key either: get_input hands a key over in its place, and the
// click, read in this pass only, would be lost (a key held repeating would eat a click on the map).
static void input_gather()
{
    if (vcr_update() != 3) {
        mouse_info();
    }

    int code = win_check_all_buttons();
    if (code == -1 && !win_button_held() && !mouse_button_changed()) {
        code = kb_getch();
    }
    if (code != -1) {
        VXW_add_input_buffer(code);
    }
}

void process_bk()
{
    // What the mouse shows in these reads is the screen's.
    press_screen_reads(true);
    bk_walk();
    input_gather();
    press_screen_reads(false);
}

void VXW_do_bk_process()
{
    bk_walk();
}

static void run_pause()
{
    game_paused = true;
    int win = pause_win_func();

    // A frame loop of its own, so the pause window reaches the screen and the wait does not spin.
    FpsLimiter limiter(60);
    for (;;) {
        limiter.mark();
        int code = get_input();
        if (code == KEY_CODE_ESCAPE) {
            break;
        }
        renderPresent();
        limiter.throttle();
    }

    game_paused = false;
    win_delete(win);
    // The key that ended the pause, and its quick repeat, stay with it.
    flush_all_input();
}

void VXW_add_input_buffer(int code)
{
    if (code == -1) {
        return;
    }

    if (code == pause_key) {
        if (!game_paused) {
            run_pause();
        }
        return;
    }

    if (code == screendump_key) {
        dump_screen();
        return;
    }

    if (input_put == input_get) {
        return;
    }

    InputEvent* event = &input_buffer[input_put];
    event->code = code;
    mouse_get_position(&event->x, &event->y);

    if (input_get == -1) {
        input_get = input_put;
    }
    input_put = (input_put + 1) % INPUT_BUFFER_SIZE;
}

void flush_input_buffer()
{
    input_get = -1;
    input_put = 0;
}

void get_input_position(int* x, int* y)
{
    *x = input_mx;
    *y = input_my;
}

void VXW95_clear_time_stamps()
{
    for (int i = 0; i < KEY_STAMP_COUNT; i++) {
        VXW95_key_time_stamps[i].tick = 0xFFFFFFFF;
        VXW95_key_time_stamps[i].count = 0;
    }
    VXW95_keys_held = 0;
}

void VXW95_lost_focus()
{
    if (focus_func != nullptr) {
        focus_func(0);
    }

    while (!VXW95_isActive) {
        VXW95_process_message();
        if (VXW95_isActive) {
            break;
        }
        if (idle_func != nullptr) {
            idle_func();
        }
    }

    if (focus_func != nullptr) {
        focus_func(1);
    }
}

void beginTextInput()
{
    dxinput_platform()->text_input(true);
}

void endTextInput()
{
    dxinput_platform()->text_input(false);
}

bool add_bk_process(BackgroundProcessFunc func)
{
    // A function has one node at most: an active one refuses, a marked one is taken back.
    for (BackgroundProcess* node = bk_list; node != nullptr; node = node->next) {
        if (node->func == func) {
            if ((node->flags & 1) == 0) {
                return false;
            }
            node->flags &= ~1u;
            return true;
        }
    }

    BackgroundProcess* node = static_cast<BackgroundProcess*>(mem_malloc(sizeof(*node)));
    if (node == nullptr) {
        return false;
    }
    node->flags = 0;
    node->func = func;
    node->next = bk_list;
    bk_list = node;
    return true;
}

bool bk_process_active(BackgroundProcessFunc func)
{
    for (BackgroundProcess* node = bk_list; node != nullptr; node = node->next) {
        if (node->func == func && (node->flags & 1) == 0) {
            return true;
        }
    }
    return false;
}

void remove_bk_process(BackgroundProcessFunc func)
{
    // A node already marked is gone.
    for (BackgroundProcess* node = bk_list; node != nullptr; node = node->next) {
        if (node->func == func && (node->flags & 1) == 0) {
            node->flags |= 1;
            return;
        }
    }
}

void enable_bk()
{
    bk_disabled = false;
}

void disable_bk()
{
    bk_disabled = true;
}

uint32_t get_bk_time()
{
    return bk_process_time;
}

void register_pause(int key, PauseWinFunc func)
{
    pause_key = key;
    pause_win_func = func != nullptr ? func : default_pause_window;
}

void register_screendump(int key, ScreenDumpFunc func)
{
    screendump_key = key;
    screendump_func = func != nullptr ? func : default_screendump;
}

ScreenDumpFunc input_screendump_func()
{
    return screendump_func;
}

uint32_t get_time()
{
    return platform_ticks();
}

uint32_t elapsed_time(uint32_t start)
{
    return elapsed_tocks(get_time(), start);
}

uint32_t elapsed_tocks(uint32_t end, uint32_t start)
{
    if (end < start) {
        return 0x7FFFFFFF;
    }
    return end - start;
}

void block_for_tocks(uint32_t ms)
{
    uint32_t start = get_time();
    for (uint32_t elapsed = elapsed_time(start); elapsed < ms; elapsed = elapsed_time(start)) {
        platform_delay(ms - elapsed);
    }
}

void pause_for_tocks(uint32_t ms)
{
    uint32_t start = get_time();
    press_screen_reads(true);
    while (elapsed_time(start) < ms) {
        bk_walk();
        input_gather();
    }
    press_screen_reads(false);
}

void set_repeat_rate(unsigned int rate)
{
    VXW95_repeat_rate = rate;
}

unsigned int get_repeat_rate()
{
    return VXW95_repeat_rate;
}

void set_repeat_delay(unsigned int delay)
{
    VXW95_repeat_delay = delay;
}

unsigned int get_repeat_delay()
{
    return VXW95_repeat_delay;
}

void set_focus_func(FocusFunc func)
{
    focus_func = func;
}

FocusFunc get_focus_func()
{
    return focus_func;
}

void set_idle_func(IdleFunc func)
{
    idle_func = func;
}

IdleFunc get_idle_func()
{
    return idle_func;
}

void idleImpl()
{
    platform_delay(125);
}

void input_quit()
{
    platform_exit(0);
}

} // namespace drovane
