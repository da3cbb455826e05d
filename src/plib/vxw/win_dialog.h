// The window system's modal dialogs: a message box, a one-line string input and a scrolling list.
// Each runs its own input loop and deletes its window before returning.
#pragma once

namespace drovane {

// Called with the list's items and the chosen index; the list stays open.
using ListSelectCallback = void (*)(char** items, int index);

// 0 once dismissed ("Done" or Escape); -1 when the system is down or the window cannot be made.
int win_msg(const char* text, int x, int y, int color);
// `buffer` holds the initial text, has room for max_length + 2 characters and receives the result.
// 0 when accepted, -1 when cancelled (the text typed so far stays) or the window cannot be made.
int win_get_str(char* buffer, int max_length, const char* prompt, int x, int y);
// The line editor on any window at (x, y); same buffer contract and results as win_get_str.
int win_input_str(int win, char* buffer, int max_length, int x, int y, int text_color, int background_color);
// The chosen index, or -1 when cancelled, the system is down or no window could be made.
int win_list_select(const char* title, char** items, int count, ListSelectCallback callback, int x, int y,
                    int color);
int win_list_select_at(const char* title, char** items, int count, ListSelectCallback callback, int x, int y,
                       int color, int start);

} // namespace drovane
