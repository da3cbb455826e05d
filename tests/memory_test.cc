// Guarded memory: block sizes, statistics, guard words and the stomp reports.
#include "plib/vxw/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "plib/vxw/debug.h"
#include "support/debug_capture.h"

using namespace drovane;
using drovane::test::DebugCapture;

namespace {

// Exercises the guarded allocator through its public calls and reads the outcome in two places:
// the counters from mem_get_stats and the debug text caught by DebugCapture. The counters span the
// whole process, so tests take a snapshot first and compare against it rather than expecting fixed
// totals. Allocator hooks and the window flag are process-wide too; a test that changes one puts
// it back, or later tests would run on the wrong allocator. A block has to be freed under the same
// registered functions that allocated it, because only guarded blocks carry a header and footer.
TEST(Memory, BlockSizesCountGuardsAndRounding)
{
    struct Case {
        size_t request;
        // The request is raised to the next multiple of 4 strictly above it, then 12 bytes are
        // added for the two guards and the size word. So 3 gives 4 + 12 = 16 but 4 gives 8 + 12 =
        // 20, and 100, 101 and 103 share 104 + 12 = 116.
        uint32_t counted;
    } cases[] = {{1, 16}, {3, 16}, {4, 20}, {8, 24}, {100, 116}, {101, 116}, {103, 116}, {104, 120}};
    for (const Case& c : cases) {
        MemStats before = mem_get_stats();
        void* p = mem_malloc(c.request);
        ASSERT_NE(p, nullptr);
        MemStats during = mem_get_stats();
        EXPECT_EQ(during.mem_allocated - before.mem_allocated, c.counted) << c.request;
        EXPECT_EQ(during.num_blocks, before.num_blocks + 1);
        std::memset(p, 0xAB, c.request);
        mem_free(p);
        MemStats after = mem_get_stats();
        EXPECT_EQ(after.mem_allocated, before.mem_allocated);
        EXPECT_EQ(after.num_blocks, before.num_blocks);
    }
}

TEST(Memory, HighWaterMarksFollowEveryChange)
{
    // Start from a fresh peak: every mark below is reached by this test's own blocks.
    std::vector<void*> pad;
    MemStats base = mem_get_stats();
    // Earlier tests may have left the peak above the current count. Holding extra one-byte blocks
    // closes that gap, so that the next allocation must raise the mark.
    while (mem_get_stats().max_blocks > mem_get_stats().num_blocks) {
        pad.push_back(mem_malloc(1));
    }
    // The block count already equals its peak here, so each further block raises both together and
    // only the byte gap is left to close.
    while (mem_get_stats().max_allocated > mem_get_stats().mem_allocated) {
        pad.push_back(mem_malloc(4096));
    }
    // The padding changed the current counters, so the baseline has to be taken again before
    // anything is compared with it.
    base = mem_get_stats();
    ASSERT_EQ(base.max_blocks, base.num_blocks);
    ASSERT_EQ(base.max_allocated, base.mem_allocated);

    void* a = mem_malloc(100); // +116
    void* b = mem_malloc(1);   // +16
    MemStats s = mem_get_stats();
    EXPECT_EQ(s.max_blocks, base.num_blocks + 2);
    EXPECT_EQ(s.max_allocated, base.mem_allocated + 132);
    mem_free(b);
    // Counting the new block before dropping the old one would give a false peak of 116 + 216 =
    // 332 bytes. The expected 216 requires the resize to be booked as a single difference.
    a = mem_realloc(a, 200); // 116 -> 216: one change of +100, peak 216 + 0
    s = mem_get_stats();
    EXPECT_EQ(s.mem_allocated, base.mem_allocated + 216);
    EXPECT_EQ(s.max_allocated, base.mem_allocated + 216);
    EXPECT_EQ(s.max_blocks, base.num_blocks + 2) << "a resize counts no block";
    a = mem_realloc(a, 8); // shrinking leaves the mark
    s = mem_get_stats();
    EXPECT_EQ(s.mem_allocated, base.mem_allocated + 24);
    EXPECT_EQ(s.max_allocated, base.mem_allocated + 216);
    // Resizing to zero releases the block and returns null, so `a` must not be freed again
    // afterwards.
    EXPECT_EQ(mem_realloc(a, 0), nullptr);
    s = mem_get_stats();
    EXPECT_EQ(s.num_blocks, base.num_blocks);
    EXPECT_EQ(s.mem_allocated, base.mem_allocated);
    EXPECT_EQ(s.max_blocks, base.num_blocks + 2);
    for (void* p : pad) {
        mem_free(p);
    }
}

TEST(Memory, StatisticsStayExactWithSeveralThreads)
{
    // Four threads allocate, resize and release at once: no change may be lost, and the marks lie
    // between one thread's and all four threads' peak.
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    constexpr int kHeld = 8;
    const MemStats before = mem_get_stats();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        // `t` is captured by value because the loop variable changes while the threads run. It
        // also shifts the sizes, so the threads do not ask for the same sequence.
        threads.emplace_back([t] {
            void* held[kHeld];
            for (int round = 0; round < kRounds; round++) {
                for (int i = 0; i < kHeld; i++) {
                    held[i] = mem_malloc(static_cast<size_t>(1 + (round + i + t) % 64));
                }
                // The resized slot moves on with each round. Its block goes from at most 80
                // counted bytes to 116, which mixes resize updates with the other threads'
                // allocations and releases.
                held[round % kHeld] = mem_realloc(held[round % kHeld], 100);
                for (void* p : held) {
                    mem_free(p);
                }
            }
        });
    }
    // The counters are comparable only once every thread has finished and released its blocks.
    for (std::thread& thread : threads) {
        thread.join();
    }
    const MemStats after = mem_get_stats();
    EXPECT_EQ(after.num_blocks, before.num_blocks);
    EXPECT_EQ(after.mem_allocated, before.mem_allocated);
    // Even if the threads happened to run one after another, a single thread holds 8 blocks at
    // once, so the mark must reach at least that.
    EXPECT_GE(after.max_blocks, before.num_blocks + kHeld);
    EXPECT_LE(after.max_blocks, std::max(before.max_blocks, before.num_blocks + kThreads * kHeld));
    // At most one of a thread's 8 blocks has been resized: 7 * 80 + 116 = 676 bytes. Four threads
    // therefore stay within 2704 bytes above the start, unless an older peak was higher.
    EXPECT_LE(after.max_allocated,
              std::max(before.max_allocated, before.mem_allocated + kThreads * (7 * mem_block_size(64) + 116)));
}

TEST(Memory, ZeroAndHugeRequestsFailWithoutCounting)
{
    MemStats before = mem_get_stats();
    EXPECT_EQ(mem_malloc(0), nullptr);
    // Requests whose size would wrap the 32-bit size word are refused, not turned into tiny blocks.
    EXPECT_EQ(mem_malloc(SIZE_MAX), nullptr);
    EXPECT_EQ(mem_malloc(0xFFFFFFFFu), nullptr);
    // Rounding gives 0xFFFFFFF8, and 12 more bytes would wrap to 4 in 32 bits, a block far smaller
    // than the request.
    EXPECT_EQ(mem_malloc(0xFFFFFFF4u), nullptr);
    // This request rounds to 0xFFFFFFF4, and with the 12 bytes the total is exactly 2^32, just
    // past what the size word can hold. The size function answers 0 for it.
    EXPECT_EQ(mem_block_size(0xFFFFFFFFu - 12), 0u);
    MemStats after = mem_get_stats();
    EXPECT_EQ(after.mem_allocated, before.mem_allocated);
    EXPECT_EQ(after.num_blocks, before.num_blocks);

    void* p = mem_malloc(10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mem_realloc(p, SIZE_MAX), nullptr);
    // The old block stays valid and counted.
    std::memset(p, 1, 10);
    mem_free(p);
    EXPECT_EQ(mem_get_stats().mem_allocated, before.mem_allocated);
}

TEST(Memory, BlocksAreAlignedForAnyType)
{
    void* blocks[40];
    for (size_t i = 0; i < 40; i++) {
        blocks[i] = mem_malloc(i + 1);
        ASSERT_NE(blocks[i], nullptr);
        // The guard and size word take the 8 bytes before the data. With a 16-byte alignment the
        // data cannot simply start 8 bytes into an aligned host block, so the layout must allow
        // for that.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % alignof(std::max_align_t), 0u);
        // A long double needs the strictest alignment on x86-64; UBSan would flag a misaligned store.
        if (i + 1 >= sizeof(long double)) {
            *static_cast<long double*>(blocks[i]) = 1.5L;
        }
    }
    for (size_t i = 0; i < 40; i++) {
        // New sizes run from 50 to 167, so a resize that moves the block has to restore the
        // alignment as well.
        blocks[i] = mem_realloc(blocks[i], 3 * i + 50);
        ASSERT_NE(blocks[i], nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % alignof(std::max_align_t), 0u);
        mem_free(blocks[i]);
    }
}

TEST(Memory, FooterDamageIsReportedOnFreeAndRealloc)
{
    DebugCapture capture;
    // An 8-byte request has a 12-byte data area: bytes 8 to 11 are slack.
    auto* p = static_cast<unsigned char*>(mem_malloc(8));
    ASSERT_NE(p, nullptr);
    // Writes through the slack up to the last byte before the footer. This overrun past the 8
    // requested bytes goes unreported, because only the guard words are checked.
    std::memset(p, 0x55, 12);
    mem_free(p);
    EXPECT_EQ(capture.text(), "");

    p = static_cast<unsigned char*>(mem_malloc(8));
    // Offset 12 is the first byte of the footer guard; offset 15, used further down, is the last.
    // Together they show that both ends of the word are compared.
    p[12] = 0;
    mem_free(p);
    EXPECT_EQ(capture.text(), "Memory footer stomped.\n");

    capture.clear();
    p = static_cast<unsigned char*>(mem_malloc(8));
    p[15] = 0;
    // The old guards are checked on the way into a resize. The damage is reported, yet the resize
    // still goes ahead and returns a usable block.
    p = static_cast<unsigned char*>(mem_realloc(p, 40));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(capture.text(), "Memory footer stomped.\n");
    // The resized block carries fresh guards.
    capture.clear();
    mem_free(p);
    EXPECT_EQ(capture.text(), "");
}

TEST(Memory, HeaderDamageIsReportedFirstAndTheBlockIsStillReleased)
{
    DebugCapture capture;
    MemStats before = mem_get_stats();
    auto* p = static_cast<unsigned char*>(mem_malloc(8));
    ASSERT_NE(p, nullptr);
    // Overwrite the header guard and the size word, and the footer too.
    std::memset(p - 8, 0x11, 8);
    p[12] = 0;
    mem_free(p);
    // The footer is still found and the counters still drop by the right amount although the size
    // word now holds 0x11111111. Freeing therefore cannot depend on that word.
    EXPECT_EQ(capture.text(), "Memory header stomped.\nMemory footer stomped.\n");
    MemStats after = mem_get_stats();
    EXPECT_EQ(after.num_blocks, before.num_blocks);
    EXPECT_EQ(after.mem_allocated, before.mem_allocated);
}

TEST(Memory, ReallocKeepsDataAndFollowsTheNullAndZeroRules)
{
    MemStats before = mem_get_stats();
    // A null pointer makes the resize act as an allocation: 5 bytes become 8 + 12 = 20 counted
    // bytes and one more block.
    auto* p = static_cast<char*>(mem_realloc(nullptr, 5));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mem_get_stats().num_blocks, before.num_blocks + 1);
    EXPECT_EQ(mem_get_stats().mem_allocated, before.mem_allocated + 20);
    std::memcpy(p, "abcd", 5);
    p = static_cast<char*>(mem_realloc(p, 5000));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "abcd");
    EXPECT_EQ(mem_get_stats().num_blocks, before.num_blocks + 1);
    EXPECT_EQ(mem_get_stats().mem_allocated, before.mem_allocated + mem_block_size(5000));
    EXPECT_GE(mem_get_stats().max_allocated, before.mem_allocated + mem_block_size(5000));
    p = static_cast<char*>(mem_realloc(p, 2));
    ASSERT_NE(p, nullptr);
    // Only two bytes survive the shrink and the terminator is gone, so this compares memory
    // instead of strings.
    EXPECT_EQ(std::memcmp(p, "ab", 2), 0);
    EXPECT_EQ(mem_realloc(p, 0), nullptr);
    EXPECT_EQ(mem_get_stats().num_blocks, before.num_blocks);
    EXPECT_EQ(mem_get_stats().mem_allocated, before.mem_allocated);
}

// Fails the way the C library does, leaving the old block untouched.
void* failing_realloc(void*, size_t)
{
    return nullptr;
}

TEST(Memory, FailedReallocLogsAndKeepsTheOldBlock)
{
    DebugCapture capture;
    auto* p = static_cast<char*>(mem_malloc(16));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "still here", 11);
    MemStats before = mem_get_stats();
    // A null entry selects the default function, so only resizing fails here. The defaults return
    // before the checks, and the final free goes through them.
    mem_set_host_allocator(nullptr, failing_realloc, nullptr);
    void* q = mem_realloc(p, 64);
    mem_set_host_allocator(nullptr, nullptr, nullptr);
    EXPECT_EQ(q, nullptr);
    // The location prefix is part of the compared text, so changing it in the allocator's message
    // breaks this test.
    EXPECT_EQ(capture.text(), "src/plib/vxw/memory,143: Realloc failure.\n");
    EXPECT_STREQ(p, "still here");
    MemStats after = mem_get_stats();
    EXPECT_EQ(after.mem_allocated, before.mem_allocated);
    EXPECT_EQ(after.num_blocks, before.num_blocks);
    mem_free(p);
}

// These three wrappers hand requests straight to the C library, so their blocks have no guards and
// appear in no statistics.
void* plain_malloc(size_t size)
{
    return std::malloc(size);
}
void* plain_realloc(void* p, size_t size)
{
    return std::realloc(p, size);
}
void plain_free(void* p)
{
    std::free(p);
}

TEST(Memory, CheckPrintsStatisticsOnlyForTheGuardedAllocator)
{
    DebugCapture capture;
    void* p = mem_malloc(1);
    // Taken while `p` is alive, so the printed totals include it; this is why the last check
    // expects one block fewer.
    MemStats stats = mem_get_stats();
    mem_check();
    char expected[256];
    std::snprintf(expected, sizeof(expected),
        "Current memory allocated: %6d blocks, %9u bytes total\nMax memory allocated:     %6d blocks, %9u bytes total\n",
        stats.num_blocks, stats.mem_allocated, stats.max_blocks, stats.max_allocated);
    EXPECT_EQ(capture.text(), expected);
    mem_free(p);

    capture.clear();
    mem_register_func(plain_malloc, plain_realloc, plain_free);
    void* plain = mem_malloc(4);
    mem_check();
    // Must be freed before the guarded functions return, since they would look for a header this
    // block does not have.
    mem_free(plain);
    mem_register_func(nullptr, nullptr, nullptr);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(mem_get_stats().num_blocks, stats.num_blocks - 1);
}

TEST(Memory, StrdupCopiesThroughTheHook)
{
    EXPECT_EQ(mem_strdup(nullptr), nullptr);
    MemStats before = mem_get_stats();
    char* copy = mem_strdup("hello");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "hello");
    // Five letters and the terminator make 6 bytes, counted as 8 + 12 = 20.
    EXPECT_EQ(mem_get_stats().mem_allocated, before.mem_allocated + 20);
    mem_free(copy);
}

} // namespace

namespace drovane {
// Declared in the named namespace, because inside the unnamed one it would refer to a different
// variable.
extern bool VXW_win_init_flag;
}

namespace {

int host_calls = 0;

void* counted_malloc(size_t size)
{
    host_calls++;
    return std::malloc(size);
}

// Freed small blocks are kept per thread and handed out again by size class, only while the C library
// is the host; the statistics count what is in use, not what is kept.
TEST(Memory, FreedSmallBlocksAreReusedWhileTheHostIsTheCLibrary)
{
    MemStats start = mem_get_stats();
    for (size_t size : { size_t{1}, size_t{24}, size_t{1000}, size_t{1024}, size_t{4096} }) {
        void* p = mem_malloc(size);
        ASSERT_NE(p, nullptr);
        mem_free(p);
        EXPECT_EQ(mem_get_stats().num_blocks, start.num_blocks);
        EXPECT_EQ(mem_get_stats().mem_allocated, start.mem_allocated);
        void* q = mem_malloc(size);
        // The next request of the same size on this thread must get the block just released. Its
        // counted size is added again in full, as for a new block.
        EXPECT_EQ(q, p) << size;
        std::memset(q, 0x5A, size);
        EXPECT_EQ(mem_get_stats().mem_allocated, start.mem_allocated + mem_block_size(size));
        mem_free(q);
    }

    // A block grown and shrunk across classes keeps its bytes.
    auto* text = static_cast<char*>(mem_malloc(20));
    // The text has 19 characters, so 20 bytes include the terminator that the string comparison
    // needs.
    std::memcpy(text, "kept across classes", 20);
    text = static_cast<char*>(mem_realloc(text, 3000));
    ASSERT_NE(text, nullptr);
    text = static_cast<char*>(mem_realloc(text, 20));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "kept across classes");
    mem_free(text);

    // Another host sees every request.
    mem_set_host_allocator(counted_malloc, nullptr, nullptr);
    host_calls = 0;
    // A kept block of this size is available from the loop above. Serving it would leave the
    // counter below 3, so three calls show that a foreign host bypasses the kept blocks.
    for (int i = 0; i < 3; i++)
        mem_free(mem_malloc(1000));
    mem_set_host_allocator(nullptr, nullptr, nullptr);
    EXPECT_EQ(host_calls, 3);
    EXPECT_EQ(mem_get_stats().num_blocks, start.num_blocks);
    EXPECT_EQ(mem_get_stats().mem_allocated, start.mem_allocated);
}

TEST(Memory, HooksAreFrozenOnceTheWindowSystemIsUp)
{
    // Setting the flag by hand stands in for a running window system. It is cleared right after
    // the registration attempt so that later tests can change hooks again.
    VXW_win_init_flag = true;
    mem_register_func(plain_malloc, plain_realloc, plain_free);
    VXW_win_init_flag = false;
    MemStats before = mem_get_stats();
    void* p = mem_malloc(4);
    // The plain functions count nothing, so a rising block count proves that the registration was
    // ignored.
    EXPECT_EQ(mem_get_stats().num_blocks, before.num_blocks + 1);
    mem_free(p);
}

} // namespace
