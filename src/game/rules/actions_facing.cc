// Facing tests of the action sequences: whether one critter stands before another, or sees it.
#include <cstdlib>

#include "game/rules/actions.h"
#include "game/world/object.h"
#include "game/world/tile.h"

namespace drovane {

bool is_hit_from_front(Object* attacker, Object* defender)
{
    int turn = std::abs(attacker->rotation - defender->rotation);
    return turn == 2 || turn == 3 || turn == 4;
}

bool can_see(Object* watcher, Object* other)
{
    int turn = std::abs(watcher->rotation - tile_dir(watcher->tile, other->tile));
    return turn == 0 || turn == 1 || turn == 5;
}

} // namespace drovane
