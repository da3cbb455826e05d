// Keyed cache: items loaded on demand by integer key into a size-limited handle heap, handed out under
// lock counts, the least used unlocked ones evicted when room is needed.
#pragma once

#include "game/world/heap.h"

namespace drovane {

using CacheSizeProc = int (*)(int key, int* size);
using CacheReadProc = int (*)(int key, int* size, unsigned char* buffer);
using CacheFreeProc = void (*)(void* data);

enum : int {
    CACHE_ENTRY_MARKED_FOR_EVICTION = 0x01,
};

enum : unsigned {
    CACHE_LIST_REQUEST_TYPE_ALL_ITEMS = 0,
    CACHE_LIST_REQUEST_TYPE_LOCKED_ITEMS = 1,
    CACHE_LIST_REQUEST_TYPE_UNLOCKED_ITEMS = 2,
};

struct CacheEntry {
    int key;
    int size;
    unsigned char* data;
    int referenceCount; // outstanding locks
    unsigned int hits;
    int flags;
    unsigned int mru;
    int heapHandleIndex;
};

struct Cache {
    int size;    // used bytes
    int maxSize;
    int entriesLength;
    int entriesCapacity;
    unsigned int hits; // access counter
    CacheEntry** entries;
    CacheSizeProc sizeProc;
    CacheReadProc readProc;
    CacheFreeProc freeProc;
    Heap heap;
    // A hash index from key to entry beside the sorted array, so a hit needs no search: open addressing
    // over a power-of-two table, rebuilt from the array after entries leave (stale until then).
    CacheEntry** index;
    int indexCapacity;
    int indexStale;
};

int cache_init(Cache* cache, CacheSizeProc size_proc, CacheReadProc read_proc, CacheFreeProc free_proc, int max_size);
int cache_exit(Cache* cache);
int cache_query(Cache* cache, int key);
int cache_lock(Cache* cache, int key, void** data, CacheEntry** entry);
int cache_unlock(Cache* cache, CacheEntry* entry);
int cache_discard(Cache* cache, int key);
int cache_flush(Cache* cache);
int cache_size(Cache* cache, int* size);
int cache_stats(Cache* cache, char* buffer, unsigned long size);
int cache_create_list(Cache* cache, unsigned type, int** list, int* count);
int cache_destroy_list(int** list);

// Test seam: what the cache runs after every fourth new entry (null restores soundUpdate); the count restarts.
using CacheStepFunc = void (*)();
void cache_set_step_func(CacheStepFunc func);

} // namespace drovane
