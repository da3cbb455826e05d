// A compiled test program given to a script in place of its own, as if the script list had loaded it: each
// standard procedure the code declares runs when the engine asks the script for it.
#pragma once

#include "support/script_asm.h"

namespace drovane {
struct Object;
struct Program;
} // namespace drovane

namespace drovane::test {

// The name of standard procedure n (0-23).
const char* script_probe_proc_name(int proc);

// Starts the program (its start code runs now) and makes it the script's; null when it does not load or the
// script is not there.
Program* script_probe_install(int sid, ScriptAsm& code, const char* name = "probe.int");

// A new critter or item script owned by the object, which had none; its identifier, or -1.
int script_probe_give(Object* owner);

// What the probe's procedure destroys: its own object, the source or target the engine set, or one named.
enum class ProbeVictim { Self, Source, Target, Named };

// A program whose one procedure (by number) destroys the victim; every other procedure of it does nothing
// (a procedure a program lacks runs the program's first, which here is an empty one; for "start", which the
// engine runs as the first, the first acts). With a fixed parameter
// other than 0 it does so only when run with that parameter (the combat procedure's 2 after a hit, 4 on a turn).
ScriptAsm script_probe_destroyer(int proc, ProbeVictim victim, Object* named = nullptr, int only_param = 0);

// A program whose one procedure (by number) destroys the first object of the prototype standing on the tile of
// the elevation, found when it runs: it can name an object made after the program was written (one a load
// made). Every other procedure does nothing.
ScriptAsm script_probe_tile_destroyer(int proc, int tile, int elevation, int pid);

// A program whose one procedure (by number) kills every critter of the prototype (kill_critter_type) with the
// death type; every other procedure does nothing.
ScriptAsm script_probe_type_killer(int proc, int pid, int death_type);
// The same killing the one critter named (kill_critter), in its default death.
ScriptAsm script_probe_killer(int proc, Object* who);

// A program whose one procedure (by number) adds 1 to the exported variable `name`, which its start code
// exports; every other procedure does nothing. script_probe_count reads the variable (-1 when none exports it).
ScriptAsm script_probe_counter(int proc, const char* name);
int script_probe_count(const char* name);

// Where a talking probe's program destroys its own object: nowhere, right after its talk opens the dialogue
// screen, or in the procedure of the one option its node offers.
enum class ProbeTalk { Never, OnOpen, InOption };

// A program whose talk procedure holds a conversation with its object: it opens the dialogue screen, shows a
// node of one reply and one option, and ends the dialogue after the node; its object is destroyed where `when`
// says. Every other procedure does nothing.
ScriptAsm script_probe_talker(ProbeTalk when);

// A program whose start code destroys its script's object: given to a script as the file its list line names,
// it acts when the engine first runs the script.
ScriptAsm script_probe_self_destroying_start();

} // namespace drovane::test
