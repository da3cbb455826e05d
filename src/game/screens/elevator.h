// The elevator panel.
#pragma once

namespace drovane {

// Shows the panel of a kind; with a choice, 0 and the map, elevation and tile chosen (starting from those
// given); -1 when closed or the kind has no panel.
int elevator_select(int kind, int* map, int* elevation, int* tile);

} // namespace drovane
