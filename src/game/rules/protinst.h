// Doors, containers and locks: their state bits, opening and closing them, and the door-state steps of
// their animation sequences.
#pragma once

namespace drovane {

struct Object;

// Door flags (second update word) and a container's updated flags.
constexpr int DOOR_OPEN = 0x1;
constexpr int LOCK_LOCKED = 0x2000000;
constexpr int LOCK_JAMMED = 0x4000000;

// A container (item of item type 1) or a door (scenery of subtype 0).
bool obj_is_lockable(Object* object);
bool obj_is_openable(Object* object);
// The first word of the prototype's type data is 0 (for scenery: a door).
bool obj_is_a_portal(Object* object);
// The locked bit of an item's or a scenery object's flags; false for null and other objects.
bool obj_is_locked(Object* object);
// 0, or -1 for null and objects that are not items or scenery.
int obj_lock(Object* object);
int obj_unlock(Object* object);
bool obj_is_open(Object* object);
int obj_lock_is_jammed(Object* object);
int obj_jam_lock(Object* object);
int obj_unjam_lock(Object* object);
// Frees every jammed lock of the map; 0.
int obj_unjam_all_locks();
// Script operations: 0, or -1 (obj_toggle_open only) for null, not openable or locked.
int obj_toggle_open(Object* object);
int obj_open(Object* object);
int obj_close(Object* object);
// A critter opens or closes a door, or passes through it (open and close again); 0 or -1.
int obj_use_door(Object* user, Object* door, int passThrough);
// A critter opens or closes a container; 0, or -1 when refused (a locked container, its script).
int obj_use_container(Object* user, Object* container);
// Sequence steps; the second argument is ignored.
int set_door_state_open(Object* object, Object* unused);
int set_door_state_closed(Object* object, Object* unused);
// Brings the object to the end state of its door flags; 0, -1 when its art cannot be locked.
int check_door_state(Object* object, Object* unused);

// Test seam: tests that count or stand in for unjamming and door use set these; a non-null member answers
// in place of the rule. Tests set it and reset it to null.
struct ProtinstTestHooks {
    int (*unjam_all_locks)();
    int (*use_door)(Object* user, Object* door, int flags);
};
void protinst_set_test_hooks(const ProtinstTestHooks* hooks);

} // namespace drovane
