// Party members: the critters that follow the player between maps.
#include "game/party.h"

namespace drovane {

// Weak until the party module lands, so tests can stand in for it.
// pending: records the member with its script and marks it temporary and not removable.
__attribute__((weak)) int partyMemberAdd(Object* /*object*/)
{
    return 0;
}

} // namespace drovane
