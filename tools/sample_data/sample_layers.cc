// The layers of the sample data set.
//
// The sample set grows with the engine: every layer that brings a file format adds the sample files the
// program then reads, so that `tools/run` always takes the program as far as the engine goes. To add a
// layer:
//   1. write tools/sample_data/sample_<layer>.cc holding one function `void sample_add_<layer>(SampleSet&)`
//      that adds its archive members (set.master, set.critter) and loose files (sample_add_loose), built
//      with the writers of tests/support (grow those writers, never copy data from elsewhere);
//   2. declare it below and add it to the list, after the layers whose files it needs.
// CMake picks the new file up by itself; tests/sample_data_test.cc runs the program on the whole set.
#include "sample_data/sample_set.h"

namespace drovane::sample {

void sample_add_base(SampleSet& set);
void sample_add_scriptlib(SampleSet& set);
void sample_add_movies(SampleSet& set);
void sample_add_world(SampleSet& set);
void sample_add_scriptops(SampleSet& set);
void sample_add_gsound(SampleSet& set);
void sample_add_rules(SampleSet& set);
void sample_add_ai(SampleSet& set);
void sample_add_shell(SampleSet& set);
void sample_add_look(SampleSet& set);
void sample_add_inventory(SampleSet& set);
void sample_add_worldmap(SampleSet& set);
void sample_add_tower(SampleSet& set);
void sample_add_away(SampleSet& set);
void sample_add_remains(SampleSet& set);
void sample_add_dialog(SampleSet& set);
void sample_add_endgame(SampleSet& set);
void sample_add_editor(SampleSet& set);
void sample_add_automap(SampleSet& set);
void sample_add_loadsave(SampleSet& set);
void sample_add_playthru(SampleSet& set);

const std::vector<SampleLayer>& sample_layers()
{
    static const std::vector<SampleLayer> layers = {
        {"base", sample_add_base},
        {"scriptlib", sample_add_scriptlib},
        {"movies", sample_add_movies},
        {"world", sample_add_world},
        {"scriptops", sample_add_scriptops},
        {"gsound", sample_add_gsound},
        {"rules", sample_add_rules},
        {"ai", sample_add_ai},
        {"shell", sample_add_shell},
        {"look", sample_add_look},
        {"inventory", sample_add_inventory},
        {"worldmap", sample_add_worldmap},
        {"tower", sample_add_tower},
        {"away", sample_add_away},
        {"remains", sample_add_remains},
        {"dialog", sample_add_dialog},
        {"endgame", sample_add_endgame},
        {"editor", sample_add_editor},
        {"automap", sample_add_automap},
        {"loadsave", sample_add_loadsave},
        {"playthru", sample_add_playthru},
    };
    return layers;
}

} // namespace drovane::sample
