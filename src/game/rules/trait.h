// Traits of the player: two choices out of sixteen that adjust statistics and skills.
#pragma once

namespace drovane {

struct DB_FILE;

constexpr int TRAIT_COUNT = 16;
constexpr int PC_TRAIT_MAX = 2;

// 1, or -1 when "trait.msg" cannot be loaded; both traits become -1.
int trait_init();
void trait_reset();
void trait_exit();
// Save section 16: the two traits as int32; 0 or -1. Loading refuses a trait outside -1 to 15.
int trait_save(DB_FILE* stream);
int trait_load(DB_FILE* stream);
// Reads and checks two traits as trait_load does without storing them; 0 or -1.
int trait_read(DB_FILE* stream, int* traits);
void trait_set(int first, int second);
void trait_get(int* first, int* second);
// The trait's texts from "trait.msg"; null above 15.
char* trait_name(int trait);
char* trait_description(int trait);
int trait_pic(int trait);
// 1 when the player holds the trait, else 0 (also for -1, an empty slot's mark).
int trait_level(int trait);
// The player's trait adjustment of a statistic (0 above 32) and of a skill (0 above 17). The statistic's is
// wide: two traits cancelling the same large base value go past int, and callers clamp the whole sum.
long long trait_adjust_stat(int stat);
int trait_adjust_skill(int skill);

} // namespace drovane
