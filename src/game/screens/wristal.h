// The wrist computer.
#pragma once

namespace drovane {

struct DB_FILE;

// The wrist computer keeps no state between visits: nothing to start; 0.
int wrx_init();

// Saved-game section of the wrist computer: it holds no bytes; 0.
int save_wristal(DB_FILE* stream);
int load_wristal(DB_FILE* stream);

// Opens the wrist computer on a page (0 status, 1 rest); 0 or -1.
int wristal(int page);

} // namespace drovane
