// Rectangle lists: the pool's refill and reuse, in-place subtraction and its piece order, and the
// behaviour when nodes run out.
#include "plib/vxw/rect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "plib/vxw/memory.h"

namespace drovane {

// Kept in the namespace of Rect, not in the unnamed one, because comparing vectors of Rect finds
// this operator by argument-dependent lookup.
static bool operator==(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Prints the edges in the order the initialisers use, so a failure message can be compared
// directly with the tables.
static std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace {

// Counts host allocations and fails those beyond a budget.
int host_calls = 0;
// Large enough to act as no limit; tests lower it to make allocation fail at a chosen point.
int host_budget = 1 << 30;

// The call is counted before the budget is checked, so a refused request also shows in host_calls.
void* counting_malloc(size_t size)
{
    host_calls++;
    if (host_budget <= 0) {
        return nullptr;
    }
    host_budget--;
    return std::malloc(size);
}

class RectTest : public ::testing::Test {
protected:
    // Emptying the pool first means that the first rect_malloc of a test has to ask the host, so
    // the counts start from a known state.
    void SetUp() override
    {
        VXW_rect_exit();
        host_calls = 0;
        host_budget = 1 << 30;
        mem_set_host_allocator(counting_malloc, nullptr, nullptr);
    }
    void TearDown() override
    {
        VXW_rect_exit();
    }

    rectdata* make_list(const std::vector<Rect>& rects)
    {
        rectdata* head = nullptr;
        // Points at the link to fill next, first the head and then each node's next, so the list
        // keeps the order of the vector and an empty vector gives null.
        rectdata** tail = &head;
        for (const Rect& r : rects) {
            rectdata* node = rect_malloc();
            EXPECT_NE(node, nullptr);
            node->rect = r;
            node->next = nullptr;
            *tail = node;
            tail = &node->next;
        }
        return head;
    }

    // Copies the rectangles out and returns every node to the pool.
    std::vector<Rect> drain(rectdata* list)
    {
        std::vector<Rect> out;
        while (list != nullptr) {
            // Read before the node is freed, since from then on it belongs to the pool.
            rectdata* next = list->next;
            out.push_back(list->rect);
            rect_free(list);
            list = next;
        }
        return out;
    }
};

using Rects = std::vector<Rect>;

TEST_F(RectTest, PoolRefillsTenAtATimeAndReusesTheLastFreedFirst)
{
    std::vector<rectdata*> taken;
    for (int i = 0; i < 10; i++) {
        taken.push_back(rect_malloc());
    }
    // One request already makes ten host calls, one per node; the other nine are served from the
    // pool.
    EXPECT_EQ(host_calls, 10);
    taken.push_back(rect_malloc());
    EXPECT_EQ(host_calls, 20) << "the eleventh request refills with ten more";

    rect_free(taken[3]);
    rect_free(taken[7]);
    // Node 7 was freed after node 3, so it comes back first: the pool works as a stack.
    EXPECT_EQ(rect_malloc(), taken[7]);
    EXPECT_EQ(rect_malloc(), taken[3]);
    // The two requests above returned nodes already in the vector, so it still names each of the
    // eleven once and no node is freed twice.
    for (rectdata* node : taken) {
        rect_free(node);
    }
    EXPECT_EQ(host_calls, 20);
}

TEST_F(RectTest, PoolUsesWhatAShortRefillGot)
{
    host_budget = 0;
    // With nothing in the pool and no budget, the request fails with null.
    EXPECT_EQ(rect_malloc(), nullptr);

    host_calls = 0;
    host_budget = 3;
    rectdata* a = rect_malloc();
    rectdata* b = rect_malloc();
    rectdata* c = rect_malloc();
    // Three successful calls and the refused fourth.
    EXPECT_EQ(host_calls, 4) << "the refill stops at the first failure";
    ASSERT_TRUE(a && b && c);
    // The three nodes are all in use and the budget is spent, so another refill gets nothing.
    EXPECT_EQ(rect_malloc(), nullptr);
    rect_free(a);
    rect_free(b);
    rect_free(c);
}

struct ClipCase {
    const char* name;
    Rects list;
    Rect r;
    Rects expected;
};

// Edges are inclusive, so a piece ends one pixel before the clip and the next starts one after it:
// clipping columns 3 to 5 out of 0 to 9 leaves 0 to 2 and 6 to 9. Top and bottom pieces take the
// full width of the node; left and right ones cover just the rows shared with the clip.
TEST_F(RectTest, ClipListReplacesEachOverlappedNodeByItsPiecesInPlace)
{
    const ClipCase cases[] = {
        {"middle: top, bottom, left, right", {{0, 0, 9, 9}}, {3, 3, 5, 5},
         {{0, 0, 9, 2}, {0, 6, 9, 9}, {0, 3, 2, 5}, {6, 3, 9, 5}}},
        {"full cover removes the node", {{2, 2, 4, 4}}, {0, 0, 9, 9}, {}},
        {"disjoint leaves the list", {{0, 0, 3, 3}, {5, 5, 6, 6}}, {10, 0, 12, 12}, {{0, 0, 3, 3}, {5, 5, 6, 6}}},
        {"a shared edge column is one pixel of overlap", {{0, 0, 4, 4}}, {4, 0, 8, 4}, {{0, 0, 3, 4}}},
        {"touching only at a corner still overlaps", {{0, 0, 4, 4}}, {4, 4, 6, 6},
         {{0, 0, 4, 3}, {0, 4, 3, 4}}},
        {"band clipped to the node", {{0, 2, 9, 5}}, {3, 0, 5, 9}, {{0, 2, 2, 5}, {6, 2, 9, 5}}},
        {"pieces stay where their node was", {{0, 0, 9, 1}, {20, 0, 29, 9}, {0, 5, 9, 9}}, {0, 1, 9, 5},
         {{0, 0, 9, 0}, {20, 0, 29, 9}, {0, 6, 9, 9}}},
    };
    for (const ClipCase& c : cases) {
        rectdata* list = make_list(c.list);
        // The list goes in by address because the head can change: a fully covered single node
        // leaves a null list.
        rect_clip_list(&list, &c.r);
        EXPECT_EQ(drain(list), c.expected) << c.name;
    }
}

TEST_F(RectTest, ClipListReusesTheClippedNodeForItsFirstPiece)
{
    // The first rectangle leaves a top piece. The second starts at row 0, so there is none and the
    // bottom piece comes first; the head must be the same node in both cases.
    for (const Rect r : {Rect{3, 3, 5, 5}, Rect{3, 0, 5, 5}}) {
        rectdata* list = make_list({{0, 0, 9, 9}});
        rectdata* node = list;
        rect_clip_list(&list, &r);
        EXPECT_EQ(list, node) << r;
        drain(list);
    }
}

// Subtraction against a pixel model: random disjoint lists minus random rectangles.
TEST_F(RectTest, ClipListCoversExactlyTheDifferenceWithoutOverlap)
{
    // The fixed seed gives the same rectangles on each run, so a failing round can be repeated.
    std::mt19937 rng(11);
    // A multiset keeps duplicates, so a pixel covered by two pieces appears twice and the
    // comparison fails; a plain set would hide the overlap.
    auto pixels = [](const Rects& rs, std::multiset<std::pair<int, int>>* out) {
        for (const Rect& r : rs) {
            for (int y = r.top; y <= r.bottom; y++) {
                for (int x = r.left; x <= r.right; x++) {
                    out->insert({x, y});
                }
            }
        }
    };
    for (int round = 0; round < 200; round++) {
        // Vertical strips of random heights never overlap each other.
        Rects start;
        for (int x = 0; x < 20; x += 5) {
            const int top = static_cast<int>(rng() % 10);
            // The right edge is x + 3 or x + 4 and the next strip starts at x + 5, so neighbours
            // may touch but not overlap.
            start.push_back({x, top, x + 3 + static_cast<int>(rng() % 2), top + static_cast<int>(rng() % 10)});
        }
        // Starts run from -1 to 20 and sizes from 1 to 8 pixels, so the clip can hang over an edge
        // or miss the strips altogether.
        const int l = static_cast<int>(rng() % 22) - 1, t = static_cast<int>(rng() % 22) - 1;
        const Rect r = {l, t, l + static_cast<int>(rng() % 8), t + static_cast<int>(rng() % 8)};

        rectdata* list = make_list(start);
        rect_clip_list(&list, &r);
        std::multiset<std::pair<int, int>> got, want;
        pixels(drain(list), &got);
        pixels(start, &want);
        for (auto it = want.begin(); it != want.end();) {
            const auto [x, y] = *it;
            // Erasing invalidates the iterator, so the loop continues from the one erase returns.
            it = (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) ? want.erase(it) : std::next(it);
        }
        ASSERT_EQ(got, want) << "round " << round << " r " << r;
    }
}

TEST_F(RectTest, ClipListOutOfNodesKeepsThePiecesMadeAndStops)
{
    // Exactly two nodes exist, both in the list, so clipping has none to take.
    host_budget = 2;
    rectdata* list = make_list({{0, 0, 9, 9}, {0, 20, 9, 29}});
    host_budget = 0;
    // Overlaps both nodes. The top piece, rows 0 to 2, fits in the first node itself; its left
    // piece would need a new one.
    const Rect r = {3, 3, 5, 25};
    rect_clip_list(&list, &r);
    // The first node keeps only its top piece; the second is not clipped at all.
    EXPECT_EQ(drain(list), (Rects{{0, 0, 9, 2}, {0, 20, 9, 29}}));
}

// rect_clip leaves its inputs alone and builds a new list, with the bottom piece last, where
// rect_clip_list puts it second. Code that depends on the order can't swap one for the other.
TEST_F(RectTest, RectClipPiecesAreTopLeftRightBottom)
{
    struct Case {
        const char* name;
        Rect a, b;
        Rects expected;
    } cases[] = {
        {"middle", {0, 0, 9, 9}, {3, 3, 5, 5}, {{0, 0, 9, 2}, {0, 3, 2, 5}, {6, 3, 9, 5}, {0, 6, 9, 9}}},
        {"disjoint gives a copy", {0, 0, 2, 2}, {3, 0, 5, 5}, {{0, 0, 2, 2}}},
        {"covered gives nothing", {1, 1, 2, 2}, {0, 0, 5, 5}, {}},
        {"overhanging on the right", {0, 0, 9, 9}, {5, -5, 15, 15}, {{0, 0, 4, 9}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drain(rect_clip(&c.a, &c.b)), c.expected) << c.name;
    }
}

TEST_F(RectTest, RectClipOutOfNodesReturnsNothingAndKeepsTheNodesInThePool)
{
    host_budget = 1;
    // Taking and freeing a node leaves exactly one in the pool, while the clip below needs four.
    rect_free(rect_malloc());
    host_budget = 0;
    const Rect a = {0, 0, 9, 9}, b = {3, 3, 5, 5};
    // Null is also the result for a fully covered rectangle, so the return value alone does not
    // tell the two apart.
    EXPECT_EQ(rect_clip(&a, &b), nullptr);
    // Taken after the failed clip, so an unchanged count shows that the next node came from the
    // pool and not from the host.
    const int calls = host_calls;
    rectdata* node = rect_malloc();
    EXPECT_NE(node, nullptr) << "the node taken for the failed result went back to the pool";
    EXPECT_EQ(host_calls, calls);
    rect_free(node);
}

TEST_F(RectTest, BoundAndIntersection)
{
    Rect out;
    const Rect a = {0, 0, 4, 4}, b = {3, 2, 9, 3}, far = {6, 6, 8, 8};
    EXPECT_EQ(rect_inside_bound(&a, &b, &out), 0);
    // The larger of the left and top edges and the smaller of the right and bottom ones.
    EXPECT_EQ(out, (Rect{3, 2, 4, 3}));
    // Filled with other values, so the copy expected below must have been written by the call.
    out = {99, 99, 99, 99};
    EXPECT_EQ(rect_inside_bound(&a, &far, &out), -1);
    EXPECT_EQ(out, a) << "disjoint leaves a copy of the first";
    const Rect edge = {4, 4, 5, 5};
    EXPECT_EQ(rect_inside_bound(&a, &edge, &out), 0);
    EXPECT_EQ(out, (Rect{4, 4, 4, 4}));

    // The output may be the same object as either input, so the result must not depend on an input
    // edge already overwritten.
    Rect alias = a;
    EXPECT_EQ(rect_inside_bound(&alias, &b, &alias), 0);
    EXPECT_EQ(alias, (Rect{3, 2, 4, 3}));
    alias = b;
    EXPECT_EQ(rect_inside_bound(&a, &alias, &alias), 0);
    EXPECT_EQ(alias, (Rect{3, 2, 4, 3}));

    rect_min_bound(&a, &a, &out);
    EXPECT_EQ(out, a);
    alias = a;
    rect_min_bound(&alias, &far, &alias);
    // The smallest rectangle around both, including the gap between them.
    EXPECT_EQ(alias, (Rect{0, 0, 8, 8}));
}

} // namespace
} // namespace drovane
