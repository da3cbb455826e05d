// Test programs given to scripts in place of their own.
#include "support/script_probe.h"

#include "game/scripts/scripts.h"
#include "game/world/object.h"
#include "game/world/art.h"
#include "game/world/proto.h"
#include "int/export.h"
#include "int/intrpret.h"
#include "support/interp_env.h"
#include "support/opcode_world.h"

namespace drovane::test {

namespace {

// Builds small compiled programs whose acting procedure destroys, kills, counts or talks, and puts
// such a program into a script. A builder declares its procedures, writes the start code and then
// the bodies, and returns the finished ScriptAsm; script_probe_install loads it, runs the start
// code and fills the script's procedure table by looking up the names listed here. An object
// without a script gets one from script_probe_give, whose identifier install then takes. The
// position of a name is its procedure number, so the order of this table must not change.
const char* const proc_names[SCRIPT_PROC_COUNT] = {"no_p_proc", "start", "spatial_p_proc", "description_p_proc",
    "pickup_p_proc", "drop_p_proc", "use_p_proc", "use_obj_on_p_proc", "use_skill_on_p_proc", "none_x_bad",
    "none_x_bad", "talk_p_proc", "critter_p_proc", "combat_p_proc", "damage_p_proc", "map_enter_p_proc",
    "map_exit_p_proc", "create_p_proc", "destroy_p_proc", "none_x_bad", "none_x_bad", "look_at_p_proc",
    "timed_event_p_proc", "map_update_p_proc"};

// Declares the probe's procedures; the index of the one that acts. Entry 1 answers for every procedure the
// program lacks, and for "start" (the engine finds the name at entry 0, which it takes as absent): it is the
// acting one for "start", an idle one otherwise.
int begin_probe(ScriptAsm& code, int proc)
{
    // A probe for "start" has no idle entry, so its acting procedure takes index 1.
    if (proc == SCRIPT_PROC_START) {
        return code.procedure("start_p_proc");
    }
    code.procedure("idle");
    // With the placeholder at 0 and the idle entry at 1, the acting procedure gets index 2. A
    // number outside the table still yields a program, under the filler name.
    return code.procedure(proc >= 0 && proc < SCRIPT_PROC_COUNT ? proc_names[proc] : "none_x_bad");
}

// The bodies of entry 0 and of the idle entry, when there is one.
void end_probe_idle(ScriptAsm& code, int index)
{
    code.beginProc(0);
    code.ret();
    // Index 1 means that the acting procedure itself sits there, and its body is left to the
    // caller.
    if (index != 1) {
        code.beginProc(1);
        code.ret();
    }
}

// A probe whose start code only stops: declared, its idle bodies written, and the acting procedure begun.
void begin_quiet_probe(ScriptAsm& code, int proc)
{
    // The procedure begun last stays open: whatever the caller emits next becomes its body, and
    // the caller must end it with a return.
    int index = begin_probe(code, proc);
    code.beginInit();
    code.op(OP_STOP_PROG);
    end_probe_idle(code, index);
    code.beginProc(index);
}

} // namespace

const char* script_probe_proc_name(int proc)
{
    return proc >= 0 && proc < SCRIPT_PROC_COUNT ? proc_names[proc] : "none_x_bad";
}

Program* script_probe_install(int sid, ScriptAsm& code, const char* name)
{
    Script* script;
    if (scr_ptr(sid, &script) == -1) {
        return nullptr;
    }
    Program* program = interp_load(code, name);
    if (program == nullptr) {
        return nullptr;
    }
    runProgram(program);
    interpret(program, -1);
    // The start code has just run and may have destroyed the script, so the pointer taken before
    // it is not used again.
    if (scr_ptr(sid, &script) == -1) {
        return nullptr;
    }
    script->program = program;
    script->flags |= SCRIPT_FLAG_LOADED;
    for (int proc = 0; proc < SCRIPT_PROC_COUNT; proc++) {
        // Four numbers (9, 10, 19 and 20) share the filler name, so a program that declares it
        // gets the same entry for each of them.
        int index = interpretFindProcedure(program, proc_names[proc]);
        // A name that is not found maps to entry 0. A destroyer built for procedure 4 ends with 2
        // in slot 4 and 0 in slots such as 5 or 6.
        script->procs[proc] = index == -1 ? 0 : index;
    }
    return program;
}

int script_probe_give(Object* owner)
{
    // A sid of -1 marks an object with no script; one that has a script is refused, so its link is
    // not overwritten.
    if (owner == nullptr || owner->sid != -1) {
        return -1;
    }
    int sid;
    // Whatever is not a critter gets an item script, scenery included.
    int type = pid_type(owner->pid) == OBJ_TYPE_CRITTER ? SCRIPT_TYPE_CRITTER : SCRIPT_TYPE_ITEM;
    if (scr_new(&sid, type) == -1) {
        return -1;
    }
    Script* script;
    if (scr_ptr(sid, &script) == -1) {
        return -1;
    }
    // The script records its owner by id as well as by handle, so an object still at -1 needs a
    // real id first.
    if (owner->id == -1) {
        owner->id = new_obj_id();
    }
    script->owner = obj_handle(owner);
    script->owner_id = owner->id;
    // The link must hold in both directions: the script names its owner, and the owner carries the
    // sid.
    owner->sid = sid;
    return sid;
}

ScriptAsm script_probe_destroyer(int proc, ProbeVictim victim, Object* named, int only_param)
{
    ScriptAsm code;
    begin_quiet_probe(code, proc);
    ScriptAsm::Label over = code.label();
    if (only_param != 0) {
        // The jump address goes below the condition, since OP_IF takes the condition from the top.
        // With only_param 2, a run with parameter 4 compares unequal and jumps to the closing
        // return, past the destruction.
        code.pushLabel(over);
        code.op(0x80F7); // fixed_param
        code.pushInt(only_param);
        code.op(OP_EQUAL);
        code.op(OP_IF);
    }
    switch (victim) {
    case ProbeVictim::Self:
        code.op(0x80BC); // self_obj
        break;
    case ProbeVictim::Source:
        code.op(0x80BD); // source_obj
        break;
    case ProbeVictim::Target:
        code.op(0x80BE); // target_obj
        break;
    case ProbeVictim::Named:
        // The object is written into the program here, so it must exist when the probe is built;
        // the other victims are looked up when the procedure runs.
        push_object(code, named);
        break;
    }
    code.op(0x80F4); // destroy_object
    code.bind(over);
    code.ret();
    return code;
}

ScriptAsm script_probe_tile_destroyer(int proc, int tile, int elevation, int pid)
{
    ScriptAsm code;
    begin_quiet_probe(code, proc);
    code.pushInt(tile);
    code.pushInt(elevation);
    code.pushInt(pid);
    // The object found stays on the stack as the argument of destroy_object.
    code.op(0x80A7); // tile_contains_pid_obj
    code.op(0x80F4); // destroy_object
    code.ret();
    return code;
}

ScriptAsm script_probe_type_killer(int proc, int pid, int death_type)
{
    ScriptAsm code;
    begin_quiet_probe(code, proc);
    code.pushInt(pid);
    code.pushInt(death_type);
    code.op(0x80EE); // kill_critter_type
    code.ret();
    return code;
}

ScriptAsm script_probe_killer(int proc, Object* who)
{
    ScriptAsm code;
    begin_quiet_probe(code, proc);
    push_object(code, who);
    code.pushInt(-1);
    code.op(0x80ED); // kill_critter
    code.ret();
    return code;
}

ScriptAsm script_probe_counter(int proc, const char* name)
{
    ScriptAsm code;
    int index = begin_probe(code, proc);
    // One identifier offset serves both the start code and the acting body, so they reach the same
    // variable.
    int variable = code.identifier(name);
    code.beginInit();
    // The export comes before the first store, which needs the variable to exist. Stores take the
    // value first and the name above it.
    code.pushInt(variable);
    code.op(OP_EXPORT_VAR);
    code.pushInt(0);
    code.pushInt(variable);
    code.op(OP_STORE_EXTERNAL);
    code.op(OP_STOP_PROG);
    end_probe_idle(code, index);
    code.beginProc(index);
    code.pushInt(variable);
    code.op(OP_FETCH_EXTERNAL);
    code.pushInt(1);
    code.op(OP_ADD);
    code.pushInt(variable);
    code.op(OP_STORE_EXTERNAL);
    code.ret();
    return code;
}

int script_probe_count(const char* name)
{
    // Zero means exported but not yet counted, while -1 covers both a missing variable and one
    // that holds no integer.
    ProgramValue value;
    value.opcode = VALUE_TYPE_INT;
    value.integerValue = -1;
    if (exportFetchVariable(nullptr, name, &value) != 0) {
        return -1;
    }
    return value.opcode == VALUE_TYPE_INT ? value.integerValue : -1;
}

ScriptAsm script_probe_talker(ProbeTalk when)
{
    ScriptAsm code;
    // These declarations take indexes 1, 2 and 3 in order; the option's index is later pushed as a
    // plain number to name the procedure it runs.
    int idle = code.procedure("idle");
    int talk = code.procedure(proc_names[SCRIPT_PROC_TALK]);
    int option = code.procedure("parting");
    code.beginInit();
    code.op(OP_STOP_PROG);
    code.beginProc(0);
    code.ret();
    code.beginProc(idle);
    code.ret();

    code.beginProc(talk);
    code.pushInt(0);
    code.op(0x80BC); // self_obj
    code.pushInt(4); // neutral mood
    code.pushInt(-1); // no head
    code.pushInt(-1); // the current background
    code.op(0x80DE); // start_gdialog
    // The conversation goes on after the destruction, so the node is built and ended with its
    // object already gone.
    if (when == ProbeTalk::OnOpen) {
        code.op(0x80BC);
        code.op(0x80F4); // destroy_object
    }
    code.op(0x811C); // gsay_start
    code.pushInt(0);
    code.pushString("WELL MET");
    code.op(0x811E); // gsay_reply
    code.pushInt(0);
    code.pushString("FAREWELL");
    code.pushInt(option);
    code.pushInt(50); // neutral reaction
    code.op(0x811F); // gsay_option
    code.op(0x811D); // gsay_end
    code.op(0x80DF); // end_dialogue
    code.ret();

    code.beginProc(option);
    if (when == ProbeTalk::InOption) {
        code.op(0x80BC);
        code.op(0x80F4);
    }
    code.ret();
    return code;
}

ScriptAsm script_probe_self_destroying_start()
{
    ScriptAsm code;
    int idle = code.procedure("idle");
    code.beginInit();
    code.op(0x80BC); // self_obj
    code.op(0x80F4); // destroy_object
    code.op(OP_STOP_PROG);
    // Both entries still get bodies, though the work is done in the start code.
    code.beginProc(0);
    code.ret();
    code.beginProc(idle);
    code.ret();
    return code;
}

} // namespace drovane::test
