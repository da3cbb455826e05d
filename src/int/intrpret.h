// Bytecode interpreter: compiled script programs, their value stacks, the run loop and the program list.
//
// Script errors unwind as a C++ exception (InterpretUnwind) to the interpret call that runs the failing program,
// so handlers may hold objects with destructors. Code between a handler and that call must not swallow it: no
// catch-all handlers there, and no noexcept functions or destructors that raise script errors.
#pragma once

#include <cstdint>

namespace drovane {

// Value tags. A constant pushed by compiled code carries its instruction's opcode word as its tag.
constexpr uint16_t VALUE_TYPE_INT = 0xC001;
constexpr uint16_t VALUE_TYPE_FLOAT = 0xA001;
constexpr uint16_t VALUE_TYPE_STRING = 0x9001;
constexpr uint16_t VALUE_TYPE_DYNAMIC_STRING = 0x9801;
constexpr uint16_t VALUE_TYPE_PTR = 0xE001;
// Tag bits of the two string kinds.
constexpr uint16_t VALUE_TYPE_DYNAMIC_BIT = 0x0800;
constexpr uint16_t VALUE_TYPE_STATIC_STRING_BIT = 0x1000;

// Program flags: the low 16 bits of Program::flags; the high 16 bits hold the opcode being executed.
constexpr unsigned PROGRAM_FLAG_EXITED = 0x01;
constexpr unsigned PROGRAM_FLAG_RUNNING = 0x02;
constexpr unsigned PROGRAM_FLAG_ERROR = 0x04;
constexpr unsigned PROGRAM_FLAG_STOPPED = 0x08;
constexpr unsigned PROGRAM_FLAG_WAITING = 0x10;
constexpr unsigned PROGRAM_FLAG_WAITING_FOR_OTHER = 0x20;
constexpr unsigned PROGRAM_FLAG_YIELD = 0x40;
constexpr unsigned PROGRAM_FLAG_CRITICAL = 0x80;
constexpr unsigned PROGRAM_FLAG_WAITING_FOR_CHILD = 0x100;
// Flags that end a run: exited, error, stopped, waiting for another program, yield, waiting for a child.
constexpr unsigned PROGRAM_FLAG_STOP_MASK = PROGRAM_FLAG_EXITED | PROGRAM_FLAG_ERROR | PROGRAM_FLAG_STOPPED
    | PROGRAM_FLAG_WAITING_FOR_OTHER | PROGRAM_FLAG_YIELD | PROGRAM_FLAG_WAITING_FOR_CHILD;
constexpr unsigned PROGRAM_FLAGS_LOW_MASK = 0xFFFF;
constexpr int PROGRAM_OPCODE_SHIFT = 16;

constexpr int PROCEDURE_FLAG_TIMED = 0x01;
constexpr int PROCEDURE_FLAG_CONDITIONAL = 0x02;
constexpr int PROCEDURE_FLAG_IMPORTED = 0x04;
constexpr int PROCEDURE_FLAG_CRITICAL = 0x10;

// Byte offsets of the fields of a procedure table entry.
constexpr int PROCEDURE_ENTRY_SIZE = 24;
constexpr int PROCEDURE_NAME_OFFSET = 0;
constexpr int PROCEDURE_FLAGS_OFFSET = 4;
constexpr int PROCEDURE_TIME_OFFSET = 8;
constexpr int PROCEDURE_CONDITION_OFFSET = 12;
constexpr int PROCEDURE_BODY_OFFSET = 16;
constexpr int PROCEDURE_ARG_COUNT_OFFSET = 20;

// Size of the start code in front of the procedure count.
constexpr int PROGRAM_START_CODE_SIZE = 42;
// Most values a stack holds.
constexpr int PROGRAM_STACK_LIMIT = 2049;
// The opcode table serves opcodes 0x8000 to 0x8155.
constexpr int OPCODE_TABLE_SIZE = 342;

// One tagged script value. A pointer travels as a 32-bit handle of the pointer registry, so values keep their
// 32-bit payload on every platform (programStackPushPointer and programStackPopPointer translate).
class ProgramValue {
public:
    uint16_t opcode; // the tag
    union {
        int32_t integerValue;
        float floatValue;
    };

    bool isEmpty() const;
};

struct Program;
struct FusedTable;

// A wait function reports non-zero while the program must go on waiting.
using InterpretCheckWaitFunc = int (*)(Program* program);
using OpcodeHandler = void (*)(Program* program);
using InterpretMangleFunc = const char* (*)(const char* name);
using InterpretOutputFunc = int (*)(char* text);

struct ProgramStack {
    ProgramValue* values;
    int count;
    int capacity;
};

struct Program {
    char* name;
    unsigned char* data;
    Program* parent;
    Program* child;
    int instructionPointer;
    int framePointer;
    int basePointer; // the globals index
    unsigned char* staticStrings; // the static string table's length word
    unsigned char* dynamicStrings;
    unsigned char* identifiers; // the identifier table's length word
    unsigned char* procedures; // the procedure count
    unsigned int waitEnd;
    InterpretCheckWaitFunc checkWaitFunc;
    unsigned int flags;
    int windowId;
    unsigned char exited; // the finished byte: references removed, freed at the next update
    ProgramStack stack;
    ProgramStack returnStack;

    // Bounds of the image and its tables, checked at every access.
    int dataSize;
    int procedureCount;
    int identifiersLength;
    int staticStringsLength;
    int dynamicStringsCapacity;
    int runDepth; // nested interpret calls now running this program
    unsigned char freePending; // freed while running: released when the outermost run ends
    FusedTable* fused; // the run loop's decoded instruction runs (null until needed)
};

// Loading and freeing.

// Loads a ".int" file through the archive database. Null (after a script error) when it cannot be read or is not
// a well-formed program. Does not put the program on the program list.
Program* allocateProgram(const char* path);
// The same from bytes in memory (copied); the name is the program's name in messages.
Program* allocateProgramFromMemory(const char* name, const unsigned char* bytes, int size);
// Releases the program and detaches its relatives; does not unlink it from the program list.
void interpretFreeProgram(Program* program);
// Index of the first procedure whose name matches without regard to case; -1 for none.
int interpretFindProcedure(Program* program, const char* name);
// The identifier at an offset of the identifier table; "" when the offset does not name one.
const char* interpretGetName(Program* program, int offset);
void interpretSetFilenameFunc(InterpretMangleFunc func);
const char* interpretMangleName(const char* name);
const char* defaultFilename(const char* name);
// True while the program is allocated (script values and return frames may name programs that are gone).
bool interpretIsProgram(Program* program);

// Procedure table fields; index and field offset must be valid (see programProcedureIndexValid).
bool programProcedureIndexValid(Program* program, int index);
int programGetProcedureField(Program* program, int index, int field);
void programSetProcedureField(Program* program, int index, int field, int value);

// Data stack.
void programStackPushValue(Program* program, ProgramValue value);
void programStackPushInteger(Program* program, int value);
void programStackPushFloat(Program* program, float value);
void programStackPushString(Program* program, const char* text);
void programStackPushPointer(Program* program, void* value);
// Pops report a script error on underflow or a wrong tag. Outside any run the error is only logged; an empty
// stack then stays intact and the pop gives an integer 0 (null, "").
ProgramValue programStackPopValue(Program* program);
int programStackPopInteger(Program* program);
float programStackPopFloat(Program* program);
const char* programStackPopString(Program* program);
void* programStackPopPointer(Program* program);

// Return stack.
void programReturnStackPushValue(Program* program, ProgramValue value);
void programReturnStackPushInteger(Program* program, int value);
void programReturnStackPushPointer(Program* program, void* value);
ProgramValue programReturnStackPopValue(Program* program);
int programReturnStackPopInteger(Program* program);
void* programReturnStackPopPointer(Program* program);

// Strings. interpretAddString interns a text in the program's dynamic string heap and gives its offset.
int interpretAddString(Program* program, const char* text);
// The text of a string value; null for a tag without text, "" (after a script error) for an offset that does not
// lie in its table.
const char* interpretGetString(Program* program, uint16_t tag, int payload);

// Pointer handles carried in script values: one handle per distinct pointer, 0 for null.
int interpretPointerToHandle(void* pointer);
void* interpretHandleToPointer(int handle);
// Drops the handle of a pointer whose memory is about to be freed: script values that still carry it then name
// nothing, and a later pointer at the same address gets a handle of its own.
void interpretForgetPointer(void* pointer);

// The run loop.

// Runs the program for a budget of instructions (-1 for no limit).
void interpret(Program* program, int budget);
int interpretAddFunc(int opcode, OpcodeHandler handler);
// Reports a script error and never returns: it throws InterpretUnwind, which the interpret call running the
// current program catches, and that run ends there. For opcodes and what only they call; outside a run
// nothing catches it.
[[noreturn]] void interpretError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for code that also serves callers outside a run (the loader, the value stacks): inside a run it
// unwinds as interpretError; outside one it only logs, and the caller goes on with its failure value.
void interpretReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Thrown by interpretError; only interpret catches it.
struct InterpretUnwind {
    Program* program;
};
void interpretOutputFunc(InterpretOutputFunc func);
int interpretOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
void initInterpreter();
void interpretClose();
void interpretEnableInterpreter(int enabled);
// The innermost program being run, or null.
Program* interpretGetCurrentProgram();
// Caps every run at this many passes, critical sections and unbudgeted runs included (0: no cap). For harnesses
// that run untrusted programs and must stay bounded.
void interpretSetRunLimit(int limit);
// Turns the run loop's inline cases of the core opcodes on (the default) or off. Off, every instruction goes to
// its handler; results are the same either way, which tests check by running programs both ways.
void interpretSetInlineCases(int enabled);

// Program list and scheduling.

void runProgram(Program* program);
Program* runScript(const char* name);
void updatePrograms();
void executeProc(Program* program, int procedureIndex);
void executeProcedure(Program* program, int procedureIndex);
void interpretSetCPUBurstSize(int count);
void clearPrograms();
void clearTopProgram();
char** getProgramList(int* countPtr);
void freeProgramList(char** list, int count);
void interpretSuspendEvents();
void interpretResumeEvents();
int interpretSaveProgramState();
int interpretLoadProgramState();
void interpretSetTimeFunc(unsigned int (*timeFunc)(), int scale);
unsigned int defaultTimerFunc();
int checkWait(Program* program);
// Marks a wait function whose wait only background work can end (a movie playing, a dialogue answered). A run
// without budget (executeProcedure, a condition, a critical child) that meets such a wait stops there and leaves
// the rest to the program's later bursts; every other wait it sits out.
void interpretMarkBackgroundWait(InterpretCheckWaitFunc func);
bool interpretIsBackgroundWait(InterpretCheckWaitFunc func);

} // namespace drovane
