// The quadrant-winding point test of polygon regions beside the textbook crossing-number test, on the same
// polygon and the same points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "int/region.h"

namespace {

using namespace drovane;

struct Shape {
    std::vector<RegionPoint> points;
    Region* region;
    Shape()
    {
        // A twelve-sided star in a 640 x 480 window.
        const int xs[] = {320, 360, 470, 390, 440, 330, 300, 190, 240, 150, 250, 290};
        const int ys[] = {40, 150, 160, 240, 380, 300, 440, 330, 240, 170, 140, 60};
        region = allocateRegion(12);
        for (int i = 0; i < 12; i++) {
            points.push_back({xs[i], ys[i]});
            regionAddPoint(region, xs[i], ys[i]);
        }
        regionSetBound(region);
    }
    ~Shape() { regionDelete(region); }
};

int crossing(const std::vector<RegionPoint>& p, int x, int y)
{
    int inside = 0;
    size_t n = p.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        if (((p[i].y > y) != (p[j].y > y))
            && (x < (p[j].x - p[i].x) * static_cast<double>(y - p[i].y) / (p[j].y - p[i].y) + p[i].x)) {
            inside = !inside;
        }
    }
    return inside;
}

bool onEdge(const std::vector<RegionPoint>& p, int x, int y)
{
    size_t n = p.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        long long cross = static_cast<long long>(p[i].x - p[j].x) * (y - p[j].y)
                        - static_cast<long long>(p[i].y - p[j].y) * (x - p[j].x);
        bool between = x >= std::min(p[i].x, p[j].x) && x <= std::max(p[i].x, p[j].x)
                    && y >= std::min(p[i].y, p[j].y) && y <= std::max(p[i].y, p[j].y);
        if (cross == 0 && between) {
            return true;
        }
    }
    return false;
}

// Every fourth pixel of the window: the two tests must agree off the edges, where they differ by design.
bool agree(Shape& s)
{
    for (int y = 0; y < 480; y += 4) {
        for (int x = 0; x < 640; x += 4) {
            if (!onEdge(s.points, x, y) && pointInRegion(s.region, x, y) != crossing(s.points, x, y)) {
                return false;
            }
        }
    }
    return true;
}

// Times one point test over every fourth pixel of the window, once the two tests are seen to agree.
template <typename PointTest>
void time_point_test(benchmark::State& state, PointTest test)
{
    Shape s;
    if (!agree(s)) {
        state.SkipWithError("the point tests disagree");
        return;
    }
    for (auto _ : state) {
        int hits = 0;
        for (int y = 0; y < 480; y += 4) {
            for (int x = 0; x < 640; x += 4) {
                hits += test(s, x, y);
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * 160 * 120);
}

void BM_pointInRegion(benchmark::State& state)
{
    time_point_test(state, [](Shape& s, int x, int y) { return pointInRegion(s.region, x, y); });
}

void BM_crossingNumber(benchmark::State& state)
{
    time_point_test(state, [](Shape& s, int x, int y) { return crossing(s.points, x, y); });
}

BENCHMARK(BM_pointInRegion);
BENCHMARK(BM_crossingNumber);

} // namespace
