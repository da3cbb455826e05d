// The game's opcode library: registration and the frame its handlers share.
#include "int/intextra.h"
#include "int/intextra_local.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/base/game_saves.h"
#include "plib/vxw/debug.h"

namespace drovane {

namespace {

// Game opcodes are described by a table with one row each, and the helpers here carry out what a
// row says about arguments and results. Start-up calls one registration function per group of
// opcodes, and those bind the handlers. A handler typically pops its arguments, may hold the guard
// flag while it works, and pushes a result or the failure value. The guard and halt states are
// bits in the program's own flags. Error reports go to the debug log and do not stop the script.
const OpcodeInfo opcodeTable[INT_EXTRA_OPCODE_COUNT] = {
#include "int/intextra_table.inc"
};

// Indexed by DbgErrorCode, so the order of the texts must match the enum.
const char* const dbg_error_strs[] = {
    "unimped",
    "obj is NULL",
    "can't match program to sid",
    "follows",
};

// The array given to opPopArgs needs room for as many values as the row has arguments, up to this
// number.
constexpr int MAX_ARGS = 8;

} // namespace

const OpcodeInfo* intExtraOpcodeInfo(int opcode)
{
    if (opcode < INT_EXTRA_FIRST_OPCODE || opcode > INT_EXTRA_LAST_OPCODE) {
        return nullptr;
    }
    // Rows are found by position and not by their opcode field, so the table must stay in opcode
    // order without gaps: 0x80A3 gives row 2.
    return &opcodeTable[opcode - INT_EXTRA_FIRST_OPCODE];
}

int initIntExtra()
{
    intExtraRegisterContext();
    intExtraRegisterSkill();
    intExtraRegisterCritter();
    intExtraRegisterQuery();
    intExtraRegisterCreate();
    intExtraRegisterInventory();
    intExtraRegisterAnim();
    intExtraRegisterDialogue();
    intExtraRegisterTime();
    intExtraRegisterMap();
    intExtraRegisterScreen();
    intExtraRegisterSound();
    return 0;
}

void intExtraClose()
{
}

void updateIntExtra()
{
}

void intExtraRemoveProgramReferences(Program*)
{
}

void dbg_error(Program* program, const char* name, int code)
{
    // A code outside the table is reported as "unimped" rather than read past the array.
    if (code < 0 || code > DBG_ERROR_FOLLOWS) {
        code = DBG_ERROR_UNIMPED;
    }
    char text[260];
    std::snprintf(text, sizeof(text), "Script Error: %s: op_%s: %s",
        program != nullptr && program->name != nullptr ? program->name : "", name, dbg_error_strs[code]);
    debug_printf("%s", text);
}

void dbg_error(Program* program, const char* name)
{
    dbg_error(program, name, DBG_ERROR_OBJ_NULL);
}

void int_debug(const char* format, ...)
{
    char text[260];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign that came in with an argument is not
    // taken as a format again.
    debug_printf("%s", text);
}

void opGuardBegin(Program* program)
{
    // The guard is a single bit and not a count, so pairs do not nest: the first opGuardEnd clears
    // it.
    program->flags |= OPCODE_GUARD_FLAG;
}

void opGuardEnd(Program* program)
{
    program->flags &= ~OPCODE_GUARD_FLAG;
}

void opHalt(Program* program)
{
    program->flags |= OPCODE_HALT_FLAG;
}

bool opRefuseWhileLoading(Program* program, const char* name)
{
    // The program's stack is not touched here; popping arguments and pushing a result stay with
    // the handler.
    if (!game_saves_is_loading()) {
        return false;
    }
    char text[260];
    std::snprintf(text, sizeof(text), "Script Error: %s: op_%s: %s", program->name != nullptr ? program->name : "",
        name, "refused while a game loads");
    debug_printf("%s", text);
    return true;
}

void opPopArgs(Program* program, const OpcodeInfo* info, ProgramValue* values)
{
    int count = static_cast<int>(std::strlen(info->args));
    // The last argument lies on top of the stack, so the row is read backwards. For "oi" the
    // integer is popped into values[1], then the object into values[0].
    for (int i = count - 1; i >= 0; i--) {
        ProgramValue value;
        value.opcode = VALUE_TYPE_INT;
        value.integerValue = 0;
        switch (info->args[i]) {
        case 'i':
            value.integerValue = programStackPopInteger(program);
            break;
        case 'o':
            value.opcode = VALUE_TYPE_PTR;
            // The object is kept as an integer handle, which opObject later turns back into a
            // pointer.
            value.integerValue = interpretPointerToHandle(programStackPopPointer(program));
            break;
        case 's': {
            // The text itself stays with the program; the frame only checks the kind.
            programStackPopString(program);
            value.opcode = VALUE_TYPE_STRING;
            break;
        }
        default:
            value = programStackPopValue(program);
            break;
        }
        // Arguments past the eighth are still popped, which keeps the stack balanced, but they are
        // not stored.
        if (i < MAX_ARGS) {
            values[i] = value;
        }
    }
}

void opPushFailure(Program* program, char kind)
{
    switch (kind) {
    case 'i':
    case 'v':
        programStackPushInteger(program, 0);
        break;
    case 'o':
        programStackPushPointer(program, nullptr);
        break;
    case 's':
        programStackPushString(program, "");
        break;
    // '-' ends here: an opcode without a result must leave the stack as it is.
    default:
        break;
    }
}

} // namespace drovane
