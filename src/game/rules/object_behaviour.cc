// What object instances do: their scripts, use, pick-up, dropping and destroying.
#include "game/rules/object_behaviour.h"

#include "game/base/message.h"
#include "game/rules/combat.h"
#include "game/rules/item.h"
#include "game/scripts/scripts.h"
#include "game/shell/display.h"
#include "game/shell/intface.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/world/tile_refresh.h"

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

int obj_sid(Object* object, int* sid)
{
    if (sid == nullptr)
        return -1;
    *sid = object != nullptr ? object->sid : -1;
    return *sid == -1 ? -1 : 0;
}

int obj_remove_from_inven(Object* critter, Object* item)
{
    if (critter == nullptr || item == nullptr)
        return -1;
    Rect rect;
    bool armour = false;
    bool right = (item->flags & OBJECT_IN_RIGHT_HAND) != 0;
    bool left = (item->flags & OBJECT_IN_LEFT_HAND) != 0;
    bool active_right = critter == obj_dude && intface_is_item_right_hand() == 1;
    if (fid_type(critter->fid) == OBJ_TYPE_CRITTER
        && ((right && (critter != obj_dude || active_right)) || (left && critter == obj_dude && !active_right))) {
        // The hand that shows the weapon lets it go.
        int fid = art_id(OBJ_TYPE_CRITTER, fid_index(critter->fid), fid_anim_code(critter->fid), 0,
            critter->rotation + 1);
        obj_change_fid(critter, fid, &rect);
    } else if (critter == obj_dude && (item->flags & OBJECT_WORN) != 0) {
        armour = true;
        Proto* proto;
        int index = proto_ptr(PROTO_PLAYER_PID, &proto) == -1 ? 1 : fid_index(proto->critter.fid);
        int fid = art_id(OBJ_TYPE_CRITTER, index, fid_anim_code(critter->fid), fid_weapon_code(critter->fid),
            critter->rotation + 1);
        obj_change_fid(critter, fid, &rect);
    }
    int result = item_remove_mult(critter, item, 1);
    if (critter->tile != -1) {
        obj_bound(critter, &rect);
        tile_refresh_rect(&rect, critter->elevation);
    }
    if (critter == obj_dude && !armour)
        intface_update_items(false);
    return result;
}

int obj_destroy(Object* object)
{
    if (object == nullptr)
        return -1;
    Object* owner = object->owner;
    if (owner != nullptr) {
        // An item still listed in its holder's inventory must never be freed.
        if (obj_remove_from_inven(owner, object) == -1)
            return -1;
        queue_remove(object);
        Rect rect;
        obj_erase_object(object, &rect);
        return 0;
    }
    queue_remove(object);
    int elevation = object->elevation;
    Rect rect;
    if (obj_erase_object(object, &rect) == 0)
        tile_refresh_rect(&rect, elevation);
    return 0;
}

int check_scenery_ap_cost(Object* user, Object* /*object*/)
{
    if ((combat_state & 1) == 0 || user == nullptr)
        return 0;
    if (user->data.critter.combat.ap <= 2) {
        if (user == obj_dude) {
            MessageListItem item;
            item.num = 700;
            if (message_search(&proto_main_msg_file, &item))
                display_print(item.text);
        }
        return -1;
    }
    user->data.critter.combat.ap -= 3;
    if (user == obj_dude)
        intface_update_move_points(obj_dude->data.critter.combat.ap);
    return 0;
}

// pending: offers "use_p_proc", opens doors and prints the use message.
int obj_use(Object* /*user*/, Object* /*object*/)
{
    return -1;
}

// pending: healing kits, the item's and the target's "use_obj_on_p_proc", then the default use.
int obj_use_item_on(Object* /*user*/, Object* /*target*/, Object* /*item*/)
{
    return -1;
}

// pending: offers "use_skill_on_p_proc", then uses the skill.
int obj_use_skill_on(Object* /*user*/, Object* /*target*/, int /*skill*/)
{
    return -1;
}

// pending: offers "pickup_p_proc" and moves the item from the map into the critter's inventory.
int obj_pickup(Object* /*critter*/, Object* /*item*/)
{
    return -1;
}

// pending: offers "drop_p_proc" and places the item on the critter's outermost holder's tile.
int obj_drop(Object* /*critter*/, Object* item)
{
    return item == nullptr ? -1 : 0;
}

// pending: searches rings around the tile for a free hex the player can reach.
int obj_attempt_placement(Object* object, int tile, int elevation, int /*radius*/)
{
    if (tile == -1) {
        return -1;
    }
    object->flags &= ~OBJECT_HIDDEN;
    obj_move_to_tile(object, tile, elevation, nullptr);
    return 0;
}

} // namespace drovane
