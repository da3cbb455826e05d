// The sample data set's tower (map index SAMPLE_TOWER_INDEX, "TOWER.MAP"), the mill's first entrance: the
// player enters at SAMPLE_TOWER_ENTRANCE, a lift cabin (SAMPLE_LIFT_PID, script "lift", list line
// SAMPLE_LIFT_SCRIPT) beside the elevator panel's arrival hex on each of its three floors opens the panel of
// kind SAMPLE_LIFT_KIND, and two grid hexes from SAMPLE_TOWER_YARD_GRID in its yard lead out to the world map.
// The start map (index SAMPLE_START_INDEX, the home town's first entrance) has grid hexes from
// SAMPLE_TOWER_GRID to the tower and from SAMPLE_WORLD_GRID to the world map. Both indexes are home-town maps
// that the automap records, so a visit's changes are kept in their saved copies; the home town's other
// indexes belong to encounters, which are never saved. Here rather than with the
// sample layers so that the play-through builders of the test support reach them.
#pragma once

namespace drovane::sample {

constexpr int SAMPLE_TOWER_INDEX = 6;
constexpr int SAMPLE_START_INDEX = 35;
constexpr int SAMPLE_TOWER_ENTRANCE = 14504;
constexpr int SAMPLE_TOWER_YARD_GRID = 14904;
constexpr int SAMPLE_TOWER_GRID = 18900;
constexpr int SAMPLE_WORLD_GRID = 18896;
constexpr int SAMPLE_LIFT_KIND = 8;
constexpr int SAMPLE_LIFT_PID = 0x2000003;
constexpr int SAMPLE_LIFT_SCRIPT = 4;
// The tower's keeper (support/dialog_sample.h): a critter of the trader's prototype and body with her script,
// beside the way from the entrance to the lift on the ground floor.
constexpr int SAMPLE_KEEPER_ID = 730;
constexpr int SAMPLE_KEEPER_TILE = 14100;
constexpr int SAMPLE_KEEPER_SID = 0x4000001;
// A flare not yet lit lies on the ground floor between the keeper and the way to the lift.
constexpr int SAMPLE_FLARE_ID = 731;
constexpr int SAMPLE_FLARE_TILE = 14102;
// The tower's map script, line SAMPLE_TOWER_SCRIPT of the script list, lights the tower by the hour: full by
// day, at night at SAMPLE_TOWER_NIGHT_LEVEL (the scripts' scale of 0 to 100), dark enough for a struck flare's
// light to show plainly.
constexpr int SAMPLE_TOWER_SCRIPT = 6;
constexpr int SAMPLE_TOWER_NIGHT_LEVEL = 0;
// The tower's second town: the mill, found from the start, whose first entrance is the tower.
constexpr int SAMPLE_TOWER_TOWN = 3;

// The lift cabin's hex on a floor: three rows up the screen from the floor's arrival hex of the elevator's
// table, far enough from the arriving player that the see-through ring round the player does not cover it.
constexpr int sample_lift_tile(int elevation)
{
    constexpr int tiles[3] = {14104 - 600, 22504 - 600, 17312 - 600};
    return tiles[elevation];
}

} // namespace drovane::sample
