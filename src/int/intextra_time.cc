// Game opcodes: game time and timers.
#include "int/intextra_local.h"

namespace drovane {

// pending: registers this family's handlers with interpretAddFunc; until then its opcodes run the pending handler.
void intExtraRegisterTime()
{
}

} // namespace drovane
