// The stray-free check: a host allocator under the guarded one that looks at each block it frees.
#include "support/object_free_check.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "game/world/object.h"
#include "plib/vxw/memory.h"

namespace drovane::test {

namespace {

// Only the thread that started the check asks the object module: the audio thread allocates too.
std::thread::id checking_thread;
// From a host block to the data the guarded allocator hands out, measured when the check starts.
long data_offset = 0;
void* last_host_block = nullptr;
int strays = 0;
bool abort_on_stray_free = false;

void* checking_malloc(size_t size)
{
    void* block = std::malloc(size);
    if (std::this_thread::get_id() == checking_thread) {
        last_host_block = block;
    }
    return block;
}

void* checking_realloc(void* block, size_t size)
{
    return std::realloc(block, size);
}

void checking_free(void* block)
{
    if (block != nullptr && std::this_thread::get_id() == checking_thread) {
        const auto* data = reinterpret_cast<const Object*>(static_cast<char*>(block) + data_offset);
        if (obj_is_live(data)) {
            strays++;
            std::fprintf(stderr, "an object's memory was freed outside its destruction: %p\n",
                static_cast<const void*>(data));
            if (abort_on_stray_free) {
                std::abort();
            }
        }
    }
    std::free(block);
}

} // namespace

void object_free_check_start(bool abort_on_stray)
{
    checking_thread = std::this_thread::get_id();
    abort_on_stray_free = abort_on_stray;
    strays = 0;
    mem_set_host_allocator(checking_malloc, checking_realloc, checking_free);
    void* data = mem_malloc(1);
    data_offset = static_cast<char*>(data) - static_cast<char*>(last_host_block);
    mem_free(data);
}

void object_free_check_stop()
{
    mem_set_host_allocator(nullptr, nullptr, nullptr);
}

int object_free_check_strays()
{
    return strays;
}

} // namespace drovane::test
