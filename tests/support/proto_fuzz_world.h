// The smallest world the prototype loaders run in: one list per type naming "in.pro", and the message files
// their names and descriptions come from. The prototype fuzz targets share it.
#pragma once

#include "support/scratch.h"

namespace drovane::test {

// The list folders of the six prototype types, in type order.
extern const char* const PROTO_FOLDERS[6];

// Writes the world into the run's scratch folder (fuzz_dir: in memory, as the prototypes are written back), opens
// the database on it and starts the prototypes.
const ScratchDir& proto_fuzz_world_open();

} // namespace drovane::test
