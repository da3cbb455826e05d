// Script library core: key handlers, script sounds, fades, program-delete callbacks, start-up and update.
#pragma once

#include "int/intrpret.h"

namespace drovane {

using IntlibProgramDeleteCallback = void (*)(Program* program);

// Registers the library's opcodes and starts the named events and the game's opcodes.
int initIntlib();
// Fires pending named events.
int updateIntLib();
void intlibClose();
// Stores the callback in the first free entry of the program-delete callbacks.
void interpretRegisterProgramDeleteCallback(IntlibProgramDeleteCallback callback);
// Clears the program from every table that names it: key handlers, game opcode tables, registered callbacks.
void removeProgramReferences(Program* program);

} // namespace drovane
