// Records shared by the sequencer, its steps and the playbacks.
#pragma once

#include "game/world/anim.h"
#include "game/world/cache.h"
#include "game/world/object.h"
#include "game/world/path.h"

namespace drovane {

constexpr int ANIMATION_SEQUENCE_LIST_CAPACITY = 21;
constexpr int ANIMATION_SEQUENCE_STEP_CAPACITY = 40;
constexpr int ANIMATION_SAD_LIST_CAPACITY = 16;
constexpr int ANIMATION_ORDINARY_LIMIT = 13;
constexpr int ANIMATION_STEP_NONE = -1000;
constexpr int ANIMATION_POSITION_START = -2000;
// The perk that lets the player run while sneaking.
constexpr int PERK_SILENT_RUNNING = 15;

enum AnimationSequenceFlags {
    ANIM_SEQ_PRIORITY = 0x01,
    ANIM_SEQ_COMBAT = 0x02,
    ANIM_SEQ_RESERVED = 0x04,
    ANIM_SEQ_REGISTERING = 0x08,
    ANIM_SEQ_PING_RESERVED = 0x10,
    ANIM_SEQ_ENDED_IN_PASS = 0x20,
    ANIM_SEQ_INTERRUPTIBLE = 0x40,
    ANIM_SEQ_NO_STAND = 0x80,
};

enum AnimationStepKind {
    ANIM_KIND_MOVE_TO_OBJECT = 0,
    ANIM_KIND_MOVE_TO_TILE = 1,
    ANIM_KIND_MOVE_STRAIGHT = 2,
    ANIM_KIND_ANIMATE_AND_MOVE_STRAIGHT = 3,
    ANIM_KIND_ANIMATE = 4,
    ANIM_KIND_ANIMATE_REVERSE = 5,
    ANIM_KIND_ANIMATE_AND_HIDE = 6,
    ANIM_KIND_TURN_TOWARDS = 7,
    ANIM_KIND_INC_ROTATION = 8,
    ANIM_KIND_DEC_ROTATION = 9,
    ANIM_KIND_ERASE = 10,
    ANIM_KIND_CALL = 11,
    ANIM_KIND_CALL3 = 12,
    ANIM_KIND_SET_FLAGS = 14,
    ANIM_KIND_CLEAR_FLAGS = 15,
    ANIM_KIND_TOGGLE_FLAT = 16,
    ANIM_KIND_CHANGE_FID = 17,
    ANIM_KIND_TAKE_OUT = 18,
    ANIM_KIND_SET_LIGHT = 19,
    ANIM_KIND_MOVE_ON_STAIRS = 20,
    ANIM_KIND_CHECK_FALLING = 23,
    ANIM_KIND_OUTLINE = 24,
    ANIM_KIND_ANIMATE_FOREVER = 25,
    ANIM_KIND_PING = 26,
    ANIM_KIND_NOOP = 28,
};

// A step's argument. A sequence outlives the call that registered it, so an object is kept by its handle
// and reads as none once destroyed, even when a new object has taken its memory; a call's argument that
// names no object (a number, a sound) is kept as it was given.
struct AnimationArg {
    ObjectHandle handle;
    void* value;
};

// An argument for the pointer: the object's handle when it names a live object, else the plain value.
AnimationArg anim_arg(void* pointer);
// The object the argument names, or null once it is destroyed or when it names none.
Object* anim_arg_object(const AnimationArg& arg);
// What a call step hands its callback: the object (null once destroyed) or the plain value.
void* anim_arg_value(const AnimationArg& arg);

struct AnimationStep {
    int kind;
    // The object acted on; the second argument of call steps.
    AnimationArg object;
    // The target of a move to an object; the first argument of call steps; a sound step's sound.
    AnimationArg target;
    int value;
    int elevation;
    int anim;
    int delay;
    AnimationCallback callback;
    AnimationCallback3 callback3;
    int flags;
    // Action-point limit of moves, the slot a ping reserved.
    int extra;
    // The third argument of a three-argument call.
    AnimationArg param3;
    CacheEntry* artLock;
};

// Whether an object the call step was given has been destroyed since: such a call is not made.
bool anim_call_object_gone(const AnimationStep* step);

struct AnimationSequence {
    int currentStep;
    int completed;
    int count;
    int flags;
    AnimationStep steps[ANIMATION_SEQUENCE_STEP_CAPACITY];
};

enum AnimationPlaybackFlags {
    ANIM_SAD_REVERSE = 0x01,
    ANIM_SAD_STRAIGHT = 0x02,
    ANIM_SAD_NO_ANIM = 0x04,
    ANIM_SAD_ANIMATE_WHILE_MOVING = 0x10,
    ANIM_SAD_HIDE_ON_END = 0x40,
    ANIM_SAD_FOREVER = 0x80,
};

struct AnimationPlayback {
    int flags;
    // Read through anim_playback_object: a playback can outlive its object within a frame.
    ObjectHandle obj;
    int fid;
    int anim;
    unsigned int lastTick;
    int tpf;
    int slot;
    int pathLength;
    int position;
    int destTile;
    union {
        unsigned char directions[PATH_MAX_STEPS * 4];
        StraightPathNode nodes[STRAIGHT_PATH_MAX_NODES];
    };
};

extern AnimationSequence anim_set[ANIMATION_SEQUENCE_LIST_CAPACITY];
extern AnimationPlayback sad[ANIMATION_SAD_LIST_CAPACITY];
extern int curr_sad;
extern int curr_anim_set;
extern int curr_anim_counter;
extern bool anim_in_anim_stop;
extern bool anim_in_bk;

// A free sequence slot for a new registration, or -1: none free (with ANIMATION_REQUEST_PING, none a
// ping holds), or the ordinary limit reached by a request that is not reserved.
int anim_take_slot(int flags);
// Starts a closed sequence (at register_end or at its ping): -1 when it has already ended.
int anim_sequence_start(int slot);
// 0 while the sequence runs or waits, -1 once it has ended.
int anim_set_check(int slot);
int anim_set_end(int slot);
// One running step of the slot has completed.
void anim_step_completed(int slot);
// Drops the open registration, releasing what its steps hold.
void anim_abandon();
// The step slot to fill for the open sequence after the capacity and object checks (null: refused).
AnimationStep* anim_step_begin(Object* object, bool check_object);
// Verifies the art (fid -1: none) and counts the filled step; 0, or -1 having abandoned.
int anim_step_commit(int fid);
// The object's art for the animation, with the weapon given or the one it holds, facing its rotation.
int anim_object_fid(Object* object, int anim, int weapon);
int anim_object_fid(Object* object, int anim);
// Starts a step by its kind: 0 completed at once, 1 running, -1 cannot start.
int anim_step_start(int slot, AnimationStep* step);
// A walk playback towards the step's target or tile: as anim_step_start.
int anim_start_walk(int slot, AnimationStep* step);
// The object the playback moves, or null once it is destroyed.
Object* anim_playback_object(const AnimationPlayback* playback);
// Marks the playback finished and completes its step.
void anim_sad_finish(AnimationPlayback* playback);

} // namespace drovane
