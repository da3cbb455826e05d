// The smallest world: the art, "map.msg" and "TEST.MAP" that a map loads and draws with the player on; the
// set's map carries a map script, a guard with its script, a door and a chest.
#include <algorithm>
#include <cctype>

#include "sample_data/sample_set.h"
#include "support/sample_world.h"

namespace drovane::sample {

void sample_add_world(SampleSet& set)
{
    std::vector<test::WorldFile> files = test::sample_world_files(true);
    for (test::WorldFile& file : files) {
        if (file.path == "MAPS/TEST.MAP") {
            file.bytes = test::sample_world_scripted_map(true);
        }
    }
    for (const test::WorldFile& file : test::sample_world_scripts()) {
        files.push_back(file);
    }
    for (const test::WorldFile& file : files) {
        // Archive members are named as the game asks for them: backslashes, upper case.
        std::string name = file.path;
        std::replace(name.begin(), name.end(), '/', '\\');
        std::transform(name.begin(), name.end(), name.begin(),
            [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        (file.critter ? set.critter : set.master).add(name, file.bytes);
    }
}

} // namespace drovane::sample
