// Object blocks of maps and saves. The first byte chooses: bit 0 a saved copy (else a shipped map), bit 1
// the player's record of a save (else a map's object block). Whatever was read is written back and the
// world emptied.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "plib/db/db.h"
#include "support/object_world.h"
#include "support/proto_double.h"
#include "support/scratch.h"

using namespace drovane;

static test::ObjectWorld* world = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    world = new test::ObjectWorld();
    if (!world->open()) {
        std::fprintf(stderr, "object_block_fuzz: the world did not open\n");
        std::abort();
    }
    int item = art_id(OBJ_TYPE_ITEM, test::WORLD_ITEM_ROCK, 0, 0, 0);
    test::protos().add(0x1000002, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0));
    for (int type = 0; type <= 6; type++) {
        Proto* proto = test::protos().add(type + 1, item);
        proto->item.data.type = type;
        proto->item.data.weapon.ammoCapacity = 10;
        proto->item.data.misc.charges = 5;
    }
    for (int subtype = 0; subtype <= 5; subtype++) {
        test::protos().add(0x2000001 + subtype, art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0))->scenery.data.type = subtype;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    map_data.flags = (data[0] & 1) != 0 ? MAP_SAVED_COPY : 0;
    test::write_file(world->master.dir.join("patch/block.dat"), std::vector<uint8_t>(data + 1, data + size));
    DB_FILE* in = db_fopen("block.dat", "rb");
    if (in == nullptr) {
        return 0;
    }
    if ((data[0] & 2) != 0) {
        obj_load_dude(in);
    } else {
        obj_load(in);
    }
    db_fclose(in);
    // Objects that were read whole must write out again.
    DB_FILE* out = db_fopen("out.dat", "wb");
    if (out != nullptr) {
        obj_save(out);
        db_fclose(out);
    }
    obj_remove_all();
    return 0;
}
