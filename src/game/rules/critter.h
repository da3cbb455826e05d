// Critters: the critter data block of prototypes and character files, names, hit points and player state.
#pragma once

#include "plib/db/db.h"

namespace drovane {

struct Object;

constexpr int SAVEABLE_STAT_COUNT = 35;
constexpr int SKILL_COUNT = 18;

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

// 0, or -1 when a read or write fails (fields read before it keep their new values).
int critter_read_data(DB_FILE* stream, CritterProtoData* data);
int critter_write_data(DB_FILE* stream, CritterProtoData* data);
// Loads a character file into the player's prototype and module state; 0 or -1.
int pc_load_data(const char* path);

int critter_reset();
// The display name of a critter; the player's own name for the player.
char* critter_name(Object* critter);
// Changes the critter's hit points by the amount, within its maximum; 0 or -1.
int critter_adjust_hits(Object* critter, int amount);
// The stored current hit points, poison level and radiation level; 0 for null.
int critter_get_hits(Object* critter);
int critter_get_poison(Object* critter);
int critter_get_rads(Object* critter);
// The player's poison and radiation levels change by the amount; 0, or -1 for any other object.
int critter_adjust_poison(Object* critter, int amount);
int critter_adjust_rads(Object* critter, int amount);
// A crippled limb or blinded (results bits 0x4 to 0x40).
bool critter_is_crippled(Object* critter);

// Non-zero unless dead, knocked out or losing its next turn.
int critter_is_active(Object* critter);

// Timed events of critters (the event queue's handlers and payloads).
int critter_wake_up(Object* critter, void* data);
int critter_wake_clear(Object* critter, void* data);
int critter_check_poison(Object* critter, void* data);
int critter_process_rads(Object* critter, void* data);
int critter_load_rads(DB_FILE* stream, void** data);
int critter_save_rads(DB_FILE* stream, void* data);
int critter_sneak_check(Object* critter, void* data);
int critter_sneak_clear(Object* critter, void* data);

// Kill type of a critter (its kill count line), -1 for none.
int critter_kill_count_type(Object* critter);
// Heals a critter for a number of hours of rest.
int critter_heal_hours(Object* critter, int hours);
bool critter_is_dead(Object* critter);

// Body type of the critter's prototype: 0 biped, 1 quadruped, 2 robotic.
int critter_body_type(Object* critter);
// Knocked down or lying dead.
bool critter_is_prone(Object* critter);
// Action points a critter pays to walk that many hexes.
int critter_compute_ap_from_distance(Object* critter, int distance);
// Player flags by bit number: 0 sneaking, 1 radiation check pending, 3 level-up, 4 addicted.
bool is_pc_flag(int flag);
void pc_flag_on(int flag);
void pc_flag_off(int flag);

// The player's daily radiation check; its result stops the queue's pass when nonzero.
int critter_check_rads(Object* critter);

// Test seam until these critter rules land: the pending bodies of the kill type, healing and the
// player's flags answer through these (null members, or a null table, keep the pending answers).
// Tests set it and reset it to null.
struct CritterTestHooks {
    int (*kill_count_type)(Object* critter);
    int (*heal_hours)(Object* critter, int hours);
    bool (*is_pc_flag)(int flag);
    void (*pc_flag_off)(int flag);
};
void critter_set_test_hooks(const CritterTestHooks* hooks);

} // namespace drovane
