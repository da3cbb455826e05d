// Saved script state: the scripts' save section (12 game global variables and the warning byte, at both of its
// positions) followed by timed script event payloads. Reads fail cleanly or give values that write back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

static test::ObjectWorld* world = nullptr;
static int globals[12];

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    world = &test::fuzz_object_world();
    game_global_vars = globals;
    num_game_global_vars = 12;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    world->master.patch("state.dat", std::vector<uint8_t>(data, data + size));
    DB_FILE* stream = db_fopen("state.dat", "rb");
    if (stream == nullptr)
        return 0;
    if (scr_game_load(stream) == 0 && scr_game_load2(stream) == 0) {
        void* payload = nullptr;
        while (script_q_load(stream, &payload) == 0) {
            if (payload == nullptr)
                __builtin_trap();
            mem_free(payload);
            payload = nullptr;
        }
        if (payload != nullptr)
            __builtin_trap();
    }
    db_fclose(stream);
    DB_FILE* out = db_fopen("again.dat", "wb");
    if (out != nullptr) {
        scr_game_save(out);
        db_fclose(out);
    }
    return 0;
}
