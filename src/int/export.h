// Exported variables and procedures: two global name tables through which programs share data and code.
#pragma once

#include "int/intrpret.h"

namespace drovane {

constexpr int EXPORT_TABLE_SIZE = 1013;
constexpr int EXPORT_NAME_LENGTH = 32;

// 0, or 1 when another program exported the name or the table is full.
int exportExportVariable(Program* program, const char* name);
// 0, or 1 when no such variable. A string is stored as a copy of its text.
int exportStoreVariable(Program* program, const char* name, ProgramValue value);
// 0, or 1 when no such variable. A string comes back as a dynamic string of the fetching program.
int exportFetchVariable(Program* program, const char* name, ProgramValue* value);
void exportClearAllVariables();
// 0, or 1 when another program exported the name or the table is full.
int exportExportProcedure(Program* program, const char* name, int address, int argumentCount);
// The exporting program (address and argument count stored), or null.
Program* exportFindProcedure(const char* name, int* address, int* argumentCount);
void exportRemoveProgramReferences(Program* program);
void initExport();
void exportClose();

// The hash both tables use (exposed for tests of the probe sequence).
unsigned int exportHashName(const char* name);
// The slot an exported variable occupies, or -1 (for tests of the probe sequence).
int exportVariableSlot(const char* name);

} // namespace drovane
