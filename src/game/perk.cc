// Perks: the player's and critters' special abilities by rank.
#include "game/perk.h"

namespace drovane {

// Weak until the perk module lands, so tests can stand in for it.
// pending: the player's rank in the perk from the perk table.
__attribute__((weak)) int perk_level(int /*perk*/)
{
    return 0;
}

} // namespace drovane
