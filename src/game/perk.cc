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

} // namespace drovane
