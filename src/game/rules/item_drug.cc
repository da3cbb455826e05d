// Drugs and addiction: a drug's immediate and delayed changes to statistics, the addiction roll, and
// withdrawal as timed events; the player's addictions live in game global variables.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/item_local.h"
#include "game/rules/party.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/base/game_monitor.h"
#include "game/base/game_shared.h"
#include "game/base/game_vars.h"
#include "game/base/game_bar.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"

namespace drovane {

namespace {

// Taking a drug changes the critter's stat bonuses at once and queues up to two later changes,
// which item_d_process applies as they fall due. An addiction roll may also queue a withdrawal
// event with pending 1; item_wd_process answers it by adding the perk's effect and queuing a
// second event with pending 0, which lifts the effect again. A withdrawal already waiting is
// pulled out and restarted first, with file-level variables carrying the details to the queue
// callback and back. Addictions are held per global variable rather than per drug, so two drugs
// can share one.
constexpr int TICKS_PER_MINUTE = 600;
// At 600 ticks a minute this is 10080 minutes, or seven days.
constexpr int WITHDRAWAL_TICKS = 6048000;
constexpr int STAT_TEXT_LIMIT = 92;
// In the first stat slot this value names no statistic: it says that the first amount is the low
// end of a random range.
constexpr int MARKER_STAT = -2;
constexpr int FLEEING = 0x4;
constexpr int RESULT_DEAD = 0x80;
constexpr int TRAIT_DRUG_PRONE = 11;
constexpr int TRAIT_DRUG_TOLERANT = 12;
constexpr int PERK_DRUG_HARDY = 42;
// The "any drug" question of item_d_check_addict scans this range, so it must span each variable
// named in drug_gvar.
constexpr int FIRST_ADDICTION_GVAR = 189;
constexpr int LAST_ADDICTION_GVAR = 194;

struct DrugGvar {
    int pid;
    int gvar;
};

// PIDs 124 and 125 share variable 194: being addicted to one counts as being addicted to the
// other, and clearing one clears both.
constexpr DrugGvar drug_gvar[] = {
    { 106, 189 }, { 87, 190 }, { 53, 191 }, { 110, 192 }, { 48, 193 }, { 124, 194 }, { 125, 194 },
};

// The withdrawal restart: the critter taking a drug, its addiction variable and its onset, and the event
// that the restart replaced. Set and cleared within item_d_take_drug's pass over the queue.
ObjectHandle wd_obj = OBJ_HANDLE_NONE;
int wd_gvar = -1;
// Held in minutes, as the prototype gives it; ticks converts it when the withdrawal is queued
// again.
int wd_onset = 0;
// wd_replaced is meaningful only while this is true; otherwise it may hold a payload from an
// earlier drug.
bool wd_found = false;
WithdrawalEvent wd_replaced;

// Gives -1 for a PID outside the table, which callers take as "no addiction variable".
int addiction_gvar(int pid)
{
    for (const DrugGvar& entry : drug_gvar) {
        if (entry.pid == pid) {
            return entry.gvar;
        }
    }
    return -1;
}

// Multiplies in 64 bits and clamps, so 10 minutes give 6000 ticks, a negative time gives 0, and
// 3579140 minutes or more stop at INT_MAX instead of wrapping.
int ticks(long long minutes)
{
    return static_cast<int>(std::clamp<long long>(minutes * TICKS_PER_MINUTE, 0, INT_MAX));
}

// Adds up to three amounts to the matching stat bonuses; a stat of -1 is an empty slot. Only the
// player gets messages and a refreshed hit point display. The immediate flag marks the first dose,
// as opposed to a queued stage.
void apply_amounts(Object* critter, const int* stats, const int* amounts, bool immediate)
{
    bool is_player = critter == obj_dude;
    bool shown = false;
    int first = 0;
    bool marker = stats[0] == MARKER_STAT;
    if (marker) {
        first = 1;
    }
    for (int i = first; i < 3; i++) {
        int stat = stats[i];
        if (stat == -1) {
            continue;
        }
        int amount = amounts[i];
        // The roll is used up by the first filled slot after the marker. Stats { -2, s, t } with
        // amounts { 1, 5, 3 } change s by a roll between 1 and 5 and t by exactly 3. Were slot 1
        // empty, slot 2 would take the roll, between 1 and 3.
        if (marker) {
            amount = roll_random(amounts[0], amounts[i]);
            marker = false;
        }
        if (stat == STAT_CURRENT_HIT_POINTS) {
            critter->data.critter.combat.maneuver &= ~FLEEING;
        }
        int before = is_player ? stat_level(critter, stat) : 0;
        // Summed in 64 bits, since a large bonus plus the amount could overflow an int before the
        // clamp.
        long long bonus = static_cast<long long>(stat_get_bonus(critter, stat)) + amount;
        stat_set_bonus(critter, stat, static_cast<int>(std::clamp<long long>(bonus, INT_MIN, INT_MAX)));
        if (!is_player) {
            continue;
        }
        if (stat == STAT_CURRENT_HIT_POINTS) {
            game_bar_update_hit_points(true);
        }
        // The message reports how far the level really moved, not the amount, so a bonus that
        // leaves the level unchanged prints nothing.
        int after = stat_level(critter, stat);
        if (after != before) {
            item_print(after > before ? 1 : 2, STAT_TEXT_LIMIT, std::abs(after - before), stat_name(stat));
            shown = true;
        }
    }
    // Message 10 stands in when a first dose showed no change; queued stages stay silent, and so
    // does a player with no hit points left.
    if (is_player && immediate && !shown && critter_get_hits(critter) > 0) {
        item_print(10, STAT_TEXT_LIMIT, 0, nullptr);
    }
}

// Queues one later stage with its own copy of the stats and amounts. A stage whose amounts are all
// zero is not queued. The payload is freed here only when queue_add refuses it; after that the
// event holds it.
void insert_drug_effect(Object* critter, Object* drug, int minutes, const int* stats, const int* amounts)
{
    if (amounts[0] == 0 && amounts[1] == 0 && amounts[2] == 0) {
        return;
    }
    DrugEffectEvent* event = static_cast<DrugEffectEvent*>(mem_malloc(sizeof(DrugEffectEvent)));
    if (event == nullptr) {
        return;
    }
    event->drugPid = drug->pid;
    std::copy(stats, stats + 3, event->stats);
    std::copy(amounts, amounts + 3, event->modifiers);
    int delay = ticks(minutes);
    // The player's trait halves the wait: 60 minutes are 36000 ticks, queued as 18000.
    if (critter == obj_dude && trait_level(TRAIT_DRUG_TOLERANT) != 0) {
        delay /= 2;
    }
    if (queue_add(delay, critter, event, EVENT_TYPE_DRUG) == -1) {
        mem_free(event);
    }
}

// Queues either half of a withdrawal: pending 1 for its onset, 0 for its end. If memory or the
// queue fails, no event is left behind and the caller is not told.
void queue_withdrawal(Object* critter, int pending, int drug_pid, int perk, int delay)
{
    WithdrawalEvent* event = static_cast<WithdrawalEvent*>(mem_malloc(sizeof(WithdrawalEvent)));
    if (event == nullptr) {
        return;
    }
    *event = WithdrawalEvent{ pending, drug_pid, perk };
    if (queue_add(delay, critter, event, EVENT_TYPE_WITHDRAWAL) == -1) {
        mem_free(event);
    }
}

void withdrawal_over(Object* critter, int perk)
{
    perk_remove_effect(critter, perk);
    if (critter == obj_dude) {
        item_print(3, STAT_TEXT_LIMIT, 0, nullptr);
    }
}

// Picks the first withdrawal of wd_obj whose drug shares wd_gvar (drugs without a variable share -1); its
// payload is kept for the restart and the event goes.
int item_wd_clear_all(Object* critter, void* data)
{
    WithdrawalEvent* event = static_cast<WithdrawalEvent*>(data);
    if (wd_obj == OBJ_HANDLE_NONE || obj_handle(critter) != wd_obj || event == nullptr
        || addiction_gvar(event->drugPid) != wd_gvar) {
        return 0;
    }
    wd_replaced = *event;
    wd_found = true;
    // Clearing the handle makes the rest of the queue pass answer 0, so at most one withdrawal is
    // taken out.
    wd_obj = OBJ_HANDLE_NONE;
    return 1;
}

int read_ints(DB_FILE* stream, int* values, int count)
{
    return db_freadIntCount(stream, values, count);
}

} // namespace

int item_d_take_drug(Object* critter, Object* drug)
{
    ItemProto* proto = item_proto_typed(drug, ITEM_TYPE_DRUG);
    if (critter == nullptr || proto == nullptr || critter_is_dead(critter) || critter_body_type(critter) == 2) {
        return -1;
    }
    const DrugProtoData& data = proto->data.drug;

    // These must be set before queue_clear_type, whose callback has no other way to learn whom and
    // which variable to match.
    wd_obj = obj_handle(critter);
    wd_gvar = addiction_gvar(drug->pid);
    wd_onset = data.withdrawalOnset;
    wd_found = false;
    queue_clear_type(EVENT_TYPE_WITHDRAWAL, item_wd_clear_all);
    wd_obj = OBJ_HANDLE_NONE;
    if (wd_found) {
        // Only a withdrawal in force has added its perk effect; one still pending has nothing to
        // undo.
        if (wd_replaced.pending == 0) {
            withdrawal_over(critter, wd_replaced.perk);
        }
        // The old event's drug and perk are kept, though the onset is that of the drug just taken,
        // which may be another drug sharing the variable.
        queue_withdrawal(critter, 1, wd_replaced.drugPid, wd_replaced.perk, ticks(wd_onset));
    }

    // All three stages use the same stat list, so a marker in it makes the later stages roll their
    // first amount as well.
    apply_amounts(critter, data.stat, data.amount, true);
    insert_drug_effect(critter, drug, data.duration1, data.stat, data.amount1);
    insert_drug_effect(critter, drug, data.duration2, data.stat, data.amount2);

    int gvar = addiction_gvar(drug->pid);
    // An addiction already recorded skips the roll, which would otherwise queue a second
    // withdrawal beside the restarted one.
    if (gvar != -1 && game_get_global_var(gvar) != 0) {
        return 1;
    }
    int chance = data.addictionChance;
    if (critter == obj_dude) {
        // The modifiers stack in this order: a chance of 30 becomes 60, then 30, then 15 when all
        // three apply. Halving drops fractions.
        if (trait_level(TRAIT_DRUG_PRONE) != 0) {
            chance = static_cast<int>(std::min<long long>(2LL * chance, INT_MAX));
        }
        if (trait_level(TRAIT_DRUG_TOLERANT) != 0) {
            chance /= 2;
        }
        if (perk_level(PERK_DRUG_HARDY) != 0) {
            chance /= 2;
        }
    }
    if (roll_random(1, 100) <= chance) {
        queue_withdrawal(critter, 1, drug->pid, data.withdrawalEffect, ticks(data.withdrawalOnset));
        if (critter == obj_dude) {
            item_d_set_addict(drug->pid);
        }
    }
    return 1;
}

int item_d_process(Object* critter, void* data)
{
    DrugEffectEvent* event = static_cast<DrugEffectEvent*>(data);
    if (critter == nullptr || event == nullptr) {
        return 0;
    }
    apply_amounts(critter, event->stats, event->modifiers, false);
    return critter == obj_dude && (critter->data.critter.combat.results & RESULT_DEAD) != 0 ? 1 : 0;
}

// A party member keeps the event. For others the outstanding change is applied now, so a drug's
// later stages are not lost with their event.
int item_d_clear(Object* critter, void* data)
{
    if (isPartyMember(critter)) {
        return 0;
    }
    DrugEffectEvent* event = static_cast<DrugEffectEvent*>(data);
    if (critter != nullptr && event != nullptr) {
        apply_amounts(critter, event->stats, event->modifiers, false);
    }
    return 1;
}

// Writes six integers, stats before modifiers; item_d_load must read them in the same order.
int item_d_save(DB_FILE* stream, void* data)
{
    DrugEffectEvent* event = static_cast<DrugEffectEvent*>(data);
    if (event == nullptr || db_fwriteIntCount(stream, event->stats, 3) == -1
        || db_fwriteIntCount(stream, event->modifiers, 3) == -1) {
        return -1;
    }
    return 0;
}

int item_d_load(DB_FILE* stream, void** data)
{
    *data = nullptr;
    DrugEffectEvent* event = static_cast<DrugEffectEvent*>(mem_malloc(sizeof(DrugEffectEvent)));
    if (event == nullptr) {
        return -1;
    }
    if (read_ints(stream, event->stats, 3) == -1 || read_ints(stream, event->modifiers, 3) == -1) {
        mem_free(event);
        return -1;
    }
    // The drug is not saved; nothing reads it back.
    event->drugPid = -1;
    *data = event;
    return 0;
}

// Pending 1 starts the withdrawal and queues its end; pending 0 ends it and, for the player,
// clears the addiction. The player's trait and perk each halve the duration, so with both 6048000
// ticks become 1512000.
int item_wd_process(Object* critter, void* data)
{
    WithdrawalEvent* event = static_cast<WithdrawalEvent*>(data);
    if (critter == nullptr || event == nullptr) {
        return 0;
    }
    bool is_player = critter == obj_dude;
    if (event->pending != 0) {
        perk_add_effect(critter, event->perk);
        int duration = WITHDRAWAL_TICKS;
        if (is_player) {
            char* description = perk_description(event->perk);
            if (description != nullptr) {
                game_monitor_print(description);
            }
            if (trait_level(TRAIT_DRUG_PRONE) != 0) {
                duration /= 2;
            }
            if (perk_level(PERK_DRUG_HARDY) != 0) {
                duration /= 2;
            }
        }
        queue_withdrawal(critter, 0, event->drugPid, event->perk, duration);
    } else {
        withdrawal_over(critter, event->perk);
        if (is_player) {
            item_d_unset_addict(event->drugPid);
        }
    }
    return is_player ? 1 : 0;
}

int item_wd_clear(Object* critter, void* data)
{
    if (isPartyMember(critter)) {
        return 0;
    }
    WithdrawalEvent* event = static_cast<WithdrawalEvent*>(data);
    // A pending withdrawal never added its effect, so only one in force is lifted.
    if (critter != nullptr && event != nullptr && event->pending == 0) {
        withdrawal_over(critter, event->perk);
    }
    return 1;
}

int item_wd_save(DB_FILE* stream, void* data)
{
    WithdrawalEvent* event = static_cast<WithdrawalEvent*>(data);
    if (event == nullptr) {
        return -1;
    }
    // Fixes the stored order as pending, drug, perk, which item_wd_load relies on.
    int words[3] = { event->pending, event->drugPid, event->perk };
    return db_fwriteIntCount(stream, words, 3) == -1 ? -1 : 0;
}

int item_wd_load(DB_FILE* stream, void** data)
{
    *data = nullptr;
    WithdrawalEvent* event = static_cast<WithdrawalEvent*>(mem_malloc(sizeof(WithdrawalEvent)));
    if (event == nullptr) {
        return -1;
    }
    int words[3];
    if (read_ints(stream, words, 3) == -1) {
        mem_free(event);
        return -1;
    }
    *event = WithdrawalEvent{ words[0], words[1], words[2] };
    *data = event;
    return 0;
}

void item_d_set_addict(int drug_pid)
{
    int gvar = addiction_gvar(drug_pid);
    if (gvar != -1) {
        game_set_global_var(gvar, 1);
    }
    // Raised even for a drug that has no variable.
    pc_flag_on(PC_FLAG_ADDICTED);
}

void item_d_unset_addict(int drug_pid)
{
    int gvar = addiction_gvar(drug_pid);
    if (gvar != -1) {
        game_set_global_var(gvar, 0);
    }
    // Must follow the clearing above, or the scan would still find this addiction. The flag stays
    // on while another one remains.
    if (item_d_check_addict(-1) == 0) {
        pc_flag_off(PC_FLAG_ADDICTED);
    }
}

int item_d_check_addict(int drug_pid)
{
    if (drug_pid == -1) {
        for (int gvar = FIRST_ADDICTION_GVAR; gvar <= LAST_ADDICTION_GVAR; gvar++) {
            if (game_get_global_var(gvar) != 0) {
                return 1;
            }
        }
        return 0;
    }
    int gvar = addiction_gvar(drug_pid);
    return gvar != -1 && game_get_global_var(gvar) != 0 ? 1 : 0;
}

} // namespace drovane
