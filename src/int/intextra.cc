// The game's opcode library.
#include "int/intextra.h"

namespace drovane {

int initIntExtra()
{
    // pending: registers the 181 game opcodes 0x80A1-0x8155 with interpretAddFunc and returns the last slot.
    return 0;
}

void intExtraClose()
{
}

void intExtraRemoveProgramReferences(Program*)
{
}

} // namespace drovane
