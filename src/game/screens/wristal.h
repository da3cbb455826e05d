// The wrist computer.
#pragma once

namespace drovane {

// The wrist computer keeps no state between visits: nothing to start; 0.
int wrx_init();

// Opens the wrist computer on a page (0 status, 1 rest); 0 or -1.
int wristal(int page);

} // namespace drovane
