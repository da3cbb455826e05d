// Random operation sequences on a small keyed cache: after every step the entries are sorted by key,
// the used size is their sum and within the limit, the heap validates, and locked items hold their data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/world/cache.h"

using namespace drovane;

namespace {

int sizes[32];
bool fails[32];

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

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
    std::vector<CacheEntry*> held;
    while (at < size) {
        int op = next() % 6;
        int key = next() % 33;
        if (op <= 1) {
            void* item = nullptr;
            CacheEntry* entry = nullptr;
            if (cache_lock(&cache, key, &item, &entry)) {
                check(entry != nullptr && entry->key == key && item == entry->data);
                held.push_back(entry);
            } else {
                check(entry == nullptr);
            }
        } else if (op == 2 && !held.empty()) {
            size_t pick = static_cast<size_t>(key) % held.size();
            check(cache_unlock(&cache, held[pick]) == 1);
            held.erase(held.begin() + static_cast<long>(pick));
        } else if (op == 3) {
            cache_discard(&cache, key);
        } else if (op == 4) {
            check(cache_flush(&cache) == 1);
        } else {
            cache_query(&cache, key);
        }

        long long sum = 0;
        for (int i = 0; i < cache.entriesLength; i++) {
            CacheEntry* entry = cache.entries[i];
            if (i > 0)
                check(cache.entries[i - 1]->key < entry->key);
            sum += entry->size;
            check(entry->referenceCount >= 0);
        }
        check(sum == cache.size && cache.size <= cache.maxSize);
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
