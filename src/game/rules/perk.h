// Perks.
#pragma once

namespace drovane {

constexpr int PERK_COUNT = 64;

void perk_reset();
// The perk's name; null above 63.
char* perk_name(int perk);
// The player's rank in a perk (0 to 63); 0 for none.
int perk_level(int perk);

// Test seam: answers perk_level in place of the perk table; null restores it.
using PerkLevelFunc = int (*)(int perk);
void perk_set_level_hook(PerkLevelFunc func);

} // namespace drovane
