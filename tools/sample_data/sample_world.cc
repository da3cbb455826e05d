// The smallest world: the art, "map.msg" and "TEST.MAP" that a map loads and draws with the player on, and
// a door and a chest on the map.
#include <algorithm>
#include <cctype>

#include "sample_data/sample_set.h"
#include "support/sample_world.h"

namespace drovane::sample {

void sample_add_world(SampleSet& set)
{
    for (const test::WorldFile& file : test::sample_world_files(true)) {
        // Archive members are named as the game asks for them: backslashes, upper case.
        std::string name = file.path;
        std::replace(name.begin(), name.end(), '/', '\\');
        std::transform(name.begin(), name.end(), name.begin(),
            [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        (file.critter ? set.critter : set.master).add(name, file.bytes);
    }
}

} // namespace drovane::sample
