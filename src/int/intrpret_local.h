// Private records and fast stack access shared by the interpreter's source files.
#pragma once

#include "int/intrpret.h"

#include <cstring>

namespace drovane {

inline int interpretReadInt(const unsigned char* p)
{
    return (int)(((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3]);
}

// A big-endian opcode word in one load.
inline unsigned interpretReadWord(const unsigned char* p)
{
    uint16_t v;
    memcpy(&v, p, sizeof v);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap16(v);
#endif
    return v;
}

inline void interpretWriteInt(unsigned char* p, int value)
{
    uint32_t v = (uint32_t)value;
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

inline ProgramValue makeValue(uint16_t tag, int payload)
{
    ProgramValue value;
    value.opcode = tag;
    value.integerValue = payload;
    return value;
}

inline bool valueIsString(uint16_t tag)
{
    return (tag & ~VALUE_TYPE_DYNAMIC_BIT) == VALUE_TYPE_STRING;
}

// Slow paths of the stacks, kept out of line so the fast paths stay small.
void interpretStackOverflow(Program* program, ProgramStack* stack);
ProgramValue interpretStackUnderflow(Program* program, ProgramStack* stack);
void interpretStackGrow(ProgramStack* stack);

inline void stackPush(Program* program, ProgramStack* stack, ProgramValue value)
{
    if (stack->count >= stack->capacity) {
        if (stack->count >= PROGRAM_STACK_LIMIT) {
            interpretStackOverflow(program, stack);
            return;
        }
        interpretStackGrow(stack);
    }
    stack->values[stack->count++] = value;
}

inline ProgramValue stackPop(Program* program, ProgramStack* stack)
{
    if (stack->count <= 0) {
        return interpretStackUnderflow(program, stack);
    }
    return stack->values[--stack->count];
}

inline void pushValue(Program* program, ProgramValue value)
{
    stackPush(program, &program->stack, value);
}

inline void pushInt(Program* program, int value)
{
    stackPush(program, &program->stack, makeValue(VALUE_TYPE_INT, value));
}

inline ProgramValue popValue(Program* program)
{
    return stackPop(program, &program->stack);
}

inline int popInt(Program* program)
{
    ProgramStack* stack = &program->stack;
    if (stack->count > 0 && stack->values[stack->count - 1].opcode == VALUE_TYPE_INT) {
        return stack->values[--stack->count].integerValue;
    }
    return programStackPopInteger(program);
}

// Program-list and scheduling hooks used by the loop and the opcodes.
unsigned int interpretClock();
// The opcodes that start programs live with the program list.
void op_callstart(Program* program);
void op_exec(Program* program);
void op_spawn(Program* program);
void op_fork(Program* program);
void interpretRemoveReferencesOnce(Program* program);
// Wait functions that may come back from a saved frame on a stack.
void interpretNoteWaitFunc(InterpretCheckWaitFunc func);
bool interpretKnownWaitFunc(InterpretCheckWaitFunc func);
// Replaces the current program without a run (calls from outside push with none, so a full stack is only logged).
void interpretSetCurrentProgram(Program* program);
// Lets the loop run the plain cases of the core slots inline (until a slot is registered again).
void interpretMarkCoreSlots(int first, int last);
// Install the core opcode handlers.
void interpretInstallCoreOpcodes();
// Name of the procedure that holds the instruction pointer, for messages.
const char* interpretFindCurrentProcName(Program* program);

} // namespace drovane
