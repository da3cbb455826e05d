// The script interpreter beside Lua 5.4 on the same two loops: counting to N, and calling a one-argument
// procedure N times, each once over a global and once over a procedure's local (a Lua `local`). The script
// calls its procedure by its index in the program's table, so Lua's f is a local function too (an upvalue,
// not a global looked up by name on every call). Reported: loop
// iterations per second (items) and the interpreter's instructions per second.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "int/intrpret.h"
#include "support/script_asm.h"

namespace {

using namespace drovane;
using namespace drovane::test;

constexpr int N = 1000000;

// i = 0; while (i < N) i = i + 1;   with i a global, as a script compiler lays it out.
std::vector<uint8_t> countingProgram(int* perIteration)
{
    ScriptAsm a;
    a.beginInit();
    a.op(OP_SET_GLOBAL);
    a.pushInt(0);
    ScriptAsm::Label top = a.label();
    ScriptAsm::Label done = a.label();
    a.bind(top);
    a.pushLabel(done);
    a.fetchGlobal(0);
    a.pushInt(N);
    a.op(OP_LESS);
    a.op(OP_WHILE);
    a.fetchGlobal(0);
    a.pushInt(1);
    a.op(OP_ADD);
    a.storeGlobal(0);
    a.op(OP_POP);
    a.jump(top);
    a.bind(done);
    a.op(OP_EXIT_PROG);
    *perIteration = 15;
    return a.build();
}

// f(x) returns x + 1;  i = 0; while (i < N) i = f(i);
std::vector<uint8_t> callProgram(int* perIteration)
{
    ScriptAsm a;
    int f = a.procedure("f", 0, 1);
    a.beginInit();
    a.op(OP_SET_GLOBAL);
    a.pushInt(0);
    ScriptAsm::Label top = a.label();
    ScriptAsm::Label done = a.label();
    a.bind(top);
    a.pushLabel(done);
    a.fetchGlobal(0);
    a.pushInt(N);
    a.op(OP_LESS);
    a.op(OP_WHILE);
    ScriptAsm::Label back = a.beginCall();
    a.fetchGlobal(0);
    a.endCall(back, f, 1);
    a.storeGlobal(0);
    a.op(OP_POP);
    a.jump(top);
    a.bind(done);
    a.op(OP_EXIT_PROG);
    a.beginProc(f);
    a.fetchLocal(0);
    a.pushInt(1);
    a.op(OP_ADD);
    a.retValue();
    // Loop 6 + 2 (push address, d_to_a) + 2 (fetch arg) + 3 (call) + 1 prologue + 4 body + 5 epilogue + 4.
    *perIteration = 27;
    return a.build();
}

// The same loops with i a local of a procedure run(); its result lands in global 0.
void localLoop(ScriptAsm& a, int f)
{
    a.pushInt(0); // i, the procedure's first local
    ScriptAsm::Label top = a.label();
    ScriptAsm::Label done = a.label();
    a.bind(top);
    a.pushLabel(done);
    a.fetchLocal(0);
    a.pushInt(N);
    a.op(OP_LESS);
    a.op(OP_WHILE);
    if (f < 0) {
        a.fetchLocal(0);
        a.pushInt(1);
        a.op(OP_ADD);
    } else {
        ScriptAsm::Label back = a.beginCall();
        a.fetchLocal(0);
        a.endCall(back, f, 1);
    }
    a.storeLocal(0);
    a.op(OP_POP);
    a.jump(top);
    a.bind(done);
    a.fetchLocal(0);
    a.retValue();
}

std::vector<uint8_t> localProgram(bool withCall, int* perIteration)
{
    ScriptAsm a;
    int f = withCall ? a.procedure("f", 0, 1) : -1;
    int run = a.procedure("run", 0, 0);
    a.beginInit();
    a.op(OP_SET_GLOBAL);
    a.pushInt(0);
    ScriptAsm::Label back = a.beginCall();
    a.endCall(back, run, 0);
    a.storeGlobal(0);
    a.op(OP_EXIT_PROG);
    if (withCall) {
        a.beginProc(f);
        a.fetchLocal(0);
        a.pushInt(1);
        a.op(OP_ADD);
        a.retValue();
    }
    a.beginProc(run);
    localLoop(a, f);
    *perIteration = withCall ? 27 : 15;
    return a.build();
}

std::vector<uint8_t> localCountingProgram(int* perIteration)
{
    return localProgram(false, perIteration);
}

std::vector<uint8_t> localCallProgram(int* perIteration)
{
    return localProgram(true, perIteration);
}

void runInterpreter(benchmark::State& state, std::vector<uint8_t> (*make)(int*))
{
    static bool started = false;
    if (!started) {
        initInterpreter();
        started = true;
    }
    int perIteration = 0;
    std::vector<uint8_t> bytes = make(&perIteration);
    for (auto _ : state) {
        Program* program = allocateProgramFromMemory("bench.int", bytes.data(), (int)bytes.size());
        interpret(program, -1);
        if ((program->flags & PROGRAM_FLAG_ERROR) != 0 || program->stack.values[0].integerValue != N) {
            state.SkipWithError("the program did not count to N");
        }
        interpretFreeProgram(program);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)N);
    state.counters["instructions/s"]
        = benchmark::Counter((double)state.iterations() * N * perIteration, benchmark::Counter::kIsRate);
}

void runLua(benchmark::State& state, const char* source)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, source) != LUA_OK) {
        state.SkipWithError("lua setup failed");
        lua_close(L);
        return;
    }
    for (auto _ : state) {
        lua_getglobal(L, "run");
        lua_pushinteger(L, N);
        lua_call(L, 1, 1);
        if (lua_tointeger(L, -1) != N) {
            state.SkipWithError("lua did not count to N");
        }
        lua_pop(L, 1);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)N);
    lua_close(L);
}

void BM_InterpCountingLoop(benchmark::State& state)
{
    runInterpreter(state, countingProgram);
}

void BM_LuaCountingLoop(benchmark::State& state)
{
    // A global, as the script's i is.
    runLua(state, "function run(n) i = 0 while i < n do i = i + 1 end return i end");
}

void BM_InterpCallLoop(benchmark::State& state)
{
    runInterpreter(state, callProgram);
}

void BM_LuaCallLoop(benchmark::State& state)
{
    runLua(state, "local function f(x) return x + 1 end\n"
                  "function run(n) i = 0 while i < n do i = f(i) end return i end");
}

void BM_InterpLocalCountingLoop(benchmark::State& state)
{
    runInterpreter(state, localCountingProgram);
}

void BM_LuaLocalCountingLoop(benchmark::State& state)
{
    runLua(state, "function run(n) local i = 0 while i < n do i = i + 1 end return i end");
}

void BM_InterpLocalCallLoop(benchmark::State& state)
{
    runInterpreter(state, localCallProgram);
}

void BM_LuaLocalCallLoop(benchmark::State& state)
{
    runLua(state, "local function f(x) return x + 1 end\n"
                  "function run(n) local i = 0 while i < n do i = f(i) end return i end");
}

} // namespace

BENCHMARK(BM_InterpCountingLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaCountingLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpCallLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaCallLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpLocalCountingLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaLocalCountingLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterpLocalCallLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaLocalCallLoop)->Unit(benchmark::kMillisecond);
