// Handle heap: one region of back-to-back blocks reached through integer handles. Unlocked blocks may be
// moved to make room; requests the region cannot satisfy may come from general memory as system blocks.
#pragma once

#include <cstdint>

namespace drovane {

struct HeapBlockHeader {
    int32_t guard;
    int32_t size;
    int32_t state;
    int32_t handle_index;
};

constexpr int32_t HEAP_GUARD_BEGIN = static_cast<int32_t>(0xDEADC0DE);
constexpr int32_t HEAP_GUARD_END = static_cast<int32_t>(0xACDCACDC);
// Header in front of the data plus the end guard behind it.
constexpr int HEAP_BLOCK_OVERHEAD = 20;

enum : int32_t {
    HEAP_BLOCK_FREE = 0,
    HEAP_BLOCK_MOVEABLE = 1,
    HEAP_BLOCK_LOCKED = 2,
    HEAP_BLOCK_SYSTEM = 4,
    HEAP_BLOCK_SYSTEM_LOCKED = 6,
};

struct HeapHandle {
    int32_t state; // -1 for an empty slot
    HeapBlockHeader* data;
};

struct Heap {
    int32_t size;
    int32_t freeBlocks;
    int32_t moveableBlocks;
    int32_t lockedBlocks;
    int32_t systemBlocks;
    int32_t handleCount;
    int32_t freeSize;
    int32_t moveableSize;
    int32_t lockedSize;
    int32_t systemSize;
    HeapHandle* handles;
    unsigned char* data;
};

// All return 1 for success and 0 for failure; diagnostics go to debug_printf.
int heap_init(Heap* heap, int size);
int heap_exit(Heap* heap);
int heap_allocate(Heap* heap, int* handle, int size, int no_system);
int heap_deallocate(Heap* heap, int* handle);
int heap_lock(Heap* heap, int handle, unsigned char** data);
int heap_unlock(Heap* heap, int handle);
int heap_validate(Heap* heap);
int heap_stats(Heap* heap, char* buffer, unsigned long size);

// The number of live heaps.
int heap_live_count();

} // namespace drovane
