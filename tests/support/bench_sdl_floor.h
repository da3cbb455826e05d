// The floor under start-up for the benchmarks that time it: SDL's video started with a window, renderer and
// streaming texture of the screen's size, one frame presented, and all of it closed again outside the time.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace drovane::test {

inline double bench_process_cpu_ms()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// Register with UseManualTime(); the CPU time of each pass is the counter "cpu_ms".
inline void BM_SDL_OpenWindowAndPresent(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    double cpu_total = 0;
    for (auto _ : state) {
        auto wall = std::chrono::steady_clock::now();
        double cpu = bench_process_cpu_ms();
        bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_Window* window = ok ? SDL_CreateWindow("bench", 0, 0, 640, 480, 0) : nullptr;
        SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
        SDL_Texture* texture = renderer != nullptr
            ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 480)
            : nullptr;
        if (texture != nullptr) {
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
        cpu_total += bench_process_cpu_ms() - cpu;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (texture == nullptr) {
            state.SkipWithError("no SDL window");
            break;
        }
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu_total / static_cast<double>(state.iterations()));
}

} // namespace drovane::test
