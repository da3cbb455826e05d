// Routes the allocators of the associative arrays, the archive database and the interpreter to guarded memory.
#pragma once

#include <cstddef>

namespace drovane {

// Always 0.
int gmemory_init();

// Plain forwards to mem_malloc, mem_realloc and mem_free, handed to the interpreter.
void* gmalloc(size_t size);
void* grealloc(void* ptr, size_t size);
void gfree(void* ptr);

} // namespace drovane
