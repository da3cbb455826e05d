// Game opcodes: maps, the world and the party.
#include "int/intextra_local.h"

namespace drovane {

// pending: registers this family's handlers with interpretAddFunc; until then its opcodes run the pending handler.
void intExtraRegisterMap()
{
}

} // namespace drovane
