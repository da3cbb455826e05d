// Script library core. The program-delete callbacks and the named events are live; the rest is pending.
#include "int/intlib.h"

#include "int/memdbg.h"
#include "int/nevs.h"

namespace drovane {

static IntlibProgramDeleteCallback* callbacks = nullptr;
static int numCallbacks = 0;

int initIntlib()
{
    // pending: registers intLibDoInput with the managed windows, the library opcodes 0x804C-0x80A0 and the
    // game's opcodes (initIntExtra), whose result it returns.
    nevs_initonce();
    return 0;
}

int updateIntLib()
{
    nevs_update();
    return 0;
}

void intlibClose()
{
    // pending: closes the script dialogue, the game's opcodes and the script sound slots.
    nevs_close();
    if (callbacks != nullptr) {
        myfree(callbacks, __FILE__, __LINE__);
        callbacks = nullptr;
    }
    numCallbacks = 0;
}

void interpretRegisterProgramDeleteCallback(IntlibProgramDeleteCallback callback)
{
    for (int index = 0; index < numCallbacks; index++) {
        if (callbacks[index] == nullptr) {
            callbacks[index] = callback;
            return;
        }
    }
    callbacks = static_cast<IntlibProgramDeleteCallback*>(
        myrealloc(callbacks, sizeof(*callbacks) * (size_t)(numCallbacks + 1), __FILE__, __LINE__));
    callbacks[numCallbacks++] = callback;
}

void removeProgramReferences(Program* program)
{
    // pending: clears the key handlers and the game opcode tables (intExtraRemoveProgramReferences).
    for (int index = 0; index < numCallbacks; index++) {
        if (callbacks[index] != nullptr) {
            callbacks[index](program);
        }
    }
}

} // namespace drovane
