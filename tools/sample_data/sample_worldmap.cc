// The world map's tables: the sample world with the start map as the home town's entrance and the sample's
// one music track for every map.
#include "sample_data/sample_set.h"
#include "support/worldmap_writer.h"

namespace drovane::sample {

void sample_add_worldmap(SampleSet& set)
{
    WorldTables tables = test::sample_world_tables();
    test::worldmap_set_name(tables.hotspots[0][0].name, "TEST.MAP");
    for (auto& music : tables.music) {
        test::worldmap_set_name(music, "wind2");
    }
    set.master.add("DATA\\WORLDMAP.DAT", test::worldmap_tables_bytes(tables));
}

} // namespace drovane::sample
