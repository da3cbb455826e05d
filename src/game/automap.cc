// The automap; weak until it lands.
#include "game/automap.h"

namespace drovane {

// pending: writes the seen walls and scenery of the current map to the automap database.
__attribute__((weak)) int automap_wrx_save()
{
    return 0;
}

// pending: looks the map up in the default automap table.
__attribute__((weak)) bool YesWriteIndex(int map, int elevation)
{
    return map >= 0 && map < 66 && elevation >= 0 && elevation <= 2;
}

} // namespace drovane
