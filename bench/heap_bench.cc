// A handle heap allocate, lock, unlock and free cycle beside malloc and free of the same sizes,
// each writing and reading the block it gets.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "game/world/heap.h"

using namespace drovane;

namespace {

const int kSizes[8] = { 16, 64, 100, 256, 500, 1024, 40, 2000 };

// One cycle through the heap: the sum of what was read back.
unsigned heap_cycle(Heap* heap, int i)
{
    int handle;
    int size = kSizes[i & 7];
    if (!heap_allocate(heap, &handle, size, 1))
        std::abort();
    unsigned char* data;
    heap_lock(heap, handle, &data);
    std::memset(data, i & 0xFF, size);
    unsigned sum = data[0] + data[size - 1];
    heap_unlock(heap, handle);
    heap_deallocate(heap, &handle);
    return sum;
}

unsigned malloc_cycle(int i)
{
    int size = kSizes[i & 7];
    unsigned char* data = static_cast<unsigned char*>(std::malloc(size));
    std::memset(data, i & 0xFF, size);
    benchmark::DoNotOptimize(data);
    unsigned sum = data[0] + data[size - 1];
    std::free(data);
    return sum;
}

void BM_HeapCycle(benchmark::State& state)
{
    Heap heap;
    heap_init(&heap, 1 << 20);
    // A few long-lived blocks so the free list is not trivially one block.
    int keep[32];
    for (int& h : keep)
        heap_allocate(&heap, &h, 300, 1);
    for (int i = 0; i < 64; i++) {
        if (heap_cycle(&heap, i) != malloc_cycle(i)) {
            state.SkipWithError("the heap and malloc disagree");
            heap_exit(&heap);
            return;
        }
    }
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(heap_cycle(&heap, i++));
    heap_exit(&heap);
}
BENCHMARK(BM_HeapCycle);

void BM_MallocCycle(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(malloc_cycle(i++));
}
BENCHMARK(BM_MallocCycle);

} // namespace
