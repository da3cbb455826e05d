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

static const CombatTestHooks* test_hooks = nullptr;

void combat_set_test_hooks(const CombatTestHooks* hooks)
{
    test_hooks = hooks;
}

// pending: removes the critter from the combat list and its turn order.
void combat_delete_critter(Object* critter)
{
    if (test_hooks != nullptr && test_hooks->delete_critter != nullptr)
        test_hooks->delete_critter(critter);
}

// pending: the critter of the current turn from the combat list.
Object* combat_whose_turn()
{
    return nullptr;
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
void combat_anim_begin()
{
    if (test_hooks != nullptr && test_hooks->anim_begin != nullptr)
        test_hooks->anim_begin();
}

// pending: counts one down; at zero prints the attack's messages and applies its damage.
void combat_anim_finished()
{
    if (test_hooks != nullptr && test_hooks->anim_finished != nullptr)
        test_hooks->anim_finished();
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

// pending: walks the straight line between the tiles counting critters and stopping at other blockers.
int combat_is_shot_blocked(Object* /*mover*/, int /*from*/, int /*to*/, Object* /*target*/, int* count)
{
    if (count != nullptr)
        *count = 0;
    return 0;
}

} // namespace drovane
