// Memory manager: allocation through exchangeable hooks, by default a guarded allocator with statistics.
#pragma once

#include <cstddef>
#include <cstdint>

namespace drovane {

using MallocFunc = void* (*)(size_t size);
using ReallocFunc = void* (*)(void* ptr, size_t size);
using FreeFunc = void (*)(void* ptr);

constexpr uint32_t MEM_HEADER_GUARD = 0xFEEDFACE;
constexpr uint32_t MEM_FOOTER_GUARD = 0xBEEFCAFE;

// Blocks handed out are aligned for any type. Null for 0 bytes or a failed allocation.
void* mem_malloc(size_t size);
// Null pointer: as mem_malloc. Size 0: releases the block and gives null. On failure the old block stays valid.
void* mem_realloc(void* ptr, size_t size);
void mem_free(void* ptr);
// A copy made through the allocate hook; null for null or a failed allocation.
char* mem_strdup(const char* text);
// Prints the block and byte statistics through debug_printf while the guarded allocator is in force.
void mem_check();
// Replaces the three hooks; ignored once the window system is up.
void mem_register_func(MallocFunc malloc_func, ReallocFunc realloc_func, FreeFunc free_func);

struct MemStats {
    int32_t num_blocks;
    int32_t max_blocks;
    uint32_t mem_allocated;
    uint32_t max_allocated;
};
MemStats mem_get_stats();

// Test seam: the host allocator under the guarded routines (null arguments restore the C library's).
void mem_set_host_allocator(MallocFunc malloc_func, ReallocFunc realloc_func, FreeFunc free_func);
// Total size a guarded block of n bytes counts in the statistics (guards and rounding included); 0 when too large.
uint32_t mem_block_size(size_t size);

} // namespace drovane
