// Guarded allocator: every block carries its size and two guard words so that overruns are reported.
#include "plib/vxw/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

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

// The audio thread may allocate too; the statistics are the only shared state worth guarding.
std::mutex stats_lock;
int32_t num_blocks = 0;
int32_t max_blocks = 0;
uint32_t mem_allocated = 0;
uint32_t max_allocated = 0;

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

void count_bytes(uint32_t total)
{
    mem_allocated += total;
    if (mem_allocated > max_allocated) {
        max_allocated = mem_allocated;
    }
}

void count_block()
{
    num_blocks++;
    if (num_blocks > max_blocks) {
        max_blocks = num_blocks;
    }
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
    std::lock_guard<std::mutex> guard(stats_lock);
    count_block();
    count_bytes(total);
    return data;
}

void guarded_free(void* ptr)
{
    if (ptr == nullptr) {
        return;
    }
    auto* data = static_cast<unsigned char*>(ptr);
    uint32_t total = check_block(data);
    {
        std::lock_guard<std::mutex> guard(stats_lock);
        mem_allocated -= total;
        num_blocks--;
    }
    host_free(data - kPrefix);
}

void* guarded_realloc(void* ptr, size_t size)
{
    if (ptr == nullptr) {
        return p_malloc(size);
    }
    auto* data = static_cast<unsigned char*>(ptr);
    uint32_t old_total = check_block(data);
    {
        std::lock_guard<std::mutex> guard(stats_lock);
        mem_allocated -= old_total;
    }
    if (size == 0) {
        {
            std::lock_guard<std::mutex> guard(stats_lock);
            num_blocks--;
        }
        host_free(data - kPrefix);
        return nullptr;
    }
    uint32_t total = mem_block_size(size);
    unsigned char* host = nullptr;
    if (total != 0) {
        host = static_cast<unsigned char*>(host_realloc(data - kPrefix, total + (kPrefix - kLogicalHeader)));
    }
    if (host == nullptr) {
        {
            std::lock_guard<std::mutex> guard(stats_lock);
            mem_allocated += old_total;
        }
        debug_printf("%s,%u: ", "src/plib/vxw/memory", 143u);
        debug_printf("Realloc failure.\n");
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(stats_lock);
    count_bytes(total);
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
    std::lock_guard<std::mutex> guard(stats_lock);
    return MemStats{num_blocks, max_blocks, mem_allocated, max_allocated};
}

void mem_set_host_allocator(MallocFunc malloc_func, ReallocFunc realloc_func, FreeFunc free_func)
{
    host_malloc = malloc_func != nullptr ? malloc_func : std::malloc;
    host_realloc = realloc_func != nullptr ? realloc_func : std::realloc;
    host_free = free_func != nullptr ? free_func : std::free;
}

} // namespace drovane
