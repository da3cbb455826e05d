// Statistics of critters and of the player: effective values, derived values, checks, levels and experience.
#include "game/rules/stat.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "game/base/message.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/rules/trait.h"
#include "game/base/game_time.h"
#include "game/base/game_monitor.h"
#include "game/base/game_bar.h"
#include "game/sound/gsound.h"
#include "game/world/object.h"
#include "game/world/art.h"
#include "game/world/proto.h"
#include "plib/db/db.h"

namespace drovane {

namespace {

// Works out critters' statistics from the base and bonus blocks in their prototypes. Reading goes
// through stat_level, which sums base, bonus, trait term and situation and clamps the result;
// writing goes through stat_set_base and stat_set_bonus, which call stat_recalc_derived when a
// primary statistic changes. The player's experience, level and counters live apart in
// curr_pc_stat, where stat_pc_add_experience turns experience into levels and hit points.
// stat_init fills the texts from the message list, and stat_exit drops them before it releases
// that list.
struct StatDescription {
    char* name;
    char* description;
    int picture;
    int minimum;
    int maximum;
    int defaultValue;
};

// Texts point into the message list from stat_init to stat_exit; an empty text outside that time.
char no_text[] = "";

// Indexed by the STAT_ numbers, so the order of the rows is fixed. After the two texts come
// picture, minimum, maximum and default: row 33, the age, runs from 16 to 35 and starts at 25.
StatDescription stat_data[STAT_COUNT] = {
    {no_text, no_text, 0, 1, 10, 5},
    {no_text, no_text, 1, 1, 10, 5},
    {no_text, no_text, 2, 1, 10, 5},
    {no_text, no_text, 3, 1, 10, 5},
    {no_text, no_text, 4, 1, 10, 5},
    {no_text, no_text, 5, 1, 10, 5},
    {no_text, no_text, 6, 1, 10, 5},
    {no_text, no_text, 10, 0, INT_MAX, 0},
    {no_text, no_text, 75, 0, INT_MAX, 0},
    {no_text, no_text, 18, 0, INT_MAX, 0},
    {no_text, no_text, 31, 0, INT_MAX, 0},
    {no_text, no_text, 32, 0, INT_MAX, 0},
    {no_text, no_text, 20, 0, INT_MAX, 0},
    {no_text, no_text, 24, 0, INT_MAX, 0},
    {no_text, no_text, 25, 0, INT_MAX, 0},
    {no_text, no_text, 26, 0, 100, 0},
    {no_text, no_text, 94, -60, 100, 0},
    {no_text, no_text, 0, 0, 100, 0},
    {no_text, no_text, 0, 0, 100, 0},
    {no_text, no_text, 0, 0, 100, 0},
    {no_text, no_text, 0, 0, 100, 0},
    {no_text, no_text, 0, 0, 100, 0},
    {no_text, no_text, 0, 0, 100, 0},
    {no_text, no_text, 0, 0, 100, 0},
    {no_text, no_text, 22, 0, 90, 0},
    {no_text, no_text, 0, 0, 90, 0},
    {no_text, no_text, 0, 0, 90, 0},
    {no_text, no_text, 0, 0, 90, 0},
    {no_text, no_text, 0, 0, 90, 0},
    {no_text, no_text, 0, 0, 100, 0},
    {no_text, no_text, 0, 0, 90, 0},
    {no_text, no_text, 83, 0, 100, 0},
    {no_text, no_text, 23, 0, 100, 0},
    {no_text, no_text, 0, 16, 35, 25},
    {no_text, no_text, 0, 0, 1, 0},
    {no_text, no_text, 10, 0, 2000, 0},
    {no_text, no_text, 11, 0, 2000, 0},
    {no_text, no_text, 12, 0, 2000, 0},
};

StatDescription pc_stat_data[PC_STAT_COUNT] = {
    {no_text, no_text, 0, 0, INT_MAX, 0},
    {no_text, no_text, 0, 1, INT_MAX, 1},
    {no_text, no_text, 0, 0, INT_MAX, 0},
    {no_text, no_text, 0, -20, 20, 0},
    {no_text, no_text, 0, 0, INT_MAX, 0},
};

char* level_description[10] = {no_text, no_text, no_text, no_text, no_text, no_text, no_text, no_text, no_text,
    no_text};

// Entry L times 1000 is the experience that leaves level L.
constexpr int exp[PC_LEVEL_MAX] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 66, 78, 91, 105, 120, 136, 153, 171,
    190, 210};

int curr_pc_stat[PC_STAT_COUNT];

MessageList stat_message_file;
// Keeps stat_pc_add_experience from searching a list that is not loaded, and a second stat_exit
// from releasing it again.
bool stat_messages_loaded = false;

constexpr int PERK_FASTER_LEVELS = 50;
constexpr int PERK_MORE_HIT_POINTS = 28;
// Results bit of a blinded critter.
constexpr int RESULT_BLINDED = 0x40;
constexpr int GAME_TIME_TICKS_PER_YEAR = 315360000;
constexpr int STAT_MESSAGE_LEVEL_UP = 600;

bool stat_is_valid(int stat)
{
    return static_cast<unsigned>(stat) < STAT_COUNT;
}

// Sums are taken in long long and narrowed here, so INT_MAX plus 1 stays INT_MAX. low must not be
// above high, as std::clamp requires.
int clamp_int(long long value, long long low = INT_MIN, long long high = INT_MAX)
{
    return static_cast<int>(std::clamp(value, low, high));
}

// The critter's block of base and bonus values; null for an object without a prototype.
CritterProtoData* stat_data_of(Object* critter)
{
    // Filled in by proto_ptr, so it may be read only after that call has succeeded. The lookup
    // goes by pid: the block belongs to the prototype, not to the single object.
    Proto* proto;
    // Only a critter's prototype holds the data block: others are shorter records.
    if (critter == nullptr || pid_type(critter->pid) != OBJ_TYPE_CRITTER || proto_ptr(critter->pid, &proto) == -1) {
        return nullptr;
    }
    return &proto->critter.data;
}

// Traits belong to the player, so another critter gets 0. The term can exceed int when it cancels
// a large base value; add it in long long.
long long trait_term(Object* critter, int stat)
{
    return critter == obj_dude ? trait_adjust_stat(stat) : 0;
}

// Base plus bonus plus the player's trait term, blindness, clamped: steps 1, 4 and 5 of the effective value.
int stat_plain_level(Object* critter, const CritterProtoData* data, int stat)
{
    long long value = static_cast<long long>(data->baseStats[stat]) + data->bonusStats[stat] + trait_term(critter, stat);
    if (stat == STAT_PERCEPTION && (critter->data.critter.combat.results & RESULT_BLINDED) != 0) {
        // Taken off before the clamp: a blinded critter with perception 4 comes out at the minimum
        // of 1, not at -1.
        value -= 5;
    }
    return clamp_int(value, stat_data[stat].minimum, stat_data[stat].maximum);
}

int stat_current_value(Object* critter, int stat)
{
    switch (stat) {
    case STAT_CURRENT_HIT_POINTS:
        return critter_get_hits(critter);
    case STAT_CURRENT_POISON_LEVEL:
        return critter_get_poison(critter);
    default:
        return critter_get_rads(critter);
    }
}

int stat_adjust_current(Object* critter, int stat, int amount)
{
    switch (stat) {
    case STAT_CURRENT_HIT_POINTS:
        return critter_adjust_hits(critter, amount);
    case STAT_CURRENT_POISON_LEVEL:
        return critter_adjust_poison(critter, amount);
    default:
        return critter_adjust_rads(critter, amount);
    }
}

// The returned pointer reaches into the message list and is good only while that list is loaded. A
// number without a message gives the empty text, not null.
char* stat_text(int num)
{
    MessageListItem item;
    item.num = num;
    if (message_search(&stat_message_file, &item)) {
        return item.text;
    }
    return no_text;
}

void stat_clear_texts()
{
    for (StatDescription& row : stat_data) {
        row.name = no_text;
        row.description = no_text;
    }
    for (StatDescription& row : pc_stat_data) {
        row.name = no_text;
        row.description = no_text;
    }
    for (char*& text : level_description) {
        text = no_text;
    }
}

} // namespace

// The defaults come first, so the player's values are set even when the messages fail to load and
// -1 is returned.
int stat_init()
{
    stat_pc_set_defaults();
    if (!message_init(&stat_message_file)) {
        return -1;
    }
    char path[260];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "stat.msg");
    if (!message_load(&stat_message_file, path)) {
        message_exit(&stat_message_file);
        return -1;
    }
    stat_messages_loaded = true;
    for (int stat = 0; stat < STAT_COUNT; stat++) {
        stat_data[stat].name = stat_text(100 + stat);
        stat_data[stat].description = stat_text(200 + stat);
    }
    for (int stat = 0; stat < PC_STAT_COUNT; stat++) {
        pc_stat_data[stat].name = stat_text(400 + stat);
        pc_stat_data[stat].description = stat_text(500 + stat);
    }
    for (int level = 0; level < 10; level++) {
        level_description[level] = stat_text(301 + level);
    }
    return 0;
}

int stat_reset()
{
    stat_pc_set_defaults();
    return 0;
}

int stat_exit()
{
    // Has to precede message_exit, or the tables would point into a released list.
    stat_clear_texts();
    if (stat_messages_loaded) {
        message_exit(&stat_message_file);
        stat_messages_loaded = false;
    }
    return 0;
}

int stat_save(DB_FILE* stream)
{
    return db_fwriteIntCount(stream, curr_pc_stat, PC_STAT_COUNT) == -1 ? -1 : 0;
}

int stat_load(DB_FILE* stream)
{
    int values[PC_STAT_COUNT];
    if (db_freadIntCount(stream, values, PC_STAT_COUNT) == -1) {
        return -1;
    }
    for (int stat = 0; stat < PC_STAT_COUNT; stat++) {
        if (values[stat] < pc_stat_data[stat].minimum || values[stat] > pc_stat_data[stat].maximum) {
            return -1;
        }
    }
    // The level indexes the experience table; no play goes past the last level.
    values[PC_STAT_LEVEL] = std::min(values[PC_STAT_LEVEL], PC_LEVEL_MAX);
    std::copy(values, values + PC_STAT_COUNT, curr_pc_stat);
    return 0;
}

int stat_level(Object* critter, int stat)
{
    if (!stat_is_valid(stat) || critter == nullptr) {
        return 0;
    }
    if (stat >= SAVEABLE_STAT_COUNT) {
        return stat_current_value(critter, stat);
    }
    const CritterProtoData* data = stat_data_of(critter);
    if (data == nullptr) {
        return 0;
    }
    long long value = static_cast<long long>(data->baseStats[stat]) + data->bonusStats[stat] + trait_term(critter, stat);
    switch (stat) {
    case STAT_ARMOR_CLASS:
        if (combat_running() && combat_whose_turn() != critter) {
            // Action points a critter still has while another one takes its turn count as armor
            // class: 5 with 3 points left gives 8.
            value += critter->data.critter.combat.ap;
        }
        break;
    case STAT_AGE:
        // Whole years of game time, the remainder cut off: 630720000 ticks turn a stored age of 25
        // into 27. The clamp below stops it at 35.
        value += game_time() / GAME_TIME_TICKS_PER_YEAR;
        break;
    case STAT_PERCEPTION:
        if ((critter->data.critter.combat.results & RESULT_BLINDED) != 0) {
            value -= 5;
        }
        break;
    }
    return clamp_int(value, stat_data[stat].minimum, stat_data[stat].maximum);
}

// Includes the trait term but applies no limit of the statistic; stat_set_base takes the same term
// off again, which inc_stat and dec_stat rely on.
int stat_get_base(Object* critter, int stat)
{
    return clamp_int(static_cast<long long>(stat_get_base_direct(critter, stat)) + trait_term(critter, stat));
}

// The stored number without the trait term. trait_stat_term needs this one: for a statistic it
// cancels, stat_get_base would lead back into it without end.
int stat_get_base_direct(Object* critter, int stat)
{
    if (!stat_is_valid(stat) || critter == nullptr) {
        return 0;
    }
    if (stat >= SAVEABLE_STAT_COUNT) {
        return stat_current_value(critter, stat);
    }
    const CritterProtoData* data = stat_data_of(critter);
    return data == nullptr ? 0 : data->baseStats[stat];
}

// Current values (35 to 37) have no bonus and give 0, so stat_add_bonus hands its amount for them
// on unchanged.
int stat_get_bonus(Object* critter, int stat)
{
    if (static_cast<unsigned>(stat) >= SAVEABLE_STAT_COUNT) {
        return 0;
    }
    const CritterProtoData* data = stat_data_of(critter);
    return data == nullptr ? 0 : data->bonusStats[stat];
}

int stat_get_base_and_bonus(Object* critter, int stat)
{
    return clamp_int(static_cast<long long>(stat_get_base(critter, stat)) + stat_get_bonus(critter, stat));
}

// The derived rows default to 0, so action points, carry weight and the like stay 0 until
// stat_recalc_derived runs for a critter using this block.
void stat_set_defaults(CritterProtoData* data)
{
    for (int stat = 0; stat < SAVEABLE_STAT_COUNT; stat++) {
        data->baseStats[stat] = stat_data[stat].defaultValue;
        data->bonusStats[stat] = 0;
    }
}

// Overwrites derived base values and leaves the bonuses alone, so a lasting change to a derived
// statistic belongs in its bonus. With every primary at 5, no bonus and no trait, it stores 30 hit
// points, 7 action points, armor class 5, melee damage 1, carry weight 150, sequence 10 and
// healing rate 1.
void stat_recalc_derived(Object* critter)
{
    CritterProtoData* data = stat_data_of(critter);
    if (data == nullptr) {
        return;
    }
    int strength = stat_plain_level(critter, data, STAT_STRENGTH);
    int perception = stat_plain_level(critter, data, STAT_PERCEPTION);
    int endurance = stat_plain_level(critter, data, STAT_ENDURANCE);
    int agility = stat_plain_level(critter, data, STAT_AGILITY);
    int luck = stat_plain_level(critter, data, STAT_LUCK);

    // Hit points come from the base values alone: bonuses never change them.
    long long hits = 15LL + data->baseStats[STAT_STRENGTH] + trait_term(critter, STAT_STRENGTH)
        + 2LL * (static_cast<long long>(data->baseStats[STAT_ENDURANCE]) + trait_term(critter, STAT_ENDURANCE));
    data->baseStats[STAT_MAXIMUM_HIT_POINTS] = clamp_int(hits);
    data->baseStats[STAT_MAXIMUM_ACTION_POINTS] = 5 + agility / 2;
    data->baseStats[STAT_ARMOR_CLASS] = agility;
    data->baseStats[STAT_MELEE_DAMAGE] = std::max(strength - 5, 1);
    data->baseStats[STAT_CARRY_WEIGHT] = 25 + 25 * strength;
    data->baseStats[STAT_SEQUENCE] = 2 * perception;
    data->baseStats[STAT_HEALING_RATE] = std::max(endurance / 3, 1);
    data->baseStats[STAT_CRITICAL_CHANCE] = luck;
    data->baseStats[STAT_BETTER_CRITICALS] = 0;
    data->baseStats[STAT_RADIATION_RESISTANCE] = 2 * endurance;
    data->baseStats[STAT_POISON_RESISTANCE] = 5 * endurance;
}

bool stat_in_range(int stat, int value)
{
    return stat >= 0 && stat < STAT_COUNT && value >= stat_data[stat].minimum && value <= stat_data[stat].maximum;
}

// Takes the value with the trait term included and stores it without: under a term of 1, a value
// of 7 is stored as 6, and the limits are checked against that 6. On an error code from those
// checks nothing has been written.
int stat_set_base(Object* critter, int stat, int value)
{
    if (!stat_is_valid(stat)) {
        return -5;
    }
    if (stat >= SAVEABLE_STAT_COUNT) {
        long long change = static_cast<long long>(value) - stat_current_value(critter, stat);
        // The adjusting functions take a change, so a target of 20 hit points from 35 passes -15.
        return stat_adjust_current(critter, stat, clamp_int(change));
    }
    if (stat >= STAT_MAXIMUM_HIT_POINTS && stat <= STAT_POISON_RESISTANCE) {
        return -1;
    }
    long long stored = static_cast<long long>(value) - trait_term(critter, stat);
    if (stored < stat_data[stat].minimum) {
        return -2;
    }
    if (stored > stat_data[stat].maximum) {
        return -3;
    }
    CritterProtoData* data = stat_data_of(critter);
    if (data == nullptr) {
        return -5;
    }
    data->baseStats[stat] = static_cast<int>(stored);
    if (stat < PRIMARY_STAT_COUNT) {
        stat_recalc_derived(critter);
    }
    return 0;
}

// Has no range check, because stat_level clamps the sum later. For 35 to 37 the value is a change
// to the current value, not a new one.
int stat_set_bonus(Object* critter, int stat, int value)
{
    if (!stat_is_valid(stat)) {
        return -5;
    }
    if (stat >= SAVEABLE_STAT_COUNT) {
        stat_adjust_current(critter, stat, value);
        return 0;
    }
    CritterProtoData* data = stat_data_of(critter);
    if (data == nullptr) {
        return -5;
    }
    data->bonusStats[stat] = value;
    if (stat < PRIMARY_STAT_COUNT) {
        stat_recalc_derived(critter);
    }
    return 0;
}

int stat_add_bonus(Object* critter, int stat, long long amount)
{
    return stat_set_bonus(critter, stat, clamp_int(stat_get_bonus(critter, stat) + amount));
}

// Reading adds the trait term and writing removes it: stored 5 under a term of 1 reads 6, asks for
// 7 and stores 6. At the maximum the result is -3.
int inc_stat(Object* critter, int stat)
{
    return stat_set_base(critter, stat, clamp_int(static_cast<long long>(stat_get_base(critter, stat)) + 1));
}

int dec_stat(Object* critter, int stat)
{
    return stat_set_base(critter, stat, clamp_int(static_cast<long long>(stat_get_base(critter, stat)) - 1));
}

char* stat_name(int stat)
{
    return stat_is_valid(stat) ? stat_data[stat].name : nullptr;
}

char* stat_description(int stat)
{
    return stat_is_valid(stat) ? stat_data[stat].description : nullptr;
}

int stat_picture(int stat)
{
    return stat_is_valid(stat) ? stat_data[stat].picture : 0;
}

char* stat_level_description(int value)
{
    return level_description[std::clamp(value, 1, 10) - 1];
}

int stat_pc_get(int stat)
{
    return static_cast<unsigned>(stat) < PC_STAT_COUNT ? curr_pc_stat[stat] : 0;
}

// Setting the experience adds 0 points afterwards, which gains nothing but runs the level loop, so
// levels may rise at once. A lower experience takes no level back, and setting the level leaves
// the experience as it is.
int stat_pc_set(int stat, int value)
{
    if (static_cast<unsigned>(stat) >= PC_STAT_COUNT) {
        return -5;
    }
    if (value < pc_stat_data[stat].minimum) {
        return -2;
    }
    if (value > pc_stat_data[stat].maximum) {
        return -3;
    }
    curr_pc_stat[stat] = value;
    if (stat == PC_STAT_EXPERIENCE) {
        stat_pc_add_experience(0);
    }
    return 0;
}

void stat_pc_set_defaults()
{
    for (int stat = 0; stat < PC_STAT_COUNT; stat++) {
        curr_pc_stat[stat] = pc_stat_data[stat].defaultValue;
    }
}

// A total, not the distance still to go: level 1 gives 1000 and level 2 gives 3000. The bound
// keeps the index inside exp, whose last entry is 20.
int stat_pc_min_exp()
{
    int level = curr_pc_stat[PC_STAT_LEVEL];
    if (level < 1 || level >= PC_LEVEL_MAX) {
        return -1;
    }
    return exp[level] * 1000;
}

char* stat_pc_name(int stat)
{
    return static_cast<unsigned>(stat) < PC_STAT_COUNT ? pc_stat_data[stat].name : nullptr;
}

char* stat_pc_description(int stat)
{
    return static_cast<unsigned>(stat) < PC_STAT_COUNT ? pc_stat_data[stat].description : nullptr;
}

// A roll equal to the total still succeeds: 6 with a modifier of -1 makes 5, so a 5 succeeds with
// margin 0 and a 6 fails with margin -1. margin may be null.
int stat_result(Object* critter, int stat, int modifier, int* margin)
{
    long long total = static_cast<long long>(stat_level(critter, stat)) + modifier;
    int roll = roll_random(1, 10);
    if (margin != nullptr) {
        *margin = clamp_int(total - roll);
    }
    return total < roll ? ROLL_FAILURE : ROLL_SUCCESS;
}

int stat_pc_add_experience(int points)
{
    // Wide: the perk bonus on a large amount would overflow before the clamp.
    long long gained = points + 5LL * perk_level(PERK_FASTER_LEVELS) * points / 100;
    curr_pc_stat[PC_STAT_EXPERIENCE] = clamp_int(curr_pc_stat[PC_STAT_EXPERIENCE] + gained, 0, INT_MAX);

    // One pass per level, so a large award climbs several: from level 1 without experience, 3000
    // points pass the marks of 1000 and 3000 and end at level 3. The level is tested before the
    // table is read, as exp has no entry for level 21.
    while (curr_pc_stat[PC_STAT_LEVEL] >= 1 && curr_pc_stat[PC_STAT_LEVEL] < PC_LEVEL_MAX
        && curr_pc_stat[PC_STAT_EXPERIENCE] >= exp[curr_pc_stat[PC_STAT_LEVEL]] * 1000) {
        curr_pc_stat[PC_STAT_LEVEL]++;

        MessageListItem item;
        item.num = STAT_MESSAGE_LEVEL_UP;
        if (stat_messages_loaded && message_search(&stat_message_file, &item)) {
            game_monitor_print(item.text);
        }
        pc_flag_on(PC_FLAG_LEVEL_UP);
        gsound_play_sfx_file("levelup");

        // Half the endurance with its trait term but without its bonus, plus 2, plus 4 per perk
        // rank: endurance 5 gives 4, or 8 at one rank.
        long long gain = (static_cast<long long>(stat_get_base_direct(obj_dude, STAT_ENDURANCE))
                             + trait_adjust_stat(STAT_ENDURANCE))
                / 2
            + 2 + 4LL * perk_level(PERK_MORE_HIT_POINTS);
        int hits = clamp_int(gain);
        CritterProtoData* data = stat_data_of(obj_dude);
        if (data != nullptr) {
            // Stored as a bonus because stat_recalc_derived rewrites the base maximum whenever a
            // primary statistic changes and would wipe the gain.
            data->bonusStats[STAT_MAXIMUM_HIT_POINTS]
                = clamp_int(static_cast<long long>(data->bonusStats[STAT_MAXIMUM_HIT_POINTS]) + hits);
        }
        critter_adjust_hits(obj_dude, hits);
        game_bar_update_hit_points(true);
    }
    return 0;
}

} // namespace drovane
