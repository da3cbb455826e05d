// Statistics of critters and of the player: effective values, derived values, checks, levels and experience.
#pragma once

namespace drovane {

struct DB_FILE;
struct Object;
struct CritterProtoData;

enum {
    STAT_STRENGTH = 0,
    STAT_PERCEPTION = 1,
    STAT_ENDURANCE = 2,
    STAT_CHARISMA = 3,
    STAT_INTELLIGENCE = 4,
    STAT_AGILITY = 5,
    STAT_LUCK = 6,
    STAT_MAXIMUM_HIT_POINTS = 7,
    STAT_MAXIMUM_ACTION_POINTS = 8,
    STAT_ARMOR_CLASS = 9,
    STAT_MELEE_DAMAGE = 11,
    STAT_CARRY_WEIGHT = 12,
    STAT_SEQUENCE = 13,
    STAT_HEALING_RATE = 14,
    STAT_CRITICAL_CHANCE = 15,
    STAT_BETTER_CRITICALS = 16,
    STAT_DAMAGE_THRESHOLD = 17,
    STAT_DAMAGE_RESISTANCE = 24,
    STAT_RADIATION_RESISTANCE = 31,
    STAT_POISON_RESISTANCE = 32,
    STAT_AGE = 33,
    STAT_GENDER = 34,
    STAT_CURRENT_HIT_POINTS = 35,
    STAT_CURRENT_POISON_LEVEL = 36,
    STAT_CURRENT_RADIATION_LEVEL = 37,
    STAT_COUNT = 38,
    PRIMARY_STAT_COUNT = 7,
};

enum {
    PC_STAT_UNSPENT_SKILL_POINTS = 0,
    PC_STAT_LEVEL = 1,
    PC_STAT_EXPERIENCE = 2,
    // Two counters kept for scripts: -20 to 20, and 0 and above.
    PC_STAT_COUNTER_3 = 3,
    PC_STAT_COUNTER_4 = 4,
    PC_STAT_COUNT = 5,
};

// The highest level experience reaches.
constexpr int PC_LEVEL_MAX = 21;

// 0, or -1 when "stat.msg" cannot be loaded.
int stat_init();
int stat_reset();
int stat_exit();
// Save section 13: the five player statistics as int32; 0 or -1.
int stat_save(DB_FILE* stream);
// Refuses a section whose values lie outside their limits (level below 1, negative experience); a level
// above the highest reachable one is taken as that level. Nothing changes on -1.
int stat_load(DB_FILE* stream);

// The effective value: base, bonus, the player's trait terms and the situational terms, clamped to the
// statistic's limits; 35 to 37 are the object's current values; 0 for any other index.
int stat_level(Object* critter, int stat);
int stat_get_base(Object* critter, int stat);
int stat_get_base_direct(Object* critter, int stat);
int stat_get_bonus(Object* critter, int stat);
// stat_get_base plus stat_get_bonus, summed wide and clamped to int: a loaded bonus may be as large as int holds.
int stat_get_base_and_bonus(Object* critter, int stat);
void stat_set_defaults(CritterProtoData* data);
void stat_recalc_derived(Object* critter);
// 0; -1 derived statistic (7 to 32); -2 below the minimum; -3 above the maximum; -5 no such statistic.
int stat_set_base(Object* critter, int stat, int value);
// True when the value lies within the statistic's limits; false for an index outside 0 to 37.
bool stat_in_range(int stat, int value);
int stat_set_bonus(Object* critter, int stat, int value);
// Adds to the bonus, the sum taken wide and kept within int: a loaded bonus or a prototype may hold any int.
int stat_add_bonus(Object* critter, int stat, long long amount);
int inc_stat(Object* critter, int stat);
int dec_stat(Object* critter, int stat);
// The statistic's texts from "stat.msg"; null above 37.
char* stat_name(int stat);
char* stat_description(int stat);
int stat_picture(int stat);
// The word for a primary value, the value clamped to 1 to 10.
char* stat_level_description(int value);

int stat_pc_get(int stat);
// 0; -2 below the minimum; -3 above the maximum; -5 no such player statistic.
int stat_pc_set(int stat, int value);
void stat_pc_set_defaults();
// Experience needed for the next level; -1 at the highest level.
int stat_pc_min_exp();
char* stat_pc_name(int stat);
char* stat_pc_description(int stat);

// A roll of 1 to 10 against the value plus the modifier: 2 success or 1 failure; *margin gets total - roll.
int stat_result(Object* critter, int stat, int modifier, int* margin);
// Adds experience (5 percent more per rank of perk 50) and raises the level as far as it reaches; 0.
int stat_pc_add_experience(int points);

} // namespace drovane
