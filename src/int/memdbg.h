// Interpreter memory layer: allocations that never fail and name their call site when they would.
#pragma once

#include <cstddef>

namespace drovane {

using MemoryAllocFunc = void* (*)(size_t size);
using MemoryReallocFunc = void* (*)(void* ptr, size_t size);
using MemoryFreeFunc = void (*)(void* ptr);
using MemoryOutputFunc = void (*)(const char* text);

// None of these returns a failure: an exhausted allocation reports the call site and ends the process with status 1.
void* mymalloc(size_t size, const char* file, int line);
void* myrealloc(void* ptr, size_t size, const char* file, int line);
// A null pointer is a fatal error, as in the allocation calls.
void myfree(void* ptr, const char* file, int line);
// Zero-filled count * size bytes; a product that does not fit in size_t is treated as exhausted memory.
void* mycalloc(size_t count, size_t size, const char* file, int line);
char* mystrdup(const char* text, const char* file, int line);

// Later allocations go to the new hooks; blocks made before must still be releasable through them.
void memoryRegisterAlloc(MemoryAllocFunc mallocFunc, MemoryReallocFunc reallocFunc, MemoryFreeFunc freeFunc);
void memoryRegisterDebug(MemoryOutputFunc outputFunc);
int my_check_all();

void* defaultMalloc(size_t size);
void* defaultRealloc(void* ptr, size_t size);
void defaultFree(void* ptr);
void defaultOutput(const char* text);

} // namespace drovane
