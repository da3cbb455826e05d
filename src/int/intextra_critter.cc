// Game opcodes: critter condition, death and combat.
// Up the layers: critter opcodes end the dialogue.
#include "int/intextra_args.h"
#include "int/intextra_local.h"

#include <climits>

#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/rules/actions.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/scripts/scripts.h"
#include "game/screens/gdialog.h"
#include "game/base/game_bar.h"
#include "game/base/game_saves.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/debug.h"

namespace drovane {

namespace {

// Maneuver bits of a critter's combat data.
constexpr int MANEUVER_ENGAGING = 0x1;
constexpr int MANEUVER_DISENGAGING = 0x2;
constexpr int MANEUVER_FLEEING = 0x4;
// Results bits a script may set: crippled limbs and blindness.
constexpr int RESULTS_INJURIES = 0x7C;
constexpr int RESULTS_CRIPPLED_ARMS = 0x10 | 0x20;
// The results bit critter_state reports for a critter lying on the ground.
constexpr int STATE_PRONE = 0x2;
// Animation codes: the two lying poses, the standard death and the default fall.
constexpr int ANIM_LYING_BACK = 48;
constexpr int ANIM_LYING_FRONT = 49;
constexpr int ANIM_LAST_STANDING = 47;
// The largest number of critters one kill_critter_type may kill.
constexpr int KILL_TYPE_LIMIT = 200;

const int death_anims[] = {62, 51, 52, 53, 63, 62, 54, 56, 59, 62, 63};
constexpr int DEATH_ANIM_COUNT = sizeof(death_anims) / sizeof(death_anims[0]);

bool is_critter(Object* object)
{
    return pid_type(object->pid) == OBJ_TYPE_CRITTER;
}

CombatData& combat_of(Object* critter)
{
    return critter->data.critter.combat;
}

// The violent death animations need the violence level and the critter's art for them; else the plain fall.
int violent_death(Object* critter, int anim)
{
    return correctDeath(critter, anim, true);
}

// "\nScripts [Combat]: <attacker>(Team n) requests attack on <target>(Team n)"
void log_attack_request(Object* attacker, Object* target)
{
    debug_printf("\nScripts [Combat]: %s(Team %d) requests attack on %s(Team %d)", object_name(attacker),
        combat_of(attacker).team, object_name(target), combat_of(target).team);
}

// While combat runs, a scripted attack only makes the attacker engage (keeping the first who it engages);
// true when combat runs.
bool engage_in_combat(Object* attacker, Object* target)
{
    if (!combat_running()) {
        return false;
    }
    CombatData& combat = combat_of(attacker);
    if ((combat.maneuver & MANEUVER_ENGAGING) == 0) {
        combat.maneuver |= MANEUVER_ENGAGING;
        combat.whoHitMe = obj_handle(target);
    }
    return true;
}

void op_attack(Program* program)
{
    // Both numbers share one row. The guard is taken only after the arguments: a missing target leaves
    // before any game call.
    OpArgs a = opArgs(program, 0x80D0);
    Object* target = a.obj(0);
    int accuracy = a.i(3);
    int minDamage = a.i(4);
    int maxDamage = a.i(5);
    int resultsA = a.i(6);
    int resultsB = a.i(7);
    if (target == nullptr) {
        dbg_error(program, "attack");
        return;
    }
    opGuardBegin(program);
    Object* self = opSelf(program);
    if (self == nullptr) {
        opGuardEnd(program);
        return;
    }
    if (!critter_is_active(self)) {
        log_attack_request(self, target);
        debug_printf("\n   But is already Inactive (Dead/Stunned)");
        opGuardEnd(program);
        return;
    }
    if (!critter_is_active(target)) {
        log_attack_request(self, target);
        debug_printf("\n   But target is already dead");
        opGuardEnd(program);
        return;
    }
    if ((combat_of(target).maneuver & MANEUVER_FLEEING) != 0) {
        log_attack_request(self, target);
        debug_printf("\n   But target is AFRAID");
        opGuardEnd(program);
        return;
    }
    if (dialog_active()) {
        opGuardEnd(program);
        return;
    }
    if (engage_in_combat(self, target)) {
        opGuardEnd(program);
        return;
    }
    STRUCT_664980 request{};
    request.attacker = obj_handle(self);
    request.defender = obj_handle(target);
    request.actionPointsBonus = 0;
    request.accuracyBonus = accuracy;
    request.damageBonus = 0;
    request.minDamage = minDamage;
    request.maxDamage = maxDamage;
    if (resultsA == resultsB) {
        request.overrideAttackResults = 1;
        request.attackerResults = resultsA;
        request.targetResults = resultsA;
    }
    log_attack_request(self, target);
    scripts_request_combat(&request);
    opGuardEnd(program);
}

void op_critter_heal(Program* program)
{
    OpArgs a = opArgs(program, 0x80E8);
    Object* who = a.obj(0);
    int result = 0;
    if (who == nullptr) {
        dbg_error(program, "critter_heal");
    } else if (is_critter(who)) {
        // Hit points live only in a critter's data: another object's words mean something else.
        result = critter_adjust_hits(who, a.i(1));
        if (who == obj_dude) {
            game_bar_update_hit_points(true);
        }
    }
    programStackPushInteger(program, result);
}

void op_kill_critter(Program* program)
{
    OpArgs a = opArgs(program, 0x80ED);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "kill_critter");
        return;
    }
    if (game_saves_is_loading()) {
        debug_printf("\nError: attempt to destroy critter in load/save-game: %s!", program->name);
    }
    if (!is_critter(who)) {
        return;
    }
    bool own = who == opSelf(program);
    opGuardBegin(program);
    // Ending its sequences may apply damage they still carried, whose procedure may destroy the critter.
    who = register_clear_found(who);
    if (who != nullptr) {
        combat_delete_critter(who);
        critter_kill(who, a.i(1), true);
    }
    opGuardEnd(program);
    if (own) {
        opHalt(program);
    }
}

void op_kill_critter_type(Program* program)
{
    opGuardBegin(program);
    OpArgs a = opArgs(program, 0x80EE);
    int pid = a.i(0);
    int deathType = a.i(1);
    if (game_saves_is_loading()) {
        debug_printf("\nError: attempt to destroy critter in load/save-game: %s!", program->name);
        opGuardEnd(program);
        return;
    }
    int count = 0;
    int deathIndex = 0;
    // By handle: the last one killed may be erased, and a new object may take its memory.
    ObjectHandle lastKilled = OBJ_HANDLE_NONE;
    Object* object = obj_find_first();
    while (object != nullptr) {
        if (fid_anim_code(object->fid) <= ANIM_LAST_STANDING && (object->flags & OBJECT_HIDDEN) == 0
            && object->pid == pid && !critter_is_dead(object)) {
            ObjectHandle handle = obj_handle(object);
            if (handle == lastKilled || count > KILL_TYPE_LIMIT) {
                dbg_error(program, "kill_critter_type", DBG_ERROR_FOLLOWS);
                debug_printf(" Infinite loop destroying critters!");
                opGuardEnd(program);
                return;
            }
            // Ending its sequence runs what the sequence left pending, a damage report whose procedure may
            // destroy it: it is looked up again after each.
            object = register_clear_found(object);
            if (object != nullptr && deathType == 0) {
                object = register_clear_found(object);
            }
            if (object == nullptr) {
                // Gone already: nothing to kill.
            } else if (deathType == 0) {
                Rect rect;
                obj_erase_object(object, &rect);
                tile_refresh_rect(&rect, map_elevation);
            } else if (deathType == 1) {
                combat_delete_critter(object);
                critter_kill(object, violent_death(object, death_anims[deathIndex]), true);
                deathIndex = (deathIndex + 1) % DEATH_ANIM_COUNT;
            } else {
                combat_delete_critter(object);
                critter_kill(object, ANIM_LYING_BACK, true);
            }
            count++;
            // The walk starts over: a kill may have changed the lists. Its first object is passed over.
            obj_find_first();
            map_data.lastVisitTime = game_time();
            lastKilled = handle;
        }
        object = obj_find_next();
    }
    opGuardEnd(program);
}

void op_critter_damage(Program* program)
{
    opGuardBegin(program);
    OpArgs a = opArgs(program, 0x80EF);
    Object* who = a.obj(0);
    int amount = a.i(1);
    int flags = a.i(2);
    if (who == nullptr) {
        dbg_error(program, "critter_damage");
        opGuardEnd(program);
        return;
    }
    if (!is_critter(who)) {
        dbg_error(program, "critter_damage", DBG_ERROR_FOLLOWS);
        debug_printf(" Can't call on non-critters!");
        opGuardEnd(program);
        return;
    }
    Object* self = opSelf(program);
    // An attacker word of -1 is kept as a null pointer with the number -1 here: already no attacker.
    action_dmg(who->tile, who->elevation, amount, amount, flags & ~0x300, (flags & 0x200) == 0,
        (flags & 0x100) != 0);
    opGuardEnd(program);
    if (who == self) {
        opHalt(program);
    }
}

void op_critter_state(Program* program)
{
    OpArgs a = opArgs(program, 0x80FB);
    Object* who = a.obj(0);
    if (who == nullptr || !is_critter(who)) {
        dbg_error(program, "critter_state");
        programStackPushInteger(program, 1);
        return;
    }
    int result = 1;
    if (critter_is_active(who)) {
        result = combat_of(who).results & RESULTS_INJURIES;
        int anim = fid_anim_code(who->fid);
        if (anim == ANIM_LYING_BACK || anim == ANIM_LYING_FRONT) {
            result |= STATE_PRONE;
        }
    }
    programStackPushInteger(program, result);
}

void op_radiation_inc(Program* program)
{
    OpArgs a = opArgs(program, 0x80FD);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "radiation_inc");
        return;
    }
    critter_adjust_rads(who, a.i(1));
}

void op_radiation_dec(Program* program)
{
    OpArgs a = opArgs(program, 0x80FE);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "radiation_dec");
        return;
    }
    // A negative level stays as it is: even an adjustment by 0 would bring the rules' bounds to bear on it.
    if (critter_get_rads(who) < 0) {
        return;
    }
    critter_adjust_rads(who, a.i(1) == INT_MIN ? INT_MAX : -a.i(1));
}

void op_poison(Program* program)
{
    OpArgs a = opArgs(program, 0x8122);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "poison");
        return;
    }
    if (critter_adjust_poison(who, a.i(1)) != 0) {
        debug_printf("\nScript Error: poison: adjust failed!");
    }
}

void op_get_poison(Program* program)
{
    OpArgs a = opArgs(program, 0x8123);
    Object* who = a.obj(0);
    int result = 0;
    if (who == nullptr) {
        dbg_error(program, "get_poison");
    } else if (!is_critter(who)) {
        debug_printf("\nScript Error: get_poison: who is not a critter!");
    } else {
        result = critter_get_poison(who);
    }
    programStackPushInteger(program, result);
}

void op_critter_injure(Program* program)
{
    OpArgs a = opArgs(program, 0x8127);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "critter_injure");
        return;
    }
    // Results bits exist only in a critter's data.
    if (!is_critter(who)) {
        return;
    }
    int flags = a.i(1) & RESULTS_INJURIES;
    combat_of(who).results |= flags;
    if (who == obj_dude && (flags & RESULTS_CRIPPLED_ARMS) != 0) {
        game_bar_update_items(true);
    }
}

void op_combat_is_initialized(Program* program)
{
    programStackPushInteger(program, combat_running() ? 1 : 0);
}

void op_attack_setup(Program* program)
{
    opGuardBegin(program);
    OpArgs a = opArgs(program, 0x8143);
    Object* attacker = a.obj(0);
    Object* target = a.obj(1);
    if (attacker == nullptr || target == nullptr) {
        opGuardEnd(program);
        return;
    }
    if (!critter_is_active(attacker)) {
        log_attack_request(attacker, target);
        debug_printf("\n   But is already dead");
        opGuardEnd(program);
        return;
    }
    if (!critter_is_active(target)) {
        log_attack_request(attacker, target);
        debug_printf("\n   But target is already dead");
        opGuardEnd(program);
        return;
    }
    if ((combat_of(target).maneuver & MANEUVER_FLEEING) != 0) {
        log_attack_request(attacker, target);
        debug_printf("\n   But target is AFRAID");
        opGuardEnd(program);
        return;
    }
    if (engage_in_combat(attacker, target)) {
        opGuardEnd(program);
        return;
    }
    STRUCT_664980 request{};
    request.attacker = obj_handle(attacker);
    request.defender = obj_handle(target);
    request.minDamage = 0;
    request.maxDamage = INT_MAX;
    request.overrideAttackResults = 0;
    log_attack_request(attacker, target);
    scripts_request_combat(&request);
    opGuardEnd(program);
}

void op_critter_is_fleeing(Program* program)
{
    OpArgs a = opArgs(program, 0x8151);
    Object* who = a.obj(0);
    int result = 0;
    if (who == nullptr) {
        dbg_error(program, "critter_is_fleeing");
    } else if (is_critter(who)) {
        result = (combat_of(who).maneuver & MANEUVER_FLEEING) != 0 ? 1 : 0;
    }
    programStackPushInteger(program, result);
}

void op_critter_set_flee_state(Program* program)
{
    OpArgs a = opArgs(program, 0x8152);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "critter_set_flee_state");
        return;
    }
    if (!is_critter(who)) {
        return;
    }
    if (a.i(1) != 0) {
        combat_of(who).maneuver |= MANEUVER_FLEEING;
    } else {
        combat_of(who).maneuver &= ~MANEUVER_FLEEING;
    }
}

void op_terminate_combat(Program* /*program*/)
{
    if (combat_running()) {
        game_user_wants_to_quit = QUIT_REQUEST_LEAVE_COMBAT;
    }
}

void op_critter_stop_attacking(Program* program)
{
    OpArgs a = opArgs(program, 0x8155);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "critter_stop_attacking");
        return;
    }
    if (!is_critter(who)) {
        return;
    }
    CombatData& combat = combat_of(who);
    combat.maneuver |= MANEUVER_DISENGAGING;
    combat.whoHitMe = OBJ_HANDLE_NONE;
    combat.whoHitMeCid = -1;
}

} // namespace

void intExtraRegisterCritter()
{
    interpretAddFunc(0x80D0, op_attack);
    interpretAddFunc(0x80DD, op_attack);
    interpretAddFunc(0x80E8, op_critter_heal);
    interpretAddFunc(0x80ED, op_kill_critter);
    interpretAddFunc(0x80EE, op_kill_critter_type);
    interpretAddFunc(0x80EF, op_critter_damage);
    interpretAddFunc(0x80FB, op_critter_state);
    interpretAddFunc(0x80FD, op_radiation_inc);
    interpretAddFunc(0x80FE, op_radiation_dec);
    interpretAddFunc(0x8122, op_poison);
    interpretAddFunc(0x8123, op_get_poison);
    interpretAddFunc(0x8127, op_critter_injure);
    interpretAddFunc(0x8128, op_combat_is_initialized);
    interpretAddFunc(0x8143, op_attack_setup);
    interpretAddFunc(0x8151, op_critter_is_fleeing);
    interpretAddFunc(0x8152, op_critter_set_flee_state);
    interpretAddFunc(0x8153, op_terminate_combat);
    interpretAddFunc(0x8155, op_critter_stop_attacking);
}

} // namespace drovane
