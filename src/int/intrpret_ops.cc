// The core opcodes 0x8000-0x804B.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "compat.h"
#include "int/export.h"
#include "int/intrpret.h"
#include "int/intrpret_local.h"
#include "int/intrpret_opcodes.h"

namespace drovane {

// Room for a formatted number: the widest "%.5f" of a float is 39 digits, a point and 5 decimals.
static constexpr int NUMBER_BUFFER = 64;

// Converts a float to int without ever casting a value the int cannot hold, which C++ leaves
// undefined. NaN becomes 0, and values beyond either end stick to that end, so 3e9 gives
// 2147483647. op_floor and op_bitwise both convert through here.
static int floatToInt(float value)
{
    // NaN has to be caught first: it compares false with both limits below and would fall through
    // to the cast.
    if (std::isnan(value)) {
        return 0;
    }
    // The bound is 2^31 because INT32_MAX itself has no exact float. -2^31 does have one, so the
    // lower test is strict and that value goes on to the cast.
    if (value >= 2147483648.0f) {
        return INT32_MAX;
    }
    if (value < -2147483648.0f) {
        return INT32_MIN;
    }
    // The cast drops the fraction toward zero: 2.7 gives 2 and -2.7 gives -2.
    return (int)value;
}

// Writes a number or pointer as text for comparison or concatenation with a string. The buffer
// must hold NUMBER_BUFFER bytes. A string tag would give empty text here, so callers look for
// strings with valueIsString first.
static void formatValue(char* buffer, ProgramValue value)
{
    switch (value.opcode) {
    case VALUE_TYPE_FLOAT:
        // Five decimals are always written, so 1.5 becomes 1.50000. Scripts see this both in
        // joined strings and in comparisons of a float with a string.
        snprintf(buffer, NUMBER_BUFFER, "%.5f", (double)value.floatValue);
        break;
    case VALUE_TYPE_INT:
        snprintf(buffer, NUMBER_BUFFER, "%d", value.integerValue);
        break;
    case VALUE_TYPE_PTR:
        snprintf(buffer, NUMBER_BUFFER, "%p", interpretHandleToPointer(value.integerValue));
        break;
    default:
        buffer[0] = '\0';
        break;
    }
}

static inline ProgramValue floatValue(float value)
{
    ProgramValue v;
    v.opcode = VALUE_TYPE_FLOAT;
    v.floatValue = value;
    return v;
}

static inline void pushFloat(Program* program, float value)
{
    pushValue(program, floatValue(value));
}

// Guards the handlers that read or write the procedure table by an index taken from the stack.
// They go on to use the index at once, so they depend on interpretError not coming back.
static void checkProcedureIndex(Program* program, int index)
{
    if (!programProcedureIndexValid(program, index)) {
        interpretError("Invalid procedure index %d", index);
    }
}

// Finds variable n counted from base, for globals (basePointer) and locals (framePointer) alike.
// The sum is made in 64 bits so that an extreme n cannot wrap round into range. Base -2 with n 3
// reaches entry 1, which is accepted when the stack holds at least two values.
static ProgramValue* frameEntry(Program* program, int base, int n)
{
    // A frame base may be negative (push_base with more values than the stack holds); only the entry it
    // reaches must lie inside the stack.
    long long index = (long long)base + n;
    if (index < 0 || index >= program->stack.count) {
        interpretError("Variable index %d out of range", n);
    }
    return &program->stack.values[index];
}

// Turns an operand's payload into a name from the program's identifiers. Empty text counts as a
// bad offset. The operand's tag is not looked at.
static const char* identifierOperand(Program* program, ProgramValue value)
{
    const char* name = interpretGetName(program, value.integerValue);
    if (name[0] == '\0') {
        interpretError("Invalid identifier offset %d", value.integerValue);
    }
    return name;
}

static void op_noop(Program*)
{
}

// Pushes the 32-bit constant that follows the opcode word. The pointer already stands past that
// word on entry and is left past the operand. A single handler serves constants of several types,
// since the opcode word itself becomes the value's tag.
static void op_const(Program* program)
{
    int ip = program->instructionPointer;
    // Subtracting from the size, rather than adding to ip, keeps the test free of overflow. In a
    // 100-byte image the last ip accepted is 96, and an image under 4 bytes accepts none.
    if (ip < 0 || ip > program->dataSize - 4) {
        interpretError("Instruction pointer out of range: %d", ip);
    }
    int payload = interpretReadInt(program->data + ip);
    program->instructionPointer = ip + 4;
    // The upper half of flags holds the opcode word being run, which tells an integer constant
    // from a float or a string.
    pushValue(program, makeValue((uint16_t)(program->flags >> 16), payload));
}

// Critical state is one bit, not a depth: after two starts a single op_critical_done ends it.
static void op_critical_start(Program* program)
{
    program->flags |= PROGRAM_FLAG_CRITICAL;
}

static void op_critical_done(Program* program)
{
    program->flags &= ~PROGRAM_FLAG_CRITICAL;
}

static void op_jmp(Program* program)
{
    program->instructionPointer = popInt(program);
}

// Jumps to a procedure's body. It saves no return address: the script has put that on the return
// stack beforehand, with op_d_to_a, for op_pop_return to find. The argument count pushed under the
// index stays on the stack for the op_push_base that opens the body.
static void op_call(Program* program)
{
    int index = popInt(program);
    checkProcedureIndex(program, index);
    int flags = programGetProcedureField(program, index, PROCEDURE_FLAGS_OFFSET);
    // For an imported procedure only the index is consumed, and execution goes on at the
    // instruction after the call.
    if ((flags & PROCEDURE_FLAG_IMPORTED) != 0) {
        return;
    }
    program->instructionPointer = programGetProcedureField(program, index, PROCEDURE_BODY_OFFSET);
    if ((flags & PROCEDURE_FLAG_CRITICAL) != 0) {
        program->flags |= PROGRAM_FLAG_CRITICAL;
    }
}

// Schedules a procedure for a later time instead of entering it. The index lies on top and the
// delay under it.
static void op_call_at(Program* program)
{
    int index = popInt(program);
    int delay = popInt(program);
    checkProcedureIndex(program, index);
    // The delay is scaled by 1000, unlike op_wait's operand, which is added as it is: a delay of 5
    // at clock 20000 gives 25000. Unsigned arithmetic makes an overflow wrap with the clock rather
    // than be undefined.
    unsigned time = interpretClock() + (unsigned)delay * 1000u;
    programSetProcedureField(program, index, PROCEDURE_TIME_OFFSET, (int)time);
    int flags = programGetProcedureField(program, index, PROCEDURE_FLAGS_OFFSET);
    // The bit is added to the flags read back, so marks such as imported or critical survive the
    // scheduling.
    programSetProcedureField(program, index, PROCEDURE_FLAGS_OFFSET, flags | PROCEDURE_FLAG_TIMED);
}

// Schedules a procedure on a condition. The condition operand is stored as an integer and not
// evaluated here. As in op_call_at, the other flag bits are kept.
static void op_call_condition(Program* program)
{
    int index = popInt(program);
    int condition = popInt(program);
    checkProcedureIndex(program, index);
    programSetProcedureField(program, index, PROCEDURE_CONDITION_OFFSET, condition);
    int flags = programGetProcedureField(program, index, PROCEDURE_FLAGS_OFFSET);
    programSetProcedureField(program, index, PROCEDURE_FLAGS_OFFSET, flags | PROCEDURE_FLAG_CONDITIONAL);
}

// Moves the top of the return stack to the value stack, tag included. With op_d_to_a it carries a
// result past the end of a frame: the value is parked on the return stack, op_pop_to_base drops
// the frame, and the value is then brought back.
static void op_a_to_d(Program* program)
{
    pushValue(program, stackPop(program, &program->returnStack));
}

static void op_d_to_a(Program* program)
{
    stackPush(program, &program->returnStack, popValue(program));
}

// Ends the program and also lets go of a parent that was waiting for it, then drops references to
// it. op_exit_prog sets only the flag.
static void op_exit(Program* program)
{
    program->flags |= PROGRAM_FLAG_EXITED;
    Program* parent = program->parent;
    if (parent != nullptr && (parent->flags & PROGRAM_FLAG_WAITING_FOR_CHILD) != 0) {
        parent->flags &= ~PROGRAM_FLAG_WAITING_FOR_CHILD;
    }
    interpretRemoveReferencesOnce(program);
}

// Frees the parent from waiting on this program. The parent's child link is cleared only if it
// still names this program, so a link to a different child is left alone. This program's own
// parent field stays set.
static void op_detach(Program* program)
{
    Program* parent = program->parent;
    if (parent != nullptr) {
        parent->flags &= ~(PROGRAM_FLAG_WAITING_FOR_OTHER | PROGRAM_FLAG_WAITING_FOR_CHILD);
        if (parent->child == program) {
            parent->child = nullptr;
        }
    }
}

static void op_exit_prog(Program* program)
{
    program->flags |= PROGRAM_FLAG_EXITED;
}

static void op_stop_prog(Program* program)
{
    program->flags |= PROGRAM_FLAG_STOPPED;
}

static void op_fetch_global(Program* program)
{
    int n = popInt(program);
    // The entry is copied into the argument before the push starts, so growing the stack cannot
    // disturb the value being read.
    pushValue(program, *frameEntry(program, program->basePointer, n));
}

// Takes the variable number from the top and the value from under it. Both are popped before
// frameEntry checks the range, so the target cannot be one of the operands: with 5 entries on the
// stack, only 0 to 2 can be written.
static void op_store_global(Program* program)
{
    int n = popInt(program);
    ProgramValue value = popValue(program);
    *frameEntry(program, program->basePointer, n) = value;
}

// Reads an exported variable by name. A nonzero result from the export layer means failure, and
// value is used only after that test.
static void op_fetch_external(Program* program)
{
    const char* name = identifierOperand(program, popValue(program));
    ProgramValue value;
    if (exportFetchVariable(program, name, &value) != 0) {
        interpretError("External variable %s does not exist\n", name);
    }
    pushValue(program, value);
}

static void op_store_external(Program* program)
{
    const char* name = identifierOperand(program, popValue(program));
    ProgramValue value = popValue(program);
    if (exportStoreVariable(program, name, value) != 0) {
        interpretError("External variable %s does not exist\n", name);
    }
}

static void op_export_var(Program* program)
{
    const char* name = identifierOperand(program, popValue(program));
    if (exportExportVariable(program, name) != 0) {
        interpretError("External variable %s already exists", name);
    }
}

// Publishes a procedure under its own name. The index is on top, with the argument count below.
// The body offset is read from the table now and handed over as the address. A procedure whose
// name cannot be read fails the same way as a refused export.
static void op_export_proc(Program* program)
{
    int index = popInt(program);
    int argumentCount = popInt(program);
    checkProcedureIndex(program, index);
    const char* name = interpretGetName(program, programGetProcedureField(program, index, PROCEDURE_NAME_OFFSET));
    int address = programGetProcedureField(program, index, PROCEDURE_BODY_OFFSET);
    if (name[0] == '\0' || exportExportProcedure(program, name, address, argumentCount) != 0) {
        interpretError("Error exporting procedure %s", name);
    }
}

// Pushing b first leaves a on top, which exchanges the two entries together with their tags.
static void op_swap(Program* program)
{
    ProgramValue b = popValue(program);
    ProgramValue a = popValue(program);
    pushValue(program, b);
    pushValue(program, a);
}

static void op_swapa(Program* program)
{
    ProgramValue b = stackPop(program, &program->returnStack);
    ProgramValue a = stackPop(program, &program->returnStack);
    stackPush(program, &program->returnStack, b);
    stackPush(program, &program->returnStack, a);
}

static void op_pop(Program* program)
{
    popValue(program);
}

// Popping before the two pushes sends an empty stack down the usual underflow path instead of
// reading an entry that is not there.
static void op_dup(Program* program)
{
    ProgramValue value = popValue(program);
    pushValue(program, value);
    pushValue(program, value);
}

// Continues at the address on top of the return stack, taking the payload whatever its tag. In a
// normal return op_pop_base must run first, because the saved frame pointer lies above the
// address.
static void op_pop_return(Program* program)
{
    program->instructionPointer = stackPop(program, &program->returnStack).integerValue;
}

static void op_pop_exit(Program* program)
{
    program->instructionPointer = stackPop(program, &program->returnStack).integerValue;
    program->flags |= PROGRAM_FLAG_YIELD;
}

static void op_pop_address(Program* program)
{
    stackPop(program, &program->returnStack);
}

// A wait function read back from a stack must be one the system itself saved there.
static InterpretCheckWaitFunc waitFuncFromPointer(void* pointer)
{
    // Null passes as "no wait function". Any other pointer must have been recorded through
    // interpretNoteWaitFunc, as interpretInstallCoreOpcodes does for checkWait.
    InterpretCheckWaitFunc func = reinterpret_cast<InterpretCheckWaitFunc>(pointer);
    if (func != nullptr && !interpretKnownWaitFunc(func)) {
        interpretError("Invalid wait function");
    }
    return func;
}

// Programs are kept on the stacks as integer handles. The result is checked to be a program before
// a caller writes through it.
static Program* programFromHandle(int handle)
{
    Program* program = static_cast<Program*>(interpretHandleToPointer(handle));
    if (!interpretIsProgram(program)) {
        interpretError("Invalid program reference");
    }
    return program;
}

// Pops the saved window, wait function and flags that a call from outside pushed, and restores them.
static void popSavedState(Program* program)
{
    // The three entries come off in the reverse of the order they were pushed. All are popped and
    // checked before program is changed, so an error over the wait function leaves its window,
    // wait function and flags as they were.
    int window = programStackPopInteger(program);
    InterpretCheckWaitFunc waitFunc = waitFuncFromPointer(programStackPopPointer(program));
    int flags = programStackPopInteger(program);
    program->windowId = window;
    program->checkWaitFunc = waitFunc;
    // Only the bits in the mask are taken from the stack; the rest of flags becomes 0.
    program->flags = (unsigned)flags & PROGRAM_FLAGS_LOW_MASK;
}

// Pops the caller entries of an extern frame and restores the caller's wait function and flags.
static Program* popCaller(Program* program)
{
    // The caller's handle lies on top, then its wait function, then its flags. The caller is
    // written only once all three have been read and the wait function accepted. The return
    // address stays beneath them for the handler that called this.
    Program* caller = programFromHandle(stackPop(program, &program->returnStack).integerValue);
    InterpretCheckWaitFunc waitFunc = waitFuncFromPointer(
        interpretHandleToPointer(stackPop(program, &program->returnStack).integerValue));
    int flags = stackPop(program, &program->returnStack).integerValue;
    caller->checkWaitFunc = waitFunc;
    caller->flags = (unsigned)flags;
    return caller;
}

static void op_pop_flags(Program* program)
{
    popSavedState(program);
}

// The saved state comes from the value stack and the address from the return stack. This is the
// way back from a call made from outside the script.
static void op_pop_flags_return(Program* program)
{
    popSavedState(program);
    program->instructionPointer = stackPop(program, &program->returnStack).integerValue;
}

static void op_pop_flags_exit(Program* program)
{
    op_pop_flags_return(program);
    // The yield bit has to be set last: popSavedState replaces the flags and would wipe a bit set
    // earlier.
    program->flags |= PROGRAM_FLAG_YIELD;
}

// Return to another program, with no result. popCaller must come before the address is read, since
// the caller's three entries lie above it on this program's return stack.
static void op_pop_flags_return_extern(Program* program)
{
    popSavedState(program);
    popCaller(program);
    program->instructionPointer = stackPop(program, &program->returnStack).integerValue;
}

static void op_pop_flags_exit_extern(Program* program)
{
    op_pop_flags_return_extern(program);
    program->flags |= PROGRAM_FLAG_YIELD;
}

// Hands a result to the calling program. The value is popped first because the saved state lies
// beneath it. Both programs then get a new instruction pointer, each from its own return stack.
static void op_pop_flags_return_val_extern(Program* program)
{
    ProgramValue value = popValue(program);
    popSavedState(program);
    Program* caller = popCaller(program);
    // A string's payload is an offset into the strings of the program that owns it and means
    // nothing in another. The text is therefore added to the caller's strings and the value
    // rebuilt with the new offset.
    if (valueIsString(value.opcode)) {
        const char* text = interpretGetString(program, value.opcode, value.integerValue);
        value = makeValue(VALUE_TYPE_DYNAMIC_STRING, interpretAddString(caller, text));
    }
    // The value goes onto the caller's stack, while the running program is the one passed along
    // for overflow handling.
    stackPush(program, &caller->stack, value);
    // This reads the flags that popCaller has just restored, so it tests the caller's state as it
    // was when the call was made.
    if ((caller->flags & PROGRAM_FLAG_CRITICAL) != 0) {
        program->flags &= ~PROGRAM_FLAG_CRITICAL;
    }
    program->instructionPointer = stackPop(program, &program->returnStack).integerValue;
    caller->instructionPointer = stackPop(program, &caller->returnStack).integerValue;
}

// The result sits above the saved state, so it is lifted off, the state is restored and the value
// is put back on top.
static void op_pop_flags_return_val_exit(Program* program)
{
    ProgramValue value = popValue(program);
    popSavedState(program);
    program->instructionPointer = stackPop(program, &program->returnStack).integerValue;
    program->flags |= PROGRAM_FLAG_YIELD;
    pushValue(program, value);
}

// Here too the value is held aside while the extern return unwinds both stacks. It ends up on this
// program's own stack, not on the caller's.
static void op_pop_flags_return_val_exit_extern(Program* program)
{
    ProgramValue value = popValue(program);
    op_pop_flags_exit_extern(program);
    pushValue(program, value);
}

// Compares the count given by the script, on top, with the one in the procedure table. It is only
// a check: both operands are consumed and nothing is pushed.
static void op_check_arg_count(Program* program)
{
    int count = popInt(program);
    int index = popInt(program);
    checkProcedureIndex(program, index);
    if (programGetProcedureField(program, index, PROCEDURE_ARG_COUNT_OFFSET) != count) {
        interpretError("Wrong number of args to procedure %s\n",
            interpretGetName(program, programGetProcedureField(program, index, PROCEDURE_NAME_OFFSET)));
    }
}

// Finds a procedure by name, ignoring case, and pushes its index. The search starts at 1, so entry
// 0 is never found, and the first match wins. Procedures without a readable name are skipped.
static void op_lookup_string_proc(Program* program)
{
    const char* name = programStackPopString(program);
    for (int index = 1; index < program->procedureCount; index++) {
        const char* procName
            = interpretGetName(program, programGetProcedureField(program, index, PROCEDURE_NAME_OFFSET));
        if (procName[0] != '\0' && compat_stricmp(procName, name) == 0) {
            pushInt(program, index);
            return;
        }
    }
    interpretError("Couldn't find string procedure %s\n", name);
}

// Restores the frame pointer saved by op_push_base. op_pop_to_base has to run before it, as that
// still needs the frame being left.
static void op_pop_base(Program* program)
{
    program->framePointer = stackPop(program, &program->returnStack).integerValue;
}

// Drops the current frame's arguments and locals in one step by cutting the stack back to the
// frame pointer. A base equal to the count removes nothing. A base outside the stack empties it
// and raises a script error.
static void op_pop_to_base(Program* program)
{
    int base = program->framePointer;
    ProgramStack* stack = &program->stack;
    if (base >= 0 && base <= stack->count) {
        stack->count = base;
        return;
    }
    stack->count = 0;
    interpretError("programStackPopValue: Stack underflow.");
}

// Opens a frame over the n arguments already pushed. The old frame pointer goes to the return
// stack, above the return address. With 10 values left after n = 2 is popped, the frame starts at
// 8, so variable 0 is the first argument and variable 1 the second.
static void op_push_base(Program* program)
{
    int n = popInt(program);
    stackPush(program, &program->returnStack, makeValue(VALUE_TYPE_INT, program->framePointer));
    // n is not checked, and the base may come out negative. frameEntry and op_fetch test the entry
    // they reach instead.
    program->framePointer = (int)((long long)program->stack.count - n);
}

// Makes the present top of the stack the start of the globals: the next value pushed becomes
// global 0.
static void op_set_global(Program* program)
{
    program->basePointer = program->stack.count;
}

static void op_fetch_proc_address(Program* program)
{
    int index = popInt(program);
    checkProcedureIndex(program, index);
    pushInt(program, programGetProcedureField(program, index, PROCEDURE_BODY_OFFSET));
}

// Drops n values at once. Zero or a negative n does nothing. An n above the count empties the
// stack before the error is raised.
static void op_dump(Program* program)
{
    int n = popInt(program);
    ProgramStack* stack = &program->stack;
    if (n <= 0) {
        return;
    }
    if (n > stack->count) {
        stack->count = 0;
        interpretError("programStackPopValue: Stack underflow.");
    }
    stack->count -= n;
}

// The condition lies on top with the jump address under it. The address is consumed either way:
// thrown away when the condition holds, jumped to when it is empty.
static void op_if(Program* program)
{
    ProgramValue condition = popValue(program);
    if (!condition.isEmpty()) {
        popValue(program);
    } else {
        program->instructionPointer = popInt(program);
    }
}

// Leaves the loop when the condition is empty, jumping to the address below it. When the condition
// holds, that address stays on the stack, unlike in op_if.
static void op_while(Program* program)
{
    ProgramValue condition = popValue(program);
    if (condition.isEmpty()) {
        program->instructionPointer = popInt(program);
    }
}

// The local counterpart of op_store_global. The range is again tested after both pops, so a store
// can overwrite an existing entry but cannot extend the stack.
static void op_store(Program* program)
{
    int n = popInt(program);
    ProgramValue value = popValue(program);
    *frameEntry(program, program->framePointer, n) = value;
}

static void op_fetch(Program* program)
{
    int n = popInt(program);
    ProgramStack* stack = &program->stack;
    // The same 64-bit range test as in frameEntry, after the variable number has been popped.
    long long index = (long long)program->framePointer + n;
    if (index >= 0 && index < stack->count) {
        pushValue(program, stack->values[index]);
        return;
    }
    interpretError("Variable index %d out of range", n);
}

// Comparisons.

enum CompareOp { CMP_EQ, CMP_NE, CMP_LE, CMP_GE, CMP_LT, CMP_GT };

// Applies one comparison to two operands of one type, so callers convert mixed numbers first.
// Strings use it too, by comparing strcmp's result with 0. With a float NaN, only CMP_NE yields 1.
template <typename T>
static int relation(T a, T b, CompareOp op)
{
    switch (op) {
    case CMP_EQ:
        return a == b;
    case CMP_NE:
        return a != b;
    case CMP_LE:
        return a <= b;
    case CMP_GE:
        return a >= b;
    case CMP_LT:
        return a < b;
    case CMP_GT:
        return a > b;
    }
    return 0;
}

// Compares any two values, with a as the left operand. If either is a string, the other is turned
// into text and the comparison is textual. Pairs of types not handled give 0 for every comparison,
// CMP_NE included, so "not equal" is not always the opposite of "equal".
static int compareValues(Program* program, ProgramValue a, ProgramValue b, CompareOp op)
{
    char buffer[NUMBER_BUFFER];
    bool aString = valueIsString(a.opcode);
    bool bString = valueIsString(b.opcode);
    if (aString) {
        const char* textA = interpretGetString(program, a.opcode, a.integerValue);
        const char* textB;
        if (bString) {
            textB = interpretGetString(program, b.opcode, b.integerValue);
        } else if (b.opcode == VALUE_TYPE_FLOAT || b.opcode == VALUE_TYPE_INT) {
            // Text order is not number order: the string "10" is less than the integer 9, because
            // '1' sorts before '9'. A float 1.5 equals the string "1.50000" but not "1.5".
            formatValue(buffer, b);
            textB = buffer;
        } else {
            return 0;
        }
        return relation(strcmp(textA, textB), 0, op);
    }

    switch (a.opcode) {
    case VALUE_TYPE_FLOAT:
        if (bString) {
            formatValue(buffer, a);
            return relation(strcmp(buffer, interpretGetString(program, b.opcode, b.integerValue)), 0, op);
        }
        if (b.opcode == VALUE_TYPE_FLOAT) {
            return relation(a.floatValue, b.floatValue, op);
        }
        if (b.opcode == VALUE_TYPE_INT) {
            // A double holds every 32-bit integer and every float exactly. In float, 16777217
            // would round to 16777216 and compare equal to it.
            return relation((double)a.floatValue, (double)b.integerValue, op);
        }
        return 0;
    case VALUE_TYPE_INT:
        if (bString) {
            formatValue(buffer, a);
            return relation(strcmp(buffer, interpretGetString(program, b.opcode, b.integerValue)), 0, op);
        }
        if (b.opcode == VALUE_TYPE_FLOAT) {
            return relation((double)a.integerValue, (double)b.floatValue, op);
        }
        if (b.opcode == VALUE_TYPE_INT) {
            return relation(a.integerValue, b.integerValue, op);
        }
        if (b.opcode == VALUE_TYPE_PTR && (op == CMP_EQ || op == CMP_NE)) {
            return relation(a.integerValue, b.integerValue, op);
        }
        return 0;
    case VALUE_TYPE_PTR:
        // A pointer on the left may also be tested with "greater" and "less or equal" against an
        // integer. With the integer on the left, only equality and inequality are allowed.
        // Payloads are compared as signed integers.
        if (b.opcode == VALUE_TYPE_INT && (op == CMP_EQ || op == CMP_NE || op == CMP_GT || op == CMP_LE)) {
            return relation(a.integerValue, b.integerValue, op);
        }
        if (b.opcode == VALUE_TYPE_PTR && (op == CMP_EQ || op == CMP_NE)) {
            return relation(a.integerValue, b.integerValue, op);
        }
        return 0;
    default:
        return 0;
    }
}

// Two integers are compared in place: the right operand is dropped and the left slot, already
// tagged as an integer, takes the 0 or 1. Everything else, too short a stack included, goes
// through the pops and compareValues.
template <CompareOp OP>
static void op_compare(Program* program)
{
    ProgramStack* stack = &program->stack;
    if (stack->count >= 2) {
        ProgramValue* top = stack->values + stack->count - 2;
        if (top[0].opcode == VALUE_TYPE_INT && top[1].opcode == VALUE_TYPE_INT) {
            stack->count--;
            top[0].integerValue = relation(top[0].integerValue, top[1].integerValue, OP);
            return;
        }
    }
    ProgramValue b = popValue(program);
    ProgramValue a = popValue(program);
    pushInt(program, compareValues(program, a, b, OP));
}

// Arithmetic.

// Concatenates a string operand's text with the other operand, interns it and pushes it. The buffer is the
// memory layer's so that no destructor sits between here and a script error.
static void pushConcatenation(Program* program, ProgramValue a, ProgramValue b)
{
    // Each operand needs its own buffer, since both texts must stay readable until they are
    // joined.
    char numberA[NUMBER_BUFFER];
    char numberB[NUMBER_BUFFER];
    const char* textA;
    const char* textB;
    if (valueIsString(a.opcode)) {
        textA = interpretGetString(program, a.opcode, a.integerValue);
    } else {
        formatValue(numberA, a);
        textA = numberA;
    }
    if (valueIsString(b.opcode)) {
        textB = interpretGetString(program, b.opcode, b.integerValue);
    } else {
        formatValue(numberB, b);
        textB = numberB;
    }
    size_t lengthA = strlen(textA);
    size_t lengthB = strlen(textB);
    // The limit keeps the joined text and its terminator, 32766 bytes at most, inside the
    // 32768-byte array below.
    if (lengthA + lengthB > 32765) {
        interpretError("String too long (%zu characters)", lengthA + lengthB);
    }
    char buffer[32768];
    memcpy(buffer, textA, lengthA);
    // The extra byte copies the second text's terminator, which ends the joined string.
    memcpy(buffer + lengthA, textB, lengthB + 1);
    int offset = interpretAddString(program, buffer);
    pushValue(program, makeValue(VALUE_TYPE_DYNAMIC_STRING, offset));
}

enum ArithOp { AR_SUB, AR_MUL, AR_DIV };

// Integer results wrap at 32 bits, because the work is done unsigned: 2147483647 times 2 gives -2.
// Only op_add turns an overflow into a float instead.
static int intArith(int a, int b, ArithOp op)
{
    switch (op) {
    case AR_SUB:
        return (int)((uint32_t)a - (uint32_t)b);
    case AR_MUL:
        return (int)((uint32_t)a * (uint32_t)b);
    case AR_DIV:
        if (b == 0) {
            interpretError("Division (DIV) by zero");
        }
        // INT32_MIN / -1 does not fit in an int and may trap in the processor. Unsigned negation
        // gives the same answer for other values and brings INT32_MIN back to itself.
        if (b == -1) {
            return (int)(0u - (uint32_t)a);
        }
        return a / b;
    }
    return 0;
}

// Works on one float and one integer in long double, so the integer keeps all its digits until the
// result is narrowed to float.
static float mixedArith(long double a, long double b, ArithOp op)
{
    switch (op) {
    case AR_SUB:
        return (float)(a - b);
    case AR_MUL:
        return (float)(a * b);
    case AR_DIV:
        if (b == 0) {
            interpretError("Division (DIV) by zero");
        }
        return (float)(a / b);
    }
    return 0.0f;
}

// Adds numbers or joins text. If either side is a string, the other is formatted and joined, so 5
// + "a" gives "5a". A left operand that is neither number nor string, or a number with a right
// operand that is neither, consumes both and pushes nothing.
static void op_add(Program* program)
{
    ProgramStack* stack = &program->stack;
    if (stack->count >= 2) {
        ProgramValue* top = stack->values + stack->count - 2;
        if (top[0].opcode == VALUE_TYPE_INT && top[1].opcode == VALUE_TYPE_INT) {
            long long sum = (long long)top[0].integerValue + top[1].integerValue;
            stack->count--;
            // A sum beyond 32 bits changes type rather than wrapping: 2147483647 + 1 leaves the
            // float 2147483648. The whole slot is replaced so that its tag changes too.
            if (sum > INT32_MAX || sum < INT32_MIN) {
                top[0] = floatValue((float)sum);
            } else {
                top[0].integerValue = (int)sum;
            }
            return;
        }
    }

    ProgramValue b = popValue(program);
    ProgramValue a = popValue(program);
    if (valueIsString(a.opcode)) {
        pushConcatenation(program, a, b);
        return;
    }
    switch (a.opcode) {
    case VALUE_TYPE_FLOAT:
        if (b.opcode == VALUE_TYPE_FLOAT) {
            pushFloat(program, a.floatValue + b.floatValue);
        } else if (b.opcode == VALUE_TYPE_INT) {
            pushFloat(program, (float)((long double)a.floatValue + b.integerValue));
        } else if (valueIsString(b.opcode)) {
            pushConcatenation(program, a, b);
        }
        break;
    case VALUE_TYPE_INT:
        if (b.opcode == VALUE_TYPE_FLOAT) {
            pushFloat(program, (float)((long double)a.integerValue + b.floatValue));
        } else if (b.opcode == VALUE_TYPE_INT) {
            long long sum = (long long)a.integerValue + b.integerValue;
            if (sum > INT32_MAX || sum < INT32_MIN) {
                pushFloat(program, (float)sum);
            } else {
                pushInt(program, (int)sum);
            }
        } else if (valueIsString(b.opcode)) {
            pushConcatenation(program, a, b);
        }
        break;
    default:
        break;
    }
}

// Subtraction, multiplication and division. Two integers are worked in place; other pairs are
// popped and chosen by the left operand's type. A left operand that is not a number consumes both
// and pushes nothing.
template <ArithOp OP>
static void op_arith(Program* program)
{
    ProgramStack* stack = &program->stack;
    if (stack->count >= 2) {
        ProgramValue* top = stack->values + stack->count - 2;
        // A zero divisor is kept off the short path, so its error is raised below, after both
        // operands have been popped.
        if (top[0].opcode == VALUE_TYPE_INT && top[1].opcode == VALUE_TYPE_INT && (OP != AR_DIV || top[1].integerValue != 0)) {
            top[0].integerValue = intArith(top[0].integerValue, top[1].integerValue, OP);
            stack->count--;
            return;
        }
    }

    ProgramValue b = popValue(program);
    ProgramValue a = popValue(program);
    switch (a.opcode) {
    case VALUE_TYPE_FLOAT:
        if (b.opcode == VALUE_TYPE_FLOAT) {
            float x = a.floatValue;
            float y = b.floatValue;
            if (OP == AR_DIV && y == 0.0f) {
                interpretError("Division (DIV) by zero");
            }
            pushFloat(program, OP == AR_SUB ? x - y : OP == AR_MUL ? x * y : x / y);
        } else {
            // An integer, and any other tag by its payload.
            pushFloat(program, mixedArith(a.floatValue, b.integerValue, OP));
        }
        break;
    case VALUE_TYPE_INT:
        if (b.opcode == VALUE_TYPE_FLOAT) {
            pushFloat(program, mixedArith(a.integerValue, b.floatValue, OP));
        } else {
            // A right operand that is not a float counts by its payload as an integer.
            pushInt(program, intArith(a.integerValue, b.integerValue, OP));
        }
        break;
    default:
        break;
    }
}

// Integer remainder only. The left operand is examined first: a float raises an error, while any
// other non-integer ends the instruction with nothing pushed. The result takes the sign of the
// left operand, so -7 mod 3 is -1.
static void op_mod(Program* program)
{
    ProgramValue b = popValue(program);
    ProgramValue a = popValue(program);
    if (a.opcode == VALUE_TYPE_FLOAT) {
        interpretError("Trying to MOD a float");
    }
    if (a.opcode != VALUE_TYPE_INT) {
        return;
    }
    if (b.opcode == VALUE_TYPE_FLOAT) {
        interpretError("Trying to MOD with a float");
    }
    if (b.integerValue == 0) {
        interpretError("Division (MOD) by zero");
    }
    // The remainder by -1 is 0 for every integer. Answering directly avoids INT32_MIN % -1, which
    // overflows just as the division does.
    if (b.integerValue == -1) {
        pushInt(program, 0);
        return;
    }
    pushInt(program, a.integerValue % b.integerValue);
}

// Logic.

static int truthValue(ProgramValue value)
{
    // A string is true whatever its text, so "0" counts as true. A tag not known here counts as
    // false.
    switch (value.opcode) {
    case VALUE_TYPE_INT:
    case VALUE_TYPE_PTR:
        return value.integerValue != 0;
    case VALUE_TYPE_FLOAT:
        return value.floatValue != 0.0f;
    default:
        return valueIsString(value.opcode) ? 1 : 0;
    }
}

// Both operands were evaluated and pushed before this runs, so a false left side does not spare
// the script from evaluating the right one.
static void op_and(Program* program)
{
    ProgramValue b = popValue(program);
    ProgramValue a = popValue(program);
    int truthA = truthValue(a);
    // With a string on the right, a float on the left is judged by its integer payload rather than
    // by its value as a float.
    if (a.opcode == VALUE_TYPE_FLOAT && valueIsString(b.opcode)) {
        truthA = a.integerValue != 0;
    }
    pushInt(program, truthA && truthValue(b) ? 1 : 0);
}

static void op_or(Program* program)
{
    ProgramValue b = popValue(program);
    ProgramValue a = popValue(program);
    pushInt(program, truthValue(a) || truthValue(b) ? 1 : 0);
}

enum BitOp { BIT_AND, BIT_OR, BIT_XOR };

// Floats on either side are first cut to integers, so 6.9 and 3 under BIT_AND give 6 & 3 = 2. The
// left operand must be a number, otherwise both are consumed and nothing is pushed; a right
// operand of another type counts by its payload.
template <BitOp OP>
static void op_bitwise(Program* program)
{
    ProgramValue b = popValue(program);
    ProgramValue a = popValue(program);
    if (a.opcode != VALUE_TYPE_INT && a.opcode != VALUE_TYPE_FLOAT) {
        return;
    }
    int x = a.opcode == VALUE_TYPE_FLOAT ? floatToInt(a.floatValue) : a.integerValue;
    int y = b.opcode == VALUE_TYPE_FLOAT ? floatToInt(b.floatValue) : b.integerValue;
    pushInt(program, OP == BIT_AND ? (x & y) : OP == BIT_OR ? (x | y) : (x ^ y));
}

static void op_bwnot(Program* program)
{
    pushInt(program, ~popInt(program));
}

// Drops a float's fraction toward zero, so -2.7 becomes -2 and not -3, and out-of-range floats
// stick to the integer limits. Values that are neither a float nor tagged VALUE_TYPE_STRING go
// back unchanged.
static void op_floor(Program* program)
{
    ProgramValue value = popValue(program);
    if (value.opcode == VALUE_TYPE_FLOAT) {
        pushInt(program, floatToInt(value.floatValue));
    } else if (value.opcode == VALUE_TYPE_STRING) {
        interpretError("Invalid arg given to floor()");
    } else {
        pushValue(program, value);
    }
}

// Tests the payload for every type, whereas op_and and op_or judge through truthValue.
static void op_not(Program* program)
{
    ProgramValue value = popValue(program);
    pushInt(program, value.integerValue == 0 ? 1 : 0);
}

static void op_negate(Program* program)
{
    ProgramValue value = popValue(program);
    if (value.opcode == VALUE_TYPE_FLOAT) {
        pushFloat(program, -value.floatValue);
    } else if (value.opcode == VALUE_TYPE_INT) {
        // Unsigned negation keeps INT32_MIN defined: it yields INT32_MIN again.
        pushInt(program, (int)(0u - (uint32_t)value.integerValue));
    } else {
        interpretError("Invalid arg given to NEG");
    }
}

// Only records the wait: the flag, the function that tests it and the end time. The handler
// returns at once and does not block.
static void op_wait(Program* program)
{
    int milliseconds = popInt(program);
    program->flags |= PROGRAM_FLAG_WAITING;
    program->checkWaitFunc = checkWait;
    program->waitEnd = interpretClock() + (unsigned)milliseconds;
}

// Takes a procedure off the schedule. The whole flags word is zeroed, not just the timed and
// conditional bits set by op_call_at and op_call_condition.
static void clearProcedureSchedule(Program* program, int index)
{
    programSetProcedureField(program, index, PROCEDURE_FLAGS_OFFSET, 0);
    programSetProcedureField(program, index, PROCEDURE_TIME_OFFSET, 0);
    programSetProcedureField(program, index, PROCEDURE_CONDITION_OFFSET, 0);
}

static void op_cancel(Program* program)
{
    int index = popInt(program);
    if (!programProcedureIndexValid(program, index)) {
        interpretError("Invalid procedure offset given to cancel");
    }
    clearProcedureSchedule(program, index);
}

// Clears every entry from index 0, unlike op_lookup_string_proc, which starts at 1.
static void op_cancelall(Program* program)
{
    for (int index = 0; index < program->procedureCount; index++) {
        clearProcedureSchedule(program, index);
    }
}

// The named handlers of the comparison, arithmetic and bit opcodes.
static void op_equal(Program* program) { op_compare<CMP_EQ>(program); }
static void op_not_equal(Program* program) { op_compare<CMP_NE>(program); }
static void op_less_equal(Program* program) { op_compare<CMP_LE>(program); }
static void op_greater_equal(Program* program) { op_compare<CMP_GE>(program); }
static void op_less(Program* program) { op_compare<CMP_LT>(program); }
static void op_greater(Program* program) { op_compare<CMP_GT>(program); }
static void op_sub(Program* program) { op_arith<AR_SUB>(program); }
static void op_mul(Program* program) { op_arith<AR_MUL>(program); }
static void op_div(Program* program) { op_arith<AR_DIV>(program); }
static void op_bwand(Program* program) { op_bitwise<BIT_AND>(program); }
static void op_bwor(Program* program) { op_bitwise<BIT_OR>(program); }
static void op_bwxor(Program* program) { op_bitwise<BIT_XOR>(program); }

void interpretInstallCoreOpcodes()
{
    // Without this, waitFuncFromPointer would reject a saved checkWait when a call made during an
    // op_wait returns.
    interpretNoteWaitFunc(checkWait);

    interpretAddFunc(OP_NOOP, op_noop);
    interpretAddFunc(OP_CONST, op_const);
    interpretAddFunc(OP_CRITICAL_START, op_critical_start);
    interpretAddFunc(OP_CRITICAL_DONE, op_critical_done);
    interpretAddFunc(OP_JMP, op_jmp);
    interpretAddFunc(OP_CALL, op_call);
    interpretAddFunc(OP_CALL_AT, op_call_at);
    interpretAddFunc(OP_CALL_CONDITION, op_call_condition);
    interpretAddFunc(OP_CALLSTART, op_callstart);
    interpretAddFunc(OP_EXEC, op_exec);
    interpretAddFunc(OP_SPAWN, op_spawn);
    interpretAddFunc(OP_FORK, op_fork);
    interpretAddFunc(OP_A_TO_D, op_a_to_d);
    interpretAddFunc(OP_D_TO_A, op_d_to_a);
    interpretAddFunc(OP_EXIT, op_exit);
    interpretAddFunc(OP_DETACH, op_detach);
    interpretAddFunc(OP_EXIT_PROG, op_exit_prog);
    interpretAddFunc(OP_STOP_PROG, op_stop_prog);
    interpretAddFunc(OP_FETCH_GLOBAL, op_fetch_global);
    interpretAddFunc(OP_STORE_GLOBAL, op_store_global);
    interpretAddFunc(OP_FETCH_EXTERNAL, op_fetch_external);
    interpretAddFunc(OP_STORE_EXTERNAL, op_store_external);
    interpretAddFunc(OP_EXPORT_VAR, op_export_var);
    interpretAddFunc(OP_EXPORT_PROC, op_export_proc);
    interpretAddFunc(OP_SWAP, op_swap);
    interpretAddFunc(OP_SWAPA, op_swapa);
    interpretAddFunc(OP_POP, op_pop);
    interpretAddFunc(OP_DUP, op_dup);
    interpretAddFunc(OP_POP_RETURN, op_pop_return);
    interpretAddFunc(OP_POP_EXIT, op_pop_exit);
    interpretAddFunc(OP_POP_ADDRESS, op_pop_address);
    interpretAddFunc(OP_POP_FLAGS, op_pop_flags);
    interpretAddFunc(OP_POP_FLAGS_RETURN, op_pop_flags_return);
    interpretAddFunc(OP_POP_FLAGS_EXIT, op_pop_flags_exit);
    interpretAddFunc(OP_POP_FLAGS_RETURN_EXTERN, op_pop_flags_return_extern);
    interpretAddFunc(OP_POP_FLAGS_EXIT_EXTERN, op_pop_flags_exit_extern);
    interpretAddFunc(OP_POP_FLAGS_RETURN_VAL_EXTERN, op_pop_flags_return_val_extern);
    interpretAddFunc(OP_POP_FLAGS_RETURN_VAL_EXIT, op_pop_flags_return_val_exit);
    interpretAddFunc(OP_POP_FLAGS_RETURN_VAL_EXIT_EXTERN, op_pop_flags_return_val_exit_extern);
    interpretAddFunc(OP_CHECK_ARG_COUNT, op_check_arg_count);
    interpretAddFunc(OP_LOOKUP_STRING_PROC, op_lookup_string_proc);
    interpretAddFunc(OP_POP_BASE, op_pop_base);
    interpretAddFunc(OP_POP_TO_BASE, op_pop_to_base);
    interpretAddFunc(OP_PUSH_BASE, op_push_base);
    interpretAddFunc(OP_SET_GLOBAL, op_set_global);
    interpretAddFunc(OP_FETCH_PROC_ADDRESS, op_fetch_proc_address);
    interpretAddFunc(OP_DUMP, op_dump);
    interpretAddFunc(OP_IF, op_if);
    interpretAddFunc(OP_WHILE, op_while);
    interpretAddFunc(OP_STORE, op_store);
    interpretAddFunc(OP_FETCH, op_fetch);
    interpretAddFunc(OP_EQUAL, op_equal);
    interpretAddFunc(OP_NOT_EQUAL, op_not_equal);
    interpretAddFunc(OP_LESS_EQUAL, op_less_equal);
    interpretAddFunc(OP_GREATER_EQUAL, op_greater_equal);
    interpretAddFunc(OP_LESS, op_less);
    interpretAddFunc(OP_GREATER, op_greater);
    interpretAddFunc(OP_ADD, op_add);
    interpretAddFunc(OP_SUB, op_sub);
    interpretAddFunc(OP_MUL, op_mul);
    interpretAddFunc(OP_DIV, op_div);
    interpretAddFunc(OP_MOD, op_mod);
    interpretAddFunc(OP_AND, op_and);
    interpretAddFunc(OP_OR, op_or);
    interpretAddFunc(OP_BWAND, op_bwand);
    interpretAddFunc(OP_BWOR, op_bwor);
    interpretAddFunc(OP_BWXOR, op_bwxor);
    interpretAddFunc(OP_BWNOT, op_bwnot);
    interpretAddFunc(OP_FLOOR, op_floor);
    interpretAddFunc(OP_NOT, op_not);
    interpretAddFunc(OP_NEGATE, op_negate);
    interpretAddFunc(OP_WAIT, op_wait);
    interpretAddFunc(OP_CANCEL, op_cancel);
    interpretAddFunc(OP_CANCELALL, op_cancelall);
    // These two words share the handlers of the first critical pair, so a section may be opened
    // with one pair and closed with the other.
    interpretAddFunc(OP_CRITICAL_START_2, op_critical_start);
    interpretAddFunc(OP_CRITICAL_DONE_2, op_critical_done);
    // Must come after the registrations, since registering a slot again takes away its inline
    // treatment. The last slot is 0x804B & 0x3FF = 75, so 76 slots are marked.
    interpretMarkCoreSlots(0, OPCODE_LAST_CORE_SLOT);
}

} // namespace drovane
