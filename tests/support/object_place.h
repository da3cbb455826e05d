// Placing objects in a test's world.
#pragma once

#include <gtest/gtest.h>

#include "game/world/object.h"

namespace drovane::test {

// A new object of the art given on a hexagon (no prototype unless pid names one); a failed step fails the test.
inline Object* place(int fid, int tile, int elevation = 0, unsigned int flags = 0, int pid = -1)
{
    Object* object;
    EXPECT_EQ(obj_new(&object, fid, pid), 0);
    object->flags |= flags;
    EXPECT_EQ(obj_move_to_tile(object, tile, elevation, nullptr), 0);
    return object;
}

} // namespace drovane::test
