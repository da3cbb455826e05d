// Party members: the critters that follow the player between maps.
#include "game/party.h"

#include "game/object.h"

namespace drovane {

// Weak until the party module lands, so tests can stand in for it.
// pending: records the member with its script and marks it temporary and not removable.
__attribute__((weak)) int partyMemberAdd(Object* /*object*/)
{
    return 0;
}

// pending: takes the members and their scripts off the map being left.
__attribute__((weak)) int partyMemberPrepLoad()
{
    return 0;
}

// pending: puts the members and their scripts on the new map.
__attribute__((weak)) int partyMemberRecoverLoad()
{
    return 0;
}

// pending: gives carried items identifiers that survive the map change.
__attribute__((weak)) int partyMemberPrepItemSaveAll()
{
    return 0;
}

// pending: moves the members next to the player.
__attribute__((weak)) int partyMemberSyncPosition()
{
    return 0;
}

// pending: looks the object up in the party list.
__attribute__((weak)) bool isPartyMember(Object* object)
{
    return object != nullptr && object->pid == 0x1000000;
}

} // namespace drovane
