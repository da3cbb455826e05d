// Mouse cursor manager.
#include "int/mousemgr.h"

namespace drovane {

void initMousemgr()
{
    // pending: sets the mouse sensitivity to 1.0.
}

void mousemgrSetNameMangler(MousemgrNameMangler)
{
    // pending: installs the mangler for cursor file names.
}

void mousemgrUpdate()
{
    // pending: one step of an animated cursor when due.
}

void mousemgrClose()
{
    // pending: restores the default cursor and empties the cursor cache.
}

} // namespace drovane
