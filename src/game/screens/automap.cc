// The automap screen and its saved flags.
#include "game/screens/automap.h"

#include "game/base/config.h"
#include "game/base/game_config.h"
#include "plib/db/db.h"

namespace drovane {

namespace {

int autoflags = 0;

} // namespace

int automap_init()
{
    autoflags = 0;
    char* patches = nullptr;
    if (!config_get_string(&game_config, "system", "master_patches", &patches)) {
        patches = nullptr;
    }
    // A game without its automap database still runs: the failures are logged and recording is skipped.
    if (automap_db_set_path(patches)) {
        am_wrx_init();
    }
    return 0;
}

int automap_reset()
{
    autoflags = 0;
    am_wrx_init();
    return 0;
}

int automap_exit()
{
    return automap_db_remove();
}

int automap_save(DB_FILE* stream)
{
    return db_fwriteInt(stream, autoflags) == -1 ? -1 : 0;
}

int automap_load(DB_FILE* stream)
{
    int flags = 0;
    if (db_freadInt(stream, &flags) == -1) {
        return -1;
    }
    autoflags = flags;
    return 0;
}

int automap_flags()
{
    return autoflags;
}

// pending: runs the automap screen until it is closed.
int automap(bool /*is_in_game*/, bool /*is_using_scanner*/)
{
    return 0;
}

} // namespace drovane
