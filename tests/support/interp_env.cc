// Test environment for the interpreter.
#include "support/interp_env.h"

#include "platform.h"
#include "int/export.h"
#include "plib/vxw/input.h"
#include "plib/vxw/debug.h"

namespace drovane::test {

// Replaces the interpreter's output and time with state kept in these statics, so a test can read
// and steer both. interp_env_start resets that state and installs the hooks; from then on debug
// text gathers in the log, clock reads and waits move a counter, and two extra opcodes record a
// value or run a procedure of the target program. Scripts are loaded or run between start and
// stop.
static std::string logText;
static std::vector<LoggedValue> values;
static unsigned int clockMs = 1000;
static unsigned int clockStep = 0;
static Program* target = nullptr;

static int capture(const char* text)
{
    logText += text;
    return 0;
}

static uint32_t fakeClock()
{
    // The step applies after the read: at 1000 with a step of 5, two reads give 1000 and 1005.
    unsigned int now = clockMs;
    clockMs += clockStep;
    return now;
}

// A wait passes on the fake clock at once, so waiting loops end without sleeping.
static void fakeDelay(uint32_t ms)
{
    clockMs += ms;
}

static void op_test_log(Program* program)
{
    ProgramValue value = programStackPopValue(program);
    const char* text = nullptr;
    // Bit 0x0800 is masked out so that both string opcodes take this path; other values are
    // recorded with empty text.
    if ((value.opcode & ~0x0800) == VALUE_TYPE_STRING) {
        text = interpretGetString(program, value.opcode, value.integerValue);
    }
    values.push_back(LoggedValue{program->name, value, text != nullptr ? text : ""});
}

static void op_test_call_target(Program* program)
{
    // The operand is popped even without a target, which keeps the stack balanced.
    int procedure = programStackPopInteger(program);
    if (target != nullptr) {
        executeProcedure(target, procedure);
    }
}

void interp_env_start()
{
    logText.clear();
    values.clear();
    clockMs = 1000;
    clockStep = 0;
    target = nullptr;
    debug_register_func(capture);
    // A script error restores the palette through the frame limiter, which must not sleep in tests.
    platform_set_clock(fakeClock, fakeDelay);
    initInterpreter();
    interpretAddFunc(O_TEST_LOG, op_test_log);
    interpretAddFunc(O_TEST_CALL_TARGET, op_test_call_target);
    interpretSetCPUBurstSize(10);
}

void interp_env_stop()
{
    // The debug hook is still installed here, so messages from the teardown reach the log. The log
    // and recorded values stay readable until the next start clears them.
    clearPrograms();
    exportClearAllVariables();
    interpretClose();
    platform_set_clock(nullptr, nullptr);
    debug_register_func(nullptr);
    interpretSetRunLimit(0);
    interpretSetFilenameFunc(defaultFilename);
}

std::string& interp_log()
{
    return logText;
}

std::vector<LoggedValue>& interp_values()
{
    return values;
}

void interp_set_clock(unsigned int ms)
{
    clockMs = ms;
}

void interp_set_clock_step(unsigned int ms)
{
    clockStep = ms;
}

unsigned int interp_clock()
{
    return clockMs;
}

void interp_env_set_target(Program* program)
{
    target = program;
}

Program* interp_load(ScriptAsm& script, const char* name)
{
    std::vector<uint8_t> bytes = script.build();
    return allocateProgramFromMemory(name, bytes.data(), (int)bytes.size());
}

Program* interp_run(ScriptAsm& script, const char* name)
{
    Program* program = interp_load(script, name);
    if (program != nullptr) {
        runProgram(program);
        interpret(program, -1);
    }
    return program;
}

} // namespace drovane::test
