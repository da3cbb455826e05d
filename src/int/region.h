// Polygon regions: a named polygon with its bounding box, centroid and the hooks the managed windows run.
#pragma once

namespace drovane {

struct Program;

struct RegionPoint {
    int x;
    int y;
};

struct Region;
using RegionFunc = void (*)(Region* region, void* data, int event);

struct Region {
    char name[32];
    RegionPoint* points;  // count + 1 used: the last is a copy of the first
    int minX;
    int minY;
    int maxX;
    int maxY;
    int centerX;
    int centerY;
    int count;
    int capacity;
    Program* program;
    int procs[4];       // press, release, on, off
    int rightProcs[2];  // right press, right release
    int state[5];       // region pass: [1] inside, [3] pending
    int flags;
    RegionFunc leftFunc;
    RegionFunc rightFunc;
    void* leftData;
    void* rightData;
    void* userData;
};

constexpr int REGION_STATE_INSIDE = 1;
constexpr int REGION_STATE_PENDING = 3;

// A cleared region with room for n points and the closing copy; the bounding box takes every point.
Region* allocateRegion(int n);
void regionAddPoint(Region* region, int x, int y);
void regionSetBound(Region* region);
// 1 when the point lies inside the closed polygon; bounds are inclusive.
int pointInRegion(Region* region, int x, int y);
void regionDelete(Region* region);
void regionAddName(Region* region, const char* name);
// "<null>" for a null region.
const char* regionGetName(Region* region);
void* regionGetUserData(Region* region);
void regionSetUserData(Region* region, void* data);
void regionSetFlag(Region* region, int bits);
int regionGetFlag(Region* region);

} // namespace drovane
