// Poison and radiation of the player: doses, their timed events, sickness levels and messages.
#include <algorithm>
#include <climits>

#include "game/base/message.h"
#include "game/base/game_shared.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/roll.h"
#include "game/rules/stat.h"
#include "game/base/game_monitor.h"
#include "game/base/game_bar.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "plib/vxw/memory.h"

namespace drovane {

namespace {

// Level of the last radiation event that critter_check_rads found in the queue. Doses of poison
// and radiation enter through the two adjust functions, which cut them by resistance and change
// the player's levels. Poison then runs on its own: each event lowers the level, costs a hit point
// and queues the next. Radiation waits for critter_check_rads, which turns the level into a
// sickness event; critter_process_rads applies that as statistic bonuses and queues a second event
// that takes them back. Event payloads are heap blocks from mem_malloc.
int old_rad_level = 0;

// Column i of every rad_bonus row belongs to the statistic in rad_stat[i], so the two tables must
// be changed together. Row 0 is sickness level 1: level 3 uses the third row and takes 1 from
// statistics 0 and 5 and 3 from the healing rate.
constexpr int rad_stat[8] = {0, 1, 2, 3, 4, 5, STAT_CURRENT_HIT_POINTS, STAT_HEALING_RATE};
constexpr int rad_bonus[6][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, -1, 0, -3},
    {-2, 0, -1, 0, 0, -2, -5, -5},
    {-4, -3, -3, -3, -1, -5, -15, -10},
    {-6, -5, -5, -5, -3, -6, -20, -10},
};

void show_misc(int number)
{
    MessageListItem item;
    item.num = number;
    if (message_search(&misc_message_file, &item))
        game_monitor_print(item.text);
}

// amount - amount * resistance / 100, truncated toward zero; only a dose is cut, never a cure.
int resisted(Object* critter, int amount, int stat)
{
    // A cure has a negative amount and passes through whole. For a dose of 7 at 30 percent, the
    // cut is 210 / 100 = 2 and 5 remain; a dose of 1 at 50 percent is not cut at all.
    if (amount <= 0)
        return amount;
    long long cut = static_cast<long long>(amount) * stat_level(critter, stat) / 100;
    return static_cast<int>(amount - cut);
}

// Takes the sum in 64 bits so that a large dose on a high level stops at INT_MAX instead of
// wrapping, and a cure larger than the level ends at 0.
int clamp_level(long long level)
{
    return static_cast<int>(level < 0 ? 0 : (level > INT_MAX ? INT_MAX : level));
}

void queue_next_poison(Object* critter)
{
    // The pending event goes first, so repeated doses do not stack several poison timers.
    queue_remove_this(critter, EVENT_TYPE_POISON);
    // Worked out wide: scripts can raise the level far past 101, where the next dose is due at once.
    long long delay = 5050 - 50LL * critter->data.critter.poison;
    // Higher levels strike sooner: level 1 waits 5000 ticks, level 20 waits 4050, level 101 none.
    queue_add(static_cast<int>(std::max(delay, 0LL)), critter, nullptr, EVENT_TYPE_POISON);
    show_misc(3000);
}

// Applies (undo false) or takes back sickness level n.
void process_rads(Object* critter, int level, bool undo)
{
    // Levels loaded by critter_load_rads are not range-checked there, so this keeps the row index
    // inside the six rows.
    if (level < 1 || level > 6)
        return;
    // Levels 1 to 6 map to messages 1000 to 1005; 1006, further down, is the death message.
    if (critter == obj_dude)
        show_misc(999 + level);
    const int* row = rad_bonus[level - 1];
    for (int i = 0; i < 8; i++) {
        // Wide: a loaded bonus may sit at either end of int.
        long long bonus = stat_get_bonus(critter, rad_stat[i]);
        long long shifted = undo ? bonus - row[i] : bonus + row[i];
        stat_set_bonus(critter, rad_stat[i], static_cast<int>(std::clamp<long long>(shifted, INT_MIN, INT_MAX)));
    }
    // A primary statistic pushed to 0 or below kills. One is enough, hence the break, and a
    // critter already dead is not killed again.
    if (!critter_is_dead(critter)) {
        for (int stat = STAT_STRENGTH; stat <= STAT_AGILITY; stat++) {
            if (stat_get_base_and_bonus(critter, stat) <= 0) {
                critter_kill(critter, -1, true);
                break;
            }
        }
    }
    if (critter == obj_dude && critter_is_dead(critter))
        show_misc(1006);
}

Object* held_geiger(Object* critter)
{
    // Either of two prototypes counts, and the right hand wins when both hands hold one.
    auto geiger = [](Object* item) { return item != nullptr && (item->pid == 52 || item->pid == 207); };
    Object* right = inven_right_hand(critter);
    if (geiger(right))
        return right;
    Object* left = inven_left_hand(critter);
    return geiger(left) ? left : nullptr;
}

} // namespace

int critter_adjust_poison(Object* critter, int amount)
{
    if (critter == nullptr || critter != obj_dude)
        return -1;
    // The resistance is applied before the sum, so the stored level is what got through.
    amount = resisted(critter, amount, STAT_POISON_RESISTANCE);
    int level = clamp_level(static_cast<long long>(critter->data.critter.poison) + amount);
    critter->data.critter.poison = level;
    if (level > 0)
        queue_next_poison(critter);
    return 0;
}

int critter_check_poison(Object* critter, void* /*data*/)
{
    if (critter == nullptr || critter != obj_dude)
        return 0;
    // Each event takes 2 off the level. From level 5 it goes 3, 1, 0: three events and three hit
    // points, with the next event queued after 4900 and then 5000 ticks.
    critter->data.critter.poison = clamp_level(static_cast<long long>(critter->data.critter.poison) - 2);
    if (critter->data.critter.poison > 0)
        queue_next_poison(critter);
    critter_adjust_hits(critter, -1);
    game_bar_update_hit_points(false);
    show_misc(3001);
    return critter->data.critter.hp <= 5 ? 1 : 0;
}

int critter_adjust_rads(Object* critter, int amount)
{
    if (critter == nullptr || critter != obj_dude)
        return -1;
    amount = resisted(critter, amount, STAT_RADIATION_RESISTANCE);
    // The amount is already cut by resistance here. A dose reduced to nothing, or a cure, neither
    // requests a check nor switches on the counter.
    if (amount > 0) {
        Proto* proto;
        if (proto_ptr(PROTO_PLAYER_PID, &proto) != -1)
            proto->critter.data.flags |= 1 << PC_FLAG_RADIATION_CHECK;
        Object* geiger = held_geiger(critter);
        if (geiger != nullptr) {
            item_m_on(geiger);
            show_misc(amount > 5 ? 1009 : 1008);
        }
    }
    if (amount >= 10)
        show_misc(1007);
    critter->data.critter.radiation = clamp_level(static_cast<long long>(critter->data.critter.radiation) + amount);
    return 0;
}

int critter_check_rads(Object* critter)
{
    if (critter == nullptr || critter != obj_dude)
        return 0;
    Proto* proto;
    // Without the flag set by critter_adjust_rads there is nothing new to judge, and the daily
    // check ends here.
    if (proto_ptr(PROTO_PLAYER_PID, &proto) == -1 || (proto->critter.data.flags & (1 << PC_FLAG_RADIATION_CHECK)) == 0)
        return 0;

    old_rad_level = 0;
    for (void* data = queue_find_first(critter, EVENT_TYPE_RADIATION); data != nullptr;
         data = queue_find_next(critter, EVENT_TYPE_RADIATION))
        old_rad_level = static_cast<RadiationEvent*>(data)->level;

    // Endurance modifier by base level; the constant pair {2, 0} of levels 0 and 1.
    static constexpr int bonus[2] = {2, 0};
    int rads = critter->data.critter.radiation;
    int level;
    int modifier;
    // The band gives the base level and the modifier of the endurance roll. At 450 rads the level
    // is 3 and the modifier -4; a failed roll makes it 4. From level 5 the roll can reach 6, the
    // last row of rad_bonus.
    if (rads > 999) {
        level = 5;
        modifier = -8;
    } else if (rads >= 600) {
        level = 4;
        modifier = -6;
    } else if (rads >= 400) {
        level = 3;
        modifier = -4;
    } else if (rads >= 200) {
        level = 2;
        modifier = -2;
    } else if (rads >= 100) {
        level = 1;
        modifier = bonus[1];
    } else {
        level = 0;
        modifier = bonus[0];
    }
    if (stat_result(critter, STAT_ENDURANCE, modifier, nullptr) < ROLL_SUCCESS)
        level++;

    // Only a sickness worse than the one found in the queue is added.
    if (level > old_rad_level) {
        RadiationEvent* event = static_cast<RadiationEvent*>(mem_malloc(sizeof(RadiationEvent)));
        if (event == nullptr)
            return 0;
        event->level = level;
        event->undo = 0;
        // An hour is 36000 ticks, so the sickness sets in after 4 to 18 hours.
        if (queue_add(36000 * roll_random(4, 18), critter, event, EVENT_TYPE_RADIATION) == -1) {
            // The queue did not take the payload, so it is freed here. Returning before the flag
            // is cleared lets the next check try again.
            mem_free(event);
            return 0;
        }
    }
    proto->critter.data.flags &= ~(1 << PC_FLAG_RADIATION_CHECK);
    return 0;
}

int critter_process_rads(Object* critter, void* data)
{
    RadiationEvent* event = static_cast<RadiationEvent*>(data);
    if (critter == nullptr || event == nullptr)
        return 1;
    // Copied out before the queue is cleared; nothing below reads the event again.
    int level = event->level;
    int undo = event->undo;
    if (undo == 0) {
        RadiationEvent* wear_off = static_cast<RadiationEvent*>(mem_malloc(sizeof(RadiationEvent)));
        if (wear_off != nullptr) {
            // The earlier sickness ends at once; the new one wears off a week later.
            queue_clear_type(EVENT_TYPE_RADIATION, clear_rad_damage);
            // Queued only after the clear, which would otherwise remove this event too. 6048000
            // ticks are 7 * 24 hours of 36000.
            wear_off->level = level;
            wear_off->undo = 1;
            if (queue_add(6048000, critter, wear_off, EVENT_TYPE_RADIATION) == -1)
                mem_free(wear_off);
        }
    }
    if (level > 0)
        process_rads(critter, level, undo != 0);
    return 1;
}

// Called for events dropped from the queue. Only a wear-off event stands for penalties in force;
// one that has not taken effect yet has nothing to take back.
int clear_rad_damage(Object* critter, void* data)
{
    RadiationEvent* event = static_cast<RadiationEvent*>(data);
    if (critter != nullptr && event != nullptr && event->undo != 0 && event->level > 0)
        process_rads(critter, event->level, true);
    return 1;
}

int critter_load_rads(DB_FILE* stream, void** data)
{
    *data = nullptr;
    // Both words are read before anything is allocated, so a short file leaves no block behind and
    // *data null.
    RadiationEvent event;
    if (db_freadInt(stream, &event.level) == -1 || db_freadInt(stream, &event.undo) == -1)
        return -1;
    RadiationEvent* copy = static_cast<RadiationEvent*>(mem_malloc(sizeof(RadiationEvent)));
    if (copy == nullptr)
        return -1;
    *copy = event;
    *data = copy;
    return 0;
}

int critter_save_rads(DB_FILE* stream, void* data)
{
    RadiationEvent* event = static_cast<RadiationEvent*>(data);
    if (event == nullptr)
        return -1;
    // Level, then undo, the order critter_load_rads reads.
    if (db_fwriteInt(stream, event->level) == -1 || db_fwriteInt(stream, event->undo) == -1)
        return -1;
    return 0;
}

} // namespace drovane
