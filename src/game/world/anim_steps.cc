// Animation steps: one registration function per kind of step, and what starting each kind does.
// Up the layers: walking speed and falls depend on critter state and perks.
#include "game/world/anim_local.h"

#include "game/world/art.h"
#include "game/rules/critter.h"
#include "game/sound/gsound.h"
#include "game/world/object.h"
#include "game/rules/perk.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"

namespace drovane {

namespace {

// Walking (1) unless the object may and can run (19).
int run_anim(Object* object)
{
    // Either of these two result bits is enough to force a walk. The test is limited to critters
    // because the combat data is read through the critter part of the object.
    if (pid_type(object->pid) == OBJ_TYPE_CRITTER && (object->data.critter.combat.results & (0x04 | 0x08)) != 0) {
        return 1;
    }
    // The player also walks while pc flag 0 is set, unless the silent running perk has at least
    // one level. Other critters skip this test.
    if (object == obj_dude && is_pc_flag(0) && perk_level(PERK_SILENT_RUNNING) == 0) {
        return 1;
    }
    // The art is looked up with weapon code 0. An object without a running animation falls back to
    // walking instead of failing the registration.
    return art_exists(anim_object_fid(object, 19, 0)) ? 19 : 1;
}

// Shared by the four walk and run registrations. A non-null target makes a move to an object,
// which takes its destination from the target and adds a turn step behind the walk. A null target
// makes a plain move to the given tile. Failure is -1.
int register_move(Object* object, Object* target, int tile, int elevation, int ap, int delay, int anim_choice)
{
    AnimationStep* step = anim_step_begin(object, true);
    if (step == nullptr) {
        return -1;
    }
    // A move with no action points at all is refused, and the whole sequence is abandoned with it,
    // not just this step.
    if (ap == 0) {
        anim_abandon();
        return -1;
    }
    // The target's position replaces the tile and elevation arguments, which is why the callers
    // that have a target can pass -1 for both.
    if (target != nullptr) {
        tile = target->tile;
        elevation = target->elevation;
    }
    // Already being there counts as success. The function leaves before the step is filled in or
    // committed, and before the turn below, so an object standing on its target's tile is not
    // turned by this call.
    if (object->tile == tile && object->elevation == elevation) {
        return 0;
    }
    // Passing 19 is only a request to run: run_anim can still lower it to 1. The decision is made
    // at registration, so a change in the object's state before the step starts does not alter the
    // stored animation.
    int anim = anim_choice == 19 ? run_anim(object) : 1;
    step->kind = target != nullptr ? ANIM_KIND_MOVE_TO_OBJECT : ANIM_KIND_MOVE_TO_TILE;
    step->target = anim_arg(target);
    step->value = tile;
    step->elevation = elevation;
    step->anim = anim;
    // The action points travel in the general extra field, which a ping step uses for a slot
    // number instead.
    step->extra = ap;
    step->delay = delay;
    // The fid handed to the commit is that of the animation chosen above. If the commit fails, the
    // turn must not be added, since it would be a turn without its walk.
    if (anim_step_commit(anim_object_fid(object, anim)) == -1) {
        return -1;
    }

    if (target != nullptr) {
        // Face the target where it stands now once the walk has completed.
        AnimationStep* turn = anim_step_begin(object, true);
        if (turn == nullptr) {
            return -1;
        }
        turn->kind = ANIM_KIND_TURN_TOWARDS;
        turn->value = target->tile;
        turn->delay = -1;
        return anim_step_commit(-1);
    }
    return 0;
}

// Common body of the two straight moves. They store the same fields and differ by kind, which
// anim_step_start turns into moving with or without ANIM_SAD_ANIMATE_WHILE_MOVING.
int register_straight(Object* object, int kind, int tile, int elevation, int anim, int delay)
{
    AnimationStep* step = anim_step_begin(object, true);
    if (step == nullptr) {
        return -1;
    }
    step->kind = kind;
    step->value = tile;
    step->elevation = elevation;
    step->anim = anim;
    step->delay = delay;
    return anim_step_commit(anim_object_fid(object, anim));
}

// For steps described by an animation number alone. With verify_art the matching fid goes to the
// commit. The rotation steps pass false, so their animation number 0 is not turned into a fid and
// -1 is committed.
int register_simple(Object* object, int kind, int anim, int delay, bool verify_art)
{
    AnimationStep* step = anim_step_begin(object, true);
    if (step == nullptr) {
        return -1;
    }
    step->kind = kind;
    step->anim = anim;
    step->delay = delay;
    return anim_step_commit(verify_art ? anim_object_fid(object, anim) : -1);
}

// The meaning of value depends on the kind: a tile for turning, a radius for light, 1 or 0 for the
// outline. No art is involved, so the commit gets -1.
int register_valued(Object* object, int kind, int value, int delay)
{
    AnimationStep* step = anim_step_begin(object, true);
    if (step == nullptr) {
        return -1;
    }
    step->kind = kind;
    step->value = value;
    step->delay = delay;
    return anim_step_commit(-1);
}

// For the set and clear kinds, flags is the object flag to change. For the erase kind it is the 0
// or 1 that separates the plain registration from the must variant.
int register_flags(Object* object, int kind, int flags, int delay)
{
    AnimationStep* step = anim_step_begin(object, true);
    if (step == nullptr) {
        return -1;
    }
    step->kind = kind;
    step->flags = flags;
    step->delay = delay;
    return anim_step_commit(-1);
}

// The step slot for a call; a missing function abandons the sequence.
AnimationStep* call_step_begin(bool has_fn)
{
    // A call step begins without an object because its arguments may be plain pointers. The
    // callers fill in the object field themselves.
    AnimationStep* step = anim_step_begin(nullptr, false);
    // A failed begin falls through and returns null without a further abandon. The abandon here
    // covers just the case where a slot was given but there is no function to put in it.
    if (step != nullptr && !has_fn) {
        anim_abandon();
        return nullptr;
    }
    return step;
}

// Note the crossing: the second argument is stored as the step's object and the first as its
// target. anim_step_start reads them back the same way, so the callback receives them in the order
// given here.
int register_call(void* first, void* second, AnimationCallback fn, int delay, int flags)
{
    AnimationStep* step = call_step_begin(fn != nullptr);
    if (step == nullptr) {
        return -1;
    }
    step->kind = ANIM_KIND_CALL;
    step->object = anim_arg(second);
    step->target = anim_arg(first);
    step->callback = fn;
    step->delay = delay;
    step->flags = flags;
    return anim_step_commit(-1);
}

// Redraws the area that an object call has just written to rect. Callers use it after that call
// has succeeded, because rect starts out uninitialised in anim_step_start. The elevation is the
// object's current one.
void refresh(Rect* rect, Object* object)
{
    tile_refresh_rect(rect, object->elevation);
}

} // namespace

// The null target is caught here because register_move would read it as a move to a tile, and the
// tile passed along is -1.
int register_object_move_to_object(Object* object, Object* target, int ap, int delay)
{
    if (target == nullptr) {
        anim_abandon();
        return -1;
    }
    return register_move(object, target, -1, -1, ap, delay, 1);
}

// Same guard as the walking version. The 19 asks for a run, which may still become a walk.
int register_object_run_to_object(Object* object, Object* target, int ap, int delay)
{
    if (target == nullptr) {
        anim_abandon();
        return -1;
    }
    return register_move(object, target, -1, -1, ap, delay, 19);
}

// With no target object there is no closing turn, so the critter keeps the facing its walk ends
// with.
int register_object_move_to_tile(Object* object, int tile, int elevation, int ap, int delay)
{
    return register_move(object, nullptr, tile, elevation, ap, delay, 1);
}

int register_object_run_to_tile(Object* object, int tile, int elevation, int ap, int delay)
{
    return register_move(object, nullptr, tile, elevation, ap, delay, 19);
}

int register_object_move_straight_to_tile(Object* object, int tile, int elevation, int anim, int delay)
{
    return register_straight(object, ANIM_KIND_MOVE_STRAIGHT, tile, elevation, anim, delay);
}

int register_object_animate_and_move_straight(Object* object, int tile, int elevation, int anim, int delay)
{
    return register_straight(object, ANIM_KIND_ANIMATE_AND_MOVE_STRAIGHT, tile, elevation, anim, delay);
}

int register_object_animate(Object* object, int anim, int delay)
{
    return register_simple(object, ANIM_KIND_ANIMATE, anim, delay, true);
}

int register_object_animate_reverse(Object* object, int anim, int delay)
{
    return register_simple(object, ANIM_KIND_ANIMATE_REVERSE, anim, delay, true);
}

int register_object_animate_and_hide(Object* object, int anim, int delay)
{
    return register_simple(object, ANIM_KIND_ANIMATE_AND_HIDE, anim, delay, true);
}

int register_object_animate_forever(Object* object, int anim, int delay)
{
    return register_simple(object, ANIM_KIND_ANIMATE_FOREVER, anim, delay, true);
}

int register_object_turn_towards(Object* object, int tile)
{
    return register_valued(object, ANIM_KIND_TURN_TOWARDS, tile, -1);
}

int register_object_inc_rotation(Object* object)
{
    return register_simple(object, ANIM_KIND_INC_ROTATION, 0, -1, false);
}

int register_object_dec_rotation(Object* object)
{
    return register_simple(object, ANIM_KIND_DEC_ROTATION, 0, -1, false);
}

// Registers the erase kind with flag 0. Starting the step does not look at this flag, so both
// erase registrations hide the object in the same way there.
int register_object_erase(Object* object)
{
    return register_flags(object, ANIM_KIND_ERASE, 0, -1);
}

int register_object_must_erase(Object* object)
{
    return register_flags(object, ANIM_KIND_ERASE, 1, -1);
}

int register_object_call(void* first, void* second, AnimationCallback fn, int delay)
{
    return register_call(first, second, fn, delay, 0);
}

// Same step as register_object_call except for flag 1, which anim_step_start itself does not read
// when it makes the call.
int register_object_must_call(void* first, void* second, AnimationCallback fn, int delay)
{
    return register_call(first, second, fn, delay, 1);
}

// Like register_call with a third argument, and with the same crossing of first and second. The
// function goes into callback3, so the kind must be ANIM_KIND_CALL3 for the start code to pick the
// matching pointer.
int register_object_call3(void* first, void* second, void* third, AnimationCallback3 fn, int delay)
{
    AnimationStep* step = call_step_begin(fn != nullptr);
    if (step == nullptr) {
        return -1;
    }
    step->kind = ANIM_KIND_CALL3;
    step->object = anim_arg(second);
    step->target = anim_arg(first);
    step->param3 = anim_arg(third);
    step->callback3 = fn;
    step->delay = delay;
    return anim_step_commit(-1);
}

// The sound is loaded now, not when the step starts, and its volume follows from where the object
// stands at registration. The step is then an ordinary call with the loaded sound as its first
// argument.
int register_object_play_sfx(Object* object, const char* name, int delay)
{
    AnimationStep* step = anim_step_begin(object, true);
    if (step == nullptr) {
        return -1;
    }
    Sound* sound = name != nullptr ? gsound_load_sound_volume(name, object, gsound_compute_relative_volume(object)) : nullptr;
    if (sound != nullptr) {
        // The object set by anim_step_begin stays in place and becomes the callback's second
        // argument.
        step->kind = ANIM_KIND_CALL;
        step->callback = gsnd_anim_sound;
        // A sound is not a game object, so it is stored as a bare pointer with no object handle.
        step->target = AnimationArg{OBJ_HANDLE_NONE, sound};
    } else {
        // A null name or a sound that will not load still takes up a step with its delay. The
        // registration succeeds and the rest of the sequence goes on silently.
        step->kind = ANIM_KIND_NOOP;
    }
    step->delay = delay;
    return anim_step_commit(-1);
}

int register_object_fset(Object* object, int flags, int delay)
{
    return register_flags(object, ANIM_KIND_SET_FLAGS, flags, delay);
}

int register_object_funset(Object* object, int flags, int delay)
{
    return register_flags(object, ANIM_KIND_CLEAR_FLAGS, flags, delay);
}

int register_object_flatten(Object* object, int delay)
{
    return register_flags(object, ANIM_KIND_TOGGLE_FLAT, 0, delay);
}

int register_object_change_fid(Object* object, int fid, int delay)
{
    AnimationStep* step = anim_step_begin(object, true);
    if (step == nullptr) {
        return -1;
    }
    step->kind = ANIM_KIND_CHANGE_FID;
    step->value = fid;
    step->delay = delay;
    // The new fid itself goes to the commit, not one built from an animation number.
    return anim_step_commit(fid);
}

int register_object_light(Object* object, int radius, int delay)
{
    return register_valued(object, ANIM_KIND_SET_LIGHT, radius, delay);
}

int register_object_outline(Object* object, bool on, int delay)
{
    return register_valued(object, ANIM_KIND_OUTLINE, on ? 1 : 0, delay);
}

// Registers two steps: the sound, which carries the caller's delay, and then the animation with
// delay 0. If the sound step cannot be registered, the animation is not attempted.
int register_object_take_out(Object* object, int weapon_code, int delay)
{
    // Checked before anything else because the sound name is built from the object.
    if (object == nullptr) {
        anim_abandon();
        return -1;
    }
    const char* name = gsnd_build_character_sfx_name(object, 38, weapon_code);
    if (register_object_play_sfx(object, name, delay) == -1) {
        return -1;
    }
    AnimationStep* step = anim_step_begin(object, true);
    if (step == nullptr) {
        return -1;
    }
    step->kind = ANIM_KIND_TAKE_OUT;
    // The weapon code is kept in value because the start code needs it again for anim_animate. The
    // commit below gets the fid for the same code.
    step->value = weapon_code;
    step->anim = 38;
    step->delay = 0;
    return anim_step_commit(anim_object_fid(object, 38, weapon_code));
}

// The landing place depends on whether the stairs share the object's elevation. With stairs on
// tile 10000 and the object on another elevation, the goal is tile 10200 on the stairs' elevation
// with animation 8. On the same elevation it is tile 10004, one elevation up, with animation 7.
int register_object_move_on_stairs(Object* object, Object* stairs, int delay)
{
    AnimationStep* step = anim_step_begin(object, true);
    if (step == nullptr) {
        return -1;
    }
    if (stairs == nullptr) {
        anim_abandon();
        return -1;
    }
    int tile;
    int elevation;
    int anim;
    if (stairs->elevation != object->elevation) {
        tile = stairs->tile + 200;
        elevation = stairs->elevation;
        anim = 8;
    } else {
        tile = stairs->tile + 4;
        elevation = stairs->elevation + 1;
        anim = 7;
    }
    // Stairs on the map's last rows or top elevation would send the climber off the grid.
    if (tile < 0 || tile >= OBJ_GRID_TILES || elevation < 0 || elevation >= OBJ_ELEVATIONS) {
        anim_abandon();
        return -1;
    }
    step->kind = ANIM_KIND_MOVE_ON_STAIRS;
    step->value = tile;
    step->elevation = elevation;
    step->anim = anim;
    step->delay = delay;
    return anim_step_commit(anim_object_fid(object, anim));
}

int register_object_check_falling(Object* object, int delay)
{
    return register_simple(object, ANIM_KIND_CHECK_FALLING, 5, delay, true);
}

// Reserves a second sequence and registers a step that will start it. The reserved slot's index is
// stored in the step, so the two sequences stay linked until the ping step starts.
int register_ping(int flags, int delay)
{
    AnimationStep* step = anim_step_begin(nullptr, false);
    if (step == nullptr) {
        return -1;
    }
    int taken = anim_take_slot(flags | ANIMATION_REQUEST_PING);
    if (taken == -1) {
        return -1;
    }
    // The flags are replaced, not added to, so the reserved mark is the sole flag on the slot. It
    // stays until the ping step clears it.
    anim_set[taken].flags = ANIM_SEQ_PING_RESERVED;

    step->kind = ANIM_KIND_PING;
    step->extra = taken;
    step->delay = delay;
    return anim_step_commit(-1);
}

// Gives 1 when an animation was launched, 0 when the work was finished within the call, and -1 on
// failure. Walks and pings hand on the result of the function they call, and callback results are
// folded into the same three values.
int anim_step_start(int slot, AnimationStep* step)
{
    // The object is looked up afresh, since time may have passed since registration.
    Object* object = anim_arg_object(step->object);
    // A step of a destroyed object cannot start; a call step may have no object.
    if (object == nullptr && !(step->kind == ANIM_KIND_CALL || step->kind == ANIM_KIND_CALL3 || step->kind == ANIM_KIND_PING
                               || step->kind == ANIM_KIND_NOOP)) {
        return -1;
    }
    Rect rect;
    switch (step->kind) {
    case ANIM_KIND_MOVE_TO_OBJECT:
    case ANIM_KIND_MOVE_TO_TILE:
        return anim_start_walk(slot, step);
    case ANIM_KIND_MOVE_STRAIGHT:
        // The helper reports success as 0, while a launched step must report 1, hence the
        // translation here and in the similar cases below.
        return anim_move_straight_to_tile(object, step->value, step->elevation, step->anim, slot, 0) == 0 ? 1 : -1;
    case ANIM_KIND_ANIMATE_AND_MOVE_STRAIGHT:
        return anim_move_straight_to_tile(object, step->value, step->elevation, step->anim, slot, ANIM_SAD_ANIMATE_WHILE_MOVING) == 0
            ? 1
            : -1;
    case ANIM_KIND_ANIMATE:
        return anim_animate(object, step->anim, slot, 0) == 0 ? 1 : -1;
    case ANIM_KIND_ANIMATE_REVERSE:
        return anim_animate(object, step->anim, slot, ANIM_SAD_REVERSE) == 0 ? 1 : -1;
    case ANIM_KIND_ANIMATE_AND_HIDE:
        if (anim_animate(object, step->anim, slot, ANIM_SAD_HIDE_ON_END) == 0) {
            return 1;
        }
        // Nothing to play: the object disappears at once instead.
        if (obj_turn_off(object, &rect) == 0) {
            refresh(&rect, object);
        }
        return 0;
    case ANIM_KIND_ANIMATE_FOREVER:
        return anim_animate(object, step->anim, slot, ANIM_SAD_FOREVER) == 0 ? 1 : -1;
    case ANIM_KIND_TURN_TOWARDS:
        // A prone critter keeps its rotation, yet the step still counts as done, so the sequence
        // is not stopped by it.
        if (!critter_is_prone(object)) {
            dude_stand(object, tile_dir(object->tile, step->value), -1);
        }
        return 0;
    case ANIM_KIND_INC_ROTATION:
        if (!critter_is_prone(object)) {
            // The result stays within 0 to 5: rotation 5 gives 6 % 6 = 0.
            dude_stand(object, (object->rotation % 6 + 1) % 6, -1);
        }
        return 0;
    case ANIM_KIND_DEC_ROTATION:
        if (!critter_is_prone(object)) {
            // Adding 5 steps back by one without a negative remainder: rotation 0 becomes 5, and
            // rotation 3 becomes 8 % 6 = 2.
            dude_stand(object, (object->rotation % 6 + 5) % 6, -1);
        }
        return 0;
    case ANIM_KIND_ERASE:
        if (obj_turn_off(object, &rect) == 0) {
            refresh(&rect, object);
        }
        return 0;
    case ANIM_KIND_CALL:
    case ANIM_KIND_CALL3: {
        // The null check at the top lets call steps through, so a call whose object has gone has
        // to be stopped here, before the callback receives its arguments.
        if (anim_call_object_gone(step)) {
            return -1;
        }
        void* first = anim_arg_value(step->target);
        void* second = anim_arg_value(step->object);
        int result = step->kind == ANIM_KIND_CALL ? step->callback(first, second)
                                                  : step->callback3(first, second, anim_arg_value(step->param3));
        if (result == 0) {
            return 0;
        }
        // Any result other than 0 and -1 is reduced to 1, so a callback that returns 7 is treated
        // as one that returned 1.
        return result == -1 ? -1 : 1;
    }
    case ANIM_KIND_SET_FLAGS:
        // The flags are compared as a whole, not bit by bit. Lighting or hiding given alone goes
        // through its own object function. Any other value, including a combination, is written
        // straight into the flags.
        if (step->flags == OBJECT_LIGHTING) {
            if (obj_turn_on_light(object, &rect) == 0) {
                refresh(&rect, object);
            }
        } else if (step->flags == OBJECT_HIDDEN) {
            if (obj_turn_off(object, &rect) == 0) {
                refresh(&rect, object);
            }
        } else {
            object->flags |= static_cast<unsigned int>(step->flags);
            obj_bound(object, &rect);
            refresh(&rect, object);
        }
        return 0;
    case ANIM_KIND_CLEAR_FLAGS:
        if (step->flags == OBJECT_LIGHTING) {
            if (obj_turn_off_light(object, &rect) == 0) {
                refresh(&rect, object);
            }
        } else if (step->flags == OBJECT_HIDDEN) {
            if (obj_turn_on(object, &rect) == 0) {
                refresh(&rect, object);
            }
        } else {
            // The bounds are taken before the bits are cleared, while the set case takes them
            // after setting. Either way the redrawn area is the one the object has with the flag
            // on.
            obj_bound(object, &rect);
            object->flags &= ~static_cast<unsigned int>(step->flags);
            refresh(&rect, object);
        }
        return 0;
    case ANIM_KIND_TOGGLE_FLAT:
        if (obj_toggle_flat(object, &rect) == 0) {
            refresh(&rect, object);
        }
        return 0;
    case ANIM_KIND_CHANGE_FID:
        anim_change_fid(object, -1, step->value);
        return 0;
    case ANIM_KIND_TAKE_OUT:
        // For this kind the last argument carries the weapon code, where the other calls to
        // anim_animate pass ANIM_SAD flags.
        return anim_animate(object, 38, slot, step->value) == 0 ? 1 : -1;
    case ANIM_KIND_SET_LIGHT:
        // The radius alone changes. The intensity is read from the object when the step starts, so
        // a change made since registration is kept.
        if (obj_set_light(object, step->value, object->lightIntensity, &rect) == 0) {
            refresh(&rect, object);
        }
        return 0;
    case ANIM_KIND_MOVE_ON_STAIRS:
        return anim_move_on_stairs(object, step->value, step->elevation, step->anim, slot) == 0 ? 1 : -1;
    case ANIM_KIND_CHECK_FALLING:
        return check_for_falling(object, step->anim, slot) == 0 ? 1 : -1;
    case ANIM_KIND_OUTLINE:
        // The low byte selects on or off, and each branch compares its own call with 0, so the
        // redraw happens just when the chosen call succeeded.
        if ((step->value & 0xFF) != 0 ? obj_turn_on_outline(object, &rect) == 0 : obj_turn_off_outline(object, &rect) == 0) {
            refresh(&rect, object);
        }
        return 0;
    case ANIM_KIND_PING: {
        AnimationSequence* waiting = &anim_set[step->extra];
        // The reservation is lifted before the check, so it is gone even when the step then fails
        // because the waiting sequence has no current step.
        waiting->flags &= ~ANIM_SEQ_PING_RESERVED;
        if (waiting->currentStep == ANIMATION_STEP_NONE) {
            return -1;
        }
        return anim_sequence_start(step->extra);
    }
    case ANIM_KIND_NOOP:
        return 0;
    }
    // Kinds never registered (13, 21, 22, 27, above 28).
    return -1;
}

} // namespace drovane
