// Keyed cache: lock and hit counts, eviction order, the make-room target, limits and failed loads.
#include "game/world/cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

using namespace drovane;

namespace {

// Sizes served by fake_size; a key missing here counts as not existing. The callbacks get no
// context argument, so the fake store lives in globals that SetUp resets before a test body runs.
std::map<int, int> item_sizes;
// Keys whose size lookup works but whose read fails, which breaks a load only after the cache has
// learned the size.
std::set<int> failing_reads;
int read_calls = 0;
int step_calls = 0;

// Returns 0 on success and -1 for an unknown key, leaving *size unwritten in that case.
int fake_size(int key, int* size)
{
    auto it = item_sizes.find(key);
    if (it == item_sizes.end())
        return -1;
    *size = it->second;
    return 0;
}

// Fills the item with its key's low byte so moved or mixed-up blocks show.
int fake_read(int key, int* size, unsigned char* buffer)
{
    // Counted before the failure check, so a failed read shows up in the total too.
    read_calls++;
    if (failing_reads.count(key) != 0)
        return -1;
    // The mask keeps negative keys comparable with bytes: -5 fills the block with 251. The size
    // becomes an unsigned count here, so a negative one must be turned down before the read.
    std::memset(buffer, key & 0xFF, *size);
    return 0;
}

void fake_step()
{
    step_calls++;
}

// Gives each test an empty cache limited to 10240 bytes; the item sizes in the tests are worked
// out against that limit. Helpers report cache failures as expectations, so tests can chain them.
class CacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        item_sizes.clear();
        failing_reads.clear();
        read_calls = 0;
        step_calls = 0;
        // The step hook takes no cache argument, so it is set apart from cache_init and has to
        // count into a global.
        cache_set_step_func(fake_step);
        ASSERT_EQ(cache_init(&cache, fake_size, fake_read, nullptr, 10240), 1);
    }
    void TearDown() override
    {
        cache_exit(&cache);
    }

    // Takes a reference that the caller must give back with cache_unlock; until then the entry
    // cannot be evicted or discarded. A missing key is loaded, a present one gains a hit. Items
    // need at least one byte, as the first one is checked.
    CacheEntry* lock(int key)
    {
        void* data = nullptr;
        CacheEntry* entry = nullptr;
        EXPECT_EQ(cache_lock(&cache, key, &data, &entry), 1) << key;
        // A failed lock has already been reported above; the guard keeps the checks from following
        // a null entry.
        if (entry != nullptr) {
            EXPECT_EQ(data, entry->data);
            EXPECT_EQ(static_cast<unsigned char*>(data)[0], key & 0xFF);
        }
        return entry;
    }

    // Leaves the entry unlocked and newest by access. The first touch of a key loads it, and a
    // later one adds a hit, which is how tests set up the eviction order.
    void touch(int key) { cache_unlock(&cache, lock(key)); }

    // Reads the entry array directly instead of asking cache_query, so the result does not depend
    // on the key lookup being tested.
    std::set<int> keys()
    {
        std::set<int> out;
        for (int i = 0; i < cache.entriesLength; i++)
            out.insert(cache.entries[i]->key);
        return out;
    }

    Cache cache;
};

TEST_F(CacheTest, LockingTwiceCountsOneHitAndHoldsTheBlockUntilTheLastUnlock)
{
    item_sizes[7] = 100;
    CacheEntry* first = lock(7);
    CacheEntry* second = lock(7);
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->referenceCount, 2);
    // The lock that loads an item is not a hit, so two locks give a reference count of 2 but only
    // one hit.
    EXPECT_EQ(first->hits, 1u);
    EXPECT_EQ(read_calls, 1);
    EXPECT_EQ(cache.size, 100);
    EXPECT_EQ(cache_query(&cache, 7), 1);
    EXPECT_EQ(cache_query(&cache, 8), 0);

    EXPECT_EQ(cache_unlock(&cache, first), 1);
    // One reference is left, so the heap must not move the block yet. Only the second unlock makes
    // it moveable.
    EXPECT_EQ(cache.heap.handles[first->heapHandleIndex].state, HEAP_BLOCK_LOCKED);
    EXPECT_EQ(cache_unlock(&cache, first), 1);
    EXPECT_EQ(cache.heap.handles[first->heapHandleIndex].state, HEAP_BLOCK_MOVEABLE);
    // The count is already zero; another unlock is refused instead of taking it negative.
    EXPECT_EQ(cache_unlock(&cache, first), 0);
    EXPECT_EQ(cache_unlock(&cache, nullptr), 0);
    EXPECT_EQ(cache_unlock(nullptr, first), 0);
}

TEST_F(CacheTest, DiscardOnlyUnlockedEntries)
{
    item_sizes[1] = 300;
    item_sizes[2] = 200;
    CacheEntry* one = lock(1);
    touch(2);
    EXPECT_EQ(cache.size, 500);
    // Key 1 is refused because it is locked, key 3 because it was never loaded; both report 0 and
    // change nothing.
    EXPECT_EQ(cache_discard(&cache, 1), 0);
    EXPECT_EQ(cache_discard(&cache, 3), 0);
    EXPECT_EQ(cache_query(&cache, 1), 1);
    cache_unlock(&cache, one);
    EXPECT_EQ(cache_discard(&cache, 1), 1);
    EXPECT_EQ(cache.size, 200);
    EXPECT_EQ(keys(), (std::set<int> { 2 }));
    EXPECT_EQ(heap_validate(&cache.heap), 1);
}

TEST_F(CacheTest, MissEvictsFewestHitsThenOldestUntilTheTargetIsFree)
{
    for (int key = 1; key <= 10; key++) {
        item_sizes[key] = 1000;
        // Loading in key order makes key 1 the oldest and key 10 the newest, each with no hits.
        touch(key);
    }
    EXPECT_EQ(cache.size, 10000);
    // Hits for 1, 2, 3 keep them; of the rest 4, 5, 6 are oldest.
    touch(1);
    touch(2);
    touch(3);
    item_sizes[11] = 1000;
    // Room left 240: the target is 1000 + 10000 / 5 = 3000, three entries.
    touch(11);
    EXPECT_EQ(keys(), (std::set<int> { 1, 2, 3, 7, 8, 9, 10, 11 }));
    // Three entries leave and one arrives: 10000 - 3000 + 1000 = 8000.
    EXPECT_EQ(cache.size, 8000);
    EXPECT_EQ(cache.heap.systemBlocks, 0);
    EXPECT_EQ(heap_validate(&cache.heap), 1);
}

TEST_F(CacheTest, OneEntryAsLargeAsTheTargetGoesAlone)
{
    // Entry 1 (500, the oldest) is too small alone. The target is entry 5's size + a fifth of the used size:
    // with entry 2 larger than the target or exactly it, entry 2 goes by itself; smaller, with entry 1 it adds
    // up to exactly the target and both go, before entry 3 (4000, but with a hit) is reached.
    struct Row {
        int second;
        int fifth;
        std::set<int> kept;
    };
    const Row rows[] = {
        { 4000, 1500, { 1, 3, 4, 5 } }, // target 3400
        { 3250, 1500, { 1, 3, 4, 5 } }, // target 3250
        { 3875, 2500, { 3, 4, 5 } },    // target 4375 = 500 + 3875
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.second);
        // SetUp has already opened the cache, so it is closed before being opened again; each row
        // then starts with no entries and no hits.
        cache_exit(&cache);
        ASSERT_EQ(cache_init(&cache, fake_size, fake_read, nullptr, 10240), 1);
        item_sizes = { { 1, 500 }, { 2, row.second }, { 3, 4000 }, { 4, 1000 }, { 5, row.fifth } };
        touch(1);
        touch(2);
        touch(3);
        touch(4);
        touch(3);
        touch(4); // 3 and 4 have hits
        // Entry 5 must not fit, or nothing would be evicted and the row would prove nothing. In
        // the first row 9500 bytes are used, which leaves 740 for an item of 1500.
        ASSERT_LT(cache.maxSize - cache.size, row.fifth);
        touch(5);
        EXPECT_EQ(keys(), row.kept);
    }
}

TEST_F(CacheTest, LockedEntriesAreNeverEvicted)
{
    for (int key = 1; key <= 10; key++)
        item_sizes[key] = 1000;
    // Entry 1 is the oldest and has no hits, so it would be the first to go if the lock did not
    // protect it.
    CacheEntry* held = lock(1);
    for (int key = 2; key <= 10; key++)
        touch(key);
    item_sizes[11] = 3000;
    touch(11);
    EXPECT_EQ(cache_query(&cache, 1), 1);
    // A flush reports success even though the locked entry stays behind.
    EXPECT_EQ(cache_flush(&cache), 1);
    EXPECT_EQ(keys(), (std::set<int> { 1 }));
    EXPECT_EQ(cache.size, 1000);
    EXPECT_EQ(cache.entriesCapacity, 51);
    // Even when a miss has to throw everything out.
    item_sizes[12] = 9000;
    touch(12);
    EXPECT_EQ(keys(), (std::set<int> { 1, 12 }));
    cache_unlock(&cache, held);
    EXPECT_LE(cache.size, cache.maxSize);
    EXPECT_EQ(heap_validate(&cache.heap), 1);
}

TEST_F(CacheTest, FailedLoadsLeaveNothingBehind)
{
    item_sizes[1] = 1000;
    touch(1);
    // Both outputs start non-null, so the check for a null entry passes only if the failed lock
    // clears it.
    void* data = &data;
    CacheEntry* entry = reinterpret_cast<CacheEntry*>(&data);

    item_sizes[2] = 10241; // above the limit
    EXPECT_EQ(cache_lock(&cache, 2, &data, &entry), 0);
    EXPECT_EQ(entry, nullptr);
    // Still the one read from touch(1): an item over the limit, here by a single byte, is turned
    // down before its data is read.
    EXPECT_EQ(read_calls, 1);

    EXPECT_EQ(cache_lock(&cache, 3, &data, &entry), 0); // no size

    item_sizes[4] = 500;
    failing_reads.insert(4);
    EXPECT_EQ(cache_lock(&cache, 4, &data, &entry), 0);
    // This load does reach the read, which fails after the size was accepted.
    EXPECT_EQ(read_calls, 2);

    item_sizes[5] = -4;
    EXPECT_EQ(cache_lock(&cache, 5, &data, &entry), 0);

    EXPECT_EQ(keys(), (std::set<int> { 1 }));
    EXPECT_EQ(cache.size, 1000);
    // Only key 1's block remains, so the failed read of key 4 left no block in the heap, locked or
    // moveable.
    EXPECT_EQ(cache.heap.moveableBlocks, 1);
    EXPECT_EQ(cache.heap.lockedBlocks, 0);
    EXPECT_EQ(heap_validate(&cache.heap), 1);

    EXPECT_EQ(cache_lock(nullptr, 1, &data, &entry), 0);
    EXPECT_EQ(cache_lock(&cache, 1, nullptr, &entry), 0);
}

TEST_F(CacheTest, MixerStepsAfterEveryFourthNewEntry)
{
    for (int key = 1; key <= 9; key++) {
        item_sizes[key] = 10;
        touch(key);
        touch(key); // hits are not loads
    }
    // Nine loads give steps after the fourth and the eighth. If the nine hits counted as well, 18
    // locks would give four steps.
    EXPECT_EQ(step_calls, 2);
}

TEST_F(CacheTest, AccessCounterRenumbersByAgeBeforeWrapping)
{
    for (int key = 1; key <= 3; key++) {
        item_sizes[key] = 10;
        touch(key);
    }
    touch(1); // order by age: 2, 3, 1
    // Puts the access counter just short of its 32-bit maximum, so the next lock forces the
    // renumbering without billions of accesses.
    cache.hits = 0xFFFFFFFE;
    item_sizes[4] = 10;
    touch(4); // stamped 0xFFFFFFFF, the newest
    EXPECT_EQ(cache.hits, 4u);
    std::map<int, unsigned> stamps;
    for (int i = 0; i < cache.entriesLength; i++)
        stamps[cache.entries[i]->key] = cache.entries[i]->mru;
    // Stamps are packed from 0 in age order (2, 3, 1, 4) and the counter goes on at 4, so eviction
    // by age still works afterwards.
    EXPECT_EQ(stamps, (std::map<int, unsigned> { { 2, 0 }, { 3, 1 }, { 1, 2 }, { 4, 3 } }));
}

TEST_F(CacheTest, KeyListsAndStatistics)
{
    // Loaded out of order, so the ascending lists below show that the result is sorted by key,
    // negative keys included.
    for (int key : { 30, -5, 10, 20 }) {
        item_sizes[key] = 8;
        touch(key);
    }
    CacheEntry* a = lock(20);
    CacheEntry* b = lock(-5);
    struct Case {
        unsigned type;
        std::vector<int> keys;
    } cases[] = { { 0, { -5, 10, 20, 30 } }, { 1, { -5, 20 } }, { 2, { 10, 30 } }, { 3, {} } };
    for (const Case& c : cases) {
        // A bogus pointer and a count of -1 make sure the call writes its outputs for an empty
        // list too. Destroying that list returns 0 but still ends with a null pointer.
        int* list = reinterpret_cast<int*>(1);
        int count = -1;
        ASSERT_EQ(cache_create_list(&cache, c.type, &list, &count), 1);
        EXPECT_EQ(std::vector<int>(list, list + count), c.keys) << c.type;
        EXPECT_EQ(cache_destroy_list(&list), c.keys.empty() ? 0 : 1);
        EXPECT_EQ(list, nullptr);
    }
    EXPECT_EQ(cache_create_list(nullptr, 0, nullptr, nullptr), 0);
    cache_unlock(&cache, a);
    cache_unlock(&cache, b);

    char buffer[64];
    EXPECT_EQ(cache_stats(&cache, buffer, sizeof(buffer)), 1);
    EXPECT_STREQ(buffer, "Cache stats are disabled.\n");
    int size = 0;
    EXPECT_EQ(cache_size(&cache, &size), 1);
    EXPECT_EQ(size, 32);
    EXPECT_EQ(cache_size(&cache, nullptr), 0);
}

// Hits come through an index beside the sorted array: after loads, evictions, discards and flushes it
// must find exactly the entries the array holds, each as itself (a load is a read, a hit is not).
TEST_F(CacheTest, HitsFindTheArraysEntriesThroughLoadsEvictionsDiscardsAndFlushes)
{
    for (int key = -300; key < 300; key += 3)
        item_sizes[key] = 48;
    // A fixed seed makes the sequence the same on each run, so a failing round can be reproduced.
    unsigned seed = 11;
    auto next = [&]() {
        seed = seed * 1103515245u + 12345u;
        // Gives one of the 200 keys from -300 to 297 that have sizes. The shift drops the low
        // bits, which repeat quickly in a generator of this kind.
        return static_cast<int>((seed >> 8) % 200) * 3 - 300;
    };
    for (int round = 0; round < 4000; round++) {
        int key = next();
        // The array's contents before the operation decide what the lookup should report in this
        // round.
        std::set<int> before = keys();
        if (round % 97 == 0) {
            ASSERT_EQ(cache_flush(&cache), 1);
            ASSERT_TRUE(keys().empty());
            continue;
        }
        if (round % 7 == 0) {
            // Each round gives back its lock, so a discard can fail only because the key is
            // absent.
            EXPECT_EQ(cache_discard(&cache, key), before.count(key) != 0 ? 1 : 0) << key;
            ASSERT_EQ(keys().count(key), 0u);
            continue;
        }
        int reads = read_calls;
        CacheEntry* entry = lock(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->key, key);
        // An unchanged read count means the lookup found the entry; one extra read means it was
        // loaded. A stale or lost index entry would break the match with the array.
        EXPECT_EQ(read_calls - reads, before.count(key) != 0 ? 0 : 1) << key;
        EXPECT_EQ(cache_query(&cache, key), 1);
        cache_unlock(&cache, entry);
    }
}

TEST_F(CacheTest, ExitReleasesLockedEntries)
{
    item_sizes[1] = 100;
    lock(1);
    lock(1);
    // Two references are still held; exit must succeed regardless and leave no entry array behind.
    EXPECT_EQ(cache_exit(&cache), 1);
    EXPECT_EQ(cache.entries, nullptr);
    EXPECT_EQ(cache_exit(nullptr), 0);
    // TearDown's second exit finds a cleared record.
    ASSERT_EQ(cache_init(&cache, fake_size, fake_read, nullptr, 1024), 1);
}

} // namespace
