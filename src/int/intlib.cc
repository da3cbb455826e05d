// Script library core. The program-delete callbacks and the named events are live; the rest is pending.
#include "int/intlib.h"

#include "int/intextra.h"
#include "int/memdbg.h"
#include "int/nevs.h"

namespace drovane {

static IntlibProgramDeleteCallback* callbacks = nullptr;
static int numCallbacks = 0;

int initIntlib()
{
    // pending: registers intLibDoInput with the managed windows and the library opcodes 0x804C-0x80A0.
    nevs_initonce();
    return initIntExtra();
}

int updateIntLib()
{
    nevs_update();
    return 0;
}

void intlibClose()
{
    // pending: closes the script dialogue and the script sound slots.
    intExtraClose();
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
    // pending: clears the key handlers.
    intExtraRemoveProgramReferences(program);
    for (int index = 0; index < numCallbacks; index++) {
        if (callbacks[index] != nullptr) {
            callbacks[index](program);
        }
    }
}

} // namespace drovane
