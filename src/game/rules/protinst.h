// Behaviour of object instances: using, picking up, doors and locks.
#pragma once

namespace drovane {

// Frees every jammed lock of the map.
void obj_unjam_all_locks();

struct Object;

// The locked bit of an item's or a door's flags; false for null and other objects.
bool obj_is_locked(Object* object);
// Opens or closes a door for the user; 0 or -1.
int obj_use_door(Object* user, Object* door, int flags);

// Test seam until doors and locks land: the pending bodies above report to these (null members, or a
// null table, keep the pending answers). Tests set it and reset it to null.
struct ProtinstTestHooks {
    void (*unjam_all_locks)();
    int (*use_door)(Object* user, Object* door, int flags);
};
void protinst_set_test_hooks(const ProtinstTestHooks* hooks);

} // namespace drovane
