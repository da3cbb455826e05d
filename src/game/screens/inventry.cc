// Inventory screens (still to come).
#include "game/screens/inventry.h"

#include "game/world/object.h"

namespace drovane {

Object* inven_dude = nullptr;

// The player becomes the screens' owner again.
void inven_reset_dude()
{
    inven_dude = obj_dude;
}

// pending: the items module's own search; this one already walks nested containers.
Object* inven_find_id(Object* object, int id)
{
    if (object == nullptr) {
        return nullptr;
    }
    Inventory* inventory = &object->inventory;
    for (int i = 0; i < inventory->length; i++) {
        Object* item = inventory->items[i].item;
        if (item == nullptr) {
            continue;
        }
        if (item->id == id) {
            return item;
        }
        Object* found = inven_find_id(item, id);
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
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

// pending: the timer window; until then the setting it opens with.
int inven_set_timer(Object* /*explosive*/)
{
    return 60;
}

} // namespace drovane
