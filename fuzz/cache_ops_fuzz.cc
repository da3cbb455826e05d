// Random operation sequences on a small keyed cache, followed by a model of its rules: a miss loads the key's
// item only when its size fits the cache, making room first by evicting unlocked entries (fewer hits first, then
// older), either the first one as large as the item plus a fifth of the used size, or as many as add up to that;
// an allocation the heap refuses (by its own rule, fuzz/heap_model.h) makes room for a quarter more each time, and
// in the end every unlocked entry goes. After every step the cache holds exactly the model's keys, each with its
// size, lock count, hits and last access, the used size is their sum, and locked items hold their data.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "game/world/cache.h"
#include "heap_model.h"

using namespace drovane;
using heap_model::check;

namespace {

int sizes[32];
bool fails[32];

int size_proc(int key, int* size)
{
    if (key < 0 || key >= 32)
        return -1;
    *size = sizes[key];
    return 0;
}

int read_proc(int key, int* size, unsigned char* buffer)
{
    if (fails[key])
        return -1;
    std::memset(buffer, key, *size);
    return 0;
}

void noop_step()
{
}

struct Item {
    int size;
    int locks;
    unsigned hits;
    unsigned last;
    int handle;
};

struct Model {
    int max = 0;
    long long used = 0;
    unsigned counter = 0;
    std::map<int, Item> items;
    heap_model::Model heap;

    void evict(int key)
    {
        Item& item = items[key];
        used -= item.size;
        check(heap.deallocate(item.handle) == 1);
        items.erase(key);
    }

    void evict_unlocked()
    {
        std::vector<int> keys;
        for (auto& [key, item] : items)
            if (item.locks == 0)
                keys.push_back(key);
        for (int key : keys)
            evict(key);
    }

    bool make_room(int size)
    {
        std::vector<std::pair<int, Item>> order(items.begin(), items.end());
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            if ((a.second.locks != 0) != (b.second.locks != 0))
                return a.second.locks == 0;
            if (a.second.hits != b.second.hits)
                return a.second.hits < b.second.hits;
            return a.second.last < b.second.last;
        });
        long long target = size + used / 5;
        long long sum = 0;
        std::vector<int> walked;
        bool reached = false;
        for (auto& [key, item] : order) {
            if (item.locks != 0)
                continue;
            if (item.size >= target) {
                walked = { key };
                reached = true;
                break;
            }
            walked.push_back(key);
            sum += item.size;
            if (sum >= target) {
                reached = true;
                break;
            }
        }
        if (reached) {
            for (int key : walked)
                evict(key);
        } else {
            evict_unlocked();
        }
        return max - used >= size;
    }

    // Whether the cache's next lock of the key succeeds, with the evictions it makes on the way.
    bool lock(int key)
    {
        auto found = items.find(key);
        if (found != items.end()) {
            found->second.hits++;
            found->second.locks++;
            found->second.last = ++counter;
            return true;
        }
        if (key < 0 || key >= 32)
            return false;
        int size = sizes[key];
        if (size > max || (size > max - used && !make_room(size)))
            return false;
        bool allocated = false;
        int target = size;
        std::vector<size_t> choices;
        int rounded = (size & ~3) + 4;
        for (int attempt = 0; attempt < 10; attempt++) {
            if (heap.search(rounded, true, &choices) != heap_model::Model::fails) {
                allocated = true;
                break;
            }
            target += size / 4;
            if (target > max || (target > max - used && !make_room(target)))
                break;
        }
        if (!allocated)
            evict_unlocked();
        if (fails[key])
            return false;
        items[key] = { size, 1, 0, ++counter, -1 };
        used += size;
        return true;
    }

    void compare(const Cache& cache)
    {
        check(cache.entriesLength == static_cast<int>(items.size()));
        check(cache.size == used && cache.size <= cache.maxSize && cache.hits == counter);
        int i = 0;
        for (auto& [key, item] : items) {
            const CacheEntry* entry = cache.entries[i++];
            check(entry->key == key && entry->size == item.size && entry->referenceCount == item.locks);
            check(entry->hits == item.hits && entry->mru == item.last && entry->flags == 0);
            int state = cache.heap.handles[entry->heapHandleIndex].state;
            check(((state & HEAP_BLOCK_LOCKED) != 0) == (item.locks > 0));
            item.handle = entry->heapHandleIndex;
        }
        heap.take(cache.heap);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cache_set_step_func(noop_step);
    size_t at = 0;
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    for (int key = 0; key < 32; key++) {
        sizes[key] = (next() << 4) % 3000;
        fails[key] = (next() & 0x1F) == 0;
    }
    Cache cache;
    if (!cache_init(&cache, size_proc, read_proc, nullptr, 4096))
        return 0;
    Model model;
    model.max = 4096;
    model.compare(cache);
    std::vector<CacheEntry*> held;
    while (at < size) {
        int op = next() % 6;
        int key = next() % 33;
        if (op <= 1) {
            void* item = nullptr;
            CacheEntry* entry = nullptr;
            bool expected = model.lock(key);
            int result = cache_lock(&cache, key, &item, &entry);
            check(result == (expected ? 1 : 0));
            if (result) {
                check(entry != nullptr && entry->key == key && item == entry->data);
                held.push_back(entry);
            } else {
                check(entry == nullptr);
            }
        } else if (op == 2 && !held.empty()) {
            size_t pick = static_cast<size_t>(key) % held.size();
            Item& item = model.items[held[pick]->key];
            item.locks--;
            check(cache_unlock(&cache, held[pick]) == 1);
            held.erase(held.begin() + static_cast<long>(pick));
        } else if (op == 3) {
            auto found = model.items.find(key);
            bool expected = found != model.items.end() && found->second.locks == 0;
            if (expected)
                model.evict(key);
            check(cache_discard(&cache, key) == (expected ? 1 : 0));
        } else if (op == 4) {
            model.evict_unlocked();
            check(cache_flush(&cache) == 1);
        } else {
            check(cache_query(&cache, key) == (model.items.count(key) ? 1 : 0));
        }

        model.compare(cache);
        check(heap_validate(&cache.heap) == 1);
        for (CacheEntry* entry : held) {
            check(entry->referenceCount > 0);
            for (int i = 0; i < entry->size; i++)
                check(entry->data[i] == static_cast<unsigned char>(entry->key));
        }
    }
    cache_exit(&cache);
    cache_set_step_func(nullptr);
    return 0;
}
