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

// Room for every module that keeps objects; a full stage refuses, it never grows.
constexpr int OBJ_DESTROY_STEPS_PER_STAGE = 16;

// Adds a step to a stage; steps run in the order they were added. A step the stage holds already, a full stage,
// a stage out of range or no step is refused with a message: false.
bool obj_listen_destroy(ObjectDestroyStage stage, ObjectDestroyListener listener);
// The shell has registered every step. An object destroyed before would leave every reference to it standing:
// each such destruction is logged and told to the hook below.
void obj_listen_ready();
bool obj_listen_is_ready();

// Runs the stage's steps on the object.
void obj_announce_destroy(ObjectDestroyStage stage, Object* object);

// Told of each step run on each object, for tests that count them; null for none.
using ObjectDestroyHeard = void (*)(ObjectDestroyStage stage, ObjectDestroyListener listener, Object* object);
void obj_set_destroy_heard_hook(ObjectDestroyHeard heard);
// Told of each object destroyed before the steps were all registered (the test program fails the test); null
// for none.
using ObjectDestroyUnready = void (*)(Object* object);
void obj_set_destroy_unready_hook(ObjectDestroyUnready unready);

// Test seam: the table as a program starts (empty, not ready); the restore puts back what the clear took.
void obj_listen_clear_for_test();
void obj_listen_restore_for_test();

} // namespace drovane
