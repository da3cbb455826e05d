// The elevator panel.
#pragma once

namespace drovane {

// Shows the panel of a kind (0 to 11) with *map and *elevation the car's place; on a floor chosen, 0 with
// *map, *elevation and *tile set to its destination; on Escape, 0 with all three unchanged; -1 for another
// kind or when its art or window is missing.
int elevator_select(int kind, int* map, int* elevation, int* tile);

} // namespace drovane
