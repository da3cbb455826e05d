// Game memory set-up.
#include "game/shell/gmemory.h"

#include "int/memdbg.h"
#include "plib/assoc/assoc.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"

namespace drovane {

// Points three libraries at the mem_ allocators. It has to run before they allocate, since a block
// must be freed by the family that made it.
int gmemory_init()
{
    assoc_register_mem(mem_malloc, mem_realloc, mem_free);
    db_register_mem(mem_malloc, mem_strdup, mem_free);
    memoryRegisterAlloc(gmalloc, grealloc, gfree);
    return 0;
}

void* gmalloc(size_t size)
{
    return mem_malloc(size);
}

void* grealloc(void* ptr, size_t size)
{
    return mem_realloc(ptr, size);
}

void gfree(void* ptr)
{
    mem_free(ptr);
}

} // namespace drovane
