// Set-up shared by the fuzz targets: one scratch patch directory for the whole run, and the object world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/object_world.h"
#include "support/scratch.h"

namespace drovane::test {

// The run's scratch directory: made on first use, removed with everything in it when the process ends.
const ScratchDir& fuzz_dir();

// Opens the database with the scratch directory as its patch directory; false when it cannot.
bool fuzz_db_open();

// Writes one input to `relative` inside the scratch directory, making its folders; false on failure.
bool fuzz_write_input(const std::string& relative, const uint8_t* data, size_t size);

// Opens the database as fuzz_db_open does and starts the managed windows (640 x 480) on SDL's dummy driver, with
// a text font in the scratch directory and clocks that move on every reading; false when they cannot start.
bool fuzz_windows_open();

// The object world of the run, opened on first use; a world that cannot open stops the run.
ObjectWorld& fuzz_object_world();

} // namespace drovane::test
