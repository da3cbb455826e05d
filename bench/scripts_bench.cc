// Game scripts: finding a script by identifier in the per-type lists (a linear walk of 16-record extents) beside
// a hash map over the same records; and running an object's procedure through exec_script_proc beside the
// interpreter's own procedure call on the same program.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "game/base/config.h"
#include "game/scripts/scripts.h"
#include "game/shell/gconfig.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "int/intrpret.h"
#include "support/interp_env.h"
#include "support/object_world.h"
#include "support/proto_double.h"
#include "support/script_asm.h"
#include "support/script_writer.h"

namespace {

using namespace drovane;
using namespace drovane::test;

// Each benchmark is registered with arguments 0 and 1, which pick the path to time: scr_ptr or the
// hash map in the first, exec_script_proc or executeProcedure in the second. Both create their
// scripts with scr_new and check that the two paths agree before timing. The second also assembles
// a small program and opens the object world, the interpreter environment and the script system,
// in that order, before a script runs.
constexpr int SCRIPTS = 500;

void BM_ScrPtrLists(benchmark::State& state)
{
    std::vector<int> sids;
    for (int i = 0; i < SCRIPTS; i++) {
        int sid;
        // Even positions become item scripts and odd ones critter scripts, so 250 go to each type
        // and the timed lookups alternate between the two.
        scr_new(&sid, i % 2 == 0 ? SCRIPT_TYPE_ITEM : SCRIPT_TYPE_CRITTER);
        sids.push_back(sid);
    }
    std::unordered_map<int, Script*> reference;
    for (int sid : sids) {
        Script* script;
        scr_ptr(sid, &script);
        reference[sid] = script;
    }
    // Both sides find the same records.
    for (int sid : sids) {
        Script* script;
        if (scr_ptr(sid, &script) != 0 || script != reference[sid]) {
            state.SkipWithError("lookups disagree");
            return;
        }
    }
    bool hash = state.range(0) == 1;
    size_t i = 0;
    for (auto _ : state) {
        int sid = sids[i++ % sids.size()];
        Script* script;
        if (hash) {
            script = reference.find(sid)->second;
        } else {
            scr_ptr(sid, &script);
        }
        benchmark::DoNotOptimize(script);
    }
    state.SetLabel(hash ? "hash map" : "script lists");
    // Further runs share this process, so leftover scripts would lengthen the lists they walk.
    scr_remove_all_force();
}
BENCHMARK(BM_ScrPtrLists)->Arg(0)->Arg(1);

void BM_ObjectProcedure(benchmark::State& state)
{
    ObjectWorld world;
    if (!world.open()) {
        state.SkipWithError("world");
        return;
    }
    interp_env_start();
    ScriptAsm a;
    a.procedure("start");
    int use = a.procedure("use_p_proc");
    a.beginInit();
    a.op(OP_STOP_PROG);
    a.beginProc(1);
    a.ret();
    a.beginProc(use);
    a.pushInt(6);
    // Logs the 6 just pushed, which lets the check before timing see that a call really ran the
    // body.
    a.op(O_TEST_LOG);
    a.ret();
    world.master.patch("scripts/scripts.lst", script_list_text({script_list_line("player"), script_list_line("bench")}));
    world.master.patch("scripts/bench.int", a.build());
    world.master.patch("text/english/game/script.msg", "{1}{}{script}\n");
    config_set_string(&game_config, "system", "language", "english");
    protos().add(0x1000000, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0));
    obj_dude->sid = -1;
    if (scr_game_init() != 0) {
        state.SkipWithError("scr_game_init");
        return;
    }
    // The object's script among 500 others, so the engine's lookup walks a realistic list.
    for (int i = 0; i < SCRIPTS - 1; i++) {
        int other;
        scr_new(&other, SCRIPT_TYPE_ITEM);
    }
    int sid;
    scr_new(&sid, SCRIPT_TYPE_ITEM);
    Script* script;
    scr_ptr(sid, &script);
    // Counted from zero, 1 is the "bench" line of the scripts.lst patched in above; 0 is "player".
    script->index = 1;
    exec_script_proc(sid, SCRIPT_PROC_USE); // loads and starts the program
    scr_ptr(sid, &script);
    // Read only after the first run, which loads the program. executeProcedure then takes the
    // program and index directly, with no lookup by sid.
    Program* program = script->program;
    int procIndex = script->procs[SCRIPT_PROC_USE];

    // Both sides run the same procedure once.
    interp_values().clear();
    exec_script_proc(sid, SCRIPT_PROC_USE);
    executeProcedure(program, procIndex);
    // The log was emptied just before the two calls, so it must hold one 6 from each.
    if (interp_values().size() != 2 || interp_values()[0].value.integerValue != 6
        || interp_values()[1].value.integerValue != 6) {
        state.SkipWithError("the two calls disagree");
        return;
    }
    bool engine = state.range(0) == 0;
    size_t n = 0;
    for (auto _ : state) {
        if (engine) {
            exec_script_proc(sid, SCRIPT_PROC_USE);
        } else {
            executeProcedure(program, procIndex);
        }
        // Each timed call logs another 6; emptying the log once in 1024 calls bounds its size and
        // spreads the cost thinly.
        if (++n % 1024 == 0) {
            interp_values().clear();
        }
    }
    state.SetLabel(engine ? "exec_script_proc" : "executeProcedure");
    scr_game_exit();
    scr_remove_all_force();
    interp_env_stop();
    world.close();
}
BENCHMARK(BM_ObjectProcedure)->Arg(0)->Arg(1);

} // namespace
