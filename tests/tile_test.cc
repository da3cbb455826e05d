// Grid geometry against a 640 x 380 view centred on tile 20100.
#include "game/world/tile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

using namespace drovane;

namespace {

class TileTest : public testing::Test {
protected:
    void SetUp() override
    {
        tile_geometry_init(100, 100, 200, 200);
        ASSERT_EQ(tile_set_reference(20100, 640, 380), 0);
    }
};

TEST_F(TileTest, TileCoordWorkedNumbers)
{
    struct Case {
        int tile, x, y;
    } cases[] = {
        { 20100, 304, 182 }, { 20101, 272, 182 }, { 20300, 320, 194 }, { 19900, 288, 170 }, { 0, 1104, -1618 },
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        ASSERT_EQ(tile_coord(c.tile, &x, &y, 0), 0) << c.tile;
        EXPECT_EQ(x, c.x) << c.tile;
        EXPECT_EQ(y, c.y) << c.tile;
    }
    for (int bad : { -1, 40000 }) {
        int x = 77, y = 88;
        EXPECT_EQ(tile_coord(bad, &x, &y, 0), -1);
        EXPECT_EQ(x, 77);
        EXPECT_EQ(y, 88);
    }
}

TEST_F(TileTest, CentreBoxStaysPutForEvenAndOddMirroredColumns)
{
    for (int centre : { 20100, 20101, 20300, 333, 39999 }) {
        ASSERT_EQ(tile_set_reference(centre, 640, 380), 0);
        int x, y;
        ASSERT_EQ(tile_coord(centre, &x, &y, 0), 0);
        EXPECT_EQ(x, 304) << centre;
        EXPECT_EQ(y, 182) << centre;
    }
    EXPECT_EQ(tile_set_reference(40000, 640, 380), -1);
}

TEST_F(TileTest, TileNumWorkedNumbersAndEdges)
{
    EXPECT_EQ(tile_num(0, 0, 0), 16702);
    EXPECT_EQ(tile_num(639, 379, 0), 23498);

    // Just left of the hex in mirrored column 0 (column 199).
    int x, y;
    ASSERT_EQ(tile_coord(20199, &x, &y, 0), 0);
    EXPECT_EQ(tile_num(x - 1, y + 8, 0), -1);
    EXPECT_EQ(tile_num(x - 1, y + 8, 0, true), 20000);
}

TEST_F(TileTest, EveryTileRoundTripsThroughItsCentrePoint)
{
    for (int tile = 0; tile < 40000; tile++) {
        int x, y;
        ASSERT_EQ(tile_coord(tile, &x, &y, 0), 0);
        ASSERT_EQ(tile_num(x + 16, y + 8, 0), tile) << tile;
    }
}

TEST_F(TileTest, NeighboursByDirection)
{
    struct Case {
        int direction, neighbour, dx, dy;
    } cases[] = {
        { 0, 20099, 16, -12 }, { 1, 20299, 32, 0 }, { 2, 20300, 16, 12 },
        { 3, 20301, -16, 12 }, { 4, 20101, -32, 0 }, { 5, 19900, -16, -12 },
    };
    int cx, cy;
    ASSERT_EQ(tile_coord(20100, &cx, &cy, 0), 0);
    for (const Case& c : cases) {
        int n = tile_num_in_direction(20100, c.direction, 1);
        EXPECT_EQ(n, c.neighbour) << c.direction;
        int x, y;
        ASSERT_EQ(tile_coord(n, &x, &y, 0), 0);
        EXPECT_EQ(x - cx, c.dx) << c.direction;
        EXPECT_EQ(y - cy, c.dy) << c.direction;
        EXPECT_EQ(tile_dir(20100, n), c.direction);
        EXPECT_EQ(tile_dist(20100, n), 1);
    }
    // Odd column: the table's second row.
    EXPECT_EQ(tile_num_in_direction(20101, 0, 1), 20101 - 201);
    EXPECT_EQ(tile_num_in_direction(20101, 4, 1), 20101 - 199);
}

TEST_F(TileTest, DirectionStraightUpAndDown)
{
    int x1, y1;
    ASSERT_EQ(tile_coord(20100, &x1, &y1, 0), 0);
    int above = -1;
    int below = -1;
    for (int t = 0; t < 40000; t++) {
        int x, y;
        tile_coord(t, &x, &y, 0);
        if (x == x1 && y < y1 && above == -1)
            above = t;
        if (x == x1 && y > y1)
            below = t;
    }
    ASSERT_NE(above, -1);
    ASSERT_NE(below, -1);
    EXPECT_EQ(tile_dir(20100, above), 0);
    EXPECT_EQ(tile_dir(20100, below), 2);
}

// The distance as a walk: from a, step in the direction of the bearing to b between the tiles'
// top-left points, counting steps, through the virtual rows beside the grid where the walk cuts
// through them. tile_dist answers in constant time and must agree with it everywhere.
int walked_distance(int a, int b)
{
    auto point = [](int tile, int* x, int* y) {
        int row = tile >= 0 ? tile / 200 : -((-tile + 199) / 200);
        int column = tile - row * 200;
        int j = 199 - column;
        int half = j / 2;
        *x = 48 * half + 32 * (j - 2 * half) + 16 * row;
        *y = -12 * half + 12 * row;
    };
    int bx, by;
    point(b, &bx, &by);
    int steps = 0;
    for (int current = a; current != b; steps++) {
        if (steps > 1000)
            return -1;
        int x, y;
        point(current, &x, &y);
        int dx = bx - x;
        int dy = by - y;
        int direction;
        if (dx == 0) {
            direction = dy < 0 ? 0 : 2;
        } else {
            int theta = static_cast<int>(std::atan2(static_cast<double>(-dy), static_cast<double>(dx)) * 180.0 / M_PI);
            int bearing = 90 - theta;
            if (bearing < 0)
                bearing = 450 - theta;
            direction = bearing / 60 > 5 ? 5 : bearing / 60;
        }
        int column = ((current % 200) + 200) % 200;
        current += dir_tile[column & 1][direction];
    }
    return steps;
}

TEST_F(TileTest, DistanceEqualsTheWalkAndIsBoundedOffGrid)
{
    EXPECT_EQ(tile_dist(20100, 20100), 0);
    std::mt19937 engine(7);
    for (int i = 0; i < 100000; i++) {
        int a = static_cast<int>(engine() % 40000);
        int b = static_cast<int>(engine() % 40000);
        ASSERT_EQ(tile_dist(a, b), walked_distance(a, b)) << a << " " << b;
    }

    // Every pair of tiles on the grid's edges, the corners among them.
    std::vector<int> ring;
    for (int i = 0; i < 200; i++) {
        ring.push_back(i);
        ring.push_back(199 * 200 + i);
        if (i > 0 && i < 199) {
            ring.push_back(i * 200);
            ring.push_back(i * 200 + 199);
        }
    }
    for (int a : ring) {
        for (int b : ring)
            ASSERT_EQ(tile_dist(a, b), walked_distance(a, b)) << a << " " << b;
    }

    EXPECT_GT(tile_dist(-1, 20100), 400);
    EXPECT_GT(tile_dist(20100, 40000), 400);
    EXPECT_GT(tile_dist(-5000000, 7), 400);
}

TEST_F(TileTest, SquaresWorkedNumbersAndRoundTrip)
{
    int x, y;
    ASSERT_EQ(square_coord(5050, &x, &y, 0), 0);
    EXPECT_EQ(x, 256);
    EXPECT_EQ(y, 180);
    ASSERT_EQ(square_coord(5049, &x, &y, 0), 0);
    EXPECT_EQ(x, 304);
    EXPECT_EQ(y, 168);
    EXPECT_EQ(square_num(320, 190, 0), 5049);
    EXPECT_EQ(square_coord(-1, &x, &y, 0), -1);
    EXPECT_EQ(square_coord(10000, &x, &y, 0), -1);

    for (int square = 0; square < 10000; square++) {
        ASSERT_EQ(square_coord(square, &x, &y, 0), 0);
        ASSERT_EQ(square_num(x + 40, y + 18, 0), square) << square;
        int rx, ry;
        ASSERT_EQ(square_coord_roof(square, &rx, &ry, 0), 0);
        ASSERT_EQ(rx, x);
        ASSERT_EQ(ry, y - 96);
        ASSERT_EQ(square_num_roof(rx + 40, ry + 18, 0), square) << square;
        int column, row;
        EXPECT_EQ(square_xy(x + 40, y + 18, 0, &column, &row), square % 100);
        EXPECT_EQ(row, square / 100);
    }
    // Far outside the grid the unchecked form still answers.
    int column, row;
    square_xy(-100000, -100000, 0, &column, &row);
    EXPECT_EQ(square_num(-100000, -100000, 0), -1);
}

TEST_F(TileTest, SteppingStopsOnTheOuterRing)
{
    EXPECT_EQ(tile_num_in_direction(150, 2, 5), 150);      // row 0
    EXPECT_EQ(tile_num_in_direction(20100, 3, 0), 20100);  // count 0
    EXPECT_EQ(tile_num_in_direction(20100, 2, 500), 39900); // walks down to the last row
    EXPECT_EQ(tile_num_in_direction(20100, 2, 3), 20700);
    EXPECT_EQ(tile_num_in_direction(20100, 6, 3), 20100);   // no such direction
}

TEST_F(TileTest, RelativePosition)
{
    // Straight right of a: dy 0, dx 32.
    EXPECT_FALSE(tile_in_front_of(20100, 20299));
    EXPECT_TRUE(tile_in_front_of(20100, 20101));
    EXPECT_TRUE(tile_to_right_of(20100, 20101));
    EXPECT_FALSE(tile_to_right_of(20100, 20299));
    // Down-right: dy 12, dx 16: 16 >= 16 holds with the exact factor.
    EXPECT_TRUE(tile_to_right_of(20100, 20300));
    EXPECT_FALSE(tile_in_front_of(20100, 20300));

    // Rows on each test's own boundary, where its factor (4 in front, the double 1.3333333333333335 to
    // the right) decides: swapping the two factors, moving either to the next whole or third, or using
    // the exact third turns one of them over.
    struct Case {
        const char* what;
        int b;
        int dx, dy;
        bool in_front;
        bool to_right;
    };
    const int up_right = tile_num_in_direction(20100, 0, 1);
    const int down_right = tile_num_in_direction(20100, 2, 1);
    const Case cases[] = {
        // -4 * -12 = 48 >= 48; (4/3) * -12 = -16 < 48.
        {"up, 48 right", tile_num_in_direction(up_right, 1, 1), 48, -12, true, false},
        // 48 < 80.
        {"up, 80 right", tile_num_in_direction(up_right, 1, 2), 80, -12, false, false},
        // -4 * -36 = 144 >= 144; 176 is beyond.
        {"three up, 144 right", tile_num_in_direction(tile_num_in_direction(20100, 0, 3), 1, 3), 144, -36, true, false},
        {"three up, 176 right", tile_num_in_direction(tile_num_in_direction(20100, 0, 3), 1, 4), 176, -36, false, false},
        // (4/3) * 36 = 48 >= 48; -4 * 36 = -144 < 48.
        {"three down, 48 right", tile_num_in_direction(20100, 2, 3), 48, 36, false, true},
        // 48 < 80; a factor of 4 would give 144 >= 80.
        {"three down, 80 right", tile_num_in_direction(tile_num_in_direction(20100, 2, 3), 1, 1), 80, 36, false, false},
        // (4/3) * 12 = 16 < 48; 4 * 12 = 48 would hold.
        {"down, 48 right", tile_num_in_direction(down_right, 1, 1), 48, 12, false, false},
        // 1.3333333333333335 * -12 rounds to -16 exactly: -16 >= -16.
        {"up-left", tile_num_in_direction(20100, 5, 1), -16, -12, true, true},
        // 1.3333333333333335 * -36 is -48.00000000000001, below -48, where the exact third (or
        // 4 * dy >= 3 * dx in integers) gives -48 >= -48: the stated double factor says no.
        {"three up-left", tile_num_in_direction(20100, 5, 3), -48, -36, true, false},
        // -4 * -12 = 48 >= 16, while (4/3) * -12 = -16 < 16.
        {"up-right", up_right, 16, -12, true, false},
    };
    int cx, cy;
    ASSERT_EQ(tile_coord(20100, &cx, &cy, 0), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int x, y;
        ASSERT_EQ(tile_coord(c.b, &x, &y, 0), 0);
        ASSERT_EQ(x - cx, c.dx);
        ASSERT_EQ(y - cy, c.dy);
        EXPECT_EQ(tile_in_front_of(20100, c.b), c.in_front);
        EXPECT_EQ(tile_to_right_of(20100, c.b), c.to_right);
    }
}

TEST_F(TileTest, RayBeyondTheTarget)
{
    EXPECT_EQ(tile_num_beyond(20100, 20100, 3), 20100);
    EXPECT_EQ(tile_num_beyond(20100, 20300, 0), 20100);
    // Straight down-right: every second tile along the line is the next neighbour.
    EXPECT_EQ(tile_num_beyond(20100, 20300, 1), 20300);
    EXPECT_EQ(tile_num_beyond(20100, 20300, 2), 20500);
    EXPECT_EQ(tile_num_beyond(20100, 20300, 5), 21100);
    // Far beyond: stops on the ring.
    int end = tile_num_beyond(20100, 20300, 100000);
    EXPECT_EQ(end / 200, 199);
    // Towards the left edge along one row.
    int left = tile_num_beyond(20150, 20149, 1000);
    EXPECT_EQ(left % 200, 0);
    EXPECT_EQ(tile_num_beyond(-1, 20300, 2), -1);
}

} // namespace
