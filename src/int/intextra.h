// The game's opcode library: the game scripts' opcodes 0x80A1-0x8155 and their hooks.
#pragma once

#include "int/intrpret.h"

namespace drovane {

// Registers the game opcodes; the result of the last registration.
int initIntExtra();
void intExtraClose();
void intExtraRemoveProgramReferences(Program* program);

} // namespace drovane
