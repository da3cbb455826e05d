// The handle heap's placement rule kept beside a real heap, by offsets into its region: deferred merging of
// free neighbours, best fit, compaction of the cheapest run of free and moveable blocks that can be moved out,
// and system blocks last. Where the rule leaves a choice (free blocks or runs of equal size), the heap's own
// pick is checked to be one of the allowed and then followed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "game/world/heap.h"

namespace heap_model {

using drovane::Heap;
using drovane::HeapBlockHeader;

// The line of a failed check is printed, since the models' checks are many and inlined.
inline void check(bool condition, int line = __builtin_LINE())
{
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        __builtin_trap();
    }
}

struct Block {
    int offset;
    int size;
    int state;
    int handle;
};

struct Slot {
    int state = -1;
    int offset = -1; // -1 for a system block
    int size = 0;
};

struct Run {
    size_t first;
    size_t count;
    long long sum;
    long long capacity;
};

struct Model {
    int region = 0;
    std::vector<Block> blocks; // the region, in address order
    std::vector<Slot> slots;

    void init(int size)
    {
        // The region keeps whole words so that every header stays aligned.
        region = (size + size / 1024) & ~3;
        blocks = { { 0, region - drovane::HEAP_BLOCK_OVERHEAD, drovane::HEAP_BLOCK_FREE, -1 } };
        slots.assign(64, Slot {});
    }

    int count(int state) const
    {
        int n = 0;
        for (const Block& b : blocks)
            n += b.state == state;
        return n;
    }

    long long bytes(int state) const
    {
        long long n = 0;
        for (const Block& b : blocks)
            n += b.state == state ? b.size : 0;
        return n;
    }

    size_t at(int offset) const
    {
        for (size_t i = 0; i < blocks.size(); i++)
            if (blocks[i].offset == offset)
                return i;
        check(false);
        return 0;
    }

    void coalesce()
    {
        std::vector<Block> merged;
        for (const Block& b : blocks) {
            if (!merged.empty() && merged.back().state == drovane::HEAP_BLOCK_FREE && b.state == drovane::HEAP_BLOCK_FREE)
                merged.back().size += b.size + drovane::HEAP_BLOCK_OVERHEAD;
            else
                merged.push_back(b);
        }
        blocks = merged;
    }

    std::vector<Run> runs() const
    {
        std::vector<Run> out;
        for (size_t i = 0; i < blocks.size();) {
            if (blocks[i].state != drovane::HEAP_BLOCK_FREE && blocks[i].state != drovane::HEAP_BLOCK_MOVEABLE) {
                i++;
                continue;
            }
            Run run { i, 0, 0, 0 };
            while (i < blocks.size() && (blocks[i].state == drovane::HEAP_BLOCK_FREE || blocks[i].state == drovane::HEAP_BLOCK_MOVEABLE)) {
                run.count++;
                run.sum += blocks[i].size;
                i++;
            }
            run.capacity = run.sum + static_cast<long long>(drovane::HEAP_BLOCK_OVERHEAD) * static_cast<long long>(run.count - 1);
            out.push_back(run);
        }
        return out;
    }

    // The (moved size, target size) pairs of a run's plan, ascending; false when some block has no target.
    bool plan(const Run& run, std::vector<std::pair<int, int>>* pairs) const
    {
        std::vector<int> moved;
        std::vector<int> targets;
        for (size_t i = 0; i < blocks.size(); i++) {
            bool inside = i >= run.first && i < run.first + run.count;
            if (inside && blocks[i].state == drovane::HEAP_BLOCK_MOVEABLE)
                moved.push_back(blocks[i].size);
            else if (!inside && blocks[i].state == drovane::HEAP_BLOCK_FREE)
                targets.push_back(blocks[i].size);
        }
        std::sort(moved.begin(), moved.end());
        std::sort(targets.begin(), targets.end());
        pairs->clear();
        size_t next = 0;
        for (int size : moved) {
            while (next < targets.size() && targets[next] < size)
                next++;
            if (next == targets.size())
                return false;
            pairs->push_back({ size, targets[next++] });
        }
        return true;
    }

    // Turns the block at index i into a moveable block of the handle, split when more than 148 bytes are left.
    void place(size_t i, int size, int handle)
    {
        Block& b = blocks[i];
        int remainder = b.size - size;
        if (remainder > 148) {
            b.size = size;
            Block rest { b.offset + drovane::HEAP_BLOCK_OVERHEAD + size, remainder - drovane::HEAP_BLOCK_OVERHEAD,
                drovane::HEAP_BLOCK_FREE, -1 };
            blocks.insert(blocks.begin() + static_cast<long>(i) + 1, rest);
        }
        blocks[i].state = drovane::HEAP_BLOCK_MOVEABLE;
        blocks[i].handle = handle;
        slots[static_cast<size_t>(handle)] = { drovane::HEAP_BLOCK_MOVEABLE, blocks[i].offset, blocks[i].size };
    }

    enum Outcome { fits, compacts, system, fails };

    // What the search gives a rounded request: merges free neighbours as the search does and says which way
    // the request is met; *choices lists the free blocks (best fit) or runs (compaction) the rule allows.
    Outcome search(int size, bool no_system, std::vector<size_t>* choices)
    {
        choices->clear();
        if (count(drovane::HEAP_BLOCK_FREE) > 0) {
            coalesce();
            if (size <= bytes(drovane::HEAP_BLOCK_FREE)) {
                int best = -1;
                for (const Block& b : blocks)
                    if (b.state == drovane::HEAP_BLOCK_FREE && b.size >= size && (best == -1 || b.size < best))
                        best = b.size;
                if (best != -1) {
                    for (size_t i = 0; i < blocks.size(); i++)
                        if (blocks[i].state == drovane::HEAP_BLOCK_FREE && blocks[i].size == best)
                            choices->push_back(i);
                    return fits;
                }
                if (count(drovane::HEAP_BLOCK_FREE) + count(drovane::HEAP_BLOCK_MOVEABLE) > 2) {
                    std::vector<Run> all = runs();
                    long long cheapest = -1;
                    std::vector<std::pair<int, int>> pairs;
                    for (size_t r = 0; r < all.size(); r++) {
                        if (all[r].capacity < size || !plan(all[r], &pairs))
                            continue;
                        if (cheapest == -1 || all[r].sum < cheapest) {
                            cheapest = all[r].sum;
                            choices->clear();
                        }
                        if (all[r].sum == cheapest)
                            choices->push_back(all[r].first);
                    }
                    if (cheapest != -1)
                        return compacts;
                }
            }
        }
        return no_system ? fails : system;
    }

    int lowest_empty_slot()
    {
        for (size_t i = 0; i < slots.size(); i++)
            if (slots[i].state == -1)
                return static_cast<int>(i);
        slots.resize(slots.size() + 64);
        return static_cast<int>(slots.size()) - 64;
    }

    // Follows an allocation the heap made, checking it against the rule; false when the rule says it fails.
    bool allocate(const Heap& heap, int request, bool no_system, int result, int handle)
    {
        int size = (request & ~3) + 4;
        std::vector<size_t> choices;
        Outcome outcome = search(size, no_system, &choices);
        check((outcome != fails) == (result == 1));
        if (outcome == fails)
            return false;
        int expected = lowest_empty_slot();
        check(handle == expected);
        check(heap.handleCount == static_cast<int>(slots.size()));
        const HeapBlockHeader* got = heap.handles[handle].data;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(got);
        bool inside = p >= heap.data && p < heap.data + heap.size;
        if (outcome == system) {
            check(!inside && got->size == size);
            slots[static_cast<size_t>(handle)] = { drovane::HEAP_BLOCK_SYSTEM, -1, size };
            return true;
        }
        check(inside);
        int offset = static_cast<int>(p - heap.data);
        size_t i = at(offset);
        check(std::find(choices.begin(), choices.end(), i) != choices.end());
        if (outcome == compacts) {
            compact(heap, i);
            // A remainder split off a target before the run moves the run's index.
            i = at(offset);
        }
        place(i, size, handle);
        return true;
    }

    // Moves the run starting at index first as the heap did: every moveable block of it must now sit at the
    // start of a distinct free block outside the run, the pairs of sizes as the plan gives them.
    void compact(const Heap& heap, size_t first)
    {
        Run run {};
        for (const Run& r : runs())
            if (r.first == first)
                run = r;
        std::vector<std::pair<int, int>> pairs;
        check(plan(run, &pairs));
        std::vector<std::pair<int, int>> seen;
        std::vector<Block> landed;
        std::vector<int> taken;
        for (size_t k = run.first; k < run.first + run.count; k++) {
            const Block& b = blocks[k];
            if (b.state != drovane::HEAP_BLOCK_MOVEABLE)
                continue;
            const unsigned char* p = reinterpret_cast<const unsigned char*>(heap.handles[b.handle].data);
            check(p >= heap.data && p < heap.data + heap.size);
            int offset = static_cast<int>(p - heap.data);
            size_t t = at(offset);
            check(blocks[t].state == drovane::HEAP_BLOCK_FREE && (t < run.first || t >= run.first + run.count));
            check(std::find(taken.begin(), taken.end(), offset) == taken.end());
            taken.push_back(offset);
            seen.push_back({ b.size, blocks[t].size });
            landed.push_back({ offset, b.size, b.state, b.handle });
        }
        std::sort(seen.begin(), seen.end());
        check(seen == pairs);
        // The run becomes one free block first, so that the indices of the targets are those after it.
        Block whole { blocks[run.first].offset, static_cast<int>(run.capacity), drovane::HEAP_BLOCK_FREE, -1 };
        blocks.erase(blocks.begin() + static_cast<long>(run.first), blocks.begin() + static_cast<long>(run.first + run.count));
        blocks.insert(blocks.begin() + static_cast<long>(run.first), whole);
        for (const Block& moved : landed) {
            size_t t = at(moved.offset);
            int remainder = blocks[t].size - moved.size;
            if (remainder <= 147) {
                blocks[t] = { moved.offset, blocks[t].size, moved.state, moved.handle };
            } else {
                blocks[t] = moved;
                Block rest { moved.offset + drovane::HEAP_BLOCK_OVERHEAD + moved.size,
                    remainder - drovane::HEAP_BLOCK_OVERHEAD, drovane::HEAP_BLOCK_FREE, -1 };
                blocks.insert(blocks.begin() + static_cast<long>(t) + 1, rest);
            }
            slots[static_cast<size_t>(moved.handle)] = { moved.state, moved.offset, blocks[t].size };
        }
    }

    // 1 or 0 as the rule answers a free, lock or unlock of a handle.
    int deallocate(int handle)
    {
        Slot& s = slots[static_cast<size_t>(handle)];
        if (s.state == -1 || (s.state & drovane::HEAP_BLOCK_LOCKED) != 0)
            return 0;
        if (s.state == drovane::HEAP_BLOCK_MOVEABLE) {
            Block& b = blocks[at(s.offset)];
            b.state = drovane::HEAP_BLOCK_FREE;
            b.handle = -1;
        }
        s = Slot {};
        return 1;
    }

    int lock(int handle)
    {
        Slot& s = slots[static_cast<size_t>(handle)];
        if (s.state != drovane::HEAP_BLOCK_MOVEABLE && s.state != drovane::HEAP_BLOCK_SYSTEM)
            return 0;
        s.state = s.state == drovane::HEAP_BLOCK_MOVEABLE ? drovane::HEAP_BLOCK_LOCKED : drovane::HEAP_BLOCK_SYSTEM_LOCKED;
        if (s.offset != -1)
            blocks[at(s.offset)].state = s.state;
        return 1;
    }

    int unlock(int handle)
    {
        Slot& s = slots[static_cast<size_t>(handle)];
        if (s.state != drovane::HEAP_BLOCK_LOCKED && s.state != drovane::HEAP_BLOCK_SYSTEM_LOCKED)
            return 0;
        s.state = s.state == drovane::HEAP_BLOCK_LOCKED ? drovane::HEAP_BLOCK_MOVEABLE : drovane::HEAP_BLOCK_SYSTEM;
        if (s.offset != -1)
            blocks[at(s.offset)].state = s.state;
        return 1;
    }

    // The heap's region, handle table and totals equal the model's, block by block.
    void compare(const Heap& heap) const
    {
        check(heap.size == region && heap.handleCount == static_cast<int>(slots.size()));
        const unsigned char* p = heap.data;
        for (const Block& b : blocks) {
            check(p == heap.data + b.offset);
            const HeapBlockHeader* h = reinterpret_cast<const HeapBlockHeader*>(p);
            check(h->guard == drovane::HEAP_GUARD_BEGIN && h->size == b.size && h->state == b.state && h->handle_index == b.handle);
            p += drovane::HEAP_BLOCK_OVERHEAD + b.size;
        }
        check(p == heap.data + region);
        check(heap.freeBlocks == count(drovane::HEAP_BLOCK_FREE) && heap.freeSize == bytes(drovane::HEAP_BLOCK_FREE));
        check(heap.moveableBlocks == count(drovane::HEAP_BLOCK_MOVEABLE) && heap.moveableSize == bytes(drovane::HEAP_BLOCK_MOVEABLE));
        check(heap.lockedBlocks == count(drovane::HEAP_BLOCK_LOCKED) && heap.lockedSize == bytes(drovane::HEAP_BLOCK_LOCKED));
        int system = 0;
        long long system_bytes = 0;
        for (size_t i = 0; i < slots.size(); i++) {
            const Slot& s = slots[i];
            check(heap.handles[i].state == s.state);
            if (s.state == -1)
                continue;
            const HeapBlockHeader* h = heap.handles[i].data;
            check(h->state == s.state && h->size == s.size && h->handle_index == static_cast<int>(i));
            if (s.offset != -1) {
                check(reinterpret_cast<const unsigned char*>(h) == heap.data + s.offset);
            } else {
                system++;
                system_bytes += s.size;
            }
        }
        check(heap.systemBlocks == system && heap.systemSize == system_bytes);
    }

    // Takes the heap as it stands; for callers that check the rule only where the heap's state is their own.
    void take(const Heap& heap)
    {
        region = heap.size;
        blocks.clear();
        const unsigned char* p = heap.data;
        while (p < heap.data + heap.size) {
            const HeapBlockHeader* h = reinterpret_cast<const HeapBlockHeader*>(p);
            blocks.push_back({ static_cast<int>(p - heap.data), h->size, h->state, h->handle_index });
            p += drovane::HEAP_BLOCK_OVERHEAD + h->size;
        }
        slots.assign(static_cast<size_t>(heap.handleCount), Slot {});
        for (size_t i = 0; i < slots.size(); i++) {
            const drovane::HeapHandle& handle = heap.handles[i];
            if (handle.state == -1)
                continue;
            const unsigned char* q = reinterpret_cast<const unsigned char*>(handle.data);
            bool inside = q >= heap.data && q < heap.data + heap.size;
            slots[i] = { handle.state, inside ? static_cast<int>(q - heap.data) : -1, handle.data->size };
        }
    }
};

} // namespace heap_model
