// Perks.
#pragma once

namespace drovane {

constexpr int PERK_COUNT = 64;

void perk_reset();
// The perk's name; null above 63.
char* perk_name(int perk);

} // namespace drovane
