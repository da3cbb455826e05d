// Guarded allocator: every block carries its size and two guard words so that overruns are reported.
#include "plib/vxw/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "plib/vxw/debug.h"

namespace drovane {

// Set by win_init; hooks may only change before the window system is up.
extern bool VXW_win_init_flag;

namespace {

// Host layout: [size copy, its complement][size word][header guard][data ...][footer guard].
// The 8-byte prefix keeps the data at a 16-byte offset so it is aligned for any type, and the
// trusted size copy lets a release find the footer even when the size word was overwritten.
constexpr size_t kPrefix = 16;
constexpr size_t kLogicalHeader = 8;
static_assert(alignof(std::max_align_t) <= kPrefix, "block data must stay aligned for any type");
// Largest request whose logical size still fits the 32-bit size word.
constexpr size_t kMaxRequest = 0xFFFFFFFFu - 32;

void* guarded_malloc(size_t size);
void* guarded_realloc(void* ptr, size_t size);
void guarded_free(void* ptr);

MallocFunc p_malloc = guarded_malloc;
ReallocFunc p_realloc = guarded_realloc;
FreeFunc p_free = guarded_free;

MallocFunc host_malloc = std::malloc;
ReallocFunc host_realloc = std::realloc;
FreeFunc host_free = std::free;

// The audio thread may allocate too. The live counts share one word, changed by one atomic add per
// call: bytes in the high half (wrapping as a 32-bit count does), blocks in the low half offset by
// 2^31 so that a count passing through zero never borrows from the bytes. Every value the word takes
// is seen by the call that made it, which raises the high-water marks: they stay exact without a lock.
constexpr uint64_t kBlockBias = uint64_t{1} << 31;
std::atomic<uint64_t> live{kBlockBias};
std::atomic<int32_t> max_blocks{0};
std::atomic<uint32_t> max_allocated{0};

uint64_t live_delta(uint32_t bytes, uint32_t blocks)
{
    return (static_cast<uint64_t>(bytes) << 32) + blocks;
}

int32_t live_blocks(uint64_t word)
{
    return static_cast<int32_t>(static_cast<uint32_t>(word) - static_cast<uint32_t>(kBlockBias));
}

uint32_t live_bytes(uint64_t word)
{
    return static_cast<uint32_t>(word >> 32);
}

template <typename T>
void raise_to(std::atomic<T>& mark, T value)
{
    T seen = mark.load(std::memory_order_relaxed);
    while (value > seen && !mark.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

// Adds to the live counts and raises the high-water marks to the result.
void count_up(uint32_t bytes, uint32_t blocks)
{
    const uint64_t delta = live_delta(bytes, blocks);
    const uint64_t now = live.fetch_add(delta, std::memory_order_relaxed) + delta;
    raise_to(max_blocks, live_blocks(now));
    raise_to(max_allocated, live_bytes(now));
}

void count_down(uint32_t bytes, uint32_t blocks)
{
    live.fetch_sub(live_delta(bytes, blocks), std::memory_order_relaxed);
}

uint32_t load32(const unsigned char* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

void store32(unsigned char* p, uint32_t value)
{
    std::memcpy(p, &value, sizeof(value));
}

// Writes the prefix, size word and both guards of a block of logical size t; returns the data pointer.
unsigned char* frame_block(unsigned char* host, uint32_t total)
{
    store32(host, total);
    store32(host + 4, ~total);
    unsigned char* data = host + kPrefix;
    store32(data - 8, total);
    store32(data - 4, MEM_HEADER_GUARD);
    store32(data - kLogicalHeader + total - 4, MEM_FOOTER_GUARD);
    return data;
}

// Reports damaged guards; returns the block's logical size, or 0 when it cannot be trusted.
uint32_t check_block(unsigned char* data)
{
    unsigned char* host = data - kPrefix;
    if (load32(data - 4) != MEM_HEADER_GUARD) {
        debug_printf("Memory header stomped.\n");
    }
    uint32_t total = load32(host);
    if (load32(host + 4) != ~total) {
        // Both size records are suspect: reading a footer at a wild offset would be worse than not checking.
        return 0;
    }
    if (load32(data - kLogicalHeader + total - 4) != MEM_FOOTER_GUARD) {
        debug_printf("Memory footer stomped.\n");
    }
    return total;
}

void* guarded_malloc(size_t size)
{
    uint32_t total = mem_block_size(size);
    if (total == 0) {
        return nullptr;
    }
    auto* host = static_cast<unsigned char*>(host_malloc(total + (kPrefix - kLogicalHeader)));
    if (host == nullptr) {
        return nullptr;
    }
    unsigned char* data = frame_block(host, total);
    count_up(total, 1);
    return data;
}

void guarded_free(void* ptr)
{
    if (ptr == nullptr) {
        return;
    }
    auto* data = static_cast<unsigned char*>(ptr);
    uint32_t total = check_block(data);
    count_down(total, 1);
    host_free(data - kPrefix);
}

void* guarded_realloc(void* ptr, size_t size)
{
    if (ptr == nullptr) {
        return p_malloc(size);
    }
    auto* data = static_cast<unsigned char*>(ptr);
    uint32_t old_total = check_block(data);
    if (size == 0) {
        count_down(old_total, 1);
        host_free(data - kPrefix);
        return nullptr;
    }
    uint32_t total = mem_block_size(size);
    unsigned char* host = nullptr;
    if (total != 0) {
        host = static_cast<unsigned char*>(host_realloc(data - kPrefix, total + (kPrefix - kLogicalHeader)));
    }
    if (host == nullptr) {
        // The old block stays, and so do its bytes in the counts.
        debug_printf("%s,%u: ", "src/plib/vxw/memory", 143u);
        debug_printf("Realloc failure.\n");
        return nullptr;
    }
    // The old size out and the new one in as one change: the high-water mark sees the size that results.
    if (total >= old_total) {
        count_up(total - old_total, 0);
    } else {
        count_down(old_total - total, 0);
    }
    return frame_block(host, total);
}

} // namespace

uint32_t mem_block_size(size_t size)
{
    if (size == 0 || size > kMaxRequest) {
        return 0;
    }
    return static_cast<uint32_t>(((size + 12) & ~static_cast<size_t>(3)) + 4);
}

void* mem_malloc(size_t size)
{
    return p_malloc(size);
}

void* mem_realloc(void* ptr, size_t size)
{
    return p_realloc(ptr, size);
}

void mem_free(void* ptr)
{
    p_free(ptr);
}

char* mem_strdup(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(p_malloc(length + 1));
    if (copy == nullptr) {
        return nullptr;
    }
    std::memcpy(copy, text, length + 1);
    return copy;
}

void mem_check()
{
    if (p_malloc != guarded_malloc) {
        return;
    }
    MemStats stats = mem_get_stats();
    debug_printf("Current memory allocated: %6d blocks, %9u bytes total\n", stats.num_blocks, stats.mem_allocated);
    debug_printf("Max memory allocated:     %6d blocks, %9u bytes total\n", stats.max_blocks, stats.max_allocated);
}

void mem_register_func(MallocFunc malloc_func, ReallocFunc realloc_func, FreeFunc free_func)
{
    if (VXW_win_init_flag) {
        return;
    }
    if (malloc_func == nullptr || realloc_func == nullptr || free_func == nullptr) {
        // A missing hook would crash the next call; fall back to the guarded set instead.
        malloc_func = guarded_malloc;
        realloc_func = guarded_realloc;
        free_func = guarded_free;
    }
    p_malloc = malloc_func;
    p_realloc = realloc_func;
    p_free = free_func;
}

MemStats mem_get_stats()
{
    // A call may have changed the counts and not yet raised the marks: the counts read did occur, so
    // they raise the marks first and the four figures agree.
    const uint64_t now = live.load(std::memory_order_relaxed);
    raise_to(max_blocks, live_blocks(now));
    raise_to(max_allocated, live_bytes(now));
    return MemStats{live_blocks(now), max_blocks.load(std::memory_order_relaxed), live_bytes(now),
                    max_allocated.load(std::memory_order_relaxed)};
}

void mem_set_host_allocator(MallocFunc malloc_func, ReallocFunc realloc_func, FreeFunc free_func)
{
    host_malloc = malloc_func != nullptr ? malloc_func : std::malloc;
    host_realloc = realloc_func != nullptr ? realloc_func : std::realloc;
    host_free = free_func != nullptr ? free_func : std::free;
}

} // namespace drovane
