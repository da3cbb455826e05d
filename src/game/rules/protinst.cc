// Object instance behaviour; pending until it lands.
#include "game/rules/protinst.h"

#include "game/world/object.h"
#include "game/world/proto.h"

namespace drovane {

static const ProtinstTestHooks* test_hooks = nullptr;

void protinst_set_test_hooks(const ProtinstTestHooks* hooks)
{
    test_hooks = hooks;
}

// pending: clears the jammed flag of every locked door and container.
void obj_unjam_all_locks()
{
    if (test_hooks != nullptr && test_hooks->unjam_all_locks != nullptr)
        test_hooks->unjam_all_locks();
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
int obj_use_door(Object* user, Object* door, int flags)
{
    if (test_hooks != nullptr && test_hooks->use_door != nullptr)
        return test_hooks->use_door(user, door, flags);
    return -1;
}

} // namespace drovane
