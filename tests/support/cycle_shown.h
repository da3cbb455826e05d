// The palette's colour cycle run over seconds of the injected clock, and how a colour a screen looked up in
// the colour table then shows. Screens stop the cycle while they are open and the cycled entries keep the
// colours it last gave them, so a highlight must lie on an entry the cycle never turns.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/world/cycle.h"
#include "game/world/palette.h"
#include "plib/color/color.h"
#include "support/input_driver.h"

namespace drovane::test {

using CycledEntries = std::array<bool, 256>;

// Shows the game's palette as the map does and runs the cycle over `seconds`, in steps of a quarter second;
// the entries it changed. The cycle must be running (a map is up and no screen has stopped it).
inline CycledEntries run_colour_cycle(InputDriver& driver, int seconds)
{
    palette_set_to(cmap);
    std::vector<unsigned char> before(getSystemPalette(), getSystemPalette() + 768);
    CycledEntries turned{};
    for (int i = 0; i < seconds * 4; i++) {
        driver.advance(250);
        cycle_colors();
        const unsigned char* now = getSystemPalette();
        for (int e = 0; e < 256; e++) {
            turned[e] = turned[e] || std::memcmp(&before[e * 3], now + e * 3, 3) != 0;
        }
    }
    return turned;
}

// The 15-bit colour's entry is none the cycle turned, and the screen shows it as the colour asked for, within
// four 6-bit steps on each component.
inline ::testing::AssertionResult shows_steady(int rgb15, const CycledEntries& turned)
{
    if (!turned[254]) {
        return ::testing::AssertionFailure() << "the cycle did not run";
    }
    int entry = colorTable[rgb15 & 0x7FFF];
    if (turned[entry]) {
        return ::testing::AssertionFailure() << "entry " << entry << " of colour " << rgb15 << " turns with the cycle";
    }
    const unsigned char* shown = getSystemPalette() + entry * 3;
    const int asked[3] = {((rgb15 >> 10) & 31) * 2, ((rgb15 >> 5) & 31) * 2, (rgb15 & 31) * 2};
    for (int k = 0; k < 3; k++) {
        if (std::abs(shown[k] - asked[k]) > 4) {
            return ::testing::AssertionFailure() << "colour " << rgb15 << " shows as entry " << entry << " ("
                                                 << int(shown[0]) << ", " << int(shown[1]) << ", "
                                                 << int(shown[2]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace drovane::test
