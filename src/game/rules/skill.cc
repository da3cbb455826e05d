// Skills (still to come).
#include "game/rules/skill.h"

#include "game/rules/critter.h"

namespace drovane {

void skill_set_defaults(CritterProtoData* data)
{
    for (int i = 0; i < SKILL_COUNT; i++)
        data->skills[i] = 0;
}

// pending: clears the tagged skills and the use stamps.
void skill_reset()
{
}

} // namespace drovane
