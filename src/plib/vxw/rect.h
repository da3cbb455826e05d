// Inclusive rectangles and the pooled rectangle lists the window refresh builds and clips.
#pragma once

#include <cstdint>

namespace drovane {

// Inclusive on all four sides: left == right is one pixel wide; empty when right < left or bottom < top.
struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// One node of a rectangle list; a list is a pointer to its first node, null when empty.
struct rectdata {
    Rect rect;
    rectdata* next;
};

using RectPtr = rectdata*;

// Takes a node from the pool, refilling it ten nodes at a time. Null when no node can be had.
// The node's fields are left as they were.
rectdata* rect_malloc();
// Pushes a node back onto the pool; its next field is overwritten, so read it first.
void rect_free(rectdata* node);
// Releases every pooled node to the allocator. Nodes held by callers are not touched.
void VXW_rect_exit();

// Subtracts r from every rectangle of *list in place. When no node can be had for a piece the
// clip stops there and the rest of that rectangle's area is dropped.
void rect_clip_list(rectdata** list, const Rect* r);
// A new list with the parts of a outside b; null when empty or when no node can be had.
rectdata* rect_clip(const Rect* a, const Rect* b);
// out = the smallest rectangle holding a and b; out may alias either.
void rect_min_bound(const Rect* a, const Rect* b, Rect* out);
// 0 with the intersection in out; -1 when disjoint, out then holding a copy of a. out may alias a.
int rect_inside_bound(const Rect* a, const Rect* b, Rect* out);

} // namespace drovane
