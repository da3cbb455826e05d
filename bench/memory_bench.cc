// Guarded allocation against the C library's, for block sizes from 16 bytes to 4 KB. Each side must
// hand out a writable block first (and the guarded one must leave its statistics as they were).
// The game always runs its audio thread beside the main thread, so this process starts a thread
// too: the C library then takes its multi-threaded paths, as it does in the game.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "plib/vxw/memory.h"

using namespace drovane;

namespace {

const bool threaded = [] {
    std::thread([] {}).join();
    return true;
}();

bool block_serves(void* (*alloc)(size_t), void (*release)(void*), size_t size)
{
    void* p = alloc(size);
    if (p == nullptr) {
        return false;
    }
    std::memset(p, 0x5A, size);
    const bool kept = static_cast<unsigned char*>(p)[size - 1] == 0x5A;
    release(p);
    return kept;
}

} // namespace

static void BM_GuardedMallocFree(benchmark::State& state)
{
    size_t size = static_cast<size_t>(state.range(0));
    const MemStats before = mem_get_stats();
    if (!block_serves(mem_malloc, mem_free, size) || mem_get_stats().num_blocks != before.num_blocks
        || mem_get_stats().mem_allocated != before.mem_allocated) {
        state.SkipWithError("no usable block");
        return;
    }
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
    if (!block_serves(std::malloc, std::free, size)) {
        state.SkipWithError("no usable block");
        return;
    }
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_HostMallocFree)->RangeMultiplier(4)->Range(16, 4096);
