// What the modules above the world forget when an object is destroyed: each registers its steps once at
// start-up, and the one destroy path runs them, so the world never calls up into them by name.
#pragma once

#include "game/world/object.h"

namespace drovane {

enum ObjectDestroyStage {
    // An erase was asked, before anything else and even when it is refused (the mouse's outline of it).
    OBJ_DESTROY_ASKED,
    // Before the object's items and destroy procedure go: nothing a sequence ends reaches it half taken apart.
    OBJ_DESTROY_SEQUENCES,
    // After the destroy procedure, before the memory goes: every reference kept to the object.
    OBJ_DESTROY_REFERENCES,
    OBJ_DESTROY_STAGE_COUNT,
};

using ObjectDestroyListener = void (*)(Object* object);

// Adds a step to a stage; steps run in the order they were added. A step added twice is kept once.
// Returns false when the stage is full.
bool obj_listen_destroy(ObjectDestroyStage stage, ObjectDestroyListener listener);

// Runs the stage's steps on the object.
void obj_announce_destroy(ObjectDestroyStage stage, Object* object);

// Told of each step run on each object, for tests that count them; null for none.
using ObjectDestroyHeard = void (*)(ObjectDestroyStage stage, ObjectDestroyListener listener, Object* object);
void obj_set_destroy_heard_hook(ObjectDestroyHeard heard);

} // namespace drovane
