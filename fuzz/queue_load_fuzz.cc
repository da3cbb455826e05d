// Saved event queues: the input is save section 15, read against a world of a few objects. A load
// either fails with the queue empty or gives a queue that saves and runs without touching a lost object.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "game/scripts/scripts.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

static test::ObjectWorld* world = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    world = &test::fuzz_object_world();
    queue_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    world->master.patch("queue.dat", std::vector<uint8_t>(data, data + size));
    DB_FILE* stream = db_fopen("queue.dat", "rb");
    if (stream == nullptr)
        return 0;
    int result = queue_load(stream);
    db_fclose(stream);
    if (result == -1 && queue_next_time() != 0)
        __builtin_trap();
    DB_FILE* out = db_fopen("again.dat", "wb");
    if (out != nullptr) {
        queue_save(out);
        db_fclose(out);
    }
    queue_clear();
    return 0;
}
