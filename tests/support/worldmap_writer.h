// The world map tables file: a readable sample world and its bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "game/screens/worldmap_data.h"

namespace drovane::test {

// A world that passes every check: sea in the west and south-west along the sea mask's coast, hills and
// mountains inland, each town's entrances as many as its entrance variables ("TnnEk.MAP"), music named
// "TRACKnn", special maps "SPECIALk.MAP" and random maps "RANDcr.MAP".
WorldTables sample_world_tables();
// The file's bytes; each name fills its 16 bytes, a 16-character one without a terminator.
std::vector<uint8_t> worldmap_tables_bytes(const WorldTables& tables);
// Sets a name field from text of at most 16 characters.
void worldmap_set_name(char* field, const char* text);

} // namespace drovane::test
