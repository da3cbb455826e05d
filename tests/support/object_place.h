// Placing objects in a test's world.
#pragma once

#include <gtest/gtest.h>

#include <functional>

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

// The first object of the map's lists that `wanted` accepts, null when none does.
inline Object* find_object(const std::function<bool(Object*)>& wanted)
{
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (wanted(object)) {
            return object;
        }
    }
    return nullptr;
}

inline Object* find_object_by_id(int id)
{
    return find_object([id](Object* object) { return object->id == id; });
}

} // namespace drovane::test
