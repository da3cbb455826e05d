// Facing tests of the action sequences: whether one critter stands before another.
#include <cstdlib>

#include "game/rules/actions.h"
#include "game/world/object.h"

namespace drovane {

bool is_hit_from_front(Object* attacker, Object* defender)
{
    int turn = std::abs(attacker->rotation - defender->rotation);
    return turn == 2 || turn == 3 || turn == 4;
}

} // namespace drovane
