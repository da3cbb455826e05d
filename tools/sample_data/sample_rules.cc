// The player's premade character: chosen statistics, skill points, tagged skills and traits. The rules'
// message files and the two critters come with the world layer.
#include "sample_data/sample_set.h"
#include "support/rules_writer.h"

namespace drovane::sample {

void sample_add_rules(SampleSet& set)
{
    set.master.add("PREMADE\\PLAYER.GCD", test::sample_player_character());
}

} // namespace drovane::sample
