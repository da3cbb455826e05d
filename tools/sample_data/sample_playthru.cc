// The play-throughs of the sample data set as input recordings in the patch directory: "playthru.vcr",
// the sample map's walk, door, look, pick-up and fight, and "long.vcr", the long game from a character made
// in the editor through a save and a load to the quit. `DROVANE_REPLAY=long.vcr` replays one from the main
// menu, and the play-through tests do the same.
#include "sample_data/sample_set.h"
#include "support/playthru_input.h"
#include "support/playthru_long.h"

namespace drovane::sample {

void sample_add_playthru(SampleSet& set)
{
    sample_add_loose(set, "data/playthru.vcr", test::playthru_recording());
    sample_add_loose(set, "data/long.vcr", test::playthru_long_recording());
}

} // namespace drovane::sample
