// Game opcodes: animation.
#include "int/intextra_args.h"
#include "int/intextra_local.h"

#include "game/base/config.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/scripts/scripts.h"
#include "game/base/game_config.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/rect.h"

namespace drovane {

namespace {

// The one critter whose fall (animation 20) only plays with violence level 2 or more.
constexpr int PID_VIOLENT_FALL = 0x100002F;
constexpr int ANIM_STAND = 0;
constexpr int ANIM_FALL_FIRST = 20;
constexpr int ANIM_FALL_LAST = 35;
// Added to a fall animation to get the image the critter is left lying in: 20 gives 48 and 35
// gives 63.
constexpr int ANIM_LYING_OFFSET = 28;
constexpr int ANIM_DEATH_FIRST = 51;
constexpr int ANIM_DEATH_LAST = 63;
// Codes above this are not animations to op_anim but commands, of which it knows 1000 and 1010.
constexpr int ANIM_CODE_LAST = 64;
constexpr int ANIM_SET_ROTATION = 1000;
constexpr int ANIM_SET_FRAME = 1010;
constexpr int CRITTER_KNOCKED_DOWN = 0x2;

const char* program_name(Program* program)
{
    // A null name must not reach the "%s" of the log calls.
    return program->name != nullptr ? program->name : "";
}

bool is_critter(Object* object)
{
    return pid_type(object->pid) == OBJ_TYPE_CRITTER;
}

// The running script's owner; null after logging code 2 when the program has no script.
Object* script_owner(Program* program, const char* name)
{
    Script* script;
    // The script is fetched just to prove that it exists; the owner itself comes from opSelf,
    // which can still give null without a log line.
    if (scr_ptr(scr_find_sid_from_program(program), &script) == -1) {
        dbg_error(program, name, DBG_ERROR_NO_SID);
        return nullptr;
    }
    return opSelf(program);
}

void stand(Program* program, const char* name, bool reverse)
{
    // The object is popped before any test, so the stack is balanced on every way out. A missing
    // object means the script's own owner.
    Object* who = opPopObject(program);
    if (who == nullptr) {
        who = script_owner(program, name);
        if (who == nullptr) {
            return;
        }
    }
    // Outside sequences are not started during combat; the opcode then does nothing and logs
    // nothing.
    if (combat_running()) {
        return;
    }
    register_begin(1);
    if (reverse) {
        register_object_animate_reverse(who, ANIM_STAND, 0);
    } else {
        register_object_animate(who, ANIM_STAND, 0);
    }
    register_end();
}

void op_animate_stand_obj(Program* program)
{
    stand(program, "animate_stand_obj", false);
}

void op_animate_stand_reverse_obj(Program* program)
{
    stand(program, "animate_stand_reverse_obj", true);
}

void op_animate_move_obj_to_tile(Program* program)
{
    // Arguments come off in reverse order: flags, tile, object. All three are popped before the
    // first test can return.
    int flags = programStackPopInteger(program);
    // Popped as a value of any kind, so that a wrong kind is logged below instead of ending the
    // program.
    ProgramValue tile = programStackPopValue(program);
    Object* who = opPopObject(program);
    if (who == nullptr) {
        dbg_error(program, "animate_move_obj_to_tile", DBG_ERROR_OBJ_NULL);
        return;
    }
    if (tile.opcode != VALUE_TYPE_INT) {
        // This code's text is "follows": the reason is printed by the next call.
        dbg_error(program, "animate_move_obj_to_tile", DBG_ERROR_FOLLOWS);
        debug_printf(" Invalid tile type.");
        return;
    }
    // A negative tile is ignored without a log line.
    if (tile.integerValue < 0) {
        return;
    }
    Script* script;
    // Only the existence of the script matters here; the pointer is not used afterwards.
    if (scr_ptr(scr_find_sid_from_program(program), &script) == -1) {
        dbg_error(program, "animate_move_obj_to_tile", DBG_ERROR_NO_SID);
        return;
    }
    if (!critter_is_active(who) || combat_running()) {
        return;
    }
    // Bit 0x10 asks for the critter's present sequences to be ended first. It is then removed,
    // because what is left chooses the gait: 0x10 becomes 0 and walks, 0x11 becomes 1 and runs.
    if ((flags & 0x10) != 0) {
        // Ending its sequences may run what they still had to do, which may destroy the critter.
        who = register_clear_found(who);
        if (who == nullptr) {
            return;
        }
        flags &= ~0x10;
    }
    register_begin(1);
    if (flags == 0) {
        register_object_move_to_tile(who, tile.integerValue, who->elevation, -1, 0);
    } else {
        register_object_run_to_tile(who, tile.integerValue, who->elevation, -1, 0);
    }
    register_end();
}

void op_animate_jump(Program* program)
{
    debug_printf("\nScript Error: %s: op_animate_jump: INVALID ACTION!", program_name(program));
}

void op_anim_busy(Program* program)
{
    Object* who = opPopObject(program);
    if (who == nullptr) {
        dbg_error(program, "anim_busy", DBG_ERROR_OBJ_NULL);
        // A result is pushed on the error path too, since the script expects one value either way.
        programStackPushInteger(program, 0);
        return;
    }
    programStackPushInteger(program, anim_busy(who) != 0 ? 1 : 0);
}

void op_anim(Program* program)
{
    // The meaning of param depends on anim: for 1000 it is the rotation, for 1010 the frame, and
    // for an animation 0 plays forwards and anything else backwards.
    int param = programStackPopInteger(program);
    int anim = programStackPopInteger(program);
    Object* who = opPopObject(program);
    if (who == nullptr) {
        dbg_error(program, "anim", DBG_ERROR_OBJ_NULL);
        return;
    }
    if (anim > ANIM_CODE_LAST) {
        Rect rect;
        if (anim == ANIM_SET_ROTATION) {
            // A rotation above 5 is dropped silently. The rectangle is redrawn only after the
            // change succeeded, as it is filled in by that call.
            if (param <= 5 && obj_set_rotation(who, param, &rect) == 0) {
                tile_refresh_rect(&rect, map_elevation);
            }
        } else if (anim == ANIM_SET_FRAME) {
            if (obj_set_frame(who, param, &rect) == 0) {
                tile_refresh_rect(&rect, map_elevation);
            }
        } else {
            debug_printf("\nScript Error: %s: op_anim: anim out of range", program_name(program));
        }
        return;
    }
    // A death animation may come back as 20, which then counts as a fall below. With violence
    // level 1, 55 becomes 20 and the critter ends in image 48.
    anim = correctDeath(who, anim, true);
    register_begin(1);
    int weapon = fid_weapon_code(who->fid);
    int direction = fid_direction(who->fid);
    if (param == 0) {
        register_object_animate(who, anim, 0);
        // After a fall the image is changed to the matching lying one. The change is registered
        // after the animation, so it follows it in the sequence.
        if (anim >= ANIM_FALL_FIRST && anim <= ANIM_FALL_LAST) {
            int fid = art_id(OBJ_TYPE_CRITTER, fid_index(who->fid), anim + ANIM_LYING_OFFSET, weapon, direction);
            register_object_change_fid(who, fid, -1);
        }
        // The critter's other results (dead, crippled, blinded) stay: a forward animation is no cure.
    } else {
        // Played backwards, 36 and 37 end in the lying images 49 and 48; other animations keep
        // their own code for the final image.
        int fidAnim = anim == 36 ? 49 : anim == 37 ? 48 : anim;
        int fid = art_id(fid_type(who->fid), fid_index(who->fid), fidAnim, weapon, direction);
        register_object_animate_reverse(who, anim, 0);
        // The critter data may be written only for a critter, as other kinds of object do not use
        // that part. The bit is set at once, while the sequence is still being registered.
        if (is_critter(who)) {
            who->data.critter.combat.results |= CRITTER_KNOCKED_DOWN;
        }
        register_object_change_fid(who, fid, -1);
    }
    register_end();
}

void op_reg_anim_func(Program* program)
{
    ProgramValue param = programStackPopValue(program);
    int func = programStackPopInteger(program);
    // Both arguments are already popped, so a call in combat leaves a balanced stack and neither
    // opens, clears nor closes a sequence.
    if (combat_running()) {
        return;
    }
    // Function 1 opens a sequence, the step opcodes below append to it, and 3 closes it. Function
    // 2 clears the sequences of an object, and other numbers do nothing.
    switch (func) {
    case 1:
        register_begin(param.integerValue);
        break;
    case 2:
        // Only an object value names an object: an integer is never taken for one.
        if (param.opcode == VALUE_TYPE_PTR) {
            Object* object = opObject(param.integerValue);
            if (object != nullptr) {
                register_clear(object);
            }
        }
        break;
    case 3:
        register_end();
        break;
    default:
        break;
    }
}

// Pops the object and two integers of a step opcode; false (after reporting a missing object outside combat)
// when the step is not to be appended. Combat is tested first: in combat a missing object is not reported.
bool step_args(Program* program, const char* name, Object** who, int* first, int* second)
{
    *second = programStackPopInteger(program);
    *first = programStackPopInteger(program);
    *who = opPopObject(program);
    if (combat_running()) {
        return false;
    }
    if (*who == nullptr) {
        dbg_error(program, name, DBG_ERROR_OBJ_NULL);
        return false;
    }
    return true;
}

void op_reg_anim_animate(Program* program)
{
    Object* who;
    int anim;
    int delay;
    if (!step_args(program, "reg_anim_animate", &who, &anim, &delay)) {
        return;
    }
    // Animation 20 of this one critter is left out when the violence level is 0 or 1, and also
    // when the setting can't be read. Level 2 lets it through.
    if (anim == ANIM_FALL_FIRST && who->pid == PID_VIOLENT_FALL) {
        int violence;
        if (!config_get_value(&game_config, "preferences", "violence_level", &violence) || violence <= 1) {
            return;
        }
    }
    register_object_animate(who, anim, delay);
}

void op_reg_anim_animate_reverse(Program* program)
{
    Object* who;
    int anim;
    int delay;
    if (step_args(program, "reg_anim_animate_reverse", &who, &anim, &delay)) {
        register_object_animate_reverse(who, anim, delay);
    }
}

// The destination object of the two object steps.
bool object_step_args(Program* program, const char* name, Object** who, Object** dest, int* delay)
{
    *delay = programStackPopInteger(program);
    *dest = opPopObject(program);
    *who = opPopObject(program);
    // Tested after all three pops and before the null test, as in step_args: in combat the step is
    // dropped without a report.
    if (combat_running()) {
        return false;
    }
    if (*who == nullptr) {
        dbg_error(program, name, DBG_ERROR_OBJ_NULL);
        return false;
    }
    return true;
}

void op_reg_anim_obj_move_to_obj(Program* program)
{
    Object* who;
    Object* dest;
    int delay;
    if (object_step_args(program, "reg_anim_obj_move_to_obj", &who, &dest, &delay)) {
        register_object_move_to_object(who, dest, -1, delay);
    }
}

void op_reg_anim_obj_run_to_obj(Program* program)
{
    Object* who;
    Object* dest;
    int delay;
    if (object_step_args(program, "reg_anim_obj_run_to_obj", &who, &dest, &delay)) {
        register_object_run_to_object(who, dest, -1, delay);
    }
}

void op_reg_anim_obj_move_to_tile(Program* program)
{
    Object* who;
    int tile;
    int delay;
    if (step_args(program, "reg_anim_obj_move_to_tile", &who, &tile, &delay)) {
        // The target elevation is the one the object is on when the step is registered, not when
        // it is played.
        register_object_move_to_tile(who, tile, who->elevation, -1, delay);
    }
}

void op_reg_anim_obj_run_to_tile(Program* program)
{
    Object* who;
    int tile;
    int delay;
    if (step_args(program, "reg_anim_obj_run_to_tile", &who, &tile, &delay)) {
        register_object_run_to_tile(who, tile, who->elevation, -1, delay);
    }
}

void op_reg_anim_animate_forever(Program* program)
{
    // This opcode has no delay argument, so step_args, which pops two integers, can't serve it.
    // The tests keep the same order: combat first, then the missing object.
    int anim = programStackPopInteger(program);
    Object* who = opPopObject(program);
    if (combat_running()) {
        return;
    }
    if (who == nullptr) {
        dbg_error(program, "reg_anim_animate_forever", DBG_ERROR_OBJ_NULL);
        return;
    }
    register_object_animate_forever(who, anim, -1);
}

void op_anim_action_frame(Program* program)
{
    int anim = programStackPopInteger(program);
    Object* who = opPopObject(program);
    if (who == nullptr) {
        dbg_error(program, "anim_action_frame", DBG_ERROR_OBJ_NULL);
        programStackPushInteger(program, 0);
        return;
    }
    // The art is looked up with weapon code 0, whatever the object holds, and with the object's
    // type, index and rotation.
    int fid = art_id(fid_type(who->fid), fid_index(who->fid), anim, 0, who->rotation);
    CacheEntry* handle = nullptr;
    Art* art = art_ptr_lock(fid, &handle);
    int frame = 0;
    // Missing art gives frame 0. Art that was locked has to be unlocked through the handle, and
    // only after the frame number has been read.
    if (art != nullptr) {
        frame = art_frame_action_frame(art);
        art_ptr_unlock(handle);
    }
    programStackPushInteger(program, frame);
}

// Sounds go on also during combat: they take no turn.
void op_reg_anim_play_sfx(Program* program)
{
    int delay = programStackPopInteger(program);
    const char* name = programStackPopString(program);
    Object* who = opPopObject(program);
    if (who == nullptr) {
        dbg_error(program, "reg_anim_play_sfx", DBG_ERROR_OBJ_NULL);
        return;
    }
    // The name comes from the script, so it is checked before it is registered; a refused name is
    // logged and no step is added.
    if (!intExtraSoundNameIsPlain(name)) {
        debug_printf("\nScript Error: %s: op_reg_anim_play_sfx: bad sound name", program_name(program));
        return;
    }
    register_object_play_sfx(who, name, delay);
}

} // namespace

// Replaces a death animation (51 to 63) that can't or should not be shown; other codes come back
// unchanged. It stays when the violence level is above 2 and the critter has art for it. Otherwise
// the result is 20, or, when fallback20 is false, 21 if that art exists. So 55 at level 2 gives 20
// for op_anim.
int correctDeath(Object* critter, int anim, bool fallback20)
{
    if (anim < ANIM_DEATH_FIRST || anim > ANIM_DEATH_LAST) {
        return anim;
    }
    int violence;
    if (!config_get_value(&game_config, "preferences", "violence_level", &violence)) {
        // A setting that can't be read counts as level 3, so the death is shown if its art exists.
        violence = 3;
    }
    int index = fid_index(critter->fid);
    int weapon = fid_weapon_code(critter->fid);
    if (violence > 2 && art_exists(art_id(OBJ_TYPE_CRITTER, index, anim, weapon, critter->rotation + 1))) {
        return anim;
    }
    if (fallback20) {
        return ANIM_FALL_FIRST;
    }
    return art_exists(art_id(OBJ_TYPE_CRITTER, index, 21, weapon, critter->rotation + 1)) ? 21 : ANIM_FALL_FIRST;
}

void intExtraRegisterAnim()
{
    // The numbers must agree with the rows of the opcode table, which describe the same opcodes
    // but are not consulted here.
    interpretAddFunc(0x80CC, op_animate_stand_obj);
    interpretAddFunc(0x80CD, op_animate_stand_reverse_obj);
    interpretAddFunc(0x80CE, op_animate_move_obj_to_tile);
    interpretAddFunc(0x80CF, op_animate_jump);
    interpretAddFunc(0x80E7, op_anim_busy);
    interpretAddFunc(0x810C, op_anim);
    interpretAddFunc(0x810E, op_reg_anim_func);
    interpretAddFunc(0x810F, op_reg_anim_animate);
    interpretAddFunc(0x8110, op_reg_anim_animate_reverse);
    interpretAddFunc(0x8111, op_reg_anim_obj_move_to_obj);
    interpretAddFunc(0x8112, op_reg_anim_obj_run_to_obj);
    interpretAddFunc(0x8113, op_reg_anim_obj_move_to_tile);
    interpretAddFunc(0x8114, op_reg_anim_obj_run_to_tile);
    interpretAddFunc(0x8126, op_reg_anim_animate_forever);
    interpretAddFunc(0x813A, op_anim_action_frame);
    interpretAddFunc(0x813B, op_reg_anim_play_sfx);
}

} // namespace drovane
