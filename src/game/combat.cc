// Combat (still to come).
#include "game/combat.h"

#include "game/object.h"

namespace drovane {

// Results and damage taken go back to 0.
void combat_data_init(Object* critter)
{
    critter->data.critter.combat.results = 0;
    critter->data.critter.combat.damageLastTurn = 0;
}

} // namespace drovane
