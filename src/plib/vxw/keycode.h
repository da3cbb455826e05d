// The key codes that callers compare get_input results with, apart from the keyboard that makes them.
#pragma once

namespace drovane {

// Key codes that callers compare get_input results with.
enum KeyCode {
    KEY_CODE_CTRL_Q = 17,
    KEY_CODE_CTRL_X = 24,
    KEY_CODE_ESCAPE = 27,
    KEY_CODE_ALT_X = 301,
    KEY_CODE_F1 = 315,
    KEY_CODE_F10 = 324,
    KEY_CODE_F12 = 390,
    KEY_CODE_HOME = 327,
    KEY_CODE_UP = 328,
    KEY_CODE_PAGE_UP = 329,
    KEY_CODE_LEFT = 331,
    KEY_CODE_RIGHT = 333,
    KEY_CODE_END = 335,
    KEY_CODE_DOWN = 336,
    KEY_CODE_PAGE_DOWN = 337,
    KEY_CODE_ALT_P = 281,
    KEY_CODE_ALT_C = 302,
};

// Ctrl-Q, Ctrl-X and F10: the keys that ask to quit the game on the map and in most screens.
constexpr bool kb_is_quit_key(int code)
{
    return code == KEY_CODE_CTRL_Q || code == KEY_CODE_CTRL_X || code == KEY_CODE_F10;
}

} // namespace drovane
