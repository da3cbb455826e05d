// The judgements of the combat AI: whom a critter perceives and takes as its enemy, which weapon it would
// use, and whether it joins, stops or retaliates.
#include "game/rules/combat_ai.h"

#include <algorithm>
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
#include "game/screens/inventry.h"
#include "game/scripts/scripts.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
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

Object** curr_crit_list = nullptr;
int curr_crit_num = 0;
Object* combat_obj = nullptr;

CombatData& combat_data(Object* critter)
{
    return critter->data.critter.combat;
}

bool is_critter(Object* object)
{
    return object != nullptr && pid_type(object->pid) == OBJ_TYPE_CRITTER;
}

// Nearest first by distance to combat_obj; empty entries last. Ties keep their order (a stable sort).
bool compare_nearer(Object* a, Object* b)
{
    if (a == nullptr || b == nullptr) {
        return a != nullptr && b == nullptr;
    }
    return obj_dist(a, combat_obj) < obj_dist(b, combat_obj);
}

void sort_nearer(Object** list, int count, Object* center)
{
    combat_obj = center;
    std::stable_sort(list, list + count, compare_nearer);
}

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
        range = (combat_state & 1) != 0 ? perception * 2 : perception;
    }
    if (target == obj_dude && is_pc_sneak_working()) {
        range /= 4;
    }
    return range;
}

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
    int attackClass = item_w_subtype(weapon, HIT_MODE_RIGHT_WEAPON_PRIMARY);
    return attackClass == 4 ? 2 : attackClass == 3 ? 1 : 0;
}

} // namespace

Object* ai_danger_source(Object* critter)
{
    CombatData& combat = combat_data(critter);
    Object* attacker = combat.whoHitMe;
    if (attacker != nullptr && attacker != critter && alive(attacker)) {
        return attacker;
    }
    Object* candidates[4] = {};
    if (attacker != nullptr && is_critter(attacker) && critter_is_dead(attacker)
        && combat_data(attacker).team != combat.team) {
        sort_nearer(curr_crit_list, curr_crit_num, critter);
        for (int i = 0; i < curr_crit_num; i++) {
            Object* other = curr_crit_list[i];
            if (other != critter && alive(other) && combat_data(other).team == combat_data(attacker).team) {
                candidates[0] = other;
                break;
            }
        }
    }
    sort_nearer(curr_crit_list, curr_crit_num, critter);
    int found = 0;
    for (int i = 0; i < curr_crit_num && found < 3; i++) {
        Object* other = curr_crit_list[i];
        if (other == critter || !is_critter(other)) {
            continue;
        }
        CombatData& theirs = combat_data(other);
        if (candidates[1] == nullptr && alive(other) && theirs.whoHitMe == critter) {
            candidates[1] = other;
            found++;
        }
        if (candidates[2] == nullptr && theirs.team == combat.team && theirs.whoHitMe != nullptr
            && theirs.whoHitMe != critter && alive(theirs.whoHitMe) && combat_data(theirs.whoHitMe).team != combat.team) {
            candidates[2] = theirs.whoHitMe;
            found++;
        }
        if (candidates[3] == nullptr && alive(other) && theirs.team != combat.team && theirs.whoHitMe != nullptr
            && is_critter(theirs.whoHitMe) && combat_data(theirs.whoHitMe).team == combat.team) {
            candidates[3] = other;
            found++;
        }
    }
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
    if ((leftArm || rightArm) && item_w_is_2handed(weapon)) {
        return false;
    }
    int anim = item_w_anim_weap(weapon, hitMode);
    int fid = art_id(OBJ_TYPE_CRITTER, fid_index(critter->fid), anim, item_w_anim_code(weapon), (critter->rotation & 7) + 1);
    if (!art_exists(fid)) {
        return false;
    }
    AiPacket* packet = ai_cap(critter);
    return skill_level(critter, item_w_skill(weapon, hitMode)) >= packet->min_to_hit;
}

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
        if (weapon == right || item_get_type(weapon) != ITEM_TYPE_WEAPON) {
            continue;
        }
        if (checkAp && item_w_primary_mp_cost(weapon) > critter->data.critter.combat.ap) {
            continue;
        }
        if (!ai_can_use_weapon(critter, weapon, HIT_MODE_RIGHT_WEAPON_PRIMARY)) {
            continue;
        }
        if (item_w_subtype(weapon, HIT_MODE_RIGHT_WEAPON_PRIMARY) == 4 && item_w_curr_ammo(weapon) == 0
            && !has_fitting_ammo(critter, weapon)) {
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
        if (itemType == ITEM_TYPE_AMMO && item_w_can_reload(right, item)) {
            found = item;
            break;
        }
    }
    obj_delete_list(items);
    return found;
}

bool is_within_perception(Object* looker, Object* target)
{
    return obj_dist(looker, target) <= perception_range(looker, target);
}

bool combatai_want_to_join(Object* critter)
{
    process_bk();
    CombatData& combat = combat_data(critter);
    if ((critter->flags & OBJECT_HIDDEN) != 0 || critter->elevation != obj_dude->elevation
        || (combat.results & 0x81) != 0) {
        return false;
    }
    if (combat.damageLastTurn > 0) {
        return true;
    }
    if (critter->sid != -1) {
        scr_set_objs(critter->sid, nullptr, nullptr);
        scr_set_ext_param(critter->sid, 5);
        exec_script_proc(critter->sid, SCRIPT_PROC_COMBAT);
    }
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
    process_bk();
    CombatData& combat = combat_data(critter);
    if ((combat.maneuver & (CRITTER_MANEUVER_DISENGAGING | CRITTER_MANEUVER_FLEEING)) != 0
        || (combat.results & 0x81) != 0) {
        return true;
    }
    Object* target = ai_danger_source(critter);
    if (target == nullptr || !is_within_perception(critter, target)) {
        return true;
    }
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
            best = std::max(best, high);
        }
    }
    return best + stat_level(critter, STAT_ARMOR_CLASS);
}

void combatai_check_retaliation(Object* critter, Object* attacker)
{
    if (!is_critter(attacker) || (combat_data(attacker).results & 0x81) != 0) {
        return;
    }
    Object* current = combat_data(critter).whoHitMe;
    int currentRating = current != nullptr && critter_is_active(current) ? combatai_rating(current) : 0;
    if (combatai_rating(attacker) > currentRating) {
        critter_set_who_hit_me(critter, attacker);
    }
}

void combatai_notify_onlookers(Object* victim)
{
    for (int i = 0; i < curr_crit_num; i++) {
        Object* onlooker = curr_crit_list[i];
        if (onlooker != nullptr && is_within_perception(onlooker, victim)) {
            combat_data(onlooker).maneuver |= CRITTER_MANEUVER_ENGAGING;
        }
    }
}

void combat_ai_begin(int count, Object** critters)
{
    mem_free(curr_crit_list);
    curr_crit_list = nullptr;
    curr_crit_num = 0;
    if (count <= 0) {
        return;
    }
    curr_crit_list = static_cast<Object**>(mem_malloc(sizeof(Object*) * static_cast<size_t>(count)));
    if (curr_crit_list == nullptr) {
        return;
    }
    std::copy(critters, critters + count, curr_crit_list);
    curr_crit_num = count;
}

void combat_ai_over()
{
    mem_free(curr_crit_list);
    curr_crit_list = nullptr;
    curr_crit_num = 0;
}

void combatai_delete_critter(Object* critter)
{
    for (int i = 0; i < curr_crit_num; i++) {
        if (curr_crit_list[i] == critter) {
            curr_crit_list[i] = curr_crit_list[curr_crit_num - 1];
            curr_crit_list[curr_crit_num - 1] = critter;
            curr_crit_num--;
            return;
        }
    }
}

// pending: flees, heals, chooses a target and attacks it until its action points run out.
Object* combat_ai(Object* /*critter*/, Object* /*target*/)
{
    return nullptr;
}

// pending: a random other critter in the attacker's line of fire.
Object* combat_ai_random_target(Attack* /*attack*/)
{
    return nullptr;
}

} // namespace drovane
