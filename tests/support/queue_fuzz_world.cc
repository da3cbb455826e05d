// The timed events' fuzz world.
#include "support/queue_fuzz_world.h"

#include "game/rules/item.h"
#include "game/world/art.h"
#include "game/world/proto.h"
#include "support/fuzz_scratch.h"
#include "support/proto_double.h"

namespace drovane::test {

namespace {

// The pids also say what each object is: make() hands them to pid_type(), and only the guard's is
// checked as a critter.
constexpr int GUARD_PID = 0x1000002;
constexpr int BAG_PID = 0x0000001;
constexpr int CHARGE_PID = 0x0000002;
constexpr int DEVICE_PID = 0x0000003;
constexpr int FLARE_PID = 0x0000004;

// Picks the critter or the item picture from the pid's type, then replaces the identifier the new
// object has with the fixed one events refer to. A failed creation traps at once, so callers never
// get a null object.
Object* make(int pid, int id)
{
    int fid = pid_type(pid) == OBJ_TYPE_CRITTER ? art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0)
                                                : art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
    Object* object = nullptr;
    if (obj_new(&object, fid, pid) != 0)
        __builtin_trap();
    object->id = id;
    return object;
}

void place(Object* object, int tile, int elevation)
{
    if (obj_move_to_tile(object, tile, elevation, nullptr) != 0)
        __builtin_trap();
}

// The item is disconnected before it is added to the holder. The || runs the two calls in that
// order and skips the second if the first fails; either failure traps.
void carry(Object* holder, Object* item)
{
    if (obj_disconnect(item, nullptr) != 0 || item_add_force(holder, item, 1) != 0)
        __builtin_trap();
}

// Prototypes are registered before any object is made from them, and a holder is made before what
// it carries: guard, then bag, then charge.
std::map<int, Object*> build()
{
    fuzz_object_world();
    int item = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
    protos().add(GUARD_PID, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0));
    protos().add(BAG_PID, item)->item.data.type = ITEM_TYPE_CONTAINER;
    for (int pid : {CHARGE_PID, DEVICE_PID, FLARE_PID})
        protos().add(pid, item)->item.data.type = ITEM_TYPE_MISC;

    std::map<int, Object*> world;
    obj_dude->id = QUEUE_WORLD_PLAYER;
    place(obj_dude, 20100, 0);
    world[QUEUE_WORLD_PLAYER] = obj_dude;
    // The egg follows the player onto the grid, an object there like any other.
    obj_egg->id = QUEUE_WORLD_EGG;
    world[QUEUE_WORLD_EGG] = obj_egg;
    Object* guard = make(GUARD_PID, QUEUE_WORLD_GUARD);
    place(guard, 20102, 0);
    world[QUEUE_WORLD_GUARD] = guard;
    Object* flare = make(FLARE_PID, QUEUE_WORLD_FLARE);
    place(flare, 20104, 1);
    world[QUEUE_WORLD_FLARE] = flare;
    Object* device = make(DEVICE_PID, QUEUE_WORLD_DEVICE);
    carry(obj_dude, device);
    world[QUEUE_WORLD_DEVICE] = device;
    Object* bag = make(BAG_PID, QUEUE_WORLD_BAG);
    carry(guard, bag);
    world[QUEUE_WORLD_BAG] = bag;
    Object* charge = make(CHARGE_PID, QUEUE_WORLD_CHARGE);
    carry(bag, charge);
    world[QUEUE_WORLD_CHARGE] = charge;
    return world;
}

} // namespace

// The static local runs build() once, on the first call; later calls return the same map. The map
// holds plain pointers and does not own the objects.
const std::map<int, Object*>& queue_fuzz_world()
{
    // Never destroyed, like the object world it stands in.
    static const std::map<int, Object*>* world = new std::map<int, Object*>(build());
    return *world;
}

} // namespace drovane::test
