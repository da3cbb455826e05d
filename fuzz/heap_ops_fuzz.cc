// Random operation sequences on a small handle heap: after every step the heap validates, and every
// block still holds what was written into it, however often compaction moved it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/world/heap.h"

using namespace drovane;

namespace {

struct Live {
    int handle;
    int size;
    uint8_t fill;
    bool locked;
};

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void check_contents(Heap* heap, Live& block)
{
    unsigned char* data;
    bool was_locked = block.locked;
    if (!was_locked)
        check(heap_lock(heap, block.handle, &data) == 1);
    else
        data = reinterpret_cast<unsigned char*>(heap->handles[block.handle].data) + sizeof(HeapBlockHeader);
    for (int i = 0; i < block.size; i++)
        check(data[i] == block.fill);
    if (!was_locked)
        check(heap_unlock(heap, block.handle) == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Heap heap;
    if (!heap_init(&heap, 2048))
        return 0;
    std::vector<Live> live;
    size_t at = 0;
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    while (at < size) {
        int op = next() % 5;
        if (op == 0 || op == 1) {
            int request = (next() << 8 | next()) % 1200;
            int handle = -1;
            if (heap_allocate(&heap, &handle, request, op == 0 ? 1 : 0)) {
                check(handle >= 0 && handle < heap.handleCount);
                Live block { handle, request, static_cast<uint8_t>(next()), false };
                unsigned char* p;
                check(heap_lock(&heap, handle, &p) == 1);
                std::memset(p, block.fill, request);
                check(heap_unlock(&heap, handle) == 1);
                live.push_back(block);
            }
        } else if (!live.empty()) {
            size_t pick = static_cast<size_t>(next()) % live.size();
            Live& block = live[pick];
            if (op == 2) {
                check(heap_deallocate(&heap, &block.handle) == (block.locked ? 0 : 1));
                if (!block.locked) {
                    live.erase(live.begin() + static_cast<long>(pick));
                }
            } else if (op == 3) {
                unsigned char* p;
                check(heap_lock(&heap, block.handle, &p) == (block.locked ? 0 : 1));
                block.locked = true;
            } else {
                check(heap_unlock(&heap, block.handle) == (block.locked ? 1 : 0));
                block.locked = false;
            }
        }
        check(heap_validate(&heap) == 1);
        check(heap.freeBlocks >= 0 && heap.moveableBlocks >= 0 && heap.lockedBlocks >= 0 && heap.systemBlocks >= 0);
        int system = 0;
        for (Live& block : live) {
            check(heap.handles[block.handle].state != -1);
            if (heap.handles[block.handle].state & HEAP_BLOCK_SYSTEM)
                system++;
        }
        check(system == heap.systemBlocks);
        for (Live& block : live)
            check_contents(&heap, block);
    }
    heap_exit(&heap);
    return 0;
}
