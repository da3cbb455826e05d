// The combat AI (still to come).
#include "game/rules/combat_ai.h"

namespace drovane {

// pending: flees, heals, chooses a target and attacks it until its action points run out.
Object* combat_ai(Object* /*critter*/, Object* /*target*/)
{
    return nullptr;
}

// pending: keeps a copy of the list for sorting targets by distance.
void combat_ai_begin(int /*count*/, Object** /*list*/)
{
}

// pending: frees the copy of the list.
void combat_ai_over()
{
}

// pending: drops the critter from the copy of the list.
void combatai_delete_critter(Object* /*critter*/)
{
}

// pending: a bystander joins when it was attacked or sees an enemy.
bool combatai_want_to_join(Object* /*critter*/)
{
    return false;
}

// pending: a combatant agrees to stop unless it is hostile and perceives the player.
bool combatai_want_to_stop(Object* /*critter*/)
{
    return true;
}

// pending: the attacker may become the critter's who-hit-it.
void combatai_check_retaliation(Object* /*critter*/, Object* /*attacker*/)
{
}

// pending: every critter that perceives the victim notices the attack.
void combatai_notify_onlookers(Object* /*victim*/)
{
}

// pending: a random other critter in the attacker's line of fire.
Object* combat_ai_random_target(Attack* /*attack*/)
{
    return nullptr;
}

} // namespace drovane
