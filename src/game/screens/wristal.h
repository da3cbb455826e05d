// The wrist computer.
#pragma once

namespace drovane {

// Opens the wrist computer on a page (0 status, 1 rest); 0 or -1.
int wristal(int page);

} // namespace drovane
