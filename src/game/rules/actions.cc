// Walk-up actions of critters built as animation sequences: using objects and items on them, picking
// up, looting, using skills and talking. What the action achieves is decided by the call at its end.
// Up the layers: actions run the target's script procedures.
#include "game/rules/actions.h"
#include "game/base/game_shared.h"

#include <cstdint>

#include "game/base/message.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/protinst.h"
#include "game/scripts/scripts.h"
#include "game/base/game_monitor.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "plib/vxw/debug.h"

namespace drovane {

namespace {

// Builds the animation sequences that take a critter to a target and make something happen there.
// A public action checks its arguments, then approach or use_scenery_from_side opens the sequence
// with the walk and a distance check; the action adds animations and callbacks, and register_end
// closes it. The call_ functions adapt the game's operations to the untyped pointers the sequence
// carries. Weapon codes, frames and the prone state are read while the sequence is built, not when
// its steps run. Steps must be registered in the order they are to happen.
constexpr int ANIM_WALK = 1;
constexpr int ANIM_RUN = 19;
constexpr int ANIM_USE_SCENERY = 4;
constexpr int ANIM_MAGIC_HANDS_GROUND = 10;
constexpr int ANIM_MAGIC_HANDS_MIDDLE = 11;
constexpr int ANIM_PUT_AWAY = 39;

constexpr int SKILL_FIRST_AID = 6;
constexpr int SKILL_DOCTOR = 7;
constexpr int SKILL_SNEAK = 8;
constexpr int SKILL_LOCKPICK = 9;
constexpr int SKILL_STEAL = 10;
constexpr int SKILL_TRAPS = 11;
constexpr int SKILL_SCIENCE = 12;
constexpr int SKILL_REPAIR = 13;

// A container looted without being opened or closed.
constexpr int PID_LOOT_ONLY_CONTAINER = 213;

// Compares the animation code in the critter's current art id, so it tells what is being shown
// now, not what is queued.
bool is_walking_or_running(Object* critter)
{
    int anim = fid_anim_code(critter->fid);
    return anim == ANIM_WALK || anim == ANIM_RUN;
}

// Prints nothing when the list has no message of that number. The text belongs to the list and is
// not freed here.
void show_message(MessageList* list, int num)
{
    MessageListItem item;
    item.num = num;
    if (message_search(list, &item)) {
        game_monitor_print(item.text);
    }
}

int weapon_code(Object* critter)
{
    return fid_weapon_code(critter->fid);
}

// The action frame of the critter's art for the code (with the weapon code given), -1 when it has none.
int action_frame(Object* critter, int anim, int weaponCode)
{
    // The art id takes the rotation plus one, so rotation 0 is passed as 1 and rotation 5 as 6.
    int fid = art_id(OBJ_TYPE_CRITTER, fid_index(critter->fid), anim, weaponCode, (critter->rotation & 7) + 1);
    CacheEntry* handle;
    Art* art = art_ptr_lock(fid, &handle);
    if (art == nullptr) {
        return -1;
    }
    int frame = art_frame_action_frame(art);
    // The lock is released as soon as the frame number is copied out; the art must not be used
    // after this.
    art_ptr_unlock(handle);
    return frame;
}

// The sound of the animation, then the animation with the critter.
void sound_and_animation(Object* critter, int anim, int soundDelay)
{
    register_object_play_sfx(critter, gsnd_build_character_sfx_name(critter, anim, 0), soundDelay);
    register_object_animate(critter, anim, 0);
}

// Adapter for the sequence's call steps. The casts are unchecked, so the pointers must be
// registered in the same order as the parameters here: user first, then object.
int call_obj_use(void* user, void* object)
{
    return obj_use(static_cast<Object*>(user), static_cast<Object*>(object));
}

int call_obj_use_item_on(void* user, void* target, void* item)
{
    return obj_use_item_on(static_cast<Object*>(user), static_cast<Object*>(target), static_cast<Object*>(item));
}

int call_obj_use_skill_on(void* user, void* target, void* skill)
{
    // The skill number travels inside the pointer itself; it is never dereferenced.
    // action_use_skill_on packs it with the matching casts.
    return obj_use_skill_on(static_cast<Object*>(user), static_cast<Object*>(target),
        static_cast<int>(reinterpret_cast<intptr_t>(skill)));
}

int call_obj_pickup(void* critter, void* item)
{
    return obj_pickup(static_cast<Object*>(critter), static_cast<Object*>(item));
}

int call_obj_use_container(void* user, void* container)
{
    return obj_use_container(static_cast<Object*>(user), static_cast<Object*>(container));
}

int call_check_scenery_ap_cost(void* user, void* object)
{
    return check_scenery_ap_cost(static_cast<Object*>(user), static_cast<Object*>(object));
}

// Only asks the scripts module for the loot screen through a request; the result of that request
// is the step's result.
int call_loot_container(void* looter, void* container)
{
    return scripts_request_loot_container(static_cast<Object*>(looter), static_cast<Object*>(container));
}

int call_is_next_to(void* actor, void* target)
{
    return is_next_to(static_cast<Object*>(actor), static_cast<Object*>(target));
}

int call_can_talk_to(void* talker, void* target)
{
    return can_talk_to(static_cast<Object*>(talker), static_cast<Object*>(target));
}

int call_talk_to(void* talker, void* target)
{
    return talk_to(static_cast<Object*>(talker), static_cast<Object*>(target));
}

// Opens the sequence and walks the actor up to the target, ending it unless the actor gets next to it.
// `useAction`: the two use operations, which move outside combat rules when the actor's points read -1.
void approach(Object* actor, Object* target, bool useAction)
{
    // The player's current walk is dropped so that the new order replaces it. Other critters are
    // not interrupted here.
    if (actor == obj_dude && is_walking_or_running(actor)) {
        register_clear(actor);
    }
    int ap = actor->data.critter.combat.ap;
    // In combat the move is limited by the actor's action points. With useAction set and points at
    // -1, the actor moves as it does outside combat, with -1 in place of a limit.
    if (combat_running() && !(useAction && ap == -1)) {
        register_begin(ANIMATION_REQUEST_RESERVED);
        register_object_move_to_object(actor, target, ap, 0);
    } else {
        register_begin(actor == obj_dude ? ANIMATION_REQUEST_RESERVED : 1);
        // Distance decides the pace: at 4 hexes the actor walks, at 5 it runs.
        if (obj_dist(actor, target) > 4) {
            register_object_run_to_object(actor, target, -1, 0);
        } else {
            register_object_move_to_object(actor, target, -1, 0);
        }
    }
    // The move can end short of the target, so the distance is checked again once it is over.
    // Steps registered after this one run only if is_next_to returns 0.
    register_object_must_call(actor, target, call_is_next_to, -1);
}

// Using scenery of subtype 3: the actor stands in the hex in direction 2 of it.
int use_scenery_from_side(Object* actor, Object* target)
{
    if (actor == obj_dude && is_walking_or_running(actor)) {
        register_clear(actor);
    }
    int flags = actor == obj_dude || combat_running() ? ANIMATION_REQUEST_RESERVED | ANIMATION_REQUEST_NO_STAND
                                                       : 1 | ANIMATION_REQUEST_NO_STAND;
    // The walk goes to this one neighbouring hex rather than to the target, so the actor always
    // uses the scenery from the same side.
    int tile = tile_num_in_direction(target->tile, 2, 1);
    register_begin(flags);
    int ap = actor->data.critter.combat.ap;
    // Points of -1 count as unlimited even in combat, the same exception approach makes for use
    // actions.
    if (combat_running() && ap != -1) {
        register_object_move_to_tile(actor, tile, target->elevation, ap, 0);
    } else if (obj_dist(actor, target) > 4) {
        register_object_run_to_tile(actor, tile, target->elevation, -1, 0);
    } else {
        register_object_move_to_tile(actor, tile, target->elevation, -1, 0);
    }
    register_object_must_call(actor, target, call_is_next_to, -1);
    // Moving to a hex leaves the actor facing its direction of travel, so it has to be turned
    // before the use animation.
    register_object_turn_towards(actor, target->tile);
    register_object_must_call(actor, target, call_check_scenery_ap_cost, -1);
    // The code is kept from before the weapon is put away, because the same value is needed to
    // take it out again after the use. 0 means there is nothing to put away.
    int weapon = weapon_code(actor);
    if (weapon != 0) {
        sound_and_animation(actor, ANIM_PUT_AWAY, -1);
    }
    sound_and_animation(actor, ANIM_USE_SCENERY, -1);
    register_object_call(actor, target, call_obj_use, -1);
    if (weapon != 0) {
        register_object_take_out(actor, weapon, -1);
    }
    return register_end();
}

bool is_scenery_art(Object* object)
{
    return fid_type(object->fid) == OBJ_TYPE_SCENERY;
}

} // namespace

int action_use_an_item_on_object(Object* actor, Object* target, Object* item)
{
    if (actor == nullptr || target == nullptr) {
        return -1;
    }
    // Stays null unless the target has scenery art; the test for a low target below relies on that
    // before it reads scenery fields.
    Proto* proto = nullptr;
    if (is_scenery_art(target)) {
        if (proto_ptr(target->pid, &proto) == -1) {
            return -1;
        }
        // Only plain use takes the side approach. With an item in hand, scenery of subtype 3 goes
        // through the ordinary walk-up below.
        if (item == nullptr && proto->scenery.data.type == 3) {
            return use_scenery_from_side(actor, target);
        }
    }
    approach(actor, target, true);
    register_object_call(actor, target, call_check_scenery_ap_cost, -1);
    int weapon = weapon_code(actor);
    if (weapon != 0) {
        sound_and_animation(actor, ANIM_PUT_AWAY, -1);
    }
    // A prone critter, or scenery with bit 0x1 in its extended flags, is handled at ground level;
    // everything else at middle height.
    bool low = (pid_type(target->pid) == OBJ_TYPE_CRITTER && critter_is_prone(target))
        || (proto != nullptr && (proto->scenery.extendedFlags & 0x1) != 0);
    register_object_animate(actor, low ? ANIM_MAGIC_HANDS_GROUND : ANIM_MAGIC_HANDS_MIDDLE, -1);
    // A null item means using the target itself, which is how action_use_an_object gets its result
    // from this function.
    if (item == nullptr) {
        register_object_call(actor, target, call_obj_use, -1);
    } else {
        register_object_call3(actor, target, item, call_obj_use_item_on, -1);
    }
    if (weapon != 0) {
        register_object_take_out(actor, weapon, -1);
    }
    return register_end();
}

int action_use_an_object(Object* actor, Object* target)
{
    return action_use_an_item_on_object(actor, target, nullptr);
}

int a_use_obj(Object* actor, Object* target, Object* item)
{
    return action_use_an_item_on_object(actor, target, item);
}

// The player is the actor. While obj_dude is still null the null check in the action gives -1.
int use_an_object(Object* target)
{
    return action_use_an_object(obj_dude, target);
}

int action_get_an_object(Object* actor, Object* item)
{
    if (actor == nullptr || item == nullptr || fid_type(item->fid) != OBJ_TYPE_ITEM) {
        return -1;
    }
    // The sequence needs the item's prototype to choose between picking up and opening.
    Proto* proto;
    if (proto_ptr(item->pid, &proto) == -1) {
        return -1;
    }
    approach(actor, item, false);
    register_object_call(actor, item, call_check_scenery_ap_cost, -1);
    // Everything that is not a container is picked up, and so is a container whose prototype
    // allows it. Other containers are opened and looted in the branch below.
    if (proto->item.data.type != ITEM_TYPE_CONTAINER || proto_action_can_pickup(item->pid)) {
        register_object_animate(actor, ANIM_MAGIC_HANDS_GROUND, 0);
        // The weapon stays in hand during a pickup, so the frame is looked up with its code. Sound
        // and pickup are both tied to that frame, when the hand reaches the item.
        int frame = action_frame(actor, ANIM_MAGIC_HANDS_GROUND, weapon_code(actor));
        char base[ART_NAME_SLOT];
        // Without a base name the pickup goes ahead silently.
        if (art_get_base_name(fid_type(item->fid), fid_index(item->fid), base) == 0) {
            register_object_play_sfx(item, base, frame);
        }
        register_object_call(actor, item, call_obj_pickup, frame);
    } else {
        int weapon = weapon_code(actor);
        if (weapon != 0) {
            sound_and_animation(actor, ANIM_PUT_AWAY, -1);
        }
        int anim = (proto->item.data.container.openFlags & 0x1) != 0 ? ANIM_MAGIC_HANDS_GROUND : ANIM_MAGIC_HANDS_MIDDLE;
        register_object_animate(actor, anim, 0);
        // Weapon code 0, because any weapon has been put away by the time this animation plays.
        int frame = action_frame(actor, anim, 0);
        bool lootOnly = item->pid == PID_LOOT_ONLY_CONTAINER;
        if (!lootOnly) {
            register_object_call(actor, item, call_obj_use_container, frame);
        }
        if (weapon != 0) {
            register_object_take_out(actor, weapon, -1);
        }
        // The item's frame is read now, before the container step has run. A container at frame 0
        // is therefore used and then looted, while one at a later frame is only used. The
        // loot-only container skips the use step and is looted whatever its frame.
        if (item->frame == 0 || lootOnly) {
            register_object_call(actor, item, call_loot_container, -1);
        }
    }
    return register_end();
}

int get_an_object(Object* item)
{
    return action_get_an_object(obj_dude, item);
}

// Checks the art type, so only targets drawn as critters are accepted; containers go through
// action_get_an_object. No hand animation is played: the loot request follows the walk directly.
int action_loot_container(Object* actor, Object* target)
{
    if (actor == nullptr || target == nullptr || fid_type(target->fid) != OBJ_TYPE_CRITTER) {
        return -1;
    }
    approach(actor, target, false);
    register_object_call(actor, target, call_check_scenery_ap_cost, -1);
    register_object_call(actor, target, call_loot_container, -1);
    return register_end();
}

// Handles only the skill that needs no target. The player's running animations are cleared before
// the sneak flag flips, and any other skill returns -1 with nothing changed.
int action_skill_use(int skill)
{
    if (skill != SKILL_SNEAK) {
        return -1;
    }
    register_clear(obj_dude);
    pc_flag_toggle(PC_FLAG_SNEAKING);
    return 0;
}

// Gives -1 for every actor, so a caller can return it directly; only the player gets the message.
int action_use_skill_in_combat_error(Object* actor)
{
    if (actor == obj_dude) {
        show_message(&proto_main_msg_file, 902);
    }
    return -1;
}

// Whether the skill may be used on the target outside combat.
static bool skill_target_allowed(Object* actor, Object* target, int skill)
{
    int type = pid_type(target->pid);
    switch (skill) {
    case SKILL_FIRST_AID:
    case SKILL_DOCTOR:
        return type == OBJ_TYPE_CRITTER;
    case SKILL_LOCKPICK:
        return type == OBJ_TYPE_ITEM || type == OBJ_TYPE_SCENERY;
    case SKILL_STEAL:
        // Below 0x2000000 every target but the actor itself passes; from there up only 0x2000384
        // does, so 0x2000383 is refused.
        return (target->pid < 0x2000000 || target->pid == 0x2000384) && target != actor;
    case SKILL_TRAPS:
        return type != OBJ_TYPE_CRITTER;
    case SKILL_SCIENCE:
    case SKILL_REPAIR:
        if (type != OBJ_TYPE_CRITTER) {
            return true;
        }
        // Critters are normally refused here. Kill type 10 is accepted for both skills, kill type
        // 5 for science only.
        return critter_kill_count_type(target) == 10 || (skill == SKILL_SCIENCE && critter_kill_count_type(target) == 5);
    }
    // Skills without a case of their own are not restricted by target.
    return true;
}

int action_use_skill_on(Object* actor, Object* target, int skill)
{
    if (actor == nullptr || target == nullptr) {
        return -1;
    }
    if (skill < SKILL_FIRST_AID || skill > SKILL_REPAIR) {
        debug_printf("\nskill_use: invalid skill used.");
    }
    if (combat_running()) {
        if (skill != SKILL_SNEAK) {
            return action_use_skill_in_combat_error(actor);
        }
    } else {
        if (skill == SKILL_SNEAK) {
            pc_flag_toggle(PC_FLAG_SNEAKING);
            return 0;
        }
        // Refused before any sequence is opened, so nothing has to be undone.
        if (!skill_target_allowed(actor, target, skill)) {
            return -1;
        }
    }
    // Nobody walks up to the player outside combat: the sequence starts with the distance check
    // alone, and another critter must already be within one hex.
    if (!combat_running() && target == obj_dude) {
        register_begin(actor == obj_dude ? ANIMATION_REQUEST_RESERVED : 1);
        register_object_must_call(actor, target, call_is_next_to, -1);
    } else {
        approach(actor, target, false);
    }
    bool low = pid_type(target->pid) == OBJ_TYPE_CRITTER && critter_is_prone(target);
    register_object_animate(actor, low ? ANIM_MAGIC_HANDS_GROUND : ANIM_MAGIC_HANDS_MIDDLE, -1);
    // The number is widened to pointer size before the cast, so that call_obj_use_skill_on gets
    // the same value back.
    register_object_call3(actor, target, reinterpret_cast<void*>(static_cast<intptr_t>(skill)), call_obj_use_skill_on, -1);
    return register_end();
}

int action_talk_to(Object* talker, Object* target)
{
    // Only the player can start a talk this way, and only with a target whose prototype id is of
    // the critter type.
    if (talker != obj_dude || target == nullptr || pid_type(target->pid) != OBJ_TYPE_CRITTER) {
        return -1;
    }
    if (is_walking_or_running(talker)) {
        register_clear(talker);
    }
    register_begin(ANIMATION_REQUEST_RESERVED);
    if (combat_running()) {
        // Talking needs a clear line and at most 8 hexes, not contact. Outside combat the player
        // stays put when both already hold and runs otherwise; at distance 9 it runs even with a
        // clear line. In combat a move limited by action points is always registered.
        register_object_move_to_object(talker, target, talker->data.critter.combat.ap, 0);
    } else if (obj_dist(talker, target) > 8
        || combat_is_shot_blocked(talker, talker->tile, target->tile, target, nullptr) != 0) {
        register_object_run_to_object(talker, target, -1, 0);
    }
    // Checks range and line again after any movement, since the target may have moved or the run
    // may have stopped early. A -1 ends the sequence before the dialogue step.
    register_object_must_call(talker, target, call_can_talk_to, -1);
    register_object_call(talker, target, call_talk_to, -1);
    return register_end();
}

// The dialogue is only requested here, not run inside the animation step, and the result is 0 in
// every case.
int talk_to(Object* /*talker*/, Object* target)
{
    scripts_request_dialog(target);
    return 0;
}

// Follows the convention of sequence calls: 0 lets the sequence go on, -1 stops it. The limits
// must match those in action_talk_to, or the player could stay in place and then be refused.
int can_talk_to(Object* talker, Object* target)
{
    if (combat_is_shot_blocked(talker, talker->tile, target->tile, target, nullptr) == 0 && obj_dist(talker, target) <= 8) {
        return 0;
    }
    if (talker == obj_dude) {
        show_message(&misc_message_file, 2000);
    }
    return -1;
}

// Distances 0 and 1 both count as next to, so an actor on the target's own hex passes. On failure
// only the player is told; other critters just stop.
int is_next_to(Object* actor, Object* target)
{
    if (obj_dist(actor, target) <= 1) {
        return 0;
    }
    if (actor == obj_dude) {
        show_message(&misc_message_file, 2000);
    }
    return -1;
}

} // namespace drovane
