// The sample map with the game started for the game opcodes: scripts enabled, the map loaded with its player,
// guard, door and chest, and compiled test code run as the start code of a script's program.
#pragma once

#include "support/script_asm.h"

namespace drovane {
struct Object;
struct Program;
} // namespace drovane

namespace drovane::test {

// Starts the game on the data set in the current directory, the test interpreter environment and the
// script system, and loads the sample map; false on the first failure. argv[0] names the program.
bool opcode_world_open(char** argv);
// Ends what opcode_world_open started; safe after a failed open.
void opcode_world_close();
// The same world in a game the caller started (or reset) in the current directory, for a program that keeps one
// game across its tests; leave takes down what enter set up, safe after a failed enter, and leaves the game up.
bool opcode_world_enter();
void opcode_world_leave();

// The sample map's objects by identifier, or null.
Object* opcode_world_object(int id);

// Runs the code as the start code of a program that stands in for the script's own while it runs: the opcodes
// find that script, its owner and its variables. The program stays on the program list until it is cleared
// (ended programs go at the next update); null when it did not load.
Program* run_as_script(int sid, ScriptAsm& code);

// Pushes an object argument (no object for null).
void push_object(ScriptAsm& code, Object* object);

} // namespace drovane::test
