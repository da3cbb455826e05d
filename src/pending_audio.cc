// pending: stand-ins for the interpreter memory layer until it lands on main.
#include "pending_audio.h"

#include <cstdio>
#include <cstdlib>

namespace drovane {

// Heap wrappers over malloc, realloc and free that print the caller's file and line and exit with
// status 1 when an allocation yields null or a null pointer is freed. Weak linkage lets a strong
// definition elsewhere take the place of each one at link time.
#define PENDING __attribute__((weak))

PENDING void* mymalloc(size_t size, const char* file, int line)
{
    void* p = std::malloc(size);
    if (p == nullptr) {
        std::printf("malloc: Error allocating block of size %zu, %s %d\n", size, file, line);
        std::exit(1);
    }
    return p;
}

PENDING void* myrealloc(void* ptr, size_t size, const char* file, int line)
{
    void* p = std::realloc(ptr, size);
    if (p == nullptr) {
        std::printf("realloc: Error allocating block of size %zu, %s %d\n", size, file, line);
        std::exit(1);
    }
    return p;
}

PENDING void myfree(void* ptr, const char* file, int line)
{
    if (ptr == nullptr) {
        std::printf("free: free of a null ptr, %s %d\n", file, line);
        std::exit(1);
    }
    std::free(ptr);
}

} // namespace drovane
