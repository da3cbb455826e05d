// Keyboard: key state, lock keys, the key buffer and the English US character table.
#include "plib/vxw/kb.h"

#include <SDL.h>

#include <cstring>

#include "plib/vxw/dxinput.h"
#include "plib/vxw/input.h"
#include "plib/vxw/input_local.h"
#include "plib/vxw/press.h"

namespace drovane {

int32_t VXW95_key_map[512];
uint8_t keys[256];

struct KeyEntry {
    uint8_t key;
    uint16_t modifiers;
    uint32_t press; // the record of a press the player gave, 0 a repeat or a test's key
};

enum {
    MOD_CAPS = 0x001,
    MOD_NUM = 0x002,
    MOD_SCROLL = 0x004,
    MOD_LSHIFT = 0x008,
    MOD_RSHIFT = 0x010,
    MOD_LALT = 0x020,
    MOD_RALT = 0x040,
    MOD_LCTRL = 0x080,
    MOD_RCTRL = 0x100,
};

enum { COL_NORMAL, COL_SHIFT, COL_LALT, COL_RALT, COL_CTRL, COL_COUNT };

constexpr int KB_BUFFER_SIZE = 64;

static int16_t ascii_table[256][COL_COUNT];
static KeyEntry kb_buffer[KB_BUFFER_SIZE];
static int kb_put = 0;
static int kb_get = 0;
static uint8_t keynumpress = 0;
static uint8_t kb_lock_flags = 0;
static int kb_layout = 0;
static int (*kb_scan_to_ascii)() = kb_next_ascii_English_US;
static bool kb_installed = false;
static bool kb_disabled = false;
static bool kb_numpad_disabled = false;
static bool kb_numlock_disabled = false;
static uint32_t kb_idle_start_time = 0;

void kb_build_key_map()
{
    for (int i = 0; i < 512; i++) {
        VXW95_key_map[i] = 0;
    }

    static const int identity_ranges[][2] = {
        { 4, 49 },
        { 51, 69 },
        { 71, 71 },
        { 73, 74 },
        { 76, 98 },
        { 157, 157 },
        { 220, 220 },
        { 224, 226 },
        { 228, 230 },
    };
    for (const auto& range : identity_ranges) {
        for (int sc = range[0]; sc <= range[1]; sc++) {
            VXW95_key_map[sc] = sc;
        }
    }

    static const int ignored[] = { 101, 103, 104, 105, 106, 120, 133, 227, 231 };
    for (int sc : ignored) {
        VXW95_key_map[sc] = -1;
    }

    // The character table keeps Page Up and the keypad decimal on rows 157 and 220; the platform's own
    // scan codes for those keys would otherwise reach key number 0 and give no code at all.
    VXW95_key_map[SDL_SCANCODE_PAGEUP] = KEY_NUM_PAGE_UP;
    VXW95_key_map[SDL_SCANCODE_KP_PERIOD] = KEY_NUM_KP_DECIMAL;
}

// The presses in the buffer leave the log with it.
static void kb_forget_buffer()
{
    for (int at = kb_get; at != kb_put; at = (at + 1) & (KB_BUFFER_SIZE - 1)) {
        press_forget(kb_buffer[at].press);
    }
    kb_put = 0;
    kb_get = 0;
}

static void kb_reset_state()
{
    kb_forget_buffer();
    keynumpress = 0;
    memset(keys, 0, sizeof(keys));
}

static int kb_press_modifiers();
static void kb_drop_silent_repeats();

// How the press log reaches the keyboard while it runs.
static const PressKeyboard kb_hooks = {
    kb_press_modifiers,
    kb_drop_silent_repeats,
};

int VXW_kb_set()
{
    if (kb_installed) {
        return -1;
    }
    kb_installed = true;

    kb_reset_state();
    dxinput_flush_keyboard_buffer();
    VXW95_clear_time_stamps();

    uint32_t mod = dxinput_platform()->mod_state();
    kb_lock_flags = 0;
    if ((mod & KMOD_CAPS) != 0) {
        kb_lock_flags |= KB_LOCK_CAPS;
    }
    if ((mod & KMOD_NUM) != 0) {
        kb_lock_flags |= KB_LOCK_NUM;
    }

    kb_layout = 0;
    kb_scan_to_ascii = kb_next_ascii_English_US;
    kb_map_ascii_English_US();
    kb_idle_start_time = get_time();
    press_set_keyboard(&kb_hooks);
    return 0;
}

void VXW_kb_restore()
{
    kb_installed = false;
    press_set_keyboard(nullptr);
}

static bool key_is_down(int key)
{
    return keys[key] != 0;
}

void kb_simulate_key(KeyboardData* data)
{
    int key = data->key;
    // Key numbers index the 256-entry state; anything else cannot come from a real key.
    if (key < 0 || key > 255) {
        press_forget(data->press);
        return;
    }

    if (const PressRecorder* recorder = press_recorder()) {
        recorder->key(key, data->down == 1, press_given_at(data->press));
    }

    kb_idle_start_time = get_bk_time();

    if (data->down != 1) {
        if (keys[key] != 0) {
            keynumpress--;
            keys[key] = 0;
        }
        return;
    }

    if (keys[key] == 0) {
        keys[key] = 1;
        keynumpress++;
    } else {
        keys[key] = 2;
    }

    if (!key_is_down(KEY_NUM_LCTRL) && !key_is_down(KEY_NUM_RCTRL)) {
        switch (key) {
        case KEY_NUM_CAPS_LOCK:
            kb_lock_flags ^= KB_LOCK_CAPS;
            break;
        case KEY_NUM_NUM_LOCK:
            kb_lock_flags ^= KB_LOCK_NUM;
            break;
        case KEY_NUM_SCROLL_LOCK:
            kb_lock_flags ^= KB_LOCK_SCROLL;
            break;
        }
    }

    uint16_t modifiers = 0;
    if ((kb_lock_flags & KB_LOCK_CAPS) != 0) {
        modifiers |= MOD_CAPS;
    }
    if ((kb_lock_flags & KB_LOCK_NUM) != 0 && !kb_numlock_disabled) {
        modifiers |= MOD_NUM;
    }
    if ((kb_lock_flags & KB_LOCK_SCROLL) != 0) {
        modifiers |= MOD_SCROLL;
    }
    if (key_is_down(KEY_NUM_LSHIFT)) {
        modifiers |= MOD_LSHIFT;
    }
    if (key_is_down(KEY_NUM_RSHIFT)) {
        modifiers |= MOD_RSHIFT;
    }
    if (key_is_down(KEY_NUM_LALT)) {
        modifiers |= MOD_LALT;
    }
    if (key_is_down(KEY_NUM_RALT)) {
        modifiers |= MOD_RALT;
    }
    if (key_is_down(KEY_NUM_LCTRL)) {
        modifiers |= MOD_LCTRL;
    }
    if (key_is_down(KEY_NUM_RCTRL)) {
        modifiers |= MOD_RCTRL;
    }

    int next = (kb_put + 1) & (KB_BUFFER_SIZE - 1);
    if (next == kb_get) {
        press_forget(data->press);
        return;
    }
    kb_buffer[kb_put].key = static_cast<uint8_t>(key);
    kb_buffer[kb_put].modifiers = modifiers;
    kb_buffer[kb_put].press = data->press;
    kb_put = next;
}

bool kb_is_modifier_or_lock(int key)
{
    return (key >= KEY_NUM_LCTRL && key <= KEY_NUM_LCTRL + 7) || key == KEY_NUM_CAPS_LOCK || key == KEY_NUM_NUM_LOCK
        || key == KEY_NUM_SCROLL_LOCK;
}

bool kb_key_is_press(int key)
{
    if (key <= 0 || key > 255 || kb_is_modifier_or_lock(key)) {
        return false;
    }
    for (int col = 0; col < COL_COUNT; col++) {
        if (ascii_table[key][col] != -1) {
            return true;
        }
    }
    return false;
}

bool kb_has_key()
{
    return kb_installed && kb_get != kb_put;
}

int kb_getch()
{
    if (!kb_installed) {
        return -1;
    }
    return kb_scan_to_ascii();
}

void kb_reset()
{
    if (kb_installed) {
        kb_reset_state();
    }
    dxinput_flush_keyboard_buffer();
    VXW95_clear_time_stamps();
}

// The platform's key state counts what its queue holds and the keyboard forgot. It is read by scan code, as the
// key events name keys: its modifier state names a modifier by the symbol the layout gives the key (a Shift put on
// Caps Lock, or the two Shifts swapped), and a key held by that name would wait for a release that comes under
// another. A recording takes a modifier whose change the keyboard missed, so its replay holds the same keys; a
// queued change read later records again as it comes.
static void kb_hold_modifiers()
{
    static const struct {
        int key;
        int scancode;
    } modifiers[] = {
        { KEY_NUM_LSHIFT, SDL_SCANCODE_LSHIFT }, { KEY_NUM_RSHIFT, SDL_SCANCODE_RSHIFT },
        { KEY_NUM_LCTRL, SDL_SCANCODE_LCTRL },   { KEY_NUM_RCTRL, SDL_SCANCODE_RCTRL },
        { KEY_NUM_LALT, SDL_SCANCODE_LALT },     { KEY_NUM_RALT, SDL_SCANCODE_RALT },
    };
    const PressRecorder* recorder = press_recorder();
    bool replay = press_replaying() && recorder != nullptr;
    for (const auto& modifier : modifiers) {
        bool down = replay ? recorder->key_down(modifier.key) : dxinput_platform()->key_held(modifier.scancode);
        if (!replay && recorder != nullptr && down != recorder->key_down(modifier.key)) {
            recorder->key(modifier.key, down, 0);
        }
        if (down) {
            keys[modifier.key] = 1;
            keynumpress++;
        }
    }
}

void kb_clear()
{
    kb_reset();
    if (kb_installed && !kb_disabled) {
        kb_hold_modifiers();
    }
}

void kb_drop_presses()
{
    if (kb_installed) {
        keynumpress = 0;
        memset(keys, 0, sizeof(keys));
        // Keys taken in but not read yet go on to the next screen, as their records do; Shift, Ctrl, Alt and the
        // lock keys give no code: their state stands for them.
        int kept = kb_get;
        for (int at = kb_get; at != kb_put; at = (at + 1) & (KB_BUFFER_SIZE - 1)) {
            const KeyEntry& entry = kb_buffer[at];
            if (kb_is_modifier_or_lock(entry.key)) {
                press_forget(entry.press);
                continue;
            }
            kb_buffer[kept] = entry;
            kept = (kept + 1) & (KB_BUFFER_SIZE - 1);
        }
        kb_put = kept;
    }
    VXW95_clear_time_stamps();
    if (kb_installed && !kb_disabled) {
        kb_hold_modifiers();
    }
}

// A key that gives a code and no record of a press the player gave: the platform's or the pump's repeat (a replay
// gives the recorded repeat no record either).
static bool kb_entry_is_repeat(const KeyEntry& entry)
{
    return entry.press == 0 && kb_key_is_press(entry.key);
}

// A screen opened (press_silence_keys_held): a repeat waiting here belongs to the screen beneath, unless its key's
// press waits before it, which makes it the new screen's.
static void kb_drop_silent_repeats()
{
    if (!kb_installed) {
        return;
    }
    bool press_waits[256] = {};
    int kept = kb_get;
    for (int at = kb_get; at != kb_put; at = (at + 1) & (KB_BUFFER_SIZE - 1)) {
        const KeyEntry& entry = kb_buffer[at];
        if (!kb_entry_is_repeat(entry)) {
            press_waits[entry.key] = true;
        } else if (!press_waits[entry.key]) {
            continue;
        }
        kb_buffer[kept] = entry;
        kept = (kept + 1) & (KB_BUFFER_SIZE - 1);
    }
    kb_put = kept;
}

// Shift, Ctrl and Alt as the keys taken in so far hold them: a button pressed now carries them.
static int kb_press_modifiers()
{
    int modifiers = 0;
    if (keys[KEY_NUM_LSHIFT] != 0 || keys[KEY_NUM_RSHIFT] != 0) {
        modifiers |= PRESS_MOD_SHIFT;
    }
    if (keys[KEY_NUM_LCTRL] != 0 || keys[KEY_NUM_RCTRL] != 0) {
        modifiers |= PRESS_MOD_CTRL;
    }
    if (keys[KEY_NUM_LALT] != 0 || keys[KEY_NUM_RALT] != 0) {
        modifiers |= PRESS_MOD_ALT;
    }
    return modifiers;
}

void kb_wait()
{
    if (!kb_installed) {
        return;
    }
    kb_clear();
    while (keynumpress == 0) {
        VXW95_process_message();
    }
    kb_clear();
}

void kb_disable()
{
    kb_disabled = true;
}

void kb_enable()
{
    kb_disabled = false;
}

bool kb_is_disabled()
{
    return kb_disabled;
}

void kb_disable_numpad()
{
    kb_numpad_disabled = true;
}

void kb_enable_numpad()
{
    kb_numpad_disabled = false;
}

bool kb_numpad_is_disabled()
{
    return kb_numpad_disabled;
}

void kb_disable_numlock()
{
    kb_numlock_disabled = true;
}

void kb_enable_numlock()
{
    kb_numlock_disabled = false;
}

bool kb_numlock_is_disabled()
{
    return kb_numlock_disabled;
}

void kb_set_layout(int layout)
{
    if (layout != 0) {
        return;
    }
    kb_layout = 0;
    kb_scan_to_ascii = kb_next_ascii_English_US;
    kb_map_ascii_English_US();
}

int kb_get_layout()
{
    return kb_layout;
}

int kb_ascii_to_scan(int code)
{
    for (int key = 0; key < 256; key++) {
        for (int col = 0; col < COL_COUNT; col++) {
            if (ascii_table[key][col] == code) {
                return key;
            }
        }
    }
    return -1;
}

uint32_t kb_elapsed_time()
{
    return elapsed_time(kb_idle_start_time);
}

void kb_reset_elapsed_time()
{
    kb_idle_start_time = get_time();
}

int kb_get_lock_flags()
{
    return kb_lock_flags;
}

static void invert_shift(uint16_t* modifiers)
{
    if ((*modifiers & (MOD_LSHIFT | MOD_RSHIFT)) != 0) {
        *modifiers &= ~(MOD_LSHIFT | MOD_RSHIFT);
    } else {
        *modifiers |= MOD_LSHIFT;
    }
}

int kb_next_ascii_English_US()
{
    KeyEntry entry;
    do {
        if (kb_get == kb_put) {
            return -1;
        }
        entry = kb_buffer[kb_get];
        kb_get = (kb_get + 1) & (KB_BUFFER_SIZE - 1);
    } while (entry.press != 0 && !press_take(entry.press));

    int key = entry.key;
    uint16_t modifiers = entry.modifiers;

    if ((modifiers & MOD_CAPS) != 0 && key >= 4 && key <= 29) {
        invert_shift(&modifiers);
    }

    if (key >= 84 && key <= 98) {
        if (kb_numpad_disabled) {
            return -1;
        }
        if (key >= 89 && (modifiers & MOD_NUM) != 0 && (modifiers & (MOD_LALT | MOD_RALT)) == 0) {
            invert_shift(&modifiers);
        }
    }

    int col;
    if ((modifiers & (MOD_LCTRL | MOD_RCTRL)) != 0) {
        col = COL_CTRL;
    } else if ((modifiers & MOD_RALT) != 0) {
        col = COL_RALT;
    } else if ((modifiers & MOD_LALT) != 0) {
        col = COL_LALT;
    } else if ((modifiers & (MOD_LSHIFT | MOD_RSHIFT)) != 0) {
        col = COL_SHIFT;
    } else {
        col = COL_NORMAL;
    }
    return ascii_table[key][col];
}

static void set_row(int key, int normal, int shift, int lalt, int ralt, int ctrl)
{
    ascii_table[key][COL_NORMAL] = static_cast<int16_t>(normal);
    ascii_table[key][COL_SHIFT] = static_cast<int16_t>(shift);
    ascii_table[key][COL_LALT] = static_cast<int16_t>(lalt);
    ascii_table[key][COL_RALT] = static_cast<int16_t>(ralt);
    ascii_table[key][COL_CTRL] = static_cast<int16_t>(ctrl);
}

void kb_map_ascii_English_US()
{
    for (int key = 0; key < 256; key++) {
        set_row(key, -1, -1, -1, -1, -1);
    }

    // Alt codes of the letters A to Z: 256 plus the classic PC scan code.
    static const int letter_alt[26] = { 286, 304, 302, 288, 274, 289, 290, 291, 279, 292, 293, 294, 306,
                                        305, 280, 281, 272, 275, 287, 276, 278, 303, 273, 301, 277, 300 };
    for (int i = 0; i < 26; i++) {
        set_row(4 + i, 'a' + i, 'A' + i, letter_alt[i], letter_alt[i], 1 + i);
    }

    static const int digit_shift[9] = { 33, 64, 35, 36, 37, 94, 38, 42, 40 };
    for (int i = 0; i < 9; i++) {
        set_row(30 + i, '1' + i, digit_shift[i], -1, -1, -1);
    }
    set_row(39, '0', 41, -1, -1, -1);

    set_row(40, 13, 13, 13, 13, 10);
    set_row(41, 27, 27, 27, 27, 27);
    set_row(42, 8, 8, 8, 8, 127);
    set_row(43, 9, 9, 9, 9, 9);
    set_row(44, 32, 32, 32, 32, 32);
    set_row(45, 45, 95, -1, -1, -1);
    set_row(46, 61, 43, -1, -1, -1);
    set_row(47, 91, 123, -1, -1, -1);
    set_row(48, 93, 125, -1, -1, -1);
    set_row(49, 92, 124, -1, -1, 192);
    set_row(51, 59, 58, -1, -1, -1);
    set_row(52, 39, 34, -1, -1, -1);
    set_row(53, 96, 126, -1, -1, -1);
    set_row(54, 44, 60, -1, -1, -1);
    set_row(55, 46, 62, -1, -1, -1);
    set_row(56, 47, 63, -1, -1, -1);

    for (int i = 0; i < 10; i++) {
        set_row(58 + i, 315 + i, 340 + i, 360 + i, 360 + i, 350 + i);
    }
    set_row(68, 389, 391, 395, 395, 393);
    set_row(69, 390, 392, 396, 396, 394);

    set_row(73, 338, 338, 418, 418, 402);
    set_row(74, 327, 327, 407, 407, 375);
    set_row(76, 339, 339, 419, 419, 403);
    set_row(77, 335, 335, 415, 415, 373);
    set_row(78, 337, 337, 417, 417, 374);
    set_row(79, 333, 333, 413, 413, 372);
    set_row(80, 331, 331, 411, 411, 371);
    set_row(81, 336, 336, 416, 416, 401);
    set_row(82, 328, 328, 408, 408, 397);

    set_row(84, 47, 47, -1, -1, 3);
    set_row(85, 42, 42, -1, -1, -1);
    set_row(86, 45, 45, -1, -1, -1);
    set_row(87, 43, 43, -1, -1, -1);
    set_row(88, 13, 13, -1, -1, -1);
    set_row(89, 335, 49, 415, 415, 373);
    set_row(90, 336, 50, 416, 416, 401);
    set_row(91, 337, 51, 417, 417, 374);
    set_row(92, 331, 52, 411, 411, 371);
    set_row(93, 332, 53, 9999, 9999, 399);
    set_row(94, 333, 54, 413, 413, 372);
    set_row(95, 327, 55, 407, 407, 375);
    set_row(96, 328, 56, 408, 408, 397);
    set_row(97, 329, 57, 409, 409, 388);
    set_row(98, 338, 48, 418, 418, 402);

    set_row(157, 329, 329, 409, 409, 388);
    set_row(220, 339, 46, -1, 419, 403);
}

} // namespace drovane
