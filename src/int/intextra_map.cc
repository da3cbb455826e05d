// Game opcodes: maps, the world and the party.
#include "int/intextra_args.h"
#include "game/base/game_shared.h"
#include "int/intextra_local.h"

#include <cstdio>

#include "game/rules/party.h"
#include "game/scripts/scripts.h"
#include "game/base/game_vars.h"
#include "game/base/game_saves.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/rect.h"
#include "platform.h"

namespace drovane {

namespace {

// The game global variable that tells the next map which entrance the player takes.
constexpr int GVAR_LOAD_MAP_INDEX = 32;
// The grid is square, so this one number bounds both axes and also turns a row into tile numbers.
constexpr int MAP_WIDTH = 200;

// Gives the error messages text for "%s" even when the program has no name, because a null pointer
// there is undefined behaviour.
const char* program_name(Program* program)
{
    return program->name != nullptr ? program->name : "";
}

// String values may or may not carry the dynamic bit. Masking it lets one comparison accept both,
// while the caller still needs the full opcode to fetch the text.
bool value_is_string(const ProgramValue& value)
{
    return (value.opcode & ~VALUE_TYPE_DYNAMIC_BIT) == VALUE_TYPE_STRING;
}

// A script's x and y name a hexagon of the 200 x 200 grid; outside it y * 200 + x would wrap into another row.
bool map_xy_valid(int x, int y)
{
    // Without the check x = 205, y = 3 would give tile 805, which is really x = 5, y = 4.
    return x >= 0 && x < MAP_WIDTH && y >= 0 && y < MAP_WIDTH;
}

// Switches the elevation, centres the view on the hexagon and only then records it as the map's
// entrance. Each failure is reported and ends the handler, so a refused step never reaches the
// entrance.
void op_set_map_start(Program* program)
{
    // Arguments come off the stack last one first: the script passes x, y, elevation, rotation.
    int rotation = programStackPopInteger(program);
    int elevation = programStackPopInteger(program);
    int y = programStackPopInteger(program);
    int x = programStackPopInteger(program);
    // This takes effect before x and y are checked, so a bad hexagon still leaves the new
    // elevation in place.
    if (map_set_elevation(elevation) != 0) {
        int_debug("\nScript Error: %s: op_set_map_start: map_set_elevation failed", program_name(program));
        return;
    }
    if (!map_xy_valid(x, y)) {
        int_debug("\nScript Error: %s: op_set_map_start: tile_set_center failed", program_name(program));
        return;
    }
    // For x = 100, y = 50 this is 50 * 200 + 100 = 10100.
    int tile = y * MAP_WIDTH + x;
    if (tile_set_center(tile, 3) != 0) {
        int_debug("\nScript Error: %s: op_set_map_start: tile_set_center failed", program_name(program));
        return;
    }
    map_set_entrance_hex(tile, elevation, rotation);
}

// Places the player at once, unlike op_set_map_start, which records an entrance. A failed turn is
// only reported, while a failed move is followed by a second attempt elsewhere.
void op_override_map_start(Program* program)
{
    // Each return below must close this guard with opGuardEnd.
    opGuardBegin(program);
    int rotation = programStackPopInteger(program);
    int elevation = programStackPopInteger(program);
    int y = programStackPopInteger(program);
    int x = programStackPopInteger(program);
    char text[60];
    std::snprintf(text, sizeof(text), "OVERRIDE_MAP_START: x: %d, y: %d", x, y);
    debug_printf("%s", text);
    // Without a player (or with a hexagon off the grid) there is nothing to place.
    if (!map_xy_valid(x, y) || obj_dude == nullptr) {
        opGuardEnd(program);
        return;
    }
    int tile = y * MAP_WIDTH + x;
    // Read before tile_set_center changes it, as the fallback hexagon if the move fails.
    int previousCenter = tile_center_tile;
    if (obj_set_rotation(obj_dude, rotation, nullptr) != 0) {
        int_debug("\nError: %s: obj_set_rotation failed in override_map_start!", program_name(program));
    }
    if (obj_move_to_tile(obj_dude, tile, elevation, nullptr) != 0) {
        int_debug("\nError: %s: obj_move_to_tile failed in override_map_start!", program_name(program));
        // The fallback uses the old centre tile but the newly requested elevation. If that is
        // refused too, the player has no valid place and the program ends.
        if (obj_move_to_tile(obj_dude, previousCenter, elevation, nullptr) != 0) {
            int_debug("\nError: %s: obj_move_to_tile RECOVERY Also failed!", program_name(program));
            platform_exit(1);
        }
    }
    tile_set_center(tile, 1);
    tile_refresh_display();
    opGuardEnd(program);
}

// Accepts a map as a number or as a name and leaves the current map for it. Any other type of
// value is a script error.
void op_load_map(Program* program)
{
    int entrance = programStackPopInteger(program);
    ProgramValue map = programStackPopValue(program);
    MapTransition transition;
    // Only the map is chosen here. The place stays at -1, and the entrance travels separately
    // through the global variable.
    transition.elevation = -1;
    transition.tile = -1;
    transition.rotation = -1;
    if (map.opcode == VALUE_TYPE_INT) {
        // Past the map list there is no map to leave for, as below it.
        if (map.integerValue < 0 || map.integerValue >= MAP_COUNT) {
            return;
        }
        // Set before leaving, so the entrance is already there when the transition is requested.
        game_set_global_var(GVAR_LOAD_MAP_INDEX, entrance);
        transition.map = map.integerValue;
        map_leave_map(&transition);
        return;
    }
    if (value_is_string(map)) {
        const char* name = interpretGetString(program, map.opcode, map.integerValue);
        // Unlike the numeric case, the entrance is stored before the map is known to exist, so an
        // unmatched name still changes the global.
        game_set_global_var(GVAR_LOAD_MAP_INDEX, entrance);
        int index = map_match_map_name(name);
        if (index != -1) {
            transition.map = index;
            map_leave_map(&transition);
        }
        return;
    }
    interpretError("script error: %s: invalid arg 1 to load_map", program_name(program));
}

void op_cur_map_index(Program* program)
{
    programStackPushInteger(program, map_get_index_number());
}

// The type reported by proto_data_member decides which member of the value is read and what kind
// of value the script receives.
void op_proto_data(Program* program)
{
    int member = programStackPopInteger(program);
    int pid = programStackPopInteger(program);
    ProtoDataMemberValue value;
    value.integerValue = 0;
    switch (proto_data_member(pid, member, &value)) {
    case PROTO_DATA_MEMBER_TYPE_INT:
        programStackPushInteger(program, value.integerValue);
        break;
    case PROTO_DATA_MEMBER_TYPE_STRING:
        programStackPushString(program, value.stringValue != nullptr ? value.stringValue : "");
        break;
    // An unknown kind still pushes a value, since the script expects one result whatever happens.
    default:
        programStackPushInteger(program, 0);
        break;
    }
}

void op_world_map(Program*)
{
    scripts_request_worldmap();
}

void op_town_map(Program*)
{
    scripts_request_townmap();
}

// One opcode for several unrelated requests, chosen by code. Cases that only trigger something,
// and codes not listed, answer 0.
void op_metarule(Program* program)
{
    ProgramValue param = programStackPopValue(program);
    int code = programStackPopInteger(program);
    int result = 0;
    switch (code) {
    case 13:
        game_user_wants_to_quit = QUIT_REQUEST_MAIN_MENU;
        break;
    case 14:
        // The test is inverted: the answer is 1 while the saved-copy flag is clear and 0 once it
        // is set.
        result = (map_data.flags & MAP_SAVED_COPY) == 0 ? 1 : 0;
        break;
    case 15:
        scripts_request_elevator(param.integerValue);
        break;
    case 16:
        result = getPartyMemberCount();
        break;
    case 22:
        result = game_saves_is_loading() ? 1 : 0;
        break;
    default:
        break;
    }
    // Shared by all cases, so a new case only has to set result and break.
    programStackPushInteger(program, result);
}

// Pushes no result, so a script learns of a null object only through the error report.
void op_party_add(Program* program)
{
    Object* who = opPopObject(program);
    if (who == nullptr) {
        dbg_error(program, "party_add", DBG_ERROR_OBJ_NULL);
        return;
    }
    partyMemberAdd(who);
}

void op_party_remove(Program* program)
{
    Object* who = opPopObject(program);
    if (who == nullptr) {
        dbg_error(program, "party_remove", DBG_ERROR_OBJ_NULL);
        return;
    }
    partyMemberRemove(who);
}

// The lookup result goes straight to the stack, so the script has to handle a pid that matches no
// member.
void op_party_member_obj(Program* program)
{
    int pid = programStackPopInteger(program);
    programStackPushPointer(program, partyMemberFindObjFromPid(pid));
}

} // namespace

// The handlers here pop their own arguments, so these numbers appear nowhere else in the family.
void intExtraRegisterMap()
{
    interpretAddFunc(0x80A8, op_set_map_start);
    interpretAddFunc(0x80A9, op_override_map_start);
    interpretAddFunc(0x80E4, op_load_map);
    interpretAddFunc(0x8101, op_cur_map_index);
    interpretAddFunc(0x8104, op_proto_data);
    interpretAddFunc(0x8108, op_world_map);
    interpretAddFunc(0x8109, op_town_map);
    interpretAddFunc(0x810B, op_metarule);
    interpretAddFunc(0x8124, op_party_add);
    interpretAddFunc(0x8125, op_party_remove);
    interpretAddFunc(0x814B, op_party_member_obj);
}

} // namespace drovane
