// Game opcodes: object queries and map geometry.
#include "int/intextra_args.h"
#include "int/intextra_local.h"

#include <cstdio>
#include <cstdlib>

#include "game/rules/combat.h"
#include "game/rules/item.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/path.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/rect.h"
#include "plib/vxw/vxw95.h"

namespace drovane {

namespace {

// Answer of the distance opcodes when no distance exists. Being large, it makes a script's "closer
// than n" test fail, where -1 would pass it.
constexpr int TILE_FAR = 9999;
// Tiles one row apart differ by 200, so a difference modulo 200 compares columns.
constexpr int GRID_WIDTH = 200;

// The text of the last obj_name that named an object.
char last_name[260] = "<Critter>";

// Pushes the shared last_name buffer. With a null object the buffer is left alone, so the script
// gets the previous name, or "<Critter>" if there has been none.
void op_obj_name(Program* program)
{
    OpArgs a = opArgs(program, 0x80A4);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "obj_name");
    } else {
        const char* name = object_name(who);
        // Copying cuts names at 259 characters plus the terminator. An object without a name
        // stores an empty string, which then replaces the earlier one.
        std::snprintf(last_name, sizeof(last_name), "%s", name != nullptr ? name : "");
    }
    programStackPushString(program, last_name);
}

// The first object of the elevation on the tile with the pid, or null.
Object* find_pid_on_tile(int tile, int elevation, int pid)
{
    // obj_find_next_at takes no argument: the position of the walk is kept outside this function,
    // so another walk must not be started inside the loop.
    for (Object* object = obj_find_first_at(elevation); object != nullptr; object = obj_find_next_at()) {
        if (object->tile == tile && object->pid == pid) {
            return object;
        }
    }
    return nullptr;
}

void op_tile_contains_pid_obj(Program* program)
{
    OpArgs a = opArgs(program, 0x80A7);
    int tile = a.i(0);
    // Objects that are off the grid carry tile -1, so searching for it could match one of them.
    // That tile therefore gives null without a search.
    Object* found = tile == -1 ? nullptr : find_pid_on_tile(tile, a.i(1), a.i(2));
    programStackPushPointer(program, found);
}

// Runs the same search as op_tile_contains_pid_obj, but reduces the result to 1 or 0.
void op_tile_contains_obj_pid(Program* program)
{
    OpArgs a = opArgs(program, 0x80BB);
    programStackPushInteger(program, find_pid_on_tile(a.i(0), a.i(1), a.i(2)) != nullptr ? 1 : 0);
}

// The type is taken from the art number, not from the pid. A null object gives -1 without an error
// report.
void op_obj_type(Program* program)
{
    OpArgs a = opArgs(program, 0x80C8);
    Object* who = a.obj(0);
    programStackPushInteger(program, who != nullptr ? fid_type(who->fid) : -1);
}

// Gives -1 unless the pid is that of an item and its prototype can be obtained.
void op_obj_item_subtype(Program* program)
{
    OpArgs a = opArgs(program, 0x80C9);
    Object* who = a.obj(0);
    int result = -1;
    Proto* proto;
    // The order matters: the null test guards the pid, and item_get_type runs only once the
    // prototype is known to be available. The pointer itself is not used afterwards.
    if (who != nullptr && pid_type(who->pid) == OBJ_TYPE_ITEM && proto_ptr(who->pid, &proto) != -1) {
        result = item_get_type(who);
    }
    programStackPushInteger(program, result);
}

void op_tile_distance(Program* program)
{
    OpArgs a = opArgs(program, 0x80D2);
    int from = a.i(0);
    int to = a.i(1);
    programStackPushInteger(program, from == -1 || to == -1 ? TILE_FAR : tile_dist(from, to));
}

// Measures between two objects, which must share an elevation and both stand on a tile; otherwise
// the answer is 9999. Null objects get 9999 without a message, stale ones with one.
void op_tile_distance_objs(Program* program)
{
    OpArgs a = opArgs(program, 0x80D3);
    // A pointer that names no object alive (an old or a made-up one) stands for a number where an object
    // belongs: objects travel as handles, so their values say nothing about tiles.
    if (a.stale(0) || a.stale(1)) {
        dbg_error(program, "tile_distance_objs", DBG_ERROR_FOLLOWS);
        debug_printf(" Passed a tile # instead of an object!!!BADBADBAD!");
        programStackPushInteger(program, TILE_FAR);
        return;
    }
    Object* first = a.obj(0);
    Object* second = a.obj(1);
    int result = TILE_FAR;
    // Tile numbers repeat on each elevation, so comparing tiles alone would make objects on
    // different floors look close.
    if (first != nullptr && second != nullptr && first->elevation == second->elevation && first->tile != -1
        && second->tile != -1) {
        result = tile_dist(first->tile, second->tile);
    }
    programStackPushInteger(program, result);
}

void op_tile_num(Program* program)
{
    OpArgs a = opArgs(program, 0x80D4);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "tile_num");
        programStackPushInteger(program, -1);
        return;
    }
    programStackPushInteger(program, who->tile);
}

// Steps a number of hexagons from a tile in one direction. Arguments that cannot be used give -1
// before the geometry code is called.
void op_tile_num_in_direction(Program* program)
{
    OpArgs a = opArgs(program, 0x80D5);
    int tile = a.i(0);
    int rotation = a.i(1);
    int distance = a.i(2);
    if (tile == -1) {
        dbg_error(program, "tile_num_in_direction", DBG_ERROR_FOLLOWS);
        debug_printf(" tileNum is -1!");
        programStackPushInteger(program, -1);
        return;
    }
    // Both bounds: there are six directions and no others.
    if (rotation < 0 || rotation > 5) {
        dbg_error(program, "tile_num_in_direction", DBG_ERROR_FOLLOWS);
        debug_printf(" rotation out of Range!");
        programStackPushInteger(program, -1);
        return;
    }
    // Zero steps give -1, not the starting tile, and no message is written.
    if (distance == 0) {
        programStackPushInteger(program, -1);
        return;
    }
    int result = tile_num_in_direction(tile, rotation, distance);
    // A plain -1 passes through as the ordinary "no tile" answer. Only lower numbers are logged
    // and folded into -1, so scripts have a single value to test.
    if (result < -1) {
        debug_printf("\nError: %s: op_tile_num_in_direction got #: %d", program->name, result);
        result = -1;
    }
    programStackPushInteger(program, result);
}

// Sight takes two steps: the target must be within perception, then a straight path is traced from
// the viewer's tile to the target's.
void op_obj_can_see_obj(Program* program)
{
    OpArgs a = opArgs(program, 0x80DC);
    Object* viewer = a.obj(0);
    Object* seen = a.obj(1);
    int result = 0;
    if (viewer == nullptr || seen == nullptr) {
        dbg_error(program, "obj_can_see_obj");
    } else if (seen->tile != -1 && is_within_perception(viewer, seen)) {
        Object* blocker = nullptr;
        make_straight_path(viewer, viewer->tile, seen->tile, nullptr, &blocker, 16);
        // The target itself has to be what stops the path. If something else is hit first, or
        // blocker stays null, the answer is 0.
        result = blocker == seen ? 1 : 0;
    }
    programStackPushInteger(program, result);
}

// A null object gives 0 here, while tile_num and obj_pid give -1, so the script cannot tell the
// failure from the number alone.
void op_elevation(Program* program)
{
    OpArgs a = opArgs(program, 0x80EC);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "elevation");
        programStackPushInteger(program, 0);
        return;
    }
    programStackPushInteger(program, who->elevation);
}

// Uses the same perception test as op_obj_can_see_obj but traces no path, so obstacles between the
// two do not matter. Null objects give 0 without a message.
void op_obj_can_hear_obj(Program* program)
{
    OpArgs a = opArgs(program, 0x80F5);
    Object* listener = a.obj(0);
    Object* heard = a.obj(1);
    int result = 0;
    if (listener != nullptr && heard != nullptr && listener->elevation == heard->elevation && listener->tile != -1
        && heard->tile != -1) {
        result = is_within_perception(listener, heard) ? 1 : 0;
    }
    programStackPushInteger(program, result);
}

// Estimates visibility from tile numbers alone, without looking at the screen rectangle;
// op_obj_on_screen does the exact test for objects.
void op_tile_is_visible(Program* program)
{
    OpArgs a = opArgs(program, 0x80F8);
    // Widened before subtracting, because the script may pass any int and the difference could
    // overflow.
    long long d = static_cast<long long>(tile_center_tile) - a.i(0);
    // With the centre at 20100, tile 21302 gives d = -1202 and 1202 % 200 = 2, so it counts as
    // visible. Tile 21120 gives d = -1020: the remainder is 20 and d is below -999, so it does
    // not.
    int result = (std::llabs(d) % GRID_WIDTH <= 4 || (d >= -999 && d <= 999)) ? 1 : 0;
    programStackPushInteger(program, result);
}

void op_obj_pid(Program* program)
{
    OpArgs a = opArgs(program, 0x8100);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "obj_pid");
        programStackPushInteger(program, -1);
        return;
    }
    programStackPushInteger(program, who->pid);
}

void op_obj_art_fid(Program* program)
{
    OpArgs a = opArgs(program, 0x8149);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "obj_art_fid");
        programStackPushInteger(program, 0);
        return;
    }
    programStackPushInteger(program, who->fid);
}

// Works on an art number given by the script, not on an object, so there is no null case.
void op_art_anim(Program* program)
{
    OpArgs a = opArgs(program, 0x814A);
    programStackPushInteger(program, fid_anim_code(a.i(0)));
}

void op_rotation_to_tile(Program* program)
{
    OpArgs a = opArgs(program, 0x814C);
    programStackPushInteger(program, tile_dir(a.i(0), a.i(1)));
}

// Compares the object's bounding rectangle with the screen's, but only on the elevation being
// shown; elsewhere the answer is 0.
void op_obj_on_screen(Program* program)
{
    OpArgs a = opArgs(program, 0x8150);
    Object* who = a.obj(0);
    int result = 0;
    if (who == nullptr) {
        dbg_error(program, "obj_on_screen");
    } else if (who->elevation == map_elevation) {
        Rect bound;
        obj_bound(who, &bound);
        Rect inside;
        // A return of 0 means the rectangles meet, so partly visible objects count. The overlap
        // written to inside is not needed.
        result = rect_inside_bound(&bound, &scr_size, &inside) == 0 ? 1 : 0;
    }
    programStackPushInteger(program, result);
}

} // namespace

// Each number must match the one its handler passes to opArgs, so change both together.
void intExtraRegisterQuery()
{
    interpretAddFunc(0x80A4, op_obj_name);
    interpretAddFunc(0x80A7, op_tile_contains_pid_obj);
    interpretAddFunc(0x80BB, op_tile_contains_obj_pid);
    interpretAddFunc(0x80C8, op_obj_type);
    interpretAddFunc(0x80C9, op_obj_item_subtype);
    interpretAddFunc(0x80D2, op_tile_distance);
    interpretAddFunc(0x80D3, op_tile_distance_objs);
    interpretAddFunc(0x80D4, op_tile_num);
    interpretAddFunc(0x80D5, op_tile_num_in_direction);
    interpretAddFunc(0x80DC, op_obj_can_see_obj);
    interpretAddFunc(0x80EC, op_elevation);
    interpretAddFunc(0x80F5, op_obj_can_hear_obj);
    interpretAddFunc(0x80F8, op_tile_is_visible);
    interpretAddFunc(0x8100, op_obj_pid);
    interpretAddFunc(0x8149, op_obj_art_fid);
    interpretAddFunc(0x814A, op_art_anim);
    interpretAddFunc(0x814C, op_rotation_to_tile);
    interpretAddFunc(0x8150, op_obj_on_screen);
}

} // namespace drovane
