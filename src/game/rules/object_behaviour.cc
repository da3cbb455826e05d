// What object instances do: their scripts, use, pick-up, examining.
#include "game/rules/object_behaviour.h"

#include "game/scripts/scripts.h"
#include "game/world/object.h"
#include "game/world/proto.h"

namespace drovane {

namespace {

// The script field of a prototype: type byte and script list line; -1 for none.
int proto_script(int pid)
{
    Proto* proto;
    if (proto_ptr(pid, &proto) == -1) {
        return -1;
    }
    switch (pid >> 24) {
    case 0:
        return proto->item.sid;
    case 1:
        return proto->critter.sid;
    case 2:
        return proto->scenery.sid;
    case 3:
        return proto->wall.sid;
    case 5:
        return -1;
    }
    return -1;
}

} // namespace

int obj_new_sid(Object* object, int* sid)
{
    if (sid == nullptr) {
        return -1;
    }
    *sid = -1;
    if (object == nullptr) {
        return -1;
    }
    int field = proto_script(object->pid);
    if (field == -1) {
        return -1;
    }
    int type = static_cast<int>(static_cast<unsigned>(field) >> 24);
    if (scr_new(sid, type) == -1) {
        *sid = -1;
        return -1;
    }
    Script* script;
    if (scr_ptr(*sid, &script) == -1) {
        return -1;
    }
    script->owner = object;
    script->index = field & 0xFFFFFF;
    if (object->id == -1) {
        object->id = new_obj_id();
    }
    script->owner_id = object->id;
    if (type == SCRIPT_TYPE_SPATIAL) {
        script->built_tile = builtTileCreate(object->tile, object->elevation);
        script->radius = 3;
    }
    scr_find_str_run_info(script->index, &script->run_info_flags, *sid);
    return 0;
}

} // namespace drovane
