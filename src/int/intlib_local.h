// Shared by the script library's opcode files: argument helpers and the registration of each opcode family.
#pragma once

#include "int/intrpret.h"

namespace drovane {

// True for a value with a static or dynamic string tag.
inline bool intlibIsString(ProgramValue value)
{
    return value.opcode == VALUE_TYPE_STRING || value.opcode == VALUE_TYPE_DYNAMIC_STRING;
}

// The text of a string value, null for any other kind.
const char* intlibValueText(Program* program, ProgramValue value);

// A coordinate handed to the managed windows, kept within +-2^24: they scale coordinates through a float, and a
// value beyond the int range there would be undefined.
int intlibCoord(int value);

// Converts a coordinate on the 640 x 480 grid to the managed windows' resolution (within the same bound).
int intlibGridX(int x);
int intlibGridY(int y);

// A file name handed over by a script: refused with a script error when it could reach outside the patch
// directory (at-sign form, rooted, a ".." part, too long); otherwise the name mangled.
const char* intlibScriptFileName(const char* name);
// The same check without mangling.
const char* intlibCheckScriptFileName(const char* name);

// Selects the program's managed window.
void intlibSelectProgramWindow(Program* program);

// Makes the program wait with one of the library's wait functions.
void intlibStartWait(Program* program, InterpretCheckWaitFunc func);

void intlibRegisterSayOpcodes();
void intlibRegisterWindowOpcodes();
void intlibRegisterRegionOpcodes();
void intlibFreeTokenBuffer();

} // namespace drovane
