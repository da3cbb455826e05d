// The message monitor of the interface bar: a ring of the last 100 lines, drawn in green at the bar's left.
#pragma once

namespace drovane {

constexpr int DISPLAY_LINES = 100;
constexpr int DISPLAY_LINE_SIZE = 80;

// Sets the monitor up on the interface window; 0, or -1 when memory or the bar art is missing.
int display_init();
// Empties the history; 0.
int display_reset();
void display_clear();
void display_exit();
// Adds a message, broken at blanks into the monitor's lines; the first line starts with a bullet. The text
// itself is never changed.
void display_print(const char* text);
void display_redraw();
// The two scroll buttons over the monitor.
void display_disable();
void display_enable();
void display_scroll_up(int button, int code);
void display_scroll_down(int button, int code);
// Mouse enter and exit of the scroll buttons: pointer shapes 2, 3 and back to 1.
void display_arrow_up(int button, int code);
void display_arrow_down(int button, int code);
void display_arrow_restore(int button, int code);

// What the monitor holds, for the screens that show it and for tests: the stored line of a ring slot
// (empty for a slot never written), the slot the next line goes into, the scroll position and the number
// of lines shown.
const char* display_line(int slot);
int display_start();
int display_current();
int display_visible_lines();

} // namespace drovane
