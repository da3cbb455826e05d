// Character editor.
#pragma once

namespace drovane {

// Unspent character points of the character screen.
extern int character_points;

void editor_reset();

} // namespace drovane
