// Program list, procedure calls from outside a program, timed and conditional procedures, waits.
#include <cstring>
#include <unordered_set>

#include "int/export.h"
#include "int/intlib.h"
#include "int/intrpret.h"
#include "int/intrpret_local.h"
#include "int/memdbg.h"
#include "plib/vxw/input.h"

namespace drovane {

// Start code offsets that the return sequences of calls from outside sit at.
static constexpr int RETURN_PROC_LOCAL = 20;
// PROC offsets are used by executeProc and PROCEDURE offsets by executeProcedure. LOCAL ones go
// with the frame pushLocalFrame builds and EXTERN ones with the longer frame of pushExternFrame,
// so an offset must not be paired with the other layout.
static constexpr int RETURN_PROCEDURE_LOCAL = 24;
static constexpr int RETURN_PROC_EXTERN = 28;
static constexpr int RETURN_PROCEDURE_EXTERN = 32;
// Instructions a newly started program runs at once.
static constexpr int START_BURST = 24;
// Programs alive at once; a script that starts programs in a loop is refused past it.
static constexpr int MAX_PROGRAMS = 4096;

// A node owns its program: removeNode unlinks the node, then frees both. The head has a null prev
// and the last node a null next.
struct ProgramListNode {
    Program* program;
    ProgramListNode* next;
    ProgramListNode* prev;
};

static ProgramListNode* head = nullptr;
static int cpuBurstSize = 10;
// Nesting depth of interpretSuspendEvents; timed and conditional procedures fire only while it is
// 0.
static int suspendEvents = 0;
// Clock reading taken by the outermost suspend, meaningful only while suspendEvents is above 0.
static unsigned int suspendTime = 0;
static int programCount = 0;
// Changes whenever a node leaves the list, so that a walk interrupted by a nested update or a clear stops.
static unsigned listGeneration = 0;

// Keeping the set inside the function builds it on first use, so registration works even from
// another file's static initialisers.
static std::unordered_set<InterpretCheckWaitFunc>& waitFuncs()
{
    static std::unordered_set<InterpretCheckWaitFunc> set;
    return set;
}

// Null is skipped, so interpretKnownWaitFunc(nullptr) stays false. Entries are never removed.
void interpretNoteWaitFunc(InterpretCheckWaitFunc func)
{
    if (func != nullptr) {
        waitFuncs().insert(func);
    }
}

bool interpretKnownWaitFunc(InterpretCheckWaitFunc func)
{
    return waitFuncs().count(func) != 0;
}

static std::unordered_set<InterpretCheckWaitFunc>& backgroundWaits()
{
    static std::unordered_set<InterpretCheckWaitFunc> set;
    return set;
}

// Also records the function as known, so each background wait passes interpretKnownWaitFunc too.
void interpretMarkBackgroundWait(InterpretCheckWaitFunc func)
{
    if (func != nullptr) {
        backgroundWaits().insert(func);
        interpretNoteWaitFunc(func);
    }
}

bool interpretIsBackgroundWait(InterpretCheckWaitFunc func)
{
    return backgroundWaits().count(func) != 0;
}

unsigned int defaultTimerFunc()
{
    return get_time();
}

unsigned int interpretClock()
{
    return defaultTimerFunc();
}

// Both arguments are ignored; interpretClock keeps reading defaultTimerFunc.
void interpretSetTimeFunc(unsigned int (*)(), int)
{
}

int interpretSaveProgramState()
{
    return 0;
}

int interpretLoadProgramState()
{
    return 0;
}

// Non-zero means still waiting, and the end time itself counts: with waitEnd 500 the program waits
// at clock 500 and is released at 501.
int checkWait(Program* program)
{
    return program->waitEnd >= interpretClock();
}

void interpretSetCPUBurstSize(int count)
{
    // Zero and negative counts become 1, so updatePrograms never passes interpret a burst size
    // below 1.
    cpuBurstSize = count < 1 ? 1 : count;
}

// New programs go in at the head, so a walk already under way, which follows next, does not reach
// them until the following pass. Adding a node leaves listGeneration alone because it does not
// invalidate a walker's saved next pointer.
void runProgram(Program* program)
{
    program->flags |= PROGRAM_FLAG_RUNNING;
    ProgramListNode* node = static_cast<ProgramListNode*>(mymalloc(sizeof(ProgramListNode), __FILE__, __LINE__));
    node->program = program;
    node->next = head;
    node->prev = nullptr;
    if (head != nullptr) {
        head->prev = node;
    }
    head = node;
    programCount++;
}

// Unlinks a node and frees it with its program.
static void removeNode(ProgramListNode* node)
{
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        head = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    }
    // Changed before anything is freed. Walkers compare it with a copy taken before running a
    // program, and on a difference must not touch their node or saved next again.
    listGeneration++;
    programCount--;
    Program* program = node->program;
    myfree(node, __FILE__, __LINE__);
    interpretFreeProgram(program);
}

// Returns null both when loading fails and when the program is gone after its first burst, so a
// null result does not mean that nothing ran.
Program* runScript(const char* name)
{
    Program* program = allocateProgram(interpretMangleName(name));
    if (program == nullptr) {
        return nullptr;
    }
    runProgram(program);
    interpret(program, START_BURST);
    return interpretIsProgram(program) ? program : nullptr;
}

void clearPrograms()
{
    // Starts again from head each time, since removeNode frees the node it is given.
    while (head != nullptr) {
        removeNode(head);
    }
}

void clearTopProgram()
{
    if (head != nullptr) {
        removeNode(head);
    }
}

// Names are copied, so the list stays usable after programs are removed. The caller hands it to
// freeProgramList with the same count.
char** getProgramList(int* countPtr)
{
    int count = 0;
    for (ProgramListNode* node = head; node != nullptr; node = node->next) {
        count++;
    }
    // At least one slot is requested, so an empty program list does not turn into a zero-sized
    // allocation.
    char** list = static_cast<char**>(mycalloc((size_t)(count > 0 ? count : 1), sizeof(char*), __FILE__, __LINE__));
    int index = 0;
    for (ProgramListNode* node = head; node != nullptr; node = node->next) {
        list[index++] = mystrdup(node->program->name, __FILE__, __LINE__);
    }
    if (countPtr != nullptr) {
        *countPtr = count;
    }
    return list;
}

void freeProgramList(char** list, int count)
{
    for (int index = 0; index < count; index++) {
        if (list[index] != nullptr) {
            myfree(list[index], __FILE__, __LINE__);
        }
    }
    myfree(list, __FILE__, __LINE__);
}

void interpretSuspendEvents()
{
    if (suspendEvents++ == 0) {
        suspendTime = interpretClock();
    }
}

// Only the resume matching the outermost suspend has an effect, and an extra resume is ignored.
// Timed procedures are then moved on by the length of the pause. Suspended at 1000 and resumed at
// 1600, a procedure due at 1200 becomes due at 1800, so it still has 200 to go.
void interpretResumeEvents()
{
    if (suspendEvents <= 0) {
        return;
    }
    if (--suspendEvents != 0) {
        return;
    }
    // Unsigned subtraction gives the right length even if the clock wrapped round to zero during
    // the pause.
    unsigned elapsed = interpretClock() - suspendTime;
    for (ProgramListNode* node = head; node != nullptr; node = node->next) {
        Program* program = node->program;
        for (int index = 0; index < program->procedureCount; index++) {
            if ((programGetProcedureField(program, index, PROCEDURE_FLAGS_OFFSET) & PROCEDURE_FLAG_TIMED) != 0) {
                unsigned time = (unsigned)programGetProcedureField(program, index, PROCEDURE_TIME_OFFSET);
                programSetProcedureField(program, index, PROCEDURE_TIME_OFFSET, (int)(time + elapsed));
            }
        }
    }
}

// Calls from outside.

// Pushes the saved state a procedure's return sequence restores. Runs with no current program, so that a full
// stack is only logged instead of unwinding whatever run happens to be in progress further out.
static void pushSavedState(Program* program)
{
    // Registered before its address goes on the stack, so interpretKnownWaitFunc recognises each
    // non-null wait pointer saved here.
    interpretNoteWaitFunc(program->checkWaitFunc);
    programStackPushInteger(program, (int)(program->flags & PROGRAM_FLAGS_LOW_MASK));
    programStackPushPointer(program, reinterpret_cast<void*>(program->checkWaitFunc));
    programStackPushInteger(program, program->windowId);
}

// The resume address and return offset go on the return stack, with the offset on top; flags, wait
// function and window id go on the data stack. The push order is a contract with the return
// sequence that pops them.
static void pushLocalFrame(Program* program, int returnOffset)
{
    programReturnStackPushInteger(program, program->instructionPointer);
    programReturnStackPushInteger(program, returnOffset);
    pushSavedState(program);
}

// The callee's return stack also carries the caller's flags, wait function and pointer, placed
// between the resume address and the return offset. The caller's flags are read before
// startImported marks it as waiting, so the frame holds them as they were before this call.
static void pushExternFrame(Program* callee, Program* caller, int returnOffset)
{
    interpretNoteWaitFunc(caller->checkWaitFunc);
    programReturnStackPushInteger(callee, callee->instructionPointer);
    programReturnStackPushInteger(callee, (int)(caller->flags & PROGRAM_FLAGS_LOW_MASK));
    programReturnStackPushPointer(callee, reinterpret_cast<void*>(caller->checkWaitFunc));
    programReturnStackPushPointer(callee, caller);
    programReturnStackPushInteger(callee, returnOffset);
    pushSavedState(callee);
}

// Looks an imported procedure up; null (after a message) when it cannot be called.
static Program* findImported(Program* program, int procedureIndex, int* address, bool refuseArguments)
{
    const char* name
        = interpretGetName(program, programGetProcedureField(program, procedureIndex, PROCEDURE_NAME_OFFSET));
    int argumentCount = 0;
    Program* callee = exportFindProcedure(name, address, &argumentCount);
    if (callee == nullptr) {
        interpretOutput("External procedure %s not found\n", name);
        return nullptr;
    }
    // Arguments always produce a message, but only refuseArguments turns it into a failure.
    // executeProc passes false and carries on with the call; executeProcedure passes true and
    // gives up.
    if (argumentCount != 0) {
        interpretOutput("External procedure cannot take arguments in interrupt context");
        if (refuseArguments) {
            return nullptr;
        }
    }
    return callee;
}

// Frames pushed from outside any run belong to no current program, so a full stack is only logged.
static void startLocal(Program* program, int procedureIndex, int returnKind, Program* saved)
{
    interpretSetCurrentProgram(nullptr);
    // The frame must be pushed before the next two lines overwrite the instruction pointer and low
    // flags it saves.
    pushLocalFrame(program, returnKind);
    program->instructionPointer = programGetProcedureField(program, procedureIndex, PROCEDURE_BODY_OFFSET);
    program->flags &= ~PROGRAM_FLAGS_LOW_MASK;
    programStackPushInteger(program, 0);
    interpretSetCurrentProgram(saved);
}

// Starts an imported procedure in its own program, with the caller waiting on it.
static void startImported(Program* program, Program* callee, int address, int returnKind, Program* saved)
{
    interpretSetCurrentProgram(nullptr);
    pushExternFrame(callee, program, returnKind);
    callee->instructionPointer = address;
    callee->flags &= ~PROGRAM_FLAGS_LOW_MASK;
    // The callee works in the caller's window during the call; its own window id was already saved
    // by pushExternFrame.
    callee->windowId = program->windowId;
    program->flags |= PROGRAM_FLAG_WAITING_FOR_OTHER;
    programStackPushInteger(callee, 0);
    interpretSetCurrentProgram(saved);
}

// Normally this only prepares the call: the body runs in later bursts from updatePrograms.
// Critical procedures are interpreted at once, before returning. A null or exited program or an
// invalid index is ignored.
void executeProc(Program* program, int procedureIndex)
{
    if (program == nullptr || program->exited || !programProcedureIndexValid(program, procedureIndex)) {
        return;
    }
    int flags = programGetProcedureField(program, procedureIndex, PROCEDURE_FLAGS_OFFSET);
    Program* saved = interpretGetCurrentProgram();

    if ((flags & PROCEDURE_FLAG_IMPORTED) == 0) {
        startLocal(program, procedureIndex, RETURN_PROC_LOCAL, saved);
        if ((flags & PROCEDURE_FLAG_CRITICAL) != 0) {
            // Set after startLocal, which clears the low flag bits and has already saved the
            // earlier flags in the frame.
            program->flags |= PROGRAM_FLAG_CRITICAL;
            interpret(program, 0);
        }
        return;
    }

    int address = 0;
    Program* callee = findImported(program, procedureIndex, &address, false);
    // Checked before startImported, so a failed lookup or an exited callee leaves the caller
    // unchanged and not waiting.
    if (callee == nullptr || callee->exited) {
        return;
    }
    startImported(program, callee, address, RETURN_PROC_EXTERN, saved);

    const char* name
        = interpretGetName(program, programGetProcedureField(program, procedureIndex, PROCEDURE_NAME_OFFSET));
    // The critical flag is read from the callee's own procedure table, found by name, because the
    // caller's entry only describes the import. A negative index means no such entry, and the call
    // is then treated as not critical.
    int calleeIndex = interpretFindProcedure(callee, name);
    if (calleeIndex >= 0
        && (programGetProcedureField(callee, calleeIndex, PROCEDURE_FLAGS_OFFSET) & PROCEDURE_FLAG_CRITICAL) != 0) {
        callee->flags |= PROGRAM_FLAG_CRITICAL;
        interpret(callee, 0);
    }
}

// Unlike executeProc, this interprets the procedure immediately whether or not it is critical,
// passing -1 instead of a burst size.
void executeProcedure(Program* program, int procedureIndex)
{
    if (program == nullptr || program->exited || !programProcedureIndexValid(program, procedureIndex)) {
        return;
    }
    int flags = programGetProcedureField(program, procedureIndex, PROCEDURE_FLAGS_OFFSET);
    Program* saved = interpretGetCurrentProgram();

    if ((flags & PROCEDURE_FLAG_IMPORTED) == 0) {
        startLocal(program, procedureIndex, RETURN_PROCEDURE_LOCAL, saved);
        interpret(program, -1);
        return;
    }

    int address = 0;
    Program* callee = findImported(program, procedureIndex, &address, true);
    if (callee == nullptr || callee->exited) {
        return;
    }
    startImported(program, callee, address, RETURN_PROCEDURE_EXTERN, saved);
    interpret(callee, -1);
}

// The update.

// Runs a conditional procedure's condition; true when it yields a non-zero integer. False when the list changed
// under the run (the caller must stop walking it).
static bool evaluateCondition(Program* program, int index, bool* listChanged)
{
    // The condition borrows the program's own instruction pointer and flags, so both are kept here
    // and put back once its result has been popped.
    int savedIp = program->instructionPointer;
    unsigned savedFlags = program->flags;
    program->flags = 0;
    program->instructionPointer = programGetProcedureField(program, index, PROCEDURE_CONDITION_OFFSET);

    unsigned generation = listGeneration;
    interpret(program, -1);
    // This test must come before any other use of program, which may have been freed during the
    // run.
    if (generation != listGeneration || !interpretIsProgram(program)) {
        *listChanged = true;
        return false;
    }
    if ((program->flags & PROGRAM_FLAG_ERROR) != 0) {
        return false;
    }

    // Outside the condition's run a bad value is only logged, whatever run may be in progress further out.
    Program* saved = interpretGetCurrentProgram();
    interpretSetCurrentProgram(nullptr);
    int value = programStackPopInteger(program);
    interpretSetCurrentProgram(saved);

    program->flags = savedFlags;
    program->instructionPointer = savedIp;
    return value != 0;
}

static void fireScheduledProcedures()
{
    // Read once, so every timed procedure in this pass is compared with the same moment.
    unsigned now = interpretClock();
    ProgramListNode* next;
    for (ProgramListNode* node = head; node != nullptr; node = next) {
        next = node->next;
        Program* program = node->program;
        if (program->exited) {
            continue;
        }
        for (int index = 0; index < program->procedureCount; index++) {
            int flags = programGetProcedureField(program, index, PROCEDURE_FLAGS_OFFSET);
            bool fire = false;
            // The conditional flag is tested first, so a procedure carrying both flags is decided
            // by its condition and its time is not looked at.
            if ((flags & PROCEDURE_FLAG_CONDITIONAL) != 0) {
                bool listChanged = false;
                fire = evaluateCondition(program, index, &listChanged);
                if (listChanged) {
                    return;
                }
            } else if ((flags & PROCEDURE_FLAG_TIMED) != 0) {
                // Strictly earlier: a procedure due at 500 does not fire at 500 but does at 501.
                fire = (unsigned)programGetProcedureField(program, index, PROCEDURE_TIME_OFFSET) < now;
            }
            if (fire) {
                // Zeroed before the call, so the procedure fires once, and flags set again during
                // the call are not wiped afterwards.
                programSetProcedureField(program, index, PROCEDURE_FLAGS_OFFSET, 0);
                unsigned generation = listGeneration;
                executeProc(program, index);
                if (generation != listGeneration) {
                    return;
                }
            }
            if (program->exited) {
                break;
            }
        }
    }
}

// Each program gets one burst, exited ones are removed, and then scheduled procedures are checked.
// Suspending events holds back only that last check; the bursts go on.
void updatePrograms()
{
    ProgramListNode* next;
    for (ProgramListNode* node = head; node != nullptr; node = next) {
        // Saved before the run because removeNode may free this node below.
        next = node->next;
        unsigned generation = listGeneration;
        interpret(node->program, cpuBurstSize);
        // A removal during the burst may have freed this node or the saved next, so the pass ends
        // and the remaining programs wait for the next update. The removal a few lines down does
        // not end it, since the generation is read afresh for each node.
        if (generation != listGeneration) {
            break;
        }
        if (node->program->exited) {
            removeNode(node);
        }
    }

    if (suspendEvents == 0 && head != nullptr) {
        fireScheduledProcedures();
    }

    updateIntLib();
}

// Opcodes that start programs.

static Program* loadStarted(Program* program, const char* name)
{
    // A refusal looks the same to the opcodes as a failed load: both give null and raise their
    // error.
    if (programCount >= MAX_PROGRAMS) {
        return nullptr;
    }
    (void)program;
    return allocateProgram(interpretMangleName(name));
}

// Puts a started program on the list and gives it its first burst; null when the burst freed it.
static Program* startLoaded(Program* program, Program* started)
{
    runProgram(started);
    interpret(started, START_BURST);
    if (!interpretIsProgram(started) || started->freePending) {
        return nullptr;
    }
    // Copied only after the burst, once the started program is known to be still there.
    started->windowId = program->windowId;
    return started;
}

// The started program gets no parent or child link, so the two run independently.
void op_fork(Program* program)
{
    const char* name = programStackPopString(program);
    Program* started = loadStarted(program, name);
    if (started == nullptr) {
        // The code relies on interpretError not returning; otherwise startLoaded would receive
        // null.
        interpretError("couldn't fork script '%s'", name);
    }
    startLoaded(program, started);
}

// Replaces the running program: the started one takes its place as the parent's child, while the
// current one is marked exited.
void op_exec(Program* program)
{
    const char* name = programStackPopString(program);
    Program* started = loadStarted(program, name);
    if (started == nullptr) {
        interpretError("couldn't fork script '%s'", name);
    }
    started = startLoaded(program, started);
    if (started != nullptr) {
        Program* parent = program->parent;
        if (parent != nullptr) {
            parent->child = started;
            started->parent = parent;
        }
        started->child = nullptr;
    }
    // Only marked here, because this opcode is still executing on the program; updatePrograms
    // frees it after interpret returns.
    program->flags |= PROGRAM_FLAG_EXITED;
    program->parent = nullptr;
    interpretRemoveReferencesOnce(program);
}

// Shared by op_callstart and op_spawn, which differ in the flag the parent waits under. A program
// can have one child at a time, and a second request is an error.
static void startChild(Program* program, unsigned waitFlag)
{
    const char* name = programStackPopString(program);
    if (program->child != nullptr) {
        interpretError("Error, already have a child process\n");
    }
    program->flags |= waitFlag;
    Program* started = loadStarted(program, name);
    if (started == nullptr) {
        program->child = nullptr;
        interpretError("Error spawning child %s", name);
    }
    started = startLoaded(program, started);
    if (started == nullptr) {
        // The child already ended in its first burst, so the wait is taken off again; no link was
        // made that could end it later.
        program->flags &= ~waitFlag;
        return;
    }
    program->child = started;
    started->parent = program;

    // A critical parent that spawns passes the critical flag on and runs the child here instead of
    // leaving it to later bursts. op_callstart never takes this branch, as it waits under the
    // other flag.
    if (waitFlag == PROGRAM_FLAG_WAITING_FOR_CHILD && (program->flags & PROGRAM_FLAG_CRITICAL) != 0) {
        started->flags |= PROGRAM_FLAG_CRITICAL;
        interpret(started, -1);
    }
}

void op_callstart(Program* program)
{
    startChild(program, PROGRAM_FLAG_WAITING_FOR_OTHER);
}

void op_spawn(Program* program)
{
    startChild(program, PROGRAM_FLAG_WAITING_FOR_CHILD);
}

} // namespace drovane
