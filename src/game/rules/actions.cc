// Actions of critters carried out as animations.
#include "game/rules/actions.h"

#include "game/rules/combat.h"
#include "plib/vxw/input.h"

namespace drovane {

// pending: walks up to the item and picks it up.
int action_get_an_object(Object* /*critter*/, Object* /*item*/)
{
    return -1;
}

// pending: walks up to the critter and starts the dialogue.
int action_talk_to(Object* /*critter*/, Object* /*target*/)
{
    return -1;
}

// pending: walks up to the container or body and opens the loot screen.
int action_loot_container(Object* /*critter*/, Object* /*container*/)
{
    return -1;
}

// pending: walks up to the object and uses it (doors, scenery).
int action_use_an_object(Object* /*critter*/, Object* /*object*/)
{
    return -1;
}

// pending: walks up to the target and uses the item on it.
int action_use_an_item_on_object(Object* /*critter*/, Object* /*target*/, Object* /*item*/)
{
    return -1;
}

// pending: walks up to the target and uses the skill on it.
int action_use_skill_on(Object* /*critter*/, Object* /*target*/, int /*skill*/)
{
    return -1;
}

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

// Ends the stand-in attack animation on the next background pass, as an animation would.
static void finish_attack_animation()
{
    remove_bk_process(finish_attack_animation);
    combat_anim_finished();
}

// pending: registers the attack's animations, which count in the combat loop and apply the results when
// the last one ends. Until then the attack counts as one animation that ends on the next frame.
int action_attack(Attack* /*attack*/)
{
    combat_anim_begin();
    add_bk_process(finish_attack_animation);
    return 0;
}

// pending: the player's skill use, with its cursor and target.
int action_skill_use(int /*skill*/)
{
    return -1;
}

// pending: deals the damage to the critter on the tile, through its hit sequence when animated.
int action_dmg(int /*tile*/, int /*elevation*/, int /*minDamage*/, int /*maxDamage*/, int /*damageType*/,
    bool /*animated*/, bool /*exact*/)
{
    return 0;
}

} // namespace drovane
