// Actions of critters carried out as animations.
#include "game/rules/actions.h"

#include <cstdlib>

#include "game/world/object.h"

namespace drovane {

bool is_hit_from_front(Object* attacker, Object* defender)
{
    int turn = std::abs(attacker->rotation - defender->rotation);
    return turn == 2 || turn == 3 || turn == 4;
}

// pending: damages everything around the tile and plays the explosion when animated.
int action_explode(int /*tile*/, int /*elevation*/, int /*minDamage*/, int /*maxDamage*/,
    Object* /*source*/, bool /*animated*/)
{
    return 0;
}

} // namespace drovane
