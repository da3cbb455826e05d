// Attack results: applying a resolved attack to the critters, and the lines that report it.
// Up the layers: damage runs scripts' procedures.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/base/message_format.h"
#include "game/rules/combat_ai.h"
#include "game/rules/combat_local.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/party.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/base/game_bar.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"

namespace drovane {

// Turns a finished Attack record into its effects and into printed lines. apply_damage copies the
// record, then settles the attacker, the defender and the extras in that order: set_new_results
// marks conditions, take_damage lowers hit points and runs the damage procedure, and damage_object
// settles a death. Procedures can destroy objects midway, so handles carry the parties from step
// to step. combat_display changes no critter and passes over the dead, so a killing blow gets its
// line only when the display runs before apply_damage.
static bool is_critter(Object* object)
{
    return object != nullptr && pid_type(object->pid) == OBJ_TYPE_CRITTER;
}

// ---- applying ----

void set_new_results(Object* critter, int flags)
{
    if (!is_critter(critter) || critter->pid == PID_CRITICAL_IMMUNE)
        return;
    if ((flags & DAM_DEAD) != 0) {
        // The dead give up their queued events, and a blow that both kills and knocks out queues
        // no knockout event.
        queue_remove(critter);
    } else if ((flags & DAM_KNOCKED_OUT) != 0) {
        // The old event goes before the new one is queued, so a second knockout restarts the wait
        // instead of leaving two events.
        queue_remove_this(critter, EVENT_TYPE_KNOCKOUT);
        // Endurance shortens the delay: 350 - 30 * 5 gives 200 at endurance 5, and 50 at endurance
        // 10.
        queue_add(350 - 30 * stat_level(critter, STAT_ENDURANCE), critter, nullptr, EVENT_TYPE_KNOCKOUT);
    }
    // Conditions pile up: bits already set stay, and bits outside the mask are dropped.
    critter->data.critter.combat.results |= flags & DAM_RESULTS_MASK;
    if (critter == obj_dude && (flags & DAM_CRIP_ARMS) != 0)
        game_bar_update_items(true);
}

// Settles a death: first what the kill is worth, then the destroy procedure, then the award, and
// last the script and the party place. whoHitMe must be set by now, as it names the killer.
void damage_object(Object* critter)
{
    // Null when the recorded killer no longer exists, and then the kill counts for nobody. Kills
    // by the player's team count as his.
    Object* killer = obj_from_handle(critter->data.critter.combat.whoHitMe);
    // Read before the destroy procedure, which may destroy the dead critter: the kill stands all the same.
    bool counts = critter != obj_dude && killer != nullptr
        && (killer == obj_dude || combat_team(killer) == combat_team(obj_dude));
    int exps = counts ? critter_kill_exps(critter) : 0;
    int kill_type = counts ? critter_kill_count_type(critter) : 0;
    bool overridden = false;
    bool lives = true;
    if (critter->sid != -1) {
        // The procedure can override the award or destroy either object, so its answers are kept
        // before a pointer is used again.
        ProcRun run = scr_run_obj_proc(critter, SCRIPT_PROC_DESTROY, killer, nullptr);
        overridden = run.overridden();
        lives = run.self_lives;
        // A killer the procedure destroyed earns nothing.
        counts = counts && run.others_live;
    }
    if (counts && !overridden) {
        combat_exps += exps;
        critter_kill_count_inc(kill_type);
    }
    // A destroyed critter took its script and its place in the party with it.
    if (!lives)
        return;
    if (critter->sid != -1) {
        scr_remove(critter->sid);
        critter->sid = -1;
    }
    // critter_kill does this too, but a critter already marked dead when its hits fell has not
    // been through it.
    partyMemberRemove(critter);
}

// An attack as it is applied. Its procedures may destroy any party, and with it the record (an explosion's, or
// the combat's own, which the destruction cleans and closes up): what is applied is read once, and the parties
// are found again by handle after every procedure.
struct Applied {
    ObjectHandle attacker;
    ObjectHandle defender;
    // The one aimed at; equal to defender when the attack struck its target.
    ObjectHandle oops;
    int attackerFlags;
    int attackerDamage;
    int defenderFlags;
    int defenderDamage;
    int extrasLength;
    ObjectHandle extras[EXPLOSION_TARGET_COUNT];
    int extrasFlags[EXPLOSION_TARGET_COUNT];
    int extrasDamage[EXPLOSION_TARGET_COUNT];
};

// Gone: the attack named the object and it was destroyed since.
static bool gone(ObjectHandle handle)
{
    // An attack that names no attacker does not count as gone, so its damage is still applied.
    return handle != OBJ_HANDLE_NONE && obj_from_handle(handle) == nullptr;
}

// Hit points, the display, damage taken this turn, "damage_p_proc" and the death that follows; false when the
// procedure destroyed the critter.
static bool take_damage(Object* critter, int damage, bool animated, bool damage_proc)
{
    // True means that the object still exists, not that it was hurt. Without damage neither the
    // procedure nor the death step runs.
    if (critter->pid == PID_CRITICAL_IMMUNE || damage <= 0)
        return true;
    ObjectHandle self = obj_handle(critter);
    // If this kills a critter not yet counted dead, critter_kill sets its sid to -1, so sid has to
    // be read after this call.
    critter_adjust_hits(critter, -damage);
    if (critter == obj_dude)
        game_bar_update_hit_points(animated);
    critter->data.critter.combat.damageLastTurn += damage;
    // Runs on the objects the script was given beforehand. If the critter is destroyed, its
    // pointer is dead and the death step must be skipped.
    if (damage_proc && critter->sid != -1 && !scr_run_obj_proc_as_set(critter, SCRIPT_PROC_DAMAGE).self_lives)
        return false;
    if (critter_is_dead(critter))
        damage_object(critter);
    return !gone(self);
}

// A victim of the attack other than the attacker: results, grudges, damage, onlookers and the attacker's
// "combat_p_proc".
static void apply_victim(const Applied& attack, Object* victim, int flags, int damage, bool from_critter,
    bool retaliate, bool animated)
{
    Object* attacker = obj_from_handle(attack.attacker);
    // Conditions come before damage: the test below reads the bits, and a critter already marked
    // dead is not put through critter_kill when its hits fall, which leaves its script in place
    // for the destroy procedure.
    set_new_results(victim, flags);
    if (from_critter) {
        // A victim knocked out or dead does not retaliate, so the attacker is just recorded. This
        // must precede take_damage, where damage_object looks up the killer.
        if ((victim->data.critter.combat.results & (DAM_KNOCKED_OUT | DAM_DEAD)) != 0)
            critter_set_who_hit_me(victim, attacker);
        else if (retaliate)
            combatai_check_retaliation(victim, attacker);
    }
    ObjectHandle self = obj_handle(victim);
    if (victim->sid != -1)
        scr_set_objs(victim->sid, attacker, nullptr);
    // A victim its procedure destroyed is past the onlookers' notice and the attacker's procedure.
    if (!take_damage(victim, damage, animated, attack.defender == attack.oops))
        return;
    combatai_notify_onlookers(victim);
    attacker = obj_from_handle(attack.attacker);
    // A hit for zero damage still reaches the attacker's script; a miss does not.
    if (damage >= 0 && (attack.attackerFlags & DAM_HIT) != 0 && attacker != nullptr && attacker->sid != -1) {
        scr_set_ext_param(attacker->sid, 2);
        scr_run_obj_proc(attacker, SCRIPT_PROC_COMBAT, nullptr, obj_from_handle(self));
    }
}

// Reads record in the first block and not again, since a procedure may take it away. The
// attacker's own damage comes first, and its destruction stops the rest.
void apply_damage(Attack* record, bool animated)
{
    Applied attack{};
    attack.attacker = obj_handle(record->attacker);
    attack.defender = obj_handle(record->defender);
    attack.oops = obj_handle(record->oops);
    attack.attackerFlags = record->attackerFlags;
    attack.attackerDamage = record->attackerDamage;
    attack.defenderFlags = record->defenderFlags;
    attack.defenderDamage = record->defenderDamage;
    // Fits the copy to the arrays: a negative length becomes 0, and one above
    // EXPLOSION_TARGET_COUNT is cut to it.
    attack.extrasLength = std::clamp(record->extrasLength, 0, EXPLOSION_TARGET_COUNT);
    for (int i = 0; i < attack.extrasLength; i++) {
        attack.extras[i] = obj_handle(record->extras[i]);
        attack.extrasFlags[i] = record->extrasFlags[i];
        attack.extrasDamage[i] = record->extrasDamage[i];
    }
    // The damage goes to the first defender when the one aimed at was struck.
    bool first = attack.defender == attack.oops;

    Object* attacker = obj_from_handle(attack.attacker);
    // Becomes true for a dead attacker as well, so victims can still hold it to account.
    bool from_critter = false;
    if (is_critter(attacker)) {
        from_critter = true;
        if (!critter_is_dead(attacker)) {
            set_new_results(attacker, attack.attackerFlags);
            // Here and for the victims, first decides whether the damage procedure runs: an attack
            // that went astray lowers hit points without it. The result is not needed, as gone()
            // asks the same below.
            take_damage(attacker, attack.attackerDamage, animated, first);
        }
    }
    // An attacker a procedure destroyed ends the attack: nothing more is applied in its name.
    if (gone(attack.attacker))
        return;
    Object* oops = obj_from_handle(attack.oops);
    if (oops != nullptr && attack.oops != attack.defender)
        combatai_notify_onlookers(oops);
    Object* defender = obj_from_handle(attack.defender);
    if (is_critter(defender) && !critter_is_dead(defender)) {
        // A stray hit on a teammate is forgiven: aiming at an enemy and striking a member of the
        // attacker's own team gives false, while aiming at that member gives true.
        bool retaliate = first || attacker == nullptr || combat_team(defender) != combat_team(attacker);
        apply_victim(attack, defender, attack.defenderFlags, attack.defenderDamage, from_critter, retaliate, animated);
    }
    for (int i = 0; i < attack.extrasLength; i++) {
        // Asked on each pass, since the procedures run for one extra may destroy the attacker
        // before the next.
        if (gone(attack.attacker))
            return;
        attacker = obj_from_handle(attack.attacker);
        Object* extra = obj_from_handle(attack.extras[i]);
        if (!is_critter(extra) || critter_is_dead(extra))
            continue;
        // Being aimed at plays no part for extras: a member of the attacker's own team does not
        // retaliate.
        bool retaliate = attacker == nullptr || combat_team(extra) != combat_team(attacker);
        apply_victim(attack, extra, attack.extrasFlags[i], attack.extrasDamage[i], from_critter, retaliate, animated);
    }
}

// ---- messages ----

namespace {

using LineArg = MessageArg;

LineArg name_arg(const char* text)
{
    return message_arg(text != nullptr ? text : "");
}

LineArg number_arg(int number)
{
    return message_arg(number);
}

// size counts the terminator: with 280, a line of 279 characters takes nothing more, and a text
// too long is cut to fit. The line must already be terminated.
void append(char* line, int size, const char* text)
{
    size_t used = std::strlen(line);
    if (text == nullptr || used + 1 >= static_cast<size_t>(size))
        return;
    std::snprintf(line + used, static_cast<size_t>(size) - used, "%s", text);
}

// The texts of a line: 500 for the player, 600 for a male critter, 700 for a female one.
int subject_base(Object* critter, int player, int male, int female)
{
    if (critter == obj_dude)
        return player;
    return stat_level(critter, STAT_GENDER) == 0 ? male : female;
}

const char* subject_name(Object* critter)
{
    if (critter == obj_dude) {
        const char* text = combat_message(506);
        return text != nullptr ? text : "";
    }
    const char* name = object_name(critter);
    return name != nullptr ? name : "";
}

// Writes the numbered text with its arguments into the line; an empty line when the text is missing.
void message_line(char* line, int size, int number, const LineArg* args, int count)
{
    // Cleared first, so callers may append to the line or print it even when the text is missing.
    line[0] = '\0';
    const char* text = combat_message(number);
    // The texts come from a loose message file: conversions are filled by kind, never by printf.
    if (text != nullptr)
        message_format_args(line, static_cast<size_t>(size), text, args, static_cast<size_t>(count));
}

constexpr int LINE_SIZE = 280;

} // namespace

// Picks the text by amount: a female critter hurt for 5 gets 713 with name and number, for 1 gets
// 723 and for 0 gets 727, both with the name alone.
void combat_display_hit(char* line, int size, Object* critter, int damage)
{
    int base = subject_base(critter, 500, 600, 700);
    LineArg args[] = {name_arg(subject_name(critter)), number_arg(damage)};
    if (damage > 1)
        message_line(line, size, base + 13, args, 2);
    else if (damage == 1)
        message_line(line, size, base + 23, args, 1);
    else
        message_line(line, size, base + 27, args, 1);
}

// Adds conditions to a line already begun. A bit's position is its text's offset, so bit 2 on a
// male critter is text 302. Death hides the other conditions.
void combat_display_flags(char* line, int size, int flags, Object* critter)
{
    int base = subject_base(critter, 200, 300, 400);
    if (flags == 0)
        return;
    if ((flags & DAM_DEAD) != 0) {
        append(line, size, combat_message(108));
        append(line, size, combat_message(base + 7));
        return;
    }
    int shown = flags & ~(DAM_HIT | DAM_CRITICAL);
    // The highest bit is found first because text 108 joins it in place of a comma. Bits 1 and 2
    // on the player add a comma, text 201, text 108 and text 202.
    int last = -1;
    for (int bit = 0; bit < 32; bit++) {
        if ((shown & (1 << bit)) != 0)
            last = bit;
    }
    if (last == -1)
        return;
    for (int bit = 0; bit < last; bit++) {
        if ((shown & (1 << bit)) == 0)
            continue;
        // A flag without a text is left out whole, its separator with it.
        if (const char* text = combat_message(base + bit)) {
            append(line, size, ", ");
            append(line, size, text);
        }
    }
    if (const char* text = combat_message(base + last)) {
        append(line, size, combat_message(108));
        append(line, size, text);
    }
}

void combat_display(Attack* attack)
{
    Object* attacker = attack->attacker;
    Object* defender = attack->defender;
    Object* first = attack->oops;
    bool hit = (attack->attackerFlags & DAM_HIT) != 0;
    bool critical = (attack->attackerFlags & DAM_CRITICAL) != 0;
    Object* subject = hit ? defender : attacker;
    // The texts follow the one the line is about: the defender on a hit, the attacker on a miss.
    // Anything but a critter borrows the male set.
    int base = subject != nullptr && is_critter(subject) ? subject_base(subject, 500, 600, 700) : 600;
    char line[LINE_SIZE];

    if (attacker == obj_dude && attack->weapon != nullptr
        && item_w_min_st(attack->weapon) > stat_level(obj_dude, STAT_STRENGTH)) {
        if (const char* text = combat_message(107))
            combat_print_line(text);
    }

    if (first != nullptr && first != defender && hit) {
        if (is_critter(defender)) {
            // When the player was aimed at, only the struck critter's name is passed: a male
            // critter gets 608 then, and 609 with both names otherwise.
            LineArg args[] = {name_arg(subject_name(defender)), name_arg(subject_name(first))};
            if (first == obj_dude)
                message_line(line, LINE_SIZE, base + 8, args, 1);
            else
                message_line(line, LINE_SIZE, base + 9, args, 2);
        } else if (attacker == obj_dude) {
            LineArg args[] = {name_arg(combat_message(506))};
            message_line(line, LINE_SIZE, 515, args, 1);
        } else {
            LineArg args[] = {name_arg(subject_name(attacker))};
            message_line(line, LINE_SIZE, subject_base(attacker, 615, 615, 715), args, 1);
        }
        combat_print_line(line);
    }

    if (hit && is_critter(defender) && !critter_is_dead(defender)) {
        const char* name = subject_name(defender);
        int damage = attack->defenderDamage;
        int location = attack->defenderHitLocation;
        // A torso hit names no body part. The number is passed only above 1, since 0 and 1 have
        // texts of their own: a critical for 1 on the player is text 524.
        if (location == HIT_LOCATION_TORSO) {
            LineArg args[] = {name_arg(name), number_arg(damage)};
            if (critical)
                message_line(line, LINE_SIZE, damage == 0 ? base + 28 : damage == 1 ? base + 24 : base + 20, args,
                    damage > 1 ? 2 : 1);
            else
                message_line(line, LINE_SIZE, damage == 0 ? base + 27 : damage == 1 ? base + 23 : base + 13, args,
                    damage > 1 ? 2 : 1);
        } else {
            // Body parts take ten numbers per art alias: alias 2 with location 3 is text 1023.
            const char* where = combat_message(1000 + 10 * art_alias_num(fid_index(defender->fid)) + location);
            if (where == nullptr) {
                // The buffer may hold an earlier line or nothing set yet, and the flags are
                // appended to it below.
                line[0] = '\0';
            } else {
                LineArg args[] = {name_arg(name), name_arg(where), number_arg(damage)};
                if (critical)
                    message_line(line, LINE_SIZE, damage == 0 ? base + 25 : damage == 1 ? base + 21 : base + 11,
                        args, damage > 1 ? 3 : 2);
                else
                    message_line(line, LINE_SIZE, damage == 0 ? base + 26 : damage == 1 ? base + 22 : base + 12,
                        args, damage > 1 ? 3 : 2);
            }
        }
        // Set once a death has had its own line after a critical text, so that the flags do not
        // report it again.
        bool told = false;
        if (critical && attack->criticalMessageId != -1 && combat_preference("combat_messages", 1) == 1) {
            append(line, LINE_SIZE, combat_message(attack->criticalMessageId));
            if ((attack->defenderFlags & DAM_DEAD) != 0) {
                combat_print_line(line);
                // A female player has 257 here, while combat_display_flags uses 207 for the player
                // of either gender.
                int death = defender == obj_dude ? (stat_level(defender, STAT_GENDER) == 0 ? 207 : 257)
                                                 : (stat_level(defender, STAT_GENDER) == 0 ? 307 : 407);
                const char* text = combat_message(death);
                std::snprintf(line, sizeof(line), "%s %s", name, text != nullptr ? text : "");
                combat_print_line(line);
                told = true;
            }
        }
        if (!told) {
            combat_display_flags(line, LINE_SIZE, attack->defenderFlags, defender);
            combat_print_line(line);
        }
    }

    if (attacker != nullptr && is_critter(attacker) && !critter_is_dead(attacker)) {
        // On a miss base belongs to the attacker. A critical miss may hurt him: damage 0 is base +
        // 14, 1 is base + 33, and more is base + 34 with the number.
        if (!hit) {
            LineArg args[] = {name_arg(subject_name(attacker)), number_arg(attack->attackerDamage)};
            int damage = attack->attackerDamage;
            if (critical)
                message_line(line, LINE_SIZE, damage == 0 ? base + 14 : damage == 1 ? base + 33 : base + 34, args,
                    damage > 1 ? 2 : 1);
            else
                message_line(line, LINE_SIZE, base + 15, args, 1);
            combat_display_flags(line, LINE_SIZE, attack->attackerFlags, attacker);
            combat_print_line(line);
        }
        // A critical miss has told its damage above; other damage to the attacker, such as on a
        // hit, gets a line here.
        bool failure_without_hit = (attack->attackerFlags & (DAM_HIT | DAM_CRITICAL)) == DAM_CRITICAL;
        if (!failure_without_hit && attack->attackerDamage > 0) {
            combat_display_hit(line, LINE_SIZE, attacker, attack->attackerDamage);
            combat_display_flags(line, LINE_SIZE, attack->attackerFlags, attacker);
            combat_print_line(line);
        }
    }

    // Extras are told by amount and conditions alone, with no body part or critical text.
    for (int i = 0; i < attack->extrasLength; i++) {
        Object* extra = attack->extras[i];
        if (!is_critter(extra) || critter_is_dead(extra))
            continue;
        combat_display_hit(line, LINE_SIZE, extra, attack->extrasDamage[i]);
        combat_display_flags(line, LINE_SIZE, attack->extrasFlags[i], extra);
        combat_print_line(line);
    }
}

} // namespace drovane
