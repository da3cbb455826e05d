// What the game opcode handlers share beyond the frame: their arguments read by the kinds of their row, the
// objects those name (checked to still exist), and the running script and its owner.
#pragma once

#include "int/intextra.h"

namespace drovane {

struct Object;
struct Script;

constexpr int OP_MAX_ARGS = 8;

// The arguments of an opcode's row, in the order the script pushed them.
struct OpArgs {
    ProgramValue values[OP_MAX_ARGS];

    int i(int k) const { return values[k].integerValue; }
    // The object argument k names: null for no object and for a pointer that names no object alive now.
    Object* obj(int k) const;
    // True when argument k is a pointer that names no object alive now (a destroyed one).
    bool stale(int k) const;
};

// Pops the arguments of the opcode's row, last pushed first; a wrong kind ends the program.
OpArgs opArgs(Program* program, int opcode);
// The object behind a pointer handle, when it is alive.
Object* opObject(int handle);
// Pops an object argument: null for no object and for one that is gone; a value of another kind ends the
// program.
Object* opPopObject(Program* program);
// The running program's script instance, or null.
Script* opScript(Program* program);
// The owner of the running program's script (a marker object for a spatial script), when alive.
Object* opSelf(Program* program);

} // namespace drovane
