// The window system's debug window: a draggable, always-on-top window that shows diagnostic text.
#pragma once

namespace drovane {

// Appends the text, opening the window first when needed. 0, or -1 when the system is down or the
// window cannot be made (nothing is written then).
int win_debug(const char* text);
// Closes the window; the next text opens a fresh one.
void win_debug_delete();
// The debug window's identifier, -1 when it is not open.
int win_debug_window();
// Forgets the window without deleting it: the window system is starting or has gone.
void VXW_debug_win_forget();

} // namespace drovane
