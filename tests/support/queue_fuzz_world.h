// The timed events' fuzz world: a few objects with known identifiers on the object world's grid, on the ground
// and carried, for the events of a saved queue to name. The fuzz target and its seeds share the identifiers.
#pragma once

#include <map>

#include "game/world/object.h"

namespace drovane::test {

// The player stands at 20100 on elevation 0 and carries the device, and the see-through egg goes with it; the
// guard stands at 20102 and carries the bag, which holds the charge; the flare lies at 20104 on elevation 1. No
// other object is on the grid.
enum : int {
    QUEUE_WORLD_EGG = 50,
    QUEUE_WORLD_GUARD = 100,
    QUEUE_WORLD_BAG = 101,
    QUEUE_WORLD_CHARGE = 102,
    QUEUE_WORLD_DEVICE = 103,
    QUEUE_WORLD_FLARE = 200,
    QUEUE_WORLD_PLAYER = 18000,
};

// Builds the world in the fuzz object world (support/fuzz_scratch.h) on the first call; a world that cannot be
// built stops the run. Each object by its identifier, as placed here.
const std::map<int, Object*>& queue_fuzz_world();

} // namespace drovane::test
