// Fuzz target set-up.
#include "support/fuzz_scratch.h"

#include <vector>

#include "plib/db/db.h"

namespace drovane::test {

const ScratchDir& fuzz_dir()
{
    static ScratchDir dir;
    return dir;
}

bool fuzz_db_open()
{
    return db_init(nullptr, nullptr, fuzz_dir().path().c_str(), 0) != DB_INVALID;
}

bool fuzz_write_input(const std::string& relative, const uint8_t* data, size_t size)
{
    return write_file(fuzz_dir().join(relative), std::vector<uint8_t>(data, data + size));
}

ObjectWorld& fuzz_object_world()
{
    // Never destroyed: the engine state it set up outlives every input.
    static ObjectWorld* world = [] {
        ObjectWorld* opened = new ObjectWorld();
        if (!opened->open())
            __builtin_trap();
        return opened;
    }();
    return *world;
}

} // namespace drovane::test
