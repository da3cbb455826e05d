// Game opcodes: critter condition, death and combat.
#include "int/intextra_local.h"

namespace drovane {

// pending: registers this family's handlers with interpretAddFunc; until then its opcodes run the pending handler.
void intExtraRegisterCritter()
{
}

} // namespace drovane
