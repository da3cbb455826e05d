// Game opcodes: skills, statistics, traits and chances.
#include "int/intextra_args.h"
#include "int/intextra_local.h"

#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/reaction.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/scripts/scripts.h"
#include "game/base/game_saves.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/vcr.h"

namespace drovane {

namespace {

// Object trait numbers of has_trait and critter_add_trait.
constexpr int OBJECT_TRAIT_AI_PACKET = 5;
// Team and AI packet can be both read and changed. The object traits below are only read, by
// object_trait.
constexpr int OBJECT_TRAIT_TEAM = 6;
constexpr int OBJECT_TRAIT_ROTATION = 10;
constexpr int OBJECT_TRAIT_VISIBILITY = 666;
constexpr int OBJECT_TRAIT_CARRY_WEIGHT = 669;

// First choice of the trait opcodes: it decides which numbering the trait argument belongs to.
// Trait 5 is an AI packet under type 1 but a perk number under type 0.
constexpr int TRAIT_TYPE_PERK = 0;
constexpr int TRAIT_TYPE_OBJECT = 1;
constexpr int TRAIT_TYPE_CHARACTER = 2;

// Reads the pid without a null test, so callers check the object first. It also guards
// data.critter, which has meaning only for critters.
bool is_critter(Object* object)
{
    return pid_type(object->pid) == OBJ_TYPE_CRITTER;
}

// Pushes no result; a refusal is visible only in the debug output.
void op_give_exp_points(Program* program)
{
    OpArgs a = opArgs(program, 0x80A1);
    if (stat_pc_add_experience(a.i(0)) != 0) {
        int_debug("\nScript Error: %s: op_give_exp_points: stat_pc_set failed", program->name);
    }
}

void op_get_pc_stat(Program* program)
{
    OpArgs a = opArgs(program, 0x80A6);
    programStackPushInteger(program, stat_pc_get(a.i(0)));
}

// Answers with the skill level, not with yes or no. An object that is not a critter gives 0
// without a message.
void op_has_skill(Program* program)
{
    OpArgs a = opArgs(program, 0x80AA);
    Object* who = a.obj(0);
    int result = 0;
    if (who == nullptr) {
        dbg_error(program, "has_skill");
    } else if (is_critter(who)) {
        result = skill_level(who, a.i(1));
    }
    programStackPushInteger(program, result);
}

// Only sneaking by the player can be reported as in use. Any other skill or object, null included,
// gives 0.
void op_using_skill(Program* program)
{
    OpArgs a = opArgs(program, 0x80AB);
    Object* who = a.obj(0);
    int result = 0;
    if (a.i(1) == SKILL_SNEAK && who != nullptr && who == obj_dude) {
        result = is_pc_flag(PC_FLAG_SNEAKING) ? 1 : 0;
    }
    programStackPushInteger(program, result);
}

// Rolls only for a critter and only when the program has a script, because the roll also stores
// its margin there. In the other cases 0 is pushed without rolling.
void op_roll_vs_skill(Program* program)
{
    OpArgs a = opArgs(program, 0x80AC);
    Object* who = a.obj(0);
    int result = 0;
    if (who == nullptr) {
        dbg_error(program, "roll_vs_skill");
    } else if (is_critter(who)) {
        Script* script = opScript(program);
        if (script != nullptr) {
            // The result goes to the stack and the margin to how_much, so a script can ask for it
            // afterwards.
            result = skill_result(who, a.i(1), a.i(2), &script->how_much);
        }
    }
    programStackPushInteger(program, result);
}

// skill_contest and roll_dice are known to scripts but do nothing.
void op_skill_contest(Program* program)
{
    // The arguments are fetched even though they are unused, so that the 0 below takes their place
    // on the stack.
    opArgs(program, 0x80AD);
    dbg_error(program, "skill_contest", DBG_ERROR_UNIMPED);
    programStackPushInteger(program, 0);
}

// The counterpart of op_roll_vs_skill for statistics, with the margin again kept in the script's
// how_much.
void op_do_check(Program* program)
{
    OpArgs a = opArgs(program, 0x80AE);
    Object* who = a.obj(0);
    int stat = a.i(1);
    int result = 0;
    if (who == nullptr) {
        dbg_error(program, "do_check");
    } else if (stat < 0 || stat >= PRIMARY_STAT_COUNT) {
        int_debug("\nScript Error: %s: op_do_check: Stat out of range", program->name);
    } else {
        Script* script = opScript(program);
        if (script != nullptr) {
            result = stat_result(who, stat, a.i(2), &script->how_much);
        }
    }
    programStackPushInteger(program, result);
}

// Sorts a roll result by outcome, ignoring whether it was critical. A number that is no roll
// result gives -1, which a script testing for non-zero would take as true.
void op_is_success(Program* program)
{
    OpArgs a = opArgs(program, 0x80AF);
    int roll = a.i(0);
    int result = -1;
    if (roll == ROLL_SUCCESS || roll == ROLL_CRITICAL_SUCCESS) {
        result = 1;
    } else if (roll == ROLL_CRITICAL_FAILURE || roll == ROLL_FAILURE) {
        result = 0;
    }
    programStackPushInteger(program, result);
}

// Sorts the same four results the other way: critical failure and critical success both give 1.
// Scripts combine it with op_is_success to tell all four apart.
void op_is_critical(Program* program)
{
    OpArgs a = opArgs(program, 0x80B0);
    int roll = a.i(0);
    int result = -1;
    if (roll == ROLL_CRITICAL_FAILURE || roll == ROLL_CRITICAL_SUCCESS) {
        result = 1;
    } else if (roll == ROLL_FAILURE || roll == ROLL_SUCCESS) {
        result = 0;
    }
    programStackPushInteger(program, result);
}

void op_reaction_roll(Program* program)
{
    OpArgs a = opArgs(program, 0x80B2);
    programStackPushInteger(program, reaction_roll(a.i(0), a.i(1), a.i(2)));
}

void op_reaction_influence(Program* program)
{
    OpArgs a = opArgs(program, 0x80B3);
    programStackPushInteger(program, reaction_influence(a.i(0), a.i(1), a.i(2)));
}

// The dice are used only while the recorder is idle, so that a playback repeats what was recorded.
void op_random(Program* program)
{
    OpArgs a = opArgs(program, 0x80B4);
    int low = a.i(0);
    int high = a.i(1);
    int result;
    if (vcr_status() == VCR_STATE_IDLE) {
        result = roll_random(low, high);
    } else {
        // While a recording or a playback runs the value must not depend on the dice: half the span.
        result = static_cast<int>((static_cast<long long>(high) - low) / 2);
    }
    programStackPushInteger(program, result);
}

void op_roll_dice(Program* program)
{
    opArgs(program, 0x80B5);
    dbg_error(program, "roll_dice", DBG_ERROR_UNIMPED);
    programStackPushInteger(program, 0);
}

// Null gives -1 together with an error report; otherwise the level comes straight from stat_level.
void op_get_critter_stat(Program* program)
{
    OpArgs a = opArgs(program, 0x80CA);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "get_critter_stat");
        programStackPushInteger(program, -1);
        return;
    }
    programStackPushInteger(program, stat_level(who, a.i(1)));
}

// Adds to the base value, despite the name: with a base of 5 and an argument of 2 the new base is
// 7. Works only on the player, and pushes 0 when applied or -1 when refused.
void op_set_critter_stat(Program* program)
{
    OpArgs a = opArgs(program, 0x80CB);
    Object* who = a.obj(0);
    int result = -1;
    if (who == nullptr) {
        dbg_error(program, "set_critter_stat");
    } else if (who != obj_dude) {
        dbg_error(program, "set_critter_stat", DBG_ERROR_FOLLOWS);
        debug_printf(" Can't modify anyone except obj_dude!");
    } else {
        int stat = a.i(1);
        // The sum is formed in 64 bits and then limited to the int range, so a huge argument
        // saturates instead of wrapping to the opposite sign.
        long long value = static_cast<long long>(stat_get_base(who, stat)) + a.i(2);
        value = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value;
        stat_set_base(who, stat, static_cast<int>(value));
        result = 0;
    }
    programStackPushInteger(program, result);
}

// The value of an object trait; 0 for a number without one.
int object_trait(Object* who, int trait)
{
    switch (trait) {
    case OBJECT_TRAIT_AI_PACKET:
        // Other kinds of object keep different data in this place, so they answer 0 instead of
        // having it read as combat data.
        return is_critter(who) ? who->data.critter.combat.aiPacket : 0;
    case OBJECT_TRAIT_TEAM:
        return is_critter(who) ? who->data.critter.combat.team : 0;
    case OBJECT_TRAIT_ROTATION:
        return who->rotation;
    case OBJECT_TRAIT_VISIBILITY:
        // Inverted flag: a hidden object gives 0 and a shown one 1.
        return (who->flags & OBJECT_HIDDEN) == 0 ? 1 : 0;
    case OBJECT_TRAIT_CARRY_WEIGHT:
        return item_total_weight(who);
    default:
        return 0;
    }
}

// The type selects the source: object_trait reads from the given object, while the perk and
// character lookups take only the trait number. A null object is rejected for all three.
void op_has_trait(Program* program)
{
    OpArgs a = opArgs(program, 0x80F3);
    int type = a.i(0);
    Object* who = a.obj(1);
    int trait = a.i(2);
    int result = 0;
    if (who == nullptr) {
        dbg_error(program, "has_trait");
    } else if (type == TRAIT_TYPE_OBJECT) {
        result = object_trait(who, trait);
    } else if (type == TRAIT_TYPE_PERK) {
        // Both bounds: the perk table has no entries below 0 either.
        if (trait < 0 || trait >= PERK_COUNT) {
            int_debug("\nScript Error: %s: op_has_trait: Perk out of range", program->name);
        } else {
            result = perk_level(trait);
        }
    } else if (type == TRAIT_TYPE_CHARACTER && trait >= 0 && trait < TRAIT_COUNT) {
        result = trait_level(trait);
    } else {
        int_debug("\nScript Error: %s: op_has_trait: Trait out of range", program->name);
    }
    programStackPushInteger(program, result);
}

// Changes a critter according to type: a perk is added by number, an object trait is set to
// amount. Other objects are left alone without a message, and -1 is pushed whatever happened.
void op_critter_add_trait(Program* program)
{
    OpArgs a = opArgs(program, 0x8102);
    Object* who = a.obj(0);
    int type = a.i(1);
    int trait = a.i(2);
    int amount = a.i(3);
    if (who == nullptr) {
        dbg_error(program, "critter_add_trait");
    } else if (is_critter(who)) {
        if (type == TRAIT_TYPE_PERK) {
            // amount plays no part for perks; one call adds the perk once.
            if (perk_add(trait) != 0) {
                int_debug("\nScript Error: %s: op_critter_add_trait: perk_add failed", program->name);
            }
        } else if (type == TRAIT_TYPE_OBJECT) {
            if (trait == OBJECT_TRAIT_AI_PACKET) {
                // Written directly, while a team change has to go through combatai_switch_team.
                who->data.critter.combat.aiPacket = amount;
            } else if (trait == OBJECT_TRAIT_TEAM) {
                // Skipped when the team is already right, and while a saved game is loading, so
                // that scripts running then do not switch teams.
                if (who->data.critter.combat.team != amount && !game_saves_is_loading()) {
                    combatai_switch_team(who, amount);
                }
            }
        } else {
            int_debug("\nScript Error: %s: op_critter_add_trait: Trait out of range", program->name);
        }
    }
    programStackPushInteger(program, -1);
}

void op_critter_rm_trait(Program* program)
{
    OpArgs a = opArgs(program, 0x8103);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "critter_rm_trait");
    } else if (is_critter(who) && a.i(1) != TRAIT_TYPE_PERK) {
        int_debug("\nScript Error: %s: op_critter_rm_trait: Trait out of range", program->name);
    }
    programStackPushInteger(program, -1);
}

// Gives the player amount unspent points and spends them at once on the skill. Only the player
// qualifies: other critters are reported, other objects are ignored, and an amount of 0 is treated
// as an error.
void op_critter_mod_skill(Program* program)
{
    OpArgs a = opArgs(program, 0x813C);
    Object* who = a.obj(0);
    int skill = a.i(1);
    int amount = a.i(2);
    if (who == nullptr || amount == 0) {
        dbg_error(program, "critter_mod_skill");
    } else if (!is_critter(who)) {
        // Nothing for other objects.
    } else if (who != obj_dude) {
        dbg_error(program, "critter_mod_skill", DBG_ERROR_FOLLOWS);
        debug_printf(" Can't modify anyone except obj_dude!");
    } else {
        long long points = static_cast<long long>(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS)) + amount;
        // Limited to the int range before the cast, for the same reason as in op_set_critter_stat.
        points = points > INT32_MAX ? INT32_MAX : points < INT32_MIN ? INT32_MIN : points;
        // With 3 unspent points and an amount of 5 the pool becomes 8, and five increases at one
        // point each bring it back to 3. If the third increase is refused, 6 points stay unspent.
        // A negative amount changes only the pool.
        if (stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, static_cast<int>(points)) == 0 && amount > 0) {
            // Each spends one point; stop at the first refusal (capped skill, no such skill).
            for (int i = 0; i < amount; i++) {
                if (skill_inc_point(who, skill) != 0) {
                    break;
                }
            }
        }
    }
    programStackPushInteger(program, 0);
}

} // namespace

// As in the query family, each number here is repeated in its handler's opArgs call and the two
// must stay equal.
void intExtraRegisterSkill()
{
    interpretAddFunc(0x80A1, op_give_exp_points);
    interpretAddFunc(0x80A6, op_get_pc_stat);
    interpretAddFunc(0x80AA, op_has_skill);
    interpretAddFunc(0x80AB, op_using_skill);
    interpretAddFunc(0x80AC, op_roll_vs_skill);
    interpretAddFunc(0x80AD, op_skill_contest);
    interpretAddFunc(0x80AE, op_do_check);
    interpretAddFunc(0x80AF, op_is_success);
    interpretAddFunc(0x80B0, op_is_critical);
    interpretAddFunc(0x80B2, op_reaction_roll);
    interpretAddFunc(0x80B3, op_reaction_influence);
    interpretAddFunc(0x80B4, op_random);
    interpretAddFunc(0x80B5, op_roll_dice);
    interpretAddFunc(0x80CA, op_get_critter_stat);
    interpretAddFunc(0x80CB, op_set_critter_stat);
    interpretAddFunc(0x80F3, op_has_trait);
    interpretAddFunc(0x8102, op_critter_add_trait);
    interpretAddFunc(0x8103, op_critter_rm_trait);
    interpretAddFunc(0x813C, op_critter_mod_skill);
}

} // namespace drovane
