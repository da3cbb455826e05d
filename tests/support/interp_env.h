// Test environment for the interpreter: captured diagnostics, a hand-driven clock, a logging opcode.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "int/intrpret.h"
#include "support/script_asm.h"

namespace drovane::test {

// The test opcodes take the two slots below the game's range that neither the interpreter nor its library
// registers, so they never stand in for a game opcode.
// Opcode of the test's logging instruction: pops one value and records it with the program's name.
constexpr uint16_t O_TEST_LOG = 0x807D;
// Opcode that runs procedure (popped int) of the program registered with interp_env_set_target to its end.
constexpr uint16_t O_TEST_CALL_TARGET = 0x807E;

struct LoggedValue {
    std::string program;
    ProgramValue value;
    std::string text; // for strings
};

// Starts the interpreter with captured debug output and the fake clock at 1000 ms.
void interp_env_start();
// Frees every program, the exported variables and the interpreter's tables; restores the clock.
void interp_env_stop();
std::string& interp_log();
std::vector<LoggedValue>& interp_values();
void interp_set_clock(unsigned int ms);
// Each later read of the clock moves it on by this many milliseconds (0: it stands still, the default).
void interp_set_clock_step(unsigned int ms);
unsigned int interp_clock();
void interp_env_set_target(Program* program);

// Builds the program and loads it from memory under the name.
Program* interp_load(ScriptAsm& script, const char* name = "test.int");
// The same, then puts it on the program list and runs its start code without a budget; null when it did not load.
Program* interp_run(ScriptAsm& script, const char* name = "test.int");

} // namespace drovane::test
