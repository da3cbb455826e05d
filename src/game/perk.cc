// Perks (still to come).
#include "game/perk.h"

namespace drovane {

// pending: the player's perk levels return to 0.
void perk_reset()
{
}

// pending: the name from "perk.msg".
char* perk_name(int perk)
{
    (void)perk;
    return nullptr;
}

// Weak until the perk module lands, so tests can stand in for it.
// pending: the player's rank in the perk from the perk table.
__attribute__((weak)) int perk_level(int /*perk*/)
{
    return 0;
}

} // namespace drovane
