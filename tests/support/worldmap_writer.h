// The world map tables file: a readable sample world and its bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "game/screens/worldmap_data.h"

namespace drovane::test {

// The sample set's elevator art: panels and the floor buttons (square), the floor lists across the panel's foot,
// and the gauge's frames with the car, drawn in its own colour, a step lower in each.
constexpr int ELEVATOR_PANEL_WIDTH = 200;
constexpr int ELEVATOR_PANEL_HEIGHT = 300;
constexpr int ELEVATOR_LIST_HEIGHT = 36;
constexpr int ELEVATOR_BUTTON_SIZE = 40;
constexpr int ELEVATOR_GAUGE_WIDTH = 56;
constexpr int ELEVATOR_GAUGE_ROWS = 200;
constexpr int ELEVATOR_GAUGE_CAR = 20;
constexpr uint8_t ELEVATOR_CAR_COLOR = 37 + 1 * 36 + 5 * 6 + 1;
// The world map's standing party marker.
constexpr uint8_t WORLD_PARTY_COLOR = 37 + 0 * 36 + 4 * 6 + 5;

// A world that passes every check: sea in the west and south-west along the sea mask's coast, hills and
// mountains inland, each town's entrances as many as its entrance variables ("TnnEk.MAP"), music named
// "TRACKnn", special maps "SPECIALk.MAP" and random maps "RANDcr.MAP".
WorldTables sample_world_tables();
// The file's bytes; each name fills its 16 bytes, a 16-character one without a terminator.
std::vector<uint8_t> worldmap_tables_bytes(const WorldTables& tables);
// Sets a name field from text of at most 16 characters.
void worldmap_set_name(char* field, const char* text);

} // namespace drovane::test
