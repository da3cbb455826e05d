// Game opcodes: script context, variables and messages.
#include "int/intextra_args.h"
#include "int/intextra_local.h"

#include "game/base/config.h"
#include "game/scripts/scripts.h"
#include "game/base/game_monitor.h"
#include "game/base/game_shared.h"
#include "game/base/game_vars.h"
#include "game/base/game_config.h"
#include "game/base/game_text.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile_refresh.h"
#include "plib/color/color.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/rect.h"

#include <cstdio>

namespace drovane {

namespace {

// Where the colour cycle of float_msg stands; the first cycled text is red.
int float_msg_cycle = 1;

// The setting is looked up anew on each call, so nothing is cached here. A failed lookup and a
// stored false both give false.
bool show_script_messages()
{
    bool show = false;
    return configGetBool(&game_config, "debug", "show_script_messages", &show) && show;
}

// Without a running script the value is dropped silently; the other setters here that need a
// script report an error instead.
void op_scr_return(Program* program)
{
    // Popped before the script is looked up, so the stack is the same afterwards whether or not a
    // script is found.
    OpArgs a = opArgs(program, 0x80A2);
    Script* script = opScript(program);
    if (script != nullptr) {
        script->return_value = a.i(0);
    }
}

void op_how_much(Program* program)
{
    // Called only for its effect on the stack: the popped arguments are not used, but left in
    // place they would lie beneath the result.
    opArgs(program, 0x80B1);
    Script* script = opScript(program);
    if (script == nullptr) {
        dbg_error(program, "how_much", DBG_ERROR_NO_SID);
        // An opcode that yields a value pushes one on its failure path too, or the calling
        // expression would take whatever lay below.
        programStackPushInteger(program, 0);
        return;
    }
    programStackPushInteger(program, script->how_much);
}

// The text goes to the game monitor in any case; the debug log gets a copy only when the setting
// asks for it.
void op_display_msg(Program* program)
{
    const char* text = programStackPopString(program);
    game_monitor_print(text);
    if (show_script_messages()) {
        debug_printf("\n");
        debug_printf("%s", text);
    }
}

void op_script_overrides(Program* program)
{
    Script* script = opScript(program);
    if (script == nullptr) {
        dbg_error(program, "script_overrides", DBG_ERROR_NO_SID);
        return;
    }
    // The flag is only raised here; no opcode of this group lowers it again.
    script->script_overrides = 1;
}

void op_self_obj(Program* program)
{
    // With no living owner this pushes a null pointer and, unlike the source and target opcodes,
    // reports nothing.
    programStackPushPointer(program, opSelf(program));
}

// source_obj, target_obj and obj_being_used_with: a field of the script, no object when it cannot be found.
void push_script_object(Program* program, const char* name, bool source)
{
    Script* script = opScript(program);
    if (script == nullptr) {
        dbg_error(program, name, DBG_ERROR_NO_SID);
        programStackPushPointer(program, nullptr);
        return;
    }
    programStackPushPointer(program, source ? scr_source(script) : scr_target(script));
}

void op_source_obj(Program* program)
{
    push_script_object(program, "source_obj", true);
}

void op_target_obj(Program* program)
{
    push_script_object(program, "target_obj", false);
}

// Reads the same script field as target_obj; the two opcodes differ only in the name an error
// shows.
void op_obj_being_used_with(Program* program)
{
    push_script_object(program, "obj_being_used_with", false);
}

void op_dude_obj(Program* program)
{
    programStackPushPointer(program, obj_dude);
}

// The result is preset to the integer -1. That is what the script gets when no sid is found, and
// also if the lookup leaves the value untouched.
void op_local_var(Program* program)
{
    OpArgs a = opArgs(program, 0x80C1);
    ProgramValue value;
    value.opcode = VALUE_TYPE_INT;
    value.integerValue = -1;
    int sid = scr_find_sid_from_program(program);
    if (sid == -1) {
        dbg_error(program, "local_var", DBG_ERROR_NO_SID);
    } else {
        scr_get_local_var(sid, a.i(0), value);
    }
    programStackPushValue(program, value);
}

void op_set_local_var(Program* program)
{
    OpArgs a = opArgs(program, 0x80C2);
    int sid = scr_find_sid_from_program(program);
    if (sid == -1) {
        dbg_error(program, "set_local_var", DBG_ERROR_NO_SID);
        return;
    }
    // The whole value is handed over, its kind included, whereas set_global_var passes a bare
    // integer.
    scr_set_local_var(sid, a.i(0), a.values[1]);
}

void op_map_var(Program* program)
{
    OpArgs a = opArgs(program, 0x80C3);
    ProgramValue value;
    if (map_get_global_var(a.i(0), value) == -1) {
        // Both kind and number are written on failure, so what is pushed does not depend on what
        // the failed call left in value.
        value.opcode = VALUE_TYPE_INT;
        value.integerValue = -1;
    }
    programStackPushValue(program, value);
}

void op_set_map_var(Program* program)
{
    OpArgs a = opArgs(program, 0x80C4);
    map_set_global_var(a.i(0), a.values[1]);
}

void op_global_var(Program* program)
{
    OpArgs a = opArgs(program, 0x80C5);
    // The index is already popped at this point, so this exit leaves just the -1 on the stack.
    if (num_game_global_vars == 0) {
        int_debug("\nScript Error: %s: op_global_var: no global vars found!", program->name);
        programStackPushInteger(program, -1);
        return;
    }
    programStackPushInteger(program, game_get_global_var(a.i(0)));
}

void op_set_global_var(Program* program)
{
    OpArgs a = opArgs(program, 0x80C6);
    if (num_game_global_vars == 0) {
        int_debug("\nScript Error: %s: op_set_global_var: no global vars found!", program->name);
        return;
    }
    game_set_global_var(a.i(0), a.i(1));
}

// script_action, fixed_param and action_being_used: a number of the script, the failure value without one.
void push_script_number(Program* program, const char* name, int Script::*field, int failure)
{
    Script* script = opScript(program);
    if (script == nullptr) {
        dbg_error(program, name, DBG_ERROR_NO_SID);
        programStackPushInteger(program, failure);
        return;
    }
    // The member pointer picks which integer of the script is read, so one body with one error
    // path serves all three opcodes.
    programStackPushInteger(program, script->*field);
}

void op_script_action(Program* program)
{
    push_script_number(program, "script_action", &Script::action, 0);
}

void op_fixed_param(Program* program)
{
    push_script_number(program, "fixed_param", &Script::fixed_param, 0);
}

void op_action_being_used(Program* program)
{
    // Fails with -1 where the other two give 0, so a script can tell a missing script from a
    // stored action number of 0.
    push_script_number(program, "action_being_used", &Script::action_num, -1);
}

// Pushes a string on every path. A number of zero or below gives "Error" without a log line, while
// a missing text is logged first and then gives the same word.
void op_message_str(Program* program)
{
    OpArgs a = opArgs(program, 0x8105);
    int list = a.i(0);
    int number = a.i(1);
    if (number <= 0) {
        programStackPushString(program, "Error");
        return;
    }
    const char* text = scr_get_msg_str_speech(list, number, 1);
    if (text == nullptr) {
        debug_printf("\nError: No message file EXISTS!: index %d, line %d", list, number);
        text = "Error";
    }
    programStackPushString(program, text);
}

// The 15-bit colour of a float_msg colour value (any value not listed is light yellow).
int float_msg_color(int value)
{
    // Five bits a channel, red on top: 0x7C00 is 31,0,0 and 0x7D4A is 31,10,10. The greys repeat
    // one level, so 0x294A is 10,10,10. Value 8 has no case and takes the default, 31,31,11.
    switch (value) {
    case 1:
    case 5:
    case 10:
        return 0x294A;
    case 2:
        return 0x7C00;
    case 3:
        return 0x03E0;
    case 4:
        return 0x001F;
    case 6:
        return 0x5294;
    case 7:
        return 0x7D4A;
    case 9:
        return 0x7FFF;
    case 11:
        return 0x2108;
    case 12:
        return 0x3DEF;
    default:
        return 0x7FEB;
    }
}

void op_float_msg(Program* program)
{
    // Popped in reverse of the pushes: colour, text, object. The text is taken as a raw value so
    // that one of another kind can be reported below as missing text.
    int color = programStackPopInteger(program);
    ProgramValue textValue = programStackPopValue(program);
    Object* who = opObject(interpretPointerToHandle(programStackPopPointer(program)));
    const char* text = nullptr;
    // The dynamic bit is masked off so that strings built at run time pass as well as those stored
    // with the program.
    if ((textValue.opcode & ~VALUE_TYPE_DYNAMIC_BIT) == VALUE_TYPE_STRING) {
        text = interpretGetString(program, textValue.opcode, textValue.integerValue);
    }
    if (text == nullptr) {
        if (who == nullptr) {
            dbg_error(program, "float_msg");
        } else {
            debug_printf("\nScript Error: %s: op_float_msg: empty or blank string!", program->name);
        }
        return;
    }
    if (who == nullptr) {
        dbg_error(program, "float_msg");
        return;
    }
    if (text[0] == '\0') {
        debug_printf("\nScript Error: %s: op_float_msg: empty or blank string!", program->name);
        return;
    }
    // Text over an object on another level is skipped without an error, before the colour cycle
    // moves or the view is centred.
    if (who->elevation != map_elevation) {
        return;
    }
    int font = 101;
    int rgb;
    // The view is centred on obj_dude, not on the object the text floats over.
    if (color == -2) {
        rgb = 0x7C00;
        font = 103;
        if (obj_dude != nullptr) {
            tile_set_center(obj_dude->tile, 1);
        }
    } else if (color == -1) {
        // Stepped before use and shared by all programs: from 1 the first text gets 2, red. After
        // 12 the step gives 13, which wraps to 1, grey.
        float_msg_cycle++;
        if (float_msg_cycle > 12) {
            float_msg_cycle = 1;
        }
        rgb = float_msg_color(float_msg_cycle);
    } else {
        rgb = float_msg_color(color);
    }
    // The text is measured in place: hand over a copy the program's string table does not share.
    char copy[1024];
    // Longer text is cut to 1023 characters plus the terminator.
    snprintf(copy, sizeof(copy), "%s", text);
    Rect rect;
    // colorTable turns the 15-bit colour into the value drawn with. The rectangle is used only
    // after success, since nothing sets it before the call.
    if (game_text_create(who, copy, font, colorTable[rgb], colorTable[0], &rect) != -1) {
        tile_refresh_rect(&rect, who->elevation);
    }
}

void op_debug_msg(Program* program)
{
    // Popped even when messages are off, so the setting cannot change the stack.
    const char* text = programStackPopString(program);
    if (show_script_messages()) {
        debug_printf("\n");
        debug_printf("%s", text);
    }
}

} // namespace

// Handlers that call opArgs repeat their number there to find their argument row. The two numbers
// must agree, or the handler pops by another opcode's row.
void intExtraRegisterContext()
{
    interpretAddFunc(0x80A2, op_scr_return);
    interpretAddFunc(0x80B1, op_how_much);
    interpretAddFunc(0x80B8, op_display_msg);
    interpretAddFunc(0x80B9, op_script_overrides);
    interpretAddFunc(0x80BC, op_self_obj);
    interpretAddFunc(0x80BD, op_source_obj);
    interpretAddFunc(0x80BE, op_target_obj);
    interpretAddFunc(0x80BF, op_dude_obj);
    interpretAddFunc(0x80C0, op_obj_being_used_with);
    interpretAddFunc(0x80C1, op_local_var);
    interpretAddFunc(0x80C2, op_set_local_var);
    interpretAddFunc(0x80C3, op_map_var);
    interpretAddFunc(0x80C4, op_set_map_var);
    interpretAddFunc(0x80C5, op_global_var);
    interpretAddFunc(0x80C6, op_set_global_var);
    interpretAddFunc(0x80C7, op_script_action);
    interpretAddFunc(0x80F7, op_fixed_param);
    interpretAddFunc(0x80FA, op_action_being_used);
    interpretAddFunc(0x8105, op_message_str);
    interpretAddFunc(0x810A, op_float_msg);
    interpretAddFunc(0x8154, op_debug_msg);
}

} // namespace drovane
