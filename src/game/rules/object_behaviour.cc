// What object instances do: their scripts, use, pick-up, examining.
#include "game/rules/object_behaviour.h"

namespace drovane {

static ObjNewSidFunc new_sid_hook = nullptr;

void obj_set_new_sid_hook(ObjNewSidFunc func)
{
    new_sid_hook = func;
}

// pending: creates a script of the prototype's script type and index and binds it to the object.
int obj_new_sid(Object* object, int* sid)
{
    if (new_sid_hook != nullptr)
        return new_sid_hook(object, sid);
    if (sid != nullptr) {
        *sid = -1;
    }
    return -1;
}

} // namespace drovane
