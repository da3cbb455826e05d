// Handle heap: block sizes, handles, locking, merging, compaction, system blocks and damaged guards.
#include "game/world/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/debug_capture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Exercises a heap that hands out integer handles to blocks in one region, checking results,
// counters, block headers and logged text. Each fixture test starts with a fresh 4096-byte heap
// and a log capture; the compaction test builds its own smaller heap so that the blocks fill it
// exactly. Tests reach a block through its slot in the handle table, because compaction may move
// the block while the handle stays the same. Expected sizes rest on two rules: a request is
// rounded up to a word, with a further word if it was already a multiple of four, and every block
// costs 20 more bytes.
class HeapTest : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, but TearDown still runs heap_exit.
    void SetUp() override { ASSERT_EQ(heap_init(&heap, 4096), 1); }
    void TearDown() override { heap_exit(&heap); }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void. With no_system at
    // 1 a request that does not fit the region fails instead of falling back to system memory.
    int alloc(int size, int no_system = 1)
    {
        int handle = -1;
        EXPECT_EQ(heap_allocate(&heap, &handle, size, no_system), 1) << size;
        return handle;
    }

    // Looks the block up afresh on each call. Don't keep the pointer across an allocation that may
    // compact, since the handle's slot can then point elsewhere.
    HeapBlockHeader* header(int handle) { return heap.handles[handle].data; }

    Heap heap;
    DebugCapture log;
};

TEST_F(HeapTest, FreshHeapIsOneFreeBlockOfTheRegion)
{
    // The region gets one extra byte per 1024 requested: 4096 / 1024 = 4.
    EXPECT_EQ(heap.size, 4096 + 4);
    EXPECT_EQ(heap.freeBlocks, 1);
    // Even a lone free block pays the 20 bytes of overhead, so 4080 of the 4100 are usable.
    EXPECT_EQ(heap.freeSize, 4100 - 20);
    EXPECT_EQ(heap.handleCount, 64);
    EXPECT_EQ(heap_validate(&heap), 1);

    // 2048 + 2048/1024 = 2050 bytes: the region keeps whole words, so blocks split off it stay aligned.
    Heap odd;
    ASSERT_EQ(heap_init(&odd, 2048), 1);
    EXPECT_EQ(odd.size, 2048);
    EXPECT_EQ(odd.freeSize, 2048 - 20);
    int handle = -1;
    ASSERT_EQ(heap_allocate(&odd, &handle, 100, 0), 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(odd.handles[handle].data) % 4, 0u);
    EXPECT_EQ(heap_validate(&odd), 1);
    heap_exit(&odd);
    EXPECT_NE(log.text().find("Validating heap...\nHeap is O.K.\n"), std::string::npos);
}

TEST_F(HeapTest, RequestsAreRoundedAndSplit)
{
    struct Case {
        // The rounding adds 4 - request % 4, so an aligned request grows too: 10 + 2 = 12, but 12
        // + 4 = 16, and 0 becomes 4.
        int request, rounded;
    } cases[] = { { 10, 12 }, { 12, 16 }, { 13, 16 }, { 1, 4 }, { 0, 4 }, { 100, 104 } };
    for (const Case& c : cases) {
        int free_before = heap.freeSize;
        int handle = alloc(c.request);
        EXPECT_EQ(header(handle)->size, c.rounded) << c.request;
        EXPECT_EQ(header(handle)->state, HEAP_BLOCK_MOVEABLE);
        EXPECT_EQ(header(handle)->handle_index, handle);
        // The free total falls by more than the payload, because each split needs a further 20
        // bytes of overhead for the remainder.
        EXPECT_EQ(heap.freeSize, free_before - c.rounded - 20) << c.request;
    }
    EXPECT_EQ(heap.freeBlocks, 1);
    EXPECT_EQ(heap_validate(&heap), 1);
}

TEST_F(HeapTest, FirstAllocationLeavesTheRestFree)
{
    alloc(100);
    // One 20 belongs to the allocated block and the other to the free remainder, leaving 3956.
    EXPECT_EQ(heap.freeSize, 4096 + 4 - 20 - 104 - 20);
    // The size totals count rounded payloads without the overhead.
    EXPECT_EQ(heap.moveableSize, 104);
}

TEST_F(HeapTest, SmallRemainderIsHandedOutWhole)
{
    // 4080 free: a rounded 3932 leaves 148, which is not split off.
    int whole = alloc(3928);
    EXPECT_EQ(header(whole)->size, 4080);
    // A region with no free block at all is a valid state, and validation has to accept it.
    EXPECT_EQ(heap.freeBlocks, 0);
    EXPECT_EQ(heap.freeSize, 0);
    EXPECT_EQ(heap_validate(&heap), 1);
    ASSERT_EQ(heap_deallocate(&heap, &whole), 1);

    // 3928 leaves 152: split into a free block of 132.
    int split = alloc(3924);
    // 4080 - 3928 = 152 is enough to split, and the new free block keeps 152 - 20 = 132. Together
    // with the case above, this pins the split limit between 148 and 152.
    EXPECT_EQ(header(split)->size, 3928);
    EXPECT_EQ(heap.freeBlocks, 1);
    EXPECT_EQ(heap.freeSize, 132);
    EXPECT_EQ(heap_validate(&heap), 1);
}

TEST_F(HeapTest, RefusedRequests)
{
    int handle = 99;
    EXPECT_EQ(heap_allocate(&heap, &handle, -8, 1), 0);
    EXPECT_EQ(heap_allocate(&heap, nullptr, 8, 1), 0);
    EXPECT_EQ(heap_allocate(nullptr, &handle, 8, 1), 0);
    // Rounding this size up would pass the largest int. It must be refused even though no_system
    // is 0 and system memory is allowed.
    EXPECT_EQ(heap_allocate(&heap, &handle, 0x7FFFFFFF, 0), 0);
    // A refused request leaves the caller's handle variable untouched.
    EXPECT_EQ(handle, 99);
    EXPECT_EQ(heap_validate(&heap), 1);
}

TEST_F(HeapTest, HandleTableGrowsBySixtyFour)
{
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(alloc(4), i);
    EXPECT_EQ(heap.handleCount, 64);
    EXPECT_EQ(alloc(4), 64);
    EXPECT_EQ(heap.handleCount, 128);
    // The lowest empty slot is reused.
    int five = 5;
    ASSERT_EQ(heap_deallocate(&heap, &five), 1);
    // Deallocation takes the handle by pointer but does not reset it, so the caller still holds a
    // number that a later allocation can reuse.
    EXPECT_EQ(five, 5);
    EXPECT_EQ(alloc(4), 5);
    EXPECT_EQ(heap_validate(&heap), 1);
}

TEST_F(HeapTest, LockUnlockAndTheirRefusals)
{
    int handle = alloc(40);
    unsigned char* data = nullptr;
    ASSERT_EQ(heap_lock(&heap, handle, &data), 1);
    // The payload starts after a 16-byte header; the 4-byte end guard behind it makes up the rest
    // of the 20 bytes of overhead.
    EXPECT_EQ(data, reinterpret_cast<unsigned char*>(header(handle)) + 16);
    EXPECT_EQ(heap.lockedBlocks, 1);
    EXPECT_EQ(heap.lockedSize, 44);
    EXPECT_EQ(heap.moveableBlocks, 0);

    log.clear();
    unsigned char* again = nullptr;
    // Locks do not nest: a second lock is refused rather than counted, so one unlock is enough to
    // release the block.
    EXPECT_EQ(heap_lock(&heap, handle, &again), 0);
    EXPECT_EQ(log.text(), "Heap Error: Attempt to lock a previously locked block.");
    EXPECT_EQ(again, nullptr);

    log.clear();
    EXPECT_EQ(heap_deallocate(&heap, &handle), 0);
    EXPECT_EQ(log.text(), "Heap Error: Attempt to deallocate locked block.\n");
    EXPECT_EQ(heap.lockedBlocks, 1);

    ASSERT_EQ(heap_unlock(&heap, handle), 1);
    log.clear();
    EXPECT_EQ(heap_unlock(&heap, handle), 0);
    EXPECT_EQ(log.text(), "Heap Error: Attempt to unlock a previously unlocked block.\nHeap Error: Could not unlock block.\n");
    EXPECT_EQ(heap.moveableBlocks, 1);
    EXPECT_EQ(heap.lockedBlocks, 0);

    log.clear();
    EXPECT_EQ(heap_lock(nullptr, handle, &data), 0);
    EXPECT_EQ(log.text(), "Heap Error: Could not lock block");
    // Handles outside the table or empty are refused, never followed.
    EXPECT_EQ(heap_lock(&heap, 64, &data), 0);
    EXPECT_EQ(heap_lock(&heap, -1, &data), 0);
    EXPECT_EQ(heap_lock(&heap, 7, &data), 0);
    int bad = 1000;
    EXPECT_EQ(heap_deallocate(&heap, &bad), 0);
    EXPECT_EQ(heap_validate(&heap), 1);
}

TEST_F(HeapTest, AdjacentFreedBlocksMergeOnTheNextSearch)
{
    int a = alloc(100);
    int b = alloc(100);
    int c = alloc(100);
    (void)c;
    ASSERT_EQ(heap_deallocate(&heap, &a), 1);
    ASSERT_EQ(heap_deallocate(&heap, &b), 1);
    EXPECT_EQ(heap.freeBlocks, 3); // not merged yet
    EXPECT_EQ(heap_validate(&heap), 1);

    // 200 fits only in the merged block at the front (104 + 20 + 104).
    int merged = alloc(200);
    // The tail still has 3708 free bytes, so this address shows that the search joined the two
    // front blocks and chose them over the tail.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(header(merged)), heap.data);
    // 200 rounds to 204, and the 24 bytes left of 228 are too few to split off.
    EXPECT_EQ(header(merged)->size, 228);
    EXPECT_EQ(heap.freeBlocks, 1);
    EXPECT_EQ(heap_validate(&heap), 1);
}

// Free blocks too small for the request with a moveable block between two of them: the moveable block
// moves into a free block elsewhere and the run becomes one block.
TEST(HeapCompaction, MovesTheSmallestSuitableRun)
{
    Heap heap;
    ASSERT_EQ(heap_init(&heap, 2048), 1); // region 2050
    int a, b, c, d, e, tail;
    ASSERT_EQ(heap_allocate(&heap, &a, 300, 1), 1);
    ASSERT_EQ(heap_allocate(&heap, &b, 100, 1), 1);
    ASSERT_EQ(heap_allocate(&heap, &c, 300, 1), 1);
    ASSERT_EQ(heap_allocate(&heap, &d, 400, 1), 1);
    ASSERT_EQ(heap_allocate(&heap, &e, 120, 1), 1);
    // The first five blocks take 1340 of the 2048 bytes, overhead included. That leaves 708, or
    // 688 of payload, which 686 rounds to exactly.
    ASSERT_EQ(heap_allocate(&heap, &tail, 686, 1), 1);
    EXPECT_EQ(heap.freeBlocks, 0);

    unsigned char* p;
    ASSERT_EQ(heap_lock(&heap, b, &p), 1);
    // Fills the whole rounded payload of b, not just the 100 bytes asked for, so a move that
    // copied too little would show.
    for (int i = 0; i < 104; i++)
        p[i] = static_cast<unsigned char>(i * 7);
    ASSERT_EQ(heap_unlock(&heap, b), 1);
    HeapBlockHeader* b_before = heap.handles[b].data;
    HeapBlockHeader* e_block = heap.handles[e].data;
    // Locked blocks cannot be moved. Locking d and tail leaves a, b, c as the run to clear, with
    // the hole at e as the place for b.
    ASSERT_EQ(heap_lock(&heap, d, &p), 1);
    ASSERT_EQ(heap_lock(&heap, tail, &p), 1);
    ASSERT_EQ(heap_deallocate(&heap, &a), 1);
    ASSERT_EQ(heap_deallocate(&heap, &c), 1);
    ASSERT_EQ(heap_deallocate(&heap, &e), 1);

    int big;
    ASSERT_EQ(heap_allocate(&heap, &big, 700, 1), 1);
    EXPECT_EQ(heap.systemBlocks, 0);
    // The run a, b, c (capacity 304 + 104 + 304 + 40) is given whole.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(heap.handles[big].data), heap.data);
    // 700 rounds to 704, and the 48 bytes left of 752 are below the split limit.
    EXPECT_EQ(heap.handles[big].data->size, 752);
    // b now lives where e was, with its bytes and the 20-byte remainder absorbed.
    EXPECT_NE(heap.handles[b].data, b_before);
    EXPECT_EQ(heap.handles[b].data, e_block);
    // b needs 104 of e's 124 bytes; the other 20 would hold only a block's overhead, so b keeps
    // them.
    EXPECT_EQ(heap.handles[b].data->size, 124);
    ASSERT_EQ(heap_lock(&heap, b, &p), 1);
    for (int i = 0; i < 104; i++)
        ASSERT_EQ(p[i], static_cast<unsigned char>(i * 7));
    ASSERT_EQ(heap_unlock(&heap, b), 1);
    EXPECT_EQ(heap_validate(&heap), 1);
    heap_exit(&heap);
}

TEST_F(HeapTest, SystemBlocksWhenTheRegionIsFull)
{
    log.clear();
    int handle = -1;
    EXPECT_EQ(heap_allocate(&heap, &handle, 5000, 1), 0);
    EXPECT_NE(log.text().find("\n[Heap]\nTotal free blocks: 1\n"), std::string::npos);
    EXPECT_NE(log.text().find("Heap Warning: Could not allocate block of 5004 bytes.\n"), std::string::npos);
    EXPECT_EQ(log.text().find("Allocating block from system memory"), std::string::npos);

    log.clear();
    ASSERT_EQ(heap_allocate(&heap, &handle, 5000, 0), 1);
    EXPECT_NE(log.text().find("Allocating block from system memory...\n"), std::string::npos);
    EXPECT_EQ(heap.handles[handle].state, HEAP_BLOCK_SYSTEM);
    EXPECT_EQ(heap.systemBlocks, 1);
    EXPECT_EQ(heap.systemSize, 5004);
    // The region is untouched: system blocks are counted in their own totals.
    EXPECT_EQ(heap.freeSize, 4080);
    EXPECT_EQ(heap_validate(&heap), 1);

    unsigned char* p;
    ASSERT_EQ(heap_lock(&heap, handle, &p), 1);
    EXPECT_EQ(heap.handles[handle].state, HEAP_BLOCK_SYSTEM_LOCKED);
    // Writes the last byte of the rounded payload, 5004 bytes long, to be read back after the
    // unlock and second lock.
    p[5003] = 1;
    EXPECT_EQ(heap.lockedBlocks, 0);
    // Unlocked and locked again, it stays where it is, keeps its bytes and never enters the region's totals.
    ASSERT_EQ(heap_unlock(&heap, handle), 1);
    EXPECT_EQ(heap.handles[handle].state, HEAP_BLOCK_SYSTEM);
    // The state is kept both in the handle's slot and in the block header, and the two have to
    // change together.
    EXPECT_EQ(heap.handles[handle].data->state, HEAP_BLOCK_SYSTEM);
    EXPECT_EQ(heap_unlock(&heap, handle), 0);
    unsigned char* again;
    ASSERT_EQ(heap_lock(&heap, handle, &again), 1);
    EXPECT_EQ(again, p);
    EXPECT_EQ(again[5003], 1);
    EXPECT_EQ(heap.handles[handle].state, HEAP_BLOCK_SYSTEM_LOCKED);
    EXPECT_EQ(heap.handles[handle].data->state, HEAP_BLOCK_SYSTEM_LOCKED);
    EXPECT_EQ(heap_lock(&heap, handle, &again), 0);
    EXPECT_EQ(heap.lockedBlocks + heap.moveableBlocks, 0);
    EXPECT_EQ(heap.lockedSize + heap.moveableSize, 0);
    EXPECT_EQ(heap.systemBlocks, 1);
    EXPECT_EQ(heap.systemSize, 5004);
    EXPECT_EQ(heap_validate(&heap), 1);
    // Released at exit even while locked (the fixture's heap_exit; the sanitizer reports a leak otherwise).
    int other = -1;
    ASSERT_EQ(heap_allocate(&heap, &other, 6000, 0), 1);
    ASSERT_EQ(heap_deallocate(&heap, &other), 1);
    // Freeing the second system block takes only its own share off the totals; the first, still
    // locked, stays counted.
    EXPECT_EQ(heap.systemBlocks, 1);
    EXPECT_EQ(heap.systemSize, 5004);
}

TEST_F(HeapTest, DamagedGuardsAreDetectedNotFollowed)
{
    int a = alloc(16);
    int b = alloc(16);
    unsigned char* p;
    ASSERT_EQ(heap_lock(&heap, a, &p), 1);
    p[20] ^= 0xFF; // the end guard (16 rounds to 20)
    // Unlocking succeeds despite the broken end guard; the next lock and the validation are what
    // report it.
    ASSERT_EQ(heap_unlock(&heap, a), 1);

    log.clear();
    EXPECT_EQ(heap_lock(&heap, a, &p), 0);
    EXPECT_EQ(log.text(), "Heap Error: Bad guard end detected during lock.\n");
    log.clear();
    EXPECT_EQ(heap_validate(&heap), 0);
    EXPECT_EQ(log.text(), "Validating heap...\nBad guard end detected during validate.\n");
    // Flipping the same bits again restores the guard. This relies on the refused lock having left
    // p unchanged.
    p[20] ^= 0xFF;
    EXPECT_EQ(heap_validate(&heap), 1);

    // A damaged header, size included: nothing reads through it.
    HeapBlockHeader* hb = header(b);
    hb->guard = 0;
    // Followed as a length, this size would lead far outside the region, so the begin guard must
    // be checked before the size is used.
    hb->size = 0x40000000;
    log.clear();
    EXPECT_EQ(heap_lock(&heap, b, &p), 0);
    EXPECT_EQ(log.text(), "Heap Error: Bad guard begin detected during lock.\n");
    EXPECT_EQ(heap_deallocate(&heap, &b), 0);
    EXPECT_EQ(heap_unlock(&heap, b), 0);
    log.clear();
    EXPECT_EQ(heap_validate(&heap), 0);
    EXPECT_EQ(log.text(), "Validating heap...\nBad guard begin detected during validate.\n");
    // A search walks past nothing it cannot trust and still answers.
    int c = -1;
    // The result is deliberately not checked: the point is that the search returns at all with a
    // damaged header in its path.
    heap_allocate(&heap, &c, 3000, 1);
    hb->guard = HEAP_GUARD_BEGIN;
    hb->size = 16;
}

TEST_F(HeapTest, CountsThatDisagreeAreReported)
{
    alloc(16);
    // With one moveable block too many on record, validation looks for a block that isn't there
    // and reaches the end of the region.
    heap.moveableBlocks++;
    log.clear();
    EXPECT_EQ(heap_validate(&heap), 0);
    EXPECT_NE(log.text().find("Ran off end of heap during validate!\n"), std::string::npos);
    // Each false total is put right before the next is set, so every validation meets a single
    // mismatch and logs the matching message.
    heap.moveableBlocks--;
    heap.moveableSize += 4;
    log.clear();
    EXPECT_EQ(heap_validate(&heap), 0);
    EXPECT_EQ(log.text(), "Validating heap...\nInvalid size of moveable blocks.\n");
    heap.moveableSize -= 4;
    heap.freeSize -= 4;
    log.clear();
    EXPECT_EQ(heap_validate(&heap), 0);
    EXPECT_EQ(log.text(), "Validating heap...\nInvalid size of free blocks.\n");
    heap.freeSize += 4;
}

TEST_F(HeapTest, StatisticsText)
{
    alloc(16);
    char buffer[512];
    ASSERT_EQ(heap_stats(&heap, buffer, sizeof(buffer)), 1);
    EXPECT_STREQ(buffer,
        "[Heap]\nTotal free blocks: 1\nTotal free size: 4040\nTotal moveable blocks: 1\nTotal moveable size: 20\n"
        "Total locked blocks: 0\nTotal locked size: 0\nTotal system blocks: 0\nTotal system size: 0\n"
        "Total handles: 64\nTotal heaps: 1");
    // Exactly the seven characters of the first line plus the terminator. Text that does not fit
    // is cut off, still terminated, and the call still returns 1.
    char small[8];
    ASSERT_EQ(heap_stats(&heap, small, sizeof(small)), 1);
    EXPECT_STREQ(small, "[Heap]\n");
    EXPECT_EQ(heap_stats(&heap, nullptr, 10), 0);
    EXPECT_EQ(heap_stats(nullptr, buffer, 10), 0);
}

} // namespace
