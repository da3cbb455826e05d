// Feeds arbitrary bytes to the reader of game and map variable files (".GAM"), with the map section's tag and
// without one, into an array that already holds values.
#include <cstdint>

#include "game/shell/game.h"
#include "plib/vxw/memory.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = test::fuzz_db_open();
    if (!ready || !test::fuzz_write_input("maps/fuzz.GAM", data, size)) {
        return 0;
    }
    for (const char* tag : { "MAP_GLOBAL_VARS:", static_cast<const char*>(nullptr) }) {
        int count = 2;
        int* values = static_cast<int*>(mem_malloc(sizeof(int) * 2));
        if (values == nullptr) {
            return 0;
        }
        values[0] = values[1] = 7;
        if (game_load_info_vars("maps\\fuzz.GAM", tag, &count, &values) == 0) {
            // Touches every value read; unsigned, as any values may be there and their sum may wrap.
            volatile unsigned sum = 0;
            for (int i = 0; i < count; i++) {
                sum = sum + static_cast<unsigned>(values[i]);
            }
        }
        mem_free(values);
    }
    return 0;
}
