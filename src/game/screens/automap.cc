// The automap; pending until it lands.
#include "game/screens/automap.h"

#include "plib/db/db.h"

namespace drovane {

// pending: clears the flags and creates the database empty; until entries are written nothing is created.
int automap_init()
{
    return 0;
}

// pending: clears the flags and creates the database empty.
int automap_reset()
{
    return 0;
}

// pending: deletes the database, which nothing creates yet.
int automap_exit()
{
    return 0;
}

// pending: writes the seen walls and scenery of the current map to the automap database.
int automap_wrx_save()
{
    return 0;
}

// pending: looks the map up in the default automap table.
bool YesWriteIndex(int map, int elevation)
{
    return map >= 0 && map < 66 && elevation >= 0 && elevation <= 2;
}

// pending: the flags; none are kept yet, so a save holds 0 and a load reads its value and drops it.
int automap_save(DB_FILE* stream)
{
    return db_fwriteInt(stream, 0);
}

// pending: reads the flags that automap_save wrote.
int automap_load(DB_FILE* stream)
{
    int flags;
    return db_freadInt(stream, &flags);
}

// pending: runs the automap screen until it is closed.
int automap(bool /*is_in_game*/, bool /*is_using_scanner*/)
{
    return 0;
}

} // namespace drovane
