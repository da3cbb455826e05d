// A one-line text entry field inside an existing window.
#pragma once

namespace drovane {

// The most characters a field takes, whatever the caller asks.
constexpr int TEXT_FIELD_MAX = 254;

// Lets the player type one line into the rectangle at (x, y) of the window, starting from text, until Enter
// or the accept code (0) or Escape or a quit request (-1). Codes 32 to 122 are typed; non-zero flags admit
// only file-name characters. text must hold max_length + 1 bytes (max_length at most TEXT_FIELD_MAX), or more
// when the start text is longer: such a text is kept whole (up to TEXT_FIELD_MAX) and takes no more characters
// until erased below max_length. Accepting writes the edited text back; a cancel leaves text as it was.
int get_input_str(int win, int accept, char* text, int max_length, int x, int y, int text_color, int fill_color,
                  int flags);

} // namespace drovane
