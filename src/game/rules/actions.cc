// Actions of critters carried out as animations.
#include "game/rules/actions.h"

namespace drovane {

// pending: damages everything around the tile and plays the explosion when animated.
int action_explode(int /*tile*/, int /*elevation*/, int /*minDamage*/, int /*maxDamage*/,
    Object* /*source*/, bool /*animated*/)
{
    return 0;
}

} // namespace drovane
