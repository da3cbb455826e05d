// One input pass with ten background processes and nothing queued, beside the bare minimum of that
// work: draining an empty event source and calling ten callbacks.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "plib/vxw/dxinput.h"
#include "plib/vxw/input.h"
#include "support/win_fixture.h"

namespace {

int counter = 0;
void tick_process() { benchmark::DoNotOptimize(++counter); }

void BM_GetInputTenProcesses(benchmark::State& state)
{
    drovane::test::WinSystem system;
    if (system.init_result() != 0) {
        state.SkipWithError("window system did not start");
        return;
    }
    for (int i = 0; i < 10; i++) {
        drovane::add_bk_process(tick_process);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(drovane::get_input());
    }
}
BENCHMARK(BM_GetInputTenProcesses);

void BM_ReferencePollAndTenCalls(benchmark::State& state)
{
    drovane::test::InputDriver driver;
    const drovane::InputPlatform* platform = drovane::dxinput_platform();
    void (*callbacks[10])();
    for (auto& callback : callbacks) {
        callback = tick_process;
    }
    for (auto _ : state) {
        SDL_Event event;
        while (platform->poll_event(&event)) {
            benchmark::DoNotOptimize(event);
        }
        for (auto callback : callbacks) {
            callback();
        }
    }
}
BENCHMARK(BM_ReferencePollAndTenCalls);

} // namespace
