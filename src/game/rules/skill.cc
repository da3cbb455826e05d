// Skills of critters, tagged skills, checks and contests, and the active use of skills.
// Up the layers: skill use runs scripts' procedures.
#include "game/rules/skill.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "game/base/config.h"
#include "game/base/message.h"
#include "game/base/message_format.h"
#include "game/rules/actions.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/party.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/scripts/scripts.h"
#include "game/base/game_monitor.h"
#include "game/base/game_config.h"
#include "game/base/game_bar.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/palette.h"
#include "game/world/proto.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"

namespace drovane {

// Works out skill values, rolls against them and carries out healing and theft. skill_level
// combines base, stats, spent points and, for the player, tags, traits, perks and difficulty;
// checks, contests, healing and theft take their chances from it and hand them to the dice. Tags,
// use stamps and message texts are shared by the whole module. skill_init must come first for
// texts to appear, while skill_reset and the load functions replace tags or stamps. Healing is
// limited by the stamps, which count uses per skill and not per healer or patient.
int gIsSteal = 0;
int gStealCount = 0;
int gStealSize = 0;

namespace {

// The fixed part of a skill's value and its reward. A stat2 of -1 means that stat1 counts alone;
// otherwise the two stats are added, multiplied and halved. The experience field is the award for
// a successful use before any modifier is counted.
struct SkillDescription {
    int base;
    int statMultiplier;
    int stat1;
    int stat2;
    int pointsMultiplier;
    int experience;
    // A negative modifier adds its size to the experience of a successful use.
    int hardUseCounts;
    int picture;
};

// Rows are indexed by skill number, so their order must match the SKILL_ constants: row 6 is first
// aid, row 17 outdoor travel.
constexpr SkillDescription skill_data[SKILL_COUNT] = {
    {35, 1, STAT_AGILITY, -1, 1, 0, 0, 28},
    {10, 1, STAT_AGILITY, -1, 1, 0, 0, 29},
    {10, 1, STAT_AGILITY, -1, 1, 0, 0, 30},
    {65, 1, STAT_AGILITY, STAT_STRENGTH, 1, 0, 0, 31},
    {55, 1, STAT_AGILITY, STAT_STRENGTH, 1, 0, 0, 32},
    {40, 1, STAT_AGILITY, -1, 1, 0, 0, 33},
    {30, 1, STAT_PERCEPTION, STAT_INTELLIGENCE, 1, 25, 0, 34},
    {15, 1, STAT_PERCEPTION, STAT_INTELLIGENCE, 1, 50, 0, 35},
    {25, 1, STAT_AGILITY, -1, 1, 0, 0, 36},
    {20, 1, STAT_PERCEPTION, STAT_AGILITY, 1, 25, 1, 37},
    {20, 1, STAT_AGILITY, -1, 1, 25, 1, 38},
    {20, 1, STAT_PERCEPTION, STAT_AGILITY, 1, 25, 1, 39},
    {25, 2, STAT_INTELLIGENCE, -1, 1, 0, 0, 40},
    {20, 1, STAT_INTELLIGENCE, -1, 1, 0, 0, 41},
    {25, 2, STAT_CHARISMA, -1, 1, 0, 0, 42},
    {20, 2, STAT_CHARISMA, -1, 1, 0, 0, 43},
    {20, 3, STAT_LUCK, -1, 1, 0, 0, 44},
    {5, 1, STAT_ENDURANCE, STAT_INTELLIGENCE, 1, 100, 0, 45},
};

constexpr int SKILL_USE_SLOTS = 3;
// A healing skill serves three times in this many ticks (25 hours).
constexpr int SKILL_USE_WINDOW = 900000;

// An array rather than a literal, because the text accessors return a plain char*.
char no_text[] = "";
char* skill_names[SKILL_COUNT];
char* skill_descriptions[SKILL_COUNT];
char* skill_attributes[SKILL_COUNT];

// A free tag holds -1.
int tag_skill[SKILL_TAG_COUNT];
// Game times of each skill's recorded uses, oldest first; 0 marks a free slot. Slots fill from the
// left, which lets skill_row_full look at the last one alone.
int timesSkillUsed[SKILL_COUNT][SKILL_USE_SLOTS];

MessageList skill_message_file;
// True only between a complete load and skill_exit. It keeps skill_message from searching a list
// that is not loaded and skill_exit from releasing one twice.
bool skill_messages_loaded = false;

constexpr int PERK_HEALER = 19;
constexpr int PERK_THIEF = 37;
constexpr int BODY_TYPE_ROBOTIC = 2;
// Results bits: knocked out, knocked down.
constexpr int RESULT_KNOCKED = 0x1 | 0x2;

// Crippling results bits in the order a doctor treats them, with their limb texts.
constexpr int doctor_limbs[5] = {0x40, 0x10, 0x20, 0x8, 0x4};
// Parallel to doctor_limbs: a flag and its text share an index, so the two arrays must be changed
// together.
constexpr int doctor_limb_messages[5] = {530, 531, 532, 533, 534};

bool skill_is_valid(int skill)
{
    // The cast turns negative numbers into very large ones, so a single comparison checks both
    // ends of the range.
    return static_cast<unsigned>(skill) < SKILL_COUNT;
}

// Chances and sums are worked out in long long and cut to int here, so extreme modifiers from
// callers settle at the limits instead of overflowing.
int clamp_int(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void skill_clear_texts()
{
    std::fill(skill_names, skill_names + SKILL_COUNT, nullptr);
    std::fill(skill_descriptions, skill_descriptions + SKILL_COUNT, nullptr);
    std::fill(skill_attributes, skill_attributes + SKILL_COUNT, nullptr);
}

// Texts exist from skill_init to skill_exit; an empty text stands in outside that time.
char* text_or_empty(char* text)
{
    return text != nullptr ? text : no_text;
}

// The message's text, or null when the list has none of that number.
char* skill_message(int num)
{
    MessageListItem item;
    item.num = num;
    return skill_messages_loaded && message_search(&skill_message_file, &item) ? item.text : nullptr;
}

void skill_show(int num)
{
    char* text = skill_message(num);
    if (text != nullptr) {
        game_monitor_print(text);
    }
}

void skill_show_int(int num, int value)
{
    char* text = skill_message(num);
    if (text != nullptr) {
        char line[MESSAGE_FIELD_MAX + 1];
        message_format_int(line, sizeof(line), text, value);
        game_monitor_print(line);
    }
}

void skill_show_text(int num, const char* value)
{
    char* text = skill_message(num);
    if (text != nullptr) {
        char line[MESSAGE_FIELD_MAX + 1];
        message_format_text(line, sizeof(line), text, value);
        game_monitor_print(line);
    }
}

// Gives a pointer into the prototype itself, or null. skill_inc_point and skill_dec_point write
// through it, so their changes land directly in the prototype's record.
CritterProtoData* skill_data_of(Object* critter)
{
    Proto* proto;
    // Only a critter's prototype holds the data block: others are shorter records.
    if (critter == nullptr || pid_type(critter->pid) != OBJ_TYPE_CRITTER || proto_ptr(critter->pid, &proto) == -1) {
        return nullptr;
    }
    return &proto->critter.data;
}

bool skill_row_full(int skill)
{
    return timesSkillUsed[skill][SKILL_USE_SLOTS - 1] != 0;
}

long long skill_age_of_oldest(int skill)
{
    return static_cast<long long>(game_time()) - timesSkillUsed[skill][0];
}

// Takes the first free slot. With a full row the oldest stamp is dropped, but only once it has
// left the window: at time 950000 the stamps 100, 500000, 800000 become 500000, 800000, 950000.
// Otherwise nothing is recorded, as can happen when one doctor's visit cures several limbs.
void skill_record_use(int skill)
{
    int* row = timesSkillUsed[skill];
    for (int slot = 0; slot < SKILL_USE_SLOTS; slot++) {
        if (row[slot] == 0) {
            row[slot] = game_time();
            return;
        }
    }
    if (skill_age_of_oldest(skill) >= SKILL_USE_WINDOW) {
        row[0] = row[1];
        row[1] = row[2];
        row[2] = game_time();
    }
}

void skill_give_experience(int skill, int modifier)
{
    long long points = skill_data[skill].experience;
    if (skill_data[skill].hardUseCounts != 0 && modifier < 0) {
        // Subtracting a negative modifier raises the award: 25 points with a modifier of -20
        // become 45.
        points -= modifier;
    }
    int before = stat_pc_get(PC_STAT_EXPERIENCE);
    stat_pc_add_experience(clamp_int(points));
    // Shows how far the total really rose, which need not equal the points asked for.
    skill_show_int(505, stat_pc_get(PC_STAT_EXPERIENCE) - before);
}

int skill_max_hits(Object* critter)
{
    return stat_level(critter, STAT_MAXIMUM_HIT_POINTS);
}

// Heals a roll of low to high hit points; shows message 500 with what was missing at most.
void skill_heal(Object* user, Object* target, long long low, long long high)
{
    // Must be read before the hit points are adjusted, since afterwards the shortfall would
    // already have shrunk. With 3 missing and a roll of 5, the message says 3.
    int missing = std::max(0, clamp_int(static_cast<long long>(skill_max_hits(target)) - critter_get_hits(target)));
    int gain = roll_random(clamp_int(low), clamp_int(high));
    critter_adjust_hits(target, gain);
    if (user == obj_dude) {
        skill_show_int(500, std::min(gain, missing));
    }
}

void skill_use_first_aid(Object* user, Object* target, int rank, long long bonus, int modifier)
{
    int margin = 0;
    if (critter_body_type(target) == BODY_TYPE_ROBOTIC) {
        skill_show_int(503, margin);
    } else {
        // The bonus already holds the critical chance plus the modifier: skill 40, critical chance
        // 5 and modifier -10 give 35. The critical chance is also passed on its own, to widen
        // critical successes.
        int chance = clamp_int(skill_level(user, SKILL_FIRST_AID) + bonus);
        int outcome = roll_check(chance, stat_level(user, STAT_CRITICAL_CHANCE), &margin);
        if (outcome == ROLL_SUCCESS || outcome == ROLL_CRITICAL_SUCCESS) {
            // Without the healer perk this restores 1 to 5 hit points; at rank 2 it is 5 to 15.
            skill_heal(user, target, 2LL * rank + 1, 5LL * rank + 5);
            skill_record_use(SKILL_FIRST_AID);
            if (target == obj_dude) {
                game_bar_update_hit_points(true);
            }
            if (user == obj_dude) {
                skill_give_experience(SKILL_FIRST_AID, modifier);
            }
        } else {
            skill_show_int(503, margin);
        }
    }
    // The half hour passes for the player whether the treatment worked, failed or met a robotic
    // body.
    if (user == obj_dude) {
        inc_game_time_in_seconds(1800);
    }
}

// Treats crippled limbs first, with one roll for each, then makes a separate roll for hit points.
// A failed limb does not stop the remaining ones or the healing.
void skill_use_doctor(Object* user, Object* target, int rank, long long bonus, int modifier)
{
    int limbs = 0;
    if (critter_body_type(target) == BODY_TYPE_ROBOTIC) {
        skill_show_int(503, 0);
    } else {
        int value = skill_level(user, SKILL_DOCTOR);
        int critical = stat_level(user, STAT_CRITICAL_CHANCE);
        bool recorded = false;
        bool earning = false;
        for (int limb = 0; limb < 5; limb++) {
            int flag = doctor_limbs[limb];
            if ((target->data.critter.combat.results & flag) == 0) {
                continue;
            }
            // Counts limbs attempted, not cured, because each attempt lengthens the treatment.
            limbs++;
            int outcome = roll_check(clamp_int(value + bonus), critical, nullptr);
            bool success = outcome == ROLL_SUCCESS || outcome == ROLL_CRITICAL_SUCCESS;
            int num;
            if (success) {
                // Clears just this limb's bit, leaving the other results on the critter as they
                // were.
                target->data.critter.combat.results &= ~flag;
                skill_record_use(SKILL_DOCTOR);
                recorded = true;
                earning = true;
                num = target == obj_dude ? 520 : 521;
            } else {
                num = target == obj_dude ? 525 : 526;
            }
            char* limb_text = skill_message(doctor_limb_messages[limb]);
            skill_show_text(num, limb_text != nullptr ? limb_text : "");
            if (user == obj_dude && earning) {
                skill_give_experience(SKILL_DOCTOR, modifier);
            }
        }
        int margin = 0;
        // The modifier and the critical chance go in as the critical chance of this roll.
        int outcome = roll_check(value, clamp_int(bonus), &margin);
        if (outcome == ROLL_SUCCESS || outcome == ROLL_CRITICAL_SUCCESS) {
            // Rank 0 restores 4 to 10 hit points, rank 1 restores 6 to 15.
            skill_heal(user, target, 2LL * rank + 4, 5LL * rank + 10);
            // Every cured limb has already taken a stamp of its own, so the healing takes one only
            // when no limb was cured.
            if (!recorded) {
                skill_record_use(SKILL_DOCTOR);
            }
            if (target == obj_dude) {
                game_bar_update_hit_points(true);
            }
            if (user == obj_dude) {
                skill_give_experience(SKILL_DOCTOR, modifier);
            }
        } else {
            skill_show_int(503, margin);
        }
    }
    if (user == obj_dude) {
        // One hour plus one for each limb attempted: two crippled limbs cost the player 10800
        // seconds.
        inc_game_time_in_seconds(clamp_int(3600LL * (1 + limbs)));
    }
}

// Runs its tests in a fixed order: use limit, dead patient, nothing to treat, then the treatment
// itself. Only the use limit returns -1; the other early exits count as a handled use and return 0
// without taking a stamp.
int skill_use_healing(Object* user, Object* target, int skill, int modifier)
{
    int rank = user == obj_dude ? perk_level(PERK_HEALER) : 0;
    long long bonus = static_cast<long long>(stat_level(user, STAT_CRITICAL_CHANCE)) + modifier;

    // Refuses a fourth use while the oldest of three stamps is under 25 hours old. Once that one
    // has aged out, the next success pushes it from the row.
    if (skill_row_full(skill) && skill_age_of_oldest(skill) < SKILL_USE_WINDOW) {
        skill_show(590 + roll_random(0, 2));
        return -1;
    }

    if (critter_is_dead(target)) {
        int num = 512 + roll_random(0, 2);
        if (skill == SKILL_FIRST_AID) {
            char* text = skill_message(num);
            if (text != nullptr) {
                debug_printf("%s\n", text);
            }
        } else {
            skill_show(num);
        }
        scr_exec_map_update_scripts();
        return 0;
    }

    bool full = critter_get_hits(target) >= skill_max_hits(target);
    // A doctor still has work on a patient with full hit points and a crippled limb; first aid
    // treats hit points alone, so for it full health is enough to stop.
    if (full && (skill == SKILL_FIRST_AID || !critter_is_crippled(target))) {
        if (user == obj_dude) {
            if (target == obj_dude) {
                skill_show(501);
            } else {
                skill_show_text(502, object_name(target));
            }
            // The player loses the basic treatment time even when there was nothing to heal.
            inc_game_time_in_seconds(skill == SKILL_FIRST_AID ? 1800 : 3600);
        }
        scr_exec_map_update_scripts();
        return 0;
    }

    // The treatment happens behind a black screen. Anything added before the second fade must not
    // return early, or the screen would stay dark.
    palette_fade_to(black_palette);
    if (skill == SKILL_FIRST_AID) {
        skill_use_first_aid(user, target, rank, bonus, modifier);
    } else {
        skill_use_doctor(user, target, rank, bonus, modifier);
    }
    palette_fade_to(cmap);
    // Comes after the treatment, so the scripts run with the time it took already added to the
    // clock.
    scr_exec_map_update_scripts();
    return 0;
}

} // namespace

int skill_init()
{
    // Done before anything can fail, so that tags and stamps have defined values even when the
    // message file cannot be loaded.
    skill_reset();
    if (!message_init(&skill_message_file)) {
        return -1;
    }
    char path[260];
    std::snprintf(path, sizeof(path), "%s%s", msg_path, "skill.msg");
    if (!message_load(&skill_message_file, path)) {
        // The list has to be released here, because skill_exit does so only when the loaded flag
        // is set.
        message_exit(&skill_message_file);
        return -1;
    }
    // Has to precede the loop: skill_message returns null while the flag is false, and every text
    // would be left empty.
    skill_messages_loaded = true;
    for (int skill = 0; skill < SKILL_COUNT; skill++) {
        // Names, descriptions and attributes start at 100, 200 and 300, so skill 7 uses messages
        // 107, 207 and 307.
        skill_names[skill] = skill_message(100 + skill);
        skill_descriptions[skill] = skill_message(200 + skill);
        skill_attributes[skill] = skill_message(300 + skill);
    }
    return 0;
}

void skill_reset()
{
    std::fill(tag_skill, tag_skill + SKILL_TAG_COUNT, -1);
    std::fill(&timesSkillUsed[0][0], &timesSkillUsed[0][0] + SKILL_COUNT * SKILL_USE_SLOTS, 0);
}

void skill_exit()
{
    // The pointers are dropped before the list is released, so the accessors fall back to the
    // empty text afterwards.
    skill_clear_texts();
    if (skill_messages_loaded) {
        message_exit(&skill_message_file);
        skill_messages_loaded = false;
    }
}

int skill_save(DB_FILE* stream)
{
    return db_fwriteIntCount(stream, tag_skill, SKILL_TAG_COUNT) == -1 ? -1 : 0;
}

int skill_read_tags(DB_FILE* stream, int* tags)
{
    // Reads into a local copy, so the caller's array stays untouched when the read fails or a tag
    // is out of range.
    int read[SKILL_TAG_COUNT];
    if (db_freadIntCount(stream, read, SKILL_TAG_COUNT) == -1) {
        return -1;
    }
    for (int tag : read) {
        if (tag != -1 && !skill_is_valid(tag)) {
            return -1;
        }
    }
    std::copy(read, read + SKILL_TAG_COUNT, tags);
    return 0;
}

int skill_load(DB_FILE* stream)
{
    int tags[SKILL_TAG_COUNT];
    if (skill_read_tags(stream, tags) == -1) {
        return -1;
    }
    std::copy(tags, tags + SKILL_TAG_COUNT, tag_skill);
    return 0;
}

int skill_use_slot_save(DB_FILE* stream)
{
    // Writes the table as 54 consecutive ints; skill_use_slot_load depends on the same row order,
    // so changing either dimension changes the save layout.
    return db_fwriteIntCount(stream, &timesSkillUsed[0][0], SKILL_COUNT * SKILL_USE_SLOTS) == -1 ? -1 : 0;
}

int skill_use_slot_load(DB_FILE* stream)
{
    int stamps[SKILL_COUNT * SKILL_USE_SLOTS];
    if (db_freadIntCount(stream, stamps, SKILL_COUNT * SKILL_USE_SLOTS) == -1) {
        return -1;
    }
    // Reached only after a full read; a failed one leaves the current stamps in place.
    std::copy(stamps, stamps + SKILL_COUNT * SKILL_USE_SLOTS, &timesSkillUsed[0][0]);
    return 0;
}

void skill_set_defaults(CritterProtoData* data)
{
    for (int i = 0; i < SKILL_COUNT; i++)
        data->skills[i] = 0;
}

void skill_set_tags(int* tags, int count)
{
    // A count below four leaves the remaining tags as they were, and a larger one is cut to four.
    // The values are stored unchecked, so callers must pass valid skills or -1.
    for (int i = 0; i < std::min(count, SKILL_TAG_COUNT); i++) {
        tag_skill[i] = tags[i];
    }
}

void skill_get_tags(int* tags, int count)
{
    for (int i = 0; i < std::min(count, SKILL_TAG_COUNT); i++) {
        tags[i] = tag_skill[i];
    }
}

bool skill_is_tagged(int skill)
{
    // Expects a real skill number: free tags hold -1 and would match it.
    return std::find(tag_skill, tag_skill + SKILL_TAG_COUNT, skill) != tag_skill + SKILL_TAG_COUNT;
}

int skill_level(Object* critter, int skill)
{
    if (!skill_is_valid(skill)) {
        return -5;
    }
    const CritterProtoData* data = skill_data_of(critter);
    if (data == nullptr) {
        return 0;
    }
    int points = data->skills[skill];
    // A negative number is a fixed value that bypasses stats, tags, perks and difficulty.
    if (points < 0) {
        return points;
    }
    const SkillDescription& row = skill_data[skill];
    long long term = stat_level(critter, row.stat1);
    if (row.stat2 != -1) {
        // First aid with perception 6 and intelligence 7 gets (6 + 7) * 1 / 2 = 6; with its base
        // of 30 and 10 points spent the value is 46.
        term = (term + stat_level(critter, row.stat2)) * row.statMultiplier / 2;
    } else {
        term *= row.statMultiplier;
    }
    long long value = row.base + term + static_cast<long long>(points) * row.pointsMultiplier;
    if (critter == obj_dude) {
        if (skill_is_tagged(skill)) {
            // Points on a tagged skill count a second time, on top of a flat 20: the first aid
            // value of 46 with 10 points becomes 76.
            value += static_cast<long long>(points) * row.pointsMultiplier + 20;
        }
        value += trait_adjust_skill(skill) + perk_adjust_skill(skill);
        // Difficulty affects the player's skills from number 6 upwards; skills 0 to 5 keep their
        // value. The starting setting of 1 changes nothing.
        if (skill >= SKILL_FIRST_AID) {
            int difficulty = 1;
            config_get_value(&game_config, "preferences", "game_difficulty", &difficulty);
            if (difficulty == 0) {
                value += 20;
            } else if (difficulty == 2) {
                value -= 10;
            }
        }
    }
    // Only the top is limited to 200. Penalties can take the value below zero, and callers must
    // cope with that.
    return clamp_int(std::min<long long>(value, SKILL_VALUE_MAX));
}

int skill_base(int skill)
{
    return skill_is_valid(skill) ? skill_data[skill].base : -5;
}

int skill_points(Object* critter, int skill)
{
    // The skill number is checked before the data is fetched, so an invalid one never indexes the
    // array.
    const CritterProtoData* data = skill_is_valid(skill) ? skill_data_of(critter) : nullptr;
    return data != nullptr ? data->skills[skill] : 0;
}

int skill_inc_point(Object* critter, int skill)
{
    CritterProtoData* data = critter == obj_dude && skill_is_valid(skill) ? skill_data_of(critter) : nullptr;
    if (data == nullptr) {
        return -5;
    }
    int unspent = stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS);
    if (unspent <= 0) {
        return -4;
    }
    if (data->skills[skill] >= 0 && skill_level(critter, skill) >= SKILL_VALUE_MAX) {
        return -3;
    }
    if (data->skills[skill] == INT_MAX) {
        return -3;
    }
    // The unspent point is paid first, and the skill rises only if that was accepted, so a refusal
    // leaves both numbers unchanged. On a tagged skill one point adds 2 to the value.
    int result = stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, unspent - 1);
    if (result == 0) {
        data->skills[skill]++;
    }
    return result;
}

int skill_dec_point(Object* critter, int skill)
{
    CritterProtoData* data = critter == obj_dude && skill_is_valid(skill) ? skill_data_of(critter) : nullptr;
    if (data == nullptr) {
        return -5;
    }
    if (data->skills[skill] <= 0) {
        return -2;
    }
    // A refused raise of the unspent points is reported, and the point stays.
    long long unspent = static_cast<long long>(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS)) + 1;
    // Raising the unspent points beyond int is refused with -3 before stat_pc_set is called.
    int result = unspent > INT_MAX ? -3 : stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, static_cast<int>(unspent));
    if (result == 0) {
        data->skills[skill]--;
    }
    return result;
}

int skill_result(Object* critter, int skill, int modifier, int* margin)
{
    if (!skill_is_valid(skill)) {
        return ROLL_FAILURE;
    }
    int chance = clamp_int(static_cast<long long>(skill_level(critter, skill)) + modifier);
    // With a skill of 60 and a modifier of -20 the chance is 40; a roll of 25 succeeds and sets
    // the margin to 15.
    return roll_check(chance, stat_level(critter, STAT_CRITICAL_CHANCE), margin);
}

int skill_contest(Object* attacker, Object* defender, int skill, int attacker_modifier, int defender_modifier,
    int* margin)
{
    if (!skill_is_valid(skill)) {
        if (margin != nullptr) {
            *margin = 0;
        }
        return ROLL_FAILURE;
    }
    int attack = 0;
    int chance = clamp_int(static_cast<long long>(skill_level(attacker, skill)) + attacker_modifier);
    int outcome = roll_check(chance, stat_level(attacker, STAT_CRITICAL_CHANCE), &attack);
    // The defender rolls only against a successful attacker; a failed attack stands as it is. A
    // successful defence takes its margin off the attacker's: 40 less 30 leaves 10 and a success,
    // 40 less 50 leaves -10 and a failure.
    if (outcome == ROLL_SUCCESS || outcome == ROLL_CRITICAL_SUCCESS) {
        int defence = 0;
        int defend_chance = clamp_int(static_cast<long long>(skill_level(defender, skill)) + defender_modifier);
        int defended = roll_check(defend_chance, stat_level(defender, STAT_CRITICAL_CHANCE), &defence);
        if (defended == ROLL_SUCCESS || defended == ROLL_CRITICAL_SUCCESS) {
            attack = clamp_int(static_cast<long long>(attack) - defence);
        }
        // Judges the net margin afresh, so the attacker's first outcome, critical or not, is
        // replaced. The critical chance of 0 leaves only the margin to produce criticals.
        outcome = roll_check_critical(attack, 0);
    }
    if (margin != nullptr) {
        *margin = attack;
    }
    return outcome;
}

char* skill_name(int skill)
{
    // Null means that there is no such skill; a valid skill without a text gives the empty string.
    return skill_is_valid(skill) ? text_or_empty(skill_names[skill]) : nullptr;
}

char* skill_description(int skill)
{
    return skill_is_valid(skill) ? text_or_empty(skill_descriptions[skill]) : nullptr;
}

char* skill_attribute(int skill)
{
    return skill_is_valid(skill) ? text_or_empty(skill_attributes[skill]) : nullptr;
}

int skill_pic(int skill)
{
    return skill_is_valid(skill) ? skill_data[skill].picture : 0;
}

int skill_use(Object* user, Object* target, int skill, int modifier)
{
    switch (skill) {
    case SKILL_FIRST_AID:
    case SKILL_DOCTOR:
        return skill_use_healing(user, target, skill, modifier);
    case SKILL_STEAL:
        // No roll is made here: the request goes to the scripts module, and the chance of being
        // caught is worked out in skill_check_stealing.
        scripts_request_steal_container(user, target);
        return 0;
    case SKILL_TRAPS:
    case SKILL_SCIENCE:
    case SKILL_REPAIR:
        // Relies on traps, science and repair having consecutive numbers: 11, 12 and 13 show
        // messages 551, 552 and 553.
        skill_show(551 + (skill - SKILL_TRAPS));
        return -1;
    case SKILL_SNEAK:
    case SKILL_LOCKPICK:
        return 0;
    default: {
        char* text = skill_message(510);
        if (text != nullptr) {
            debug_printf("%s\n", text);
        }
        return -1;
    }
    }
}

int skill_check_stealing(Object* thief, Object* victim, Object* item, bool planting)
{
    // Starts at 1 and falls by one for each item already moved, so a long theft grows steadily
    // harder.
    long long modifier = 1LL - gStealCount;
    // The player's thief perk removes both the size and the facing penalty; other thieves always
    // bear them.
    if (thief != obj_dude || perk_level(PERK_THIEF) == 0) {
        modifier -= 4LL * item_size(item);
        if (fid_type(victim->fid) == OBJ_TYPE_CRITTER && is_hit_from_front(thief, victim)) {
            modifier -= 25;
        }
    }
    if (pid_type(victim->pid) == OBJ_TYPE_CRITTER && (victim->data.critter.combat.results & RESULT_KNOCKED) != 0) {
        modifier += 20;
    }
    // With two items moved, a size of 3 and a victim facing the thief, the modifier is 1 - 2 - 12
    // - 25 = -38, so a skill of 60 leaves a chance of 22. The cap of 95 keeps a plain failure
    // possible even for a master.
    int chance = clamp_int(std::min<long long>(95, modifier + skill_level(thief, SKILL_STEAL)));

    bool stolen;
    // The player takes from or plants on party members without a roll.
    if (thief == obj_dude && isPartyMember(victim)) {
        stolen = true;
    } else {
        int outcome = roll_check(chance, stat_level(thief, STAT_CRITICAL_CHANCE), nullptr);
        // A critical result settles the matter alone. An ordinary success and an ordinary failure
        // are treated alike: both leave the decision to the victim's roll.
        if (outcome == ROLL_CRITICAL_SUCCESS) {
            stolen = true;
        } else if (outcome == ROLL_CRITICAL_FAILURE) {
            stolen = false;
        } else {
            long long watch = pid_type(victim->pid) == OBJ_TYPE_CRITTER ? skill_level(victim, SKILL_STEAL) : 30;
            // Subtracting the modifier turns the thief's handicap into the victim's advantage: a
            // watch of 30 against a modifier of -38 gives a 68 percent chance to notice. A victim
            // that is not a critter watches with a fixed 30.
            int noticed = roll_check(clamp_int(watch - modifier), 0, nullptr);
            stolen = !(noticed == ROLL_SUCCESS || noticed == ROLL_CRITICAL_SUCCESS);
        }
    }

    // Planting differs from taking only in the message; the chances above are the same.
    int num = stolen ? (planting ? 573 : 571) : (planting ? 572 : 570);
    char* text = skill_message(num);
    if (text == nullptr) {
        return -1;
    }
    char line[MESSAGE_FIELD_MAX + 1];
    message_format_text(line, sizeof(line), text, item_name(item));
    game_monitor_print(line);
    return stolen ? 1 : 0;
}

} // namespace drovane
