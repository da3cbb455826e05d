// The run loop's inline cases against the opcode handlers: generated programs, well-formed or not, end in the
// same state either way.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "int/intrpret.h"
#include "support/interp_env.h"
#include "support/script_asm.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Everything a run leaves behind, as text, so a mismatch shows where the two runs part.
std::string runState(const std::vector<uint8_t>& bytes, bool inlineCases, int budget)
{
    interp_env_start();
    interpretSetInlineCases(inlineCases);
    // Far above what any program here runs, so that a loop gone wrong ends the test instead of hanging it.
    interpretSetRunLimit(1000000);
    Program* program = allocateProgramFromMemory("gen.int", bytes.data(), (int)bytes.size());
    std::ostringstream out;
    if (program == nullptr) {
        out << "not loaded";
    } else {
        runProgram(program);
        // Budgeted runs go through the loop head on every pass; unbudgeted ones skip it after inline cases.
        for (int pass = 0; pass < 50 && !program->exited && (program->flags & PROGRAM_FLAG_STOP_MASK) == 0; pass++) {
            interpret(program, budget);
        }
        out << std::hex << "flags " << program->flags << " ip " << program->instructionPointer << " fp "
            << program->framePointer << " bp " << program->basePointer << " exited " << (int)program->exited;
        for (const ProgramStack* stack : {&program->stack, &program->returnStack}) {
            out << "\n[";
            for (int i = 0; i < stack->count; i++) {
                out << " " << stack->values[i].opcode << ":" << (uint32_t)stack->values[i].integerValue;
            }
            out << " ]";
        }
    }
    out << "\n" << interp_log();
    for (const LoggedValue& v : interp_values()) {
        out << "\nlogged " << v.value.opcode << ":" << (uint32_t)v.value.integerValue << " " << v.text;
    }
    interpretSetInlineCases(1);
    interp_env_stop();
    return out.str();
}

// A program of random instructions drawn mostly from those the loop runs inline, with operands that are sometimes
// the wrong type or out of range, and the runs a compiler lays down together (tests before branches, assignments,
// calls, returns) that an unbudgeted run takes as one step. Jumps only go forward, so every program ends.
// Tame programs keep to integers and globals, so that many of them run to their end.
std::vector<uint8_t> randomProgram(std::mt19937& rng, bool tame)
{
    ScriptAsm a;
    int leaf = a.procedure("leaf", 0, 1);
    int imported = a.procedure("elsewhere", PROCEDURE_FLAG_IMPORTED, 0);
    int plainLeaf = a.procedure("plainleaf", 0, 0);
    a.beginInit();
    a.op(OP_SET_GLOBAL);
    a.pushInt(3);
    a.pushFloat(2.5f);

    auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
    // Half the programs open a frame of two locals, so that local variables are there to be found.
    if (pick(2) == 0) {
        a.pushInt(5);
        a.pushInt(-2);
        a.pushInt(2);
        a.op(OP_PUSH_BASE);
    }
    const int32_t ints[] = {0, 1, -1, 2, 3, 7, INT_MAX, INT_MIN, 100000};
    std::vector<ScriptAsm::Label> ahead;
    auto forward = [&]() {
        ScriptAsm::Label l = a.label();
        ahead.push_back(l);
        return l;
    };
    const uint16_t binary[] = {OP_ADD, OP_EQUAL, OP_NOT_EQUAL, OP_LESS_EQUAL, OP_GREATER_EQUAL, OP_LESS,
        OP_GREATER, OP_SUB};
    const uint16_t plain[] = {OP_POP, OP_DUP, OP_SWAP, OP_D_TO_A, OP_A_TO_D, OP_PUSH_BASE, OP_POP_BASE,
        OP_POP_TO_BASE, OP_POP_RETURN, OP_FETCH, OP_STORE, OP_FETCH_GLOBAL, OP_STORE_GLOBAL};
    const uint16_t compares[] = {OP_EQUAL, OP_NOT_EQUAL, OP_LESS_EQUAL, OP_GREATER_EQUAL, OP_LESS, OP_GREATER};
    // What may follow an assignment: a pop, then a jump (as at a loop's end).
    auto endStatement = [&]() {
        if (pick(2) == 0) {
            a.op(OP_POP);
            if (pick(2) == 0) {
                a.jump(forward());
            }
        }
    };
    // A variable of either kind, its number now and then outside what is there.
    auto variable = [&](bool store) {
        a.pushInt(pick(6) - 1);
        bool global = tame || pick(2) == 0;
        a.op(store ? (global ? OP_STORE_GLOBAL : OP_STORE) : (global ? OP_FETCH_GLOBAL : OP_FETCH));
    };

    int length = 20 + pick(60);
    for (int n = 0; n < length; n++) {
        // Bind a pending forward label now and then.
        if (!ahead.empty() && pick(4) == 0) {
            a.bind(ahead.back());
            ahead.pop_back();
        }
        switch (pick(17)) {
        case 0:
        case 1:
        case 2:
            a.pushInt(ints[pick(9)]);
            break;
        case 3:
            if (tame) {
                a.pushInt(pick(4));
            } else if (pick(2) == 0) {
                a.pushFloat((float)pick(5) - 1.5f);
            } else {
                a.pushString(pick(2) ? "text" : "");
            }
            break;
        case 4:
        case 5:
            a.op(binary[pick(8)]);
            break;
        case 6:
        case 7:
            a.op(tame ? static_cast<uint16_t>(OP_DUP) : plain[pick(13)]);
            break;
        case 8: // a variable access with a small index
            if (tame) {
                a.pushInt(pick(2));
                a.op(OP_FETCH_GLOBAL);
                break;
            }
            a.pushInt(pick(5) - 1);
            a.op(pick(2) ? (pick(2) ? OP_FETCH : OP_STORE) : (pick(2) ? OP_FETCH_GLOBAL : OP_STORE_GLOBAL));
            break;
        case 9: // a branch over what follows
            a.pushLabel(forward());
            a.pushInt(pick(3) - 1);
            a.op(pick(2) ? OP_IF : OP_WHILE);
            break;
        case 10:
            if (pick(2) == 0) {
                a.jump(forward());
            } else {
                a.pushLabel(forward());
                a.op(OP_JMP);
            }
            break;
        case 11: // a test of a variable before a branch
            a.pushLabel(forward());
            variable(false);
            a.pushInt(ints[pick(9)]);
            a.op(compares[pick(6)]);
            a.op(pick(2) ? OP_IF : OP_WHILE);
            break;
        case 12: // a test of what lies on the stack against a constant, sometimes before a branch
            a.pushInt(ints[pick(9)]);
            a.op(compares[pick(6)]);
            if (pick(2) == 0) {
                a.op(pick(2) ? OP_IF : OP_WHILE);
            }
            break;
        case 13: // an assignment of a variable plus a constant, sometimes a loop's last statement
            variable(false);
            a.pushInt(ints[pick(9)]);
            a.op(OP_ADD);
            variable(true);
            endStatement();
            break;
        case 14: // an assignment of what lies on the stack
            variable(true);
            endStatement();
            break;
        case 15: // a call of a procedure without a result
            if (pick(2) == 0) {
                ScriptAsm::Label back = a.beginCall();
                a.endCall(back, plainLeaf, 0);
            } else {
                // A return with nothing to return to, or to whatever the stacks hold.
                a.op(pick(2) ? OP_D_TO_A : OP_POP_TO_BASE);
                a.op(OP_POP_TO_BASE);
                if (pick(2) == 0) {
                    a.op(OP_A_TO_D);
                }
                a.op(OP_POP_BASE);
                a.op(OP_POP_RETURN);
            }
            break;
        default: { // a call, well-formed or not
            ScriptAsm::Label back = a.beginCall();
            a.pushInt(ints[pick(4)]);
            int target = pick(4);
            a.endCall(back, target == 0 ? leaf : target == 1 ? imported : pick(5) - 1, 1);
            break;
        }
        }
    }
    while (!ahead.empty()) {
        a.bind(ahead.back());
        ahead.pop_back();
    }
    a.op(O_TEST_LOG);
    a.op(OP_EXIT_PROG);

    a.beginProc(leaf);
    a.fetchLocal(0);
    a.pushInt(1);
    a.op(OP_ADD);
    a.retValue();
    a.beginProc(plainLeaf);
    a.pushInt(7);
    a.storeGlobal(1);
    a.op(OP_POP);
    a.ret();
    return a.build();
}

// Runs taken as one step must not read what their own constants would have pushed: a variable whose slot is the
// branch address pushed just before it, and a return whose frame begins where its result would land.
TEST(InterpInlineCases, RunsThatReachTheirOwnConstantsGoOneInstructionAtATime)
{
    std::vector<std::vector<uint8_t>> programs;
    {
        // A frame of no arguments on an empty stack, a stale -5 in its first slot, then a test of local 0: that
        // local is the branch address, positive, and never the stale value.
        ScriptAsm a;
        a.beginInit();
        a.pushInt(0);
        a.op(OP_PUSH_BASE);
        a.pushInt(-5);
        a.op(OP_POP);
        ScriptAsm::Label over = a.label();
        a.pushLabel(over);
        a.fetchLocal(0);
        a.pushInt(0);
        a.op(OP_GREATER);
        a.op(OP_IF);
        a.pushInt(1);
        a.op(O_TEST_LOG);
        a.bind(over);
        a.pushInt(2);
        a.op(O_TEST_LOG);
        a.op(OP_EXIT_PROG);
        programs.push_back(a.build());
    }
    {
        // A procedure that returns a value it never pushed: its frame begins above the stack's top.
        ScriptAsm a;
        int empty = a.procedure("empty", 0, 0);
        a.beginInit();
        a.pushInt(7);
        ScriptAsm::Label back = a.beginCall();
        a.endCall(back, empty, 0);
        a.op(O_TEST_LOG);
        a.op(OP_EXIT_PROG);
        a.beginProc(empty);
        a.retValue();
        programs.push_back(a.build());
    }
    for (size_t n = 0; n < programs.size(); n++) {
        std::string handlers = runState(programs[n], false, -1);
        EXPECT_EQ(runState(programs[n], true, -1), handlers) << "program " << n;
    }
}

// A loop of the runs a compiler lays down (a test before a branch, assignments, a call, a return), over globals or
// a procedure's locals, in which runs that applied on the first passes stop applying on later ones: the counter
// turns into a float on the fifth pass, and a sum overflows on the fourth. The loop comes back to the same runs
// each pass, so it follows the links between them that the first pass made.
std::vector<uint8_t> loopProgram(bool locals, bool floatCounter)
{
    ScriptAsm a;
    int leaf = a.procedure("leaf", 0, 1);
    int bump = a.procedure("bump", 0, 0);
    int run = a.procedure("run", 0, 0);
    a.beginInit();
    a.op(OP_SET_GLOBAL);
    a.pushInt(0); // global 0: the counter, when the loop keeps it in a global
    a.pushInt(INT_MAX - 3); // global 1: a sum that overflows on the fourth pass
    a.pushInt(0); // global 2: what the calls leave
    ScriptAsm::Label back = a.beginCall();
    a.endCall(back, run, 0);
    a.op(O_TEST_LOG);
    a.op(OP_EXIT_PROG);

    a.beginProc(leaf);
    a.fetchLocal(0);
    a.pushInt(1);
    a.op(OP_ADD);
    a.retValue();
    a.beginProc(bump);
    a.fetchGlobal(2);
    a.pushInt(10);
    a.op(OP_ADD);
    a.storeGlobal(2);
    a.ret();

    a.beginProc(run);
    a.pushInt(0); // local 0: the counter, when the loop keeps it in a local
    auto fetchCounter = [&]() { locals ? a.fetchLocal(0) : a.fetchGlobal(0); };
    auto storeCounter = [&]() { locals ? a.storeLocal(0) : a.storeGlobal(0); };
    ScriptAsm::Label top = a.label();
    ScriptAsm::Label done = a.label();
    a.bind(top);
    a.pushLabel(done);
    fetchCounter();
    a.pushInt(9);
    a.op(OP_LESS);
    a.op(OP_WHILE);
    // sum = sum + 1, logged
    a.fetchGlobal(1);
    a.pushInt(1);
    a.op(OP_ADD);
    a.storeGlobal(1);
    a.fetchGlobal(1);
    a.op(O_TEST_LOG);
    // global 2 = leaf(leaf(counter)), then bump(): each procedure returns to more than one place
    ScriptAsm::Label callBack = a.beginCall();
    fetchCounter();
    a.endCall(callBack, leaf, 1);
    a.storeGlobal(2);
    ScriptAsm::Label againBack = a.beginCall();
    a.fetchGlobal(2);
    a.endCall(againBack, leaf, 1);
    a.storeGlobal(2);
    ScriptAsm::Label bumpBack = a.beginCall();
    a.endCall(bumpBack, bump, 0);
    a.fetchGlobal(2);
    a.op(O_TEST_LOG);
    // if (counter == 4) counter = 4.5
    if (floatCounter) {
        ScriptAsm::Label skip = a.label();
        a.pushLabel(skip);
        fetchCounter();
        a.pushInt(4);
        a.op(OP_EQUAL);
        a.op(OP_IF);
        a.pushFloat(4.5f);
        storeCounter();
        a.bind(skip);
    }
    // counter = counter + 1, and round again
    fetchCounter();
    a.pushInt(1);
    a.op(OP_ADD);
    storeCounter();
    a.op(OP_POP);
    a.jump(top);
    a.bind(done);
    ScriptAsm::Label lastBump = a.beginCall();
    a.endCall(lastBump, bump, 0);
    fetchCounter();
    a.retValue();
    return a.build();
}

TEST(InterpInlineCases, LoopsEndInTheSameStateBothWaysWhenTheirRunsStopApplying)
{
    for (bool locals : {false, true}) {
        for (bool floatCounter : {false, true}) {
            std::vector<uint8_t> bytes = loopProgram(locals, floatCounter);
            // A budget large enough that the budgeted runs reach the end within the passes runState gives them.
            for (int budget : {-1, 50}) {
                std::string handlers = runState(bytes, false, budget);
                EXPECT_EQ(runState(bytes, true, budget), handlers)
                    << "locals " << locals << ", float counter " << floatCounter << ", budget " << budget;
                // Nine passes of two values each, then the counter: the loop ran to its end without an error.
                size_t logged = 0;
                for (size_t at = handlers.find("logged"); at != std::string::npos; at = handlers.find("logged", at + 1)) {
                    logged++;
                }
                EXPECT_EQ(logged, 19u) << handlers;
                EXPECT_EQ(handlers.find("Error"), std::string::npos) << handlers;
            }
        }
    }
}

// A loop whose last statement adds a constant to the variable its test reads: the assignment, the jump back and
// the test go as one step in unbudgeted runs.
struct ClosingLoop {
    const char* what;
    uint16_t compare;
    uint16_t branch; // OP_WHILE, or OP_IF, which also pops the address so that each pass's last pop takes a spare
    int32_t start;
    int32_t step;
    int32_t bound;
    int spares; // values below the loop
    int floatAt; // the counter's value at which the body makes it a float (0: never)
    bool ends; // the loop runs to its end without an error
};

std::vector<uint8_t> closingLoopProgram(const ClosingLoop& loop, bool local, bool logPasses = true)
{
    ScriptAsm a;
    a.beginInit();
    a.op(OP_SET_GLOBAL);
    a.pushInt(loop.start); // global 0
    if (local) {
        a.pushInt(loop.start); // local 0
        a.pushInt(1);
        a.op(OP_PUSH_BASE);
    }
    for (int n = 0; n < loop.spares; n++) {
        a.pushInt(100 + n);
    }
    auto fetchCounter = [&]() { local ? a.fetchLocal(0) : a.fetchGlobal(0); };
    auto storeCounter = [&]() { local ? a.storeLocal(0) : a.storeGlobal(0); };
    ScriptAsm::Label top = a.label();
    ScriptAsm::Label done = a.label();
    a.bind(top);
    a.pushLabel(done);
    fetchCounter();
    a.pushInt(loop.bound);
    a.op(loop.compare);
    a.op(loop.branch);
    if (logPasses) {
        fetchCounter();
        a.op(O_TEST_LOG);
    }
    if (loop.floatAt != 0) {
        ScriptAsm::Label skip = a.label();
        a.pushLabel(skip);
        fetchCounter();
        a.pushInt(loop.floatAt);
        a.op(OP_EQUAL);
        a.op(OP_IF);
        a.pushFloat((float)loop.floatAt + 0.5f);
        storeCounter();
        a.bind(skip);
    }
    fetchCounter();
    a.pushInt(loop.step);
    a.op(OP_ADD);
    storeCounter();
    a.op(OP_POP);
    a.jump(top);
    a.bind(done);
    fetchCounter();
    a.op(O_TEST_LOG);
    a.op(OP_EXIT_PROG);
    return a.build();
}

TEST(InterpInlineCases, LoopsClosedByAnAssignmentOfTheirTestedVariableEndInTheSameStateBothWays)
{
    const ClosingLoop loops[] = {
        {"counting up", OP_LESS, OP_WHILE, 0, 1, 5, 0, 0, true},
        {"counting down past the bound", OP_GREATER, OP_WHILE, 10, -3, 0, 0, 0, true},
        {"up to and onto the bound", OP_LESS_EQUAL, OP_WHILE, 0, 2, 6, 0, 0, true},
        {"down to and onto the bound", OP_GREATER_EQUAL, OP_WHILE, 9, -1, 7, 0, 0, true},
        {"until equal", OP_NOT_EQUAL, OP_WHILE, 0, 1, 4, 0, 0, true},
        {"while equal, once", OP_EQUAL, OP_WHILE, 0, 5, 0, 0, 0, true},
        // The sum leaves the integers: the add makes it a float, which the test then compares.
        {"sum overflows upwards", OP_LESS, OP_WHILE, INT_MAX - 5, 2, INT_MAX, 0, 0, true},
        {"sum overflows downwards", OP_GREATER, OP_WHILE, INT_MIN + 4, -3, INT_MIN, 0, 0, true},
        {"counter turns into a float", OP_LESS, OP_WHILE, 0, 1, 5, 0, 2, true},
        {"if pops a spare each pass", OP_LESS, OP_IF, 0, 1, 3, 5, 0, true},
        // The pops reach the variables, and an assignment then finds no slot.
        {"if runs out of spares", OP_LESS, OP_IF, 0, 1, 6, 2, 0, false},
    };
    for (const ClosingLoop& loop : loops) {
        for (bool local : {false, true}) {
            std::vector<uint8_t> bytes = closingLoopProgram(loop, local);
            std::string handlers = runState(bytes, false, -1);
            EXPECT_EQ(runState(bytes, true, -1), handlers) << loop.what << (local ? ", local" : ", global");
            if (loop.ends) {
                EXPECT_EQ(handlers.find("Error"), std::string::npos) << loop.what << "\n" << handlers;
                unsigned long flags = std::stoul(handlers.substr(handlers.find("flags ") + 6), nullptr, 16);
                EXPECT_NE(flags & PROGRAM_FLAG_EXITED, 0u) << loop.what << "\n" << handlers;
            }
        }
    }
}

// The loop's step needs two more values than its stack holds at the assignment; close to the stack's limit it
// leaves the instructions to run alone, which grow the stack or fail on its overflow.
TEST(InterpInlineCases, ClosingLoopsAtTheStackLimitEndInTheSameStateBothWays)
{
    int ended = 0;
    int overflowed = 0;
    for (int padding = PROGRAM_STACK_LIMIT - 16; padding < PROGRAM_STACK_LIMIT; padding++) {
        ScriptAsm a;
        a.beginInit();
        a.op(OP_SET_GLOBAL);
        a.pushInt(0);
        for (int n = 0; n < padding; n++) {
            a.pushInt(n);
        }
        // Two more values, gone again, so that the stack has grown to its limit where the padding comes close.
        a.pushInt(0);
        a.pushInt(0);
        a.op(OP_POP);
        a.op(OP_POP);
        ScriptAsm::Label top = a.label();
        ScriptAsm::Label done = a.label();
        a.bind(top);
        a.pushLabel(done);
        a.fetchGlobal(0);
        a.pushInt(3);
        a.op(OP_LESS);
        a.op(OP_WHILE);
        // A value the last statement's pop takes in place of the branch address, so that each pass leaves the
        // stack one higher and the step meets the limit before the test does.
        a.pushInt(5);
        a.fetchGlobal(0);
        a.pushInt(1);
        a.op(OP_ADD);
        a.storeGlobal(0);
        a.op(OP_POP);
        a.jump(top);
        a.bind(done);
        a.fetchGlobal(0);
        a.op(O_TEST_LOG);
        a.op(OP_EXIT_PROG);
        std::vector<uint8_t> bytes = a.build();
        std::string handlers = runState(bytes, false, -1);
        EXPECT_EQ(runState(bytes, true, -1), handlers) << "padding " << padding;
        ended += handlers.find("logged c001:3") != std::string::npos;
        overflowed += handlers.find("Stack overflow") != std::string::npos;
    }
    EXPECT_GT(ended, 0);
    EXPECT_GT(overflowed, 0);
}

// The step must read the variable again where what it reads is not what it stored: a local whose slot is where
// the test pushes its branch address, and a global of the number of the local assigned.
TEST(InterpInlineCases, ClosingLoopsWhoseTestReadsAnotherSlotEndInTheSameStateBothWays)
{
    std::vector<std::vector<uint8_t>> programs;
    {
        // A frame on an empty stack, its local 0 at -10, entered at the loop's body: local 0 becomes -9, is popped,
        // and the test then reads the branch address in its slot, which is not below 0, so the body runs once.
        ScriptAsm a;
        a.beginInit();
        a.pushInt(0);
        a.op(OP_PUSH_BASE);
        a.pushInt(-10);
        ScriptAsm::Label top = a.label();
        ScriptAsm::Label body = a.label();
        ScriptAsm::Label done = a.label();
        a.jump(body);
        a.bind(top);
        a.pushLabel(done);
        a.fetchLocal(0);
        a.pushInt(0);
        a.op(OP_LESS);
        a.op(OP_WHILE);
        a.bind(body);
        a.pushInt(7);
        a.op(O_TEST_LOG);
        a.fetchLocal(0);
        a.pushInt(1);
        a.op(OP_ADD);
        a.storeLocal(0);
        a.op(OP_POP);
        a.jump(top);
        a.bind(done);
        a.pushInt(1);
        a.op(O_TEST_LOG);
        a.op(OP_EXIT_PROG);
        programs.push_back(a.build());
    }
    {
        // The test reads global 0, which the body counts up by one; the last statement adds 5 to local 0.
        ScriptAsm a;
        a.beginInit();
        a.op(OP_SET_GLOBAL);
        a.pushInt(0);
        a.pushInt(0);
        a.pushInt(1);
        a.op(OP_PUSH_BASE);
        ScriptAsm::Label top = a.label();
        ScriptAsm::Label done = a.label();
        a.bind(top);
        a.pushLabel(done);
        a.fetchGlobal(0);
        a.pushInt(3);
        a.op(OP_LESS);
        a.op(OP_WHILE);
        a.fetchGlobal(0);
        a.pushInt(1);
        a.op(OP_ADD);
        a.storeGlobal(0);
        a.fetchLocal(0);
        a.pushInt(5);
        a.op(OP_ADD);
        a.storeLocal(0);
        a.op(OP_POP);
        a.jump(top);
        a.bind(done);
        a.fetchGlobal(0);
        a.op(O_TEST_LOG);
        a.fetchLocal(0);
        a.op(O_TEST_LOG);
        a.op(OP_EXIT_PROG);
        programs.push_back(a.build());
    }
    for (size_t n = 0; n < programs.size(); n++) {
        std::string handlers = runState(programs[n], false, -1);
        EXPECT_EQ(runState(programs[n], true, -1), handlers) << "program " << n;
        EXPECT_EQ(handlers.find("Error"), std::string::npos) << "program " << n << "\n" << handlers;
    }
}

// The cases above compare the loop's step with the instructions run alone only if the step is taken: in an
// unbudgeted run a counting loop goes one step a pass, so a thousand passes fit in little more than a thousand.
TEST(InterpInlineCases, ACountingLoopGoesOneStepAPass)
{
    ClosingLoop loop{"counting", OP_LESS, OP_WHILE, 0, 1, 1000, 0, 0, true};
    for (bool local : {false, true}) {
        std::vector<uint8_t> bytes = closingLoopProgram(loop, local, false);
        interp_env_start();
        interpretSetRunLimit(1100);
        Program* program = allocateProgramFromMemory("count.int", bytes.data(), (int)bytes.size());
        ASSERT_NE(program, nullptr);
        runProgram(program);
        interpret(program, -1);
        EXPECT_TRUE((program->flags & PROGRAM_FLAG_EXITED) != 0) << (local ? "local" : "global");
        interpretSetRunLimit(0);
        interp_env_stop();
    }
}

TEST(InterpInlineCases, GeneratedProgramsEndInTheSameStateBothWays)
{
    std::mt19937 rng(20260427);
    int errors = 0;
    int finished = 0;
    for (int n = 0; n < 400; n++) {
        std::vector<uint8_t> bytes = randomProgram(rng, n % 2 == 0);
        for (int budget : {-1, 7}) {
            std::string handlers = runState(bytes, false, budget);
            std::string inlined = runState(bytes, true, budget);
            ASSERT_EQ(inlined, handlers) << "program " << n << ", budget " << budget;
            errors += handlers.find("Error during execution") != std::string::npos;
            finished += handlers.find("logged") != std::string::npos;
        }
    }
    // The generator reaches both ends: programs that fail and programs that run to their last instruction.
    EXPECT_GT(errors, 100);
    EXPECT_GT(finished, 50);
}

} // namespace
