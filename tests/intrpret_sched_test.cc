// Program list and scheduling: bursts, calls from outside, timed and conditional procedures, exported
// procedures and variables between programs, programs that start programs, waits.
#include <gtest/gtest.h>

#include <string>

#include "int/export.h"
#include "int/intrpret.h"
#include "plib/db/db.h"
#include "support/interp_env.h"
#include "support/scratch.h"
#include "support/script_asm.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Runs small assembled scripts through the program list and checks what they log and what state
// they leave behind. Scripts come from ScriptAsm: start() loads one from memory and puts it on the
// list, while install() writes one to the scratch directory, where fork, spawn, callstart and exec
// find it by name. Nothing runs until a test calls updatePrograms, or executes a procedure, and
// time moves only when a test sets the clock. The program list, the log and the logged values are
// shared by the whole interpreter, so a test with several parts clears them between parts.
class Sched : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The interpreter comes up before the database and goes down before it too, so no program
        // is left that could still want a script file when db_exit runs.
        interp_env_start();
        ASSERT_NE(db_init(nullptr, nullptr, dir.path().c_str(), 1), DB_INVALID);
    }
    void TearDown() override
    {
        interp_env_stop();
        db_exit();
    }

    // Writes the program as a file of the database's patch directory.
    void install(ScriptAsm& script, const char* name) { ASSERT_TRUE(write_file(dir.join(name), script.build())); }

    // Puts the program on the list without running an instruction. The interpreter keeps
    // ownership, so the pointer is good only until the program is freed by an update, a clear or
    // an exec.
    Program* start(ScriptAsm& script, const char* name)
    {
        Program* program = interp_load(script, name);
        runProgram(program);
        return program;
    }

    // Gives the logged numbers in the order they were logged, from one program or, with null, from
    // all of them. It reads the integer field whatever the value's type, so tests of strings look
    // at interp_values() instead.
    std::vector<int> loggedInts(const char* program = nullptr)
    {
        std::vector<int> out;
        for (const LoggedValue& v : interp_values()) {
            if (program == nullptr || v.program == program) {
                out.push_back(v.value.integerValue);
            }
        }
        return out;
    }

    ScratchDir dir;
};

// A program that logs its number forever, one value per few instructions.
ScriptAsm counter(int value)
{
    // The loop has no exit, so such a program stays on the list until it is cleared and shows
    // whether others got their turn.
    ScriptAsm a;
    a.beginInit();
    ScriptAsm::Label top = a.label();
    a.bind(top);
    a.pushInt(value);
    a.op(O_TEST_LOG);
    a.jump(top);
    return a;
}

// A program whose init ends it and whose procedure "hit" logs its argument-less marker.
ScriptAsm handler(int marker, int* procIndex, int flags = 0)
{
    ScriptAsm a;
    *procIndex = a.procedure("hit", flags);
    a.beginInit();
    // OP_EXIT_PROG ends the init code but leaves the program on the list, so that its procedure
    // can still be called from outside. OP_EXIT would have it freed.
    a.op(OP_EXIT_PROG);
    a.beginProc(*procIndex);
    a.pushInt(marker);
    a.op(O_TEST_LOG);
    a.ret();
    return a;
}

} // namespace

TEST_F(Sched, NewestProgramRunsFirstAndBurstSizeIsAtLeastOne)
{
    ScriptAsm one = counter(1);
    ScriptAsm two = counter(2);
    start(one, "one.int");
    start(two, "two.int");
    interpretSetCPUBurstSize(10);
    // One update gives both programs a burst. Since two.int was started last, its values come
    // first, and a last value of 1 shows that the older program ran in the same update.
    updatePrograms();
    std::vector<int> got = loggedInts();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), 2);
    EXPECT_EQ(got.back(), 1);

    // A burst of 0 becomes 1: two updates of one instruction each run the start code's constant and jump only.
    clearPrograms();
    // Logged values outlast the programs that logged them, so clearPrograms alone would leave the
    // 1s and 2s here.
    interp_values().clear();
    ScriptAsm three = counter(3);
    Program* program = start(three, "three.int");
    interpretSetCPUBurstSize(0);
    updatePrograms();
    // The first instruction of the start code pushes a constant, a two-byte opcode with a
    // four-byte operand, so a single instruction leaves the pointer at 6.
    EXPECT_EQ(program->instructionPointer, 6);
    interpretSetCPUBurstSize(10);

    int count = 0;
    char** list = getProgramList(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0], "three.int");
    freeProgramList(list, count);
}

TEST_F(Sched, FinishedProgramsAreFreedAtTheNextUpdate)
{
    ScriptAsm a;
    a.beginInit();
    a.op(OP_EXIT);
    start(a, "done.int");
    ScriptAsm keep = counter(5);
    start(keep, "keep.int");
    // A single update is enough: done.int runs into its exit and is taken off the list, while
    // keep.int is still looping.
    updatePrograms();
    int count = 0;
    char** list = getProgramList(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0], "keep.int");
    freeProgramList(list, count);
    clearTopProgram();
    list = getProgramList(&count);
    EXPECT_EQ(count, 0);
    freeProgramList(list, count);
    // The list is already empty here, and clearing its top must then do nothing.
    clearTopProgram();
}

TEST_F(Sched, ExecuteProcPushesTheFrameAndReturnsIntoTheStartCode)
{
    int hit = 0;
    ScriptAsm a = handler(11, &hit);
    Program* program = start(a, "h.int");
    updatePrograms(); // init ends the program: exited
    // Only the low 16 bits are compared, here and after the call. They hold the exited flag, which
    // has to be back once the procedure is done.
    unsigned before = program->flags & 0xFFFF;
    ASSERT_TRUE(before & PROGRAM_FLAG_EXITED);
    int ip = program->instructionPointer;

    executeProc(program, hit);
    // The return stack holds the interrupted address below address 20. The procedure's own return
    // therefore goes to 20 in the start code, which undoes the call and then goes back to the
    // interrupted address.
    ASSERT_EQ(program->returnStack.count, 2);
    EXPECT_EQ(program->returnStack.values[0].integerValue, ip);
    EXPECT_EQ(program->returnStack.values[1].integerValue, 20);
    ASSERT_EQ(program->stack.count, 4);
    // The old flags lie at the bottom of the frame, below what else the call saves, and the
    // argument count of 0 is on top where the procedure expects it.
    EXPECT_EQ(program->stack.values[0].integerValue, (int)before);
    EXPECT_EQ(program->stack.values[1].opcode, VALUE_TYPE_PTR);
    EXPECT_EQ(program->stack.values[2].integerValue, 0);
    EXPECT_EQ(program->stack.values[3].integerValue, 0);
    // With the exited flag still set the program would not be run again, so the call clears the
    // flags after saving them.
    EXPECT_EQ(program->flags & 0xFFFF, 0u);

    updatePrograms();
    EXPECT_EQ(loggedInts(), std::vector<int>{11});
    EXPECT_EQ(program->flags & 0xFFFF, before);
    EXPECT_EQ(program->instructionPointer, ip);
    // Both stacks must be back to empty, or each call from outside would leave a few values behind
    // until the stack overflowed.
    EXPECT_EQ(program->stack.count, 0);
    EXPECT_EQ(program->returnStack.count, 0);

    // executeProcedure runs to the end at once; a critical procedure started by executeProc runs at once too.
    executeProcedure(program, hit);
    // No update lies between the call and this check, so the second 11 was logged inside
    // executeProcedure.
    EXPECT_EQ(loggedInts(), (std::vector<int>{11, 11}));
    EXPECT_EQ(program->flags & 0xFFFF, before);

    int critical = 0;
    ScriptAsm c = handler(12, &critical, PROCEDURE_FLAG_CRITICAL);
    Program* second = start(c, "c.int");
    // Lets init reach its end first. The value 12 can then come only from executeProc, since no
    // update follows it.
    updatePrograms();
    interp_values().clear();
    executeProc(second, critical);
    EXPECT_EQ(loggedInts(), std::vector<int>{12});

    // Indexes outside the table are refused.
    executeProc(second, 99);
    executeProcedure(second, -1);
}

TEST_F(Sched, ProcedureReturnValuesWithTheValueConvention)
{
    ScriptAsm a(true);
    int get = a.procedure("get");
    a.beginInit();
    a.op(OP_EXIT_PROG);
    a.beginProc(get);
    a.pushString("from get");
    a.retValue();
    Program* program = start(a, "v.int");
    updatePrograms();
    executeProcedure(program, get);
    // After a synchronous call the result is left on the program's stack for the caller to take.
    // Popping it below empties the stack again for the next call.
    ASSERT_EQ(program->stack.count, 1);
    EXPECT_STREQ(programStackPopString(program), "from get");
    executeProc(program, get);
    updatePrograms();
    // After an asynchronous call nobody is there to take the result, so the way back through the
    // start code drops it.
    EXPECT_EQ(program->stack.count, 0);
    EXPECT_TRUE(program->flags & PROGRAM_FLAG_EXITED);
}

TEST_F(Sched, TimedProceduresFireOnceAfterTheirTime)
{
    ScriptAsm a;
    int later = a.procedure("later");
    int soon = a.procedure("soon");
    a.beginInit();
    // The delay is pushed in seconds, then the procedure's index.
    a.pushInt(2);
    a.pushInt(later);
    a.op(OP_CALL_AT);
    a.pushInt(0);
    a.pushInt(soon);
    a.op(OP_CALL_AT);
    a.op(OP_EXIT_PROG);
    a.beginProc(later);
    a.pushInt(2);
    a.op(O_TEST_LOG);
    a.ret();
    a.beginProc(soon);
    a.pushInt(0);
    a.op(O_TEST_LOG);
    a.ret();
    Program* program = start(a, "t.int");

    updatePrograms();
    // The clock stands at 1000 and the delay is 2 seconds, so the due time is 1000 + 2 * 1000 =
    // 3000.
    EXPECT_EQ(programGetProcedureField(program, later, PROCEDURE_TIME_OFFSET), 3000);
    EXPECT_EQ(programGetProcedureField(program, later, PROCEDURE_FLAGS_OFFSET), PROCEDURE_FLAG_TIMED);
    EXPECT_TRUE(loggedInts().empty()); // a delay of 0 fires only once the clock is past it
    interp_set_clock(1001);
    updatePrograms();
    // A second update lets a procedure that the first one found due have its run, and would also
    // show a second firing.
    updatePrograms();
    EXPECT_EQ(loggedInts(), std::vector<int>{0});
    // Firing clears the timed flag, which is what keeps the procedure from firing again at a later
    // update.
    EXPECT_EQ(programGetProcedureField(program, soon, PROCEDURE_FLAGS_OFFSET), 0);

    // Suspended time is added to every timed procedure; a nested suspend only counts.
    interpretSuspendEvents();
    interp_set_clock(1200);
    interpretSuspendEvents();
    interp_set_clock(1500);
    interpretResumeEvents();
    // This resume only undoes the nested suspend, so the due time has not moved yet.
    EXPECT_EQ(programGetProcedureField(program, later, PROCEDURE_TIME_OFFSET), 3000);
    interp_set_clock(1501);
    updatePrograms();
    interpretResumeEvents();
    // The shift runs from the outer suspend at 1001 to the last resume at 1501, so 3000 + 500 =
    // 3500. Counting from the nested suspend at 1200 would give 3301.
    EXPECT_EQ(programGetProcedureField(program, later, PROCEDURE_TIME_OFFSET), 3500);

    // The clock equals the due time here, and due means strictly past it, so the procedure waits
    // for 3501.
    interp_set_clock(3500);
    updatePrograms();
    EXPECT_EQ(loggedInts(), std::vector<int>{0});
    interp_set_clock(3501);
    updatePrograms();
    updatePrograms();
    EXPECT_EQ(loggedInts(), (std::vector<int>{0, 2}));
}

TEST_F(Sched, ConditionalProcedureFiresOnceWhenItsConditionHolds)
{
    ScriptAsm a;
    a.global(0);
    int fire = a.procedure("fire");
    a.beginInit();
    a.op(OP_SET_GLOBAL);
    a.pushInt(0);
    ScriptAsm::Label condition = a.label();
    a.pushLabel(condition);
    a.pushInt(fire);
    a.op(OP_CALL_CONDITION);
    a.op(OP_EXIT_PROG);
    // The condition is a piece of code of its own, outside init and the procedure. It leaves the
    // value of global 0 on the stack as its answer, and OP_STOP_PROG hands control back to the
    // interpreter.
    a.bind(condition);
    a.fetchGlobal(0);
    a.op(OP_STOP_PROG);
    a.beginProc(fire);
    a.pushInt(9);
    a.op(O_TEST_LOG);
    a.ret();
    Program* program = start(a, "cond.int");

    updatePrograms();
    updatePrograms();
    EXPECT_TRUE(loggedInts().empty());
    EXPECT_EQ(programGetProcedureField(program, fire, PROCEDURE_FLAGS_OFFSET), PROCEDURE_FLAG_CONDITIONAL);
    unsigned flags = program->flags;

    // Changes global 0 from outside: OP_SET_GLOBAL made the base pointer the start of the globals,
    // so global 0 is the first slot there. Any value but 0 should do, and 5 stands for that.
    program->stack.values[program->basePointer].integerValue = 5;
    updatePrograms();
    updatePrograms();
    updatePrograms();
    // The global stays at 5 through three updates, so a single 9 shows that firing removed the
    // condition.
    EXPECT_EQ(loggedInts(), std::vector<int>{9});
    EXPECT_EQ(programGetProcedureField(program, fire, PROCEDURE_FLAGS_OFFSET), 0);
    EXPECT_EQ(program->flags & 0xFFFF, flags & 0xFFFF);

    // A condition that fails ends its program; the update goes on with the others.
    ScriptAsm bad;
    // The flag is set in the procedure table itself, so this condition is watched without an
    // OP_CALL_CONDITION in init. It fails by popping from an empty stack.
    int never = bad.procedure("never", PROCEDURE_FLAG_CONDITIONAL);
    ScriptAsm::Label broken = bad.label();
    bad.beginCondition(never);
    bad.op(OP_POP);
    bad.bind(broken);
    bad.beginInit();
    bad.op(OP_EXIT_PROG);
    bad.beginProc(never);
    bad.ret();
    Program* failing = start(bad, "bad.int");
    ScriptAsm other = counter(4);
    start(other, "other.int");
    updatePrograms();
    EXPECT_TRUE(failing->flags & PROGRAM_FLAG_ERROR);
    EXPECT_FALSE(loggedInts("other.int").empty());
}

TEST_F(Sched, ExportedProceduresAndVariablesBetweenTwoPrograms)
{
    // The exporter: exports "bump" (adds one to its global and logs it) and the variable "shared".
    ScriptAsm ex;
    int bump = ex.procedure("bump");
    int twoArgs = ex.procedure("pair", 0, 2);
    int sharedName = ex.identifier("shared");
    ex.beginInit();
    ex.op(OP_SET_GLOBAL);
    ex.pushInt(100);
    // An export takes the argument count, then the procedure's index: 0 for bump, 2 for pair.
    ex.pushInt(0);
    ex.pushInt(bump);
    ex.op(OP_EXPORT_PROC);
    ex.pushInt(2);
    ex.pushInt(twoArgs);
    ex.op(OP_EXPORT_PROC);
    ex.pushInt(sharedName);
    ex.op(OP_EXPORT_VAR);
    ex.pushString("hello");
    ex.pushInt(sharedName);
    ex.op(OP_STORE_EXTERNAL);
    ex.op(OP_EXIT_PROG);
    ex.beginProc(bump);
    ex.fetchGlobal(0);
    ex.pushInt(1);
    ex.op(OP_ADD);
    // The store takes one copy of the sum and the log takes the other.
    ex.op(OP_DUP);
    ex.storeGlobal(0);
    ex.op(O_TEST_LOG);
    ex.ret();
    ex.beginProc(twoArgs);
    ex.pushInt(-2);
    ex.op(O_TEST_LOG);
    ex.ret();

    // The importer: imported entries "BUMP", "pair" and "missing"; reads "shared" and logs it.
    ScriptAsm im;
    // The case differs from the exporter's on purpose, here and for SHARED below: names must match
    // between programs whatever their case.
    int imported = im.procedure("BUMP", PROCEDURE_FLAG_IMPORTED);
    int importedPair = im.procedure("pair", PROCEDURE_FLAG_IMPORTED);
    int missing = im.procedure("missing", PROCEDURE_FLAG_IMPORTED);
    int read = im.procedure("read");
    int sharedRef = im.identifier("SHARED");
    im.beginInit();
    im.pushInt(imported);
    im.op(OP_CALL); // an imported procedure called in the program does nothing
    im.op(OP_EXIT_PROG);
    im.beginProc(read);
    im.pushInt(sharedRef);
    im.op(OP_FETCH_EXTERNAL);
    im.op(O_TEST_LOG);
    im.ret();

    Program* exporter = start(ex, "exporter.int");
    Program* importer = start(im, "importer.int");
    // The importer is newer and so runs first, before anything is exported. That does no harm,
    // since it looks up its imports only when the calls below are made.
    updatePrograms();
    ASSERT_FALSE(exporter->flags & PROGRAM_FLAG_ERROR) << interp_log();
    ASSERT_FALSE(importer->flags & PROGRAM_FLAG_ERROR) << interp_log();
    unsigned importerFlags = importer->flags & 0xFFFF;

    // The procedure runs in the exporter, so the importer is marked as waiting until it has
    // returned. The updates then take the exporter's global from 100 to 101 and release the
    // importer.
    executeProc(importer, imported);
    EXPECT_TRUE(importer->flags & PROGRAM_FLAG_WAITING_FOR_OTHER);
    updatePrograms();
    updatePrograms();
    EXPECT_EQ(loggedInts("exporter.int"), std::vector<int>{101});
    EXPECT_EQ(importer->flags, importerFlags);

    executeProcedure(importer, imported);
    EXPECT_EQ(loggedInts("exporter.int"), (std::vector<int>{101, 102}));
    EXPECT_EQ(importer->flags, importerFlags);

    executeProcedure(importer, read);
    ASSERT_EQ(interp_values().back().program, "importer.int");
    // The exporter stored a literal, but the reader gets a dynamic string, which has to carry its
    // text across programs.
    EXPECT_EQ(interp_values().back().value.opcode, VALUE_TYPE_DYNAMIC_STRING);
    EXPECT_EQ(interp_values().back().text, "hello");

    // Exported procedures that take arguments: refused synchronously, run asynchronously with a message.
    interp_log().clear();
    executeProcedure(importer, importedPair);
    EXPECT_NE(interp_log().find("External procedure cannot take arguments in interrupt context"), std::string::npos);
    // The count is still the two values of bump, so the refused procedure did not run.
    EXPECT_EQ(loggedInts("exporter.int").size(), 2u);
    executeProc(importer, importedPair);
    updatePrograms();
    updatePrograms();
    // The body of pair never reads its arguments, so it logs -2 although the caller passed none.
    EXPECT_EQ(loggedInts("exporter.int").back(), -2);

    interp_log().clear();
    unsigned before = importer->flags;
    executeProc(importer, missing);
    EXPECT_NE(interp_log().find("External procedure missing not found\n"), std::string::npos);
    // The flags must be untouched: an importer marked as waiting for a procedure that does not
    // exist would never be released.
    EXPECT_EQ(importer->flags, before);

    // Freeing the exporter removes its procedures but keeps its variables.
    int address = 0;
    int args = 0;
    EXPECT_EQ(exportFindProcedure("bump", &address, &args), exporter);
    clearPrograms();
    EXPECT_EQ(exportFindProcedure("bump", &address, &args), nullptr);
    // The copy loads the same script as a new program, which finds the variable although the
    // program that exported it is gone.
    ScriptAsm again = im;
    Program* reader = start(again, "reader.int");
    updatePrograms();
    executeProcedure(reader, read);
    EXPECT_EQ(interp_values().back().text, "hello");
}

TEST_F(Sched, ForkSpawnCallstartAndExec)
{
    // child.int logs 1, then ends with op_exit.
    ScriptAsm child;
    child.beginInit();
    child.pushInt(1);
    child.op(O_TEST_LOG);
    child.op(OP_EXIT);
    install(child, "child.int");

    // slow.int waits 100 ms, logs 2, exits.
    ScriptAsm slow;
    slow.beginInit();
    slow.pushInt(100);
    slow.op(OP_WAIT);
    slow.pushInt(2);
    slow.op(O_TEST_LOG);
    slow.op(OP_EXIT);
    install(slow, "slow.int");

    // Both opcodes hold the starter until its child is done, so the same expectations serve for
    // both.
    for (uint16_t starter : {OP_CALLSTART, OP_SPAWN}) {
        SCOPED_TRACE(starter);
        interp_values().clear();
        ScriptAsm parent;
        parent.beginInit();
        parent.pushString("slow.int");
        parent.op(starter);
        parent.pushInt(3);
        parent.op(O_TEST_LOG);
        parent.op(OP_EXIT_PROG);
        Program* program = start(parent, "parent.int");
        // Set before the first update, because the child takes over its parent's window when it is
        // started.
        program->windowId = 7;
        updatePrograms();
        ASSERT_NE(program->child, nullptr) << interp_log();
        EXPECT_EQ(program->child->windowId, 7);
        EXPECT_EQ(program->child->parent, program);
        // The parent stopped right after starting the child, so its 3 is not logged yet.
        EXPECT_TRUE(loggedInts().empty());
        updatePrograms();
        EXPECT_TRUE(loggedInts().empty());
        // Moves the clock past the 100 ms wait. The updates that follow let the child finish and
        // be freed, and then the parent go on, hence 2 before 3.
        interp_set_clock(interp_clock() + 200);
        updatePrograms();
        updatePrograms();
        updatePrograms();
        EXPECT_EQ(loggedInts(), (std::vector<int>{2, 3}));
        EXPECT_EQ(program->child, nullptr);
        clearPrograms();
    }

    // fork: independent; the starter goes on at once.
    interp_values().clear();
    ScriptAsm forker;
    forker.beginInit();
    forker.pushString("child.int");
    forker.op(OP_FORK);
    forker.pushInt(4);
    forker.op(O_TEST_LOG);
    forker.op(OP_EXIT_PROG);
    start(forker, "forker.int");
    updatePrograms();
    // The 1 comes first: the forked program got as far as its log before the starter reached its
    // own.
    EXPECT_EQ(loggedInts(), (std::vector<int>{1, 4}));

    // exec: the new program takes the starter's place.
    interp_values().clear();
    ScriptAsm execer;
    execer.beginInit();
    execer.pushString("child.int");
    execer.op(OP_EXEC);
    execer.pushInt(5);
    execer.op(O_TEST_LOG);
    Program* replaced = start(execer, "execer.int");
    updatePrograms();
    // The 5 is never logged, because exec does not return to the script that called it.
    EXPECT_EQ(loggedInts(), std::vector<int>{1});
    // The starter has been freed, so the old pointer may be asked about but no longer read
    // through.
    EXPECT_FALSE(interpretIsProgram(replaced));

    // A missing script is a script error of the starter; a second child is refused.
    ScriptAsm broken;
    broken.beginInit();
    broken.pushString("nothere.int");
    broken.op(OP_SPAWN);
    Program* failing = start(broken, "broken.int");
    interp_log().clear();
    updatePrograms();
    // A program that ends in an error stays allocated, so its flags can still be read here.
    EXPECT_TRUE(failing->flags & PROGRAM_FLAG_ERROR);
    EXPECT_NE(interp_log().find("Couldn't open nothere.int for read"), std::string::npos);
}

TEST_F(Sched, AChildThatFailsReleasesItsParent)
{
    ScriptAsm bad;
    bad.beginInit();
    // Popping from an empty stack is a script error, so this child ends without reaching an exit
    // opcode. Its parent must be released all the same, or the 6 would never be logged.
    bad.op(OP_POP);
    install(bad, "bad.int");
    ScriptAsm parent;
    parent.beginInit();
    parent.pushString("bad.int");
    parent.op(OP_CALLSTART);
    parent.pushInt(6);
    parent.op(O_TEST_LOG);
    parent.op(OP_EXIT_PROG);
    start(parent, "parent.int");
    updatePrograms();
    updatePrograms();
    EXPECT_EQ(loggedInts(), std::vector<int>{6});
}

TEST_F(Sched, SelfStartingScriptsAreBounded)
{
    // A script that forks itself twice and then stops (staying on the list) doubles the programs until the
    // cap of 4096 refuses further starts as script errors.
    ScriptAsm again;
    again.beginInit();
    again.pushString("again.int");
    again.op(OP_FORK);
    again.pushString("again.int");
    again.op(OP_FORK);
    // Stopped programs still count towards the cap. With OP_EXIT they would be freed and the
    // number might never reach it.
    again.op(OP_STOP_PROG);
    // The first copy is loaded from memory, but the forks look the script up by name, so it has to
    // be in the directory as well.
    install(again, "again.int");
    start(again, "again.int");
    int count = 0;
    // Whole generations add 1, 2, 4 programs and so on, which makes 4095 after twelve, so the cap
    // is met in the thirteenth. The limit of 40 updates ends the loop if the cap is never reached.
    for (int i = 0; i < 40 && count < 4096; i++) {
        updatePrograms();
        char** list = getProgramList(&count);
        freeProgramList(list, count);
    }
    EXPECT_EQ(count, 4096);
    EXPECT_NE(interp_log().find("couldn't fork script 'again.int'"), std::string::npos);
}

TEST_F(Sched, ClearingProgramsFromInsideARunIsSafe)
{
    static Program* self;
    // A library slot this test never runs, outside the game's opcodes.
    interpretAddFunc(0x809E, [](Program*) { clearPrograms(); });
    ScriptAsm a;
    a.beginInit();
    // Written as a raw opcode word, this calls the function added above while the program itself
    // is running.
    a.word(0x809E);
    a.pushInt(1);
    a.op(O_TEST_LOG);
    a.op(OP_EXIT_PROG);
    self = start(a, "self.int");
    ScriptAsm b = counter(2);
    start(b, "b.int");
    // b.int is newer and runs first. Then self.int clears the list that updatePrograms is still
    // walking, itself included, so the update must not go on through either program afterwards.
    updatePrograms();
    int count = 0;
    char** list = getProgramList(&count);
    freeProgramList(list, count);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(interpretIsProgram(self));
}

TEST_F(Sched, FreeingAProgramDetachesItsRelatives)
{
    ScriptAsm a;
    Program* chain[4];
    for (Program*& program : chain) {
        // These programs are loaded but never put on the list, so interpretIsProgram answers below
        // for programs that are allocated, not only for listed ones.
        program = interp_load(a, "chain.int");
    }
    // Links the four by hand into a line of descent, from chain[0] down to chain[3].
    for (int i = 0; i < 3; i++) {
        chain[i]->child = chain[i + 1];
        chain[i + 1]->parent = chain[i];
    }
    chain[0]->flags |= PROGRAM_FLAG_WAITING_FOR_OTHER | PROGRAM_FLAG_WAITING_FOR_CHILD;

    interpretFreeProgram(chain[1]);
    EXPECT_EQ(chain[0]->child, nullptr);
    // Freeing the child also clears both waiting flags, or the parent would wait for a child that
    // no longer exists.
    EXPECT_EQ(chain[0]->flags, 0u);
    // The descendants are finished and unlinked but stay allocated until whoever holds them frees them.
    for (int i = 2; i < 4; i++) {
        EXPECT_TRUE(interpretIsProgram(chain[i]));
        EXPECT_TRUE(chain[i]->exited);
        EXPECT_EQ(chain[i]->parent, nullptr);
        EXPECT_EQ(chain[i]->child, nullptr);
    }
    // chain[1] is left out because it was freed above.
    for (int i : {0, 2, 3}) {
        interpretFreeProgram(chain[i]);
    }
}

TEST_F(Sched, DetachAndSpawnInACriticalSection)
{
    // detach.int logs 1, waits past its first burst, detaches (its parent goes on), logs 2 after a long wait.
    ScriptAsm child;
    child.beginInit();
    child.pushInt(1);
    child.op(O_TEST_LOG);
    child.pushInt(10);
    child.op(OP_WAIT);
    child.op(OP_DETACH);
    child.pushInt(1000);
    child.op(OP_WAIT);
    child.pushInt(2);
    child.op(O_TEST_LOG);
    child.op(OP_EXIT);
    install(child, "detach.int");

    ScriptAsm parent;
    parent.beginInit();
    parent.pushString("detach.int");
    parent.op(OP_SPAWN);
    parent.pushInt(3);
    parent.op(O_TEST_LOG);
    parent.op(OP_EXIT_PROG);
    Program* program = start(parent, "parent.int");
    updatePrograms();
    // The child's first burst ended at its 10 ms wait, before the detach, so the two are still
    // linked.
    ASSERT_NE(program->child, nullptr);
    Program* spawned = program->child;
    EXPECT_TRUE(program->flags & PROGRAM_FLAG_WAITING_FOR_CHILD);
    // Twenty ms pass the first wait but not the 1000 ms one, so the child detaches and the parent
    // logs 3 while the child's 2 is still to come.
    interp_set_clock(interp_clock() + 20);
    updatePrograms();
    EXPECT_EQ(loggedInts(), (std::vector<int>{1, 3}));
    EXPECT_EQ(program->child, nullptr);
    // Detaching cuts only the parent's link. The child goes on pointing to its parent.
    EXPECT_EQ(spawned->parent, program);
    clearPrograms();

    // In a critical section the spawned child runs at once, with its first burst and without budget.
    interp_values().clear();
    ScriptAsm busy;
    busy.beginInit();
    // The no-ops put the log far from the start of the script, so a child stopped after a short
    // burst would not have reached it.
    for (int i = 0; i < 40; i++) {
        busy.op(OP_NOOP);
    }
    busy.op(OP_CRITICAL_DONE);
    busy.pushInt(4);
    busy.op(O_TEST_LOG);
    busy.op(OP_EXIT);
    install(busy, "busy.int");
    ScriptAsm critical;
    critical.beginInit();
    critical.op(OP_CRITICAL_START);
    critical.pushString("busy.int");
    critical.op(OP_SPAWN);
    critical.op(OP_CRITICAL_DONE);
    critical.pushInt(5);
    critical.op(O_TEST_LOG);
    critical.op(OP_EXIT_PROG);
    start(critical, "critical.int");
    updatePrograms();
    ASSERT_FALSE(loggedInts().empty()) << interp_log();
    // Only the first value is checked: the child's 4 must come before the parent's 5, whether or
    // not the 5 is logged in this update.
    EXPECT_EQ(loggedInts().front(), 4);
}

TEST_F(Sched, OutputAndTheEnableSwitch)
{
    interp_log().clear();
    // The result is the length of the text, 3 for "n 5". Without an output function it is 0, as
    // checked below.
    EXPECT_EQ(interpretOutput("%s %d", "n", 5), 3);
    EXPECT_NE(interp_log().find("n 5"), std::string::npos);
    interpretOutputFunc(nullptr);
    EXPECT_EQ(interpretOutput("x"), 0);
    interpretOutputFunc([](char*) { return 1; });

    ScriptAsm a = counter(1);
    Program* program = start(a, "c.int");
    // The switch holds for the whole interpreter, and interpret() then returns without running an
    // instruction. It has to be turned on again for anything to run afterwards.
    interpretEnableInterpreter(0);
    interpret(program, 10);
    EXPECT_EQ(program->instructionPointer, 0);
    interpretEnableInterpreter(1);
    interpret(program, 10);
    EXPECT_NE(program->instructionPointer, 0);
}
