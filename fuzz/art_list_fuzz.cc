// Art lists: the bytes become the critter list and the heads list of an otherwise fixed art tree;
// start-up either fails or gives names that stay inside the art tree for every FID asked.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/world/art.h"
#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"
#include "support/scratch.h"

using namespace drovane;

static test::ScratchDir* dir = nullptr;

// A ".." component would climb out of the art tree; dots inside a file name are harmless.
static bool has_parent_component(const char* name)
{
    std::string path(name);
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dir = new test::ScratchDir();
    const char* names[11] = { "items", "critters", "scenery", "walls", "tiles", "misc", "intrface", "inven", "heads",
        "backgrnd", "devivaru" };
    for (const char* name : names)
        test::write_file(dir->join(std::string("art/") + name + "/" + name + ".lst"), std::string("a.frm\n"));
    critter_db_handle = db_init(nullptr, nullptr, dir->path().c_str(), 0);
    config_init(&game_config);
    config_set_value(&game_config, "system", "art_cache_size", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    test::write_file(dir->join("art/critters/critters.lst"), bytes);
    test::write_file(dir->join("art/heads/heads.lst"), bytes);

    char* names = nullptr;
    int count = 0;
    if (art_read_lst("art\\critters\\critters.lst", &names, &count) == 0) {
        for (int i = 0; i < count; i++) {
            if (std::strlen(names + i * ART_NAME_SLOT) > 12)
                __builtin_trap();
        }
        mem_free(names);
    }

    if (art_init() != 0)
        return 0;
    for (int type : { OBJ_TYPE_CRITTER, OBJ_TYPE_HEAD }) {
        for (int index = 0; index < art_total(type) && index < 64; index++) {
            for (int anim = 0; anim < 80; anim++) {
                int fid = art_id(type, index, anim, anim % 12, 0) | ((anim % 8) << 28);
                char* name = art_get_name(fid);
                if (name != nullptr && (has_parent_component(name) || std::strchr(name, '/') != nullptr
                                           || std::strchr(name, ':') != nullptr || std::strncmp(name, "art\\", 4) != 0))
                    __builtin_trap();
                int alias = art_alias_fid(fid);
                if (alias != -1 && fid_index(alias) >= art_total(OBJ_TYPE_CRITTER))
                    __builtin_trap();
                art_head_fidgets(fid);
            }
        }
    }
    art_exit();
    return 0;
}
