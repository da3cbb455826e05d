// pending: stand-ins for the interpreter memory layer until it lands on main.
#pragma once

#include <cstddef>

namespace drovane {

// pending: the interpreter memory layer will provide these (ending the process when memory runs out).
void* mymalloc(size_t size, const char* file, int line);
void* myrealloc(void* ptr, size_t size, const char* file, int line);
void myfree(void* ptr, const char* file, int line);

} // namespace drovane
