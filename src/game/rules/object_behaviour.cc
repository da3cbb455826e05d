// What object instances do: their scripts, use, pick-up, examining.
#include "game/rules/object_behaviour.h"

namespace drovane {

// Weak until the behaviour module lands, so tests can stand in for it.
// pending: creates a script of the prototype's script type and index and binds it to the object.
int obj_new_sid(Object* /*object*/, int* sid)
{
    if (sid != nullptr) {
        *sid = -1;
    }
    return -1;
}

} // namespace drovane
