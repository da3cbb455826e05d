// Random operation sequences on a small handle heap, followed step by step by a model of the placement rule
// (fuzz/heap_model.h): every allocation must succeed or fail as the rule says, take the lowest free handle and
// land where the rule puts it (best fit, the cheapest run that compaction can empty, or general memory); frees,
// locks and unlocks must be refused exactly where the rule refuses them. After every step the region, the
// handle table and the totals equal the model's, and every block still holds what was written into it,
// however often compaction moved it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "heap_model.h"

using namespace drovane;
using heap_model::check;

namespace {

struct Live {
    int handle;
    int size;
    uint8_t fill;
    bool locked;
};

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
    heap_model::Model model;
    model.init(2048);
    model.compare(heap);
    std::vector<Live> live;
    size_t at = 0;
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    while (at < size) {
        int op = next() % 5;
        if (op == 0 || op == 1) {
            int request = (next() << 8 | next()) % 1200;
            int handle = -1;
            int result = heap_allocate(&heap, &handle, request, op == 0 ? 1 : 0);
            if (model.allocate(heap, request, op == 0, result, handle)) {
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
                int handle = block.handle;
                int expected = model.deallocate(handle);
                check(heap_deallocate(&heap, &block.handle) == expected);
                // The handle variable itself is left as it was.
                check(block.handle == handle);
                if (expected == 1)
                    live.erase(live.begin() + static_cast<long>(pick));
            } else if (op == 3) {
                unsigned char* p;
                check(heap_lock(&heap, block.handle, &p) == model.lock(block.handle));
                block.locked = true;
            } else {
                check(heap_unlock(&heap, block.handle) == model.unlock(block.handle));
                block.locked = false;
            }
        }
        model.compare(heap);
        check(heap_validate(&heap) == 1);
        for (Live& block : live)
            check_contents(&heap, block);
    }
    heap_exit(&heap);
    return 0;
}
