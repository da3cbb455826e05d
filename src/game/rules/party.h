// Party members: the critters that follow the player between maps.
#pragma once

#include "game/world/object.h"

namespace drovane {

struct DB_FILE;
struct Object;
struct Script;

constexpr int PARTY_MEMBER_CAPACITY = 20;

// A member, or a carried item with a script: the object (by handle, which names nothing once the object is
// destroyed, whatever takes its memory), and while a map changes its script record and local variables
// (owned copies, null otherwise). The party list does not use the link.
struct PartyMember {
    ObjectHandle object;
    Script* script;
    int* vars;
    PartyMember* next;
};

// Entry 0 is the player; entries below partyMemberCount are in use. Written by this module only.
extern PartyMember partyMemberList[PARTY_MEMBER_CAPACITY];
extern int partyMemberCount;
// Serial of the next script identifier given to a carried item's script after a map change. A game starts it
// at the first value; it never passes the last, the largest serial an item script's identifier holds, and
// starts again at the first past it.
extern int partyMemberItemCount;
constexpr int PARTY_ITEM_COUNT_FIRST = 20000;
constexpr int PARTY_ITEM_COUNT_LAST = 0xFFFFFF;

// 0 (also when it or a critter of its prototype is a member), -1 when the list is full or the party is
// prepared for a save or a map change.
int partyMemberAdd(Object* object);
// 0, or -1 for null, a critter that is not a member (the player is never one) or a prepared party.
int partyMemberRemove(Object* object);
// Before a member or carried item is destroyed: its entry goes, with what it held while the map changed.
void partyMemberForget(Object* object);

// Saving: the members go into the map with their scripts between the two calls. 0.
int partyMemberPrepSave();
int partyMemberUnPrepSave();
// The party block of the saved game; 0, or -1 on a read or write error, a count the list cannot hold, or
// an identifier no object on the map has.
int partyMemberSave(DB_FILE* stream);
int partyMemberLoad(DB_FILE* stream);

// Map changes: members leave with the map and come back on the next one. PrepLoad -1 when already
// prepared, RecoverLoad -1 when not.
int partyMemberPrepLoad();
int partyMemberRecoverLoad();
int partyMemberPrepItemSaveAll();
// Places the members beside the player after a move or elevation change.
int partyMemberSyncPosition();

// Removes every member but the player, and every script.
void partyMemberClear();
// Heals every critter of the party for a rest: 1, or 0 for fewer than 3 hours.
int partyMemberRestingHeal(int hours);
// The first member (the player included) of the prototype, or null.
Object* partyMemberFindObjFromPid(int pid);

// True for the player and the critters that follow the player.
bool isPartyMember(Object* object);
// The player and the members that are not hidden.
int getPartyMemberCount();
// Erases the copies of party critters that a map still holds beside the members themselves; 0.
int partyFixMultipleMembers();

// Test seam: answers partyMemberAdd in place of the rule; null restores it.
using PartyMemberAddFunc = int (*)(Object* object);
void party_set_member_add_hook(PartyMemberAddFunc func);

} // namespace drovane
