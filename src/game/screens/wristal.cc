// The wrist computer.
#include "game/screens/wristal.h"

namespace drovane {

// pending: the wrist computer's pages.
int wristal(int /*page*/)
{
    return 0;
}

} // namespace drovane
