// The game's opcode library: the game scripts' opcodes 0x80A1-0x8155, the frame their handlers share (argument
// kinds, results, the guard and halt flags, the error reporters) and the library's hooks.
#pragma once

#include "int/intrpret.h"

namespace drovane {

constexpr int INT_EXTRA_FIRST_OPCODE = 0x80A1;
constexpr int INT_EXTRA_LAST_OPCODE = 0x8155;
constexpr int INT_EXTRA_OPCODE_COUNT = INT_EXTRA_LAST_OPCODE - INT_EXTRA_FIRST_OPCODE + 1;

// The guard a handler holds while game code may run script procedures or a modal screen, and the halt set when
// a script destroyed or killed its own owner.
constexpr unsigned OPCODE_GUARD_FLAG = PROGRAM_FLAG_WAITING_FOR_OTHER;
constexpr unsigned OPCODE_HALT_FLAG = PROGRAM_FLAG_WAITING_FOR_CHILD;

// One row of the registration table. Argument kinds in the order the script pushes them: 'i' int, 'o' object,
// 's' string, 'v' any value; the result kind the same or '-' for none.
struct OpcodeInfo {
    int opcode;
    const char* name;
    const char* args;
    char result;
    bool guarded;
};

// The row of an opcode 0x80A1-0x8155, else null.
const OpcodeInfo* intExtraOpcodeInfo(int opcode);

// The talking head's mood the dialogue opcodes hand to the dialogue screen (1 good, 4 neutral, 7 bad); written by
// start_gdialog and dialogue_reaction.
extern int dialogue_mood;

// Registers the handlers of the 181 game opcodes; 0.
int initIntExtra();
void intExtraClose();
void updateIntExtra();
void intExtraRemoveProgramReferences(Program* program);

// The texts of dbg_error's codes.
enum DbgErrorCode {
    DBG_ERROR_UNIMPED = 0,
    DBG_ERROR_OBJ_NULL = 1,
    DBG_ERROR_NO_SID = 2,
    DBG_ERROR_FOLLOWS = 3,
};

// "Script Error: %s: op_%s: %s" with the program's name, the opcode's name and the code's text.
void dbg_error(Program* program, const char* name, int code);
// The same with code 1, "obj is NULL".
void dbg_error(Program* program, const char* name);
// Formats into a 260-byte buffer (longer text is cut) and writes it to the debug log.
void int_debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Frame helpers for handlers. Pops take the argument the script pushed last first; a wrong kind is an interpreter
// error that ends the program.
void opGuardBegin(Program* program);
void opGuardEnd(Program* program);
// Stops the program after the handler returns: its script's owner is gone.
void opHalt(Program* program);
// True (after logging "Script Error: %s: op_%s: %s" with the reason) while a saved game loads: handlers that
// create, destroy or hide objects refuse then.
bool opRefuseWhileLoading(Program* program, const char* name);
// Pops the arguments of a row into values (script order), checking each kind.
void opPopArgs(Program* program, const OpcodeInfo* info, ProgramValue* values);
// Pushes the failure value of a result kind: integer 0, no object, "" or integer 0; nothing for '-'.
void opPushFailure(Program* program, char kind);

} // namespace drovane
