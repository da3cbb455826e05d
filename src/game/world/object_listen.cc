// The destroy listeners: a fixed table a stage, filled at start-up.
#include "game/world/object_listen.h"

#include "plib/vxw/debug.h"

namespace drovane {

namespace {

// Holds one array of function pointers per stage, in registration order, and runs a stage's filled
// part on an object when that stage is announced. Registration appends only after the range, null,
// duplicate and room checks pass. The ready flag blocks nothing: an early announcement of the
// sequences stage is logged and told to a hook, then the steps registered so far still run.
struct Table {
    ObjectDestroyListener steps[OBJ_DESTROY_STAGE_COUNT][OBJ_DESTROY_STEPS_PER_STAGE];
    int count[OBJ_DESTROY_STAGE_COUNT];
    bool ready;
};

Table table;
Table kept;
ObjectDestroyHeard heard_hook = nullptr;
ObjectDestroyUnready unready_hook = nullptr;

} // namespace

bool obj_listen_destroy(ObjectDestroyStage stage, ObjectDestroyListener listener)
{
    if (stage < 0 || stage >= OBJ_DESTROY_STAGE_COUNT || listener == nullptr) {
        debug_printf("\nError: obj_listen_destroy: no step, or no stage %d", static_cast<int>(stage));
        return false;
    }
    for (int i = 0; i < table.count[stage]; i++) {
        if (table.steps[stage][i] == listener) {
            // Twice would run it twice on every object: a registration that went wrong somewhere.
            debug_printf("\nError: obj_listen_destroy: a step registered twice in stage %d", static_cast<int>(stage));
            return false;
        }
    }
    if (table.count[stage] == OBJ_DESTROY_STEPS_PER_STAGE) {
        debug_printf("\nError: obj_listen_destroy: stage %d is full", static_cast<int>(stage));
        return false;
    }
    // The old count is the free slot: with 2 steps held, the new one goes to index 2 and the count
    // becomes 3.
    table.steps[stage][table.count[stage]++] = listener;
    return true;
}

void obj_listen_ready()
{
    table.ready = true;
}

bool obj_listen_is_ready()
{
    return table.ready;
}

void obj_announce_destroy(ObjectDestroyStage stage, Object* object)
{
    // Every destruction passes this stage once.
    if (stage == OBJ_DESTROY_SEQUENCES && !table.ready) {
        debug_printf("\nError: an object was destroyed before the destroy steps were registered");
        if (unready_hook != nullptr) {
            unready_hook(object);
        }
    }
    // The count is read again on each pass, so a step that registers another in this stage gets it
    // run in the same announcement.
    for (int i = 0; i < table.count[stage]; i++) {
        if (heard_hook != nullptr) {
            heard_hook(stage, table.steps[stage][i], object);
        }
        table.steps[stage][i](object);
    }
}

void obj_set_destroy_heard_hook(ObjectDestroyHeard heard)
{
    heard_hook = heard;
}

void obj_set_destroy_unready_hook(ObjectDestroyUnready unready)
{
    unready_hook = unready;
}

void obj_listen_clear_for_test()
{
    // There is one snapshot, so restore before clearing again. The hooks live outside the table
    // and are untouched.
    kept = table;
    table = Table{};
}

void obj_listen_restore_for_test()
{
    table = kept;
}

} // namespace drovane
