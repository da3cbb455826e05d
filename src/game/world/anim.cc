// Animation sequences: slots, the registration protocol, scheduling by delays and ending.
// Up the layers: a sequence that ends tells combat, and reads a critter's state (dead, prone) before moving it.
#include "game/world/anim_local.h"

#include <cstring>
#include <initializer_list>

#include "game/world/art.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/sound/gsound.h"
#include "game/world/object.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/debug.h"

namespace drovane {

// Runs animation sequences in a fixed array of slots. A caller opens a slot with register_begin,
// steps are claimed by anim_step_begin and counted by anim_step_commit, and register_end closes
// the slot and normally starts it. anim_set_check starts steps as their delays allow,
// anim_step_completed counts the finished ones, and end_sequence cleans up and frees the slot. One
// registration at most is open at a time, held in curr_anim_set and curr_anim_counter. Steps refer
// to objects by handle, because callbacks run between steps may destroy them.
AnimationSequence anim_set[ANIMATION_SEQUENCE_LIST_CAPACITY];
// Playback entries, in use up to curr_sad. Ending a sequence marks its entries with a position of
// ANIMATION_STEP_NONE and does not remove them.
AnimationPlayback sad[ANIMATION_SAD_LIST_CAPACITY];
int curr_sad = 0;
int curr_anim_set = -1;
int curr_anim_counter = 0;
// While set, register_begin refuses, so a callback run by anim_stop cannot open a new sequence
// behind the loop that is ending them.
bool anim_in_anim_stop = false;
// While set, a slot that ends keeps ANIM_SEQ_ENDED_IN_PASS and so still counts as busy.
bool anim_in_bk = false;

namespace {

// A slot under registration still has no current step, so the flag is what keeps it from being
// taken twice.
bool slot_busy(const AnimationSequence* seq)
{
    return seq->currentStep != ANIMATION_STEP_NONE || (seq->flags & (ANIM_SEQ_REGISTERING | ANIM_SEQ_ENDED_IN_PASS)) != 0;
}

// Resets the bookkeeping alone: art locks are not released and pending calls are not run. Live
// sequences therefore have to be ended first, as anim_reset does.
void free_all_slots()
{
    for (AnimationSequence& seq : anim_set) {
        seq.currentStep = ANIMATION_STEP_NONE;
        seq.completed = -1;
        seq.count = 0;
        seq.flags = 0;
    }
}

// Slots are free from the start, before anim_init runs.
struct FreeSlotsAtStart {
    FreeSlotsAtStart() { free_all_slots(); }
} free_slots_at_start;

// Such a step carries a loaded Sound in its target. If the call will not run, whoever drops the
// step must delete that sound.
bool is_sound_step(const AnimationStep* step)
{
    return step->kind == ANIM_KIND_CALL && step->callback == gsnd_anim_sound;
}

bool is_call(int kind)
{
    return kind == ANIM_KIND_CALL || kind == ANIM_KIND_CALL3;
}

// Whether the argument names the object of this handle; an object that is no longer live names nothing.
bool names(const AnimationArg& arg, ObjectHandle handle)
{
    // Arguments that are plain values have the handle OBJ_HANDLE_NONE, so without the first test a
    // missing object would match them all.
    return handle != OBJ_HANDLE_NONE && arg.handle == handle;
}

bool names_anywhere(const AnimationStep& step, ObjectHandle handle)
{
    return names(step.object, handle) || names(step.target, handle) || names(step.param3, handle);
}

// Whether the step names an object that is destroyed or whose destruction is under way.
bool names_going(const AnimationStep& step)
{
    for (const AnimationArg* arg : {&step.object, &step.target, &step.param3}) {
        if (arg->handle == OBJ_HANDLE_NONE) {
            continue;
        }
        Object* object = obj_from_handle(arg->handle);
        if (object == nullptr || obj_is_dying(object)) {
            return true;
        }
    }
    return false;
}

// The object check of the protocol: -1 on a conflict with a sequence that may not be interrupted.
// Interruptible sequences of the object are ended on the way.
int check_conflicts(Object* object)
{
    ObjectHandle handle = obj_handle(object);
    // Looks at the object each step acts on, not at targets, and passes over ANIM_KIND_CALL steps.
    // Sequences already ended when a later slot reports a conflict stay ended.
    for (int slot = 0; slot < ANIMATION_SEQUENCE_LIST_CAPACITY; slot++) {
        AnimationSequence* seq = &anim_set[slot];
        if (slot == curr_anim_set || seq->currentStep == ANIMATION_STEP_NONE) {
            continue;
        }
        for (int i = 0; i < seq->count; i++) {
            const AnimationStep* step = &seq->steps[i];
            if (!names(step->object, handle) || step->kind == ANIM_KIND_CALL) {
                continue;
            }
            if ((seq->flags & ANIM_SEQ_INTERRUPTIBLE) == 0) {
                return -1;
            }
            // One matching step is enough to end the sequence; its step list must not be walked
            // further after that.
            anim_set_end(slot);
            break;
        }
    }
    return 0;
}

} // namespace

void anim_init()
{
    curr_sad = 0;
    curr_anim_set = -1;
    curr_anim_counter = 0;
    anim_in_anim_stop = false;
    anim_in_bk = false;
    free_all_slots();
}

void anim_reset()
{
    anim_stop();
    // Ending a slot during a background pass leaves a mark in its flags; this clears such marks
    // too.
    free_all_slots();
}

void anim_exit()
{
    anim_stop();
}

void anim_stop()
{
    anim_in_anim_stop = true;
    // An open registration is abandoned properly: left as it was, its slot would stay busy and its
    // loaded sounds would never be released.
    anim_abandon();
    for (int slot = 0; slot < ANIMATION_SEQUENCE_LIST_CAPACITY; slot++) {
        if (anim_set[slot].currentStep != ANIMATION_STEP_NONE) {
            anim_set_end(slot);
        }
    }
    anim_in_anim_stop = false;
    // Ending the sequences marked the playback entries without removing them, so the list is
    // emptied here.
    curr_sad = 0;
}

// Picks the first free slot, or gives -1. The scan goes on after a slot is found because the busy
// count needs all of them. A ping request passes over slots already held for a ping.
int anim_take_slot(int flags)
{
    int taken = -1;
    int busy = 0;
    for (int slot = 0; slot < ANIMATION_SEQUENCE_LIST_CAPACITY; slot++) {
        AnimationSequence* seq = &anim_set[slot];
        if (slot_busy(seq)) {
            if ((seq->flags & ANIM_SEQ_RESERVED) == 0) {
                busy++;
            }
        } else if (taken == -1 && ((flags & ANIMATION_REQUEST_PING) == 0 || (seq->flags & ANIM_SEQ_PING_RESERVED) == 0)) {
            taken = slot;
        }
    }

    if (taken == -1) {
        if ((flags & ANIMATION_REQUEST_RESERVED) != 0) {
            debug_printf("Unable to begin reserved animation!\n");
        }
        return -1;
    }
    // Busy slots without the reserved flag count towards the ordinary limit. A reserved request
    // may go past that limit but still needs a free slot.
    if (busy >= ANIMATION_ORDINARY_LIMIT && (flags & ANIMATION_REQUEST_RESERVED) == 0) {
        return -1;
    }
    return taken;
}

int anim_sequence_start(int slot)
{
    AnimationSequence* seq = &anim_set[slot];
    seq->completed = 0;
    // An empty sequence has no step whose completion could ever end it, so it is ended here, or
    // its slot would stay busy.
    if (seq->count == 0) {
        anim_set_end(slot);
        return -1;
    }
    return anim_set_check(slot);
}

// Opens a registration, or returns -1 when one is open already, when anim_stop is running or when
// no slot can be had.
int register_begin(int flags)
{
    if (curr_anim_set != -1 || anim_in_anim_stop) {
        return -1;
    }

    int taken = anim_take_slot(flags);
    if (taken == -1) {
        return -1;
    }

    AnimationSequence* seq = &anim_set[taken];
    // The flags are added to, not replaced, so a ping reservation already on the slot lasts until
    // register_end, which then leaves the sequence unstarted.
    seq->flags |= ANIM_SEQ_REGISTERING;
    if ((flags & ANIMATION_REQUEST_RESERVED) != 0) {
        seq->flags |= ANIM_SEQ_RESERVED;
    }
    if ((flags & ANIMATION_REQUEST_INSIGNIFICANT) != 0) {
        seq->flags |= ANIM_SEQ_INTERRUPTIBLE;
    }
    if ((flags & ANIMATION_REQUEST_NO_STAND) != 0) {
        seq->flags |= ANIM_SEQ_NO_STAND;
    }
    curr_anim_set = taken;
    curr_anim_counter = 0;
    return 0;
}

// A sequence with this mark makes register_clear return -2 and go on running.
int register_priority(int flag)
{
    if (flag == 0 || curr_anim_set == -1) {
        return -1;
    }
    anim_set[curr_anim_set].flags |= ANIM_SEQ_PRIORITY;
    return 0;
}

int register_end()
{
    if (curr_anim_set == -1) {
        return -1;
    }
    int slot = curr_anim_set;
    AnimationSequence* seq = &anim_set[slot];
    // The destroy path forgets an object's sequences once, before its destroy procedure: one made after
    // (by that procedure) that names it is refused.
    for (int i = 0; i < curr_anim_counter; i++) {
        if (names_going(seq->steps[i])) {
            anim_abandon();
            return -1;
        }
    }
    seq->count = curr_anim_counter;
    seq->currentStep = 0;
    seq->completed = -1;
    // The first step has nothing to wait for, so any delay registered for it is dropped.
    seq->steps[0].delay = 0;
    seq->flags &= ~ANIM_SEQ_REGISTERING;
    // The flag records that combat was told of a beginning, so that end_sequence reports the
    // matching finish even if combat has stopped by then.
    if (combat_running()) {
        combat_anim_begin();
        seq->flags |= ANIM_SEQ_COMBAT;
    }
    // The registration must be closed before the start: a call step may run at once, and its
    // callback could not register a sequence while this one was open.
    curr_anim_set = -1;

    // A ping-reserved sequence waits with completed at -1 until anim_sequence_start is called for
    // its slot.
    if ((seq->flags & ANIM_SEQ_PING_RESERVED) != 0) {
        return 0;
    }
    // The result is not passed on: 0 here means the registration was accepted, even if the
    // sequence has already ended.
    anim_sequence_start(slot);
    return 0;
}

// Drops the open registration without running its calls. Later steps and register_end then fail,
// since curr_anim_set is -1.
void anim_abandon()
{
    if (curr_anim_set == -1) {
        return;
    }
    // Both marks are cleared in every slot, so ping reservations go along with the open
    // registration.
    for (AnimationSequence& seq : anim_set) {
        seq.flags &= ~(ANIM_SEQ_REGISTERING | ANIM_SEQ_PING_RESERVED);
    }
    AnimationSequence* seq = &anim_set[curr_anim_set];
    // The walk covers committed steps; one that was begun but not committed is not among them.
    for (int i = 0; i < curr_anim_counter; i++) {
        AnimationStep* step = &seq->steps[i];
        if (step->artLock != nullptr) {
            art_ptr_unlock(step->artLock);
            step->artLock = nullptr;
        }
        if (is_sound_step(step)) {
            gsound_delete_sfx(static_cast<Sound*>(step->target.value));
        }
    }
    curr_anim_set = -1;
}

// Hands out the next free step, or null. A full sequence, a dead object or a conflict abandons the
// whole registration, not just this step. The counter does not move until anim_step_commit, so a
// step left uncommitted is handed out again.
AnimationStep* anim_step_begin(Object* object, bool check_object)
{
    if (curr_anim_set == -1) {
        return nullptr;
    }
    if (curr_anim_counter >= ANIMATION_SEQUENCE_STEP_CAPACITY) {
        anim_abandon();
        return nullptr;
    }
    if (check_object) {
        // A step's object is kept by its handle: what is no live object cannot be one.
        ObjectHandle handle = obj_handle(object);
        if (handle == OBJ_HANDLE_NONE || check_conflicts(object) == -1) {
            anim_abandon();
            return nullptr;
        }
        // The sequences the check ended ran their pending calls, whose scripts may have destroyed the object
        // and, with it, this registration.
        if (curr_anim_set == -1) {
            return nullptr;
        }
        if (obj_from_handle(handle) != object) {
            anim_abandon();
            return nullptr;
        }
    }
    AnimationStep* step = &anim_set[curr_anim_set].steps[curr_anim_counter];
    // The slot may hold steps of an earlier sequence. A leftover artLock or flag would be acted on
    // by the cleanup loops.
    memset(step, 0, sizeof(*step));
    step->object = anim_arg(object);
    return step;
}

int anim_step_commit(int fid)
{
    // Locking and unlocking at once tests that the art can be loaded, so missing art fails the
    // registration and not the playback. A fid of -1 skips the test.
    if (fid != -1) {
        CacheEntry* handle;
        if (art_ptr_lock(fid, &handle) == nullptr) {
            anim_abandon();
            return -1;
        }
        art_ptr_unlock(handle);
    }
    curr_anim_counter++;
    return 0;
}

// Keeps the object's type and art index and puts in the given animation and weapon. The direction
// is the rotation plus one: rotation 2 asks for 3.
int anim_object_fid(Object* object, int anim, int weapon)
{
    // The direction file is kept to three bits: masking first gives the same file for any stored rotation.
    return art_id(fid_type(object->fid), fid_index(object->fid), anim, weapon, (object->rotation & 7) + 1);
}

int anim_object_fid(Object* object, int anim)
{
    return anim_object_fid(object, anim, fid_weapon_code(object->fid));
}

// A trial run for callers: 0 when a step for the object could be added now, otherwise -1. A null
// object asks about room alone.
int check_registry(Object* object)
{
    if (curr_anim_set == -1 || curr_anim_counter >= ANIMATION_SEQUENCE_STEP_CAPACITY) {
        return -1;
    }
    if (object == nullptr) {
        return 0;
    }
    // The same scan as the protocol's, without ending or abandoning anything.
    ObjectHandle handle = obj_handle(object);
    for (int slot = 0; slot < ANIMATION_SEQUENCE_LIST_CAPACITY; slot++) {
        AnimationSequence* seq = &anim_set[slot];
        // Interruptible sequences are no obstacle, because anim_step_begin would end them.
        if (slot == curr_anim_set || seq->currentStep == ANIMATION_STEP_NONE || (seq->flags & ANIM_SEQ_INTERRUPTIBLE) != 0) {
            continue;
        }
        for (int i = 0; i < seq->count; i++) {
            if (names(seq->steps[i].object, handle) && seq->steps[i].kind != ANIM_KIND_CALL) {
                return -1;
            }
        }
    }
    return 0;
}

// Starts as many steps as may start now. Returns 0 while the sequence lives on and -1 when it has
// ended or the slot is not in use.
int anim_set_check(int slot)
{
    if (slot < 0 || slot >= ANIMATION_SEQUENCE_LIST_CAPACITY) {
        return -1;
    }
    AnimationSequence* seq = &anim_set[slot];
    if (seq->currentStep == ANIMATION_STEP_NONE) {
        return -1;
    }
    while (seq->currentStep < seq->count) {
        // Delays matter while an earlier step is unfinished; once all started steps are complete,
        // the next one starts whatever its delay.
        if (seq->completed < seq->currentStep) {
            AnimationStep* next = &seq->steps[seq->currentStep];
            // A negative delay means waiting for all the steps before it.
            if (next->delay < 0) {
                return 0;
            }
            // A positive delay loses one per call. With step 0 still playing and a delay of 2 on
            // step 1, two calls leave 1 and then 0, and the third starts it.
            if (next->delay > 0) {
                next->delay--;
                return 0;
            }
        }

        // The step counts as started before it runs. If its callback ends this very sequence,
        // end_sequence then sees it as started and does not call it a second time.
        AnimationStep* step = &seq->steps[seq->currentStep++];
        int rc = anim_step_start(slot, step);
        // A call step runs scripts, which may have ended this sequence.
        if (seq->currentStep == ANIMATION_STEP_NONE) {
            return -1;
        }
        if (rc == -1) {
            anim_set_end(slot);
            return -1;
        }
        // A result of 0 means the step finished at once. Any other result but -1 leaves it
        // running, to be counted later by anim_step_completed.
        if (rc == 0) {
            seq->completed++;
            if (seq->completed == seq->count) {
                anim_set_end(slot);
                return -1;
            }
        }
    }
    return 0;
}

// Counts one running step as done, without regard to which it was. The last one ends the sequence;
// an earlier one may let a waiting step start.
void anim_step_completed(int slot)
{
    if (slot < 0 || slot >= ANIMATION_SEQUENCE_LIST_CAPACITY) {
        return;
    }
    AnimationSequence* seq = &anim_set[slot];
    if (seq->currentStep == ANIMATION_STEP_NONE) {
        return;
    }
    seq->completed++;
    if (seq->completed == seq->count) {
        anim_set_end(slot);
    } else {
        anim_set_check(slot);
    }
}

// Sequences being ended: an object their deferred removal erases must not end them a second time.
static bool slot_ending[ANIMATION_SEQUENCE_LIST_CAPACITY];

namespace {

// Ends a sequence. Its deferred removal spares keep, which the caller goes on using, and objects a script has
// put into an inventory since the sequence began: freeing those would leave the inventory naming freed memory.
int end_sequence(int slot, const Object* keep)
{
    if (slot < 0 || slot >= ANIMATION_SEQUENCE_LIST_CAPACITY) {
        return -1;
    }
    AnimationSequence* seq = &anim_set[slot];
    // The second test stops re-entry: the erasures and callbacks below can lead back here for the
    // same slot.
    if (seq->currentStep == ANIMATION_STEP_NONE || slot_ending[slot]) {
        return -1;
    }
    slot_ending[slot] = true;

    for (int i = 0; i < curr_sad; i++) {
        if (sad[i].slot == slot) {
            sad[i].position = ANIMATION_STEP_NONE;
        }
    }

    // Objects removed here are gone, and with them whatever they held: nothing below may look at them again.
    for (int i = 0; i < seq->count; i++) {
        AnimationStep* step = &seq->steps[i];
        // An erase step takes effect if its index is below the completed count or its flag bit 1
        // is set. With 2 steps completed, an erase at index 3 is dropped unless it has the bit.
        if (step->kind != ANIM_KIND_ERASE || !(i < seq->completed || (step->flags & 1) != 0)) {
            continue;
        }
        Object* object = anim_arg_object(step->object);
        if (object == nullptr || object == keep || object->owner != nullptr) {
            continue;
        }
        // Read before the erase, because the object must not be touched afterwards.
        int elevation = object->elevation;
        Rect rect;
        if (obj_erase_object(object, &rect) == 0) {
            tile_refresh_rect(&rect, elevation);
        }
    }

    for (int i = 0; i < seq->count; i++) {
        AnimationStep* step = &seq->steps[i];
        if (step->artLock != nullptr) {
            art_ptr_unlock(step->artLock);
            step->artLock = nullptr;
        }

        if (is_call(step->kind)) {
            // Calls from currentStep on were not started. Those with flag bit 1 still run now,
            // provided their objects exist; the others are dropped, and a dropped sound call has
            // its sound deleted.
            if (i >= seq->currentStep) {
                if ((step->flags & 1) != 0) {
                    if (step->callback != nullptr && !anim_call_object_gone(step)) {
                        step->callback(anim_arg_value(step->target), anim_arg_value(step->object));
                    }
                } else if (is_sound_step(step)) {
                    gsound_delete_sfx(static_cast<Sound*>(step->target.value));
                }
            }
            continue;
        }
        if (step->kind == ANIM_KIND_PING) {
            continue;
        }

        Object* critter = anim_arg_object(step->object);
        // Critters are put back to standing, but not when completed is below 0, which means the
        // sequence was registered and never started.
        if (critter == nullptr || fid_type(critter->fid) != OBJ_TYPE_CRITTER || seq->completed < 0) {
            continue;
        }
        // A critter named by several steps is handled at the first one that is not a call.
        bool skip = false;
        for (int k = 0; k < i && !skip; k++) {
            skip = names(seq->steps[k].object, step->object.handle) && !is_call(seq->steps[k].kind);
        }
        // A critter with a completed erase step is left alone, even if the removal above spared
        // it.
        for (int k = 0; k < seq->completed && !skip; k++) {
            skip = names(seq->steps[k].object, step->object.handle) && seq->steps[k].kind == ANIM_KIND_ERASE;
        }
        if (skip) {
            continue;
        }
        // Its playback may belong to another slot, which the loop at the top did not mark.
        for (int k = 0; k < curr_sad; k++) {
            if (sad[k].obj == step->object.handle) {
                sad[k].position = ANIMATION_STEP_NONE;
                break;
            }
        }
        if ((seq->flags & ANIM_SEQ_NO_STAND) == 0 && !critter_is_prone(critter)) {
            dude_stand(critter, critter->rotation, -1);
        }
    }

    // The slot is given up after the callbacks have run; a registration made by one of them could
    // otherwise have taken it and been wiped here.
    seq->completed = -1;
    seq->currentStep = ANIMATION_STEP_NONE;
    slot_ending[slot] = false;
    // Saved because the flags are cleared before combat is told, so combat finds the sequence
    // already over.
    int old_flags = seq->flags;
    seq->flags = anim_in_bk ? ANIM_SEQ_ENDED_IN_PASS : 0;
    if ((old_flags & ANIM_SEQ_COMBAT) != 0) {
        combat_anim_finished();
    }
    return 0;
}

} // namespace

int anim_set_end(int slot)
{
    return end_sequence(slot, nullptr);
}

// A live object is stored by handle with no pointer, so that its destruction can be noticed. Any
// other pointer is stored as it is.
AnimationArg anim_arg(void* pointer)
{
    ObjectHandle handle = obj_handle(static_cast<const Object*>(pointer));
    return handle != OBJ_HANDLE_NONE ? AnimationArg{handle, nullptr} : AnimationArg{OBJ_HANDLE_NONE, pointer};
}

Object* anim_arg_object(const AnimationArg& arg)
{
    return obj_from_handle(arg.handle);
}

// Gives null for an object that has since been destroyed, and the raw pointer for a plain value.
void* anim_arg_value(const AnimationArg& arg)
{
    return arg.handle != OBJ_HANDLE_NONE ? obj_from_handle(arg.handle) : arg.value;
}

bool anim_call_object_gone(const AnimationStep* step)
{
    for (const AnimationArg* arg : {&step->object, &step->target, &step->param3}) {
        if (arg->handle != OBJ_HANDLE_NONE && obj_from_handle(arg->handle) == nullptr) {
            return true;
        }
    }
    return false;
}

Object* anim_playback_object(const AnimationPlayback* playback)
{
    return obj_from_handle(playback->obj);
}

// Ends whatever refers to the object. Unlike the conflict check, this also matches targets, third
// parameters and call steps, since those too would be left naming a destroyed object.
void anim_forget_object(Object* object)
{
    ObjectHandle handle = obj_handle(object);
    // A registration still open that names the object is abandoned: its caller's next step and end then fail.
    if (curr_anim_set != -1) {
        const AnimationSequence* open = &anim_set[curr_anim_set];
        for (int i = 0; i < curr_anim_counter; i++) {
            if (names_anywhere(open->steps[i], handle)) {
                anim_abandon();
                break;
            }
        }
    }
    for (int slot = 0; slot < ANIMATION_SEQUENCE_LIST_CAPACITY; slot++) {
        AnimationSequence* seq = &anim_set[slot];
        // A slot being ended is passed over: its own removal of the object may be what led here.
        if (seq->currentStep == ANIMATION_STEP_NONE || slot_ending[slot] || slot == curr_anim_set) {
            continue;
        }
        for (int i = 0; i < seq->count; i++) {
            if (names_anywhere(seq->steps[i], handle)) {
                anim_set_end(slot);
                break;
            }
        }
    }
}

// Ends the first sequence, in slot order, with a step other than ANIM_KIND_CALL acting on the
// object. Returns 0 when one was ended, -1 when there was none and -2 when it has priority.
// Further sequences of the object are not touched.
int register_clear(Object* object)
{
    ObjectHandle handle = obj_handle(object);
    if (handle == OBJ_HANDLE_NONE) {
        return -1;
    }
    for (int slot = 0; slot < ANIMATION_SEQUENCE_LIST_CAPACITY; slot++) {
        AnimationSequence* seq = &anim_set[slot];
        if (seq->currentStep == ANIMATION_STEP_NONE) {
            continue;
        }
        for (int i = 0; i < seq->count; i++) {
            if (names(seq->steps[i].object, handle) && seq->steps[i].kind != ANIM_KIND_CALL) {
                if ((seq->flags & ANIM_SEQ_PRIORITY) != 0) {
                    return -2;
                }
                // Callers go on with the object: a removal its sequence left pending does not take it.
                end_sequence(slot, object);
                return 0;
            }
        }
    }
    return -1;
}

// Ending a sequence runs callbacks that may destroy the object. The handle is taken beforehand, so
// the caller gets null in that case and must use the result, not its old pointer.
Object* register_clear_found(Object* object)
{
    ObjectHandle handle = obj_handle(object);
    register_clear(object);
    return obj_from_handle(handle);
}

// Returns -1 for busy and 0 for idle, so test it against 0 and not as a positive flag.
int anim_busy(Object* object)
{
    ObjectHandle handle = obj_handle(object);
    if (handle == OBJ_HANDLE_NONE) {
        return 0;
    }
    if (curr_anim_set != -1 && curr_anim_counter >= ANIMATION_SEQUENCE_STEP_CAPACITY) {
        return 0;
    }
    for (int slot = 0; slot < ANIMATION_SEQUENCE_LIST_CAPACITY; slot++) {
        AnimationSequence* seq = &anim_set[slot];
        if (slot == curr_anim_set || seq->currentStep == ANIMATION_STEP_NONE || seq->count <= 0) {
            continue;
        }
        if (seq->count == 1) {
            const AnimationStep* step = &seq->steps[0];
            // A sequence of one step whose anim is 0 does not make its object busy.
            if (names(step->object, handle) && step->kind != ANIM_KIND_CALL && step->anim != 0) {
                return -1;
            }
            continue;
        }
        for (int i = 0; i < seq->count; i++) {
            if (names(seq->steps[i].object, handle) && seq->steps[i].kind != ANIM_KIND_CALL) {
                return -1;
            }
        }
    }
    return 0;
}

// Puts a critter into a standing pose at frame 0 and redraws once. With fid -1 the pose is worked
// out here; a given fid is used as it is, without any shift.
void dude_stand(Object* critter, int rotation, int fid)
{
    if (critter == nullptr) {
        return;
    }
    Rect rect;
    obj_bound(critter, &rect);
    Rect touched = rect;
    obj_set_rotation(critter, rotation, &touched);
    // rect grows to cover the old and new areas of all the changes, so the single refresh at the
    // end leaves no remains of the old picture.
    rect_min_bound(&rect, &touched, &rect);

    int weapon = fid_weapon_code(critter->fid);
    int shift_x = 0;
    int shift_y = 0;
    if (fid == -1) {
        // Animation 33 is kept; any other becomes 0.
        int anim = fid_anim_code(critter->fid) == 33 ? 33 : 0;
        fid = anim_object_fid(critter, anim, weapon);
        if (weapon != 0) {
            // Standing with a weapon out: the hot-spot path of taking it out ends where the stand begins.
            int take_out = anim_object_fid(critter, 38, weapon);
            CacheEntry* handle;
            Art* art = art_ptr_lock(take_out, &handle);
            if (art != nullptr) {
                int frames = art_frame_max_frame(art);
                // The shift is the sum over all frames: hot-spot x values of 2, 1 and 0 with a
                // stand offset of 4 give 7. Missing art adds nothing.
                for (int frame = 0; frame < frames; frame++) {
                    int x = 0;
                    int y = 0;
                    art_frame_hot(art, frame, critter->rotation, &x, &y);
                    shift_x += x;
                    shift_y += y;
                }
                art_ptr_unlock(handle);

                // The offset is read from the stand without a weapon, hence the weapon code 0.
                int stand = anim_object_fid(critter, 0, 0);
                Art* stand_art = art_ptr_lock(stand, &handle);
                if (stand_art != nullptr) {
                    int x = 0;
                    int y = 0;
                    art_frame_offset(stand_art, critter->rotation, &x, &y);
                    shift_x += x;
                    shift_y += y;
                    art_ptr_unlock(handle);
                }
            }
        }
    }

    // A call that fails leaves its rectangle alone: start each from the area so far.
    touched = rect;
    obj_change_fid(critter, fid, &touched);
    rect_min_bound(&rect, &touched, &rect);
    touched = rect;
    obj_move_to_tile(critter, critter->tile, critter->elevation, &touched);
    rect_min_bound(&rect, &touched, &rect);
    touched = rect;
    obj_set_frame(critter, 0, &touched);
    rect_min_bound(&rect, &touched, &rect);
    touched = rect;
    // The shift goes on last, after the critter has its new picture, tile and frame.
    obj_offset(critter, shift_x, shift_y, &touched);
    rect_min_bound(&rect, &touched, &rect);
    tile_refresh_rect(&rect, critter->elevation);
}

} // namespace drovane
