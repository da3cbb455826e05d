// Script blocks of map files: the input is a block read as from a game map or, with its first byte odd, from a
// saved copy with a local variable block of 8. A refused block leaves the lists as they were; an accepted one
// saves and reads back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/scripts/scripts.h"
#include "game/world/map.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

static test::ObjectWorld* world = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    world = &test::fuzz_object_world();
    map_malloc_local_var(8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    map_data.flags = (data[0] & 1) != 0 ? MAP_SAVED_COPY : 0;
    world->master.patch("block.dat", std::vector<uint8_t>(data + 1, data + size));
    DB_FILE* stream = db_fopen("block.dat", "rb");
    if (stream == nullptr)
        return 0;
    int result = scr_load(stream);
    db_fclose(stream);
    int count = 0;
    for (int type = 0; type < SCRIPT_TYPE_COUNT; type++)
        count += scr_count(type);
    if (result == -1 && count != 0)
        __builtin_trap();
    if (result == 0) {
        DB_FILE* out = db_fopen("again.dat", "wb");
        if (out != nullptr) {
            scr_save(out);
            db_fclose(out);
            DB_FILE* in = db_fopen("again.dat", "rb");
            if (in != nullptr) {
                if (scr_load(in) != 0)
                    __builtin_trap();
                db_fclose(in);
            }
        }
    }
    scr_remove_all_force();
    return 0;
}
