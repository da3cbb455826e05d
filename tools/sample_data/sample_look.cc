// The look of the sample world: drawn floors, roof, walls, door, chest and critters in place of the pattern
// frames the tests use, and the start map with the house built in. It comes last: a member added again
// takes the place of the earlier one of that name.
#include <algorithm>
#include <cctype>

#include "sample_data/sample_set.h"
#include "support/map_writer.h"
#include "support/sample_look.h"
#include "support/sample_world.h"

namespace drovane::sample {

namespace {

// The map's index comes from the name in its header: under the test map's name the start map would count as
// map 0, an encounter that is never saved, and the game would show it by that name.
void sample_name_start_map(test::MapSpec& map)
{
    map.name = "S13ENT.MAP";
    map.index = SAMPLE_START_INDEX;
}

void dress_item(test::ObjSpec& object)
{
    int fid = sample_item_fid(object.pid);
    if (fid != -1) {
        object.fid = fid;
    }
    if (sample_item_lies_flat(object.pid)) {
        object.flags |= SAMPLE_ITEM_FLAT;
    }
    for (test::ObjSlot& slot : object.items) {
        dress_item(slot.item);
    }
}

} // namespace

void sample_dress_items(test::MapSpec& map)
{
    for (std::vector<test::ObjSpec>& objects : map.objects) {
        for (test::ObjSpec& object : objects) {
            dress_item(object);
        }
    }
}

void sample_add_look(SampleSet& set)
{
    std::vector<test::WorldFile> files = test::sample_look_files();
    test::MapSpec map = test::sample_world_scripted_spec(true, sample_endgame_spatials());
    test::sample_look_dress(map);
    sample_dress_items(map);
    // The start map is the home town's; the other towns' entrances and the encounters lead to the away map
    // (sample_away.cc), which looks nothing like it.
    sample_tower_exits(map, true);
    map.objects[0].push_back(test::ObjSpec()
            .with_id(SAMPLE_CHEST_BLOCK_ID)
            .with_tile(test::LOOK_CHEST_TILE)
            .with_fid(SAMPLE_CHEST_BLOCK_FID)
            .with_pid(SAMPLE_CHEST_BLOCK_PID)
            .with_flags(SAMPLE_CHEST_BLOCK_FLAGS));
    map.objects[0].push_back(sample_endgame_sigil());
    sample_name_start_map(map);
    files.push_back({false, "maps/S13ENT.MAP", test::map_bytes(map)});
    files.push_back({false, test::LOOK_SHOT_RECORDING, test::look_shot_recording()});
    for (const test::WorldFile& file : files) {
        std::string name = file.path;
        std::replace(name.begin(), name.end(), '/', '\\');
        std::transform(name.begin(), name.end(), name.begin(),
            [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        (file.critter ? set.critter : set.master).add(name, file.bytes);
    }
}

} // namespace drovane::sample
