// Traits (still to come).
#include "game/rules/trait.h"

namespace drovane {

// pending: both chosen traits become -1.
void trait_reset()
{
}

} // namespace drovane
