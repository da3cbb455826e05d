// Loads arbitrary bytes as a compiled script and runs it for a bounded number of instructions: its init, its
// bursts on the program list with timed and conditional procedures, and each procedure called from outside.
#include <cstddef>
#include <cstdint>

#include "platform.h"
#include "int/export.h"
#include "int/intrpret.h"
#include "plib/vxw/input.h"

using namespace drovane;

namespace {

uint32_t now = 1000;

// Each read moves time on by about a minute: loops that wait for time to pass (palette fades of up to
// INT_MAX ms, timed waits) end after a bounded number of passes instead of spinning on a clock that stands still.
uint32_t fuzzClock()
{
    now += 65536;
    return now;
}

void noDelay(uint32_t)
{
}

void start()
{
    // Script errors restore the palette through the frame limiter; it must not sleep here.
    platform_set_clock(fuzzClock, noDelay);
    initInterpreter();
    // Every run, critical sections and runs without budget included, stops after this many passes.
    interpretSetRunLimit(5000);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (start(), true);
    (void)started;
    if (size > (1u << 20)) {
        return 0;
    }

    Program* program = allocateProgramFromMemory("fuzz.int", data, (int)size);
    if (program == nullptr) {
        return 0;
    }
    runProgram(program);
    for (int i = 0; i < 8; i++) {
        now += 700;
        updatePrograms();
    }
    for (int index = 0; index < 8; index++) {
        if (!interpretIsProgram(program) || index >= program->procedureCount) {
            break;
        }
        executeProc(program, index);
        updatePrograms();
        if (interpretIsProgram(program)) {
            executeProcedure(program, index);
        }
    }
    clearPrograms();
    exportClearAllVariables();
    return 0;
}
