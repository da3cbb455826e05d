// Actions of critters carried out as animations.
#include "game/rules/actions.h"

#include "game/rules/combat.h"
#include "plib/vxw/input.h"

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

// pending: walks there and plays the pick-up.
int action_get_an_object(Object* /*actor*/, Object* /*item*/)
{
    return -1;
}

// pending: walks there and plays the use.
int action_use_an_object(Object* /*actor*/, Object* /*target*/)
{
    return -1;
}

// pending: walks there and uses the item on the target.
int action_use_an_item_on_object(Object* /*actor*/, Object* /*target*/, Object* /*item*/)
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
