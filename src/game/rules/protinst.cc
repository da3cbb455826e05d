// Object instance behaviour; pending until it lands.
#include "game/rules/protinst.h"

#include "game/world/object.h"
#include "game/world/proto.h"

namespace drovane {

// pending: clears the jammed flag of every locked door and container.
__attribute__((weak)) void obj_unjam_all_locks()
{
}

// pending: the locked bit 0x2000000 of an item's flags word or a scenery door's flags.
bool obj_is_locked(Object* object)
{
    if (object == nullptr)
        return false;
    switch (pid_type(object->pid)) {
    case 0:
        return (object->data.flags & 0x2000000) != 0;
    case 2:
        return (object->data.door.openFlags & 0x2000000) != 0;
    }
    return false;
}

// pending: offers the use to the door's script, then opens or closes it with its animation.
__attribute__((weak)) int obj_use_door(Object* /*user*/, Object* /*door*/, int /*flags*/)
{
    return -1;
}

} // namespace drovane
