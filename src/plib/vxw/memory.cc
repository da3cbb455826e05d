// Guarded allocator: every block carries its size and two guard words so that overruns are reported.
#include "plib/vxw/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

#include "plib/vxw/debug.h"

#if defined(__SANITIZE_ADDRESS__)
#define DROVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DROVANE_ASAN 1
#endif
#endif
#ifdef DROVANE_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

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

// The audio thread may allocate too. The live counts are words that add up: bytes in the high half
// (wrapping as a 32-bit count does), blocks in the low half, offset by 2^31 in the shared word so that a
// count passing through zero never borrows from the bytes of the sum. Each thread that allocates takes
// a word of its own, which only it writes (a plain store, no locked instruction on every call); the
// counts are the sum of the shared word and every thread's word. A thread's word outlives the thread
// and goes to the next one that takes its place; threads beyond the words change the shared word with
// atomic adds. Every allocation raises the high-water marks to the sum it sees, so they are exact for
// one thread and lie between one thread's peak and all threads' peaks for several.
constexpr uint64_t kBlockBias = uint64_t{1} << 31;
std::atomic<uint64_t> live{kBlockBias};
std::atomic<int32_t> max_blocks{0};
std::atomic<uint32_t> max_allocated{0};

constexpr int kCountWords = 16;

struct alignas(64) CountWord {
    std::atomic<uint64_t> word{0};
    std::atomic<int> taken{0};
};

CountWord count_words[kCountWords];
// Words handed out so far: sums stop there.
std::atomic<int> count_words_used{0};

struct CountWordOwner {
    int index = -2; // -2: none taken yet; -1: the shared word
    ~CountWordOwner()
    {
        if (index >= 0) {
            count_words[index].taken.store(0, std::memory_order_release);
        }
        index = -1;
    }
};

thread_local CountWordOwner count_word_owner;

// The calling thread's word, taken on its first call; null for the shared word.
std::atomic<uint64_t>* own_count_word()
{
    CountWordOwner& owner = count_word_owner;
    if (owner.index == -2) {
        owner.index = -1;
        for (int i = 0; i < kCountWords; i++) {
            int expected = 0;
            if (count_words[i].taken.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
                owner.index = i;
                int used = count_words_used.load(std::memory_order_relaxed);
                while (used < i + 1
                    && !count_words_used.compare_exchange_weak(used, i + 1, std::memory_order_relaxed)) {
                }
                break;
            }
        }
    }
    return owner.index >= 0 ? &count_words[owner.index].word : nullptr;
}

uint64_t live_sum()
{
    uint64_t sum = live.load(std::memory_order_relaxed);
    const int used = count_words_used.load(std::memory_order_relaxed);
    for (int i = 0; i < used; i++) {
        sum += count_words[i].word.load(std::memory_order_relaxed);
    }
    return sum;
}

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

// Adds delta (negative as its two's complement) to the calling thread's count word.
void count_add(uint64_t delta)
{
    std::atomic<uint64_t>* own = own_count_word();
    if (own != nullptr) {
        own->store(own->load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    } else {
        live.fetch_add(delta, std::memory_order_relaxed);
    }
}

// Adds to the live counts and raises the high-water marks to the result.
void count_up(uint32_t bytes, uint32_t blocks)
{
    count_add(live_delta(bytes, blocks));
    const uint64_t now = live_sum();
    raise_to(max_blocks, live_blocks(now));
    raise_to(max_allocated, live_bytes(now));
}

void count_down(uint32_t bytes, uint32_t blocks)
{
    count_add(uint64_t{0} - live_delta(bytes, blocks));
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

// Each thread keeps a few freed small blocks by size class and hands them out again. The guard
// words push a block past the size the C library serves from its own per-thread cache (a 1 KB
// request becomes a 1,048-byte block), which would otherwise cost a locked trip to its bins on every
// call. Only blocks of the C library's allocator are kept, and only while it is the host.
constexpr size_t kClassBytes = 16;
constexpr size_t kCachedMax = 4096 + 64;
constexpr size_t kClasses = kCachedMax / kClassBytes + 1;
constexpr uint8_t kPerClass = 8;

bool host_is_default = true;
// Until another host is set, every block of a cached size was allocated as large as its class.
bool host_was_replaced = false;
// The header guard of a kept block: a second free of it is refused instead of linking it twice.
constexpr uint32_t kCachedGuard = 0xFEEDF00Du;

struct BlockCache {
    void* head[kClasses] = {};
    uint8_t count[kClasses] = {};
    // Set once the thread's cache is gone: blocks freed later go straight back to the host.
    bool closed = false;

#ifdef DROVANE_ASAN
    // The leak checker does not look into thread-local storage: the kept blocks are reachable from here.
    BlockCache() { __lsan_register_root_region(this, sizeof(*this)); }
#else
    BlockCache() = default;
#endif

    ~BlockCache()
    {
#ifdef DROVANE_ASAN
        __lsan_unregister_root_region(this, sizeof(*this));
#endif
        closed = true;
        for (size_t cls = 0; cls < kClasses; cls++) {
            while (head[cls] != nullptr) {
                void* block = head[cls];
#ifdef DROVANE_ASAN
                ASAN_UNPOISON_MEMORY_REGION(block, cls * kClassBytes);
#endif
                std::memcpy(&head[cls], block, sizeof(void*));
                std::free(block);
            }
            count[cls] = 0;
        }
    }
};

thread_local BlockCache block_cache;

// The host bytes a block of logical size total takes, and its class (0: not cached).
size_t host_bytes(uint32_t total, size_t* cls)
{
    size_t bytes = total + (kPrefix - kLogicalHeader);
    if (!host_is_default || bytes > kCachedMax) {
        *cls = 0;
        return bytes;
    }
    *cls = (bytes + kClassBytes - 1) / kClassBytes;
    return *cls * kClassBytes;
}

unsigned char* cache_take(size_t cls)
{
    BlockCache& cache = block_cache;
    void* block = cache.head[cls];
    if (block == nullptr || cache.closed)
        return nullptr;
#ifdef DROVANE_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, cls * kClassBytes);
#endif
    std::memcpy(&cache.head[cls], block, sizeof(void*));
    cache.count[cls]--;
    return static_cast<unsigned char*>(block);
}

// Keeps the host block of a logical size; false when the caller must free it.
bool cache_keep(unsigned char* host, uint32_t total)
{
    if (total == 0)
        return false;
    size_t cls;
    host_bytes(total, &cls);
    if (cls == 0)
        return false;
    BlockCache& cache = block_cache;
    // A block that came from another host allocator may be smaller than its class.
    if (cache.closed || cache.count[cls] >= kPerClass
        || (host_was_replaced && malloc_usable_size(host) < cls * kClassBytes))
        return false;
    std::memcpy(host, &cache.head[cls], sizeof(void*));
    store32(host + kPrefix - 4, kCachedGuard);
    cache.head[cls] = host;
    cache.count[cls]++;
#ifdef DROVANE_ASAN
    // The link stays readable so that the leak checker follows the chain.
    ASAN_POISON_MEMORY_REGION(host + sizeof(void*), cls * kClassBytes - sizeof(void*));
#endif
    return true;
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
    size_t cls;
    size_t bytes = host_bytes(total, &cls);
    unsigned char* host = cls != 0 ? cache_take(cls) : nullptr;
    if (host == nullptr) {
        host = static_cast<unsigned char*>(host_malloc(bytes));
    }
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
    if (load32(data - 4) == kCachedGuard) {
        debug_printf("Memory freed twice.\n");
        return;
    }
    uint32_t total = check_block(data);
    count_down(total, 1);
    if (!cache_keep(data - kPrefix, total)) {
        host_free(data - kPrefix);
    }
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
        size_t cls;
        host = static_cast<unsigned char*>(host_realloc(data - kPrefix, host_bytes(total, &cls)));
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
    const uint64_t now = live_sum();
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
    host_is_default = host_malloc == std::malloc && host_realloc == std::realloc && host_free == std::free;
    host_was_replaced = host_was_replaced || !host_is_default;
}

} // namespace drovane
