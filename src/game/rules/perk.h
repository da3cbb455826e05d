// Perks: the player's ranks in numbered advantages, their requirements, statistic bundles and skill bonuses.
#pragma once

namespace drovane {

struct DB_FILE;
struct Object;

constexpr int PERK_COUNT = 64;

// 0, or -1 when "perk.msg" cannot be loaded; the ranks are cleared.
int perk_init();
void perk_reset();
int perk_exit();
// Save section 10: the 64 ranks as int32; 0 or -1. Loading refuses a negative rank.
int perk_save(DB_FILE* stream);
int perk_load(DB_FILE* stream);
// One rank more for the player: 0, or -1 when the perk is not available now.
int perk_add(int perk);
// One rank less: 0, or -1 when the perk is above 63 or has no rank.
int perk_sub(int perk);
// Writes the perks the player may take now, ascending, into list (room for 64); their count.
int perk_make_list(int* list);
// The player's rank in a perk (0 to 63); 0 for any other number.
int perk_level(int perk);
// The perk's texts from "perk.msg"; null above 63.
char* perk_name(int perk);
char* perk_description(int perk);
// Applies or takes back the perk's statistic changes on the critter's bonuses; the rank is unchanged.
void perk_add_effect(Object* critter, int perk);
void perk_remove_effect(Object* critter, int perk);
// The perks' bonus to the player's value of the skill.
int perk_adjust_skill(int skill);

} // namespace drovane
