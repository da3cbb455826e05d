// Inventory screens (still to come).
#include "game/inventry.h"

#include "game/object.h"

namespace drovane {

Object* inven_dude = nullptr;

// The player becomes the screens' owner again.
void inven_reset_dude()
{
    inven_dude = obj_dude;
}

} // namespace drovane
