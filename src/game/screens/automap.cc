// The automap; pending until it lands.
#include "game/screens/automap.h"

namespace drovane {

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

// pending: the automap screen.
void automap(bool /*isInGame*/, bool /*isUsingScanner*/)
{
}

} // namespace drovane
