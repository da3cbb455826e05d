// The decisions of the combat AI: whom a critter perceives and takes as its enemy, which weapon it would
// use, whether it joins, stops or retaliates, and its turn (running away, healing, weapon, hit mode and
// location, moving in).
// Up the layers: the AI runs critters' combat procedures.
#include "game/rules/combat_ai.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>
#include <cstdio>

#include "game/base/config.h"
#include "game/base/message.h"
#include "game/rules/actions.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/party.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/inven.h"
#include "game/scripts/scripts.h"
#include "game/base/game_monitor.h"
#include "game/base/game_config.h"
#include "game/base/game_shared.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "plib/vxw/input.h"
#include "plib/vxw/memory.h"

namespace drovane {

namespace {

// The unarmed animation. ai_try_attack keeps to bare hands only when the critter's body has art
// for it.
constexpr int ANIM_PUNCH = 16;
constexpr int ANIM_MAGIC_HANDS_MIDDLE = 11;
// The healing drugs a critter takes by itself.
constexpr int PID_STIMPAK = 40;
// Either drug will do: ai_heal takes whichever comes first in the inventory, with no preference
// for the stronger one.
constexpr int PID_SUPER_STIMPAK = 144;

// The AI's copy of the combat list, by handle: a critter destroyed while listed reads as null, even when a
// new object takes its memory. The one destruction path also takes it out.
ObjectHandle* curr_crit_list = nullptr;
// The entries in use, at the front of the list. Sorting and removal both move entries, so an index
// into the list means nothing after either of them.
int curr_crit_num = 0;

// The reference points into the critter itself: it is good only while the critter lives, and the
// object's type is not checked here. Where an object may be null or something else, test it with
// is_critter first.
CombatData& combat_data(Object* critter)
{
    return critter->data.critter.combat;
}

bool is_critter(Object* object)
{
    return object != nullptr && pid_type(object->pid) == OBJ_TYPE_CRITTER;
}

// Nearest first by distance to the center, each distance measured once (it is walked tile by tile); empty
// entries last. Ties keep their order (a stable sort).
template <typename Entry, typename ToObject>
void sort_nearer_by_key(Entry* list, int count, Object* center, ToObject to_object)
{
    // Kept between calls so that its storage is reused, one buffer for each instantiation. Nothing
    // called during the sort may therefore start another sort of the same kind.
    static std::vector<std::pair<int, Entry>> keyed;
    keyed.clear();
    for (int i = 0; i < count; i++) {
        Object* object = to_object(list[i]);
        // INT_MAX puts a null entry behind any measured distance: distances 7, null, 3 come out as
        // 3, 7, null.
        keyed.emplace_back(object == nullptr ? INT_MAX : obj_dist(object, center), list[i]);
    }
    // Only the distance is compared. The pair's own ordering would go on to compare the entries
    // and so break the order of ties.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < count; i++) {
        list[i] = keyed[i].second;
    }
}

void sort_nearer(Object** list, int count, Object* center)
{
    sort_nearer_by_key(list, count, center, [](Object* object) { return object; });
}

// The handles are resolved only to measure distance and are written back as handles, so the list
// still notices a critter destroyed later.
void sort_nearer(ObjectHandle* list, int count, Object* center)
{
    sort_nearer_by_key(list, count, center, [](ObjectHandle handle) { return obj_from_handle(handle); });
}

Object* listed_critter(int index)
{
    return obj_from_handle(curr_crit_list[index]);
}

// In hexes. With perception 6, a target that can be seen is noticed at up to 30, or 15 when it has
// the glass flag. One that cannot be seen is noticed at up to 12 during combat and 6 outside it.
int perception_range(Object* looker, Object* target)
{
    int perception = stat_level(looker, STAT_PERCEPTION);
    int range;
    if (can_see(looker, target)) {
        range = perception * 5;
        if ((target->flags & OBJECT_TRANS_GLASS) != 0) {
            range /= 2;
        }
    } else {
        range = combat_running() ? perception * 2 : perception;
    }
    // Sneaking cuts whichever range was found above, rounding down: 30 becomes 7, and 3 becomes 0,
    // which leaves only a distance of 0 within range.
    if (target == obj_dude && is_pc_sneak_working()) {
        range /= 4;
    }
    return range;
}

// False for null and for objects that are no critters, so a true result also allows combat_data on
// the object.
bool alive(Object* critter)
{
    return is_critter(critter) && !critter_is_dead(critter);
}

bool has_fitting_ammo(Object* critter, Object* weapon)
{
    for (int i = 0; i < critter->inventory.length; i++) {
        Object* item = critter->inventory.items[i].item;
        if (item_get_type(item) == ITEM_TYPE_AMMO && item_w_can_reload(weapon, item)) {
            return true;
        }
    }
    return false;
}

// A weapon's rank: guns before thrown weapons before the rest.
int weapon_rank(Object* weapon)
{
    // Only the primary mode is ranked: a weapon that can be thrown in its secondary mode alone
    // still ranks 0.
    int attackClass = item_w_subtype(weapon, HIT_MODE_RIGHT_WEAPON_PRIMARY);
    return attackClass == 4 ? 2 : attackClass == 3 ? 1 : 0;
}

// A weapon of the inventory the critter could take up: one it can use, affordable when asked, and a gun
// only when loaded or with fitting ammunition at hand.
bool is_choice(Object* critter, Object* weapon, bool checkAp)
{
    // The type comes first because the questions after it make sense for weapons only.
    if (item_get_type(weapon) != ITEM_TYPE_WEAPON) {
        return false;
    }
    if (checkAp && item_w_primary_mp_cost(weapon) > critter->data.critter.combat.ap) {
        return false;
    }
    if (!ai_can_use_weapon(critter, weapon, HIT_MODE_RIGHT_WEAPON_PRIMARY)) {
        return false;
    }
    // Anything but a gun passes at once. For a gun the inventory is searched only when nothing is
    // loaded, and a gun with neither rounds nor ammunition is refused. That also keeps a gun just
    // put away as empty from being picked again.
    return item_w_subtype(weapon, HIT_MODE_RIGHT_WEAPON_PRIMARY) != 4 || item_w_curr_ammo(weapon) != 0
        || has_fitting_ammo(critter, weapon);
}

} // namespace

// A living attacker is returned at once, whether or not it is perceived and whatever its team.
// Otherwise up to four candidates are gathered and the nearest perceived one wins. The combat list
// is sorted in place on the way, so a caller must not be walking it by index.
Object* ai_danger_source(Object* critter)
{
    CombatData& combat = combat_data(critter);
    Object* attacker = obj_from_handle(combat.whoHitMe);
    if (attacker != nullptr && attacker != critter && alive(attacker)) {
        return attacker;
    }
    // Slot 0 is the nearest living teammate of a dead attacker, slot 1 the nearest critter last
    // hit by this one, slot 2 the attacker of a teammate, and slot 3 the nearest critter of
    // another team last hit by this team. A slot with no match stays null.
    Object* candidates[4] = {};
    // A dead attacker from another team still points to its side. One from the critter's own team
    // is ignored, or the critter would turn on its own teammates.
    if (attacker != nullptr && is_critter(attacker) && critter_is_dead(attacker)
        && combat_data(attacker).team != combat.team) {
        sort_nearer(curr_crit_list, curr_crit_num, critter);
        for (int i = 0; i < curr_crit_num; i++) {
            Object* other = listed_critter(i);
            if (other != critter && alive(other) && combat_data(other).team == combat_data(attacker).team) {
                candidates[0] = other;
                break;
            }
        }
    }
    sort_nearer(curr_crit_list, curr_crit_num, critter);
    int found = 0;
    // Only slots 1 to 3 are counted, and each is filled once, so the walk ends early when the
    // third is found. One critter can fill two: an enemy last hit by this critter goes into both 1
    // and 3, which merely has it tested twice.
    for (int i = 0; i < curr_crit_num && found < 3; i++) {
        Object* other = listed_critter(i);
        if (other == critter || !is_critter(other)) {
            continue;
        }
        CombatData& theirs = combat_data(other);
        Object* their_attacker = obj_from_handle(theirs.whoHitMe);
        if (candidates[1] == nullptr && alive(other) && their_attacker == critter) {
            candidates[1] = other;
            found++;
        }
        // The teammate itself need not be alive, since a fallen one still names its attacker. The
        // attacker must be alive and of another team.
        if (candidates[2] == nullptr && theirs.team == combat.team && their_attacker != nullptr
            && their_attacker != critter && alive(their_attacker) && combat_data(their_attacker).team != combat.team) {
            candidates[2] = their_attacker;
            found++;
        }
        if (candidates[3] == nullptr && alive(other) && theirs.team != combat.team && their_attacker != nullptr
            && is_critter(their_attacker) && combat_data(their_attacker).team == combat.team) {
            candidates[3] = other;
            found++;
        }
    }
    // The slots were filled by kind, and the attacker in slot 2 may stand far from the teammate it
    // hit, so the four are put in order of distance before the first perceived one is taken.
    sort_nearer(candidates, 4, critter);
    for (Object* candidate : candidates) {
        if (candidate != nullptr && is_within_perception(critter, candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

bool ai_can_use_weapon(Object* critter, Object* weapon, int hitMode)
{
    int results = combat_data(critter).results;
    bool leftArm = (results & 0x10) != 0;
    bool rightArm = (results & 0x20) != 0;
    if (leftArm && rightArm) {
        return false;
    }
    // Bits 0x10 and 0x20 stand for the arms: one set leaves the one-handed weapons, both set leave
    // none.
    if ((leftArm || rightArm) && item_w_is_2handed(weapon)) {
        return false;
    }
    int anim = item_w_anim_weap(weapon, hitMode);
    // The art is looked up for this body with this weapon's code in its present facing, stored as
    // rotation plus one, so rotation 2 asks for 3. Without that art the critter could not be drawn
    // using the weapon.
    int fid = art_id(OBJ_TYPE_CRITTER, fid_index(critter->fid), anim, item_w_anim_code(weapon), (critter->rotation & 7) + 1);
    if (!art_exists(fid)) {
        return false;
    }
    AiPacket* packet = ai_cap(critter);
    // The packet's min_to_hit serves twice: here as the least skill for taking up a weapon, and in
    // ai_try_attack as the least chance for firing it.
    return skill_level(critter, item_w_skill(weapon, hitMode)) >= packet->min_to_hit;
}

// Rank decides before price: a throwing weapon worth 10 beats a club worth 500, and between two
// guns the dearer wins. At equal rank and cost the earlier item stays. Bodies other than types 0
// and 2 get null.
Object* ai_search_inven(Object* critter, bool checkAp)
{
    int body = critter_body_type(critter);
    if (body != 0 && body != 2) {
        return nullptr;
    }
    Object* right = inven_right_hand(critter);
    Object* best = nullptr;
    for (int i = 0; i < critter->inventory.length; i++) {
        Object* weapon = critter->inventory.items[i].item;
        // The weapon in the right hand is passed over because callers are looking for something to
        // replace it with.
        if (weapon == right || !is_choice(critter, weapon, checkAp)) {
            continue;
        }
        if (best == nullptr || weapon_rank(weapon) > weapon_rank(best)
            || (weapon_rank(weapon) == weapon_rank(best) && item_cost(weapon) > item_cost(best))) {
            best = weapon;
        }
    }
    return best;
}

Object* ai_search_environ(Object* critter, int itemType)
{
    if (critter_body_type(critter) != 0) {
        return nullptr;
    }
    Object** items = nullptr;
    int count = obj_create_list(-1, critter->elevation, OBJ_TYPE_ITEM, &items);
    if (count <= 0) {
        return nullptr;
    }
    sort_nearer(items, count, critter);
    int range = stat_level(critter, STAT_PERCEPTION) + 5;
    Object* right = inven_right_hand(critter);
    Object* found = nullptr;
    for (int i = 0; i < count; i++) {
        Object* item = items[i];
        // The list is sorted nearest first, so the first item out of range ends the search, and
        // the first usable one is the nearest. Perception 6 gives a range of 11 hexes.
        if (obj_dist(critter, item) > range) {
            break;
        }
        if (item_get_type(item) != itemType) {
            continue;
        }
        if (itemType == ITEM_TYPE_WEAPON && ai_can_use_weapon(critter, item, HIT_MODE_RIGHT_WEAPON_PRIMARY)) {
            found = item;
            break;
        }
        // Ammunition is matched against the weapon in the right hand, so a caller that wants
        // rounds for a weapon must have it wielded there.
        if (itemType == ITEM_TYPE_AMMO && item_w_can_reload(right, item)) {
            found = item;
            break;
        }
    }
    obj_delete_list(items);
    return found;
}

// The range belongs to the looker, so the answer may differ with the two swapped. A target exactly
// at the range counts as perceived.
bool is_within_perception(Object* looker, Object* target)
{
    return obj_dist(looker, target) <= perception_range(looker, target);
}

// The background pass the two questions below start with runs due events and ends sequences, whose procedures
// may destroy the critter asked about: it is found again after it, and one gone neither joins nor holds up the end.
bool combatai_want_to_join(Object* critter)
{
    ObjectHandle self = obj_handle(critter);
    process_bk();
    critter = obj_from_handle(self);
    if (critter == nullptr) {
        return false;
    }
    // This reference is held across the script call below and is used afterwards only because the
    // procedure's result says that the critter still lives.
    CombatData& combat = combat_data(critter);
    if ((critter->flags & OBJECT_HIDDEN) != 0 || critter->elevation != obj_dude->elevation
        || (combat.results & 0x81) != 0) {
        return false;
    }
    // Asked before the script runs: a critter hurt last turn joins whatever its combat procedure
    // would have chosen.
    if (combat.damageLastTurn > 0) {
        return true;
    }
    if (critter->sid != -1) {
        // The procedure runs before the maneuver bits are read, so that a choice it makes there
        // counts in this same answer.
        scr_set_ext_param(critter->sid, 5);
        // A critter its procedure destroyed joins nothing.
        if (!scr_run_obj_proc(critter, SCRIPT_PROC_COMBAT, nullptr, nullptr).self_lives) {
            return false;
        }
    }
    // Engaging is tested first and wins when disengaging or fleeing is set as well. It is the bit
    // that combatai_notify_onlookers sets.
    if ((combat.maneuver & CRITTER_MANEUVER_ENGAGING) != 0) {
        return true;
    }
    if ((combat.maneuver & (CRITTER_MANEUVER_DISENGAGING | CRITTER_MANEUVER_FLEEING)) != 0) {
        return false;
    }
    return ai_danger_source(critter) != nullptr;
}

bool combatai_want_to_stop(Object* critter)
{
    ObjectHandle self = obj_handle(critter);
    process_bk();
    critter = obj_from_handle(self);
    if (critter == nullptr) {
        return true;
    }
    CombatData& combat = combat_data(critter);
    if ((combat.maneuver & (CRITTER_MANEUVER_DISENGAGING | CRITTER_MANEUVER_FLEEING)) != 0
        || (combat.results & 0x81) != 0) {
        return true;
    }
    Object* target = ai_danger_source(critter);
    // The perception test is needed again because ai_danger_source returns a living attacker
    // without making it.
    if (target == nullptr || !is_within_perception(critter, target)) {
        return true;
    }
    // Points still at the maximum mean that the critter has spent nothing: with a maximum of 8, it
    // is willing to stop at 8 left but not at 5.
    return combat.ap == stat_level(critter, STAT_MAXIMUM_ACTION_POINTS);
}

// How dangerous a critter is: its best damage plus its armour class.
int combatai_rating(Object* critter)
{
    int best = stat_level(critter, STAT_MELEE_DAMAGE);
    for (Object* weapon : {inven_right_hand(critter), inven_left_hand(critter)}) {
        if (weapon != nullptr && item_get_type(weapon) == ITEM_TYPE_WEAPON) {
            int low;
            int high;
            item_w_damage_min_max(weapon, &low, &high);
            // The hands are compared, not added, and only a weapon's highest damage counts. Melee
            // damage 3, a weapon of 12 to 20 and armour class 10 rate 30.
            best = std::max(best, high);
        }
    }
    return best + stat_level(critter, STAT_ARMOR_CLASS);
}

// The critter turns on a new attacker only when it is rated strictly higher than the present one,
// so 25 against 25 changes nothing. A present enemy that is gone or no longer active counts as 0
// and is easily replaced.
void combatai_check_retaliation(Object* critter, Object* attacker)
{
    if (!is_critter(attacker) || (combat_data(attacker).results & 0x81) != 0) {
        return;
    }
    Object* current = obj_from_handle(combat_data(critter).whoHitMe);
    int currentRating = current != nullptr && critter_is_active(current) ? combatai_rating(current) : 0;
    if (combatai_rating(attacker) > currentRating) {
        critter_set_who_hit_me(critter, attacker);
    }
}

// The bit is added to the others rather than replacing them, and it is acted on later, when
// combatai_want_to_join is asked.
void combatai_notify_onlookers(Object* victim)
{
    for (int i = 0; i < curr_crit_num; i++) {
        Object* onlooker = listed_critter(i);
        if (onlooker != nullptr && is_within_perception(onlooker, victim)) {
            combat_data(onlooker).maneuver |= CRITTER_MANEUVER_ENGAGING;
        }
    }
}

void combat_ai_begin(int count, Object** critters)
{
    // The old list is released first, so a second start without combat_ai_over in between does not
    // leak it. If the allocation then fails, the count stays 0 and the searches simply find
    // nobody.
    mem_free(curr_crit_list);
    curr_crit_list = nullptr;
    curr_crit_num = 0;
    if (count <= 0) {
        return;
    }
    curr_crit_list = static_cast<ObjectHandle*>(mem_malloc(sizeof(ObjectHandle) * static_cast<size_t>(count)));
    if (curr_crit_list == nullptr) {
        return;
    }
    std::transform(critters, critters + count, curr_crit_list, obj_handle);
    curr_crit_num = count;
}

// With the count at 0, questions asked outside combat walk no entries.
void combat_ai_over()
{
    mem_free(curr_crit_list);
    curr_crit_list = nullptr;
    curr_crit_num = 0;
}

void combatai_delete_critter(Object* critter)
{
    ObjectHandle handle = obj_handle(critter);
    // Without this, an object that has no handle would match any entry that holds none.
    if (handle == OBJ_HANDLE_NONE) {
        return;
    }
    for (int i = 0; i < curr_crit_num; i++) {
        if (curr_crit_list[i] == handle) {
            // The last entry fills the gap: taking B from A, B, C, D leaves A, D, C. The lost
            // order does no harm, since ai_danger_source sorts again before it relies on distance.
            curr_crit_list[i] = curr_crit_list[curr_crit_num - 1];
            curr_crit_list[curr_crit_num - 1] = OBJ_HANDLE_NONE;
            curr_crit_num--;
            return;
        }
    }
}

namespace {

int ap_of(Object* critter)
{
    return combat_data(critter).ap;
}

// A sequence of the critter's has run: the turn waits for it. The wait runs the background process (due
// events, the ends of sequences), whose procedures may destroy any object: what a caller goes on with after it
// is found again by handle.
void wait_for_turn()
{
    combat_turn_run();
}

// False when the critter or the item was destroyed during the gesture (nothing is told of it then).
bool ai_magic_hands(Object* critter, Object* item, int num)
{
    const ObjectHandle self = obj_handle(critter);
    const ObjectHandle held = obj_handle(item);
    register_begin(ANIMATION_REQUEST_RESERVED);
    register_object_animate(critter, ANIM_MAGIC_HANDS_MIDDLE, 0);
    // If the gesture cannot be started there is nothing to wait for, but the message is still
    // printed and the result is the same.
    if (register_end() == 0) {
        wait_for_turn();
    }
    critter = obj_from_handle(self);
    if (critter == nullptr || (item != nullptr && obj_from_handle(held) == nullptr)) {
        return false;
    }
    // The number picks the words between the two names, and a null item leaves the second name
    // out. A missing message prints nothing and still counts as success.
    MessageListItem message;
    message.num = num;
    if (message_search(&misc_message_file, &message)) {
        char text[200];
        if (item != nullptr) {
            std::snprintf(text, sizeof(text), "%s %s %s.", critter_name(critter), message.text, item_name(item));
        } else {
            std::snprintf(text, sizeof(text), "%s %s.", critter_name(critter), message.text);
        }
        game_monitor_print(text);
    }
    return true;
}

void ai_run_away(Object* critter)
{
    AiPacket* packet = ai_cap(critter);
    CombatData& combat = combat_data(critter);
    // The distance is measured from the player, whoever the critter is fighting. Once it is far
    // enough away it does not run but marks itself as disengaging, which combatai_want_to_stop
    // takes as a wish to end.
    if (obj_dist(critter, obj_dude) >= packet->max_dist) {
        combat.maneuver |= CRITTER_MANEUVER_DISENGAGING;
        return;
    }
    // The bit outlasts this call: the critter's next turn starts by running again, and
    // ai_try_attack will not fire while it is set.
    combat.maneuver |= CRITTER_MANEUVER_FLEEING;
    int direction = tile_dir(obj_dude->tile, critter->tile);
    int ap = combat.ap;
    int destination = -1;
    // The longest run is tried first, straight away from the player and then one direction to
    // either side, where adding 5 modulo 6 is one step back. With 4 points and direction 5, the
    // tiles 4 hexes off in directions 5, 0 and 4 are tried, then those at 3.
    for (int n = ap; n > 0 && destination == -1; n--) {
        for (int turn : {0, 1, 5}) {
            int tile = tile_num_in_direction(critter->tile, (direction + turn) % 6, n);
            if (make_path(critter, critter->tile, tile, nullptr, 1) > 0) {
                destination = tile;
                break;
            }
        }
    }
    // Hemmed in on all three headings, the critter stays where it is, still marked as fleeing.
    if (destination == -1) {
        return;
    }
    register_begin(ANIMATION_REQUEST_RESERVED);
    combatai_msg(critter, nullptr, AI_MESSAGE_TYPE_RUN, 0);
    if (register_object_run_to_tile(critter, destination, critter->elevation, ap, 0) == 0 && register_end() == 0) {
        wait_for_turn();
    }
}

// Fetches an item lying nearby; the stack now in the inventory, or null.
Object* ai_fetch(Object* critter, Object* item)
{
    // The id is read before the pick-up because the item pointer is not used after it: the
    // inventory is searched by id instead. The critter, too, is found again, as the wait may have
    // destroyed it.
    int id = item->id;
    const ObjectHandle self = obj_handle(critter);
    if (action_get_an_object(critter, item) != 0) {
        return nullptr;
    }
    wait_for_turn();
    critter = obj_from_handle(self);
    return critter != nullptr ? inven_find_id(critter, id) : nullptr;
}

int ai_pick_hit_mode(Object* critter, Object* weapon)
{
    // Another weapon to fall back on, chosen as the inventory search chooses but whatever it costs.
    int body = critter_body_type(critter);
    if ((body == 0 || body == 2)) {
        // Called when the secondary mode is a throw, which costs the critter its weapon. It is
        // chosen freely only when something else is there to take up; otherwise only an
        // intelligence result below 2 leads to it.
        Object* right = inven_right_hand(critter);
        for (int i = 0; i < critter->inventory.length; i++) {
            Object* other = critter->inventory.items[i].item;
            if (other != weapon && other != right && is_choice(critter, other, false)) {
                return HIT_MODE_RIGHT_WEAPON_SECONDARY;
            }
        }
    }
    return stat_result(critter, STAT_INTELLIGENCE, 0, nullptr) < 2 ? HIT_MODE_RIGHT_WEAPON_SECONDARY
                                                                   : HIT_MODE_RIGHT_WEAPON_PRIMARY;
}

// The hit mode for the weapon in the right hand (step 2 of an attack).
int choose_hit_mode(Object* critter, Object* weapon, AiPacket* packet)
{
    int mode = HIT_MODE_RIGHT_WEAPON_PRIMARY;
    int secondary = item_w_subtype(weapon, HIT_MODE_RIGHT_WEAPON_SECONDARY);
    // The secondary mode comes up once in secondary_freq rolls: with 1 whenever it is usable, with
    // 4 a quarter of the time. The roll is made last, so an unusable mode uses up no random
    // number.
    if (secondary != 0 && ai_can_use_weapon(critter, weapon, HIT_MODE_RIGHT_WEAPON_SECONDARY)
        && roll_random(1, packet->secondary_freq) == 1) {
        mode = secondary == 3 ? ai_pick_hit_mode(critter, weapon) : HIT_MODE_RIGHT_WEAPON_SECONDARY;
    }
    return mode;
}

// The weapon is null, or one that lives, when the switch is over.
int ai_switch_weapons(Object* critter, int* hitMode, Object** weapon)
{
    *weapon = nullptr;
    *hitMode = HIT_MODE_PUNCH;
    const ObjectHandle self = obj_handle(critter);
    // What the critter carries and can afford comes before anything on the ground, since fetching
    // means a walk first.
    Object* best = ai_search_inven(critter, true);
    if (best == nullptr) {
        Object* lying = ai_search_environ(critter, ITEM_TYPE_WEAPON);
        if (lying != nullptr) {
            best = ai_fetch(critter, lying);
        }
    }
    // The outputs set above stand in this case: no weapon, and the punch mode.
    if (best == nullptr) {
        return -1;
    }
    const ObjectHandle wielded = obj_handle(best);
    *hitMode = choose_hit_mode(critter, best, ai_cap(critter));
    inven_wield(critter, best, 1);
    wait_for_turn();
    critter = obj_from_handle(self);
    *weapon = obj_from_handle(wielded);
    if (critter == nullptr || *weapon == nullptr) {
        return -1;
    }
    // The cost is asked of the critter, not of the weapon, so this has to follow the wielding. A
    // failure here still leaves the new weapon in hand and reported to the caller.
    if (item_w_mp_cost(critter, *hitMode, false) > ap_of(critter)) {
        return -1;
    }
    return 0;
}

// Moves toward the target with every action point; false when the sequence cannot start.
bool ai_move_toward(Object* critter, Object* target, bool* taunted)
{
    register_begin(ANIMATION_REQUEST_RESERVED);
    // The flag belongs to the caller and lasts for its whole run of attempts, so walking up in
    // several stretches queues the moving taunt only once.
    if (!*taunted) {
        combatai_msg(critter, nullptr, AI_MESSAGE_TYPE_MOVE, 0);
        *taunted = true;
    }
    if (register_object_move_to_object(critter, target, ap_of(critter), 0) == -1 || register_end() == -1) {
        return false;
    }
    wait_for_turn();
    return true;
}

// The intelligence needed for a called shot: 7 at setting 0, 5 at setting 1 and 3 at setting 2, so
// harder play brings more of them. A missing setting counts as 1, and an unlisted value gives 5.
int difficulty_threshold()
{
    int difficulty;
    if (!config_get_value(&game_config, "preferences", "combat_difficulty", &difficulty)) {
        difficulty = 1;
    }
    switch (difficulty) {
    case 0:
        return 7;
    case 2:
        return 3;
    default:
        return 5;
    }
}

// Works in up to ten attempts. Each asks combat_check_bad_shot what stands in the way, deals with
// that one thing by firing, reloading, moving or switching, and then asks again. The limit ends a
// turn that makes no headway. The result is 0 only when the critter ran away, and -1 at any other
// end.
int ai_try_attack(Object* critter, Object* target)
{
    // Each wait runs what the attempt set going (the attack's damage, a walk's area scripts, a door, a pick-up)
    // and the events due, whose procedures may destroy the critter, its target or its weapon: an attempt goes
    // on only with all three.
    const ObjectHandle self = obj_handle(critter);
    const ObjectHandle aim = obj_handle(target);
    AiPacket* packet = ai_cap(critter);
    // Recording the target as the attacker makes ai_danger_source return it on later turns for as
    // long as it lives.
    critter_set_who_hit_me(critter, target);
    Object* weapon = inven_right_hand(critter);
    int mode;
    if (weapon != nullptr && item_get_type(weapon) == ITEM_TYPE_WEAPON) {
        mode = choose_hit_mode(critter, weapon, packet);
    } else {
        weapon = nullptr;
        mode = HIT_MODE_PUNCH;
        bool armedTarget = fid_weapon_code(target->fid) != 0;
        int punch = art_id(OBJ_TYPE_CRITTER, fid_index(critter->fid), ANIM_PUNCH, 0, (critter->rotation & 7) + 1);
        // Fists are kept only against an unarmed biped, and only if the punch can be drawn. The
        // switch's result is not needed: when nothing is found, mode and weapon are left at bare
        // hands.
        if (critter_body_type(target) != 0 || armedTarget || !art_exists(punch)) {
            ai_switch_weapons(critter, &mode, &weapon);
        }
    }
    bool taunted = false;
    // Taken after the first switch so that it names the weapon really in use. With bare hands
    // there is none to watch, and lost() then looks only at the two critters.
    ObjectHandle held = obj_handle(weapon);
    auto lost = [&] {
        return obj_from_handle(self) == nullptr || obj_from_handle(aim) == nullptr
            || (held != OBJ_HANDLE_NONE && obj_from_handle(held) == nullptr);
    };
    // A weapon switched to is the one to watch from then on.
    auto switch_weapons = [&] {
        int result = ai_switch_weapons(critter, &mode, &weapon);
        held = obj_handle(weapon);
        return result;
    };
    for (int attempt = 0; attempt < 10; attempt++) {
        // lost() must come first, because the pointers are used right after it. This also covers
        // the branches below that wait and then simply break.
        if (lost() || (combat_data(critter).results & 0x8081) != 0) {
            return -1;
        }
        int bad = combat_check_bad_shot(critter, target, mode, false);
        switch (bad) {
        case 0: {
            int chance = determine_to_hit(critter, target, HIT_LOCATION_UNCALLED, mode);
            if (chance >= packet->min_to_hit) {
                if ((combat_data(critter).maneuver & CRITTER_MANEUVER_FLEEING) != 0) {
                    return -1;
                }
                register_begin(ANIMATION_REQUEST_RESERVED);
                register_object_turn_towards(critter, target->tile);
                if (register_end() == 0) {
                    wait_for_turn();
                    if (lost()) {
                        return -1;
                    }
                }
                int location = HIT_LOCATION_TORSO;
                // A called shot has to pass four tests: points for the aimed cost, a weapon that
                // allows it, one roll in called_freq, and enough intelligence.
                if (item_w_mp_cost(critter, mode, true) <= ap_of(critter) && item_w_called_shot(critter, mode)
                    && roll_random(1, packet->called_freq) == 1
                    && stat_level(critter, STAT_INTELLIGENCE) >= difficulty_threshold()) {
                    location = roll_random(0, 8);
                    // The rolled location is kept only if it can still be hit well enough: with a
                    // minimum of 30, a location at 22 falls back to the torso.
                    if (determine_to_hit(critter, target, location, mode) < packet->min_to_hit) {
                        location = HIT_LOCATION_TORSO;
                    }
                }
                if (combat_attack(critter, target, mode, location) != 0) {
                    return -1;
                }
                wait_for_turn();
                // The critter goes on only while another uncalled attack is affordable. At 5
                // points each, 12 points give two attacks, leaving 7 and then 2.
                if (lost() || item_w_mp_cost(critter, mode, false) > ap_of(critter)) {
                    return -1;
                }
                break;
            }
            // The chance without range tells whether closing in would help. With a minimum of 40,
            // a chance of 25 that would be 60 without range makes the critter walk closer; one
            // that would be only 30 makes it run.
            if (determine_to_hit_no_range(critter, target, HIT_LOCATION_UNCALLED, mode) >= packet->min_to_hit
                && obj_dist(critter, target) > 1) {
                ai_move_toward(critter, target, &taunted);
                break;
            }
            ai_run_away(critter);
            return 0;
        }
        case 1: {
            Object* ammo = nullptr;
            for (int i = 0; i < critter->inventory.length && ammo == nullptr; i++) {
                Object* item = critter->inventory.items[i].item;
                if (item_get_type(item) == ITEM_TYPE_AMMO && item_w_can_reload(weapon, item)) {
                    ammo = item;
                }
            }
            if (ammo == nullptr) {
                Object* lying = ai_search_environ(critter, ITEM_TYPE_AMMO);
                if (lying != nullptr) {
                    ammo = ai_fetch(critter, lying);
                    // A failed pick-up is not taken for having no ammunition: the next attempt
                    // looks again, instead of putting the gun away.
                    if (ammo == nullptr) {
                        break;
                    }
                    if (lost()) {
                        return -1;
                    }
                }
            }
            if (ammo == nullptr) {
                const char* name = gsnd_build_weapon_sfx_name(2, weapon, mode, nullptr);
                gsound_play_sfx_file_volume(name, gsound_compute_relative_volume(critter));
                if (!ai_magic_hands(critter, weapon, 5001)) {
                    return -1;
                }
                if (inven_unwield(critter, 1) == 0) {
                    wait_for_turn();
                    if (lost()) {
                        return -1;
                    }
                }
                // If no other weapon turns up, this leaves the punch mode and a null weapon, and
                // the next attempt goes on with bare hands.
                switch_weapons();
                break;
            }
            int result = item_w_reload(weapon, ammo);
            // On 0 the ammunition object is used up and must not be touched again. On -1 nothing
            // was loaded, so no points are charged. Any other result keeps the rest of the stack.
            if (result == 0) {
                obj_destroy(ammo);
            } else if (result == -1) {
                break;
            }
            const char* name = gsnd_build_weapon_sfx_name(0, weapon, mode, nullptr);
            gsound_play_sfx_file_volume(name, gsound_compute_relative_volume(critter));
            if (!ai_magic_hands(critter, weapon, 5002)) {
                return -1;
            }
            CombatData& combat = combat_data(critter);
            // Reloading costs 2 points but never goes below zero: 5 becomes 3, and 1 becomes 0.
            combat.ap = combat.ap < 2 ? 0 : combat.ap - 2;
            break;
        }
        case 2:
            // If the chance would be too low even with range left out, neither walking nor another
            // weapon is tried.
            if (determine_to_hit_no_range(critter, target, HIT_LOCATION_UNCALLED, mode) < packet->min_to_hit) {
                ai_run_away(critter);
                return 0;
            }
            // Only a bare-handed critter looks for a weapon here. One already armed, or one whose
            // switch failed, goes on to close the distance instead.
            if (weapon == nullptr && switch_weapons() != -1 && weapon != nullptr) {
                break;
            }
            [[fallthrough]];
        case 5:
            // Next to the target there is no closer place to go, so the turn's attack ends.
            if (obj_dist(critter, target) <= 1) {
                return -1;
            }
            if (!ai_move_toward(critter, target, &taunted)) {
                return -1;
            }
            break;
        case 4:
            break;
        default:
            if (switch_weapons() == -1) {
                return -1;
            }
            break;
        }
    }
    return -1;
}

// A biped below half its hit points takes its healing drugs while it has the points to.
void ai_heal(Object* critter)
{
    if (critter_body_type(critter) != 0) {
        return;
    }
    const ObjectHandle self = obj_handle(critter);
    // Half is rounded down: a maximum of 45 gives 22, so healing starts at 21. Each round takes 2
    // points whether or not the drug worked, so the loop ends even if the drug is refused every
    // time.
    while (stat_level(critter, STAT_CURRENT_HIT_POINTS) < stat_level(critter, STAT_MAXIMUM_HIT_POINTS) / 2
        && combat_data(critter).ap > 1) {
        Object* drug = nullptr;
        for (int i = 0; i < critter->inventory.length; i++) {
            Object* item = critter->inventory.items[i].item;
            // One drug is taken off its stack before use, and an item that cannot be removed is
            // passed over for the next.
            if (item_get_type(item) == ITEM_TYPE_DRUG && (item->pid == PID_STIMPAK || item->pid == PID_SUPER_STIMPAK)
                && item_remove_mult(critter, item, 1) == 0) {
                drug = item;
                break;
            }
        }
        if (drug == nullptr) {
            return;
        }
        if (item_d_take_drug(critter, drug) == -1) {
            item_add_force(critter, drug, 1);
        } else {
            // The drug, out of every inventory and off the map, is no script's to destroy.
            ai_magic_hands(critter, drug, 5000);
            critter = obj_from_handle(self);
            // The drug was already taken out of the inventory, so no owner is left to release it
            // and it has to be destroyed here.
            if (critter == nullptr) {
                obj_destroy(drug);
                return;
            }
            obj_connect(drug, critter->tile, critter->elevation, nullptr);
            obj_destroy(drug);
        }
        CombatData& combat = combat_data(critter);
        combat.ap = combat.ap < 2 ? 0 : combat.ap - 2;
    }
}

} // namespace

// Running away is decided first, before healing or attacking. Healing and the search for an enemy
// happen only when no target is given, so a critter handed a target goes straight to the attack.
Object* combat_ai(Object* critter, Object* target)
{
    AiPacket* packet = ai_cap(critter);
    if (packet == nullptr) {
        return target;
    }
    CombatData& combat = combat_data(critter);
    // hurt_too_much is a mask over the result bits: a single injury that the packet lists is
    // enough to make the critter run, whatever its hit points.
    if ((combat.maneuver & CRITTER_MANEUVER_FLEEING) != 0 || (combat.results & packet->hurt_too_much) != 0
        || stat_level(critter, STAT_CURRENT_HIT_POINTS) < packet->min_hp) {
        ai_run_away(critter);
        return target;
    }
    if (target == nullptr) {
        const ObjectHandle self = obj_handle(critter);
        ai_heal(critter);
        if (obj_from_handle(self) == nullptr) {
            return nullptr;
        }
        target = ai_danger_source(critter);
        if (target == nullptr) {
            if (!isPartyMember(critter)) {
                Object* attacker = obj_from_handle(combat.whoHitMe);
                if (attacker != nullptr && alive(attacker) && combat.damageLastTurn > 0) {
                    ai_run_away(critter);
                }
            } else if (obj_dist(critter, obj_dude) > 5) {
                register_begin(ANIMATION_REQUEST_RESERVED);
                if (register_object_move_to_object(critter, obj_dude, combat.ap, 0) == 0 && register_end() == 0) {
                    wait_for_turn();
                }
            }
            return nullptr;
        }
    }
    const ObjectHandle self = obj_handle(critter);
    // The caller gets this target back, so it is held by handle: if the attack destroyed it, the
    // result is null and not a dangling pointer.
    const ObjectHandle aim = obj_handle(target);
    ai_try_attack(critter, target);
    // The attack's procedures may have destroyed either side.
    if (obj_from_handle(self) == nullptr || obj_from_handle(aim) == nullptr) {
        return obj_from_handle(aim);
    }
    // Points left over with the target still beyond max_dist mean that the critter is not going to
    // close in, so it is marked as willing to stop.
    if (!critter_is_dead(target) && combat.ap > 0 && obj_dist(critter, target) > packet->max_dist) {
        combat.maneuver |= CRITTER_MANEUVER_DISENGAGING;
    }
    return target;
}

Object* combat_ai_random_target(Attack* attack)
{
    // An empty list would make both the roll's range and the remainder below invalid.
    if (curr_crit_num == 0) {
        return nullptr;
    }
    int start = roll_random(0, curr_crit_num - 1);
    for (int n = 0; n < curr_crit_num; n++) {
        // From a random start the walk wraps around, so each entry is tried once: with 5 critters
        // and a start of 3, the order is 3, 4, 0, 1, 2. Null comes back only after the full round.
        Object* candidate = listed_critter((start + n) % curr_crit_num);
        if (candidate != attack->attacker && candidate != attack->defender && can_see(attack->attacker, candidate)
            && combat_check_bad_shot(attack->attacker, candidate, attack->hitMode, false) == 0) {
            return candidate;
        }
    }
    return nullptr;
}

} // namespace drovane
