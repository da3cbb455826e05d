// Perks: the player's and critters' special abilities by rank.
#pragma once

namespace drovane {

// The player's rank in a perk (0 to 63); 0 for none.
int perk_level(int perk);

} // namespace drovane
