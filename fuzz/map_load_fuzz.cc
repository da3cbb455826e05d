// Map files: the input is a whole map file, read as the saved copy or shipped map it claims to be. A
// load either succeeds or leaves the empty map; either way the map draws and saves again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/world/map.h"
#include "game/world/queue.h"
#include "game/world/tile_refresh.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"

using namespace drovane;

static test::ObjectWorld* world = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    world = &test::fuzz_object_world();
    tile_init(square, 100, 100, 200, 200, world->view.data(), 640, 380, 640, nullptr);
    queue_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty name: the previous input's map is not saved first.
    map_new_map();
    world->master.patch("MAPS/FUZZ.MAP", std::vector<uint8_t>(data, data + size));
    DB_FILE* stream = db_fopen("MAPS\\FUZZ.MAP", "rb");
    if (stream == nullptr)
        return 0;
    int result = map_load_file(stream);
    db_fclose(stream);
    if (result == -1 && (map_data.version != 19 || map_data.name[0] != '\0'))
        __builtin_trap();
    if (map_elevation < 0 || map_elevation > 2)
        __builtin_trap();
    tile_refresh_display();
    DB_FILE* out = db_fopen("again.map", "wb");
    if (out != nullptr) {
        map_save_file(out);
        db_fclose(out);
    }
    return 0;
}
