// Guarded allocation against the C library's, for block sizes from 16 bytes to 4 KB.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "plib/vxw/memory.h"

using namespace drovane;

static void BM_GuardedMallocFree(benchmark::State& state)
{
    size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = mem_malloc(size);
        benchmark::DoNotOptimize(p);
        mem_free(p);
    }
}
BENCHMARK(BM_GuardedMallocFree)->RangeMultiplier(4)->Range(16, 4096);

static void BM_HostMallocFree(benchmark::State& state)
{
    size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_HostMallocFree)->RangeMultiplier(4)->Range(16, 4096);
