// Party members: the critters that follow the player between maps.
#pragma once

namespace drovane {

struct Object;

// 0, or -1 when the party is full or the object already in it.
int partyMemberAdd(Object* object);

} // namespace drovane
