// Writing the sample data set to disk.
#include "sample_data/sample_set.h"

#include "support/scratch.h"

namespace drovane::sample {

void sample_add_loose(SampleSet& set, const std::string& path, const std::vector<uint8_t>& bytes)
{
    set.loose.emplace_back(path, bytes);
}

void sample_add_loose(SampleSet& set, const std::string& path, const std::string& text)
{
    sample_add_loose(set, path, test::bytes_of(text));
}

// Stops at the first failed write; files written before it stay in the directory.
bool sample_write(const SampleSet& set, const std::string& dir)
{
    // An empty dir stays empty, so the files land in the current directory and not at the root;
    // "out" becomes "out/".
    const std::string root = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    // write_file makes the directory; the archive writer does not.
    if (!test::write_file(root + "critter.dat", set.critter.build())) {
        return false;
    }
    if (!test::write_file(root + "master.dat", set.master.build())) {
        return false;
    }
    for (const auto& [path, bytes] : set.loose) {
        if (!test::write_file(root + path, bytes)) {
            return false;
        }
    }
    return true;
}

// All layers fill the same set in list order, and nothing reaches the disk until the last one has
// run.
bool sample_build(const std::string& dir)
{
    SampleSet set;
    for (const SampleLayer& layer : sample_layers()) {
        layer.add(set);
    }
    return sample_write(set, dir);
}

} // namespace drovane::sample
