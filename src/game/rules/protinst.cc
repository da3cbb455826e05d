// Doors, containers and locks.
// Up the layers: using a prototype instance runs its script.
#include "game/rules/protinst.h"

#include <cstdio>
#include <cstring>

#include "game/base/message.h"
#include "game/scripts/scripts.h"
#include "game/base/game_monitor.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/rect.h"

namespace drovane {

namespace {

// Opens, closes, locks and jams doors and containers. A use is first offered to the object's
// script; if the script leaves the default standing, an animation sequence is registered between
// register_begin and register_end and plays out through callbacks. A door's state lives in two
// places, the displayed frame and the DOOR_OPEN bit, and check_door_state ends door sequences by
// bringing frame, object flags, light and screen into line with the bit. Containers used by a
// critter go by the frame alone.
const ProtinstTestHooks* test_hooks = nullptr;

// Set and cleared together by check_door_state, so that an open door stops blocking movement,
// light and shots at the same moment.
constexpr unsigned int OPEN_OBJECT_FLAGS = OBJECT_NO_BLOCK | OBJECT_LIGHT_THRU | OBJECT_SHOOT_THRU;

bool is_container(Object* object, Proto* proto)
{
    return pid_type(object->pid) == OBJ_TYPE_ITEM && proto->item.data.type == 1;
}

bool is_door(Object* object, Proto* proto)
{
    // The kind has to be tested first: the type word sits at the same place in every prototype, so
    // an item of type 0 would otherwise pass for a door.
    return pid_type(object->pid) == OBJ_TYPE_SCENERY && proto->scenery.data.type == 0;
}

// The word that holds the lock bits: a container's updated flags, a door's door flags.
int* lock_word(Object* object)
{
    // Looks at the object's kind only, not its prototype, so any item or scenery object can carry
    // the locked bit, while jam_word insists on a container or a door. The object must not be
    // null.
    switch (pid_type(object->pid)) {
    case OBJ_TYPE_ITEM:
        return &object->data.flags;
    case OBJ_TYPE_SCENERY:
        return &object->data.door.openFlags;
    }
    return nullptr;
}

// The jam word of a container or a door; null for anything else or an unreadable prototype.
int* jam_word(Object* object)
{
    Proto* proto;
    if (object == nullptr || proto_ptr(object->pid, &proto) == -1)
        return nullptr;
    if (is_container(object, proto))
        return &object->data.flags;
    if (is_door(object, proto))
        return &object->data.door.openFlags;
    return nullptr;
}

// Kind 0 is the opening sound, 1 the closing sound and 2 the sound of a locked object.
void play_sfx(Object* object, int kind)
{
    gsound_play_sfx_file(gsnd_build_open_sfx_name(object, kind));
}

// Adapts the typed step to the void pointer signature that registered calls use; the same goes for
// the next two.
int set_open_cb(void* object, void* unused)
{
    return set_door_state_open(static_cast<Object*>(object), static_cast<Object*>(unused));
}

int set_closed_cb(void* object, void* unused)
{
    return set_door_state_closed(static_cast<Object*>(object), static_cast<Object*>(unused));
}

int check_state_cb(void* object, void* unused)
{
    return check_door_state(static_cast<Object*>(object), static_cast<Object*>(unused));
}

// Adds to the sequence being built, so it belongs between register_begin and register_end. Closing
// plays the opening animation backwards, which is why one piece of art serves both directions.
void register_swing(Object* object, bool opening, int sfx_delay)
{
    if (opening) {
        register_object_play_sfx(object, gsnd_build_open_sfx_name(object, 0), sfx_delay);
        register_object_animate(object, 0, 0);
    } else {
        register_object_play_sfx(object, gsnd_build_open_sfx_name(object, 1), sfx_delay);
        register_object_animate_reverse(object, 0, 0);
    }
}

// Offers a procedure to the object's script with the user as source: -1 when the record cannot be had or the
// procedure destroyed the object or the user (the use then does nothing more), 1 when the script overrides the
// default, 0 otherwise.
int offer_proc(Object* object, Object* source, int proc)
{
    // No script is attached, so nothing can object and the default goes ahead.
    if (object->sid == -1)
        return 0;
    ProcRun run = scr_run_obj_proc(object, proc, source, object);
    // Checked before anything else touches the object or the user, since the procedure may have
    // destroyed either one.
    if (!run.all_live() || run.script == nullptr)
        return -1;
    return run.overridden() ? 1 : 0;
}

bool print_proto_message(int number, const char* name)
{
    MessageListItem item;
    item.num = number;
    if (!message_search(&proto_main_msg_file, &item))
        return false;
    // The text is data: only its one "%s" is filled, never used as a format.
    char text[260];
    // Splits the text around the first mark. "You open %s." with the name "crate" has a prefix of
    // 9 characters and becomes "You open crate."; a null name leaves the gap unfilled, and results
    // over 259 characters are cut.
    const char* mark = std::strstr(item.text, "%s");
    if (mark != nullptr) {
        std::snprintf(text, sizeof(text), "%.*s%s%s", static_cast<int>(mark - item.text), item.text,
            name != nullptr ? name : "", mark + 2);
    } else {
        std::snprintf(text, sizeof(text), "%s", item.text);
    }
    game_monitor_print(text);
    return true;
}

} // namespace

void protinst_set_test_hooks(const ProtinstTestHooks* hooks)
{
    // Keeps the pointer, not a copy, so the hooks must outlive their use. Null brings the normal
    // rules back.
    test_hooks = hooks;
}

bool obj_is_lockable(Object* object)
{
    // The jam word exists for containers and doors only, so finding it doubles as the test.
    return jam_word(object) != nullptr;
}

bool obj_is_openable(Object* object)
{
    return jam_word(object) != nullptr;
}

bool obj_is_a_portal(Object* object)
{
    Proto* proto;
    if (object == nullptr || proto_ptr(object->pid, &proto) == -1)
        return false;
    // The first word of the type data of every prototype kind sits at the same place.
    return proto->scenery.data.type == 0;
}

bool obj_is_locked(Object* object)
{
    if (object == nullptr)
        return false;
    int* word = lock_word(object);
    // Other kinds have no lock word, and they count as unlocked.
    return word != nullptr && (*word & LOCK_LOCKED) != 0;
}

int obj_lock(Object* object)
{
    int* word = object != nullptr ? lock_word(object) : nullptr;
    if (word == nullptr)
        return -1;
    *word |= LOCK_LOCKED;
    return 0;
}

int obj_unlock(Object* object)
{
    int* word = object != nullptr ? lock_word(object) : nullptr;
    if (word == nullptr)
        return -1;
    *word &= ~LOCK_LOCKED;
    return 0;
}

bool obj_is_open(Object* object)
{
    // Goes by the frame, not by DOOR_OPEN, so a door that is still swinging shut counts as open
    // until it shows frame 0.
    return object != nullptr && object->frame != 0;
}

int obj_lock_is_jammed(Object* object)
{
    int* word = jam_word(object);
    return word != nullptr && (*word & LOCK_JAMMED) != 0 ? 1 : 0;
}

int obj_jam_lock(Object* object)
{
    int* word = jam_word(object);
    if (word == nullptr)
        return -1;
    *word |= LOCK_JAMMED;
    return 0;
}

int obj_unjam_lock(Object* object)
{
    int* word = jam_word(object);
    if (word == nullptr)
        return -1;
    *word &= ~LOCK_JAMMED;
    return 0;
}

int obj_unjam_all_locks()
{
    if (test_hooks != nullptr && test_hooks->unjam_all_locks != nullptr)
        return test_hooks->unjam_all_locks();
    // Visits every object; for those that are neither container nor door obj_unjam_lock returns
    // -1, which is ignored here.
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next())
        obj_unjam_lock(object);
    return 0;
}

int obj_toggle_open(Object* object)
{
    if (object == nullptr || !obj_is_openable(object) || obj_is_locked(object))
        return -1;
    // Past the checks the object is openable and unlocked, so moving it also frees a jam.
    obj_unjam_lock(object);
    register_begin(2);
    // The current frame picks the direction. The bit is changed first, then sound and animation
    // follow, and check_state_cb comes last because it settles the object according to that bit.
    if (object->frame != 0) {
        register_object_must_call(object, object, set_closed_cb, -1);
        register_swing(object, false, -1);
    } else {
        register_object_must_call(object, object, set_open_cb, -1);
        register_swing(object, true, -1);
    }
    register_object_must_call(object, object, check_state_cb, -1);
    register_end();
    return 0;
}

int obj_open(Object* object)
{
    // Toggling an object that is already open would close it, hence the test. A refusal, for
    // instance because of a lock, is not passed on: the result is 0 either way.
    if (object != nullptr && !obj_is_open(object))
        obj_toggle_open(object);
    return 0;
}

int obj_close(Object* object)
{
    if (object != nullptr && obj_is_open(object))
        obj_toggle_open(object);
    return 0;
}

int obj_use_door(Object* user, Object* door, int passThrough)
{
    if (test_hooks != nullptr && test_hooks->use_door != nullptr)
        return test_hooks->use_door(user, door, passThrough);
    if (door == nullptr)
        return -1;
    if (obj_is_locked(door))
        play_sfx(door, 2);
    int offered = offer_proc(door, user, SCRIPT_PROC_USE);
    if (offered == -1)
        return -1;
    // The script has handled the use itself, which counts as success, so no default swing is
    // added.
    if (offered == 1)
        return 0;
    // The bit is set while frame 0 still shows, as happens when an opening sequence has run its
    // first step but the swing has not moved yet. A second use at that point is refused.
    if (door->frame == 0 && (door->data.door.openFlags & DOOR_OPEN) != 0)
        return -1;

    register_begin(2);
    // Read after the script has run, because the script may have changed the frame.
    bool open = door->frame != 0;
    if (passThrough == 0) {
        register_object_call(door, door, open ? set_closed_cb : set_open_cb, -1);
        register_swing(door, !open, -1);
    } else {
        // Passing through swings the door one way and back without touching DOOR_OPEN, so the
        // final check finds the old bit and leaves the door in the state it had before.
        register_swing(door, !open, -1);
        register_swing(door, open, -1);
    }
    register_object_must_call(door, door, check_state_cb, -1);
    register_end();
    return 0;
}

int obj_use_container(Object* user, Object* container)
{
    Proto* proto;
    if (container == nullptr || proto_ptr(container->pid, &proto) == -1 || !is_container(container, proto))
        return -1;
    // Unlike at a door, the lock ends the use before the script is asked. Only the player is told
    // why.
    if (obj_is_locked(container)) {
        play_sfx(container, 2);
        if (user == obj_dude)
            print_proto_message(487, nullptr);
        return -1;
    }
    int offered = offer_proc(container, user, SCRIPT_PROC_USE);
    // A script override gives -1 here, whereas obj_use_door reports it as 0.
    if (offered != 0)
        return -1;

    // Remembered before the swing is registered, because it also picks the message: 485 when
    // opening, 486 when closing.
    bool open = container->frame != 0;
    register_begin(2);
    register_swing(container, !open, 0);
    register_end();
    if (user == obj_dude && !print_proto_message(open ? 486 : 485, object_name(container)))
        return -1;
    return 0;
}

int set_door_state_open(Object* object, Object* /*unused*/)
{
    // Changes the bit only; flags, light and frame follow when check_door_state runs.
    if (object != nullptr)
        object->data.door.openFlags |= DOOR_OPEN;
    return 0;
}

int set_door_state_closed(Object* object, Object* /*unused*/)
{
    if (object != nullptr)
        object->data.door.openFlags &= ~DOOR_OPEN;
    return 0;
}

int check_door_state(Object* object, Object* /*unused*/)
{
    if (object == nullptr)
        return -1;
    Rect before;
    // Taken before the frame or position changes, so that the area the object used to cover can be
    // redrawn at the end.
    obj_bound(object, &before);
    bool open = (object->data.door.openFlags & DOOR_OPEN) != 0;
    if (open)
        object->flags |= OPEN_OBJECT_FLAGS;
    else
        object->flags &= ~OPEN_OBJECT_FLAGS;
    // The light-through flag may just have changed, so light is rebuilt before the display is
    // refreshed.
    obj_rebuild_all_light();
    tile_refresh_display();

    // A closed object already at frame 0 needs no move, so its art is never locked.
    if (!open && object->frame == 0)
        return 0;
    CacheEntry* handle;
    // Once this succeeds, each way out must unlock the handle, including the early return below.
    Art* art = art_ptr_lock(object->fid, &handle);
    if (art == nullptr)
        return -1;
    // Frames count from 0, so art with 5 frames gives 4. An open door stopped at frame 1 then
    // takes the offsets of frames 2, 3 and 4 before it is set to frame 4.
    int last = art_frame_max_frame(art) - 1;
    if (open && object->frame >= last) {
        art_ptr_unlock(handle);
        return 0;
    }
    if (open) {
        // The frames the animation skipped still move the object by their offsets.
        for (int frame = object->frame + 1; frame <= last; frame++) {
            int x;
            int y;
            if (art_frame_hot(art, frame, object->rotation, &x, &y) == 0)
                obj_offset(object, x, y, nullptr);
        }
        obj_set_frame(object, last, nullptr);
    } else {
        for (int frame = object->frame - 1; frame >= 0; frame--) {
            int x;
            int y;
            if (art_frame_hot(art, frame, object->rotation, &x, &y) == 0)
                obj_offset(object, -x, -y, nullptr);
        }
        obj_set_frame(object, 0, nullptr);
    }
    Rect after;
    obj_bound(object, &after);
    // Joins the old and new bounds into one rectangle, so the redraw covers both where the object
    // was and where it is now.
    rect_min_bound(&before, &after, &after);
    tile_refresh_rect(&after, map_elevation);
    art_ptr_unlock(handle);
    return 0;
}

} // namespace drovane
