// Actions of critters carried out as animations.
#include "game/rules/actions.h"

namespace drovane {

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

// pending: the player's skill use, with its cursor and target.
int action_skill_use(int /*skill*/)
{
    return -1;
}

} // namespace drovane
