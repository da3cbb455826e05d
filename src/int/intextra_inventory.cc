// Game opcodes: inventories, item use and locks.
#include "int/intextra_args.h"
#include "int/intextra_local.h"

#include <algorithm>

#include "game/rules/actions.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/protinst.h"
#include "game/scripts/scripts.h"
#include "game/rules/inven.h"
#include "game/base/game_bar.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/rect.h"

namespace drovane {

namespace {

// Interpreter handlers that move items between inventories and the map, wield and use them, and
// work locks, doors and caps. Most read their arguments through opArgs, check the objects for
// null, then call the item, action or object code. A handler that returns a value pushes one on
// its failure paths as well, because the script expects a result on the stack. Changes to held or
// worn items also need follow-up work: correctFidForRemovedItem fixes a critter's look, and the
// player's game bar and armour class are brought up to date.
constexpr int LIMBO_TILE = 1;
constexpr int LIMBO_ELEVATION = 0;
constexpr unsigned HAND_FLAGS = OBJECT_IN_LEFT_HAND | OBJECT_IN_RIGHT_HAND;
constexpr unsigned HELD_FLAGS = HAND_FLAGS | OBJECT_WORN;
constexpr int ITEM_TYPE_ARMOR = 0;

// critter_inven_obj's places.
constexpr int INVEN_WORN = 0;
constexpr int INVEN_RIGHT_HAND = 1;
constexpr int INVEN_LEFT_HAND = 2;
// Not a place but a request for the inventory length, which is why it lies apart from the three
// places above.
constexpr int INVEN_COUNT = -2;

bool is_critter(Object* object)
{
    return pid_type(object->pid) == OBJ_TYPE_CRITTER;
}

// The running script's target, when it still exists.
Object* script_target(Script* script)
{
    // A null script gives a null target, so callers can test both after one call.
    return script != nullptr ? scr_target(script) : nullptr;
}

// An art identifier with the critter's own direction field.
int with_direction(Object* critter, int fid)
{
    // Bits 28 to 30 come from the critter and the low 28 bits from fid. With fid 0x01000005 and a
    // critter fid of 0x21000010 the result is 0x21000005. A failed lookup, -1, passes through
    // unmasked so that callers can still recognise it.
    return fid == -1 ? -1 : (fid & 0x0FFFFFFF) | (critter->fid & 0x70000000);
}

// A critter whose hand or armour item left shows itself without it. Always 0.
int correctFidForRemovedItem(Object* critter, Object* item, unsigned flags)
{
    // Stays -1 until some art is chosen; the test further down uses that to pick the empty-handed
    // look.
    int fid = -1;
    int weapon = fid_weapon_code(critter->fid);
    if (critter == obj_dude) {
        // Done before any early return, so the bar is refreshed even when the player's look does
        // not change.
        game_bar_update_items(true);
        // No hand flag means that armour left. The player goes back to the art_shelm_guy_num body
        // but keeps animation, weapon code and direction, and the armour class is recalculated
        // with no new armour.
        if ((flags & HAND_FLAGS) == 0) {
            fid = with_direction(critter, art_id(fid_type(critter->fid), art_shelm_guy_num,
                fid_anim_code(critter->fid), weapon, fid_direction(critter->fid)));
            adjust_ac(critter, item, nullptr);
        } else {
            bool right = game_bar_is_item_right_hand() != 0;
            // The player's art shows the hand that is active on the bar. An item leaving the left
            // hand while the right is active therefore changes nothing, as long as a weapon is
            // displayed.
            bool active = ((flags & OBJECT_IN_RIGHT_HAND) != 0 && right)
                || ((flags & OBJECT_IN_LEFT_HAND) != 0 && !right);
            if (!active && weapon != 0) {
                return 0;
            }
        }
    } else {
        // Losing armour does not alter the look of other critters.
        if ((flags & HAND_FLAGS) == 0) {
            return 0;
        }
        // For other critters the right hand is the one displayed, so a weapon code stays when the
        // item was only in the left hand.
        if ((flags & OBJECT_IN_RIGHT_HAND) == 0 && weapon != 0) {
            return 0;
        }
    }
    if (fid == -1) {
        // The same body, animation and direction with weapon code 0, which is the empty-handed
        // look.
        fid = with_direction(critter, art_id(fid_type(critter->fid), fid_index(critter->fid),
            fid_anim_code(critter->fid), 0, fid_direction(critter->fid)));
    }
    // If no art was found the critter keeps its present look, and nothing is redrawn.
    if (fid != -1) {
        Rect rect;
        if (obj_change_fid(critter, fid, &rect) == 0) {
            tile_refresh_rect(&rect, map_elevation);
        }
    }
    return 0;
}

void op_obj_is_carrying_obj_pid(Program* program)
{
    OpArgs a = opArgs(program, 0x80BA);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "obj_is_carrying_obj_pid");
        programStackPushInteger(program, 0);
        return;
    }
    // Pushes a quantity, not a yes or no; scripts can still test it for zero.
    programStackPushInteger(program, inven_pid_quantity_carried(who, a.i(1)));
}

// pickup_obj and drop_obj: the script's target takes or leaves the item.
void target_handles_item(Program* program, int opcode, const char* name, bool pickup)
{
    OpArgs a = opArgs(program, opcode);
    Object* item = a.obj(0);
    if (item == nullptr) {
        return;
    }
    Script* script = opScript(program);
    if (script == nullptr) {
        dbg_error(program, name, DBG_ERROR_NO_SID);
        return;
    }
    // The one who handles the item is the script's target, not the object that owns the script.
    Object* target = script_target(script);
    if (target == nullptr) {
        dbg_error(program, name);
        return;
    }
    // Picking up goes through the action code, while dropping acts on the object directly.
    if (pickup) {
        action_get_an_object(target, item);
    } else {
        obj_drop(target, item);
    }
}

void op_pickup_obj(Program* program)
{
    target_handles_item(program, 0x80D6, "pickup_obj", true);
}

void op_drop_obj(Program* program)
{
    target_handles_item(program, 0x80D7, "drop_obj", false);
}

// Adds quantity of item to who and takes the item off the map.
void add_to_inventory(Object* who, Object* item, int quantity)
{
    // The item leaves the map only after the inventory has taken it. A refused item stays where it
    // lies and is not lost.
    if (item_add_force(who, item, quantity) == 0) {
        Rect rect;
        if (obj_disconnect(item, &rect) == 0) {
            tile_refresh_rect(&rect, item->elevation);
        }
    }
}

void op_add_obj_to_inven(Program* program)
{
    OpArgs a = opArgs(program, 0x80D8);
    Object* who = a.obj(0);
    Object* item = a.obj(1);
    if (who == nullptr || item == nullptr) {
        return;
    }
    // An item that already has an owner is refused, since adding it again would list it in two
    // inventories.
    if (item->owner != nullptr) {
        dbg_error(program, "add_obj_to_inven", DBG_ERROR_FOLLOWS);
        debug_printf(" Item was already attached to something else!");
        return;
    }
    add_to_inventory(who, item, 1);
}

void op_rm_obj_from_inven(Program* program)
{
    OpArgs a = opArgs(program, 0x80D9);
    Object* who = a.obj(0);
    Object* item = a.obj(1);
    if (who == nullptr || item == nullptr) {
        return;
    }
    // Read before the removal, because the look correction below must know where the item was held
    // when it left.
    unsigned held = item->flags & HELD_FLAGS;
    if (item_remove_mult(who, item, 1) == -1) {
        return;
    }
    Rect rect;
    // The removed item is not destroyed. It is placed on the map at tile 1, elevation 0, where the
    // script can still work with it.
    if (obj_connect(item, LIMBO_TILE, LIMBO_ELEVATION, &rect) == 0) {
        tile_refresh_rect(&rect, item->elevation);
    }
    // Containers also hold items but have no look to correct.
    if (held != 0 && is_critter(who)) {
        correctFidForRemovedItem(who, item, held);
    }
}

void op_wield_obj_critter(Program* program)
{
    OpArgs a = opArgs(program, 0x80DA);
    Object* who = a.obj(0);
    Object* item = a.obj(1);
    if (who == nullptr || item == nullptr) {
        dbg_error(program, "wield_obj_critter");
        return;
    }
    if (!is_critter(who)) {
        dbg_error(program, "wield_obj_critter", DBG_ERROR_FOLLOWS);
        debug_printf(" Only works for critters!  ERROR ERROR ERROR!");
        return;
    }
    // Other critters always wield with hand 1; the player uses whichever hand is active on the
    // bar.
    if (who != obj_dude) {
        inven_wield(who, item, 1);
        return;
    }
    bool armour = item_get_type(item) == ITEM_TYPE_ARMOR;
    // The armour worn so far has to be fetched before inven_wield replaces it, as adjust_ac needs
    // both the old and the new piece. For any other item there is no armour class to adjust.
    Object* old = armour ? inven_worn(who) : nullptr;
    inven_wield(who, item, game_bar_is_item_right_hand());
    if (armour) {
        adjust_ac(who, old, item);
    }
}

void op_use_obj(Program* program)
{
    OpArgs a = opArgs(program, 0x80DB);
    Object* item = a.obj(0);
    // The script is looked up only for an existing item, and script_target accepts a null script,
    // so the single test below covers all three failures.
    Script* script = item != nullptr ? opScript(program) : nullptr;
    Object* target = script_target(script);
    if (item == nullptr || script == nullptr || target == nullptr) {
        dbg_error(program, "use_obj");
        return;
    }
    Object* self = opSelf(program);
    // The owner of the script decides the route. When it is a critter, the script's target
    // performs the use action; any other owner uses the item itself, and without an owner nothing
    // happens.
    if (self != nullptr && is_critter(self)) {
        action_use_an_object(target, item);
    } else if (self != nullptr) {
        obj_use(self, item);
    }
}

void op_critter_inven_obj(Program* program)
{
    OpArgs a = opArgs(program, 0x8106);
    Object* who = a.obj(0);
    int where = a.i(1);
    // The null test has to come first, because is_critter reads the object's pid.
    if (who == nullptr || !is_critter(who)) {
        dbg_error(program, "critter_inven_obj", DBG_ERROR_FOLLOWS);
        debug_printf("  Not a critter!");
        programStackPushInteger(program, 0);
        return;
    }
    switch (where) {
    case INVEN_WORN:
        programStackPushPointer(program, inven_worn(who));
        break;
    case INVEN_RIGHT_HAND:
        // For the player a hand item is reported only while that hand is active on the bar: asking
        // for the right hand while the left is active pushes null. Other critters report either
        // hand.
        programStackPushPointer(program,
            who != obj_dude || game_bar_is_item_right_hand() != 0 ? inven_right_hand(who) : nullptr);
        break;
    case INVEN_LEFT_HAND:
        programStackPushPointer(program,
            who != obj_dude || game_bar_is_item_right_hand() == 0 ? inven_left_hand(who) : nullptr);
        break;
    case INVEN_COUNT:
        // An integer result, where the three places push a pointer.
        programStackPushInteger(program, who->inventory.length);
        break;
    default:
        int_debug("script error: %s: Error in critter_inven_obj -- wrong type!", program->name);
        // An unknown place still pushes a result, so the stack stays balanced after the logged
        // error.
        programStackPushInteger(program, 0);
        break;
    }
}

void op_obj_carrying_pid_obj(Program* program)
{
    OpArgs a = opArgs(program, 0x810D);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "obj_carrying_pid_obj");
        programStackPushPointer(program, nullptr);
        return;
    }
    programStackPushPointer(program, inven_pid_is_carried_ptr(who, a.i(1)));
}

void op_add_mult_objs_to_inven(Program* program)
{
    OpArgs a = opArgs(program, 0x8116);
    Object* who = a.obj(0);
    Object* item = a.obj(1);
    int count = a.i(2);
    // A count below one adds nothing: a negative quantity never reaches an inventory.
    if (who == nullptr || item == nullptr || count <= 0) {
        return;
    }
    add_to_inventory(who, item, count);
}

void op_rm_mult_objs_from_inven(Program* program)
{
    OpArgs a = opArgs(program, 0x8117);
    Object* who = a.obj(0);
    Object* item = a.obj(1);
    if (who == nullptr || item == nullptr) {
        programStackPushInteger(program, 0);
        return;
    }
    // The request is cut down to what who carries: asking for 10 with 3 carried gives 3. A
    // negative request stays negative and is stopped by the test below.
    int n = std::min(a.i(2), item_count(who, item));
    unsigned held = item->flags & HELD_FLAGS;
    // Only what actually left is reported: a count below one or a refused removal moves nothing.
    if (n <= 0 || item_remove_mult(who, item, n) == -1) {
        programStackPushInteger(program, 0);
        return;
    }
    Rect rect;
    obj_connect(item, LIMBO_TILE, LIMBO_ELEVATION, &rect);
    if (held != 0 && who == obj_dude) {
        game_bar_update_items(true);
        game_bar_update_ac(false);
    }
    // The script gets the number actually moved, which can be smaller than what it asked for.
    programStackPushInteger(program, n);
}

void op_inven_unwield(Program* program)
{
    Object* self = opSelf(program);
    // Only a critter has hands.
    if (self == nullptr || !is_critter(self)) {
        return;
    }
    // The same hand rule as when wielding: the active hand for the player, 1 for others.
    inven_unwield(self, self == obj_dude ? game_bar_is_item_right_hand() : 1);
}

void op_obj_is_locked(Program* program)
{
    OpArgs a = opArgs(program, 0x812D);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "obj_is_locked");
        programStackPushInteger(program, 0);
        return;
    }
    // The answer is reduced to exactly 1 or 0 for the script.
    programStackPushInteger(program, obj_is_locked(who) ? 1 : 0);
}

// obj_lock, obj_unlock, obj_open and obj_close: one call on a present object.
void lock_call(Program* program, int opcode, const char* name, int (*call)(Object*))
{
    OpArgs a = opArgs(program, opcode);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, name);
        return;
    }
    // The result of the call is dropped, so a script that needs to know whether it worked has to
    // ask with obj_is_locked or obj_is_open.
    call(who);
}

void op_obj_lock(Program* program)
{
    lock_call(program, 0x812E, "obj_lock", obj_lock);
}

void op_obj_unlock(Program* program)
{
    lock_call(program, 0x812F, "obj_unlock", obj_unlock);
}

void op_obj_is_open(Program* program)
{
    OpArgs a = opArgs(program, 0x8130);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "obj_is_open");
        programStackPushInteger(program, 0);
        return;
    }
    programStackPushInteger(program, obj_is_open(who) ? 1 : 0);
}

void op_obj_open(Program* program)
{
    lock_call(program, 0x8131, "obj_open", obj_open);
}

void op_obj_close(Program* program)
{
    lock_call(program, 0x8132, "obj_close", obj_close);
}

void op_item_caps_total(Program* program)
{
    OpArgs a = opArgs(program, 0x8138);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "item_caps_total");
        programStackPushInteger(program, 0);
        return;
    }
    programStackPushInteger(program, item_caps_total(who));
}

void op_item_caps_adjust(Program* program)
{
    OpArgs a = opArgs(program, 0x8139);
    Object* who = a.obj(0);
    if (who == nullptr) {
        dbg_error(program, "item_caps_adjust");
        // Failure is -1 here, unlike item_caps_total, which reports 0 caps for a missing object.
        programStackPushInteger(program, -1);
        return;
    }
    programStackPushInteger(program, item_caps_adjust(who, a.i(1)));
}

void op_use_obj_on_obj(Program* program)
{
    OpArgs a = opArgs(program, 0x8145);
    Object* item = a.obj(0);
    Object* target = a.obj(1);
    // With either object missing the script is left null, so one test covers the item, the target
    // and the script.
    Script* script = item != nullptr && target != nullptr ? opScript(program) : nullptr;
    if (script == nullptr) {
        dbg_error(program, "use_obj_on_obj");
        return;
    }
    Object* self = opSelf(program);
    if (self != nullptr && is_critter(self)) {
        // The target goes before the item here, the reverse of the order in which the script
        // passes them.
        action_use_an_item_on_object(self, target, item);
    } else if (self != nullptr) {
        obj_use_item_on(self, target, item);
    }
}

void op_move_obj_inven_to_obj(Program* program)
{
    OpArgs a = opArgs(program, 0x8147);
    Object* from = a.obj(0);
    Object* to = a.obj(1);
    if (from == nullptr || to == nullptr) {
        dbg_error(program, "move_obj_inven_to_obj");
        return;
    }
    if (from == obj_dude) {
        // Must be read before item_move_all, as the armour is gone from the player afterwards. It
        // is the old piece that adjust_ac takes out of the armour class.
        Object* armour = inven_worn(from);
        item_move_all(from, to);
        if (armour != nullptr) {
            adjust_ac(from, armour, nullptr);
        }
        proto_dude_update_gender();
        game_bar_update_items(true);
        return;
    }
    // Here the look is corrected before the move, while the item is still in the hand and its
    // flags still say so. A container has no hand to look at, so it goes straight to the move.
    Object* right = is_critter(from) ? inven_right_hand(from) : nullptr;
    if (right != nullptr) {
        correctFidForRemovedItem(from, right, right->flags & HAND_FLAGS);
    }
    item_move_all(from, to);
}

void op_jam_lock(Program* program)
{
    OpArgs a = opArgs(program, 0x814D);
    obj_jam_lock(a.obj(0));
}

} // namespace

void intExtraRegisterInventory()
{
    // Each number ties an opcode to its handler. Handlers that read arguments pass the same number
    // to opArgs, so a changed number has to be changed in both places.
    interpretAddFunc(0x80BA, op_obj_is_carrying_obj_pid);
    interpretAddFunc(0x80D6, op_pickup_obj);
    interpretAddFunc(0x80D7, op_drop_obj);
    interpretAddFunc(0x80D8, op_add_obj_to_inven);
    interpretAddFunc(0x80D9, op_rm_obj_from_inven);
    interpretAddFunc(0x80DA, op_wield_obj_critter);
    interpretAddFunc(0x80DB, op_use_obj);
    interpretAddFunc(0x8106, op_critter_inven_obj);
    interpretAddFunc(0x810D, op_obj_carrying_pid_obj);
    interpretAddFunc(0x8116, op_add_mult_objs_to_inven);
    interpretAddFunc(0x8117, op_rm_mult_objs_from_inven);
    // This handler takes no arguments and works on the script's own object, so its number appears
    // only here.
    interpretAddFunc(0x812C, op_inven_unwield);
    interpretAddFunc(0x812D, op_obj_is_locked);
    interpretAddFunc(0x812E, op_obj_lock);
    interpretAddFunc(0x812F, op_obj_unlock);
    interpretAddFunc(0x8130, op_obj_is_open);
    interpretAddFunc(0x8131, op_obj_open);
    interpretAddFunc(0x8132, op_obj_close);
    interpretAddFunc(0x8138, op_item_caps_total);
    interpretAddFunc(0x8139, op_item_caps_adjust);
    interpretAddFunc(0x8145, op_use_obj_on_obj);
    interpretAddFunc(0x8147, op_move_obj_inven_to_obj);
    interpretAddFunc(0x814D, op_jam_lock);
}

} // namespace drovane
