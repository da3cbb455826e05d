// The options menu, the preferences screen, the pause window and the brightness keys.
#pragma once

namespace drovane {

// Starts the options module (it builds the grey table); 0 or -1.
int init_options_menu();
// The options menu over the game; 0 or -1.
int do_options();
// The pause window over a greyed view; with the system flag, the platform's pause key opened it.
int PauseWindow(bool system);
// One brightness step up or down, written to the configuration at once.
void IncGamma();
void DecGamma();

} // namespace drovane
