// Managed windows of the script library: the program-wide start and end of the window system.
#pragma once

namespace drovane {

// Starts the window system in the mode of the mode table row (0 to 11; the game uses 1, 640 by 480);
// returns only on success. A failure shows its text in the error box and ends the program with 1.
void initWindow(int mode_index, int flags);
// The result of win_exit (nothing); the database goes down with it.
int windowClose();
int windowGetXres();
int windowGetYres();

// The text initWindow shows for a win_init result (empty for 0 and 8).
void windowInitErrorText(int result, int xres, int yres, char* out, int size);

// Test seam: what ends the process when the window system cannot start; null restores exit().
using WindowExitFunc = void (*)(int status);
void windowSetExitFunc(WindowExitFunc func);

} // namespace drovane
