// Skills of critters, tagged skills, checks and contests, and the active use of skills.
#pragma once

namespace drovane {

struct DB_FILE;
struct Object;
struct CritterProtoData;

constexpr int SKILL_TAG_COUNT = 4;
constexpr int SKILL_VALUE_MAX = 200;

enum {
    SKILL_FIRST_AID = 6,
    SKILL_DOCTOR = 7,
    SKILL_SNEAK = 8,
    SKILL_LOCKPICK = 9,
    SKILL_STEAL = 10,
    SKILL_TRAPS = 11,
    SKILL_SCIENCE = 12,
    SKILL_REPAIR = 13,
    SKILL_BARTER = 15,
    SKILL_OUTDOOR_TRAVEL = 17,
};

// The theft in the open loot screen: whether it is one, the items moved so far and their summed sizes.
extern int gIsSteal;
extern int gStealCount;
extern int gStealSize;

// 0, or -1 when "skill.msg" cannot be loaded; the tags and use stamps are cleared.
int skill_init();
void skill_reset();
void skill_exit();
// Save section 8: the four tags as int32. Loading refuses a tag outside -1 to 17. 0 or -1.
int skill_save(DB_FILE* stream);
int skill_load(DB_FILE* stream);
// Reads and checks four tags as skill_load does without storing them; 0 or -1.
int skill_read_tags(DB_FILE* stream, int* tags);
// Save section 23: the 18 x 3 use stamps as int32, row by row; 0 or -1.
int skill_use_slot_save(DB_FILE* stream);
int skill_use_slot_load(DB_FILE* stream);
void skill_set_defaults(CritterProtoData* data);
void skill_set_tags(int* tags, int count);
void skill_get_tags(int* tags, int count);
bool skill_is_tagged(int skill);

// The skill's value, at most 200; a negative number of points is the value; -5 for no such skill.
int skill_level(Object* critter, int skill);
int skill_base(int skill);
int skill_points(Object* critter, int skill);
// 0; -5 not the player or no such skill; -4 no unspent points; -3 already at 200; or stat_pc_set's refusal.
int skill_inc_point(Object* critter, int skill);
// 0; -5 not the player or no such skill; -2 no points on the skill; or stat_pc_set's refusal (nothing
// changes then).
int skill_dec_point(Object* critter, int skill);
// A roll_check outcome against the value plus the modifier; 1 for no such skill.
int skill_result(Object* critter, int skill, int modifier, int* margin);
int skill_contest(Object* attacker, Object* defender, int skill, int attacker_modifier, int defender_modifier,
    int* margin);
// The skill's texts from "skill.msg"; null above 17.
char* skill_name(int skill);
char* skill_description(int skill);
char* skill_attribute(int skill);
int skill_pic(int skill);
// Uses the skill on the target; 0, or -1 when refused.
int skill_use(Object* user, Object* target, int skill, int modifier);
// 1 unnoticed, 0 caught, -1 when the message to show is missing.
int skill_check_stealing(Object* thief, Object* victim, Object* item, bool planting);

} // namespace drovane
