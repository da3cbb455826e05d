// The fuzz targets' own reading of the traits' statistic terms, shared by the targets that check statistics.
#pragma once

#include <cstdint>

namespace drovane::fuzz {

// The term a trait adds to a statistic, from the trait table: base(s) gives the player's base value of
// statistic s without trait terms, hour the time of day as hours x 100 + minutes. Wide, as two terms cancelling
// a large base value may go past int.
template <typename Base>
int64_t trait_stat_term_rule(int trait, int stat, Base base, int hour)
{
    // Statistics the table names: strength 0, perception 1, intelligence 4, agility 5, action points 8,
    // armour class 9, melee damage 11, carry weight 12, sequence 13, healing rate 14, critical chance 15, the
    // critical table modifier 16, radiation and poison resistance 31 and 32.
    switch (trait) {
    case 0:
        return stat == 14 ? 2 : stat == 31 || stat == 32 ? -static_cast<int64_t>(base(stat)) : 0;
    case 1:
        return stat == 0 ? 2 : stat == 8 ? -2 : 0;
    case 2:
        return stat == 5 ? 1 : stat == 12 ? -10 * static_cast<int64_t>(base(0)) : 0;
    case 4:
        return stat == 15 ? 10 : 0;
    case 5:
        return stat == 9 ? -static_cast<int64_t>(base(stat)) : stat == 13 ? 5 : 0;
    case 6:
        return stat == 11 ? 4 : stat == 16 ? -30 : 0;
    case 13:
        return stat == 1 || stat == 4 ? (hour < 1800 ? -1 : 1) : 0;
    case 15:
        return stat >= 0 && stat < 7 ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace drovane::fuzz
