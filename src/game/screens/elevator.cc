// The elevator panel.
#include "game/screens/elevator.h"

namespace drovane {

// pending: the panel's screen loop over the kind's floors.
int elevator_select(int /*kind*/, int* /*map*/, int* /*elevation*/, int* /*tile*/)
{
    return -1;
}

} // namespace drovane
