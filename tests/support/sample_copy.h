// The sample data set for tests that start the program on it: built once per test program, then copied
// into each test's own directory, so that a test may change its copy and the next gets a fresh one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "sample_data/sample_set.h"
#include "support/scratch.h"

namespace drovane::test {

// Copies the whole set into dir (made when missing; files of the set are replaced). False when the
// set could not be built or copied; a failed build is tried again on the next call.
inline bool sample_copy(const std::string& dir)
{
    // Removed with the program's other statics at exit, so no file outlives the run.
    static std::unique_ptr<ScratchDir> built;
    if (built == nullptr) {
        auto fresh = std::make_unique<ScratchDir>();
        if (!sample::sample_build(fresh->path())) {
            return false;
        }
        built = std::move(fresh);
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::filesystem::copy(built->path(), dir,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

} // namespace drovane::test
