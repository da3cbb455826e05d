// Party members: the critters that follow the player between maps.
#include "game/rules/party.h"

#include "game/world/object.h"

namespace drovane {

static PartyMemberAddFunc member_add_hook = nullptr;

void party_set_member_add_hook(PartyMemberAddFunc func)
{
    member_add_hook = func;
}

// pending: records the member with its script and marks it temporary and not removable.
int partyMemberAdd(Object* object)
{
    if (member_add_hook != nullptr)
        return member_add_hook(object);
    return 0;
}

// pending: takes the object out of the party list with its script marks.
int partyMemberRemove(Object* /*object*/)
{
    return -1;
}

// pending: takes the members and their scripts off the map being left.
int partyMemberPrepLoad()
{
    return 0;
}

// pending: puts the members and their scripts on the new map.
int partyMemberRecoverLoad()
{
    return 0;
}

// pending: gives carried items identifiers that survive the map change.
int partyMemberPrepItemSaveAll()
{
    return 0;
}

// pending: moves the members next to the player.
int partyMemberSyncPosition()
{
    return 0;
}

// pending: empties the party list but for the player.
void partyMemberClear()
{
}

// pending: looks the object up in the party list.
bool isPartyMember(Object* object)
{
    return object != nullptr && object->pid == 0x1000000;
}

// pending: looks the prototype up in the party list.
Object* partyMemberFindObjFromPid(int pid)
{
    return obj_dude != nullptr && obj_dude->pid == pid ? obj_dude : nullptr;
}

// pending: counts the party list, whose first entry is the player.
int getPartyMemberCount()
{
    return 1;
}

} // namespace drovane
