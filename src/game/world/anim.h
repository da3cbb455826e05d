// Animation sequences: a caller describes what objects are to do over the next frames as a short list
// of steps (register_begin, step registrations, register_end); playbacks advance the steps that take
// time once a pass; the player's walks, idle fidgets and standing up are built on top.
#pragma once

namespace drovane {

struct Object;

// ---- sequences ----

// Begin flags.
constexpr int ANIMATION_REQUEST_RESERVED = 0x02;
constexpr int ANIMATION_REQUEST_NO_STAND = 0x04;
constexpr int ANIMATION_REQUEST_PING = 0x100;
constexpr int ANIMATION_REQUEST_INSIGNIFICANT = 0x200;

void anim_init();
void anim_reset();
void anim_exit();
// Ends every running animation sequence and empties the playbacks.
void anim_stop();

// Opens a sequence for registration; 0, or -1 when one is open, every sequence is being ended or no
// slot may be taken. Registration is all or nothing: the first failing step registration abandons
// the open sequence, and later registrations and register_end then return -1.
int register_begin(int flags);
int register_priority(int flag);
// Closes and starts the open sequence; -1 when none is open.
int register_end();
// Ends the first sequence the object takes part in: 0, -2 when it has priority (left running), -1 none.
// The object itself stays in the world even when that sequence was to remove it: the caller goes on with it.
int register_clear(Object* object);
// register_clear for a caller that goes on with the object: what the ended sequence still had to do (a damage
// report) may destroy it. The object again, or null when it is gone.
Object* register_clear_found(Object* object);
// Ends every running sequence with a step that names the object, and abandons an open registration that
// names it, before the object is destroyed, so no step or end call meets it afterwards.
void anim_forget_object(Object* object);
// -1 when the object takes part in a sequence other than the open one.
int anim_busy(Object* object);
int check_registry(Object* object);

// Stands the critter still facing the rotation, with the given art or (fid -1) its standing art.
void dude_stand(Object* critter, int rotation, int fid);

// ---- steps; each 0 when appended (moves: also when nothing needs doing), -1 otherwise ----

using AnimationCallback = int (*)(void*, void*);
using AnimationCallback3 = int (*)(void*, void*, void*);

int register_object_move_to_object(Object* object, Object* target, int ap, int delay);
int register_object_run_to_object(Object* object, Object* target, int ap, int delay);
int register_object_move_to_tile(Object* object, int tile, int elevation, int ap, int delay);
int register_object_run_to_tile(Object* object, int tile, int elevation, int ap, int delay);
int register_object_move_straight_to_tile(Object* object, int tile, int elevation, int anim, int delay);
int register_object_animate_and_move_straight(Object* object, int tile, int elevation, int anim, int delay);
int register_object_animate(Object* object, int anim, int delay);
int register_object_animate_reverse(Object* object, int anim, int delay);
int register_object_animate_and_hide(Object* object, int anim, int delay);
int register_object_animate_forever(Object* object, int anim, int delay);
int register_object_turn_towards(Object* object, int tile);
int register_object_inc_rotation(Object* object);
int register_object_dec_rotation(Object* object);
int register_object_erase(Object* object);
int register_object_must_erase(Object* object);
int register_object_call(void* first, void* second, AnimationCallback fn, int delay);
int register_object_must_call(void* first, void* second, AnimationCallback fn, int delay);
int register_object_call3(void* first, void* second, void* third, AnimationCallback3 fn, int delay);
int register_object_play_sfx(Object* object, const char* name, int delay);
int register_object_fset(Object* object, int flags, int delay);
int register_object_funset(Object* object, int flags, int delay);
int register_object_flatten(Object* object, int delay);
int register_object_change_fid(Object* object, int fid, int delay);
int register_object_light(Object* object, int radius, int delay);
int register_object_outline(Object* object, bool on, int delay);
int register_object_take_out(Object* object, int weapon_code, int delay);
int register_object_move_on_stairs(Object* object, Object* stairs, int delay);
int register_object_check_falling(Object* object, int delay);
int register_ping(int flags, int delay);

// ---- playback ----

// The background process: advances each playback whose frame time has come by one frame.
void object_animate();
int anim_animate(Object* object, int anim, int slot, int flags);
int anim_move_straight_to_tile(Object* object, int tile, int elevation, int anim, int slot, int flags);
int anim_move_on_stairs(Object* object, int tile, int elevation, int anim, int slot);
int check_for_falling(Object* object, int anim, int slot);
// Milliseconds a frame of the art lasts for the object (never below 1).
int compute_tpf(Object* object, int fid);
int anim_hide(Object* object, int slot);
int anim_change_fid(Object* object, int slot, int fid);

// ---- the player's moves, idle fidgets, standing up ----

// The hex under the mouse, or -1; in combat with Ctrl held an attack's cost is reserved from *ap.
int check_move(int* ap);
// Walks to the hex under the mouse, or runs when it is the hex of the previous order; 0 or -1.
int dude_move(int ap);
int dude_run(int ap);
// Background process: now and then one visible idle critter plays its idle animation.
void dude_fidget();
// Orders a knocked-down critter to stand up; its knocked-down bit is cleared in any case.
void dude_standup(Object* critter);

} // namespace drovane
