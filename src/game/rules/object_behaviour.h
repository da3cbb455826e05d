// What object instances do: their scripts, use, pick-up, dropping and destroying.
#pragma once

namespace drovane {

struct Object;

// Creates the script that the object's prototype names; 0 with *sid set, or -1.
int obj_new_sid(Object* object, int* sid);
// The object's script identifier; 0, or -1 when it has none.
int obj_sid(Object* object, int* sid);
// One unit of the item leaves the critter's inventory, with the art of a hand or armour that leaves; the
// result of item_remove_mult.
int obj_remove_from_inven(Object* critter, Object* item);
// Ends an object's life: an item leaves whatever inventory holds it, its events go, it is erased. 0, -1
// for null or an item its holder does not give up.
int obj_destroy(Object* object);
// The acting critter's cost of using scenery in combat (a sequence step); 0 or -1.
int check_scenery_ap_cost(Object* user, Object* object);

// Ends of walk-up sequences (Object* arguments): 0 lets the sequence go on, -1 ends it.
int obj_use(Object* user, Object* object);
int obj_use_item_on(Object* user, Object* target, Object* item);
int obj_use_skill_on(Object* user, Object* target, int skill);
int obj_pickup(Object* critter, Object* item);
// Drops an item of the critter's inventory on the critter's tile; 0, -1 for a null item.
int obj_drop(Object* critter, Object* item);
// Places the object on the tile or the nearest free hex reachable by the player within the radius; 0, -1 for
// tile -1.
int obj_attempt_placement(Object* object, int tile, int elevation, int radius);

} // namespace drovane
