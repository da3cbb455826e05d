// The prototype fuzz targets' shared world.
#include "support/proto_fuzz_world.h"

#include <string>

#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/world/proto.h"
#include "plib/db/db.h"
#include "support/fuzz_scratch.h"

namespace drovane::test {

const char* const PROTO_FOLDERS[6] = { "items", "critters", "scenery", "walls", "tiles", "misc" };

// The order matters: the files are written first, then the database is opened on the folder and
// the language set, because proto_init() reads the lists and messages through both.
const ScratchDir& proto_fuzz_world_open()
{
    const ScratchDir& dir = fuzz_dir();
    for (const char* folder : PROTO_FOLDERS)
        write_file(dir.join(std::string("proto/") + folder + "/" + folder + ".lst"), std::string("in.pro\n"));
    write_file(dir.join("text/english/game/proto.msg"), std::string("{10}{}{none}\n"));
    // File names take the folder's first four letters, so "scenery" gives "pro_scen.msg".
    for (const char* folder : PROTO_FOLDERS)
        write_file(dir.join(std::string("text/english/game/pro_") + std::string(folder).substr(0, 4) + ".msg"),
            std::string("{100}{}{name}\n{101}{}{description}\n"));
    db_init(nullptr, nullptr, dir.path().c_str(), 0);
    config_init(&game_config);
    // Must match the "text/english" folder written above.
    config_set_string(&game_config, "system", "language", "english");
    proto_init();
    return dir;
}

} // namespace drovane::test
