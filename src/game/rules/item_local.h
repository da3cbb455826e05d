// Records and helpers shared by the item rules' files.
#pragma once

#include "game/world/proto.h"

namespace drovane {

struct Object;

// The item's prototype record; null for null, a non-item or a missing prototype.
ItemProto* item_proto_of(Object* item);
// As item_proto_of, and null unless the prototype is of the item type.
ItemProto* item_proto_typed(Object* item, int item_type);
// The attack type (0 to 8) the hit mode selects from the weapon's extended flags.
int item_attack_type(const ItemProto* proto, int hit_mode);
// Shows message num of "item.msg" in the message display, formatted with a number and a name as the
// text asks for and cut at `limit` bytes.
void item_print(int num, int limit, int number, const char* name);
// The test seam's answer for attack costs, or null.
using ItemMpCostFunc = int (*)(Object* critter, int hit_mode, bool aimed);
ItemMpCostFunc item_mp_cost_hook();
// Redraws the object's area on its elevation.
void item_refresh_bounds(Object* object);

} // namespace drovane

namespace drovane {

// Clears the holder's translucency unless an active stealth device other than `except` stays in one of
// its hands.
void item_stealth_off(Object* holder, Object* except);

} // namespace drovane
