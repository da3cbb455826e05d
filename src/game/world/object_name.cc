// An object's display name and description, from the module that owns its art type.
// Up the layers: names and descriptions of items and critters are the rules'.
#include "game/world/art.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/world/object.h"
#include "game/world/proto.h"

namespace drovane {

char* object_name(Object* object)
{
    if (object == nullptr) {
        return proto_name(-1);
    }
    switch (fid_type(object->fid)) {
    case OBJ_TYPE_ITEM:
        return item_name(object);
    case OBJ_TYPE_CRITTER:
        return critter_name(object);
    default:
        return proto_name(object->pid);
    }
}

char* object_description(Object* object)
{
    if (object == nullptr) {
        return proto_description(-1);
    }
    if (fid_type(object->fid) == OBJ_TYPE_ITEM) {
        return item_description(object);
    }
    return proto_description(object->pid);
}

} // namespace drovane
