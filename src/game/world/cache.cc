// Keyed cache over a handle heap: sorted entry array, lock counts, and eviction of the least used
// unlocked entries (fewest hits, then oldest) with a fifth of the used size freed on top.
#include "game/world/cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "int/sound.h"
#include "plib/vxw/memory.h"

namespace drovane {

namespace {

constexpr int CACHE_ENTRIES_INITIAL_CAPACITY = 100;
constexpr int CACHE_ENTRIES_GROW_BY = 50;
// Bounds the retries in cache_load, each of which asks for more room than the last.
constexpr int CACHE_ALLOCATION_ATTEMPTS = 10;

// New entries over all caches since the sound mixer was last given a step.
int cache_new_entries = 0;
// While null, cache_load calls soundUpdate instead.
CacheStepFunc cache_step_func = nullptr;

// Binary search by key: true with the entry's index, false with the index where it belongs.
bool cache_find(Cache* cache, int key, int* index)
{
    int low = 0;
    int high = cache->entriesLength - 1;
    while (low <= high) {
        int mid = low + (high - low) / 2;
        int other = cache->entries[mid]->key;
        if (other == key) {
            *index = mid;
            return true;
        }
        if (other < key)
            low = mid + 1;
        else
            high = mid - 1;
    }
    *index = low;
    return false;
}

// Multiplicative hash reduced by a mask, so capacity must be a power of two. The cast makes the
// product wrap in a defined way for large or negative keys. Key 1 in a table of 64 lands in slot
// 51.
unsigned cache_index_slot(int key, int capacity)
{
    return (static_cast<unsigned>(key) * 0x9E3779B1u >> 7) & static_cast<unsigned>(capacity - 1);
}

// Linear probing that wraps at the end of the table. The loop ends only at an empty slot, so the
// table must not be full; the half-full limit ensures that. Duplicates are not looked for, as keys
// in the array are unique.
void cache_index_put(Cache* cache, CacheEntry* entry)
{
    unsigned slot = cache_index_slot(entry->key, cache->indexCapacity);
    while (cache->index[slot] != nullptr)
        slot = (slot + 1) & static_cast<unsigned>(cache->indexCapacity - 1);
    cache->index[slot] = entry;
}

// Builds the index from the array for at least `count` entries; false (the index left stale) when
// the table cannot be allocated.
bool cache_index_build(Cache* cache, int count)
{
    // The smallest power of two from 64 up that holds twice the count: 32 entries give 64, 33 give
    // 128. A rebuild after many evictions can therefore also pick a smaller table.
    int capacity = 64;
    while (capacity < 2 * count)
        capacity *= 2;
    if (capacity != cache->indexCapacity) {
        CacheEntry** table = static_cast<CacheEntry**>(mem_malloc(sizeof(CacheEntry*) * capacity));
        if (table == nullptr) {
            // The old table is kept but must not be consulted, as it may point to freed entries.
            cache->indexStale = 1;
            return false;
        }
        mem_free(cache->index);
        cache->index = table;
        cache->indexCapacity = capacity;
    }
    std::memset(cache->index, 0, sizeof(CacheEntry*) * cache->indexCapacity);
    for (int i = 0; i < cache->entriesLength; i++)
        cache_index_put(cache, cache->entries[i]);
    cache->indexStale = 0;
    return true;
}

// The entry with the key through the index; null when absent or the index cannot be had.
CacheEntry* cache_index_find(Cache* cache, int key, bool* known)
{
    *known = false;
    // With `known` false, null says nothing about the key, and the caller has to fall back on the
    // binary search.
    if (cache->entries == nullptr)
        return nullptr;
    if ((cache->indexStale || cache->index == nullptr) && !cache_index_build(cache, cache->entriesLength))
        return nullptr;
    *known = true;
    unsigned slot = cache_index_slot(key, cache->indexCapacity);
    // An empty slot ends the probe chain. That holds because entries are not taken out of the
    // table one by one: removal marks the whole index stale.
    for (CacheEntry* entry = cache->index[slot]; entry != nullptr; entry = cache->index[slot]) {
        if (entry->key == key)
            return entry;
        slot = (slot + 1) & static_cast<unsigned>(cache->indexCapacity - 1);
    }
    return nullptr;
}

// A new entry in the array goes into the index too, which grows to stay at most half full.
void cache_index_add(Cache* cache, CacheEntry* entry)
{
    // A stale index is left alone; the next lookup rebuilds it from the array, which already holds
    // this entry.
    if (cache->indexStale || cache->index == nullptr)
        return;
    // Expects entriesLength to count the new entry already. The 33rd entry outgrows a table of 64,
    // and the rebuild inserts it along with the others, so no separate put follows. If the rebuild
    // fails, the index is stale.
    if (2 * cache->entriesLength > cache->indexCapacity) {
        cache_index_build(cache, cache->entriesLength);
        return;
    }
    cache_index_put(cache, entry);
}

// Frees the block, if there is one (-1 means none), and the record. The array, the index and the
// size total are the caller's to adjust.
void cache_free_entry(Cache* cache, CacheEntry* entry)
{
    if (entry->heapHandleIndex != -1)
        heap_deallocate(&cache->heap, &entry->heapHandleIndex);
    mem_free(entry);
}

// Drops the marked entries that nobody holds and closes the gaps in place, which keeps the array
// sorted by key. Survivors lose their mark, so a decision made for one purge cannot carry over to
// a later one.
void cache_purge(Cache* cache)
{
    int kept = 0;
    for (int i = 0; i < cache->entriesLength; i++) {
        CacheEntry* entry = cache->entries[i];
        if ((entry->flags & CACHE_ENTRY_MARKED_FOR_EVICTION) != 0 && entry->referenceCount == 0) {
            cache->size -= entry->size;
            cache_free_entry(cache, entry);
            continue;
        }
        entry->flags &= ~CACHE_ENTRY_MARKED_FOR_EVICTION;
        cache->entries[kept++] = entry;
    }
    // The index still points to the freed records, so it may not be used before a rebuild.
    if (kept != cache->entriesLength)
        cache->indexStale = 1;
    cache->entriesLength = kept;
}

void cache_mark_unlocked(Cache* cache)
{
    for (int i = 0; i < cache->entriesLength; i++) {
        if (cache->entries[i]->referenceCount == 0)
            cache->entries[i]->flags |= CACHE_ENTRY_MARKED_FOR_EVICTION;
    }
}

// Returns unused array slots but keeps 50 spare: 20 entries in 100 slots leave 70. When the
// reallocation fails, the larger array simply stays in use.
void cache_shrink(Cache* cache)
{
    int wanted = cache->entriesLength + CACHE_ENTRIES_GROW_BY;
    if (wanted >= cache->entriesCapacity)
        return;
    CacheEntry** shrunk = static_cast<CacheEntry**>(mem_realloc(cache->entries, sizeof(CacheEntry*) * wanted));
    if (shrunk == nullptr)
        return;
    cache->entries = shrunk;
    cache->entriesCapacity = wanted;
}

// Eviction order: unlocked before locked, then fewer hits, then the lower stamp, meaning the
// longest unused.
int cache_compare_make_room(const void* a, const void* b)
{
    const CacheEntry* x = *static_cast<CacheEntry* const*>(a);
    const CacheEntry* y = *static_cast<CacheEntry* const*>(b);
    bool x_locked = x->referenceCount != 0;
    bool y_locked = y->referenceCount != 0;
    if (x_locked != y_locked)
        return x_locked ? 1 : -1;
    if (x->hits != y->hits)
        return x->hits < y->hits ? -1 : 1;
    if (x->mru != y->mru)
        return x->mru < y->mru ? -1 : 1;
    return 0;
}

int cache_compare_reset_counter(const void* a, const void* b)
{
    const CacheEntry* x = *static_cast<CacheEntry* const*>(a);
    const CacheEntry* y = *static_cast<CacheEntry* const*>(b);
    // Compared rather than subtracted, because a difference of unsigned stamps would not fit an
    // int.
    return x->mru < y->mru ? -1 : (x->mru > y->mru ? 1 : 0);
}

// Marks entries in eviction order until the target is covered, then purges them. If the target
// cannot be reached, everything unlocked goes. The result tells whether `size` itself now fits,
// without the extra fifth.
bool cache_make_room(Cache* cache, int size)
{
    CacheEntry** sorted = nullptr;
    if (cache->entriesLength > 0)
        sorted = static_cast<CacheEntry**>(mem_malloc(sizeof(CacheEntry*) * cache->entriesLength));
    if (sorted != nullptr) {
        std::memcpy(sorted, cache->entries, sizeof(CacheEntry*) * cache->entriesLength);
        qsort(sorted, cache->entriesLength, sizeof(CacheEntry*), cache_compare_make_room);

        // A request for 100 with 1000 in use aims at 300, so that the following loads need not
        // evict again at once.
        long long target = static_cast<long long>(size) + static_cast<int>(0.2 * cache->size);
        long long sum = 0;
        int walked = 0;
        bool reached = false;
        for (; walked < cache->entriesLength; walked++) {
            CacheEntry* entry = sorted[walked];
            if (entry->referenceCount != 0)
                continue;
            // One entry that covers the whole target goes alone, and the smaller ones passed
            // before it are spared; walked = -1 signals that no others are to be marked. With a
            // target of 300 and sizes 50, 120, 300, only the last is evicted, while 50, 120, 200
            // all go.
            if (entry->size >= target) {
                entry->flags |= CACHE_ENTRY_MARKED_FOR_EVICTION;
                reached = true;
                walked = -1;
                break;
            }
            sum += entry->size;
            if (sum >= target) {
                reached = true;
                // Moves past the current entry, so that `walked` is an exclusive end for the
                // marking loop.
                walked++;
                break;
            }
        }
        if (walked != -1) {
            int end = reached ? walked : cache->entriesLength;
            for (int i = 0; i < end; i++) {
                if (sorted[i]->referenceCount == 0)
                    sorted[i]->flags |= CACHE_ENTRY_MARKED_FOR_EVICTION;
            }
        }
        mem_free(sorted);
    }
    cache_purge(cache);
    return cache->maxSize - cache->size >= size;
}

// Renumbers the stamps from 0 in their old order and restarts the counter at the entry count, so
// later stamps are again higher than existing ones. Without this, a wrapped counter would make the
// newest entries look oldest.
void cache_reset_counter(Cache* cache)
{
    // One element more than needed keeps the request from being zero bytes.
    CacheEntry** sorted = static_cast<CacheEntry**>(mem_malloc(sizeof(CacheEntry*) * (cache->entriesLength + 1)));
    if (sorted == nullptr)
        return;
    std::memcpy(sorted, cache->entries, sizeof(CacheEntry*) * cache->entriesLength);
    qsort(sorted, cache->entriesLength, sizeof(CacheEntry*), cache_compare_reset_counter);
    for (int i = 0; i < cache->entriesLength; i++)
        sorted[i]->mru = static_cast<unsigned int>(i);
    cache->hits = static_cast<unsigned int>(cache->entriesLength);
    mem_free(sorted);
}

// Locks the entry's block and stamps it; false when the heap refuses the lock.
bool cache_lock_entry(Cache* cache, CacheEntry* entry)
{
    // The heap block is locked just on the step from 0 to 1 references, which also fetches the
    // data pointer. Further locks only count, and cache_unlock mirrors this by releasing the block
    // at 0.
    if (entry->referenceCount == 0 && !heap_lock(&cache->heap, entry->heapHandleIndex, &entry->data))
        return false;
    entry->referenceCount++;
    cache->hits++;
    entry->mru = cache->hits;
    if (cache->hits == 0xFFFFFFFFu)
        cache_reset_counter(cache);
    return true;
}

// Loads a missing item into a new entry; null on any failure, with nothing left behind.
CacheEntry* cache_load(Cache* cache, int key, int index)
{
    // A cache that was never set up (art not started) has nothing to load from.
    if (cache->sizeProc == nullptr || cache->readProc == nullptr)
        return nullptr;
    CacheEntry* entry = static_cast<CacheEntry*>(mem_malloc(sizeof(CacheEntry)));
    if (entry == nullptr)
        return nullptr;
    std::memset(entry, 0, sizeof(*entry));
    entry->heapHandleIndex = -1;

    int size = 0;
    // An item larger than the whole cache is refused before anything is evicted for it. Comparing
    // against the remaining space avoids a sum that could overflow.
    if (cache->sizeProc(key, &size) != 0 || size < 0 || size > cache->maxSize
        || (size > cache->maxSize - cache->size && !cache_make_room(cache, size))) {
        mem_free(entry);
        return nullptr;
    }

    bool allocated = false;
    int target = size;
    // The heap can refuse a block even when the accounted sizes leave room. Each failure raises
    // the target by a quarter of the size, so for 400 it goes to 500, then 600, evicting more each
    // time. The block itself is still requested at its true size.
    for (int attempt = 0; attempt < CACHE_ALLOCATION_ATTEMPTS; attempt++) {
        if (heap_allocate(&cache->heap, &entry->heapHandleIndex, size, 1)) {
            allocated = true;
            break;
        }
        target += static_cast<int>(size * 0.25);
        if (target > cache->maxSize)
            break;
        if (target > cache->maxSize - cache->size && !cache_make_room(cache, target))
            break;
    }
    if (!allocated) {
        // Last resort: everything unlocked goes, then the allocation is tried with both values of
        // the final argument. The new entry is not in the array yet, so the flush cannot free it.
        cache_flush(cache);
        allocated = heap_allocate(&cache->heap, &entry->heapHandleIndex, size, 1)
            || heap_allocate(&cache->heap, &entry->heapHandleIndex, size, 0);
        if (!allocated) {
            entry->heapHandleIndex = -1;
            mem_free(entry);
            return nullptr;
        }
    }

    unsigned char* data = nullptr;
    // Passed in as the capacity and returned as the size in use, which may be smaller.
    int loaded = size;
    bool read = false;
    if (heap_lock(&cache->heap, entry->heapHandleIndex, &data)) {
        // A reader that claims more than the block holds has written past it or lies; either way no entry.
        read = cache->readProc(key, &loaded, data) == 0 && loaded >= 0 && loaded <= size;
        // The block is unlocked again because the entry still has no references; cache_lock_entry
        // takes the lock that the caller will hold.
        heap_unlock(&cache->heap, entry->heapHandleIndex);
    }
    if (!read) {
        cache_free_entry(cache, entry);
        return nullptr;
    }
    entry->key = key;
    entry->size = loaded;

    // Evictions above may have moved the place where the key belongs.
    bool in_place = index <= cache->entriesLength && (index == 0 || cache->entries[index - 1]->key < key)
        && (index == cache->entriesLength || cache->entries[index]->key > key);
    // The old position is reused if both neighbours still fit, otherwise it is searched again.
    // Finding the key present by now means the new copy is dropped, as two entries with one key
    // would break the lookup.
    if (!in_place && cache_find(cache, key, &index)) {
        cache_free_entry(cache, entry);
        return nullptr;
    }
    // Grows while one slot is still free: with 100 slots, inserting after 99 entries extends the
    // array to 150.
    if (cache->entriesLength >= cache->entriesCapacity - 1) {
        CacheEntry** grown = static_cast<CacheEntry**>(
            mem_realloc(cache->entries, sizeof(CacheEntry*) * (cache->entriesCapacity + CACHE_ENTRIES_GROW_BY)));
        if (grown == nullptr) {
            cache_free_entry(cache, entry);
            return nullptr;
        }
        cache->entries = grown;
        cache->entriesCapacity += CACHE_ENTRIES_GROW_BY;
    }
    // The tail moves up one place to keep the array in key order; the ranges overlap, hence
    // memmove.
    std::memmove(&cache->entries[index + 1], &cache->entries[index], sizeof(CacheEntry*) * (cache->entriesLength - index));
    cache->entries[index] = entry;
    cache->entriesLength++;
    // The total counts the loaded size, the same amount that purge and discard subtract later.
    cache->size += entry->size;
    cache_index_add(cache, entry);

    cache_new_entries++;
    if (cache_new_entries >= 4) {
        // Reset before the call, so entries loaded by the step itself start a new count.
        cache_new_entries = 0;
        if (cache_step_func != nullptr)
            cache_step_func();
        else
            soundUpdate();
    }
    return entry;
}

} // namespace

// Passing null returns the stepping to soundUpdate.
void cache_set_step_func(CacheStepFunc func)
{
    cache_step_func = func;
    // Entries counted for the step before count towards nothing now.
    cache_new_entries = 0;
}

// Clears the structure without releasing anything, so a cache in use must go through cache_exit
// first. max_size bounds both the heap and the accounted sizes. Returns 1, or 0 with nothing left
// allocated.
int cache_init(Cache* cache, CacheSizeProc size_proc, CacheReadProc read_proc, CacheFreeProc free_proc, int max_size)
{
    if (cache == nullptr)
        return 0;
    std::memset(cache, 0, sizeof(*cache));
    if (!heap_init(&cache->heap, max_size))
        return 0;
    cache->entries = static_cast<CacheEntry**>(mem_malloc(sizeof(CacheEntry*) * CACHE_ENTRIES_INITIAL_CAPACITY));
    if (cache->entries == nullptr) {
        heap_exit(&cache->heap);
        return 0;
    }
    std::memset(cache->entries, 0, sizeof(CacheEntry*) * CACHE_ENTRIES_INITIAL_CAPACITY);
    cache->maxSize = max_size;
    cache->entriesCapacity = CACHE_ENTRIES_INITIAL_CAPACITY;
    cache->sizeProc = size_proc;
    cache->readProc = read_proc;
    cache->freeProc = free_proc;
    // The hash index is built by the first lookup that needs it.
    cache->indexStale = 1;
    return 1;
}

// Ends outstanding locks by force, so pointers and handles obtained earlier are dead afterwards.
// The cleared structure makes a later cache_lock fail, because its callbacks are null.
int cache_exit(Cache* cache)
{
    if (cache == nullptr)
        return 0;
    for (int i = 0; i < cache->entriesLength; i++) {
        CacheEntry* entry = cache->entries[i];
        if (entry->referenceCount != 0) {
            entry->referenceCount = 0;
            // One unlock is enough for any reference count, since the heap block was locked once,
            // at the first reference.
            heap_unlock(&cache->heap, entry->heapHandleIndex);
        }
    }
    cache_mark_unlocked(cache);
    cache_purge(cache);
    heap_exit(&cache->heap);
    mem_free(cache->entries);
    mem_free(cache->index);
    std::memset(cache, 0, sizeof(*cache));
    return 1;
}

// A pure presence test: it loads nothing, counts no hit and leaves the stamps alone.
int cache_query(Cache* cache, int key)
{
    int index;
    if (cache == nullptr || cache->entries == nullptr)
        return 0;
    return cache_find(cache, key, &index) ? 1 : 0;
}

// Looks the key up through the index, loads it on a miss, then locks it. On success each call adds
// a reference that needs its own cache_unlock; on failure *entry_out is null. A freshly loaded
// entry starts with no hits, as only finding it again counts as one.
int cache_lock(Cache* cache, int key, void** data, CacheEntry** entry_out)
{
    if (cache == nullptr || data == nullptr || entry_out == nullptr)
        return 0;
    *entry_out = nullptr;

    int index = 0;
    bool known;
    CacheEntry* entry = cache_index_find(cache, key, &known);
    // Without a usable index the sorted array answers instead, and on a miss this search also
    // yields the insertion position.
    if (entry == nullptr && !known && cache_find(cache, key, &index))
        entry = cache->entries[index];
    if (entry != nullptr) {
        entry->hits++;
    } else {
        // The index can prove a key absent but not say where it belongs, so the position has to be
        // searched for here.
        if (known)
            cache_find(cache, key, &index);
        entry = cache_load(cache, key, index);
        if (entry == nullptr)
            return 0;
    }
    if (!cache_lock_entry(cache, entry))
        return 0;
    *data = entry->data;
    *entry_out = entry;
    return 1;
}

// Drops one reference and returns 0 for an entry that has none. At zero the heap lock ends and the
// entry becomes open to eviction, but it stays cached.
int cache_unlock(Cache* cache, CacheEntry* entry)
{
    if (cache == nullptr || entry == nullptr || entry->referenceCount == 0)
        return 0;
    entry->referenceCount--;
    if (entry->referenceCount == 0)
        heap_unlock(&cache->heap, entry->heapHandleIndex);
    return 1;
}

// Removes a single entry at once, whatever its hits. Returns 0 when the key is absent or the entry
// is locked.
int cache_discard(Cache* cache, int key)
{
    if (cache == nullptr || cache->entriesLength == 0)
        return 0;
    int index;
    if (!cache_find(cache, key, &index))
        return 0;
    CacheEntry* entry = cache->entries[index];
    if (entry->referenceCount != 0)
        return 0;
    cache->size -= entry->size;
    cache_free_entry(cache, entry);
    std::memmove(&cache->entries[index], &cache->entries[index + 1], sizeof(CacheEntry*) * (cache->entriesLength - index - 1));
    cache->entriesLength--;
    cache->indexStale = 1;
    return 1;
}

// Evicts every unlocked entry and trims the array. Locked entries remain, and the result is still
// 1.
int cache_flush(Cache* cache)
{
    if (cache == nullptr)
        return 0;
    cache_mark_unlocked(cache);
    cache_purge(cache);
    cache_shrink(cache);
    return 1;
}

// Reports the sum of the loaded sizes, without entry records, array or index.
int cache_size(Cache* cache, int* size)
{
    if (cache == nullptr || size == nullptr)
        return 0;
    *size = cache->size;
    return 1;
}

int cache_stats(Cache* cache, char* buffer, unsigned long size)
{
    if (cache == nullptr || buffer == nullptr)
        return 0;
    std::snprintf(buffer, size, "Cache stats are disabled.%s", "\n");
    return 1;
}

// Hands out a new array of matching keys in ascending order, to be released with
// cache_destroy_list. No match, or a type above the last known one, is a success with a null list
// and a count of 0; running out of memory returns 0.
int cache_create_list(Cache* cache, unsigned type, int** list, int* count)
{
    if (cache == nullptr || list == nullptr || count == nullptr)
        return 0;
    *count = 0;
    *list = nullptr;
    if (type > CACHE_LIST_REQUEST_TYPE_UNLOCKED_ITEMS)
        return 1;
    auto listed = [type](const CacheEntry* entry) {
        bool locked = entry->referenceCount != 0;
        // For the locked request the inner comparison is true and matches locked entries; for the
        // unlocked request it is false and matches the others.
        return type == CACHE_LIST_REQUEST_TYPE_ALL_ITEMS || (type == CACHE_LIST_REQUEST_TYPE_LOCKED_ITEMS) == locked;
    };
    // Counted first so that the array can be allocated at its exact length; both passes use the
    // same test and so agree.
    int n = 0;
    for (int i = 0; i < cache->entriesLength; i++) {
        if (listed(cache->entries[i]))
            n++;
    }
    if (n == 0)
        return 1;
    int* keys = static_cast<int*>(mem_malloc(sizeof(int) * n));
    if (keys == nullptr)
        return 0;
    int k = 0;
    for (int i = 0; i < cache->entriesLength; i++) {
        if (listed(cache->entries[i]))
            keys[k++] = cache->entries[i]->key;
    }
    *list = keys;
    *count = n;
    return 1;
}

// Returns 0 for a null list, which is also what an empty result gives; the pointer is cleared so
// that a second call does nothing.
int cache_destroy_list(int** list)
{
    if (list == nullptr || *list == nullptr)
        return 0;
    mem_free(*list);
    *list = nullptr;
    return 1;
}

} // namespace drovane
