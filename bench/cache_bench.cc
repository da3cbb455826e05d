// A hit in the keyed cache (lock and unlock of a present key) beside std::unordered_map::find of the
// same keys to the same items.
#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "game/world/cache.h"

using namespace drovane;

namespace {

constexpr int kKeys = 500;

int item_size(int, int* size)
{
    *size = 256;
    return 0;
}

int item_read(int key, int* size, unsigned char* buffer)
{
    std::memset(buffer, key & 0xFF, *size);
    return 0;
}

struct Setup {
    Cache cache;
    std::unordered_map<int, std::vector<unsigned char>> map;
    Setup()
    {
        // 500 items of 256 bytes come to 128,000, well under the 1,048,576 given here, so every
        // key can stay loaded and the timed locks are hits.
        cache_init(&cache, item_size, item_read, nullptr, 1 << 20);
        for (int key = 0; key < kKeys; key++) {
            void* data;
            CacheEntry* entry;
            cache_lock(&cache, key * 7, &data, &entry);
            cache_unlock(&cache, entry);
            // The same fill as item_read, so both sides must return the same byte: key 700 gives
            // 700 & 0xFF = 188.
            map[key * 7] = std::vector<unsigned char>(256, static_cast<unsigned char>((key * 7) & 0xFF));
        }
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

unsigned cache_hit(int key)
{
    void* data;
    CacheEntry* entry;
    cache_lock(&setup().cache, key, &data, &entry);
    // Read before the unlock, while the entry is still held; index 255 is the last of the item's
    // 256 bytes.
    unsigned value = static_cast<unsigned char*>(data)[255];
    cache_unlock(&setup().cache, entry);
    return value;
}

unsigned map_hit(int key)
{
    auto it = setup().map.find(key);
    // The iterator is used directly, so the key must be one that Setup stored: a multiple of 7
    // from 0 to 3,493.
    return it->second[255];
}

void BM_CacheHit(benchmark::State& state)
{
    for (int key = 0; key < kKeys; key++) {
        if (cache_hit(key * 7) != map_hit(key * 7)) {
            state.SkipWithError("the cache and the map disagree");
            return;
        }
    }
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache_hit((i % kKeys) * 7));
        // 37 shares no factor with 500, so the walk visits all 500 keys before repeating, in
        // steps: 0, 259, 518 and so on.
        i += 37;
    }
}
BENCHMARK(BM_CacheHit);

void BM_UnorderedMapFind(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map_hit((i % kKeys) * 7));
        i += 37;
    }
}
BENCHMARK(BM_UnorderedMapFind);

} // namespace
