// Interpreter core: loading, values and stacks, dynamic strings, the run loop, core opcodes and script errors.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "int/intrpret.h"
#include "support/interp_env.h"
#include "support/script_asm.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Every interpreter test runs with the run loop's inline cases on and off.
class Interp : public ::testing::TestWithParam<bool> {
protected:
    // The inline switch is set only once the environment is up, so each test body starts with a
    // fresh environment and the setting its parameter names.
    void SetUp() override
    {
        interp_env_start();
        interpretSetInlineCases(GetParam());
    }
    void TearDown() override
    {
        // The switch takes no program, so it is shared by the whole process. Turning it back on
        // here keeps a test that ran with handlers only from deciding how later code runs.
        interpretSetInlineCases(1);
        interp_env_stop();
    }

    // Loads the script, puts it on the list and runs it without a budget.
    Program* run(ScriptAsm& script, const char* name = "test.int")
    {
        // Only an EXPECT follows the load, because an ASSERT cannot be used in a function that
        // returns a value. A failed load is therefore reported and still handed back as null.
        Program* program = interp_run(script, name);
        EXPECT_NE(program, nullptr);
        return program;
    }

    // Both bits have to be set. A script that ends through OP_EXIT_PROG has PROGRAM_FLAG_EXITED
    // alone, so a test for either bit would count every normal end as a failure.
    static bool failed(Program* program)
    {
        return (program->flags & (PROGRAM_FLAG_EXITED | PROGRAM_FLAG_ERROR)) == (PROGRAM_FLAG_EXITED | PROGRAM_FLAG_ERROR);
    }
};

// An operand of the expression tables.
struct Operand {
    // The kind decides which of the other fields push reads. TAGGED is the odd one: its payload is
    // in i, and its tag is in f.
    enum Kind { INT, FLOAT, STRING, TAGGED } kind;
    int32_t i;
    float f;
    const char* s;

    static Operand I(int32_t v) { return {INT, v, 0, nullptr}; }
    static Operand F(float v) { return {FLOAT, 0, v, nullptr}; }
    static Operand S(const char* v) { return {STRING, 0, 0, v}; }
    // The tag travels in the float field. A float holds every integer up to 16777216 exactly, so a
    // 16-bit tag such as 0xD001 (53249) comes back unchanged when push casts it.
    static Operand T(uint16_t tag, int32_t payload) { return {TAGGED, payload, (float)tag, nullptr}; }

    // Emits one push instruction for the operand. Callers push A before B, so B ends on top of the
    // stack and the opcode sees them as A op B.
    void push(ScriptAsm& a) const
    {
        switch (kind) {
        case INT:
            a.pushInt(i);
            break;
        case FLOAT:
            a.pushFloat(f);
            break;
        case STRING:
            a.pushString(s);
            break;
        case TAGGED:
            a.pushTagged((uint16_t)f, i);
            break;
        }
    }
};

// Expected result: nothing pushed, an int, a float or a dynamic string's text.
struct Result {
    // TEXT stands for a dynamic string only. A static string with the same characters fails on its
    // tag before the text is compared.
    enum Kind { NONE, INT, FLOAT, TEXT } kind;
    int32_t i;
    float f;
    const char* s;

    static Result None() { return {NONE, 0, 0, nullptr}; }
    static Result I(int32_t v) { return {INT, v, 0, nullptr}; }
    static Result F(float v) { return {FLOAT, 0, v, nullptr}; }
    static Result S(const char* v) { return {TEXT, 0, 0, v}; }
};

// One row reads from left to right as an expression: A is pushed first and lies below B, so 5
// OP_SUB 7 gives -2.
struct BinaryCase {
    Operand a;
    uint16_t op;
    Operand b;
    Result expected;
};

// Builds init code that pushes A and B, applies op and logs the stack depth and top.
Program* evaluate(const BinaryCase& c)
{
    ScriptAsm a;
    a.beginInit();
    c.a.push(a);
    c.b.push(a);
    a.op(c.op);
    // Ending right after the opcode leaves its result untouched on the stack, where expectResult
    // looks for it at entry 0.
    a.op(OP_EXIT_PROG);
    return interp_run(a);
}

// Checks what an expression left behind in a finished program. NONE is stricter than it looks: the
// operands must be gone, nothing may have been pushed, and no script error may be set, so "ab"
// minus 1 has to be a quiet no-op rather than a failure.
void expectResult(Program* program, const Result& expected, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(program->flags & PROGRAM_FLAG_ERROR, 0u) << interp_log();
    if (expected.kind == Result::NONE) {
        EXPECT_EQ(program->stack.count, 0);
        return;
    }
    // This has to be an ASSERT, as entry 0 is read next and means nothing on an empty stack. It
    // leaves only this function, so the calling table loop goes on with its next row.
    ASSERT_EQ(program->stack.count, 1);
    ProgramValue v = program->stack.values[0];
    switch (expected.kind) {
    case Result::INT:
        EXPECT_EQ(v.opcode, VALUE_TYPE_INT);
        EXPECT_EQ(v.integerValue, expected.i);
        break;
    case Result::FLOAT:
        EXPECT_EQ(v.opcode, VALUE_TYPE_FLOAT);
        // The comparison is exact, without a tolerance, so a result that was rounded twice on its
        // way shows up here.
        EXPECT_EQ(v.floatValue, expected.f);
        break;
    case Result::TEXT:
        EXPECT_EQ(v.opcode, VALUE_TYPE_DYNAMIC_STRING);
        EXPECT_STREQ(interpretGetString(program, v.opcode, v.integerValue), expected.s);
        break;
    default:
        break;
    }
}

} // namespace

TEST_P(Interp, ArithmeticOverIntegersFloatsAndStrings)
{
    using O = Operand;
    using R = Result;
    // Integer division cuts toward zero (-7 / 2 is -3) and the remainder takes the sign of A (7
    // mod -2 is 1, -7 mod 2 is -1). INT_MIN with -1 needs its own handling, since the plain C++
    // division overflows and is undefined. MUL and SUB wrap to 32 bits, so 65536 * 65536 = 2^32
    // gives 0, while ADD turns to a float on overflow. A float joined to a string is written with
    // five decimals. A pointer as either operand of ADD leaves nothing.
    const BinaryCase cases[] = {
        {O::I(7), OP_DIV, O::I(2), R::I(3)},
        {O::I(-7), OP_DIV, O::I(2), R::I(-3)},
        {O::F(7.0f), OP_DIV, O::I(2), R::F(3.5f)},
        {O::I(7), OP_MOD, O::I(-2), R::I(1)},
        {O::I(-7), OP_MOD, O::I(2), R::I(-1)},
        {O::I(INT_MIN), OP_DIV, O::I(-1), R::I(INT_MIN)},
        {O::I(INT_MIN), OP_MOD, O::I(-1), R::I(0)},
        {O::I(5), OP_SUB, O::I(7), R::I(-2)},
        {O::I(65536), OP_MUL, O::I(65536), R::I(0)},
        {O::I(INT_MIN), OP_SUB, O::I(1), R::I(INT_MAX)},
        {O::I(2), OP_ADD, O::I(3), R::I(5)},
        // A sum that still fits stays an integer; only a true overflow becomes the float sum.
        {O::I(2147483646), OP_ADD, O::I(1), R::I(INT_MAX)},
        {O::I(INT_MAX), OP_ADD, O::I(1), R::F(2147483648.0f)},
        {O::I(-2147483647), OP_ADD, O::I(-1), R::I(INT_MIN)},
        {O::I(INT_MIN), OP_ADD, O::I(-1), R::F(-2147483649.0f)},
        {O::I(1), OP_ADD, O::F(0.5f), R::F(1.5f)},
        {O::F(1.5f), OP_ADD, O::F(2.25f), R::F(3.75f)},
        {O::F(0.5f), OP_MUL, O::I(3), R::F(1.5f)},
        {O::I(3), OP_SUB, O::F(0.5f), R::F(2.5f)},
        // Exact mixed arithmetic rounded once: 16777217 is not a float, but 16777217 - 1.0 is.
        {O::I(16777217), OP_SUB, O::F(1.0f), R::F(16777216.0f)},
        {O::S("x"), OP_ADD, O::F(1.5f), R::S("x1.50000")},
        {O::I(3), OP_ADD, O::S("y"), R::S("3y")},
        {O::S("ab"), OP_ADD, O::S("cd"), R::S("abcd")},
        {O::F(2.0f), OP_ADD, O::S("z"), R::S("2.00000z")},
        {O::S("n"), OP_ADD, O::I(-4), R::S("n-4")},
        {O::S("ab"), OP_SUB, O::I(1), R::None()},
        {O::S("ab"), OP_MUL, O::S("cd"), R::None()},
        {O::T(VALUE_TYPE_PTR, 5), OP_ADD, O::I(1), R::None()},
        {O::I(1), OP_ADD, O::T(VALUE_TYPE_PTR, 5), R::None()},
        // Any other B is used by its payload.
        {O::I(10), OP_SUB, O::T(VALUE_TYPE_PTR, 3), R::I(7)},
        {O::I(10), OP_MOD, O::T(0xD001, 4), R::I(2)},
        {O::F(1.0f), OP_SUB, O::T(VALUE_TYPE_PTR, 3), R::F(-2.0f)},
    };
    for (const BinaryCase& c : cases) {
        Program* program = evaluate(c);
        // The distance from the start of the array is the row number, counted from 0, so "case 5"
        // is the row that divides INT_MIN by -1.
        expectResult(program, c.expected, "case " + std::to_string(&c - cases));
    }
}

TEST_P(Interp, ComparisonsLogicAndBits)
{
    using O = Operand;
    using R = Result;
    // The 16777217 rows guard against converting the integer to float first: it would round to
    // 16777216 and the two would compare equal. Two pointers can be equal, but LESS between them
    // gives 0 even for 7 and 9. AND and OR take negative zero as false. The bit opcodes cut a
    // float to an integer first, so 2.9 becomes 2 and 2 xor 1 is 3, and a float out of range is
    // held at the limit, so 1e30 becomes INT_MAX. A string operand leaves nothing.
    const BinaryCase cases[] = {
        {O::S("abc"), OP_LESS, O::S("abd"), R::I(1)},
        {O::S("abd"), OP_LESS, O::S("abc"), R::I(0)},
        // The string 10 against the integer 9 compares texts.
        {O::S("10"), OP_LESS, O::I(9), R::I(1)},
        {O::I(9), OP_GREATER, O::S("10"), R::I(1)},
        {O::S("1.50000"), OP_EQUAL, O::F(1.5f), R::I(1)},
        {O::I(1), OP_EQUAL, O::F(1.0f), R::I(1)},
        {O::I(16777217), OP_GREATER, O::F(16777216.0f), R::I(1)},
        {O::F(16777216.0f), OP_LESS, O::I(16777217), R::I(1)},
        {O::I(-3), OP_LESS_EQUAL, O::I(-3), R::I(1)},
        {O::I(-3), OP_GREATER_EQUAL, O::I(2), R::I(0)},
        {O::I(4), OP_NOT_EQUAL, O::I(4), R::I(0)},
        {O::F(0.5f), OP_GREATER, O::F(0.25f), R::I(1)},
        {O::T(VALUE_TYPE_PTR, 7), OP_EQUAL, O::I(7), R::I(1)},
        {O::T(VALUE_TYPE_PTR, 7), OP_GREATER, O::I(3), R::I(1)},
        {O::T(VALUE_TYPE_PTR, 7), OP_EQUAL, O::T(VALUE_TYPE_PTR, 7), R::I(1)},
        // Pairings outside the table still pop both and push an integer.
        {O::S("a"), OP_EQUAL, O::T(VALUE_TYPE_PTR, 7), R::I(0)},
        {O::T(VALUE_TYPE_PTR, 7), OP_LESS, O::T(VALUE_TYPE_PTR, 9), R::I(0)},
        {O::I(1), OP_AND, O::S(""), R::I(1)},
        {O::I(0), OP_OR, O::F(-0.0f), R::I(0)},
        {O::F(-0.0f), OP_AND, O::S("s"), R::I(1)},
        {O::F(-0.0f), OP_AND, O::I(1), R::I(0)},
        {O::F(0.5f), OP_OR, O::I(0), R::I(1)},
        {O::I(12), OP_BWAND, O::I(10), R::I(8)},
        {O::I(12), OP_BWOR, O::I(3), R::I(15)},
        {O::F(2.9f), OP_BWXOR, O::I(1), R::I(3)},
        {O::I(1), OP_BWOR, O::F(1e30f), R::I(INT_MAX)},
        {O::S("a"), OP_BWAND, O::I(1), R::None()},
    };
    for (const BinaryCase& c : cases) {
        Program* program = evaluate(c);
        // The row number is the only label a failure gets, so a row added in the middle renumbers
        // those after it.
        expectResult(program, c.expected, "case " + std::to_string(&c - cases));
    }
}

TEST_P(Interp, UnaryOpcodes)
{
    // The same idea as BinaryCase with one operand. It is local because only this test needs it.
    struct UnaryCase {
        Operand a;
        uint16_t op;
        Result expected;
    };
    using O = Operand;
    using R = Result;
    // FLOOR cuts toward zero, so -1.5 gives -1 and not -2, and NaN gives 0. NOT differs from AND
    // and OR on negative zero: it answers 0, as if the value were set, where OR counts it as
    // false. Negating INT_MIN wraps back to INT_MIN, because 2147483648 does not fit in 32 bits.
    const UnaryCase cases[] = {
        {O::F(-1.5f), OP_FLOOR, R::I(-1)},
        {O::F(2.7f), OP_FLOOR, R::I(2)},
        {O::F(NAN), OP_FLOOR, R::I(0)},
        {O::I(5), OP_FLOOR, R::I(5)},
        {O::F(0.0f), OP_NOT, R::I(1)},
        {O::F(-0.0f), OP_NOT, R::I(0)},
        {O::S(""), OP_NOT, R::I(0)},
        {O::I(INT_MIN), OP_NEGATE, R::I(INT_MIN)},
        {O::F(2.5f), OP_NEGATE, R::F(-2.5f)},
        {O::I(0), OP_BWNOT, R::I(-1)},
    };
    for (const UnaryCase& c : cases) {
        ScriptAsm a;
        a.beginInit();
        c.a.push(a);
        a.op(c.op);
        a.op(OP_EXIT_PROG);
        Program* program = run(a);
        expectResult(program, c.expected, "case " + std::to_string(&c - cases));
    }

    // The floor of a dynamic string is the same value.
    ScriptAsm a;
    a.beginInit();
    a.pushString("p");
    a.pushString("q");
    // Adding two static strings is how a script comes to hold a dynamic string, here "pq".
    a.op(OP_ADD);
    // DUP keeps an untouched copy below the one FLOOR works on, so EQUAL compares the value before
    // with the value after.
    a.op(OP_DUP);
    a.op(OP_FLOOR);
    a.op(OP_EQUAL);
    a.op(OP_EXIT_PROG);
    expectResult(run(a), Result::I(1), "floor of a dynamic string");
}

TEST_P(Interp, EmptinessRule)
{
    // The values are put together by hand, which allows tags and payloads that no push opcode
    // would produce. Both helpers set the tag and the payload field that goes with it.
    auto value = [](uint16_t tag, int32_t payload) { ProgramValue v; v.opcode = tag; v.integerValue = payload; return v; };
    auto fvalue = [](float f) { ProgramValue v; v.opcode = VALUE_TYPE_FLOAT; v.floatValue = f; return v; };
    EXPECT_TRUE(value(VALUE_TYPE_INT, 0).isEmpty());
    EXPECT_FALSE(value(VALUE_TYPE_INT, -1).isEmpty());
    EXPECT_TRUE(value(VALUE_TYPE_STRING, 0).isEmpty());
    EXPECT_FALSE(value(VALUE_TYPE_STRING, 3).isEmpty());
    // The tag alone decides for a dynamic string: offset 12 is not zero, yet the value is empty. A
    // static string is judged by its offset instead, as the two checks above show.
    EXPECT_TRUE(value(VALUE_TYPE_DYNAMIC_STRING, 12).isEmpty());
    EXPECT_TRUE(value(VALUE_TYPE_PTR, 0).isEmpty());
    // A nonzero payload does not help under this tag, so testing the payload alone would give the
    // wrong answer.
    EXPECT_TRUE(value(0x8001, 9).isEmpty());
    EXPECT_TRUE(fvalue(-0.0f).isEmpty());
    // NaN compares unequal to zero and so is not empty, while negative zero compares equal to zero
    // and is.
    EXPECT_FALSE(fvalue(NAN).isEmpty());
}

TEST_P(Interp, BranchesAndLoops)
{
    // sum = 0; for (i = 1; i <= 10; i++) if (i % 2) sum += i;  -> 25, computed in globals.
    ScriptAsm a;
    a.beginInit();
    // SET_GLOBAL takes the current stack depth as the base of the globals. It must come before the
    // two pushes below, because those pushes create the variables: the first becomes global 0 and
    // the second global 1.
    a.op(OP_SET_GLOBAL);
    a.pushInt(0); // global 0: sum
    a.pushInt(1); // global 1: i
    ScriptAsm::Label top = a.label();
    ScriptAsm::Label done = a.label();
    ScriptAsm::Label skip = a.label();
    a.bind(top);
    // The exit address goes below the condition. WHILE tests the condition and jumps to that
    // address once it is zero, which happens here when i reaches 11.
    a.pushLabel(done);
    a.fetchGlobal(1);
    a.pushInt(10);
    a.op(OP_LESS_EQUAL);
    a.op(OP_WHILE);
    a.pushLabel(skip);
    a.fetchGlobal(1);
    a.pushInt(2);
    a.op(OP_MOD);
    // For an even i the remainder is 0 and IF jumps to skip. Only 1, 3, 5, 7 and 9 reach the
    // addition, which makes 25.
    a.op(OP_IF);
    a.fetchGlobal(0);
    a.fetchGlobal(1);
    a.op(OP_ADD);
    a.storeGlobal(0);
    a.bind(skip);
    a.fetchGlobal(1);
    a.pushInt(1);
    a.op(OP_ADD);
    a.storeGlobal(1);
    a.op(OP_POP); // the while's address, left while the condition held
    // The jump goes back to the push of the exit address, so each pass puts down a new one.
    // Without the pop just before, the stack would grow by one entry per pass.
    a.jump(top);
    a.bind(done);
    a.fetchGlobal(0);
    a.op(O_TEST_LOG);
    a.op(OP_EXIT_PROG);
    Program* program = run(a);
    ASSERT_FALSE(failed(program)) << interp_log();
    ASSERT_EQ(interp_values().size(), 1u);
    EXPECT_EQ(interp_values()[0].value.integerValue, 25);
}

TEST_P(Interp, IfTreatsStaticOffsetZeroAndDynamicStringsAsEmpty)
{
    // The first pass tests a static string at offset 0, the second a dynamic string with the text
    // "fulltext". Both have to take the jump, though the second is plainly not an empty text.
    for (int kind = 0; kind < 2; kind++) {
        ScriptAsm a;
        a.beginInit();
        ScriptAsm::Label jumped = a.label();
        a.pushLabel(jumped);
        if (kind == 0) {
            a.pushTagged(VALUE_TYPE_STRING, 0);
        } else {
            a.pushString("full");
            a.pushString("text");
            a.op(OP_ADD);
        }
        // Taking the jump skips the log of 1. One entry with the value 2 proves it, while falling
        // through would log 1 and then 2.
        a.op(OP_IF);
        a.pushInt(1);
        a.op(O_TEST_LOG);
        a.bind(jumped);
        a.pushInt(2);
        a.op(O_TEST_LOG);
        a.op(OP_EXIT_PROG);
        // The logged values outlive a single run, so the entry from the first pass would otherwise
        // be counted in the second.
        interp_values().clear();
        run(a);
        ASSERT_EQ(interp_values().size(), 1u) << kind;
        EXPECT_EQ(interp_values()[0].value.integerValue, 2);
    }
}

TEST_P(Interp, CallsWithArgumentsAndReturnValues)
{
    // fact(n) = n <= 1 ? 1 : n * fact(n - 1), called recursively in the program, and a two-argument procedure.
    ScriptAsm a;
    // Both procedures are declared before any code so that the calls below can name them by index.
    // The last argument is the number of arguments, which has to agree with the count given to
    // endCall.
    int fact = a.procedure("fact", 0, 1);
    int sub = a.procedure("sub", 0, 2);
    a.beginInit();
    // beginCall comes before the arguments and returns the label of the place to come back to, and
    // endCall takes that same label. Arguments are pushed in between, so the first one pushed is
    // local 0 in the procedure.
    ScriptAsm::Label back = a.beginCall();
    a.pushInt(6);
    a.endCall(back, fact, 1);
    a.op(O_TEST_LOG);
    back = a.beginCall();
    a.pushInt(10);
    a.pushInt(4);
    a.endCall(back, sub, 2);
    a.op(O_TEST_LOG);
    a.op(OP_EXIT_PROG);

    a.beginProc(fact);
    ScriptAsm::Label recurse = a.label();
    // The address of the recursive branch lies below the condition n <= 1. When the condition is
    // 0, IF jumps there, otherwise the code falls through and returns 1.
    a.pushLabel(recurse);
    a.fetchLocal(0);
    a.pushInt(1);
    a.op(OP_LESS_EQUAL);
    a.op(OP_IF);
    a.pushInt(1);
    a.retValue();
    a.bind(recurse);
    // This n is pushed before the inner call and stays below it on the stack, so MUL finds it
    // under the returned value. For 6 the outermost call multiplies 6 by 120.
    a.fetchLocal(0);
    back = a.beginCall();
    a.fetchLocal(0);
    a.pushInt(1);
    a.op(OP_SUB);
    a.endCall(back, fact, 1);
    a.op(OP_MUL);
    a.retValue();

    a.beginProc(sub);
    // With the call sub(10, 4), local 0 is 10 and local 1 is 4. Subtraction was chosen well for
    // the check: arguments in the wrong order would give -6.
    a.fetchLocal(0);
    a.fetchLocal(1);
    a.op(OP_SUB);
    a.retValue();

    Program* program = run(a);
    ASSERT_FALSE(failed(program)) << interp_log();
    ASSERT_EQ(interp_values().size(), 2u);
    EXPECT_EQ(interp_values()[0].value.integerValue, 720);
    EXPECT_EQ(interp_values()[1].value.integerValue, 6);
    // Both stacks have to be back at zero. A call that left an argument or a return address behind
    // would still produce the right numbers but show here.
    EXPECT_EQ(program->stack.count, 0);
    EXPECT_EQ(program->returnStack.count, 0);
}

TEST_P(Interp, StackOpcodesAndProcedureLookups)
{
    ScriptAsm a;
    int alpha = a.procedure("Alpha", 0, 3);
    a.beginInit();
    a.pushInt(1);
    a.pushInt(2);
    a.op(OP_SWAP); // 2 1
    a.op(O_TEST_LOG); // 1
    a.op(O_TEST_LOG); // 2
    a.pushInt(9);
    // D_TO_A moves the top of the data stack to the return stack. After 9 and 8 have gone over,
    // SWAPA brings 9 to the top, A_TO_D carries it back to be logged, and POP_ADDRESS drops the 8
    // that remains.
    a.op(OP_D_TO_A);
    a.pushInt(8);
    a.op(OP_D_TO_A);
    a.op(OP_SWAPA);
    a.op(OP_A_TO_D);
    a.op(O_TEST_LOG); // 9
    a.op(OP_POP_ADDRESS);
    a.pushInt(5);
    a.pushInt(6);
    a.pushInt(7);
    // DUMP takes its count from the top and drops that many entries below it: the 2 removes 7 and
    // 6, and 5 is left.
    a.pushInt(2);
    a.op(OP_DUMP);
    a.op(O_TEST_LOG); // 5
    // The procedure was declared as "Alpha", so the lookup finds it only if it ignores case.
    a.pushString("ALPHA");
    a.op(OP_LOOKUP_STRING_PROC);
    a.op(O_TEST_LOG); // alpha's index
    // CHECK_ARG_COUNT takes the procedure index and then the count. The 3 agrees with the
    // declaration, so the script goes on; a mismatch ends it with an error.
    a.pushInt(alpha);
    a.pushInt(3);
    a.op(OP_CHECK_ARG_COUNT);
    a.pushInt(alpha);
    a.op(OP_FETCH_PROC_ADDRESS);
    a.op(O_TEST_LOG);
    a.op(OP_EXIT_PROG);
    a.beginProc(alpha);
    a.ret();
    Program* program = run(a);
    ASSERT_FALSE(failed(program)) << interp_log();
    std::vector<int> got;
    for (auto& v : interp_values()) {
        got.push_back(v.value.integerValue);
    }
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1], 2);
    EXPECT_EQ(got[2], 9);
    EXPECT_EQ(got[3], 5);
    EXPECT_EQ(got[4], alpha);
    // The address that the opcode pushed is compared with the body offset in the procedure table,
    // so the check does not depend on how long the code before it is.
    EXPECT_EQ(got[5], programGetProcedureField(program, alpha, PROCEDURE_BODY_OFFSET));
}

TEST_P(Interp, LoadingAndProcedureNames)
{
    ScriptAsm empty;
    empty.beginInit();
    empty.op(OP_EXIT_PROG);
    Program* program = interp_load(empty);
    ASSERT_NE(program, nullptr);
    // A loaded program has not run yet. Its instruction pointer is at the very start of the file,
    // and -1 marks both the frame base and the global base as not set, since 0 would be a real
    // stack entry.
    EXPECT_EQ(program->instructionPointer, 0);
    EXPECT_EQ(program->framePointer, -1);
    EXPECT_EQ(program->basePointer, -1);
    EXPECT_EQ(program->windowId, 0);
    EXPECT_EQ(program->flags, 0u);
    EXPECT_EQ(program->procedureCount, 0);
    EXPECT_EQ(interpretFindProcedure(program, "start"), -1);
    interpretFreeProgram(program);

    ScriptAsm a;
    a.procedure("start");
    int lower = a.procedure("twice");
    a.procedure("TWICE");
    int text = a.string("hello");
    program = interp_load(a);
    EXPECT_EQ(interpretFindProcedure(program, "Start"), 0);
    // "Twice" matches both "twice" and "TWICE" when case is ignored, and the one declared first
    // has to win.
    EXPECT_EQ(interpretFindProcedure(program, "Twice"), lower);
    EXPECT_EQ(interpretFindProcedure(program, "missing"), -1);
    // Offset 4 is where the first declared name is found. Offset 2 names no text and yields an
    // empty string instead of a null pointer.
    EXPECT_STREQ(interpretGetName(program, 4), "start");
    EXPECT_STREQ(interpretGetName(program, 2), "");
    EXPECT_STREQ(interpretGetString(program, VALUE_TYPE_STRING, 0), "");
    EXPECT_STREQ(interpretGetString(program, VALUE_TYPE_STRING, text), "hello");
    // A tag that is not a string gives null, unlike a string tag with offset 0, which gives an
    // empty text. Callers can tell the two apart by that.
    EXPECT_EQ(interpretGetString(program, VALUE_TYPE_INT, text), nullptr);
    interpretFreeProgram(program);
}

TEST_P(Interp, DamagedFilesAreRefused)
{
    ScriptAsm a;
    a.procedure("start");
    a.procedure("other");
    a.string("text");
    std::vector<uint8_t> good = a.build();
    // Every truncation of a valid file either loads (code cut short) or is refused; never read past the end.
    for (size_t size = 0; size < good.size(); size++) {
        Program* program = allocateProgramFromMemory("cut.int", good.data(), (int)size);
        if (program != nullptr) {
            runProgram(program);
            // A file cut inside its code can still load. The budget of 100 keeps this loop finite
            // whatever the remaining code does.
            interpret(program, 100);
        }
    }
    clearPrograms();

    struct Damage {
        size_t offset;
        int32_t value;
    };
    // This comes to 94: one 24-byte step for each of the two procedures declared above. If this
    // test declares another procedure, the 2 has to change with it, or the damage lands in the
    // wrong word.
    const size_t idsWord = 46 + 24 * 2;
    const Damage damages[] = {
        {42, -1},
        {42, 0x7FFFFFFF},
        {idsWord, -4},
        {idsWord, 100000},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = good;
        // The word is written with its high byte first, so 100000 goes in as 00 01 86 A0. The
        // value is made unsigned before it is shifted, so -4 becomes FF FF FF FC without depending
        // on how a negative number shifts.
        bad[d.offset] = (uint8_t)((uint32_t)d.value >> 24);
        bad[d.offset + 1] = (uint8_t)((uint32_t)d.value >> 16);
        bad[d.offset + 2] = (uint8_t)((uint32_t)d.value >> 8);
        bad[d.offset + 3] = (uint8_t)d.value;
        // Clearing the log first ties the two messages below to this one damaged file.
        interp_log().clear();
        EXPECT_EQ(allocateProgramFromMemory("bad.int", bad.data(), (int)bad.size()), nullptr) << d.offset;
        EXPECT_NE(interp_log().find("Invalid program file bad.int"), std::string::npos);
        EXPECT_NE(interp_log().find("No current script"), std::string::npos);
    }
}

TEST_P(Interp, StackLimitsAndPopsOutsideARun)
{
    ScriptAsm a;
    Program* program = interp_load(a);
    // The stack holds exactly 2049 entries, indexes 0 to 2048. The push after this loop is the
    // 2050th, and it must leave the count alone.
    for (int i = 0; i < 2049; i++) {
        programStackPushInteger(program, i);
    }
    EXPECT_EQ(program->stack.count, 2049);
    interp_log().clear();
    programStackPushInteger(program, 1);
    EXPECT_EQ(program->stack.count, 2049);
    EXPECT_NE(interp_log().find("programStackPushValue: Stack overflow."), std::string::npos);
    EXPECT_NE(interp_log().find("No current script"), std::string::npos);

    program->stack.count = 0;
    interp_log().clear();
    // Outside a run there is no run to end, so the error is only logged and the call returns. The
    // pop then yields 0, and the count stays at 0 instead of going negative.
    EXPECT_EQ(programStackPopInteger(program), 0);
    EXPECT_EQ(program->stack.count, 0);
    EXPECT_NE(interp_log().find("programStackPopValue: Stack underflow."), std::string::npos);
    programReturnStackPopValue(program);
    EXPECT_NE(interp_log().find("programReturnStackPopValue: Stack underflow."), std::string::npos);

    programStackPushFloat(program, 1.0f);
    interp_log().clear();
    // The value on top is a float, whose tag is the a001 in the message. Only the message is
    // checked, not the number that comes back.
    programStackPopInteger(program);
    EXPECT_NE(interp_log().find("integer expected, got a001"), std::string::npos);

    programStackPushInteger(program, 0);
    // The integer 0 is accepted as a null pointer. The integer 5 below also comes back as null,
    // but with an error, so only the log tells the two cases apart.
    EXPECT_EQ(programStackPopPointer(program), nullptr);
    programStackPushInteger(program, 5);
    interp_log().clear();
    EXPECT_EQ(programStackPopPointer(program), nullptr);
    EXPECT_NE(interp_log().find("pointer expected, got c001"), std::string::npos);

    // Pointers travel as handles: the same pointer gives the same payload and comes back whole.
    int object = 0;
    programStackPushPointer(program, &object);
    programStackPushPointer(program, &object);
    // Entries 0 and 1 are the two pointers just pushed, which also requires that the mismatched
    // values popped above were really taken off the stack.
    EXPECT_EQ(program->stack.values[0].integerValue, program->stack.values[1].integerValue);
    EXPECT_EQ(programStackPopPointer(program), &object);
    EXPECT_EQ(programStackPopPointer(program), &object);
    interpretFreeProgram(program);
}

TEST_P(Interp, DynamicStringHeap)
{
    ScriptAsm a;
    Program* program = interp_load(a);
    EXPECT_EQ(interpretAddString(nullptr, "x"), 0);
    EXPECT_EQ(interpretAddString(program, "ab"), 4);
    // Adding a text that is already in the heap returns its old offset and uses no new space, as
    // the next offset shows.
    EXPECT_EQ(interpretAddString(program, "ab"), 4);
    EXPECT_EQ(interpretAddString(program, "abc"), 12);
    int empty = interpretAddString(program, "");
    EXPECT_EQ(empty, 20);
    // The offsets follow from the sizes: a text takes its length with the terminator, rounded up
    // to an even number, plus 4 bytes. "ab" needs 4 + 4, so the next text is at 12; "abc" needs 4
    // + 4, which leads to 20; the empty text needs 2 + 4, which leads to 26.
    EXPECT_EQ(interpretAddString(program, "z"), 26);
    EXPECT_STREQ(interpretGetString(program, VALUE_TYPE_DYNAMIC_STRING, 12), "abc");
    EXPECT_STREQ(interpretGetString(program, VALUE_TYPE_DYNAMIC_STRING, empty), "");

    // Interning a text that lies in the same heap survives the heap moving.
    programStackPushString(program, interpretGetString(program, VALUE_TYPE_DYNAMIC_STRING, 12));
    EXPECT_EQ(program->stack.values[0].integerValue, 12);
    std::string longer(300, 'q');
    int at = interpretAddString(program, longer.c_str());
    // The text is copied into a std::string before the new one is added, so the argument does not
    // point into the heap while the heap may grow.
    int copy = interpretAddString(program, (std::string(interpretGetString(program, VALUE_TYPE_DYNAMIC_STRING, at)) + "!").c_str());
    EXPECT_EQ(std::string(interpretGetString(program, VALUE_TYPE_DYNAMIC_STRING, copy)), longer + "!");

    // Offsets that do not name a text are refused, not read.
    interp_log().clear();
    // This offset is far beyond anything added here. The caller gets an empty text rather than
    // null, so it can use the result without a check.
    EXPECT_STREQ(interpretGetString(program, VALUE_TYPE_DYNAMIC_STRING, 1 << 20), "");
    EXPECT_STREQ(interpretGetString(program, VALUE_TYPE_STRING, -5), "");
    EXPECT_NE(interp_log().find("Invalid dynamic string offset"), std::string::npos);

    // The limit lies between 32765 and 32766 characters. This one is refused with offset 0, and
    // the same text without its first character, used further down, is accepted.
    std::string tooLong(32766, 'x');
    interp_log().clear();
    EXPECT_EQ(interpretAddString(program, tooLong.c_str()), 0);
    EXPECT_NE(interp_log().find("String too long"), std::string::npos);
    EXPECT_NE(interpretAddString(program, tooLong.c_str() + 1), 0);
    interpretFreeProgram(program);
}

TEST_P(Interp, BudgetsYieldAndCriticalSections)
{
    ScriptAsm a;
    a.beginInit();
    for (int i = 0; i < 20; i++) {
        a.op(OP_NOOP);
    }
    a.op(OP_EXIT_PROG);
    Program* program = interp_load(a);
    runProgram(program);
    // The start code's first instruction is the 6-byte jump target constant.
    interpret(program, 0);
    // A budget of 0 runs no instruction at all, so the pointer has not moved.
    EXPECT_EQ(program->instructionPointer, 0);
    interpret(program, 1);
    EXPECT_EQ(program->instructionPointer, 6);
    interpret(program, 1);
    int init = program->instructionPointer;
    interpret(program, 5);
    // Five instructions of 2 bytes each move the pointer by 10, which shows that each OP_NOOP
    // costs one unit of the budget.
    EXPECT_EQ(program->instructionPointer, init + 10);
    // A negative budget means no budget, and the program runs until it ends.
    interpret(program, -1);
    EXPECT_TRUE(program->flags & PROGRAM_FLAG_EXITED);

    // A yield ends the run after its instruction and is clear again afterwards.
    ScriptAsm y;
    int proc = y.procedure("p");
    y.beginInit();
    ScriptAsm::Label after = y.label();
    y.pushLabel(after);
    // The address goes to the return stack because OP_POP_EXIT takes it from there as the place to
    // continue and then yields.
    y.op(OP_D_TO_A);
    y.op(OP_POP_EXIT);
    y.bind(after);
    y.pushInt(3);
    y.op(O_TEST_LOG);
    y.op(OP_EXIT_PROG);
    y.beginProc(proc);
    y.ret();
    Program* yielding = interp_load(y);
    runProgram(yielding);
    interpret(yielding, -1);
    EXPECT_EQ(yielding->flags & PROGRAM_FLAG_YIELD, 0u);
    // The run stopped before it reached the log, although it had no budget to use up. The next
    // call picks up at the saved address and logs the 3.
    EXPECT_TRUE(interp_values().empty());
    interpret(yielding, -1);
    ASSERT_EQ(interp_values().size(), 1u);

    // Inside a critical section instructions are free: a budget of 0 runs the section and three more.
    ScriptAsm c;
    c.beginInit();
    c.op(OP_CRITICAL_START);
    for (int i = 0; i < 30; i++) {
        c.op(OP_NOOP);
    }
    c.op(OP_CRITICAL_DONE);
    for (int i = 0; i < 10; i++) {
        c.pushInt(i);
        c.op(O_TEST_LOG);
    }
    c.op(OP_EXIT_PROG);
    Program* critical = interp_load(c);
    runProgram(critical);
    interpret(critical, 2); // the start code's jump constant and jump
    // The flag is set by hand because CRITICAL_START itself has not run yet. With a budget of 0
    // and no flag, the run would stop before its first instruction and never enter the section.
    critical->flags |= PROGRAM_FLAG_CRITICAL;
    interp_values().clear();
    interpret(critical, 0);
    EXPECT_FALSE(critical->flags & PROGRAM_FLAG_CRITICAL);
    // After the section: three more instructions (push, log, push).
    ASSERT_EQ(interp_values().size(), 1u);
    EXPECT_EQ(critical->stack.count, 1);

    // A run without budget that starts critical gets the same three instructions after the section.
    Program* unbudgeted = interp_load(c);
    runProgram(unbudgeted);
    interpret(unbudgeted, 2);
    unbudgeted->flags |= PROGRAM_FLAG_CRITICAL;
    interp_values().clear();
    interpret(unbudgeted, -1);
    EXPECT_EQ(interp_values().size(), 1u);
    EXPECT_EQ(unbudgeted->stack.count, 1);
}

namespace {
// Only the address of this integer is used. It turns into a valid pointer handle that does not
// belong to a wait function, which the script error table needs.
int notAWaitFunction = 0;
// Both wait functions below count in this one variable, so it has to be reset before each part
// that checks a count.
int waitCalls = 0;
// A nonzero result means the program must go on waiting, so a program with this function never
// gets to its next instruction.
int alwaysWait(Program*)
{
    waitCalls++;
    return 1;
}
// The counter is raised before it is compared. Calls 1 to 5 answer "still waiting" and the sixth
// ends the wait, so six calls are expected in all.
int waitFiveTimes(Program*)
{
    return ++waitCalls <= 5;
}
} // namespace

TEST_P(Interp, WaitFunctionsUseTheBudget)
{
    ScriptAsm a;
    a.beginInit();
    a.pushInt(1);
    a.op(O_TEST_LOG);
    a.op(OP_EXIT_PROG);
    Program* program = interp_load(a);
    runProgram(program);
    // The wait is set up by hand through the flag and the function, the two things the run loop
    // looks at, so the test does not need an opcode that waits.
    program->flags |= PROGRAM_FLAG_WAITING;
    program->checkWaitFunc = alwaysWait;
    waitCalls = 0;
    interpret(program, 10);
    // Each poll of the wait function costs one unit, so a budget of 10 gives ten polls and no
    // progress in the code.
    EXPECT_EQ(waitCalls, 10);
    EXPECT_EQ(program->instructionPointer, 0);
    // A run without budget sits out an ordinary wait and runs on; a background wait it leaves to the bursts.
    waitCalls = 0;
    program->checkWaitFunc = waitFiveTimes;
    interp_values().clear();
    interpret(program, -1);
    EXPECT_EQ(waitCalls, 6);
    EXPECT_EQ(interp_values().size(), 1u);
    EXPECT_TRUE(program->flags & PROGRAM_FLAG_EXITED);

    Program* background = interp_load(a);
    runProgram(background);
    background->flags |= PROGRAM_FLAG_WAITING;
    background->checkWaitFunc = alwaysWait;
    // The mark belongs to the function, not to the program. It turns the wait into one that a run
    // without budget polls once and then leaves, where the loop would otherwise never return.
    interpretMarkBackgroundWait(alwaysWait);
    waitCalls = 0;
    interpret(background, -1);
    EXPECT_EQ(waitCalls, 1);
    EXPECT_EQ(background->instructionPointer, 0);

    // op_wait: waits while the clock has not passed its end.
    ScriptAsm w;
    w.beginInit();
    w.pushInt(100);
    w.op(OP_WAIT);
    w.pushInt(7);
    w.op(O_TEST_LOG);
    w.op(OP_EXIT_PROG);
    Program* waiting = interp_load(w);
    runProgram(waiting);
    interp_values().clear();
    interpret(waiting, 50);
    EXPECT_TRUE(interp_values().empty());
    // The wait of 100 ends at 1100. At exactly that time the program still waits, because the
    // clock has to be past the end, and 1101 is the first reading that lets it go on.
    interp_set_clock(1100);
    interpret(waiting, 50);
    EXPECT_TRUE(interp_values().empty());
    interp_set_clock(1101);
    interpret(waiting, 50);
    ASSERT_EQ(interp_values().size(), 1u);
}

TEST_P(Interp, ExecuteProcedureSitsOutAWaitBeforeItReturns)
{
    // A procedure that waits 100 ms between two logs, called synchronously, has run to its end on return; the
    // clock moves 1 ms per read.
    ScriptAsm a;
    int proc = a.procedure("pause");
    a.beginInit();
    // The start code has nothing to do. A program that has exited this way can still have its
    // procedures run through executeProcedure.
    a.op(OP_EXIT_PROG);
    a.beginProc(proc);
    a.pushInt(1);
    a.op(O_TEST_LOG);
    a.pushInt(100);
    a.op(OP_WAIT);
    a.pushInt(2);
    a.op(O_TEST_LOG);
    a.ret();
    Program* program = run(a);
    // The clock must move by itself here. executeProcedure does not return during the wait, so
    // nothing else could advance a clock that stands still.
    interp_set_clock_step(1);
    unsigned start = interp_clock();
    executeProcedure(program, proc);
    ASSERT_EQ(interp_values().size(), 2u) << interp_log();
    EXPECT_EQ(interp_values()[1].value.integerValue, 2);
    // More than 100 and not just 100, since the wait ends only when the clock is past its end.
    EXPECT_GT(interp_clock() - start, 100u);
    EXPECT_FALSE(program->flags & PROGRAM_FLAG_WAITING);
}

TEST_P(Interp, AnOpcodeRegisteredAgainTakesOverFromTheRunLoop)
{
    // The run loop remembers how it ran the procedure the first time; a core opcode registered anew afterwards must
    // still reach its new handler.
    ScriptAsm a;
    int proc = a.procedure("sum");
    a.beginInit();
    a.op(OP_EXIT_PROG);
    a.beginProc(proc);
    a.pushInt(40);
    a.pushInt(2);
    a.op(OP_ADD);
    a.op(O_TEST_LOG);
    a.ret();
    Program* program = run(a);
    // This first call goes through the built-in addition and logs 42, which gives the run loop the
    // chance to remember how it ran the code.
    executeProcedure(program, proc);
    // The new handler takes both operands off the stack like the one it replaces, so the log and
    // the return that follow find the stack as they expect it. The 1000 cannot be mistaken for 40
    // + 2.
    interpretAddFunc(OP_ADD, [](Program* p) {
        programStackPopInteger(p);
        programStackPopInteger(p);
        programStackPushInteger(p, 1000);
    });
    executeProcedure(program, proc);
    ASSERT_EQ(interp_values().size(), 2u) << interp_log();
    EXPECT_EQ(interp_values()[0].value.integerValue, 42);
    EXPECT_EQ(interp_values()[1].value.integerValue, 1000);
}

TEST_P(Interp, ScriptErrorsEndTheRun)
{
    // The code adds the failing instructions to a prepared script, and the message is the text
    // that has to follow the common error prefix in the log.
    struct ErrorCase {
        std::function<void(ScriptAsm&)> code;
        const char* message;
    };
    // Each row has to fail by itself before the code added after it runs. The two rows that loop
    // on a label have no other end than the stack limit: they push one value per pass until the
    // data stack or the return stack is full.
    const ErrorCase cases[] = {
        {[](ScriptAsm& a) { a.pushInt(1); a.pushInt(0); a.op(OP_DIV); }, "Division (DIV) by zero"},
        {[](ScriptAsm& a) { a.pushFloat(1); a.pushFloat(0); a.op(OP_DIV); }, "Division (DIV) by zero"},
        {[](ScriptAsm& a) { a.pushInt(1); a.pushInt(0); a.op(OP_MOD); }, "Division (MOD) by zero"},
        {[](ScriptAsm& a) { a.pushFloat(1); a.pushInt(2); a.op(OP_MOD); }, "Trying to MOD a float"},
        {[](ScriptAsm& a) { a.pushInt(1); a.pushFloat(2); a.op(OP_MOD); }, "Trying to MOD with a float"},
        {[](ScriptAsm& a) { a.pushString("s"); a.op(OP_NEGATE); }, "Invalid arg given to NEG"},
        {[](ScriptAsm& a) { a.pushString("s"); a.op(OP_FLOOR); }, "Invalid arg given to floor()"},
        {[](ScriptAsm& a) { a.pushFloat(1); a.op(OP_BWNOT); }, "integer expected, got a001"},
        {[](ScriptAsm& a) { a.word(0x0005); }, "Bad opcode 5 \x05 5."},
        {[](ScriptAsm& a) { a.word(0x83FF); }, "Undefined opcode 83ff."},
        {[](ScriptAsm& a) { a.word(0x807D); }, "Undefined opcode 807d."},
        {[](ScriptAsm& a) { a.pushString("start"); a.op(OP_LOOKUP_STRING_PROC); }, "Couldn't find string procedure start\n"},
        {[](ScriptAsm& a) { a.pushInt(0); a.op(OP_FETCH); }, "Variable index 0 out of range"},
        {[](ScriptAsm& a) { a.op(OP_SET_GLOBAL); a.pushInt(1); a.pushInt(1); a.op(OP_STORE_GLOBAL); }, "Variable index 1 out of range"},
        {[](ScriptAsm& a) { a.pushInt(-100); a.op(OP_JMP); }, "Instruction pointer out of range: -100"},
        {[](ScriptAsm& a) { a.pushInt(1 << 30); a.op(OP_JMP); }, "Instruction pointer out of range"},
        {[](ScriptAsm& a) { a.pushInt(99); a.op(OP_CALL); }, "Invalid procedure index 99"},
        {[](ScriptAsm& a) { a.pushInt(1); a.pushInt(-1); a.op(OP_CALL_AT); }, "Invalid procedure index -1"},
        {[](ScriptAsm& a) { a.pushInt(99); a.op(OP_CANCEL); }, "Invalid procedure offset given to cancel"},
        {[](ScriptAsm& a) { a.pushInt(0); a.pushInt(5); a.op(OP_CHECK_ARG_COUNT); }, "Wrong number of args to procedure start\n"},
        {[](ScriptAsm& a) { a.pushInt(a.identifier("nothing")); a.op(OP_FETCH_EXTERNAL); }, "External variable nothing does not exist\n"},
        {[](ScriptAsm& a) { a.pushInt(3); a.op(OP_FETCH_EXTERNAL); }, "Invalid identifier offset 3"},
        {[](ScriptAsm& a) { a.pushTagged(VALUE_TYPE_STRING, 5000); a.op(O_TEST_LOG); }, "Invalid string offset 5000"},
        {[](ScriptAsm& a) { a.pushTagged(VALUE_TYPE_DYNAMIC_STRING, 40); a.pushString("x"); a.op(OP_ADD); }, "Invalid dynamic string offset 40"},
        {[](ScriptAsm& a) { a.op(OP_POP); }, "programStackPopValue: Stack underflow."},
        {[](ScriptAsm& a) { a.op(OP_POP_RETURN); }, "programReturnStackPopValue: Stack underflow."},
        {[](ScriptAsm& a) { a.pushInt(5); a.pushInt(5); a.op(OP_DUMP); }, "programStackPopValue: Stack underflow."},
        {[](ScriptAsm& a) { a.op(OP_POP_TO_BASE); }, "programStackPopValue: Stack underflow."},
        // A forged saved state: the wait function must be one the system saved itself.
        {[](ScriptAsm& a) { a.pushInt(0); a.pushTagged(VALUE_TYPE_PTR, interpretPointerToHandle(&notAWaitFunction)); a.pushInt(0);
             // The three values were pushed as flags, wait function and window. The handle is a
             // genuine pointer handle, so the tag check passes and the refusal comes from what it
             // points to.
             a.op(OP_POP_FLAGS); }, "Invalid wait function"},
        {[](ScriptAsm& a) { a.pushInt(0); a.pushInt(5); a.pushInt(0); a.op(OP_POP_FLAGS); }, "pointer expected, got c001"},
        {[](ScriptAsm& a) {
             // Three zeros go to the return stack first and the handle 999999 last, so the handle
             // is on top there. The three values that follow stay on the data stack for the flags,
             // the wait function and the window.
             for (int i = 0; i < 3; i++) { a.pushInt(0); a.op(OP_D_TO_A); }
             a.pushTagged(VALUE_TYPE_PTR, 999999); a.op(OP_D_TO_A);
             a.pushInt(0); a.pushInt(0); a.pushInt(0); a.op(OP_POP_FLAGS_RETURN_EXTERN); }, "Invalid program reference"},
        {[](ScriptAsm& a) { ScriptAsm::Label l = a.label(); a.bind(l); a.pushInt(1); a.jump(l); }, "programStackPushValue: Stack overflow."},
        {[](ScriptAsm& a) { ScriptAsm::Label l = a.label(); a.bind(l); a.pushInt(1); a.op(OP_D_TO_A); a.jump(l); }, "programReturnStackPushValue: Stack overflow."},
        {[](ScriptAsm& a) { a.pushString("abc"); a.op(OP_EXEC); }, "Couldn't open abc for read"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.message);
        ScriptAsm a;
        // Procedure 0 has to exist and take no arguments, because the argument count row asks for
        // 5 at index 0 and expects this name in the message.
        a.procedure("start");
        a.beginInit();
        c.code(a);
        // These instructions come after the failing code. If the run went on after the error, a 1
        // would be logged, and the check for an empty list would catch it.
        a.pushInt(1);
        a.op(O_TEST_LOG);
        a.op(OP_EXIT_PROG);
        interp_log().clear();
        interp_values().clear();
        Program* program = run(a, "bad.int");
        EXPECT_TRUE(failed(program));
        EXPECT_TRUE(interp_values().empty());
        EXPECT_NE(interp_log().find(std::string("\nError during execution: ") + c.message), std::string::npos) << interp_log();
        EXPECT_NE(interp_log().find("Current script: bad.int, procedure "), std::string::npos);
        // The error leaves the run early, and the current program still has to be cleared on that
        // way out. Otherwise later errors would be blamed on this script.
        EXPECT_EQ(interpretGetCurrentProgram(), nullptr);
        // An ended program never runs again.
        int ip = program->instructionPointer;
        interpret(program, -1);
        EXPECT_EQ(program->instructionPointer, ip);
    }
}

// push_base with more values than the stack holds leaves a negative frame base; entries it reaches inside the
// stack are fetched and stored, only an index outside the stack is refused.
TEST_P(Interp, NegativeFrameBaseReachesEntriesInsideTheStack)
{
    // Builds a script whose last fetch uses the given index. The fetches and the store before it
    // stay within the stack, so they succeed in each case.
    auto script = [](int fetch_after) {
        ScriptAsm a;
        a.beginInit();
        a.pushInt(10);
        a.pushInt(20);
        a.pushInt(30);
        a.pushInt(5);
        a.op(OP_PUSH_BASE); // base = 3 - 5 = -2
        a.pushInt(2);
        a.op(OP_FETCH); // entry 0
        a.op(O_TEST_LOG);
        // STORE expects the value below and the index on top: index 3 with base -2 is entry 1, so
        // the 20 there becomes 99.
        a.pushInt(99);
        a.pushInt(3);
        a.op(OP_STORE); // entry 1
        a.pushInt(3);
        a.op(OP_FETCH);
        a.op(O_TEST_LOG);
        a.pushInt(fetch_after);
        a.op(OP_FETCH);
        a.op(O_TEST_LOG);
        a.op(OP_EXIT_PROG);
        return a;
    };
    struct Case {
        int n;
        bool refused;
    };
    // With base -2 and three values on the stack, index 4 is entry 2 and gives 30. Index 5 is
    // entry 3, just past the end, because the index itself has been popped by then. Index 1 is
    // entry -1, below the stack.
    for (Case c : {Case{4, false}, Case{5, true}, Case{1, true}}) {
        SCOPED_TRACE(c.n);
        interp_log().clear();
        interp_values().clear();
        ScriptAsm a = script(c.n);
        Program* program = run(a);
        EXPECT_EQ(failed(program), c.refused) << interp_log();
        // A refused fetch ends the script before its log, so only the first two values are there.
        ASSERT_EQ(interp_values().size(), c.refused ? 2u : 3u) << interp_log();
        EXPECT_EQ(program->framePointer, -2);
        EXPECT_EQ(interp_values()[0].value.integerValue, 10);
        EXPECT_EQ(interp_values()[1].value.integerValue, 99);
        if (!c.refused) {
            EXPECT_EQ(interp_values()[2].value.integerValue, 30);
        } else {
            EXPECT_NE(interp_log().find("Variable index " + std::to_string(c.n) + " out of range"), std::string::npos);
        }
    }
    // The globals' base takes the same rule: a store just past the stack is refused.
    ScriptAsm g;
    g.beginInit();
    g.pushInt(7);
    g.op(OP_SET_GLOBAL); // gp = 1
    g.pushInt(-1);
    g.op(OP_FETCH_GLOBAL); // entry 0
    g.op(O_TEST_LOG);
    g.op(OP_EXIT_PROG);
    interp_values().clear();
    Program* program = run(g);
    EXPECT_FALSE(failed(program)) << interp_log();
    ASSERT_EQ(interp_values().size(), 1u);
    EXPECT_EQ(interp_values()[0].value.integerValue, 7);
}

// Restoring saved flags leaves the opcode half of the flags word empty, also when the run stops right there.
TEST_P(Interp, PoppedFlagsLeaveNoOpcodeInTheUpperHalf)
{
    struct Case {
        uint16_t op;
        int saved_flags;
        unsigned expected;
    };
    // The flags differ in how each run stops. EXITED ends it as soon as the flags are restored,
    // STOPPED does the same for the returning opcode, and the exit opcode yields even though the
    // saved flags are 0.
    for (Case c : {Case{OP_POP_FLAGS, PROGRAM_FLAG_EXITED, PROGRAM_FLAG_EXITED}, Case{OP_POP_FLAGS_EXIT, 0, 0u},
             Case{OP_POP_FLAGS_RETURN, PROGRAM_FLAG_STOPPED, PROGRAM_FLAG_STOPPED}}) {
        SCOPED_TRACE(c.op);
        ScriptAsm a;
        a.beginInit();
        ScriptAsm::Label end = a.label();
        a.pushLabel(end);
        // The address goes to the return stack for the opcodes that also restore the place to
        // continue. The saved state itself stays on the data stack, pushed as flags, wait function
        // and window.
        a.op(OP_D_TO_A);
        a.pushInt(c.saved_flags);
        a.pushInt(0); // no wait function
        a.pushInt(0); // window
        a.op(c.op);
        a.bind(end);
        a.op(OP_EXIT_PROG);
        Program* program = run(a);
        EXPECT_EQ(program->flags & PROGRAM_FLAG_ERROR, 0u) << interp_log();
        if (c.op == OP_POP_FLAGS_EXIT) {
            // The yield flag is cleared as the run returns; the next run carries on at the popped address.
            EXPECT_EQ(program->flags, 0u);
            interpret(program, -1);
            EXPECT_TRUE(program->flags & PROGRAM_FLAG_EXITED);
        } else {
            // The whole word is compared, not one bit, so anything left in the upper half would
            // fail the test.
            EXPECT_EQ(program->flags, c.expected);
        }
    }
}

TEST_P(Interp, ErrorMessageNamesTheProcedure)
{
    ScriptAsm a;
    int p1 = a.procedure("first");
    int p2 = a.procedure("second");
    a.beginInit();
    a.op(OP_EXIT_PROG);
    a.beginProc(p1);
    a.ret();
    a.beginProc(p2);
    // Several pops make sure that the stack runs empty inside this procedure, whatever few values
    // the call itself has put there.
    for (int i = 0; i < 5; i++) {
        a.op(OP_POP);
    }
    a.ret();
    Program* program = interp_run(a, "named.int");
    interp_log().clear();
    executeProc(program, p2);
    interpret(program, -1);
    EXPECT_NE(interp_log().find("Current script: named.int, procedure second"), std::string::npos) << interp_log();
}

TEST_P(Interp, ErrorInANestedRunEndsOnlyTheInnerProgram)
{
    ScriptAsm inner;
    int boom = inner.procedure("boom");
    inner.beginInit();
    inner.op(OP_EXIT_PROG);
    inner.beginProc(boom);
    inner.pushInt(1);
    inner.pushInt(0);
    inner.op(OP_DIV);
    inner.ret();
    Program* target = interp_load(inner, "inner.int");
    runProgram(target);
    // The inner program finishes its start code first, so the failure later comes from the
    // procedure called by the outer one and not from here.
    interpret(target, -1);
    // O_TEST_CALL_TARGET takes only a procedure index from the stack, so the program it calls has
    // to be set beforehand.
    interp_env_set_target(target);

    ScriptAsm outer;
    outer.beginInit();
    outer.pushInt(boom);
    outer.op(O_TEST_CALL_TARGET);
    outer.pushInt(42);
    outer.op(O_TEST_LOG);
    outer.op(OP_EXIT_PROG);
    Program* program = run(outer, "outer.int");
    // The error flag is on the inner program alone. The outer one goes on after its opcode and
    // logs 42.
    EXPECT_FALSE(program->flags & PROGRAM_FLAG_ERROR);
    EXPECT_TRUE(target->flags & PROGRAM_FLAG_ERROR);
    ASSERT_EQ(interp_values().size(), 1u);
    EXPECT_EQ(interp_values()[0].value.integerValue, 42);
    EXPECT_NE(interp_log().find("Current script: inner.int, procedure boom"), std::string::npos);
}

namespace {
// Objects with destructors alive in handler frames when a script error unwinds through them.
std::vector<std::string> unwindTrail;
// Leaves a mark when it is destroyed. A test can read from the order of the marks when each
// handler frame was left.
struct Held {
    std::string name;
    explicit Held(const char* n)
        : name(std::string(n) + std::string(40, '.')) // on the heap: a skipped destructor leaks it
    {
    }
    // The padding is cut off at the first dot, so an object made with "inner" adds just "inner" to
    // the trail.
    ~Held() { unwindTrail.push_back(name.substr(0, name.find('.'))); }
};
// These numbers must stay below 0x8156, which the opcode table refuses.
constexpr uint16_t O_TEST_HOLD_AND_FAIL = 0x8152;
constexpr uint16_t O_TEST_HOLD_AND_CALL = 0x8153;
} // namespace

TEST_P(Interp, ScriptErrorsRunTheDestructorsOfTheFramesTheyLeave)
{
    // The inner handler fails while holding an object; the outer handler holds one across the nested run and
    // goes on after it, as does the outer program.
    interpretAddFunc(O_TEST_HOLD_AND_FAIL, [](Program* program) {
        Held held("inner");
        // The script has pushed a string, so this pop raises the script error. The line after it
        // must never run, while the object above still has to be destroyed.
        programStackPopInteger(program);
        unwindTrail.push_back("inner went on");
    });
    interpretAddFunc(O_TEST_HOLD_AND_CALL, [](Program* program) {
        Held held("outer");
        // The procedure index was pushed last and comes off first, then the handle. Program
        // pointers do not fit the integer payload directly, so the target is passed as a handle
        // and turned back here.
        int procedure = programStackPopInteger(program);
        executeProcedure(static_cast<Program*>(interpretHandleToPointer(programStackPopInteger(program))), procedure);
        unwindTrail.push_back("outer went on");
    });
    unwindTrail.clear();

    ScriptAsm inner;
    int fail = inner.procedure("fail");
    inner.beginInit();
    inner.op(OP_EXIT_PROG);
    inner.beginProc(fail);
    inner.pushString("not a number");
    inner.op(O_TEST_HOLD_AND_FAIL);
    inner.ret();
    Program* target = interp_load(inner, "inner.int");
    runProgram(target);
    interpret(target, -1);

    ScriptAsm outer;
    outer.beginInit();
    outer.pushInt(interpretPointerToHandle(target));
    outer.pushInt(fail);
    outer.op(O_TEST_HOLD_AND_CALL);
    outer.pushInt(42);
    outer.op(O_TEST_LOG);
    outer.op(OP_EXIT_PROG);
    Program* program = run(outer, "outer.int");

    // "inner" comes from the destructor during the unwinding, then executeProcedure returns
    // normally and the outer handler goes on, and its own object is destroyed last. "inner went
    // on" must be missing, since the failing handler was never resumed.
    EXPECT_EQ(unwindTrail, (std::vector<std::string>{"inner", "outer went on", "outer"}));
    EXPECT_TRUE(failed(target));
    EXPECT_FALSE(program->flags & PROGRAM_FLAG_ERROR);
    ASSERT_EQ(interp_values().size(), 1u);
    EXPECT_EQ(interp_values()[0].value.integerValue, 42);
    EXPECT_EQ(interpretGetCurrentProgram(), nullptr);
    EXPECT_NE(interp_log().find("Error during execution: integer expected, got 9001"), std::string::npos) << interp_log();
}

TEST_P(Interp, RunLimitBoundsEveryRun)
{
    ScriptAsm a;
    a.beginInit();
    // The section makes instructions free, so no budget would ever stop the endless jump below.
    // Only the run limit can.
    a.op(OP_CRITICAL_START);
    ScriptAsm::Label l = a.label();
    a.bind(l);
    a.jump(l);
    Program* program = interp_load(a);
    runProgram(program);
    interpretSetRunLimit(1000);
    interpret(program, -1);
    // Reaching the limit ends the call to interpret but does not count as a script error.
    EXPECT_FALSE(program->flags & PROGRAM_FLAG_ERROR);
}

// Runs each test of the suite twice, once per setting, and the names show in the output which of
// the two failed.
INSTANTIATE_TEST_SUITE_P(InlineCases, Interp, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Inline" : "HandlersOnly"; });

TEST(InterpOpcodeTableDeathTest, SlotBeyondTheTableEndsTheProcess)
{
    // The statement runs in a child process, so the exit with code 1 ends only that child and the
    // other tests go on.
    EXPECT_EXIT(interpretAddFunc(0x8156, [](Program*) {}), ::testing::ExitedWithCode(1), "");
}
