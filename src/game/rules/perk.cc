// Perks (still to come).
#include "game/rules/perk.h"

namespace drovane {

// pending: the player's perk levels return to 0.
void perk_reset()
{
}

// pending: the name from "perk.msg"; until then an empty name for every perk.
char* perk_name(int perk)
{
    static char unnamed[] = "";
    if (perk < 0 || perk >= PERK_COUNT)
        return nullptr;
    return unnamed;
}

static PerkLevelFunc level_hook = nullptr;

void perk_set_level_hook(PerkLevelFunc func)
{
    level_hook = func;
}

// pending: the player's rank in the perk from the perk table.
int perk_level(int perk)
{
    if (level_hook != nullptr)
        return level_hook(perk);
    return 0;
}

} // namespace drovane
