// Object instance behaviour; weak until it lands.
#include "game/protinst.h"

namespace drovane {

// pending: clears the jammed flag of every locked door and container.
__attribute__((weak)) void obj_unjam_all_locks()
{
}


} // namespace drovane
