// Inventory screens (still to come) and their state.
#include "game/screens/inventry.h"

#include "game/world/object.h"

namespace drovane {

Object* inven_dude = nullptr;
Object* i_rhand = nullptr;
Object* i_lhand = nullptr;
Object* i_worn = nullptr;

// The player becomes the screens' owner again.
void inven_reset_dude()
{
    inven_dude = obj_dude;
}

// pending: the loot screen.
int loot_container(Object* /*looter*/, Object* /*container*/)
{
    return 0;
}

// pending: the steal screen.
int inven_steal_container(Object* /*thief*/, Object* /*target*/)
{
    return 0;
}

} // namespace drovane
