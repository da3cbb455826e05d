// Interpreter memory layer: thin wrappers over three exchangeable hooks.
#include "int/memdbg.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"

namespace drovane {

// Routes allocation, reallocation and release through replaceable function pointers, which start
// out as the C library's functions. The my* wrappers call the current hooks and treat a null
// result as fatal: they print the operation, size and call site through the output hook and end
// the process. Callers therefore need no null checks. The hooks are shared by the whole process,
// so a block may be released by a different hook than the one that made it if they are exchanged
// in between.
static MemoryAllocFunc mallocPtr = defaultMalloc;
static MemoryReallocFunc reallocPtr = defaultRealloc;
static MemoryFreeFunc freePtr = defaultFree;
static MemoryOutputFunc outputFunc = defaultOutput;

void* defaultMalloc(size_t size)
{
    return malloc(size);
}

void* defaultRealloc(void* ptr, size_t size)
{
    return realloc(ptr, size);
}

void defaultFree(void* ptr)
{
    free(ptr);
}

void defaultOutput(const char* text)
{
    printf("%s", text);
    fflush(stdout);
}

static void debug_out(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void debug_out(const char* format, ...)
{
    // A null output hook silences messages; the fatal paths still end the process.
    if (outputFunc == nullptr) {
        return;
    }
    char buffer[256];
    va_list args;
    va_start(args, format);
    // Messages are cut to 255 characters, since vsnprintf keeps the last byte for the terminator.
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    outputFunc(buffer);
}

[[noreturn]] static void error(const char* operation, size_t size, const char* file, int line)
{
    debug_out("%s: Error allocating block of size %ld (%x), %s %d\n", operation, (long)size, (unsigned)size, file, line);
    platform_exit(1);
    // A test's end that returns cannot resume here.
    std::abort();
}

void* mymalloc(size_t size, const char* file, int line)
{
    // The guarded allocator answers null for 0 bytes, which must not read as exhaustion.
    if (size == 0) {
        size = 1;
    }
    void* ptr = mallocPtr(size);
    if (ptr == nullptr) {
        error("malloc", size, file, line);
    }
    return ptr;
}

// On success the old pointer must no longer be used, even when the size shrinks, because the block
// may have moved.
void* myrealloc(void* ptr, size_t size, const char* file, int line)
{
    ptr = reallocPtr(ptr, size);
    if (ptr == nullptr) {
        error("realloc", size, file, line);
    }
    return ptr;
}

void myfree(void* ptr, const char* file, int line)
{
    if (ptr == nullptr) {
        debug_out("free: free of a null ptr, %s %d\n", file, line);
        platform_exit(1);
        // Reached if platform_exit returns; the release hook is then not called for the null
        // pointer.
        return;
    }
    freePtr(ptr);
}

void* mycalloc(size_t count, size_t size, const char* file, int line)
{
    // Dividing tests for overflow before the product is formed; testing size first avoids dividing
    // by zero.
    if (size != 0 && count > SIZE_MAX / size) {
        error("calloc", size, file, line);
    }
    size_t total = count * size;
    // A zero total asks for 1 byte, so a hook that answers null for 0 bytes is not mistaken for
    // exhausted memory.
    void* ptr = mallocPtr(total != 0 ? total : 1);
    if (ptr == nullptr) {
        error("calloc", size, file, line);
    }
    // The malloc hook promises no cleared memory, so the zeros are written here.
    memset(ptr, 0, total);
    return ptr;
}

char* mystrdup(const char* text, const char* file, int line)
{
    size_t size = strlen(text) + 1;
    // Calls the hook directly so that a failure is reported as "strdup". The terminator makes the
    // size at least 1, even for empty text.
    char* copy = static_cast<char*>(mallocPtr(size));
    if (copy == nullptr) {
        error("strdup", size, file, line);
    }
    memcpy(copy, text, size);
    return copy;
}

void memoryRegisterAlloc(MemoryAllocFunc mallocFunc, MemoryReallocFunc reallocFunc, MemoryFreeFunc freeFunc)
{
    mallocPtr = mallocFunc;
    reallocPtr = reallocFunc;
    freePtr = freeFunc;
}

void memoryRegisterDebug(MemoryOutputFunc func)
{
    // Passing null turns the messages off.
    outputFunc = func;
}

int my_check_all()
{
    return 0;
}

} // namespace drovane
