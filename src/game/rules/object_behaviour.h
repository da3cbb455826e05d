// What object instances do when critters look at, examine, use, pick up, drop or destroy them, and the
// scripts they are bound to.
#pragma once

namespace drovane {

struct Object;

// Prototype identifiers with a behaviour of their own (money and the lit flare are the item rules').
constexpr int PID_FIRST_AID_KIT = 47;
constexpr int PID_DOCTOR_KIT = 91;
constexpr int PID_FLARE = 79;
constexpr int PID_EXPLOSIVE_A = 51;
constexpr int PID_EXPLOSIVE_B = 85;
constexpr int PID_ARMED_EXPLOSIVE_A = 206;
constexpr int PID_ARMED_EXPLOSIVE_B = 209;

// Where look-at and examination texts go (the message display, or a caller's own).
using ObjectPrintFunc = void (*)(const char* text);

// Prints the looker's view of the object; always -1.
int obj_look_at(Object* looker, Object* object);
int obj_look_at_func(Object* looker, Object* object, ObjectPrintFunc print);
// Prints the description and, for the player, the details of weapons and critters; 0, -1 when refused.
int obj_examine(Object* examiner, Object* object);
int obj_examine_func(Object* examiner, Object* object, ObjectPrintFunc print);

// A critter uses scenery (doors open and close); 0 or -1.
int obj_use(Object* user, Object* object);
// The item's own use from the inventory: 0, 1 when it is used up (the caller removes it), or -1.
int protinst_use_item(Object* user, Object* item);
// The same from the interface bar, removing a used-up item itself; 0 or -1.
int obj_use_item(Object* user, Object* item);
// Use of an item on a target from the inventory: 0, 1 when used up (the caller removes it), or -1.
int protinst_use_item_on(Object* user, Object* target, Object* item);
// The same for scripts, removing a used-up item itself; 0 or -1.
int obj_use_item_on(Object* user, Object* target, Object* item);
// What an item does to a target when no script decides: drugs are given, flares lit.
int protinst_default_use_item(Object* user, Object* target, Object* item);
// A critter uses a skill on an object; 0 or -1.
int obj_use_skill_on(Object* user, Object* target, int skill);

// The critter takes the item off the map into its inventory; 0, -1 when the script record is lost.
int obj_pickup(Object* critter, Object* item);
// One unit of the item leaves the critter's inventory, with the art of a hand or armour that leaves; the
// result of item_remove_mult.
int obj_remove_from_inven(Object* critter, Object* item);
// The item leaves the critter's inventory onto the tile of its outermost holder; 0, or -1 for a null
// item, a lost script record or an item the inventory does not give up.
int obj_drop(Object* critter, Object* item);
// Ends an object's life: an item leaves whatever inventory holds it, its events go, it is erased. 0, -1
// for null or an item its holder does not give up.
int obj_destroy(Object* object);
// The acting critter's cost of using scenery in combat (a sequence step); 0 or -1.
int check_scenery_ap_cost(Object* user, Object* object);
// Puts the object on the tile, or near it where the player can reach it; 0, -1 for tile -1.
int obj_attempt_placement(Object* object, int tile, int elevation, int radius);

// The object's script identifier; 0, or -1 when it has none.
int obj_sid(Object* object, int* sid);
// Creates the script that the object's prototype names; 0 with *sid set, or -1.
int obj_new_sid(Object* object, int* sid);
// Gives the object a new script of that type and list line, and a new object identifier; 0 or -1.
int obj_new_sid_inst(Object* object, int type, int index);
// Offers the object's script its use procedure with the player as the user; 0, or -1 without a script.
int obj_use_radio(Object* object);

} // namespace drovane
