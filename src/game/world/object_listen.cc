// The destroy listeners: a fixed table a stage, filled at start-up.
#include "game/world/object_listen.h"

namespace drovane {

namespace {

// Room for every module that keeps objects; a full stage refuses, it never grows.
constexpr int LISTENERS_PER_STAGE = 16;

ObjectDestroyListener listeners[OBJ_DESTROY_STAGE_COUNT][LISTENERS_PER_STAGE];
int listener_count[OBJ_DESTROY_STAGE_COUNT];
ObjectDestroyHeard heard_hook = nullptr;

} // namespace

bool obj_listen_destroy(ObjectDestroyStage stage, ObjectDestroyListener listener)
{
    if (stage < 0 || stage >= OBJ_DESTROY_STAGE_COUNT || listener == nullptr) {
        return false;
    }
    for (int i = 0; i < listener_count[stage]; i++) {
        if (listeners[stage][i] == listener) {
            return true;
        }
    }
    if (listener_count[stage] == LISTENERS_PER_STAGE) {
        return false;
    }
    listeners[stage][listener_count[stage]++] = listener;
    return true;
}

void obj_announce_destroy(ObjectDestroyStage stage, Object* object)
{
    for (int i = 0; i < listener_count[stage]; i++) {
        if (heard_hook != nullptr) {
            heard_hook(stage, listeners[stage][i], object);
        }
        listeners[stage][i](object);
    }
}

void obj_set_destroy_heard_hook(ObjectDestroyHeard heard)
{
    heard_hook = heard;
}

} // namespace drovane
