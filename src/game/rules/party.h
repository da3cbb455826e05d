// Party members: the critters that follow the player between maps.
#pragma once

namespace drovane {

struct Object;

// 0, or -1 when the party is full or the object already in it.
int partyMemberAdd(Object* object);
// 0, or -1 when the object is not a member.
int partyMemberRemove(Object* object);

// Map changes: members leave with the map and come back on the next one.
int partyMemberPrepLoad();
int partyMemberRecoverLoad();
int partyMemberPrepItemSaveAll();
// Places the members beside the player after a move or elevation change.
int partyMemberSyncPosition();

// Removes every member but the player.
void partyMemberClear();

// True for the player and the critters that follow the player.
bool isPartyMember(Object* object);
// The member with the prototype, null for none.
Object* partyMemberFindObjFromPid(int pid);
// The party's entries, the player included.
int getPartyMemberCount();

// Test seam until the party lands: answers partyMemberAdd in place of its pending body; null restores it.
using PartyMemberAddFunc = int (*)(Object* object);
void party_set_member_add_hook(PartyMemberAddFunc func);

} // namespace drovane
