// Game opcodes: object creation, removal, placement, visibility and light.
#include "int/intextra_args.h"
#include "int/intextra_local.h"

#include <algorithm>

#include "game/rules/combat.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/scripts/scripts.h"
#include "game/base/game_bar.h"
#include "game/base/game_saves.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/light.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/rect.h"

namespace drovane {

namespace {

// Where held objects go when they leave an inventory to be destroyed: off the view, on the first level.
constexpr int LIMBO_TILE = 1;
constexpr int LIMBO_ELEVATION = 0;

// The area the area opcodes have changed since the start; it only ever grows.
Rect area_refresh{0, 0, 0, 0};

bool tile_valid(int tile)
{
    return tile >= 0 && tile < OBJ_GRID_TILES;
}

bool elevation_valid(int elevation)
{
    return elevation >= 0 && elevation < OBJ_ELEVATIONS;
}

bool is_critter(Object* object)
{
    return pid_type(object->pid) == OBJ_TYPE_CRITTER;
}

void op_move_to(Program* program)
{
    OpArgs a = opArgs(program, 0x80B6);
    Object* who = a.obj(0);
    int tile = a.i(1);
    int elevation = a.i(2);
    if (who == nullptr) {
        dbg_error(program, "move_to");
        programStackPushInteger(program, -1);
        return;
    }
    int result;
    if (who == obj_dude) {
        bool limiting = tile_get_scroll_limiting();
        bool blocking = tile_get_scroll_blocking();
        if (limiting) {
            tile_disable_scroll_limiting();
        }
        if (blocking) {
            tile_disable_scroll_blocking();
        }
        Rect rect;
        result = obj_move_to_tile(who, tile, elevation, &rect);
        if (result == 0) {
            tile_set_center(who->tile, 1);
        }
        if (limiting) {
            tile_enable_scroll_limiting();
        }
        if (blocking) {
            tile_enable_scroll_blocking();
        }
    } else {
        Rect before;
        obj_bound(who, &before);
        if (who->elevation != elevation && is_critter(who)) {
            combat_delete_critter(who);
        }
        Rect after;
        result = obj_move_to_tile(who, tile, elevation, &after);
        if (result == 0) {
            rect_min_bound(&before, &after, &before);
            tile_refresh_rect(&before, map_elevation);
        }
    }
    programStackPushInteger(program, result);
}

void op_create_object_sid(Program* program)
{
    OpArgs a = opArgs(program, 0x80B7);
    int pid = a.i(0);
    int tile = a.i(1);
    int elevation = a.i(2);
    int scriptLine = a.i(3);
    if (game_saves_is_loading()) {
        debug_printf("\nError: attempt to Create critter in load/save-game: %s!", program->name);
        programStackPushPointer(program, nullptr);
        return;
    }
    if (tile == -1) {
        tile = 0;
    }
    // An object that could not be placed would stay in the world where nothing shows or finds it.
    if (!tile_valid(tile) || !elevation_valid(elevation)) {
        programStackPushPointer(program, nullptr);
        return;
    }
    Object* object = nullptr;
    Proto* proto;
    if (proto_ptr(pid, &proto) != -1 && proto != nullptr) {
        if (obj_new(&object, proto->header.fid, pid) == -1) {
            object = nullptr;
        } else {
            Rect rect;
            if (obj_move_to_tile(object, tile, elevation, &rect) == 0) {
                tile_refresh_rect(&rect, object->elevation);
            }
        }
    }
    // Script lines count from 1: anything below names no line, and the object stays without a script.
    if (scriptLine < 1 || object == nullptr) {
        programStackPushPointer(program, object);
        return;
    }
    int type;
    switch (pid_type(object->pid)) {
    case OBJ_TYPE_CRITTER:
        type = SCRIPT_TYPE_CRITTER;
        break;
    case OBJ_TYPE_ITEM:
    case OBJ_TYPE_SCENERY:
        type = SCRIPT_TYPE_ITEM;
        break;
    default:
        type = SCRIPT_TYPE_SYSTEM;
        break;
    }
    if (object->sid != -1) {
        scr_remove(object->sid);
        object->sid = -1;
    }
    int sid;
    Script* script;
    if (scr_new(&sid, type) != -1 && scr_ptr(sid, &script) != -1) {
        object->sid = sid;
        script->index = scriptLine - 1;
        object->id = new_obj_id();
        script->owner = obj_handle(object);
        script->owner_id = object->id;
        scr_find_str_run_info(scriptLine - 1, &script->run_info_flags, sid);
    }
    programStackPushPointer(program, object);
}

// The area opcodes: hide (off) or show the objects of a block of tiles on one elevation.
void switch_objects_in_area(Program* program, int opcode, bool off)
{
    OpArgs a = opArgs(program, opcode);
    int elevation = std::min(a.i(0), a.i(1));
    int high = a.i(3);
    int low = std::min(a.i(2), high);
    int rows = high / 200 - low / 200;
    for (Object* object = obj_find_first_at(elevation); object != nullptr; object = obj_find_next_at()) {
        bool hidden = (object->flags & OBJECT_HIDDEN) != 0;
        if (hidden == off) {
            continue;
        }
        int tile = object->tile;
        if (tile < low || tile > high || (static_cast<long long>(tile) - low) / 200 > rows) {
            continue;
        }
        Rect bound;
        obj_bound(object, &bound);
        obj_change_flags(object, off ? OBJECT_HIDDEN : 0u, off ? 0u : OBJECT_HIDDEN, &bound);
        rect_min_bound(&area_refresh, &bound, &area_refresh);
    }
    // One pass and one redraw: the area is done when every object of it was looked at once.
    tile_refresh_rect(&area_refresh, elevation);
}

void op_turn_off_objs_in_area(Program* program)
{
    switch_objects_in_area(program, 0x80E1, true);
}

void op_turn_on_objs_in_area(Program* program)
{
    switch_objects_in_area(program, 0x80E2, false);
}

void op_set_obj_visibility(Program* program)
{
    OpArgs a = opArgs(program, 0x80E3);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "set_obj_visibility");
        return;
    }
    if (game_saves_is_loading()) {
        debug_printf("Error: attempt to set_obj_visibility in load/save-game: %s!", program->name);
        return;
    }
    unsigned flags = OBJECT_HIDDEN | (is_critter(who) ? OBJECT_NO_BLOCK : 0u);
    Rect rect;
    if (a.i(1) != 0) {
        if ((who->flags & OBJECT_HIDDEN) != 0) {
            return;
        }
        obj_bound(who, &rect);
        obj_change_flags(who, flags, 0, &rect);
    } else {
        if ((who->flags & OBJECT_HIDDEN) == 0) {
            return;
        }
        // The rectangle does not depend on the flags: taken first, it gathers the lights spread again.
        obj_bound(who, &rect);
        obj_change_flags(who, 0, flags, &rect);
    }
    tile_refresh_rect(&rect, who->elevation);
}

// The ambient light of a level: the scale jumps at 50, from the dusk values to the day values.
int ambient_for_level(int level)
{
    if (level == 50) {
        return 0xA000;
    }
    int v = static_cast<int>(static_cast<long long>(level) * 0x6000 / 100);
    return level > 50 ? v + 0xA000 : v + 0x4000;
}

void op_set_light_level(Program* program)
{
    OpArgs a = opArgs(program, 0x80E9);
    long long level = ambient_for_level(a.i(0));
    // The ambient setter clamps it to its range.
    light_set_ambient(static_cast<int>(std::clamp<long long>(level, 0, LIGHT_AMBIENT_MAX)), true);
}

// The object leaves its holder and goes to the world's limbo tile; false when the holder keeps it.
bool take_from_holder(Object* holder, Object* who, int quantity)
{
    if (quantity <= 0 || item_remove_mult(holder, who, quantity) == -1) {
        return false;
    }
    if (holder == obj_dude) {
        game_bar_update_items(true);
    }
    obj_connect(who, LIMBO_TILE, LIMBO_ELEVATION, nullptr);
    return true;
}

// Ends an object taken out of an inventory (or hides it, when the running script belongs to it).
void end_detached(Program* program, Object* who, Object* self)
{
    if (who != self) {
        if (register_clear_found(who) != nullptr) {
            obj_erase_object(who, nullptr);
        }
        opGuardEnd(program);
        return;
    }
    who->sid = -1;
    obj_change_flags(who, OBJECT_HIDDEN | OBJECT_TEMPORARY, 0, nullptr);
    opGuardEnd(program);
    opHalt(program);
}

// Ends an object lying on the map; the program halts when it was its own.
void end_on_map(Program* program, Object* who, Object* self)
{
    bool own = who == self;
    Rect rect;
    if (register_clear_found(who) != nullptr && obj_erase_object(who, &rect) == 0) {
        tile_refresh_rect(&rect, map_elevation);
    }
    opGuardEnd(program);
    if (own) {
        opHalt(program);
    }
}

void op_destroy_object(Program* program)
{
    opGuardBegin(program);
    OpArgs a = opArgs(program, 0x80F4);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "destroy_object");
        opGuardEnd(program);
        return;
    }
    if (is_critter(who)) {
        if (game_saves_is_loading()) {
            debug_printf("\nError: attempt to destroy critter in load/save-game: %s!", program->name);
            opGuardEnd(program);
            return;
        }
        combat_delete_critter(who);
    }
    Object* self = opSelf(program);
    Object* holder = obj_top_environment(who);
    if (holder != nullptr) {
        // An object its holder does not give up stays where it is: erasing it would leave the inventory
        // naming freed memory.
        if (!take_from_holder(holder, who, item_count(holder, who))) {
            opGuardEnd(program);
            return;
        }
        end_detached(program, who, self);
        return;
    }
    end_on_map(program, who, self);
}

void op_critter_attempt_placement(Program* program)
{
    OpArgs a = opArgs(program, 0x80FF);
    Object* who = a.obj(0);
    int tile = a.i(1);
    int elevation = a.i(2);
    if (who == nullptr) {
        dbg_error(program, "critter_attempt_placement");
        programStackPushInteger(program, -1);
        return;
    }
    if (!elevation_valid(elevation) || (tile != -1 && !tile_valid(tile))) {
        programStackPushInteger(program, -1);
        return;
    }
    if (elevation != who->elevation && is_critter(who)) {
        combat_delete_critter(who);
    }
    obj_move_to_tile(who, 0, elevation, nullptr);
    programStackPushInteger(program, obj_attempt_placement(who, tile, elevation, 1));
}

void op_obj_set_light_level(Program* program)
{
    OpArgs a = opArgs(program, 0x8107);
    Object* who = a.obj(0);
    int intensity = a.i(1);
    int distance = a.i(2);
    if (who == nullptr) {
        dbg_error(program, "obj_set_light_level");
        return;
    }
    int value = intensity == 0 ? 0 : static_cast<int>(static_cast<long long>(intensity) * 65636 / 100);
    Rect rect;
    if (obj_set_light(who, distance, value, &rect) != -1) {
        tile_refresh_rect(&rect, who->elevation);
    }
}

void op_explosion(Program* program)
{
    OpArgs a = opArgs(program, 0x811A);
    int tile = a.i(0);
    int elevation = a.i(1);
    int damage = a.i(2);
    // Beyond -1, a place off the grid is as bad a place as none.
    if (!tile_valid(tile) || !elevation_valid(elevation)) {
        debug_printf("\nError: explosion: bad tile_num!");
        return;
    }
    scripts_request_explosion(tile, elevation, damage != 0 ? 1 : 0, damage);
}

void op_destroy_mult_objs(Program* program)
{
    opGuardBegin(program);
    OpArgs a = opArgs(program, 0x8144);
    Object* item = a.obj(0);
    int count = a.i(1);
    if (item == nullptr) {
        dbg_error(program, "destroy_mult_objs");
        opGuardEnd(program);
        programStackPushInteger(program, 0);
        return;
    }
    if (is_critter(item)) {
        combat_delete_critter(item);
    }
    Object* self = opSelf(program);
    Object* holder = obj_top_environment(item);
    if (holder != nullptr) {
        int n = std::min(count, item_count(holder, item));
        // A count below one takes nothing: a negative quantity never reaches an inventory.
        if (!take_from_holder(holder, item, n)) {
            opGuardEnd(program);
            programStackPushInteger(program, 0);
            return;
        }
        end_detached(program, item, self);
        programStackPushInteger(program, n);
        return;
    }
    end_on_map(program, item, self);
    programStackPushInteger(program, 0);
}

} // namespace

void intExtraRegisterCreate()
{
    interpretAddFunc(0x80B6, op_move_to);
    interpretAddFunc(0x80B7, op_create_object_sid);
    interpretAddFunc(0x80E1, op_turn_off_objs_in_area);
    interpretAddFunc(0x80E2, op_turn_on_objs_in_area);
    interpretAddFunc(0x80E3, op_set_obj_visibility);
    interpretAddFunc(0x80E9, op_set_light_level);
    interpretAddFunc(0x80F4, op_destroy_object);
    interpretAddFunc(0x80FF, op_critter_attempt_placement);
    interpretAddFunc(0x8107, op_obj_set_light_level);
    interpretAddFunc(0x811A, op_explosion);
    interpretAddFunc(0x8144, op_destroy_mult_objs);
}

} // namespace drovane
