// Rectangle lists: a pool of nodes recycled across refreshes, list subtraction and two small helpers.
#include "plib/vxw/rect.h"

#include <algorithm>

#include "plib/vxw/memory.h"

namespace drovane {

// Free nodes; they go back to the allocator only at VXW_rect_exit.
static rectdata* rlist = nullptr;

static constexpr int kRefillCount = 10;

// When the allocator fails part-way through a refill, the nodes already gained stay in the pool
// and serve this call, so null comes back only when not even one could be had.
rectdata* rect_malloc()
{
    if (rlist == nullptr) {
        for (int i = 0; i < kRefillCount; i++) {
            rectdata* node = static_cast<rectdata*>(mem_malloc(sizeof(rectdata)));
            if (node == nullptr) {
                break;
            }
            node->next = rlist;
            rlist = node;
        }
        if (rlist == nullptr) {
            return nullptr;
        }
    }
    rectdata* node = rlist;
    rlist = node->next;
    return node;
}

void rect_free(rectdata* node)
{
    node->next = rlist;
    rlist = node;
}

void VXW_rect_exit()
{
    while (rlist != nullptr) {
        // The link has to be read before the node is released, because the node's memory may not
        // be touched afterwards.
        rectdata* next = rlist->next;
        mem_free(rlist);
        rlist = next;
    }
}

// Sides are inclusive, so sharing one column or row counts: columns 0 to 9 and 9 to 12 overlap, 0
// to 9 and 10 to 12 do not.
static bool rect_overlap(const Rect& a, const Rect& b)
{
    return a.left <= b.right && a.top <= b.bottom && a.right >= b.left && a.bottom >= b.top;
}

// link addresses the pointer that leads to the current node, so the head and a middle node are
// replaced the same way. An overlapped node becomes up to four pieces: full-width strips above and
// below r, then the left and right remains of the shared band. Taking 3,3,5,5 out of 0,0,9,9
// leaves 0,0,9,2 and 0,6,9,9, then 0,3,2,5 and 6,3,9,5.
void rect_clip_list(rectdata** list, const Rect* r)
{
    rectdata** link = list;
    while (*link != nullptr) {
        rectdata* node = *link;
        if (!rect_overlap(node->rect, *r)) {
            link = &node->next;
            continue;
        }

        // Both copies are needed because rect_free overwrites next and the first piece then
        // overwrites the rectangle.
        const Rect n = node->rect;
        rectdata* after = node->next;
        const int band_top = std::max(n.top, r->top);
        const int band_bottom = std::min(n.bottom, r->bottom);

        Rect pieces[4];
        int count = 0;
        if (n.top < r->top) {
            pieces[count++] = {n.left, n.top, n.right, r->top - 1};
        }
        if (n.bottom > r->bottom) {
            pieces[count++] = {n.left, r->bottom + 1, n.right, n.bottom};
        }
        if (n.left < r->left) {
            pieces[count++] = {n.left, band_top, r->left - 1, band_bottom};
        }
        if (n.right > r->right) {
            pieces[count++] = {r->right + 1, band_top, n.right, band_bottom};
        }

        // The node goes back to the pool first, so the first piece reuses it whatever its kind.
        rect_free(node);
        *link = after;
        // With no pieces the node is simply gone, as r covered it. Each piece is linked to the
        // rest before another node is asked for, so the list is whole if the pool runs dry. link
        // ends past the new pieces, which lie outside r and need no second test.
        for (int i = 0; i < count; i++) {
            rectdata* piece = rect_malloc();
            if (piece == nullptr) {
                return;
            }
            piece->rect = pieces[i];
            piece->next = after;
            *link = piece;
            link = &piece->next;
        }
    }
}

rectdata* rect_clip(const Rect* a, const Rect* b)
{
    Rect pieces[4];
    int count = 0;
    if (!rect_overlap(*a, *b)) {
        // Disjoint rectangles must not reach the band arithmetic: with a on rows 0 to 9 and b
        // starting at row 20, the strip above would run to row 19, outside a.
        pieces[count++] = *a;
    } else {
        const int band_top = std::max(a->top, b->top);
        const int band_bottom = std::min(a->bottom, b->bottom);
        const Rect candidates[4] = {
            {a->left, a->top, a->right, band_top - 1},
            {a->left, band_top, std::max(a->left, b->left) - 1, band_bottom},
            {std::min(a->right, b->right) + 1, band_top, a->right, band_bottom},
            {a->left, band_bottom + 1, a->right, a->bottom},
        };
        // Where b reaches or passes a side of a, that candidate comes out inverted and is dropped:
        // a->left 0 with b->left -2 gives a left strip from 0 to -1.
        for (const Rect& c : candidates) {
            if (c.left <= c.right && c.top <= c.bottom) {
                pieces[count++] = c;
            }
        }
    }

    rectdata* head = nullptr;
    rectdata** tail = &head;
    for (int i = 0; i < count; i++) {
        rectdata* node = rect_malloc();
        if (node == nullptr) {
            // Give back what was taken rather than leak part of a result nobody receives.
            *tail = nullptr;
            while (head != nullptr) {
                rectdata* next = head->next;
                rect_free(head);
                head = next;
            }
            return nullptr;
        }
        node->rect = pieces[i];
        *tail = node;
        // node->next still holds its old pool link here; the next pass or the closing null
        // replaces it.
        tail = &node->next;
    }
    *tail = nullptr;
    return head;
}

void rect_min_bound(const Rect* a, const Rect* b, Rect* out)
{
    // Built whole before out is written, since out may be one of the inputs.
    const Rect r = {
        std::min(a->left, b->left),
        std::min(a->top, b->top),
        std::max(a->right, b->right),
        std::max(a->bottom, b->bottom),
    };
    *out = r;
}

int rect_inside_bound(const Rect* a, const Rect* b, Rect* out)
{
    const Rect ca = *a;
    const Rect cb = *b;
    *out = ca;
    // Strict comparisons let a shared edge count as an intersection: columns 0 to 9 and 9 to 12
    // give 9 to 9 and a result of 0.
    if (cb.right < ca.left || ca.right < cb.left || cb.bottom < ca.top || ca.bottom < cb.top) {
        return -1;
    }
    out->left = std::max(ca.left, cb.left);
    out->top = std::max(ca.top, cb.top);
    out->right = std::min(ca.right, cb.right);
    out->bottom = std::min(ca.bottom, cb.bottom);
    return 0;
}

} // namespace drovane
