// Handle heap: best fit after deferred merging of free blocks, compaction of one run of free and
// moveable blocks when nothing fits, and system blocks from general memory as the last resort.
#include "game/world/heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

namespace {

// A stretch of adjacent free and moveable blocks, bounded by locked blocks or the region's ends.
// heap_compact gathers these and tries to empty one of them.
struct HeapMoveableExtent {
    HeapBlockHeader* data;
    int blocksLength;
    int moveableBlocksLength;
    // Sum of the blocks' data sizes only; the headers and guards between them are added when the
    // capacity is worked out.
    int size;
};

constexpr int HEAP_HANDLES_INITIAL_LENGTH = 64;
constexpr int HEAP_FREE_BLOCKS_INITIAL_LENGTH = 128;
constexpr int HEAP_MOVEABLE_EXTENTS_INITIAL_LENGTH = 64;
constexpr int HEAP_MOVEABLE_BLOCKS_INITIAL_LENGTH = 64;
// A free block larger than a request by more than this is split.
constexpr int HEAP_SPLIT_THRESHOLD = 148;
// Largest remainder a moved block absorbs instead of leaving a free block behind.
constexpr int HEAP_ABSORB_LIMIT = 147;

// Number of live heaps. The work lists below exist while it is above zero.
int heap_count = 0;

// Scratch lists shared by all heaps. Their contents matter only within one allocation, which
// refills them, so allocations must not overlap, even on different heaps.
HeapBlockHeader** heap_free_list = nullptr;
int heap_free_list_size = 0;
HeapMoveableExtent* heap_moveable_list = nullptr;
int heap_moveable_list_size = 0;
HeapBlockHeader** heap_subblock_list = nullptr;
int heap_subblock_list_size = 0;
// For each entry of heap_subblock_list, the index in heap_free_list of the free block it is to
// move into.
int* heap_fake_move_list = nullptr;
int heap_fake_move_list_size = 0;

// The last block of the region may have a size that is not a multiple of four, so its end guard can
// sit at any address.
int32_t end_guard(HeapBlockHeader* block)
{
    int32_t value;
    std::memcpy(&value, reinterpret_cast<unsigned char*>(block) + sizeof(HeapBlockHeader) + block->size, sizeof(value));
    return value;
}

void set_end_guard(HeapBlockHeader* block)
{
    int32_t value = HEAP_GUARD_END;
    std::memcpy(reinterpret_cast<unsigned char*>(block) + sizeof(HeapBlockHeader) + block->size, &value, sizeof(value));
}

// Blocks lie back to back, so the size field is the only link to the next one. The size must be
// checked before stepping, and the result may be the region's end, where there is no header to
// read.
HeapBlockHeader* block_next(HeapBlockHeader* block)
{
    return reinterpret_cast<HeapBlockHeader*>(reinterpret_cast<unsigned char*>(block) + HEAP_BLOCK_OVERHEAD + block->size);
}

unsigned char* region_end(Heap* heap)
{
    return heap->data + heap->size;
}

// True when the block's size keeps its end guard inside the region. Checked before the end guard is
// read, so a damaged size is never followed.
bool block_fits_region(Heap* heap, HeapBlockHeader* block)
{
    unsigned char* start = reinterpret_cast<unsigned char*>(block);
    if (block->size < 0)
        return false;
    // Compared in 64 bits, because a damaged size close to the int limit would overflow when the
    // overhead is added.
    return static_cast<long long>(region_end(heap) - start) >= static_cast<long long>(block->size) + HEAP_BLOCK_OVERHEAD;
}

// Tells blocks of the region from system blocks by address alone, without reading the header.
bool block_in_region(Heap* heap, HeapBlockHeader* block)
{
    unsigned char* start = reinterpret_cast<unsigned char*>(block);
    return start >= heap->data && start < region_end(heap);
}

// For a block reached through a handle: its end guard may be read.
bool block_size_sane(Heap* heap, HeapBlockHeader* block)
{
    if (block_in_region(heap, block))
        return block_fits_region(heap, block);
    // A system block has its own allocation with no known bound here, so only a negative size can
    // be ruled out.
    return block->size >= 0;
}

void heap_free_work_lists()
{
    mem_free(heap_free_list);
    heap_free_list = nullptr;
    heap_free_list_size = 0;
    mem_free(heap_moveable_list);
    heap_moveable_list = nullptr;
    heap_moveable_list_size = 0;
    mem_free(heap_subblock_list);
    heap_subblock_list = nullptr;
    heap_subblock_list_size = 0;
    mem_free(heap_fake_move_list);
    heap_fake_move_list = nullptr;
    heap_fake_move_list_size = 0;
}

// Creates all four lists or none: if one allocation fails the others are released, and the
// recorded lengths are set only once everything exists.
bool heap_create_work_lists()
{
    heap_free_list = static_cast<HeapBlockHeader**>(mem_malloc(sizeof(*heap_free_list) * HEAP_FREE_BLOCKS_INITIAL_LENGTH));
    heap_moveable_list = static_cast<HeapMoveableExtent*>(mem_malloc(sizeof(*heap_moveable_list) * HEAP_MOVEABLE_EXTENTS_INITIAL_LENGTH));
    heap_subblock_list = static_cast<HeapBlockHeader**>(mem_malloc(sizeof(*heap_subblock_list) * HEAP_MOVEABLE_BLOCKS_INITIAL_LENGTH));
    heap_fake_move_list = static_cast<int*>(mem_malloc(sizeof(*heap_fake_move_list) * HEAP_MOVEABLE_BLOCKS_INITIAL_LENGTH));
    if (heap_free_list == nullptr || heap_moveable_list == nullptr || heap_subblock_list == nullptr || heap_fake_move_list == nullptr) {
        heap_free_work_lists();
        return false;
    }
    heap_free_list_size = HEAP_FREE_BLOCKS_INITIAL_LENGTH;
    heap_moveable_list_size = HEAP_MOVEABLE_EXTENTS_INITIAL_LENGTH;
    heap_subblock_list_size = HEAP_MOVEABLE_BLOCKS_INITIAL_LENGTH;
    heap_fake_move_list_size = HEAP_MOVEABLE_BLOCKS_INITIAL_LENGTH;
    return true;
}

// Makes room for at least wanted elements and never shrinks. On failure the list pointer and its
// length keep their old values, so the caller can give up without repairing anything.
template <typename T>
bool grow_list(T** list, int* size, int wanted)
{
    if (wanted <= *size)
        return true;
    T* grown = static_cast<T*>(mem_realloc(*list, sizeof(T) * wanted));
    if (grown == nullptr)
        return false;
    *list = grown;
    *size = wanted;
    return true;
}

int heap_qsort_compare_free(const void* a, const void* b)
{
    HeapBlockHeader* x = *static_cast<HeapBlockHeader* const*>(a);
    HeapBlockHeader* y = *static_cast<HeapBlockHeader* const*>(b);
    return x->size < y->size ? -1 : (x->size > y->size ? 1 : 0);
}

int heap_qsort_compare_subblock(const void* a, const void* b)
{
    return heap_qsort_compare_free(a, b);
}

int heap_qsort_compare_moveable(const void* a, const void* b)
{
    const HeapMoveableExtent* x = static_cast<const HeapMoveableExtent*>(a);
    const HeapMoveableExtent* y = static_cast<const HeapMoveableExtent*>(b);
    return x->size < y->size ? -1 : (x->size > y->size ? 1 : 0);
}

// Writes a complete block at the given address. The size is stored before set_end_guard runs,
// because the guard's position is computed from it. The heap's counters are left to the caller.
void set_block(HeapBlockHeader* block, int size, int state, int handle)
{
    block->guard = HEAP_GUARD_BEGIN;
    block->size = size;
    block->state = state;
    block->handle_index = handle;
    set_end_guard(block);
}

// Merges runs of free blocks in place and lists the resulting free blocks. Stops at a damaged block.
int heap_build_free_list(Heap* heap)
{
    // The count before merging is an upper limit, since merging can only lower it. A result of -1
    // tells the caller that there is no usable list.
    if (!grow_list(&heap_free_list, &heap_free_list_size, heap->freeBlocks))
        return -1;
    int count = 0;
    HeapBlockHeader* block = reinterpret_cast<HeapBlockHeader*>(heap->data);
    // freeBlocks drops with each merge below, so the walk stops as soon as the remaining free
    // blocks are all listed and need not reach the region's end.
    while (count < heap->freeBlocks && reinterpret_cast<unsigned char*>(block) < region_end(heap)) {
        if (block->guard != HEAP_GUARD_BEGIN || !block_fits_region(heap, block))
            break;
        if (block->state == HEAP_BLOCK_FREE) {
            for (;;) {
                HeapBlockHeader* next = block_next(block);
                if (reinterpret_cast<unsigned char*>(next) >= region_end(heap) || next->guard != HEAP_GUARD_BEGIN
                    || !block_fits_region(heap, next) || next->state != HEAP_BLOCK_FREE)
                    break;
                // The absorbed block's header and the guard before it become data, which is why
                // freeSize grows by the overhead. Free blocks of 100 and 60 become one of 160 plus
                // HEAP_BLOCK_OVERHEAD. The end guard needs no rewrite: the absorbed block's own
                // guard already sits at the end of the merged block.
                block->size += next->size + HEAP_BLOCK_OVERHEAD;
                heap->freeBlocks--;
                heap->freeSize += HEAP_BLOCK_OVERHEAD;
            }
            heap_free_list[count++] = block;
        }
        block = block_next(block);
    }
    return count;
}

// The range is half open: run_end is the address just after the run's last block and does not
// belong to it.
bool in_run(HeapBlockHeader* block, HeapBlockHeader* run_start, unsigned char* run_end)
{
    unsigned char* p = reinterpret_cast<unsigned char*>(block);
    return p >= reinterpret_cast<unsigned char*>(run_start) && p < run_end;
}

// Moves the moveable blocks of the cheapest run that can be made to fit into free blocks elsewhere and
// turns the run into one free block. Null when no run qualifies.
HeapBlockHeader* heap_compact(Heap* heap, int size, int free_count)
{
    // Compaction is tried only when no single free block is large enough. A useful run then needs
    // at least two blocks, and a block moved out of it needs a free block elsewhere, so two
    // candidates or fewer can never succeed.
    int candidates = heap->freeBlocks + heap->moveableBlocks;
    if (candidates <= 2) {
        debug_printf("<[couldn't build moveable list]>\n");
        return nullptr;
    }
    if (!grow_list(&heap_moveable_list, &heap_moveable_list_size, candidates))
        return nullptr;

    int runs = 0;
    int longest = 0;
    // System blocks are left out of the total because they do not lie in the region and the walk
    // cannot meet them.
    int total = heap->freeBlocks + heap->moveableBlocks + heap->lockedBlocks;
    HeapBlockHeader* block = reinterpret_cast<HeapBlockHeader*>(heap->data);
    for (int i = 0; i < total && reinterpret_cast<unsigned char*>(block) < region_end(heap);) {
        // A damaged block ends the attempt before anything has moved. If the inner loop below
        // meets one, it closes the run there and this test then catches it on the next pass.
        if (block->guard != HEAP_GUARD_BEGIN || !block_fits_region(heap, block))
            return nullptr;
        if (block->state != HEAP_BLOCK_FREE && block->state != HEAP_BLOCK_MOVEABLE) {
            block = block_next(block);
            i++;
            continue;
        }
        if (runs >= heap_moveable_list_size)
            break;
        // There can be no more runs than candidates, because each run holds at least one free or
        // moveable block.
        HeapMoveableExtent* run = &heap_moveable_list[runs++];
        run->data = block;
        run->blocksLength = 0;
        run->moveableBlocksLength = 0;
        run->size = 0;
        while (i < total && reinterpret_cast<unsigned char*>(block) < region_end(heap) && block->guard == HEAP_GUARD_BEGIN
            && block_fits_region(heap, block) && (block->state == HEAP_BLOCK_FREE || block->state == HEAP_BLOCK_MOVEABLE)) {
            run->blocksLength++;
            if (block->state == HEAP_BLOCK_MOVEABLE)
                run->moveableBlocksLength++;
            run->size += block->size;
            block = block_next(block);
            i++;
        }
        if (run->blocksLength > longest)
            longest = run->blocksLength;
    }
    // A run never has more moveable blocks than blocks in total, so the longest run bounds the
    // move plan for all of them.
    if (!grow_list(&heap_fake_move_list, &heap_fake_move_list_size, longest))
        return nullptr;

    // Smallest runs first, so the first one that is large enough and can be emptied wins, and
    // large runs are kept whole where possible.
    qsort(heap_moveable_list, runs, sizeof(*heap_moveable_list), heap_qsort_compare_moveable);
    // Relies on the caller having sorted heap_free_list by ascending size. With no free blocks, -1
    // makes any moveable block fail the test below.
    int largest_free = free_count > 0 ? heap_free_list[free_count - 1]->size : -1;

    for (int r = 0; r < runs; r++) {
        HeapMoveableExtent* run = &heap_moveable_list[r];
        // Once the run is a single block, all overheads but one become data. Three blocks of 100,
        // 200 and 300 give 600 plus two overheads.
        long long capacity = static_cast<long long>(run->size) + static_cast<long long>(HEAP_BLOCK_OVERHEAD) * (run->blocksLength - 1);
        if (capacity < size)
            continue;
        if (!grow_list(&heap_subblock_list, &heap_subblock_list_size, run->moveableBlocksLength))
            continue;

        int moveable = 0;
        HeapBlockHeader* b = run->data;
        for (int k = 0; k < run->blocksLength; k++) {
            if (b->state == HEAP_BLOCK_MOVEABLE && moveable < run->moveableBlocksLength)
                heap_subblock_list[moveable++] = b;
            b = block_next(b);
        }
        // After the loop b points just past the run, which gives in_run its upper limit.
        unsigned char* run_end = reinterpret_cast<unsigned char*>(b);
        if (moveable != run->moveableBlocksLength)
            continue;
        // Planning goes from the smallest block up, so small blocks take the small free blocks and
        // leave the larger ones for those that need them.
        qsort(heap_subblock_list, moveable, sizeof(*heap_subblock_list), heap_qsort_compare_subblock);

        // The whole plan is made before a byte is copied. If one block finds no place, the run is
        // dropped with the heap unchanged and the next run is tried.
        bool planned = true;
        for (int m = 0; m < moveable && planned; m++) {
            HeapBlockHeader* sub = heap_subblock_list[m];
            // A quick rejection only: the largest free block may lie inside this run, which the
            // search below still has to exclude.
            if (sub->size > largest_free) {
                planned = false;
                break;
            }
            int target = -1;
            for (int f = 0; f < free_count; f++) {
                HeapBlockHeader* candidate = heap_free_list[f];
                // Free blocks inside the run cannot be targets, since they are part of the space
                // being cleared.
                if (candidate->size < sub->size || in_run(candidate, run->data, run_end))
                    continue;
                bool taken = false;
                // Each free block takes at most one moved block, even if it has room for more.
                // Only the first m entries of the plan are filled in so far.
                for (int e = 0; e < m; e++) {
                    if (heap_fake_move_list[e] == f) {
                        taken = true;
                        break;
                    }
                }
                if (!taken) {
                    target = f;
                    break;
                }
            }
            if (target == -1)
                planned = false;
            else
                heap_fake_move_list[m] = target;
        }
        if (!planned)
            continue;

        for (int m = 0; m < moveable; m++) {
            HeapBlockHeader* sub = heap_subblock_list[m];
            HeapBlockHeader* target = heap_free_list[heap_fake_move_list[m]];
            // The copy below overwrites the target's header, so its old size must be saved first.
            int target_size = target->size;
            // Header, data and end guard travel together, so the target takes on the moved block's
            // size, state and handle index. Source and target cannot overlap, because the target
            // lies outside the run.
            std::memcpy(target, sub, sub->size + HEAP_BLOCK_OVERHEAD);
            // Owners hold handle numbers, not addresses, so redirecting the slot is all that is
            // needed for the move to go unnoticed. This is also why locked blocks are kept out of
            // runs.
            heap->handles[target->handle_index].data = target;
            // Moving 200 bytes into a free block of 300 leaves 100, which the moved block absorbs:
            // it now has size 300, and 100 bytes pass from freeSize to moveableSize. Moving them
            // into a block of 500 leaves 300, enough for a new free block of 300 minus the
            // overhead.
            int remainder = target_size - target->size;
            if (remainder <= HEAP_ABSORB_LIMIT) {
                target->size += remainder;
                set_end_guard(target);
                heap->moveableSize += remainder;
                heap->freeSize -= remainder;
            } else {
                set_block(block_next(target), remainder - HEAP_BLOCK_OVERHEAD, HEAP_BLOCK_FREE, -1);
                // The target stops being free while the moved block's old place becomes free, so
                // those two cancel out. Only the newly split block is added, at the cost of one
                // overhead.
                heap->freeBlocks++;
                heap->freeSize -= HEAP_BLOCK_OVERHEAD;
            }
        }
        // Overwrites the old headers in the run, so it must come after all the moves. The entries
        // in heap_free_list are out of date from here on and are rebuilt by the next allocation.
        set_block(run->data, static_cast<int>(capacity), HEAP_BLOCK_FREE, -1);
        // All blocks of the run now count as free, including the emptied ones, and collapse into
        // one. That removes blocksLength - 1 blocks and turns the same number of overheads into
        // free bytes.
        heap->freeBlocks -= run->blocksLength - 1;
        heap->freeSize += HEAP_BLOCK_OVERHEAD * (run->blocksLength - 1);
        return run->data;
    }
    return nullptr;
}

// Finds a block of at least size bytes by best fit, then by compaction, then from general memory
// unless no_system is set. The block comes back still marked free or system and without a handle;
// heap_allocate claims it and updates the counters.
int heap_find_free_block(Heap* heap, int size, HeapBlockHeader** out, int no_system)
{
    if (heap->freeBlocks > 0) {
        int free_count = heap_build_free_list(heap);
        // freeSize is read after the list is built, because merging adds to it. If all free bytes
        // together cannot cover the request, neither the search nor compaction is tried.
        if (free_count >= 0 && size <= heap->freeSize) {
            // The list arrives in address order. Ascending size makes the first match below the
            // best fit, and heap_compact depends on the same order.
            if (free_count > 1)
                qsort(heap_free_list, free_count, sizeof(*heap_free_list), heap_qsort_compare_free);
            if (free_count > 0 && heap_free_list[free_count - 1]->size >= size) {
                for (int i = 0; i < free_count; i++) {
                    if (heap_free_list[i]->size >= size) {
                        *out = heap_free_list[i];
                        return 1;
                    }
                }
            }
            HeapBlockHeader* compacted = heap_compact(heap, size, free_count);
            if (compacted != nullptr) {
                *out = compacted;
                return 1;
            }
        }
    }

    char stats[512];
    if (heap_stats(heap, stats, sizeof(stats)))
        debug_printf("\n%s\n", stats);
    // Returning 0 here lets a caller that sets a fixed limit make room itself and try again.
    if (no_system)
        return 0;
    debug_printf("Allocating block from system memory...\n");
    HeapBlockHeader* block = static_cast<HeapBlockHeader*>(mem_malloc(static_cast<size_t>(size) + HEAP_BLOCK_OVERHEAD));
    if (block == nullptr) {
        debug_printf("fatal error: internal_malloc() failed in heap_find_free_block()!\n");
        return 0;
    }
    set_block(block, size, HEAP_BLOCK_SYSTEM, -1);
    *out = block;
    return 1;
}

// Turns a handle into its slot, or null when the number is out of range or the slot is unused. The
// pointer must not be kept across heap_allocate, which may move the whole table.
HeapHandle* heap_slot(Heap* heap, int handle)
{
    if (handle < 0 || handle >= heap->handleCount || heap->handles == nullptr)
        return nullptr;
    HeapHandle* slot = &heap->handles[handle];
    if (slot->state == -1 || slot->data == nullptr)
        return nullptr;
    return slot;
}

} // namespace

int heap_live_count()
{
    return heap_count;
}

int heap_init(Heap* heap, int size)
{
    if (heap == nullptr)
        return 0;
    // The region must hold at least one header, a word of data and the end guard.
    if (size <= HEAP_BLOCK_OVERHEAD || size > 0x7F000000)
        return 0;
    // Only the first live heap creates the shared lists. The failure paths below release them on
    // the same condition, so a failed call never takes them away from another heap.
    if (heap_count == 0 && !heap_create_work_lists())
        return 0;

    std::memset(heap, 0, sizeof(*heap));
    heap->handles = static_cast<HeapHandle*>(mem_malloc(sizeof(HeapHandle) * HEAP_HANDLES_INITIAL_LENGTH));
    if (heap->handles == nullptr) {
        debug_printf("Heap Error : Could not initialize handles.\n");
        if (heap_count == 0)
            heap_free_work_lists();
        return 0;
    }
    // State -1 marks a slot as unused; heap_allocate searches for that value.
    for (int i = 0; i < HEAP_HANDLES_INITIAL_LENGTH; i++) {
        heap->handles[i].state = -1;
        heap->handles[i].data = nullptr;
    }
    heap->handleCount = HEAP_HANDLES_INITIAL_LENGTH;

    // Whole words only: block sizes are multiples of four, so an odd tail would leave every header behind it
    // misaligned.
    int region = (size + (size >> 10)) & ~3;
    heap->data = static_cast<unsigned char*>(mem_malloc(region));
    if (heap->data == nullptr) {
        mem_free(heap->handles);
        std::memset(heap, 0, sizeof(*heap));
        if (heap_count == 0)
            heap_free_work_lists();
        return 0;
    }
    heap->size = region;
    // The region starts as one free block that spans it entirely, and the counters below must
    // describe exactly that.
    set_block(reinterpret_cast<HeapBlockHeader*>(heap->data), region - HEAP_BLOCK_OVERHEAD, HEAP_BLOCK_FREE, -1);
    heap->freeBlocks = 1;
    heap->freeSize = region - HEAP_BLOCK_OVERHEAD;
    // Counted last, so that a failed call leaves the number of live heaps unchanged.
    heap_count++;
    return 1;
}

// Releases the region, the handle table and any system blocks still held, which ends all data
// pointers given out. Call it once for each successful heap_init: it lowers the live count, and
// the last heap out releases the shared lists.
int heap_exit(Heap* heap)
{
    if (heap == nullptr)
        return 0;
    if (heap->handles != nullptr) {
        // Locked system blocks are released too: nothing can unlock them once the heap is gone.
        for (int i = 0; i < heap->handleCount; i++) {
            HeapHandle* slot = &heap->handles[i];
            // System blocks have their own allocations, so freeing the region does not cover them.
            // The slots are read here, before the table itself is freed.
            if (slot->state != -1 && (slot->state & HEAP_BLOCK_SYSTEM) != 0 && slot->data != nullptr)
                mem_free(slot->data);
        }
        mem_free(heap->handles);
    }
    mem_free(heap->data);
    std::memset(heap, 0, sizeof(*heap));
    heap_count--;
    if (heap_count == 0)
        heap_free_work_lists();
    return 1;
}

int heap_allocate(Heap* heap, int* handle, int size, int no_system)
{
    // Rounds to a multiple of four that is always larger than the request: 0 gives 4, 10 gives 12
    // and 12 gives 16. Working in 64 bits keeps sizes near the int limit from overflowing before
    // the range check.
    long long rounded_wide = (static_cast<long long>(size) & ~3LL) + 4;
    if (heap == nullptr || handle == nullptr || size < 0 || rounded_wide > 0x7F000000)
        goto fail;
    {
        // The enclosing braces are needed: C++ does not allow the goto above to jump past
        // initialised variables that are still in scope at the label.
        int rounded = static_cast<int>(rounded_wide);
        if (no_system != 0 && no_system != 1)
            no_system = 0;
        HeapBlockHeader* block = nullptr;
        if (!heap_find_free_block(heap, rounded, &block, no_system)) {
            debug_printf("Heap Warning: Could not allocate block of %d bytes.\n", rounded);
            return 0;
        }

        // The lowest unused slot is taken, so a handle number is soon reused after
        // heap_deallocate.
        int index = -1;
        for (int i = 0; i < heap->handleCount; i++) {
            if (heap->handles[i].state == -1) {
                index = i;
                break;
            }
        }
        if (index == -1) {
            HeapHandle* grown = static_cast<HeapHandle*>(
                mem_realloc(heap->handles, sizeof(HeapHandle) * (heap->handleCount + HEAP_HANDLES_INITIAL_LENGTH)));
            if (grown == nullptr) {
                debug_printf("Heap Error: Could not acquire handle for new block.\n");
                // Only a system block must be given back. A block from the region is still marked
                // and counted as free, so leaving it alone is enough.
                if (block->state == HEAP_BLOCK_SYSTEM)
                    mem_free(block);
                debug_printf("Heap Warning: Could not allocate block of %d bytes.\n", rounded);
                return 0;
            }
            heap->handles = grown;
            for (int i = heap->handleCount; i < heap->handleCount + HEAP_HANDLES_INITIAL_LENGTH; i++) {
                heap->handles[i].state = -1;
                heap->handles[i].data = nullptr;
            }
            // The first new slot sits at the old length, so index is taken before the length is
            // raised.
            index = heap->handleCount;
            heap->handleCount += HEAP_HANDLES_INITIAL_LENGTH;
        }

        HeapHandle* slot = &heap->handles[index];
        if (block->state == HEAP_BLOCK_SYSTEM) {
            slot->state = HEAP_BLOCK_SYSTEM;
            slot->data = block;
            block->handle_index = index;
            heap->systemBlocks++;
            // The block was allocated with exactly the rounded size, so this matches what
            // heap_deallocate later subtracts.
            heap->systemSize += rounded;
        } else if (block->state == HEAP_BLOCK_FREE) {
            // A free block of 1000 with a request of 200 leaves 800, so it is split and the rest
            // becomes a free block of 800 minus the overhead. A block of 300 leaves only 100 and
            // is handed out whole, with size 300.
            int remainder = block->size - rounded;
            if (remainder > HEAP_SPLIT_THRESHOLD) {
                // The size must shrink first, because both the end guard and block_next are placed
                // by it.
                block->size = rounded;
                set_end_guard(block);
                set_block(block_next(block), remainder - HEAP_BLOCK_OVERHEAD, HEAP_BLOCK_FREE, -1);
                // The remainder is counted now; the block given out leaves the count below.
                heap->freeBlocks++;
                heap->freeSize -= HEAP_BLOCK_OVERHEAD;
            }
            block->state = HEAP_BLOCK_MOVEABLE;
            block->handle_index = index;
            slot->state = HEAP_BLOCK_MOVEABLE;
            slot->data = block;
            heap->freeBlocks--;
            heap->moveableBlocks++;
            // Uses the block's actual size, not the rounded request, since an unsplit block may be
            // larger.
            heap->freeSize -= block->size;
            heap->moveableSize += block->size;
        } else {
            slot->state = -1;
            slot->data = nullptr;
            debug_printf("Heap Error: Unknown block state during allocation.\n");
            debug_printf("Heap Error: Could not acquire handle for new block.\n");
            debug_printf("Heap Warning: Could not allocate block of %d bytes.\n", rounded);
            return 0;
        }
        *handle = index;
        return 1;
    }

fail:
    debug_printf("Heap Warning: Could not allocate block of %d bytes.\n", static_cast<int>(rounded_wide));
    return 0;
}

// Frees the block behind a handle and marks its slot unused. The caller's handle number is not
// cleared and may soon name another block. Neighbouring free blocks are not joined here;
// heap_build_free_list does that at a later allocation.
int heap_deallocate(Heap* heap, int* handle)
{
    if (heap == nullptr || handle == nullptr) {
        debug_printf("Heap Error: Could not deallocate block.\n");
        return 0;
    }
    HeapHandle* slot = heap_slot(heap, *handle);
    if (slot == nullptr) {
        debug_printf("Heap Error: Could not deallocate block.\n");
        return 0;
    }
    HeapBlockHeader* block = slot->data;
    // A damaged header is not trusted for its size or state.
    if (block->guard != HEAP_GUARD_BEGIN || !block_size_sane(heap, block)) {
        debug_printf("Heap Error: Bad guard begin detected during deallocate.\n");
        return 0;
    }
    // Unlike a bad header, a bad end guard is only reported, and the block is still released.
    if (end_guard(block) != HEAP_GUARD_END)
        debug_printf("Heap Error: Bad guard end detected during deallocate.\n");

    int state = slot->state;
    if (state != block->state)
        debug_printf("Heap Error: Mismatched block states detected during deallocate.\n");
    // A locked block is refused, because its data pointer may still be in use.
    if ((state & HEAP_BLOCK_LOCKED) != 0) {
        debug_printf("Heap Error: Attempt to deallocate locked block.\n");
        return 0;
    }
    if (state == HEAP_BLOCK_MOVEABLE) {
        block->state = HEAP_BLOCK_FREE;
        block->handle_index = -1;
        heap->freeBlocks++;
        heap->moveableBlocks--;
        heap->moveableSize -= block->size;
        heap->freeSize += block->size;
    } else if (state == HEAP_BLOCK_SYSTEM) {
        // The counters are updated before the block is freed, as its size is read from the header.
        heap->systemBlocks--;
        heap->systemSize -= block->size;
        mem_free(block);
    } else {
        debug_printf("Heap Error: Unknown block state during deallocation.\n");
        return 0;
    }
    slot->state = -1;
    slot->data = nullptr;
    return 1;
}

// Pins a block and returns the address of its data, which stays valid until heap_unlock. Locks are
// not counted: a second lock on the same handle fails, so callers that share a block must count
// for themselves.
int heap_lock(Heap* heap, int handle, unsigned char** data)
{
    if (heap == nullptr) {
        debug_printf("Heap Error: Could not lock block");
        return 0;
    }
    HeapHandle* slot = heap_slot(heap, handle);
    if (slot == nullptr || data == nullptr) {
        debug_printf("Heap Error: Could not lock block");
        return 0;
    }
    HeapBlockHeader* block = slot->data;
    if (block->guard != HEAP_GUARD_BEGIN || !block_size_sane(heap, block)) {
        debug_printf("Heap Error: Bad guard begin detected during lock.\n");
        return 0;
    }
    // Stricter than heap_unlock and heap_deallocate, which report a bad end guard or a state
    // mismatch and carry on: here either one refuses the lock.
    if (end_guard(block) != HEAP_GUARD_END) {
        debug_printf("Heap Error: Bad guard end detected during lock.\n");
        return 0;
    }
    if (slot->state != block->state) {
        debug_printf("Heap Error: Mismatched block states detected during lock.\n");
        return 0;
    }
    if ((slot->state & HEAP_BLOCK_LOCKED) != 0) {
        debug_printf("Heap Error: Attempt to lock a previously locked block.");
        return 0;
    }
    if (slot->state == HEAP_BLOCK_MOVEABLE) {
        slot->state = HEAP_BLOCK_LOCKED;
        block->state = HEAP_BLOCK_LOCKED;
        // Locking moves the block from one pair of counters to the other, so the total that
        // heap_compact and heap_validate walk by stays the same.
        heap->moveableBlocks--;
        heap->lockedBlocks++;
        heap->moveableSize -= block->size;
        heap->lockedSize += block->size;
    } else if (slot->state == HEAP_BLOCK_SYSTEM) {
        // No counters change, because systemBlocks and systemSize cover locked and unlocked system
        // blocks alike.
        slot->state = HEAP_BLOCK_SYSTEM_LOCKED;
        block->state = HEAP_BLOCK_SYSTEM_LOCKED;
    } else {
        debug_printf("Heap Error: Unknown block state during lock.\n");
        return 0;
    }
    *data = reinterpret_cast<unsigned char*>(block) + sizeof(HeapBlockHeader);
    return 1;
}

// Ends a lock and makes a region block moveable again, so an address obtained from heap_lock must
// not be used after this: the next allocation may move the block.
int heap_unlock(Heap* heap, int handle)
{
    if (heap == nullptr)
        return 0;
    HeapHandle* slot = heap_slot(heap, handle);
    if (slot == nullptr) {
        debug_printf("Heap Error: Could not unlock block.\n");
        return 0;
    }
    HeapBlockHeader* block = slot->data;
    if (block->guard != HEAP_GUARD_BEGIN || !block_size_sane(heap, block)) {
        debug_printf("Heap Error: Bad guard begin detected during unlock.\n");
        debug_printf("Heap Error: Could not unlock block.\n");
        return 0;
    }
    if (end_guard(block) != HEAP_GUARD_END)
        debug_printf("Heap Error: Bad guard end detected during unlock.\n");
    if (slot->state != block->state)
        debug_printf("Heap Error: Mismatched block states detected during unlock.\n");

    if (slot->state == HEAP_BLOCK_SYSTEM_LOCKED) {
        slot->state = HEAP_BLOCK_SYSTEM;
        block->state = HEAP_BLOCK_SYSTEM;
        return 1;
    }
    if (slot->state == HEAP_BLOCK_LOCKED) {
        slot->state = HEAP_BLOCK_MOVEABLE;
        block->state = HEAP_BLOCK_MOVEABLE;
        heap->lockedBlocks--;
        heap->moveableBlocks++;
        heap->lockedSize -= block->size;
        heap->moveableSize += block->size;
        return 1;
    }
    debug_printf("Heap Error: Attempt to unlock a previously unlocked block.\n");
    debug_printf("Heap Error: Could not unlock block.\n");
    return 0;
}

// Walks the region block by block and compares what it finds with the heap's counters, then does
// the same for system blocks through the handle table. It changes nothing and returns 0 at the
// first mismatch.
int heap_validate(Heap* heap)
{
    debug_printf("Validating heap...\n");
    if (heap == nullptr || heap->data == nullptr)
        return 0;

    int counts[3] = { 0, 0, 0 };
    // Summed in 64 bits, so that damaged sizes cannot overflow the totals.
    long long sizes[3] = { 0, 0, 0 };
    int total = heap->freeBlocks + heap->moveableBlocks + heap->lockedBlocks;
    HeapBlockHeader* block = reinterpret_cast<HeapBlockHeader*>(heap->data);
    for (int i = 0; i < total; i++) {
        // The header must lie wholly inside the region before any of its fields is read.
        if (reinterpret_cast<unsigned char*>(block) + sizeof(HeapBlockHeader) > region_end(heap)) {
            debug_printf("Ran off end of heap during validate!\n");
            return 0;
        }
        if (block->guard != HEAP_GUARD_BEGIN) {
            debug_printf("Bad guard begin detected during validate.\n");
            return 0;
        }
        if (!block_fits_region(heap, block)) {
            debug_printf("Ran off end of heap during validate!\n");
            return 0;
        }
        if (end_guard(block) != HEAP_GUARD_END) {
            debug_printf("Bad guard end detected during validate.\n");
            return 0;
        }
        int state = block->state;
        // A block in another state is not counted. The walk covers exactly the expected total, so
        // one of the counts then falls short and is reported below.
        if (state == HEAP_BLOCK_FREE || state == HEAP_BLOCK_MOVEABLE || state == HEAP_BLOCK_LOCKED) {
            // Free and moveable states serve directly as indexes 0 and 1, in the order of the
            // message tables below; locked is mapped to 2.
            int k = state == HEAP_BLOCK_LOCKED ? 2 : state;
            counts[k]++;
            sizes[k] += block->size;
        }
        // There is no step after the last block, since what follows it is the region's end and not
        // a header.
        if (i != total - 1) {
            block = block_next(block);
            if (reinterpret_cast<unsigned char*>(block) > region_end(heap)) {
                debug_printf("Ran off end of heap during validate!\n");
                return 0;
            }
        }
    }

    static const char* const number_errors[3] = {
        "Invalid number of free blocks.\n", "Invalid number of moveable blocks.\n", "Invalid number of locked blocks.\n"
    };
    static const char* const size_errors[3] = {
        "Invalid size of free blocks.\n", "Invalid size of moveable blocks.\n", "Invalid size of locked blocks.\n"
    };
    const int expected_counts[3] = { heap->freeBlocks, heap->moveableBlocks, heap->lockedBlocks };
    const int expected_sizes[3] = { heap->freeSize, heap->moveableSize, heap->lockedSize };
    for (int k = 0; k < 3; k++) {
        if (counts[k] != expected_counts[k]) {
            debug_printf("%s", number_errors[k]);
            return 0;
        }
        if (sizes[k] != expected_sizes[k]) {
            debug_printf("%s", size_errors[k]);
            return 0;
        }
    }
    // This result covers the region only; the system blocks checked below can still make the call
    // return 0.
    debug_printf("Heap is O.K.\n");

    int system_count = 0;
    long long system_size = 0;
    // System blocks are not linked to each other or to the region, so the handle table is the only
    // way to reach them.
    for (int i = 0; i < heap->handleCount; i++) {
        HeapHandle* slot = &heap->handles[i];
        if (slot->state == -1 || (slot->state & HEAP_BLOCK_SYSTEM) == 0 || slot->data == nullptr)
            continue;
        HeapBlockHeader* system = slot->data;
        if (system->guard != HEAP_GUARD_BEGIN || system->size < 0) {
            debug_printf("Bad guard begin detected in system block during validate.\n");
            return 0;
        }
        if (end_guard(system) != HEAP_GUARD_END) {
            debug_printf("Bad guard end detected in system block during validate.\n");
            return 0;
        }
        system_count++;
        system_size += system->size;
    }
    if (system_count != heap->systemBlocks) {
        debug_printf("Invalid number of system blocks.\n");
        return 0;
    }
    if (system_size != heap->systemSize) {
        debug_printf("Invalid size of system blocks.\n");
        return 0;
    }
    return 1;
}

int heap_stats(Heap* heap, char* buffer, unsigned long size)
{
    if (heap == nullptr || buffer == nullptr)
        return 0;
    // A buffer that is too small gets a shortened, terminated text, and the call still returns 1.
    // The last figure counts all live heaps, not just this one.
    std::snprintf(buffer, size,
        "[Heap]\nTotal free blocks: %d\nTotal free size: %d\nTotal moveable blocks: %d\nTotal moveable size: %d\n"
        "Total locked blocks: %d\nTotal locked size: %d\nTotal system blocks: %d\nTotal system size: %d\n"
        "Total handles: %d\nTotal heaps: %d",
        heap->freeBlocks, heap->freeSize, heap->moveableBlocks, heap->moveableSize, heap->lockedBlocks,
        heap->lockedSize, heap->systemBlocks, heap->systemSize, heap->handleCount, heap_count);
    return 1;
}

} // namespace drovane
