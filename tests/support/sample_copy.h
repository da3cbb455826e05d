// The sample data set for tests and fuzz targets that start the program on it. The build writes the set once
// (the sample_data_set step) and each copies it into a directory of its own, so that a test may change its
// copy and the next gets a fresh one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "sample_data/sample_set.h"
#include "support/scratch.h"

namespace drovane::test {

// The set the build wrote beside the test programs ("sample-data"), or "" when there is none or its
// build step has not finished (no stamp).
inline std::string sample_built_dir()
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return "";
    }
    std::filesystem::path dir = program.parent_path() / "sample-data";
    if (!std::filesystem::exists(dir.string() + ".stamp", error)) {
        return "";
    }
    return dir.string();
}

// Copies the whole set into dir (made when missing; files of the set are replaced). False when the
// set could not be built or copied; a failed build is tried again on the next call. Without the build's
// set, the program builds one of its own once.
inline bool sample_copy(const std::string& dir)
{
    std::string source = sample_built_dir();
    // Removed with the program's other statics at exit, so no file outlives the run.
    static std::unique_ptr<ScratchDir> built;
    if (source.empty()) {
        if (built == nullptr) {
            auto fresh = std::make_unique<ScratchDir>();
            if (!sample::sample_build(fresh->path())) {
                return false;
            }
            built = std::move(fresh);
        }
        source = built->path();
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::filesystem::copy(source, dir,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

} // namespace drovane::test
