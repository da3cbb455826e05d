// The animations of violence: attacks, explosions at a tile and damage dealt by scripts.
#include "game/rules/actions.h"

namespace drovane {

bool action_in_explode = false;

static ActionExplodeFunc explode_hook = nullptr;

void action_set_explode_hook(ActionExplodeFunc func)
{
    explode_hook = func;
}

// pending: damages everything around the tile and plays the explosion when animated.
int action_explode(int tile, int elevation, int minDamage, int maxDamage, Object* source, bool animated)
{
    if (explode_hook != nullptr)
        return explode_hook(tile, elevation, minDamage, maxDamage, source, animated);
    return 0;
}

} // namespace drovane
