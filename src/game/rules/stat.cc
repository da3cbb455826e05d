// Statistics of critters and of the player (still to come).
#include "game/rules/stat.h"

#include "game/rules/critter.h"

namespace drovane {

// pending: base plus bonus with trait, perk and situational terms, clamped to the statistic's limits.
int stat_level(Object* critter, int stat)
{
    (void)critter;
    (void)stat;
    return 0;
}

// pending: base values from the default column; for now every base and bonus is 0.
void stat_set_defaults(CritterProtoData* data)
{
    for (int i = 0; i < SAVEABLE_STAT_COUNT; i++) {
        data->baseStats[i] = 0;
        data->bonusStats[i] = 0;
    }
}

// pending: recomputes the derived base values from the primary statistics.
void stat_recalc_derived(Object* critter)
{
    (void)critter;
}

// pending: the five player statistics take their defaults.
void stat_pc_set_defaults()
{
}

// pending: the name from "stat.msg"; until then an empty name for every statistic.
char* stat_name(int stat)
{
    static char unnamed[] = "";
    if (stat < 0 || stat >= STAT_COUNT)
        return nullptr;
    return unnamed;
}

} // namespace drovane
