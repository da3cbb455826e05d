// Critters: the critter data block of prototypes and character files, names, hit points and player state.
#pragma once

#include "plib/db/db.h"

namespace drovane {

struct Object;

constexpr int SAVEABLE_STAT_COUNT = 35;
constexpr int SKILL_COUNT = 18;
constexpr int KILL_TYPE_COUNT = 15;
// The player's name field: 32 bytes on disk, kept with a terminator in memory.
constexpr int PC_NAME_SIZE = 32;

// Player flags by bit number.
enum PcFlag {
    PC_FLAG_SNEAKING = 0,
    PC_FLAG_RADIATION_CHECK = 1,
    PC_FLAG_LEVEL_UP = 3,
    PC_FLAG_ADDICTED = 4,
};

// 92 signed 32-bit words, in this order in memory and on disk.
struct CritterProtoData {
    int flags;
    int baseStats[SAVEABLE_STAT_COUNT];
    int bonusStats[SAVEABLE_STAT_COUNT];
    int skills[SKILL_COUNT];
    int bodyType;
    int experience;
    int killType;
};
static_assert(sizeof(CritterProtoData) == 368);

// Payload of a radiation event: the sickness level and whether it wears off (1) or takes effect (0).
struct RadiationEvent {
    int level;
    int undo;
};

extern char pc_name[PC_NAME_SIZE + 1];

// ---- the data block and character files ----

// 0, or -1 when a read or write fails (fields read before it keep their new values).
int critter_read_data(DB_FILE* stream, CritterProtoData* data);
int critter_write_data(DB_FILE* stream, CritterProtoData* data);
int critter_load_data(CritterProtoData* data, const char* path);
int critter_save_data(CritterProtoData* data, const char* path);
void critter_copy(CritterProtoData* to, CritterProtoData* from);
// True when every base statistic lies within its limits and no skill holds negative points: a block a
// character file or a saved game may give the player.
bool critter_data_in_limits(const CritterProtoData& data);
// A character file read and checked, not yet given to the player.
struct CharacterFileData {
    CritterProtoData data;
    char name[PC_NAME_SIZE + 1];
    int tags[4];
    int traits[2];
    int points;
};
// Reads and checks a character file without touching the player; 0, or -1 with *file unchanged.
int pc_read_data(const char* path, CharacterFileData* file);
// Gives a checked file to the player's prototype, name, tagged skills, traits and character points; 0 or -1.
int pc_take_data(const CharacterFileData& file);
// Loads a character file into the player's prototype and module state; 0, or -1 with the player's block,
// name, tagged skills, traits and character points as they were.
int pc_load_data(const char* path);
// Writes the player as a character file; 0 or -1.
int pc_save_data(const char* path);
// True for a character file name the player may type: a plain name inside the patch directory.
bool critter_is_plain_file_name(const char* name);

// ---- module ----

int critter_init();
int critter_reset();
void critter_exit();
// Save sections 6 (critter state) and 7 (kill counts); 0 or -1. A player's block outside its limits is refused.
int critter_save(DB_FILE* stream);
int critter_load(DB_FILE* stream);
int critter_kill_count_save(DB_FILE* stream);
int critter_kill_count_load(DB_FILE* stream);

// ---- names ----

// The display name of a critter; the player's own name for the player.
char* critter_name(Object* critter);
// 0, or -1 for a name longer than 32 characters (the name is then unchanged).
int critter_pc_set_name(const char* name);
void critter_pc_reset_name();

// ---- hit points, poison, radiation ----

// Changes the critter's hit points by the amount, at most its maximum; at 0 or less it dies. 0.
int critter_adjust_hits(Object* critter, int amount);
// The stored current hit points, poison level and radiation level; 0 for null.
int critter_get_hits(Object* critter);
int critter_get_poison(Object* critter);
int critter_get_rads(Object* critter);
// The player's poison and radiation levels change by the amount; 0, or -1 for any other object.
int critter_adjust_poison(Object* critter, int amount);
int critter_adjust_rads(Object* critter, int amount);
// The daily radiation check of the player; 0.
int critter_check_rads(Object* critter);
// Heals a critter for a number of hours of rest; 0, -1 for an object that is not a critter.
int critter_heal_hours(Object* critter, int hours);

// ---- death and kills ----

void critter_kill(Object* critter, int death_anim, bool refresh);
int critter_kill_exps(Object* critter);
// 0, or -1 for a type outside 0 to 14.
int critter_kill_count_inc(int type);
int critter_kill_count(int type);
// Kill type of a critter (its kill count line), -1 for none.
int critter_kill_count_type(Object* critter);
char* critter_kill_name(int type);
char* critter_kill_info(int type);

// ---- state tests (false for null and for objects that are not critters) ----

// Non-zero unless dead, knocked out or losing its next turn.
int critter_is_active(Object* critter);
bool critter_is_dead(Object* critter);
// A crippled limb or blinded (results bits 0x4 to 0x40).
bool critter_is_crippled(Object* critter);
// Knocked out or down, or in a fall or death animation.
bool critter_is_prone(Object* critter);
// Body type of the critter's prototype: 0 biped, 1 quadruped, 2 robotic.
int critter_body_type(Object* critter);

// ---- player flags ----

bool is_pc_flag(int flag);
void pc_flag_on(int flag);
void pc_flag_off(int flag);
void pc_flag_toggle(int flag);
int is_pc_sneak_working();

// ---- other ----

// 0, or -1 when the attacker is not null and not critter art.
int critter_set_who_hit_me(Object* critter, Object* attacker);
bool critter_can_obj_dude_rest();
// Action points a critter pays to walk that many hexes.
int critter_compute_ap_from_distance(Object* critter, int distance);

// ---- timed events (the event queue's handlers and payloads) ----

int critter_wake_up(Object* critter, void* data);
int critter_wake_clear(Object* critter, void* data);
int critter_check_poison(Object* critter, void* data);
int critter_process_rads(Object* critter, void* data);
int clear_rad_damage(Object* critter, void* data);
int critter_load_rads(DB_FILE* stream, void** data);
int critter_save_rads(DB_FILE* stream, void* data);
int critter_sneak_check(Object* critter, void* data);
int critter_sneak_clear(Object* critter, void* data);

// Test seam: tests that observe or stand in for the kill type, healing and the player's flags set these;
// a non-null member answers in place of the rule. Tests set it and reset it to null.
struct CritterTestHooks {
    int (*kill_count_type)(Object* critter);
    int (*heal_hours)(Object* critter, int hours);
    bool (*is_pc_flag)(int flag);
    void (*pc_flag_off)(int flag);
};
void critter_set_test_hooks(const CritterTestHooks* hooks);

} // namespace drovane
