// The light grid as it stands against the grid built afresh from every object's light: a grid kept by
// adding and taking off single lights must never drift from it.
#pragma once

#include <string>
#include <vector>

#include "game/world/light.h"
#include "game/world/object.h"

namespace drovane::test {

// The hexagons (elevation, tile, kept level, rebuilt level) where the kept grid differs from a rebuilt one,
// the first `limit` of them. The kept grid is put back afterwards, so that a test goes on with what the
// engine kept and not with the repaired copy.
inline std::string light_drift(int limit = 8)
{
    std::vector<int> kept(LIGHT_ELEVATIONS * LIGHT_TILES);
    for (int e = 0; e < LIGHT_ELEVATIONS; e++) {
        for (int t = 0; t < LIGHT_TILES; t++) {
            kept[e * LIGHT_TILES + t] = light_get_tile_true(e, t);
        }
    }
    obj_rebuild_all_light();
    std::string out;
    int count = 0;
    for (int e = 0; e < LIGHT_ELEVATIONS; e++) {
        for (int t = 0; t < LIGHT_TILES; t++) {
            int rebuilt = light_get_tile_true(e, t);
            int level = kept[e * LIGHT_TILES + t];
            if (level != rebuilt) {
                if (count < limit) {
                    out += "elevation " + std::to_string(e) + " tile " + std::to_string(t) + ": kept "
                        + std::to_string(level) + ", rebuilt " + std::to_string(rebuilt) + "\n";
                }
                count++;
            }
            light_set_tile(e, t, level);
        }
    }
    if (count > limit) {
        out += "... " + std::to_string(count) + " hexagons in all\n";
    }
    return out;
}

} // namespace drovane::test
