// Polygon regions: points with the closing copy, bounds and centroid, the point test, names and null regions.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <utility>

#include "int/region.h"
#include "support/debug_capture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The bounds are computed last because they depend on the points added. The caller owns the region
// and must delete it.
Region* polygon(std::initializer_list<std::pair<int, int>> points)
{
    Region* region = allocateRegion(0);
    for (auto [x, y] : points) {
        regionAddPoint(region, x, y);
    }
    regionSetBound(region);
    return region;
}

} // namespace

TEST(Region, PointsKeepAClosingCopyOfTheFirst)
{
    Region* region = allocateRegion(0);
    EXPECT_EQ(region->capacity, 0);
    regionAddPoint(region, 1, 2);
    // The first point needs two places, one for itself and one for the closing copy. After that
    // the capacity is the count plus one.
    EXPECT_EQ(region->capacity, 2);
    regionAddPoint(region, 3, 4);
    regionAddPoint(region, 5, 6);
    EXPECT_EQ(region->count, 3);
    EXPECT_EQ(region->capacity, 4);
    // The copy sits at index count and is not part of count, so three points leave it at index 3.
    EXPECT_EQ(region->points[3].x, 1);
    EXPECT_EQ(region->points[3].y, 2);
    regionDelete(region);

    // Room made up front is used before growing.
    region = allocateRegion(4);
    // Four points and the place for the closing copy.
    EXPECT_EQ(region->capacity, 5);
    for (int i = 0; i < 4; i++) {
        regionAddPoint(region, i, i);
    }
    EXPECT_EQ(region->capacity, 5);
    EXPECT_EQ(region->points[4].x, 0);
    regionAddPoint(region, 9, 9);
    // The fifth point takes index 4, where the copy was, so the array grows by one and the copy
    // moves to index 5.
    EXPECT_EQ(region->capacity, 6);
    EXPECT_EQ(region->points[5].x, 0);
    regionDelete(region);
}

TEST(Region, BoundsAndCentroid)
{
    Region* fresh = allocateRegion(2);
    // A fresh region has the widest possible box. Computing bounds without points turns it inside
    // out, minimum above maximum, so no point can fall in it.
    EXPECT_EQ(fresh->minX, INT_MIN);
    EXPECT_EQ(fresh->maxY, INT_MAX);
    regionSetBound(fresh);
    EXPECT_EQ(fresh->minX, INT_MAX);
    EXPECT_EQ(fresh->maxX, INT_MIN);
    EXPECT_EQ(pointInRegion(fresh, 0, 0), 0);
    regionDelete(fresh);

    Region* triangle = polygon({{0, 0}, {3, 0}, {0, 3}});
    // The x values sum to 3 over three points, which gives 1. Counting the closing copy as a
    // fourth would give 0.
    EXPECT_EQ(triangle->centerX, 1);
    EXPECT_EQ(triangle->centerY, 1);
    EXPECT_EQ(triangle->minX, 0);
    EXPECT_EQ(triangle->maxX, 3);
    EXPECT_EQ(triangle->maxY, 3);
    regionDelete(triangle);

    // Negative sums truncate toward zero.
    Region* negative = polygon({{-1, -1}, {-2, -2}, {0, 0}, {0, -2}});
    // The sums are -3 and -5 over four points: -0.75 becomes 0 and -1.25 becomes -1, where
    // rounding down would give -1 and -2.
    EXPECT_EQ(negative->centerX, 0);
    EXPECT_EQ(negative->centerY, -1);
    regionDelete(negative);
}

TEST(Region, PointTest)
{
    Region* square = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Region* triangle = polygon({{0, 0}, {20, 10}, {0, 20}});
    Region* concave = polygon({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}});
    // Points on the left and top edges of the square are inside and those on the right and bottom
    // are outside, so squares set side by side would not both claim a shared edge. The point 2,19
    // lies exactly on the triangle's lower edge and is outside. The point 15,20 is within the
    // bounds of the concave shape but in its notch, so the polygon test has to reject it.
    struct Case {
        Region* region;
        int x;
        int y;
        int inside;
    } cases[] = {
        {square, 5, 5, 1},     {square, 15, 5, 0},    {square, 0, 0, 1},    {square, 0, 5, 1},
        {square, 10, 5, 0},    {square, 10, 10, 0},   {square, 5, 0, 1},    {square, 5, 10, 0},
        {square, -1, 5, 0},    {triangle, 5, 10, 1},  {triangle, 15, 10, 1}, {triangle, 15, 2, 0},
        {triangle, 19, 10, 1}, {triangle, 2, 19, 0},  {concave, 5, 20, 1},  {concave, 15, 20, 0},
        {concave, 25, 20, 1},  {concave, 15, 5, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pointInRegion(c.region, c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    EXPECT_EQ(pointInRegion(nullptr, 0, 0), 0);

    // Without bounds computed the box takes every point; the polygon still decides.
    Region* unbounded = allocateRegion(0);
    regionAddPoint(unbounded, 0, 0);
    regionAddPoint(unbounded, 10, 0);
    regionAddPoint(unbounded, 10, 10);
    regionAddPoint(unbounded, 0, 10);
    EXPECT_EQ(pointInRegion(unbounded, 5, 5), 1);
    EXPECT_EQ(pointInRegion(unbounded, 50, 5), 0);
    regionDelete(unbounded);
    regionDelete(square);
    regionDelete(triangle);
    regionDelete(concave);
}

TEST(Region, NamesDataFlagsAndNullRegions)
{
    Region* region = allocateRegion(0);
    regionAddName(region, "a-name-that-is-longer-than-thirty-one-characters");
    // The name is cut to its first 31 characters, and a null name clears it.
    EXPECT_STREQ(regionGetName(region), "a-name-that-is-longer-than-thir");
    regionAddName(region, nullptr);
    EXPECT_STREQ(regionGetName(region), "");
    // The data is a local variable, so the region just keeps the pointer and deleting the region
    // must not free it.
    int data = 0;
    regionSetUserData(region, &data);
    EXPECT_EQ(regionGetUserData(region), &data);
    regionSetFlag(region, 0x4);
    regionSetFlag(region, 0x1);
    // Flags accumulate: 0x4 and then 0x1 give 0x5.
    EXPECT_EQ(regionGetFlag(region), 0x5);
    regionDelete(region);

    // Started after the valid region is deleted, so the text holds just the messages of the null
    // calls.
    DebugCapture capture;
    EXPECT_STREQ(regionGetName(nullptr), "<null>");
    regionAddPoint(nullptr, 1, 1);
    regionAddName(nullptr, "x");
    EXPECT_EQ(regionGetUserData(nullptr), nullptr);
    regionSetUserData(nullptr, nullptr);
    regionDelete(nullptr);
    // One line per call in the order made, so moving a call above means moving its line here.
    EXPECT_EQ(capture.text(), "regionGetName(): null region ptr\n"
                              "regionAddPoint(): null region ptr\n"
                              "regionAddName(): null region ptr\n"
                              "regionGetUserData(): null region ptr\n"
                              "regionSetUserData(): null region ptr\n"
                              "regionDelete(): null region ptr\n");
}
