// The play-through of the sample map as an input recording, "playthru.vcr" in the patch directory:
// `DROVANE_REPLAY=playthru.vcr` replays it from the main menu, and the play-through test does the same.
#include "sample_data/sample_set.h"
#include "support/playthru_input.h"

namespace drovane::sample {

void sample_add_playthru(SampleSet& set)
{
    sample_add_loose(set, "data/playthru.vcr", test::playthru_recording());
}

} // namespace drovane::sample
