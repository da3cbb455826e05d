// Combat (still to come).
#include "game/rules/combat.h"

#include "game/world/object.h"

namespace drovane {

// Results and damage taken go back to 0.
void combat_data_init(Object* critter)
{
    critter->data.critter.combat.results = 0;
    critter->data.critter.combat.damageLastTurn = 0;
}

int combat_state = 0;

// Weak until the combat loop lands, so tests can stand in for it.
// pending: removes the critter from the combat list and its turn order.
__attribute__((weak)) void combat_delete_critter(Object* critter)
{
    (void)critter;
}

int find_cid(int start, int cid, Object** list, int count)
{
    int index = start < 0 ? 0 : start;
    while (index < count && list[index]->cid != cid)
        index++;
    return index;
}

int combat_free_move = 0;

// pending: counts a running combat animation.
__attribute__((weak)) void combat_anim_begin()
{
}

// pending: counts one down; at zero prints the attack's messages and applies its damage.
__attribute__((weak)) void combat_anim_finished()
{
}

// pending: runs the turns of every critter until one side is left.
void combat(STRUCT_664980* /*attack*/)
{
}

// pending: the team remembered when the player was knocked out.
int combat_player_knocked_out_by()
{
    return -1;
}

} // namespace drovane
