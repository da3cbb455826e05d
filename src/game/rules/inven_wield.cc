// Wielding and unwielding: the hand and worn marks, a lit flare's light, and the critter's art change as
// one animation sequence.
#include <algorithm>

#include "game/rules/inven.h"
#include "game/rules/item.h"
#include "game/rules/stat.h"
#include "game/base/game_bar.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/debug.h"

namespace drovane {

namespace {

// Marks items as held or worn through their object flags, keeps a critter's light in step with the
// lit flares in its hands, and queues the matching art changes. Wielding and unwielding change the
// flags at once, while the animation steps are registered between register_begin and register_end.
// The light functions read the same hand flags, so a mark must be changed before the light is
// worked out again. The inventory code in item.cc calls the flare functions too, when a held flare
// is added or removed.
constexpr int ANIM_PUT_AWAY = 39;
constexpr int PLAYER_LIGHT_DISTANCE = 4;
constexpr int PLAYER_LIGHT_INTENSITY = 0x10000;

// Only the player can have the left hand active; for other critters the right hand always counts,
// so wielding in their left hand leaves their art alone.
bool is_active_hand(Object* critter, int right_hand)
{
    int active_right = critter == obj_dude ? game_bar_is_item_right_hand() : 1;
    return (active_right != 0) == (right_hand != 0);
}

void set_light(Object* critter, int distance, int intensity)
{
    Rect rect;
    if (obj_set_light(critter, distance, intensity, &rect) == 0) {
        tile_refresh_rect(&rect, map_elevation);
    }
}

// The critter's own light: the player's, or another critter's prototype's; false when it has none to read.
bool own_light(Object* critter, int* distance, int* intensity)
{
    if (critter == obj_dude) {
        *distance = PLAYER_LIGHT_DISTANCE;
        *intensity = PLAYER_LIGHT_INTENSITY;
        return true;
    }
    Proto* proto;
    // On failure the outputs stay untouched; inven_light_distance relies on this to keep the
    // values it filled in beforehand.
    if (proto_ptr(critter->pid, &proto) != 0) {
        return false;
    }
    *distance = proto->critter.lightDistance;
    *intensity = proto->critter.lightIntensity;
    return true;
}

// The critter's own light again once a lit flare leaves its hand.
void restore_light(Object* critter)
{
    int distance;
    int intensity;
    if (own_light(critter, &distance, &intensity)) {
        set_light(critter, distance, intensity);
    }
}

bool is_critter(Object* object)
{
    return object != nullptr && pid_type(object->pid) == OBJ_TYPE_CRITTER;
}

bool is_held_lit_flare(const Object* item)
{
    return item->pid == PID_FLARE_LIT && (item->flags & (OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND)) != 0;
}

// A lit flare still marked for a hand in the critter's own list.
bool holds_lit_flare(Object* critter)
{
    // Only the top level is searched, so a flare inside a carried bag does not count.
    for (int i = 0; i < critter->inventory.length; i++) {
        if (is_held_lit_flare(critter->inventory.items[i].item)) {
            return true;
        }
    }
    return false;
}

int critter_fid(Object* critter, int index, int anim, int weapon_code)
{
    return art_id(OBJ_TYPE_CRITTER, index, anim, weapon_code, critter->rotation);
}

// Only adds steps: the caller must have opened the sequence and must close it.
void register_put_away(Object* critter)
{
    char* sfx = gsnd_build_character_sfx_name(critter, ANIM_PUT_AWAY, 0);
    register_object_play_sfx(critter, sfx, 0);
    register_object_animate(critter, ANIM_PUT_AWAY, 0);
}

// Closes the sequence that inven_wield opened. The old mark is cleared before the new one is set,
// so wearing the same armour again still ends with it marked. Armour bonuses are not touched here;
// adjust_ac handles those.
int wear(Object* critter, Object* armour)
{
    Object* old = inven_worn(critter);
    if (old != nullptr) {
        old->flags &= ~OBJECT_WORN;
    }
    armour->flags |= OBJECT_WORN;
    if (critter == obj_dude) {
        int index = stat_level(critter, STAT_GENDER) == 1 ? item_ar_female_fid(armour) : item_ar_male_fid(armour);
        if (index == -1) {
            index = 1;
        }
        // The current weapon code is carried over, so changing armour keeps the weapon in the art.
        register_object_change_fid(critter, critter_fid(critter, index, 0, fid_weapon_code(critter->fid)), 0);
    }
    return register_end();
}

} // namespace

int inven_wield(Object* critter, Object* item, int right_hand)
{
    if (critter == nullptr || item == nullptr) {
        return -1;
    }
    if (item_get_type(item) == ITEM_TYPE_ARMOR) {
        register_begin(ANIMATION_REQUEST_RESERVED);
        return wear(critter, item);
    }
    // Checked before the sequence opens, so a refusal leaves no registration behind.
    int code = std::max(item_w_anim_code(item), 0);
    if (art_exists(critter_fid(critter, fid_index(critter->fid), item_w_anim_weap(item, HIT_MODE_RIGHT_WEAPON_PRIMARY), code)) == 0) {
        debug_printf("\ninven_wield failed!  ERROR ERROR ERROR!");
        return -1;
    }
    register_begin(ANIMATION_REQUEST_RESERVED);
    Object* old = right_hand != 0 ? inven_right_hand(critter) : inven_left_hand(critter);
    if (old != nullptr && old != item) {
        old->flags &= ~(OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND);
        if (old->pid == PID_FLARE_LIT) {
            restore_light(critter);
        }
    }
    // This only adds a mark: an item already in the other hand keeps that mark too and then fills
    // both hands.
    item->flags |= right_hand != 0 ? OBJECT_IN_RIGHT_HAND : OBJECT_IN_LEFT_HAND;
    if (item->pid == PID_FLARE_LIT) {
        inven_flare_in_hand(critter, item);
    }
    // For the inactive hand only marks and light change, and the sequence closes without steps.
    if (is_active_hand(critter, right_hand)) {
        if (fid_weapon_code(critter->fid) != 0) {
            register_put_away(critter);
        }
        if (code != 0) {
            register_object_take_out(critter, code, -1);
        } else {
            register_object_change_fid(critter, critter_fid(critter, fid_index(critter->fid), 0, 0), -1);
        }
    }
    return register_end();
}

int inven_unwield(Object* critter, int right_hand)
{
    if (critter == nullptr) {
        return 0;
    }
    Object* item = right_hand != 0 ? inven_right_hand(critter) : inven_left_hand(critter);
    if (item != nullptr) {
        // The mark must go before the flare call, or holds_lit_flare would find this same flare
        // and leave the light on.
        item->flags &= ~(right_hand != 0 ? OBJECT_IN_RIGHT_HAND : OBJECT_IN_LEFT_HAND);
        if (item->pid == PID_FLARE_LIT) {
            inven_flare_out_of_hand(critter);
        }
    }
    // Decided by the weapon code in the art, not by whether an item was found, so an empty active
    // hand still resets the art.
    if (is_active_hand(critter, right_hand) && fid_weapon_code(critter->fid) != 0) {
        register_begin(ANIMATION_REQUEST_RESERVED);
        register_put_away(critter);
        register_object_change_fid(critter, critter_fid(critter, fid_index(critter->fid), 0, 0), -1);
        return register_end();
    }
    return 0;
}

void inven_flare_in_hand(Object* critter, Object* flare)
{
    if (is_critter(critter)) {
        // Each value takes the larger of the two: with a critter at distance 4, a flare of 8 gives
        // 8 and a flare of 2 leaves 4.
        set_light(critter, std::max(critter->lightDistance, flare->lightDistance),
                  std::max(critter->lightIntensity, flare->lightIntensity));
    }
}

void inven_flare_out_of_hand(Object* critter)
{
    if (is_critter(critter) && !holds_lit_flare(critter)) {
        restore_light(critter);
    }
}

int inven_light_distance(Object* critter)
{
    if (critter == nullptr) {
        return 0;
    }
    int distance = critter->lightDistance;
    int intensity = critter->lightIntensity;
    if (is_critter(critter)) {
        // Starts from the critter's own light because its current light may already include a
        // flare.
        own_light(critter, &distance, &intensity);
    }
    for (int i = 0; i < critter->inventory.length; i++) {
        Object* item = critter->inventory.items[i].item;
        if (is_held_lit_flare(item)) {
            distance = std::max(distance, item->lightDistance);
        }
    }
    return distance;
}

} // namespace drovane
