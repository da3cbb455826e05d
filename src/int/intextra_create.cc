// Game opcodes: object creation, removal, placement, visibility and light.
#include "int/intextra_local.h"

namespace drovane {

// pending: registers this family's handlers with interpretAddFunc; until then its opcodes run the pending handler.
void intExtraRegisterCreate()
{
}

} // namespace drovane
