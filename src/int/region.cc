// Polygon regions.
#include "int/region.h"

#include <climits>
#include <cstring>

#include "int/memdbg.h"
#include "plib/vxw/debug.h"

namespace drovane {

// Builds closed polygons point by point and tests whether a point lies inside one. regionAddPoint
// keeps a copy of the first point behind the last, so pointInRegion can take each edge as a pair
// of neighbours without wrapping its index. The bounding box is not kept up to date by adding
// points: regionSetBound has to run after the last one, since pointInRegion rejects by the box
// before it looks at the edges. The remaining functions store a name, flags and a caller's pointer
// on the region, and regionDelete frees the points and then the region.
Region* allocateRegion(int n)
{
    Region* region = static_cast<Region*>(mycalloc(1, sizeof(Region), __FILE__, __LINE__));
    if (n > 0) {
        region->points = static_cast<RegionPoint*>(
            mymalloc(sizeof(RegionPoint) * (static_cast<size_t>(n) + 1), __FILE__, __LINE__));
        region->capacity = n + 1;
    }
    // The widest possible box lets pointInRegion go straight to the edge test until regionSetBound
    // computes a real one.
    region->minX = INT_MIN;
    region->minY = INT_MIN;
    region->maxX = INT_MAX;
    region->maxY = INT_MAX;
    return region;
}

void regionAddPoint(Region* region, int x, int y)
{
    if (region == nullptr) {
        debug_printf("regionAddPoint(): null region ptr\n");
        return;
    }
    if (region->points == nullptr) {
        region->points = static_cast<RegionPoint*>(mymalloc(sizeof(RegionPoint) * 2, __FILE__, __LINE__));
        region->capacity = 2;
        region->count = 0;
    } else if (region->capacity <= region->count + 1) {
        // Only the closing slot is left.
        region->capacity = region->count + 2;
        region->points = static_cast<RegionPoint*>(
            myrealloc(region->points, sizeof(RegionPoint) * static_cast<size_t>(region->capacity), __FILE__,
                      __LINE__));
    }
    region->points[region->count] = RegionPoint{x, y};
    region->count++;
    // Moves the closing copy behind the new point. With count now 3, the slots in use are 0 to 3,
    // which is why capacity must stay above count.
    region->points[region->count] = region->points[0];
}

void regionSetBound(Region* region)
{
    if (region == nullptr) {
        return;
    }
    if (region->count < 1) {
        // An inverted box contains no point, and returning here also avoids dividing by a count of
        // 0 below.
        region->minX = INT_MAX;
        region->minY = INT_MAX;
        region->maxX = INT_MIN;
        region->maxY = INT_MIN;
        return;
    }
    int minX = INT_MAX;
    int minY = INT_MAX;
    int maxX = INT_MIN;
    int maxY = INT_MIN;
    // The centre is the mean of the corners, not of the area. Sums are 64-bit because a few large
    // coordinates would overflow an int.
    long long sumX = 0;
    long long sumY = 0;
    for (int index = 0; index < region->count; index++) {
        const RegionPoint& p = region->points[index];
        minX = p.x < minX ? p.x : minX;
        minY = p.y < minY ? p.y : minY;
        maxX = p.x > maxX ? p.x : maxX;
        maxY = p.y > maxY ? p.y : maxY;
        sumX += p.x;
        sumY += p.y;
    }
    region->minX = minX;
    region->minY = minY;
    region->maxX = maxX;
    region->maxY = maxY;
    region->centerX = static_cast<int>(sumX / region->count);
    region->centerY = static_cast<int>(sumY / region->count);
}

// Numbers the quadrants 0 to 3 in turning order around (x, y), so neighbouring ones differ by 1
// or, between 3 and 0, by 3. A coordinate equal to the centre's counts as the lower side.
static int quadrant(const RegionPoint& v, int x, int y)
{
    if (v.y > y) {
        return v.x > x ? 0 : 1;
    }
    return v.x > x ? 3 : 2;
}

// Adds up the quarter turns the outline makes around the point; one full turn is 4 or -4,
// depending on the direction of the corners. For the square (0,0), (10,0), (10,10), (0,10) and the
// point (5,5), the corners fall in quadrants 2, 3, 0, 1 and back to 2, so the steps are 1, -3
// taken as 1, 1 and 1, and the sum is 4.
int pointInRegion(Region* region, int x, int y)
{
    if (region == nullptr || region->count < 1) {
        return 0;
    }
    if (x < region->minX || x > region->maxX || y < region->minY || y > region->maxY) {
        return 0;
    }
    const RegionPoint* pts = region->points;
    int sum = 0;
    int q = quadrant(pts[0], x, y);
    for (int index = 0; index < region->count; index++) {
        const RegionPoint& cur = pts[index];
        const RegionPoint& next = pts[index + 1];
        int nq = quadrant(next, x, y);
        int d = nq - q;
        switch (d) {
        case 3:
            d = -1;
            break;
        case -3:
            d = 1;
            break;
        case 2:
        case -2: {
            // Crossed into the opposite quadrant: which side of the point the edge passes decides the sign.
            double xi = next.x - (static_cast<double>(cur.x) - next.x) / (static_cast<double>(cur.y) - next.y)
                                     * (static_cast<double>(next.y) - y);
            if (xi > x) {
                d = -d;
            }
            break;
        }
        default:
            break;
        }
        sum += d;
        q = nq;
    }
    return (sum == 4 || sum == -4) ? 1 : 0;
}

void regionDelete(Region* region)
{
    if (region == nullptr) {
        debug_printf("regionDelete(): null region ptr\n");
        return;
    }
    if (region->points != nullptr) {
        myfree(region->points, __FILE__, __LINE__);
    }
    myfree(region, __FILE__, __LINE__);
}

void regionAddName(Region* region, const char* name)
{
    if (region == nullptr) {
        debug_printf("regionAddName(): null region ptr\n");
        return;
    }
    if (name == nullptr) {
        region->name[0] = '\0';
        return;
    }
    // Keeps at most 31 characters; strncpy writes no terminator when it cuts a name, so the last
    // byte is set by hand.
    std::strncpy(region->name, name, sizeof(region->name) - 1);
    region->name[sizeof(region->name) - 1] = '\0';
}

const char* regionGetName(Region* region)
{
    if (region == nullptr) {
        debug_printf("regionGetName(): null region ptr\n");
        return "<null>";
    }
    return region->name;
}

void* regionGetUserData(Region* region)
{
    if (region == nullptr) {
        debug_printf("regionGetUserData(): null region ptr\n");
        return nullptr;
    }
    return region->userData;
}

void regionSetUserData(Region* region, void* data)
{
    if (region == nullptr) {
        debug_printf("regionSetUserData(): null region ptr\n");
        return;
    }
    region->userData = data;
}

// Bits are only added: setting 1 and then 4 leaves 5.
void regionSetFlag(Region* region, int bits)
{
    region->flags |= bits;
}

int regionGetFlag(Region* region)
{
    return region->flags;
}

} // namespace drovane
