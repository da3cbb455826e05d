// Interpreter core: loading programs, the run loop with its opcode table, and script errors.
#include "int/intrpret.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "compat.h"
#include "platform.h"
#include "int/export.h"
#include "int/intlib.h"
#include "int/intrpret_fuse.h"
#include "int/intrpret_local.h"
#include "int/intrpret_opcodes.h"
#include "int/memdbg.h"
#include "plib/vxw/input.h"
#include "plib/vxw/mouse.h"
#include "plib/color/color.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "pointer_registry.h"

namespace drovane {

// Deepest nesting of runs (programs started or called from opcodes of other programs); a script that starts
// itself recursively would otherwise exhaust the machine stack.
static constexpr int MAX_NESTED_RUNS = 64;
// Largest program file accepted.
static constexpr long MAX_PROGRAM_SIZE = 64L * 1024 * 1024;

static int outputStr(char*);

static OpcodeHandler opTable[OPCODE_TABLE_SIZE];
// Slots still holding their core handler, whose plain cases the loop runs inline.
static bool fastSlot[OPCODE_SLOT_MASK + 1];
static const bool noFastSlot[OPCODE_SLOT_MASK + 1] = {};
// fastSlot, or noFastSlot while the inline cases are switched off.
static const bool* activeFastSlot = fastSlot;
// Moves on whenever the inline slots change, so that tables of instruction runs filled before are cleared.
static unsigned fuseGeneration = 1;
static int enabled = 1;
static int busy = 0;
static Program* currentProgram = nullptr;
static InterpretOutputFunc outputFunc = outputStr;
static InterpretMangleFunc filenameFunc = defaultFilename;
static int nestedRuns = 0;
static int runLimit = 0;

// Every allocated program, so that program references read from script-controlled stacks can be checked.
static std::unordered_set<Program*>& livePrograms()
{
    static std::unordered_set<Program*> set;
    return set;
}

static std::unordered_map<void*, int>& pointerHandles()
{
    static std::unordered_map<void*, int> map;
    return map;
}

static int outputStr(char*)
{
    return 1;
}

const char* defaultFilename(const char* name)
{
    return name;
}

void interpretSetFilenameFunc(InterpretMangleFunc func)
{
    filenameFunc = func;
}

const char* interpretMangleName(const char* name)
{
    return filenameFunc != nullptr ? filenameFunc(name) : name;
}

bool interpretIsProgram(Program* program)
{
    return program != nullptr && livePrograms().count(program) != 0;
}

Program* interpretGetCurrentProgram()
{
    return currentProgram;
}

void interpretSetCurrentProgram(Program* program)
{
    currentProgram = program;
}

void interpretSetInlineCases(int enabled)
{
    activeFastSlot = enabled ? fastSlot : noFastSlot;
    fuseGeneration++;
}

void interpretSetRunLimit(int limit)
{
    runLimit = limit > 0 ? limit : 0;
}

int interpretPointerToHandle(void* pointer)
{
    if (pointer == nullptr) {
        return 0;
    }
    auto& map = pointerHandles();
    auto it = map.find(pointer);
    if (it != map.end()) {
        return it->second;
    }
    int handle = PointerRegistry::shared().store(pointer);
    map.emplace(pointer, handle);
    return handle;
}

void* interpretHandleToPointer(int handle)
{
    return PointerRegistry::shared().fetch(handle, false);
}

void interpretForgetPointer(void* pointer)
{
    auto& map = pointerHandles();
    auto it = map.find(pointer);
    if (it == map.end()) {
        return;
    }
    PointerRegistry::shared().fetch(it->second, true);
    map.erase(it);
}

// Loading.

// The table bounds of an image, or false when its counts and lengths do not fit inside it.
static bool programLayout(const unsigned char* data, int size, int* procedureCount, int* identifiersStart,
    int* identifiersLength, int* stringsStart, int* stringsLength)
{
    if (size < PROGRAM_START_CODE_SIZE + 12) {
        return false;
    }
    long long count = interpretReadInt(data + PROGRAM_START_CODE_SIZE);
    if (count < 0) {
        return false;
    }
    long long ids = PROGRAM_START_CODE_SIZE + 4 + count * PROCEDURE_ENTRY_SIZE;
    if (ids + 4 > size) {
        return false;
    }
    long long idsLength = interpretReadInt(data + ids);
    if (idsLength < 0 || ids + 4 + idsLength + 4 > size) {
        return false;
    }
    long long strings = ids + 4 + idsLength;
    long long staticLength = interpretReadInt(data + strings);
    if (staticLength < 0 || strings + 4 + staticLength > size) {
        return false;
    }
    *procedureCount = (int)count;
    *identifiersStart = (int)ids;
    *identifiersLength = (int)idsLength;
    *stringsStart = (int)strings;
    *stringsLength = (int)staticLength;
    return true;
}

// Takes ownership of data (allocated through the memory layer).
static Program* programFromImage(const char* name, unsigned char* data, int size)
{
    int count, ids, idsLength, strings, stringsLength;
    if (!programLayout(data, size, &count, &ids, &idsLength, &strings, &stringsLength)) {
        myfree(data, __FILE__, __LINE__);
        interpretReportError("Invalid program file %s\n", name);
        return nullptr;
    }

    Program* program = static_cast<Program*>(mycalloc(1, sizeof(Program), __FILE__, __LINE__));
    program->name = mystrdup(name, __FILE__, __LINE__);
    program->data = data;
    program->dataSize = size;
    program->parent = nullptr;
    program->child = nullptr;
    program->exited = 0;
    program->framePointer = -1;
    program->basePointer = -1;
    program->procedures = data + PROGRAM_START_CODE_SIZE;
    program->procedureCount = count;
    program->identifiers = data + ids;
    program->identifiersLength = idsLength;
    program->staticStrings = data + strings;
    program->staticStringsLength = stringsLength;
    program->stack = ProgramStack{nullptr, 0, 0};
    program->returnStack = ProgramStack{nullptr, 0, 0};
    livePrograms().insert(program);
    return program;
}

Program* allocateProgramFromMemory(const char* name, const unsigned char* bytes, int size)
{
    if (bytes == nullptr || size < 0) {
        interpretReportError("Invalid program file %s\n", name);
        return nullptr;
    }
    unsigned char* data = static_cast<unsigned char*>(mymalloc((size_t)size, __FILE__, __LINE__));
    if (size > 0) {
        memcpy(data, bytes, (size_t)size);
    }
    return programFromImage(name, data, size);
}

Program* allocateProgram(const char* path)
{
    DB_FILE* stream = db_fopen(path, "rb");
    if (stream == nullptr) {
        interpretReportError("Couldn't open %s for read\n", path);
        return nullptr;
    }
    long length = db_filelength(stream);
    if (length < 0 || length > MAX_PROGRAM_SIZE) {
        db_fclose(stream);
        interpretReportError("Couldn't open %s for read\n", path);
        return nullptr;
    }
    unsigned char* data = static_cast<unsigned char*>(mymalloc((size_t)length, __FILE__, __LINE__));
    size_t read = length > 0 ? db_fread(data, 1, (size_t)length, stream) : 0;
    db_fclose(stream);
    if (read != (size_t)length) {
        myfree(data, __FILE__, __LINE__);
        interpretReportError("Couldn't open %s for read\n", path);
        return nullptr;
    }
    return programFromImage(path, data, (int)length);
}

void interpretRemoveReferencesOnce(Program* program)
{
    if (!program->exited) {
        // Marked first: the callbacks may free things that lead back here.
        program->exited = 1;
        removeProgramReferences(program);
    }
}

void interpretFreeProgram(Program* program)
{
    if (program == nullptr) {
        return;
    }

    Program* parent = program->parent;
    if (parent != nullptr) {
        parent->flags &= ~(PROGRAM_FLAG_WAITING_FOR_OTHER | PROGRAM_FLAG_WAITING_FOR_CHILD);
        if (parent->child == program) {
            parent->child = nullptr;
        }
        program->parent = nullptr;
    }

    Program* child = program->child;
    program->child = nullptr;
    while (child != nullptr) {
        Program* next = child->child;
        interpretRemoveReferencesOnce(child);
        child->parent = nullptr;
        child->child = nullptr;
        child = next;
    }

    interpretRemoveReferencesOnce(program);

    // A program freed from inside its own run (the game clearing all programs from an opcode) lives on until
    // that run ends; the run stops at its next instruction.
    if (program->runDepth > 0) {
        program->flags |= PROGRAM_FLAG_EXITED;
        program->freePending = 1;
        return;
    }

    livePrograms().erase(program);
    if (program->dynamicStrings != nullptr) {
        myfree(program->dynamicStrings, __FILE__, __LINE__);
    }
    interpretFuseFree(program);
    myfree(program->data, __FILE__, __LINE__);
    myfree(program->name, __FILE__, __LINE__);
    if (program->stack.values != nullptr) {
        myfree(program->stack.values, __FILE__, __LINE__);
    }
    if (program->returnStack.values != nullptr) {
        myfree(program->returnStack.values, __FILE__, __LINE__);
    }
    myfree(program, __FILE__, __LINE__);
}

// Procedure table.

bool programProcedureIndexValid(Program* program, int index)
{
    return index >= 0 && index < program->procedureCount;
}

int programGetProcedureField(Program* program, int index, int field)
{
    return interpretReadInt(program->procedures + 4 + index * PROCEDURE_ENTRY_SIZE + field);
}

void programSetProcedureField(Program* program, int index, int field, int value)
{
    interpretWriteInt(program->procedures + 4 + index * PROCEDURE_ENTRY_SIZE + field, value);
}

// The identifier at an offset, or null when the offset does not name a terminated text inside the table.
static const char* identifierAt(Program* program, int offset)
{
    int end = 4 + program->identifiersLength;
    if (offset < 4 || offset >= end) {
        return nullptr;
    }
    const unsigned char* text = program->identifiers + offset;
    if (memchr(text, 0, (size_t)(end - offset)) == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(text);
}

const char* interpretGetName(Program* program, int offset)
{
    const char* name = identifierAt(program, offset);
    return name != nullptr ? name : "";
}

int interpretFindProcedure(Program* program, const char* name)
{
    for (int index = 0; index < program->procedureCount; index++) {
        const char* procName = identifierAt(program, programGetProcedureField(program, index, PROCEDURE_NAME_OFFSET));
        if (procName != nullptr && compat_stricmp(procName, name) == 0) {
            return index;
        }
    }
    return -1;
}

const char* interpretFindCurrentProcName(Program* program)
{
    int count = program->procedureCount;
    int ip = program->instructionPointer;
    if (count > 0 && programGetProcedureField(program, 0, PROCEDURE_BODY_OFFSET) <= ip) {
        int index = 0;
        while (index + 1 < count && programGetProcedureField(program, index + 1, PROCEDURE_BODY_OFFSET) <= ip) {
            index++;
        }
        const char* name = identifierAt(program, programGetProcedureField(program, index, PROCEDURE_NAME_OFFSET));
        return name != nullptr ? name : "<couldn't find proc>";
    }
    return "<couldn't find proc>";
}

// The run loop.

int interpretAddFunc(int opcode, OpcodeHandler handler)
{
    int slot = opcode & OPCODE_ADD_SLOT_MASK;
    if (slot >= OPCODE_TABLE_SIZE) {
        printf("Too many opcodes!\n");
        fflush(stdout);
        platform_exit(1);
        return -1;
    }
    opTable[slot] = handler;
    fastSlot[slot] = false;
    fuseGeneration++;
    return slot;
}

enum PassResult { PASS_STOP, PASS_WAITED, PASS_RUN };

// Passes that need more than the budget check: stop flags, waits, critical sections.
static PassResult slowPass(Program* program, int* budget, bool unbudgeted)
{
    unsigned flags = program->flags;
    if ((flags & PROGRAM_FLAG_CRITICAL) == 0) {
        if (*budget == 0) {
            return PASS_STOP;
        }
        if (*budget > 0) {
            (*budget)--;
        }
    }
    if ((flags & PROGRAM_FLAG_STOP_MASK) != 0 || program->exited) {
        return PASS_STOP;
    }
    if ((flags & PROGRAM_FLAG_WAITING) != 0) {
        busy = 1;
        InterpretCheckWaitFunc waitFunc = program->checkWaitFunc;
        if (waitFunc != nullptr && waitFunc(program)) {
            busy = 0;
            // A run without budget must finish before its caller goes on, so it keeps asking; only a wait that
            // background work alone ends (a movie, a dialogue) could never end inside it and is left to the updates.
            if (unbudgeted && interpretIsBackgroundWait(waitFunc)) {
                return PASS_STOP;
            }
            return PASS_WAITED;
        }
        program->checkWaitFunc = nullptr;
        program->flags &= ~PROGRAM_FLAG_WAITING;
        busy = 0;
    }
    return PASS_RUN;
}

// One of the six integer comparisons of the fast paths, as 1 or 0; any other opcode is taken as OP_GREATER.
static inline int intCompare(unsigned op, int a, int b)
{
    // Each comparison as the relations it accepts (1 less, 2 equal, 4 greater), in opcode order; no branch to mispredict.
    static constexpr unsigned char accepts[6] = {2, 5, 3, 6, 1, 4};
    static_assert(OP_GREATER - OP_EQUAL == 5, "the six comparisons are consecutive opcodes");
    unsigned which = op - OP_EQUAL;
    which = which > 5 ? 5 : which;
    unsigned relation = (unsigned)(a < b) | (unsigned)(a == b) << 1 | (unsigned)(a > b) << 2;
    return (accepts[which] & relation) != 0;
}

// The sum of two script integers, or false (sum undefined) when it overflows and the handler must see the operands.
static inline bool addInts(int a, int b, int* sum)
{
    return !__builtin_add_overflow(a, b, sum);
}

// One of the six integer comparisons by its opcode; a constant opcode makes it one instruction.
static inline __attribute__((always_inline)) bool compareOp(unsigned op, int a, int b)
{
    switch (op) {
    case OP_EQUAL: return a == b;
    case OP_NOT_EQUAL: return a != b;
    case OP_LESS_EQUAL: return a <= b;
    case OP_GREATER_EQUAL: return a >= b;
    case OP_LESS: return a < b;
    default: return a > b;
    }
}

// The body of a procedure of this program that a call may enter on its plain path (neither imported nor critical).
static inline bool plainProcedureBody(const Program* program, int index, int* body)
{
    if (index < 0 || index >= program->procedureCount) {
        return false;
    }
    const unsigned char* entry = program->procedures + 4 + index * PROCEDURE_ENTRY_SIZE;
    if ((interpretReadInt(entry + PROCEDURE_FLAGS_OFFSET) & (PROCEDURE_FLAG_IMPORTED | PROCEDURE_FLAG_CRITICAL)) != 0) {
        return false;
    }
    *body = interpretReadInt(entry + PROCEDURE_BODY_OFFSET);
    return true;
}

// The helpers of runFused are functions, not lambdas over its pointers: with those g++ kept the loop's stack count
// in memory once the loop grew.
// The stack index of variable n (0 to PROGRAM_STACK_LIMIT) of the globals or the frame, when it lies below limit;
// a negative base lands far above any limit.
static inline bool fusedVariable(const Program* program, bool global, int n, int limit, int* index)
{
    int base = global ? program->basePointer : program->framePointer;
    long long at = (long long)(unsigned)base + n;
    *index = (int)at;
    return at < limit;
}

// A comparison given as the relations it accepts (1 less, 2 equal, 4 greater).
static inline bool acceptsRelation(unsigned accepts, int a, int b)
{
    unsigned relation = (unsigned)(a < b) | (unsigned)(a == b) << 1 | (unsigned)(a > b) << 2;
    return (accepts & relation) != 0;
}

// Runs the decoded run s at ip as one step: the same results and checks as its inline cases in turn, with the
// constants never reaching the stack. False, with nothing changed, when one of them would leave its plain path; the
// first instruction then runs alone.
// Where it goes on: *link is 1 when at the next instruction (for a loop's step, its body), 2 at its constant jump
// target (the loop's exit), 0 elsewhere.
static inline __attribute__((always_inline)) bool runFused(unsigned kind, const FusedStep& s, Program* program,
    const unsigned char* data, int* ipp, int* spp, unsigned* last, int* link)
{
    ProgramStack* stack = &program->stack;
    ProgramStack* rstack = &program->returnStack;
    ProgramValue* values = stack->values;
    const int count = *spp;
    const int capacity = stack->capacity;
    const int ip = *ipp;
    switch (kind) {
    case FUSE_VAR_TEST_BRANCH:
    case FUSE_VAR_TEST_BRANCH_NE:
    case FUSE_VAR_TEST_BRANCH_LE:
    case FUSE_VAR_TEST_BRANCH_GE:
    case FUSE_VAR_TEST_BRANCH_LT:
    case FUSE_VAR_TEST_BRANCH_GT: {
        // A variable's slot may not be the branch address pushed just before it.
        int index;
        if (count + 3 > capacity || !fusedVariable(program, s.flags & FUSE_FIRST_GLOBAL, s.b, count, &index)
            || values[index].opcode != VALUE_TYPE_INT) {
            return false;
        }
        if (compareOp(OP_EQUAL + (kind - FUSE_VAR_TEST_BRANCH), values[index].integerValue, s.c)) {
            if (s.last == OP_WHILE) {
                values[count] = makeValue(VALUE_TYPE_INT, s.a);
                stack->count = *spp = count + 1;
            }
            *ipp = ip + s.length;
            *link = 1;
        } else {
            *ipp = s.a;
            *link = 2;
        }
        *last = s.last;
        return true;
    }
    case FUSE_VAR_ADD_STORE:
    case FUSE_VAR_ADD_STORE_POP:
    case FUSE_VAR_ADD_STORE_POP_JMP: {
        int from, to;
        if (count + 2 > capacity || !fusedVariable(program, s.flags & FUSE_FIRST_GLOBAL, s.a, count, &from)
            || values[from].opcode != VALUE_TYPE_INT) {
            return false;
        }
        if ((s.flags & FUSE_SAME_VARIABLE) != 0) {
            to = from;
        } else if (!fusedVariable(program, s.flags & FUSE_SECOND_GLOBAL, s.c, count, &to)) {
            return false;
        }
        int sum;
        if (!addInts(values[from].integerValue, s.b, &sum)) {
            return false;
        }
        values[to] = makeValue(VALUE_TYPE_INT, sum);
        if (kind == FUSE_VAR_ADD_STORE_POP_JMP) {
            // The jump's address was pushed where the popped value lay, inside the capacity.
            stack->count = *spp = count - 1;
            *ipp = s.d;
            *link = 2;
        } else {
            if (kind == FUSE_VAR_ADD_STORE_POP) {
                stack->count = *spp = count - 1;
            }
            *ipp = ip + s.length;
            *link = 1;
        }
        *last = s.last;
        return true;
    }
    case FUSE_CONST_FETCH: {
        int index;
        if (count >= capacity || !fusedVariable(program, s.flags & FUSE_FIRST_GLOBAL, s.a, count, &index)) {
            return false;
        }
        values[count] = values[index];
        stack->count = *spp = count + 1;
        *last = s.last;
        *ipp = ip + s.length;
        *link = 1;
        return true;
    }
    case FUSE_CONST_STORE:
    case FUSE_CONST_STORE_POP:
    case FUSE_CONST_STORE_POP_JMP: {
        int index;
        const bool pop = kind != FUSE_CONST_STORE;
        if (count >= capacity || count < (pop ? 2 : 1)
            || !fusedVariable(program, s.flags & FUSE_FIRST_GLOBAL, s.a, count - 1, &index)) {
            return false;
        }
        values[index] = values[count - 1];
        stack->count = *spp = pop ? count - 2 : count - 1;
        if (kind == FUSE_CONST_STORE_POP_JMP) {
            *ipp = s.b;
            *link = 2;
        } else {
            *ipp = ip + s.length;
            *link = 1;
        }
        *last = s.last;
        return true;
    }
    case FUSE_CONST_JMP:
        if (count >= capacity) {
            return false;
        }
        *last = OP_JMP;
        *ipp = s.a;
        *link = 2;
        return true;
    case FUSE_CONST_ADD: {
        if (count >= capacity || count < 1 || values[count - 1].opcode != VALUE_TYPE_INT) {
            return false;
        }
        int sum;
        if (!addInts(values[count - 1].integerValue, s.a, &sum)) {
            return false;
        }
        values[count - 1].integerValue = sum;
        *last = OP_ADD;
        *ipp = ip + s.length;
        *link = 1;
        return true;
    }
    case FUSE_CONST_TEST:
        if (count >= capacity || count < 1 || values[count - 1].opcode != VALUE_TYPE_INT) {
            return false;
        }
        values[count - 1].integerValue = acceptsRelation(s.accepts, values[count - 1].integerValue, s.a);
        *last = s.last;
        *ipp = ip + s.length;
        *link = 1;
        return true;
    case FUSE_CONST_TEST_BRANCH:
    case FUSE_CONST_TEST_BRANCH_NE:
    case FUSE_CONST_TEST_BRANCH_LE:
    case FUSE_CONST_TEST_BRANCH_GE:
    case FUSE_CONST_TEST_BRANCH_LT:
    case FUSE_CONST_TEST_BRANCH_GT: {
        if (count >= capacity || count < 2 || values[count - 1].opcode != VALUE_TYPE_INT) {
            return false;
        }
        if (compareOp(OP_EQUAL + (kind - FUSE_CONST_TEST_BRANCH), values[count - 1].integerValue, s.a)) {
            stack->count = *spp = s.last == OP_IF ? count - 2 : count - 1;
            *ipp = ip + s.length;
            *link = 1;
        } else if (values[count - 2].opcode == VALUE_TYPE_INT) {
            *ipp = values[count - 2].integerValue;
            stack->count = *spp = count - 2;
        } else {
            return false;
        }
        *last = s.last;
        return true;
    }
    case FUSE_CONST_D_TO_A:
        if (count >= capacity || rstack->count >= rstack->capacity) {
            return false;
        }
        rstack->values[rstack->count++] = makeValue(VALUE_TYPE_INT, s.a);
        *last = OP_D_TO_A;
        *ipp = ip + s.length;
        *link = 1;
        return true;
    case FUSE_CALL: {
        // The procedure's flags may change while the program runs; its index and body were checked when decoded.
        if (count + 2 > capacity
            || (interpretReadInt(data + s.b) & (PROCEDURE_FLAG_IMPORTED | PROCEDURE_FLAG_CRITICAL)) != 0) {
            return false;
        }
        if ((s.flags & FUSE_CALL_OPENS_FRAME) != 0 && rstack->count < rstack->capacity) {
            rstack->values[rstack->count++] = makeValue(VALUE_TYPE_INT, program->framePointer);
            program->framePointer = (int)((long long)count - s.a);
            *last = OP_PUSH_BASE;
            *ipp = s.c + 2;
            *link = 2;
            return true;
        }
        values[count] = makeValue(VALUE_TYPE_INT, s.a);
        stack->count = *spp = count + 1;
        *last = OP_CALL;
        *ipp = s.c;
        return true;
    }
    case FUSE_RETURN_VALUE: {
        // The result rides over on the return stack and lands where the frame began.
        const int frame = program->framePointer;
        const int saved = rstack->count;
        if (count < 1 || saved >= rstack->capacity || saved < 2 || frame < 0 || frame > count - 1) {
            return false;
        }
        values[frame] = values[count - 1];
        stack->count = *spp = frame + 1;
        program->framePointer = rstack->values[saved - 1].integerValue;
        *ipp = rstack->values[saved - 2].integerValue;
        rstack->count = saved - 2;
        *last = OP_POP_RETURN;
        return true;
    }
    case FUSE_RETURN: {
        const int frame = program->framePointer;
        const int saved = rstack->count;
        if (saved < 2 || frame < 0 || frame > count) {
            return false;
        }
        stack->count = *spp = frame;
        program->framePointer = rstack->values[saved - 1].integerValue;
        *ipp = rstack->values[saved - 2].integerValue;
        rstack->count = saved - 2;
        *last = OP_POP_RETURN;
        return true;
    }
    case FUSE_VAR_ADD_LOOP:
    case FUSE_VAR_ADD_LOOP_NE:
    case FUSE_VAR_ADD_LOOP_LE:
    case FUSE_VAR_ADD_LOOP_GE:
    case FUSE_VAR_ADD_LOOP_LT:
    case FUSE_VAR_ADD_LOOP_GT: {
        // The assignment's pop leaves count - 1 values, and the test may not read the branch address it pushes
        // in their place; the variable then holds the integer just stored, so only its sum is tested.
        int index;
        if (count + 2 > capacity || !fusedVariable(program, s.flags & FUSE_FIRST_GLOBAL, s.a, count - 1, &index)
            || values[index].opcode != VALUE_TYPE_INT) {
            return false;
        }
        int sum;
        if (!addInts(values[index].integerValue, s.b, &sum)) {
            return false;
        }
        values[index].integerValue = sum;
        if (compareOp(OP_EQUAL + (kind - FUSE_VAR_ADD_LOOP), sum, s.c)) {
            if (s.last == OP_WHILE) {
                values[count - 1] = makeValue(VALUE_TYPE_INT, s.e);
            } else {
                stack->count = *spp = count - 1;
            }
            *ipp = s.d;
            *link = 1;
        } else {
            stack->count = *spp = count - 1;
            *ipp = s.e;
            *link = 2;
        }
        *last = s.last;
        return true;
    }
    default:
        return false;
    }
}

void interpretMarkCoreSlots(int first, int last)
{
    for (int slot = first; slot <= last; slot++) {
        fastSlot[slot] = true;
    }
    fuseGeneration++;
}

// g++ would otherwise merge the runs' dispatches into one shared jump, which predicts far worse.
#if defined(__GNUC__) && !defined(__clang__)
#define DROVANE_LOOP_OPTIMIZE __attribute__((optimize("no-crossjumping", "no-gcse")))
#else
#define DROVANE_LOOP_OPTIMIZE
#endif

__attribute__((noinline)) DROVANE_LOOP_OPTIMIZE static void interpretLoop(Program* program, int budget)
{
    const bool unbudgeted = budget < 0;
    if ((program->flags & PROGRAM_FLAG_CRITICAL) != 0 && budget <= 2) {
        budget = 3;
    }
    const int limit = runLimit;
    // With no budget (a critical start gets one) and no pass limit, the loop head only tests the flags, which the
    // inline cases never change.
    const bool freeRun = budget < 0 && limit == 0;
    int passes = 0;
    const bool* const inlineSlot = activeFastSlot;
    const unsigned char* data = program->data;
    const int dataSize = program->dataSize;
    ProgramStack* stack = &program->stack;
    ProgramStack* rstack = &program->returnStack;
    // The instruction pointer and the opcode half of the flags live in locals between handler calls.
    int ip = program->instructionPointer;
    unsigned lastOpcode = 0;
    bool ranAny = false;

    // The data stack's count, kept in a register between inline cases (they store it too); reloaded after the
    // loop head, which every handler call and wait consultation goes through.
    int sp = 0;
    // The program's table of instruction runs, in unbudgeted runs with the inline cases on; under a pass limit each
    // run counts as one pass.
    const bool fusing = budget < 0 && inlineSlot != noFastSlot;
    FusedTable* fused = nullptr;
    for (;;) {
        unsigned flags = program->flags;
        // The finished byte only changes inside handlers; it is tested after each handler call.
        if (__builtin_expect((flags & (PROGRAM_FLAG_STOP_MASK | PROGRAM_FLAG_WAITING | PROGRAM_FLAG_CRITICAL)) != 0, 0)) {
            program->instructionPointer = ip;
            PassResult result = slowPass(program, &budget, unbudgeted);
            ip = program->instructionPointer;
            if (result == PASS_STOP) {
                break;
            }
            if (result == PASS_WAITED) {
                // This pass only consulted the wait function.
                if (limit != 0 && ++passes > limit) {
                    break;
                }
                continue;
            }
        } else {
            if (budget == 0) {
                break;
            }
            if (budget > 0) {
                budget--;
            }
        }
        if (limit != 0 && ++passes > limit) {
            break;
        }

        sp = stack->count;
        if (fusing) {
            // Refreshed after every handler, which may register opcodes or rewrite the procedure table.
            fused = interpretFuseTable(program, fuseGeneration);
        }

    decode:
        if (__builtin_expect((unsigned)ip > (unsigned)(dataSize - 2), 0)) {
            program->instructionPointer = ip;
            // The flags name the last opcode run, as they would had every instruction gone to its handler.
            if (ranAny) {
                program->flags = (program->flags & PROGRAM_FLAGS_LOW_MASK) | (lastOpcode << PROGRAM_OPCODE_SHIFT);
            }
            interpretError("Instruction pointer out of range: %d", ip);
        }
        // Where no instruction is counted, a run the compiler lays down together goes as one step.
        if (fused != nullptr) {
            unsigned n = fused->index[ip];
            if (__builtin_expect(n == 0, 0)) {
                n = interpretFuseAdd(program, ip, inlineSlot);
            }
            if (n > 1) {
                FusedStep* steps = fused->steps;
                FusedStep* step = &steps[n];
                int link = 0;
                // Each kind of run dispatches the next itself, so that each of those jumps is predicted from where it
                // is; a run that does not apply leaves its first instruction to run alone.
#define DROVANE_FUSE_KINDS(X)                                                                                         \
    X(FUSE_VAR_TEST_BRANCH)                                                                                            \
    X(FUSE_VAR_TEST_BRANCH_NE)                                                                                         \
    X(FUSE_VAR_TEST_BRANCH_LE)                                                                                         \
    X(FUSE_VAR_TEST_BRANCH_GE)                                                                                         \
    X(FUSE_VAR_TEST_BRANCH_LT)                                                                                         \
    X(FUSE_VAR_TEST_BRANCH_GT)                                                                                         \
    X(FUSE_VAR_ADD_STORE)                                                                                              \
    X(FUSE_VAR_ADD_STORE_POP)                                                                                          \
    X(FUSE_VAR_ADD_STORE_POP_JMP)                                                                                      \
    X(FUSE_CONST_FETCH)                                                                                                \
    X(FUSE_CONST_STORE)                                                                                                \
    X(FUSE_CONST_STORE_POP)                                                                                            \
    X(FUSE_CONST_STORE_POP_JMP)                                                                                        \
    X(FUSE_CONST_JMP)                                                                                                  \
    X(FUSE_CONST_ADD)                                                                                                  \
    X(FUSE_CONST_TEST)                                                                                                 \
    X(FUSE_CONST_TEST_BRANCH)                                                                                          \
    X(FUSE_CONST_TEST_BRANCH_NE)                                                                                       \
    X(FUSE_CONST_TEST_BRANCH_LE)                                                                                       \
    X(FUSE_CONST_TEST_BRANCH_GE)                                                                                       \
    X(FUSE_CONST_TEST_BRANCH_LT)                                                                                       \
    X(FUSE_CONST_TEST_BRANCH_GT)                                                                                       \
    X(FUSE_CONST_D_TO_A)                                                                                               \
    X(FUSE_CALL)                                                                                                       \
    X(FUSE_RETURN_VALUE)                                                                                               \
    X(FUSE_RETURN)                                                                                                     \
    X(FUSE_VAR_ADD_LOOP)                                                                                               \
    X(FUSE_VAR_ADD_LOOP_NE)                                                                                            \
    X(FUSE_VAR_ADD_LOOP_LE)                                                                                            \
    X(FUSE_VAR_ADD_LOOP_GE)                                                                                            \
    X(FUSE_VAR_ADD_LOOP_LT)                                                                                            \
    X(FUSE_VAR_ADD_LOOP_GT)
#define DROVANE_FUSED_LABEL(KIND) &&run_##KIND,
                static void* const runs[] = {&&runsFailed, &&runsFailed, DROVANE_FUSE_KINDS(DROVANE_FUSED_LABEL)};
                static_assert(sizeof runs / sizeof runs[0] == FUSE_VAR_ADD_LOOP_GT + 1, "a label for every kind of run");
                goto* runs[step->kind];
                // A run goes on at its next instruction or constant target through the step linked there, and
                // elsewhere (a return, a branch to a computed address) through the table.
#define DROVANE_FUSED_RUN(KIND)                                                                                       \
    run_##KIND:                                                                                                        \
    link = 0;                                                                                                          \
    if (!runFused(KIND, *step, program, data, &ip, &sp, &lastOpcode, &link)) {                                         \
        goto runsFailed;                                                                                               \
    }                                                                                                                  \
    ranAny = true;                                                                                                     \
    if (limit != 0 && ++passes > limit) {                                                                              \
        goto stop;                                                                                                     \
    }                                                                                                                  \
    if (link == 0) {                                                                                                   \
        if ((unsigned)ip > (unsigned)(dataSize - 2)) {                                                                 \
            goto decode;                                                                                               \
        }                                                                                                              \
        n = fused->index[ip];                                                                                          \
        if (__builtin_expect(n <= 1, 0)) {                                                                             \
            goto decode;                                                                                               \
        }                                                                                                              \
    } else if (link == 1) {                                                                                            \
        n = step->next;                                                                                                \
        if (__builtin_expect(n <= 1, 0)) {                                                                             \
            goto runsLinkNext;                                                                                         \
        }                                                                                                              \
    } else {                                                                                                           \
        n = step->target;                                                                                              \
        if (__builtin_expect(n <= 1, 0)) {                                                                             \
            goto runsLinkTarget;                                                                                       \
        }                                                                                                              \
    }                                                                                                                  \
    step = &steps[n];                                                                                                  \
    goto* runs[step->kind];
                DROVANE_FUSE_KINDS(DROVANE_FUSED_RUN)
#undef DROVANE_FUSED_RUN
#undef DROVANE_FUSED_LABEL
#undef DROVANE_FUSE_KINDS
            runsLinkNext:
                link = 1;
                goto runsLink;
            runsLinkTarget:
                link = 2;
            runsLink:
                // A single instruction next, or a link not made yet.
                if (n == 1 || (unsigned)ip > (unsigned)(dataSize - 2)) {
                    goto decode;
                }
                {
                    unsigned from = (unsigned)(step - steps);
                    n = fused->index[ip];
                    if (n == 0) {
                        n = interpretFuseAdd(program, ip, inlineSlot);
                        // The steps may have moved.
                        steps = fused->steps;
                    }
                    if (link == 1) {
                        steps[from].next = (uint16_t)n;
                    } else {
                        steps[from].target = (uint16_t)n;
                    }
                }
                if (n <= 1) {
                    goto decode;
                }
                step = &steps[n];
                goto* runs[step->kind];
            runsFailed:;
            }
        }
        unsigned opcode = interpretReadWord(data + ip);
        ip += 2;
        lastOpcode = opcode;
        ranAny = true;
        unsigned slot = opcode & OPCODE_SLOT_MASK;

        // The commonest core instructions on their plain paths; anything unusual goes to the handler. A fast slot
        // always has its handler, and every opcode word reaching one has bit 15 set.
        if (inlineSlot[slot] && (opcode & OPCODE_VALID_BIT) != 0) {
            ProgramValue* values = stack->values;
            int count = sp;
            switch (opcode) {
            case VALUE_TYPE_INT:
                if (count < stack->capacity && ip <= dataSize - 4) {
                    int operand = interpretReadInt(data + ip);
                    values[count].opcode = VALUE_TYPE_INT;
                    values[count].integerValue = operand;
                    stack->count = sp = count + 1;
                    ip += 4;
                    goto fastDone;
                }
                break;
            case OP_FETCH_GLOBAL:
            case OP_FETCH:
                if (count > 0 && values[count - 1].opcode == VALUE_TYPE_INT) {
                    int base = opcode == OP_FETCH_GLOBAL ? program->basePointer : program->framePointer;
                    long long index = (long long)base + values[count - 1].integerValue;
                    if (base >= 0 && index >= 0 && index < count - 1) {
                        values[count - 1] = values[index];
                        goto fastDone;
                    }
                }
                break;
            case OP_STORE_GLOBAL:
            case OP_STORE:
                if (count > 1 && values[count - 1].opcode == VALUE_TYPE_INT) {
                    int base = opcode == OP_STORE_GLOBAL ? program->basePointer : program->framePointer;
                    long long index = (long long)base + values[count - 1].integerValue;
                    if (base >= 0 && index >= 0 && index < count - 2) {
                        values[index] = values[count - 2];
                        stack->count = sp = count - 2;
                        goto fastDone;
                    }
                }
                break;
            case OP_ADD:
                if (count > 1 && values[count - 1].opcode == VALUE_TYPE_INT && values[count - 2].opcode == VALUE_TYPE_INT) {
                    int sum;
                    if (addInts(values[count - 2].integerValue, values[count - 1].integerValue, &sum)) {
                        values[count - 2].integerValue = sum;
                        stack->count = sp = count - 1;
                        goto fastDone;
                    }
                }
                break;
            case OP_EQUAL:
            case OP_NOT_EQUAL:
            case OP_LESS_EQUAL:
            case OP_GREATER_EQUAL:
            case OP_LESS:
            case OP_GREATER:
                if (count > 1 && values[count - 1].opcode == VALUE_TYPE_INT && values[count - 2].opcode == VALUE_TYPE_INT) {
                    int a = values[count - 2].integerValue;
                    int b = values[count - 1].integerValue;
                    int r = intCompare(opcode, a, b);
                    values[count - 2].integerValue = r;
                    stack->count = sp = count - 1;
                    goto fastDone;
                }
                break;
            case OP_IF:
            case OP_WHILE:
                if (count > 1 && values[count - 1].opcode == VALUE_TYPE_INT) {
                    if (values[count - 1].integerValue != 0) {
                        stack->count = sp = opcode == OP_IF ? count - 2 : count - 1;
                        goto fastDone;
                    }
                    if (values[count - 2].opcode == VALUE_TYPE_INT) {
                        ip = values[count - 2].integerValue;
                        stack->count = sp = count - 2;
                        goto fastDone;
                    }
                }
                break;
            case OP_JMP:
                if (count > 0 && values[count - 1].opcode == VALUE_TYPE_INT) {
                    ip = values[count - 1].integerValue;
                    stack->count = sp = count - 1;
                    goto fastDone;
                }
                break;
            case OP_POP:
                if (count > 0) {
                    stack->count = sp = count - 1;
                    goto fastDone;
                }
                break;
            case OP_D_TO_A:
                if (count > 0 && rstack->count < rstack->capacity) {
                    rstack->values[rstack->count++] = values[count - 1];
                    stack->count = sp = count - 1;
                    goto fastDone;
                }
                break;
            case OP_A_TO_D:
                if (rstack->count > 0 && count < stack->capacity) {
                    values[count] = rstack->values[--rstack->count];
                    stack->count = sp = count + 1;
                    goto fastDone;
                }
                break;
            case OP_PUSH_BASE:
                if (count > 0 && values[count - 1].opcode == VALUE_TYPE_INT && rstack->count < rstack->capacity) {
                    ProgramValue* saved = &rstack->values[rstack->count++];
                    saved->opcode = VALUE_TYPE_INT;
                    saved->integerValue = program->framePointer;
                    program->framePointer = (int)((long long)(count - 1) - values[count - 1].integerValue);
                    stack->count = sp = count - 1;
                    goto fastDone;
                }
                break;
            case OP_POP_TO_BASE:
                if (program->framePointer >= 0 && program->framePointer <= count) {
                    stack->count = sp = program->framePointer;
                    goto fastDone;
                }
                break;
            case OP_POP_BASE:
                if (rstack->count > 0) {
                    program->framePointer = rstack->values[--rstack->count].integerValue;
                    goto fastDone;
                }
                break;
            case OP_CALL:
                if (count > 0 && values[count - 1].opcode == VALUE_TYPE_INT) {
                    int body;
                    if (plainProcedureBody(program, values[count - 1].integerValue, &body)) {
                        ip = body;
                        stack->count = sp = count - 1;
                        goto fastDone;
                    }
                }
                break;
            case OP_POP_RETURN:
                if (rstack->count > 0) {
                    ip = rstack->values[--rstack->count].integerValue;
                    goto fastDone;
                }
                break;
            default:
                break;
            }
        }
        program->instructionPointer = ip;
        program->flags = (program->flags & PROGRAM_FLAGS_LOW_MASK) | (opcode << PROGRAM_OPCODE_SHIFT);
        if (__builtin_expect((opcode & OPCODE_VALID_BIT) == 0, 0)) {
            interpretError("Bad opcode %x %c %d.", opcode, (int)opcode, (int)opcode);
        }
        if (__builtin_expect(slot >= (unsigned)OPCODE_TABLE_SIZE || opTable[slot] == nullptr, 0)) {
            interpretError("Undefined opcode %x.", opcode);
        }
        opTable[slot](program);
        ip = program->instructionPointer;
        // A handler that restores saved flags clears the opcode half; the loop's last write keeps what it left.
        lastOpcode = program->flags >> PROGRAM_OPCODE_SHIFT;
        if (program->exited) {
            break;
        }
        continue;
    fastDone:
        if (freeRun) {
            goto decode;
        }
    }
stop:

    program->instructionPointer = ip;
    if (ranAny) {
        program->flags = (program->flags & PROGRAM_FLAGS_LOW_MASK) | (lastOpcode << PROGRAM_OPCODE_SHIFT);
    }
}

void interpret(Program* program, int budget)
{
    if (!enabled || busy || program->exited
        || (program->flags & (PROGRAM_FLAG_WAITING_FOR_OTHER | PROGRAM_FLAG_WAITING_FOR_CHILD)) != 0) {
        return;
    }
    if (nestedRuns >= MAX_NESTED_RUNS) {
        return;
    }

    Program* previous = currentProgram;
    nestedRuns++;
    program->runDepth++;
    currentProgram = program;

    // The current program is always the innermost run's, so the unwind of its script error stops here.
    try {
        interpretLoop(program, budget);
    } catch (const InterpretUnwind&) {
        busy = 0;
        program->flags |= PROGRAM_FLAG_EXITED | PROGRAM_FLAG_ERROR;
    }

    nestedRuns--;
    program->runDepth--;

    // An ended program releases the parent that waits for it (an error ends it as well as op_exit does).
    if ((program->flags & PROGRAM_FLAG_EXITED) != 0 && program->parent != nullptr
        && (program->parent->flags & PROGRAM_FLAG_WAITING_FOR_OTHER) != 0) {
        program->parent->flags &= ~PROGRAM_FLAG_WAITING_FOR_OTHER;
        program->parent->child = nullptr;
        program->parent = nullptr;
    }

    program->flags &= ~PROGRAM_FLAG_YIELD;
    currentProgram = previous;

    if (program->freePending && program->runDepth == 0) {
        interpretFreeProgram(program);
    }
}

// Logs the error with the running script's name; true when a program runs (and the error must unwind it).
static bool logError(const char* format, va_list args)
{
    fadeSystemPalette(cmap, cmap, 0);
    mouse_show();

    char buffer[260];
    vsnprintf(buffer, sizeof(buffer), format, args);

    debug_printf("\nError during execution: %s\n", buffer);

    if (currentProgram == nullptr) {
        debug_printf("No current script");
        return false;
    }

    debug_printf("Current script: %s, procedure %s", currentProgram->name, interpretFindCurrentProcName(currentProgram));
    return true;
}

void interpretError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logError(format, args);
    va_end(args);
    // Outside a run this reaches no handler: only code that runs scripts raises it.
    throw InterpretUnwind{currentProgram};
}

void interpretReportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool running = logError(format, args);
    va_end(args);
    if (running) {
        throw InterpretUnwind{currentProgram};
    }
}

void interpretOutputFunc(InterpretOutputFunc func)
{
    outputFunc = func;
}

int interpretOutput(const char* format, ...)
{
    if (outputFunc == nullptr) {
        return 0;
    }
    char buffer[260];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    debug_printf("%s", buffer);
    if (length < 0) {
        return 0;
    }
    return length < (int)sizeof(buffer) ? length : (int)sizeof(buffer) - 1;
}

void initInterpreter()
{
    enabled = 1;
    interpretInstallCoreOpcodes();
    initIntlib();
    initExport();
}

void interpretClose()
{
    exportClose();
    intlibClose();
}

void interpretEnableInterpreter(int value)
{
    enabled = value;
    if (value) {
        interpretResumeEvents();
    } else {
        interpretSuspendEvents();
    }
}

} // namespace drovane
