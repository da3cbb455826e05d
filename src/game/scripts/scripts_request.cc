// Game scripts: the requests that scripts and game actions leave for the game loop, and their service.
// Up the layers: the requests scripts leave are carried out by opening the screens they name.
#include <cstring>

#include "game/rules/actions.h"
#include "game/base/game_shared.h"
#include "game/rules/combat.h"
#include "game/rules/object_behaviour.h"
#include "game/scripts/scripts_local.h"
#include "game/screens/automap.h"
#include "game/screens/elevator.h"
#include "game/screens/gdialog.h"
#include "game/screens/inventry.h"
#include "game/screens/worldmap.h"
#include "game/shell/endgame.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/vxw/debug.h"

namespace drovane {

namespace {

// Keeps the requests that scripts and game actions make and carries them out later, when the game
// loop asks. A request function stores its arguments here, objects as handles, and raises a bit in
// flags; each kind has one slot, so a repeated request replaces the earlier arguments.
// scripts_check_state serves the raised bits in a fixed order, combat first, and lowers each bit
// before acting on it, so a request made during the service is not wiped out.
// scripts_check_state_in_combat serves only the elevator and looting and then drops everything.
struct ScriptState {
    int flags;
    STRUCT_664980 combat;
    // The record handed to combat(). A new request made during the fight writes to combat and
    // leaves this copy alone.
    STRUCT_664980 combatCopy;
    int elevatorKind;
    int explosionTile;
    int explosionElevation;
    int explosionMinDamage;
    int explosionMaxDamage;
    // Served a frame later: an object destroyed in between is not followed.
    ObjectHandle dialogTarget;
    ObjectHandle looter;
    ObjectHandle lootTarget;
    ObjectHandle thief;
    ObjectHandle stealTarget;
};

ScriptState scriptState;

// Prototypes of the elevator doors that close behind the player.
constexpr int ELEVATOR_DOOR_PIDS[3] = {0x2000099, 0x20001A5, 0x20001D6};
constexpr int ELEVATOR_DOOR_RANGE = 4;
constexpr unsigned DOOR_CLOSED_CLEAR_FLAGS = 0x10 | 0x20000000 | 0x80000000;

// Returns the first match in object order, not the nearest, or null. It searches around the
// player's present tile and elevation, so it must run before the player is moved.
Object* elevator_find_door()
{
    for (Object* object = obj_find_first_at(obj_dude->elevation); object != nullptr; object = obj_find_next_at()) {
        // The top byte of a pid is the object type: 0x2000099 >> 24 is 2, as for the other two
        // door prototypes.
        if ((object->pid >> 24) != OBJ_TYPE_SCENERY) {
            continue;
        }
        for (int pid : ELEVATOR_DOOR_PIDS) {
            if (object->pid == pid && tile_dist(object->tile, obj_dude->tile) <= ELEVATOR_DOOR_RANGE) {
                return object;
            }
        }
    }
    return nullptr;
}

// The door must not be null. Light is rebuilt last, once the door's flags have their final values.
void elevator_close_door(Object* door)
{
    obj_set_frame(door, 0, nullptr);
    obj_move_to_tile(door, door->tile, door->elevation, nullptr);
    door->flags &= ~DOOR_CLOSED_CLEAR_FLAGS;
    door->data.door.openFlags &= ~0x01;
    obj_rebuild_all_light();
}

void elevator_move_dude(int elevation, int tile)
{
    register_clear(obj_dude);
    obj_set_rotation(obj_dude, 2, nullptr);
    // A critter or anything else standing at the arrival tile moves the player to a free one beside it.
    obj_attempt_placement(obj_dude, tile, elevation, 0);
}

// Replaces elevator_select while set; null brings the built-in choice back.
ScriptsElevatorSelectFunc elevator_hook = nullptr;

// The elevator request; inCombat leaves for another map at once, without the doors.
void scripts_serve_elevator(bool inCombat)
{
    if (obj_dude == nullptr) {
        return;
    }
    // The present map and elevation are the starting values; the selection gets their addresses
    // and may overwrite them.
    int map = map_data.index;
    int elevation = map_elevation;
    int tile = -1;
    int chosen = elevator_hook != nullptr ? elevator_hook(scriptState.elevatorKind, &map, &elevation, &tile)
                                          : elevator_select(scriptState.elevatorKind, &map, &elevation, &tile);
    // No choice was made, so nothing has changed yet: the automap is saved only once the player is
    // really leaving.
    if (chosen == -1) {
        return;
    }
    automap_wrx_save();
    if (map == map_data.index) {
        // Already on the chosen elevation: the player is just placed at the tile, and no door is
        // looked for or closed.
        if (elevation == obj_dude->elevation) {
            elevator_move_dude(elevation, tile);
            return;
        }
        // Arriving on another elevation runs the map's update, whose scripts may destroy the door.
        ObjectHandle door = obj_handle(elevator_find_door());
        elevator_move_dude(elevation, tile);
        if (door != OBJ_HANDLE_NONE) {
            // A door that was found but has been destroyed since is passed over silently; the
            // warning is for a door never found.
            if (Object* still = obj_from_handle(door)) {
                elevator_close_door(still);
            }
        } else {
            debug_printf("\nWarning: Elevator: Couldn't find old elevator doors!");
        }
        return;
    }
    if (!inCombat) {
        // A plain pointer is enough here, because nothing runs between finding the door and
        // closing it.
        Object* door = elevator_find_door();
        if (door != nullptr) {
            elevator_close_door(door);
        } else {
            debug_printf("\nWarning: Elevator: Couldn't find old elevator doors!");
        }
    }
    MapTransition transition{map, elevation, tile, 2};
    map_leave_map(&transition);
}

} // namespace

// The record is copied, so the caller's own need not outlive the call. A null attack raises a
// second bit, which makes the service call combat(nullptr) instead of using whatever record an
// earlier request left.
int scripts_request_combat(STRUCT_664980* attack)
{
    if (attack != nullptr) {
        scriptState.combat = *attack;
    } else {
        scriptState.flags |= SCRIPT_REQUEST_COMBAT_NO_RECORD;
    }
    scriptState.flags |= SCRIPT_REQUEST_COMBAT;
    return 0;
}

void scripts_request_townmap()
{
    // The service during combat opens no maps, so a running fight is first asked to end.
    if (combat_running()) {
        game_user_wants_to_quit = QUIT_REQUEST_LEAVE_COMBAT;
    }
    scriptState.flags |= SCRIPT_REQUEST_TOWN_MAP;
}

void scripts_request_worldmap()
{
    if (combat_running()) {
        game_user_wants_to_quit = QUIT_REQUEST_LEAVE_COMBAT;
    }
    scriptState.flags |= SCRIPT_REQUEST_WORLD_MAP;
}

void scripts_set_elevator_hook(ScriptsElevatorSelectFunc func)
{
    elevator_hook = func;
}

int scripts_request_elevator(int kind)
{
    scriptState.elevatorKind = kind;
    scriptState.flags |= SCRIPT_REQUEST_ELEVATOR;
    return 0;
}

// The values are stored as given and reach action_explode unchanged when the request is served.
int scripts_request_explosion(int tile, int elevation, int minDamage, int maxDamage)
{
    scriptState.explosionTile = tile;
    scriptState.explosionElevation = elevation;
    scriptState.explosionMinDamage = minDamage;
    scriptState.explosionMaxDamage = maxDamage;
    scriptState.flags |= SCRIPT_REQUEST_EXPLOSION;
    return 0;
}

void scripts_request_dialog(Object* object)
{
    scriptState.dialogTarget = obj_handle(object);
    scriptState.flags |= SCRIPT_REQUEST_DIALOG;
}

void scripts_request_endgame_slideshow()
{
    scriptState.flags |= SCRIPT_REQUEST_ENDGAME;
}

int scripts_request_loot_container(Object* looter, Object* container)
{
    scriptState.looter = obj_handle(looter);
    scriptState.lootTarget = obj_handle(container);
    scriptState.flags |= SCRIPT_REQUEST_LOOT;
    return 0;
}

int scripts_request_steal_container(Object* thief, Object* target)
{
    scriptState.thief = obj_handle(thief);
    scriptState.stealTarget = obj_handle(target);
    scriptState.flags |= SCRIPT_REQUEST_STEAL;
    return 0;
}

int scripts_clear_state()
{
    // Lowering the bits is enough: the service reads the stored arguments only under a raised bit.
    scriptState.flags = 0;
    return 0;
}

// Withdraws a pending fight in which the object is attacker or defender. Dialogue, looting and
// stealing need no such step, as their handles are resolved when served and a null object skips
// the action.
void scripts_forget_object(Object* object)
{
    if ((scriptState.flags & SCRIPT_REQUEST_COMBAT) != 0
        && (scriptState.combat.attacker == obj_handle(object) || scriptState.combat.defender == obj_handle(object))) {
        scriptState.flags &= ~SCRIPT_REQUEST_COMBAT;
    }
}

// Withdraws the fight only if the script's owner is the attacker; being the defender does not
// count here, unlike in scripts_forget_object. A null script changes nothing.
int scripts_clear_combat_requests(Script* script)
{
    if (script != nullptr && (scriptState.flags & SCRIPT_REQUEST_COMBAT) != 0
        && scriptState.combat.attacker == obj_handle(scr_owner(script))) {
        scriptState.flags &= ~SCRIPT_REQUEST_COMBAT;
    }
    return 0;
}

int scripts_request_flags()
{
    return scriptState.flags;
}

// Points at the live record, which the next combat request may overwrite. It describes a pending
// fight only while the combat bit is raised without the no-record bit.
const STRUCT_664980* scripts_request_combat_record()
{
    return &scriptState.combat;
}

namespace {

// Shared by both services. Looting is skipped if either object has gone since the request.
void serve_loot()
{
    Object* looter = obj_from_handle(scriptState.looter);
    Object* target = obj_from_handle(scriptState.lootTarget);
    if (looter != nullptr && target != nullptr) {
        loot_container(looter, target);
    }
}

} // namespace

int scripts_check_state()
{
    if (scriptState.flags == 0) {
        return 0;
    }
    if ((scriptState.flags & SCRIPT_REQUEST_COMBAT) != 0) {
        scriptState.flags &= ~SCRIPT_REQUEST_COMBAT;
        scriptState.combatCopy = scriptState.combat;
        // The no-record bit is lowered along with its request, or it would make the next fight
        // ignore its record.
        if ((scriptState.flags & SCRIPT_REQUEST_COMBAT_NO_RECORD) != 0) {
            scriptState.flags &= ~SCRIPT_REQUEST_COMBAT_NO_RECORD;
            combat(nullptr);
        } else {
            combat(&scriptState.combatCopy);
            std::memset(&scriptState.combatCopy, 0, sizeof(scriptState.combatCopy));
        }
    }
    if ((scriptState.flags & SCRIPT_REQUEST_TOWN_MAP) != 0) {
        scriptState.flags &= ~SCRIPT_REQUEST_TOWN_MAP;
        world_map(WorldMapContext{0, 0, 0});
        KillWorldWin();
    }
    if ((scriptState.flags & SCRIPT_REQUEST_WORLD_MAP) != 0) {
        scriptState.flags &= ~SCRIPT_REQUEST_WORLD_MAP;
        // This request goes through town_map first, starting from our_town, and the context it
        // returns is passed on to world_map. The town map request above opens world_map directly
        // with a zero context.
        WorldMapContext next = town_map(WorldMapContext{0, static_cast<int16_t>(our_town), 0});
        world_map(next);
        KillWorldWin();
    }
    if ((scriptState.flags & SCRIPT_REQUEST_ELEVATOR) != 0) {
        scriptState.flags &= ~SCRIPT_REQUEST_ELEVATOR;
        scripts_serve_elevator(false);
    }
    if ((scriptState.flags & SCRIPT_REQUEST_EXPLOSION) != 0) {
        scriptState.flags &= ~SCRIPT_REQUEST_EXPLOSION;
        action_explode(scriptState.explosionTile, scriptState.explosionElevation, scriptState.explosionMinDamage,
            scriptState.explosionMaxDamage, nullptr, true);
    }
    if ((scriptState.flags & SCRIPT_REQUEST_DIALOG) != 0) {
        scriptState.flags &= ~SCRIPT_REQUEST_DIALOG;
        Object* target = obj_from_handle(scriptState.dialogTarget);
        // The target may have been destroyed since the request; then no dialogue opens.
        if (target != nullptr) {
            gdialog_enter(target, 0);
        }
    }
    if ((scriptState.flags & SCRIPT_REQUEST_ENDGAME) != 0) {
        scriptState.flags &= ~SCRIPT_REQUEST_ENDGAME;
        // The story's end: the slides, then the closing movie and the credits, which end the game.
        endgame_sequence();
    }
    if ((scriptState.flags & SCRIPT_REQUEST_LOOT) != 0) {
        scriptState.flags &= ~SCRIPT_REQUEST_LOOT;
        serve_loot();
    }
    if ((scriptState.flags & SCRIPT_REQUEST_STEAL) != 0) {
        scriptState.flags &= ~SCRIPT_REQUEST_STEAL;
        Object* thief = obj_from_handle(scriptState.thief);
        Object* target = obj_from_handle(scriptState.stealTarget);
        if (thief != nullptr && target != nullptr) {
            inven_steal_container(thief, target);
        }
    }
    return 0;
}

// The bits are not lowered one by one, because all are cleared at the end. A request made while
// the elevator or the looting is being served is therefore dropped too.
int scripts_check_state_in_combat()
{
    if ((scriptState.flags & SCRIPT_REQUEST_ELEVATOR) != 0) {
        scripts_serve_elevator(true);
    }
    if ((scriptState.flags & SCRIPT_REQUEST_LOOT) != 0) {
        serve_loot();
    }
    // Everything else asked for during combat is dropped.
    scriptState.flags = 0;
    return 0;
}

} // namespace drovane
