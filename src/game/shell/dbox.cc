// Modal message boxes over any screen.
#include "game/shell/dbox.h"

namespace drovane {

// pending: the box window of "DBOX.MSG" with its buttons and modal loop; none can be shown yet.
int dialog_out(const char* /*title*/, const char** /*body*/, int /*bodyLength*/, int /*x*/, int /*y*/,
               int /*titleColor*/, const char* /*a8*/, int /*bodyColor*/, int /*flags*/)
{
    return -1;
}

} // namespace drovane
