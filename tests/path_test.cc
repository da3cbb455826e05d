// Path finding over the 200 x 200 hexagon grid: blockers come from a table of stand-in objects handed
// to the searches as their blocking function, so each case draws exactly the obstacles it needs.
#include "game/world/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/world/art.h"
#include "game/rules/combat.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "game/world/proto.h"

using namespace drovane;

namespace {

Object* blockers[OBJ_GRID_TILES];

// A prototype held in the prototype cache, as if its file had been read.
Proto* memory_proto(int pid, int fid)
{
    Proto* proto = nullptr;
    if (proto_find_free_subnode(pid_type(pid), &proto) == -1) {
        return nullptr;
    }
    std::memset(proto, 0, static_cast<size_t>(proto_size(pid_type(pid))));
    proto->header.pid = pid;
    proto->header.fid = fid;
    proto->header.messageId = -1;
    return proto;
}

Object* table_blocking(Object* /*mover*/, int tile, int /*elevation*/)
{
    return tile >= 0 && tile < OBJ_GRID_TILES ? blockers[tile] : nullptr;
}

constexpr int DOOR_PID = 0x2000001;
constexpr int WALKER_PID = 0x1000002;
constexpr int DOG_PID = 0x1000003;

class PathFinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        tile_geometry_init(100, 100, 200, 200);
        ASSERT_EQ(tile_set_reference(20100, 640, 380), 0);
        std::memset(blockers, 0, sizeof(blockers));
        std::memset(&wall, 0, sizeof(wall));
        wall.fid = art_id(OBJ_TYPE_WALL, 0, 0, 0, 0);
        wall.pid = 0x3000001;
        std::memset(&door, 0, sizeof(door));
        door.fid = art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0);
        door.pid = DOOR_PID;
        proto_remove_all();
        door_proto = memory_proto(DOOR_PID, door.fid);
        ASSERT_NE(nullptr, door_proto);
        door_proto->scenery.data.type = 0;
        memory_proto(WALKER_PID, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0))->critter.data.bodyType = 0;
        memory_proto(DOG_PID, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0))->critter.data.bodyType = 1;
        std::memset(&mover, 0, sizeof(mover));
        mover.fid = art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0);
        mover.pid = WALKER_PID;
        saved_dude = obj_dude;
        combat_state = 0;
    }

    void TearDown() override
    {
        obj_dude = saved_dude;
        combat_state = 0;
        proto_remove_all();
    }

    // The tile reached by following the directions from a start tile.
    static int follow(int tile, const uint8_t* directions, int count)
    {
        for (int i = 0; i < count; i++) {
            tile = tile_num_in_direction(tile, directions[i], 1);
        }
        return tile;
    }

    static int turns(const uint8_t* directions, int count)
    {
        int changes = 0;
        for (int i = 1; i < count; i++) {
            changes += directions[i] != directions[i - 1];
        }
        return changes;
    }

    int path(int from, int to, std::vector<uint8_t>* directions = nullptr, int check_goal = 0)
    {
        std::vector<uint8_t> local(PATH_MAX_STEPS);
        std::vector<uint8_t>& out = directions != nullptr ? *directions : local;
        out.assign(PATH_MAX_STEPS, 0xEE);
        return make_path_func(&mover, from, to, out.data(), check_goal, table_blocking);
    }

    // Surrounds a tile with walls, one side left open for `gap` (which may be null).
    void enclose(int tile, Object* gap, int gap_direction)
    {
        for (int direction = 0; direction < 6; direction++) {
            blockers[tile_num_in_direction(tile, direction, 1)] = direction == gap_direction ? gap : &wall;
        }
    }

    Object wall;
    Object door;
    Object mover;
    Object* saved_dude = nullptr;
    Proto* door_proto = nullptr;
};

TEST(PathEstimate, IdistHalvesTheShorterAxis)
{
    struct Case {
        int x1, y1, x2, y2, expected;
    };
    const Case cases[] = {{0, 0, 10, 4, 12}, {0, 0, 4, 10, 12}, {10, 4, 0, 0, 12}, {5, 5, 5, 5, 0}, {0, 0, -3, 0, 3},
        {0, 0, 3, 3, 5}, {0, 0, 32, 24, 44}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, idist(c.x1, c.y1, c.x2, c.y2)) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(PathFinding, OpenGroundGivesAShortestPathEndingOnTheGoal)
{
    const int from = 20100;
    for (int to : {20101, 20300, 19905, 21308, 18496, from + 12}) {
        SCOPED_TRACE(to);
        std::vector<uint8_t> directions;
        int steps = path(from, to, &directions);
        EXPECT_EQ(tile_dist(from, to), steps);
        EXPECT_EQ(to, follow(from, directions.data(), steps));
        // Nothing past the steps is written.
        EXPECT_EQ(0xEE, directions[steps]);
    }
    EXPECT_EQ(0, path(from, from));
    EXPECT_EQ(0, path(from, -1));
    EXPECT_EQ(0, path(40000, from));
    // Without a buffer only the length is wanted.
    EXPECT_EQ(tile_dist(from, 21308), make_path_func(&mover, from, 21308, nullptr, 0, table_blocking));
    // The estimate in pixels is well below the cost of 50 a step, so the search spreads wide: 45 hexes
    // away across open ground is beyond its 2000 expansions.
    EXPECT_EQ(0, path(from, 25140));
}

TEST_F(PathFinding, OccupiedGoalIsReachedUnlessItIsChecked)
{
    const int from = 20100;
    const int to = tile_num_in_direction(from, 1, 5);
    blockers[to] = &wall;
    EXPECT_EQ(5, path(from, to));
    EXPECT_EQ(0, path(from, to, nullptr, 1));

    // A blocker on the way is walked around.
    blockers[to] = nullptr;
    blockers[tile_num_in_direction(from, 1, 2)] = &wall;
    std::vector<uint8_t> directions;
    int steps = path(from, to, &directions);
    EXPECT_EQ(6, steps);
    EXPECT_EQ(to, follow(from, directions.data(), steps));
}

TEST_F(PathFinding, TurnsCostMoreOnlyOutsideCombat)
{
    const int from = 20100;
    // Two steps up-right and two right: equally short with one turn or with three.
    const int to = tile_num_in_direction(tile_num_in_direction(from, 0, 2), 1, 2);
    std::vector<uint8_t> directions;
    ASSERT_EQ(4, path(from, to, &directions));
    EXPECT_EQ(1, turns(directions.data(), 4));

    // The start counts as facing direction 0: a first step another way pays for a turn, so a detour
    // that starts up-right costs no more than turning at once. In combat the shorter plan wins.
    combat_state = COMBAT_STATE_RUNNING;
    ASSERT_EQ(4, path(from, to, &directions));
    EXPECT_EQ(to, follow(from, directions.data(), 4));
}

TEST_F(PathFinding, WalkingCrittersPlanThroughClosedUnlockedDoors)
{
    const int from = 20100;
    const int to = tile_num_in_direction(from, 1, 4);
    enclose(from, &door, 1);

    Object player = mover;
    player.pid = PID_PLAYER;
    Object dog = mover;
    dog.pid = DOG_PID;

    struct Case {
        const char* name;
        Object* who;
        bool locked;
        int expected;
    };
    const Case cases[] = {
        {"biped", &mover, false, 4},
        {"biped, locked", &mover, true, 0},
        {"player", &player, false, 0},
        {"quadruped", &dog, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_dude = &player;
        door.data.door.openFlags = c.locked ? 0x2000000 : 0;
        std::vector<uint8_t> directions(PATH_MAX_STEPS);
        EXPECT_EQ(c.expected, make_path_func(c.who, from, to, directions.data(), 0, table_blocking));
    }

    // A robot plans through too; scenery that is not a door never opens.
    Object robot = mover;
    memory_proto(0x1000004, mover.fid)->critter.data.bodyType = 2;
    robot.pid = 0x1000004;
    door.data.door.openFlags = 0;
    EXPECT_EQ(4, make_path_func(&robot, from, to, nullptr, 0, table_blocking));
    door_proto->scenery.data.type = 1;
    EXPECT_EQ(0, make_path_func(&robot, from, to, nullptr, 0, table_blocking));
}

TEST_F(PathFinding, SearchGivesUpAfterTwoThousandExpansions)
{
    // A wall across the grid between start and goal; the only gap is near the edge, far away.
    const int column = 100;
    for (int row = 0; row < 200; row++) {
        blockers[row * 200 + column] = &wall;
    }
    const int from = 100 * 200 + column - 1;
    const int to = 100 * 200 + column + 1;
    blockers[198 * 200 + column] = nullptr;
    EXPECT_EQ(0, path(from, to));

    // A gap close by is found.
    blockers[104 * 200 + column] = nullptr;
    std::vector<uint8_t> directions;
    int steps = path(from, to, &directions);
    EXPECT_GT(steps, 2);
    EXPECT_EQ(to, follow(from, directions.data(), steps));
}

TEST_F(PathFinding, LongRouteKeepsItsFirstEightHundredStepsFromTheStart)
{
    // A one-hex corridor winding left and right, 900 hexes long; everything else is wall.
    for (int tile = 0; tile < OBJ_GRID_TILES; tile++) {
        blockers[tile] = &wall;
    }
    std::vector<int> corridor = {tile_num_in_direction(20000 + 150, 5, 20)};
    int across = 1;
    while (corridor.size() < 901) {
        for (int i = 0; i < 96 && corridor.size() < 901; i++) {
            corridor.push_back(tile_num_in_direction(corridor.back(), across, 1));
        }
        for (int i = 0; i < 2 && corridor.size() < 901; i++) {
            // Down-right then down-left (or the reverse): two rows down, so the legs never touch.
            corridor.push_back(tile_num_in_direction(corridor.back(), (across == 1) == (i == 0) ? 2 : 3, 1));
        }
        across = across == 1 ? 4 : 1;
    }
    for (int tile : corridor) {
        blockers[tile] = nullptr;
    }

    // Exactly 800 bytes with a guard after them: the search must not write past the buffer.
    std::vector<uint8_t> directions(PATH_MAX_STEPS + 16, 0xEE);
    int steps = make_path_func(&mover, corridor.front(), corridor.back(), directions.data(), 0, table_blocking);
    ASSERT_EQ(PATH_MAX_STEPS, steps);
    for (int i = PATH_MAX_STEPS; i < PATH_MAX_STEPS + 16; i++) {
        EXPECT_EQ(0xEE, directions[i]);
    }
    // Walking the buffer from the start follows the corridor.
    int tile = corridor.front();
    for (int i = 0; i < PATH_MAX_STEPS; i++) {
        tile = tile_num_in_direction(tile, directions[i], 1);
        ASSERT_EQ(corridor[i + 1], tile) << "step " << i;
    }
}

// A one-hex corridor through walls, given by the direction of each step from its first tile: legs of
// `leg` steps across the screen (right, then left), joined by two steps `down` (or up) the screen.
std::vector<int> snake(int start, int cells, int leg, bool first_right, bool down)
{
    std::vector<int> tiles = {start};
    bool right = first_right;
    while (static_cast<int>(tiles.size()) < cells) {
        for (int i = 0; i < leg && static_cast<int>(tiles.size()) < cells; i++) {
            tiles.push_back(tile_num_in_direction(tiles.back(), right ? 1 : 4, 1));
        }
        // Down the screen: down-right then down-left after a leg to the right, the other way round after
        // one to the left; up the screen likewise with up-right and up-left.
        int turn[2] = {down ? (right ? 2 : 3) : (right ? 0 : 5), down ? (right ? 3 : 2) : (right ? 5 : 0)};
        for (int i = 0; i < 2 && static_cast<int>(tiles.size()) < cells; i++) {
            tiles.push_back(tile_num_in_direction(tiles.back(), turn[i], 1));
        }
        right = !right;
    }
    return tiles;
}

// The search's own arithmetic, worked from the rules rather than taken from the code: a step costs 50,
// or 60 outside combat when its direction differs from the step before (the start counts as facing 0);
// the estimate is the pixel distance dx + dy - min(dx, dy) / 2 between the hexes' screen points.
struct RouteCosts {
    std::vector<int> cost;  // to each tile of the route
    std::vector<int> estimate;
};

RouteCosts route_costs(const std::vector<int>& route, int goal, bool combat, int step = 50, int turn = 60)
{
    RouteCosts out;
    int gx;
    int gy;
    tile_coord(goal, &gx, &gy, 0);
    int facing = 0;
    int cost = 0;
    for (size_t i = 0; i < route.size(); i++) {
        if (i > 0) {
            int direction = tile_dir(route[i - 1], route[i]);
            cost += !combat && direction != facing ? turn : step;
            facing = direction;
        }
        int x;
        int y;
        tile_coord(route[i], &x, &y, 0);
        int dx = std::abs(gx - x);
        int dy = std::abs(gy - y);
        out.cost.push_back(cost);
        out.estimate.push_back(dx + dy - std::min(dx, dy) / 2);
    }
    return out;
}

TEST_F(PathFinding, StraightLineNodesAtTheirSpacing)
{
    const int from = 20100;
    const int to = tile_num_in_direction(from, 1, 10);
    // 320 pixels along x: 321 points, a node every 16th and one for the remainder.
    std::vector<StraightPathNode> nodes(STRAIGHT_PATH_MAX_NODES);
    int count = make_straight_path_func(&mover, from, to, nodes.data(), nullptr, 16, table_blocking);
    ASSERT_EQ(21, count);
    EXPECT_EQ(to, nodes[count - 1].tile);
    EXPECT_EQ(0, nodes[count - 1].x);
    EXPECT_EQ(0, nodes[count - 1].y);
    // The start point is the first point, so the n-th node lies one pixel short of n x 16.
    EXPECT_EQ(from, nodes[0].tile);
    EXPECT_EQ(15, nodes[0].x);
    EXPECT_EQ(tile_num_in_direction(from, 1, 1), nodes[1].tile);
    EXPECT_EQ(-1, nodes[1].x);
    EXPECT_EQ(count, make_straight_path_func(&mover, from, to, nullptr, nullptr, 16, table_blocking));

    // Spacing 4 over more than 800 points needs more than 200 nodes.
    const int far = tile_num_in_direction(from, 1, 26);
    EXPECT_EQ(0, make_straight_path_func(&mover, from, far, nodes.data(), nullptr, 4, table_blocking));
    EXPECT_EQ(0, make_straight_path_func(&mover, from, far, nullptr, nullptr, 4, table_blocking));
    const int near = tile_num_in_direction(from, 1, 24);
    EXPECT_EQ(193, make_straight_path_func(&mover, from, near, nodes.data(), nullptr, 4, table_blocking));
}

TEST_F(PathFinding, StraightLineStopsAtTheFirstBlocker)
{
    const int from = 20100;
    const int to = tile_num_in_direction(from, 1, 10);
    Object glass = wall;
    glass.flags = OBJECT_SHOOT_THRU;
    blockers[tile_num_in_direction(from, 1, 4)] = &glass;
    blockers[tile_num_in_direction(from, 1, 6)] = &wall;

    // Without a blocker pointer nothing is tested.
    EXPECT_EQ(21, make_straight_path_func(&mover, from, to, nullptr, nullptr, 16, table_blocking));

    struct Case {
        int spacing;
        Object* expected;
    };
    for (const Case& c : {Case{16, &glass}, Case{32, &wall}}) {
        SCOPED_TRACE(c.spacing);
        Object* blocker = nullptr;
        int count = make_straight_path_func(&mover, from, to, nullptr, &blocker, c.spacing, table_blocking);
        EXPECT_EQ(c.expected, blocker);
        EXPECT_GT(count, 0);
    }

    // The object named on entry is ignored, also on the start tile; a clear line leaves null.
    blockers[tile_num_in_direction(from, 1, 4)] = nullptr;
    blockers[tile_num_in_direction(from, 1, 6)] = nullptr;
    blockers[from] = &mover;
    Object* blocker = &mover;
    EXPECT_EQ(21, make_straight_path_func(&mover, from, to, nullptr, &blocker, 16, table_blocking));
    EXPECT_EQ(nullptr, blocker);
    // Anything else on the start tile fails at once.
    blocker = nullptr;
    EXPECT_EQ(0, make_straight_path_func(&mover, from, to, nullptr, &blocker, 16, table_blocking));
    EXPECT_EQ(&mover, blocker);
}

// A long route to the goal, and dead ends whose tips lie just below or just above the goal's cost plus
// estimate: the search closes a tip before it reaches the goal exactly when the tip's cost plus estimate is
// the smaller. A filler corridor brings the number closed up to the limit.
struct LimitWorld {
    std::vector<int> main_route;
    std::vector<std::vector<int>> branches;  // each from its root on the main route, root first
    std::vector<int> filler;                 // from the start
};

// The tail of the route runs straight right into the goal; the dead ends leave it `back` steps before the
// goal and go `steps` up the screen, either straight up-right or zig-zagging (every step a turn).
LimitWorld limit_world(int route_cells, int filler_cells)
{
    LimitWorld w;
    const int start = 100 * 200 + 115;
    w.main_route = snake(start, route_cells, 80, true, false);
    int goal_index = static_cast<int>(w.main_route.size()) - 1;
    struct Branch {
        int back;
        int steps;
        bool zigzag;
    };
    for (Branch b : {Branch{9, 4, false}, Branch{11, 5, false}, Branch{25, 7, true}, Branch{32, 9, true}}) {
        std::vector<int> tiles = {w.main_route[goal_index - b.back]};
        for (int k = 0; k < b.steps; k++) {
            tiles.push_back(tile_num_in_direction(tiles.back(), b.zigzag && k % 2 == 1 ? 5 : 0, 1));
        }
        w.branches.push_back(tiles);
    }
    w.filler = snake(start, filler_cells + 1, 40, false, true);
    return w;
}

// The number of nodes the search closes before it takes the goal, by the rules: every tile of the route,
// every filler tile and every dead-end tile whose cost plus estimate is below the goal's cost.
int closed_before_goal(const LimitWorld& w, bool combat)
{
    int goal = w.main_route.back();
    int goal_cost = route_costs(w.main_route, goal, combat).cost.back();
    int closed = static_cast<int>(w.main_route.size()) - 1;
    RouteCosts filler = route_costs(w.filler, goal, combat);
    for (size_t k = 1; k < w.filler.size(); k++) {
        closed += filler.cost[k] + filler.estimate[k] < goal_cost;
    }
    for (const std::vector<int>& branch : w.branches) {
        size_t root = std::find(w.main_route.begin(), w.main_route.end(), branch[0]) - w.main_route.begin();
        std::vector<int> route(w.main_route.begin(), w.main_route.begin() + static_cast<long>(root) + 1);
        route.insert(route.end(), branch.begin() + 1, branch.end());
        RouteCosts costs = route_costs(route, goal, combat);
        for (size_t k = root + 1; k < route.size(); k++) {
            closed += costs.cost[k] + costs.estimate[k] < goal_cost;
        }
    }
    return closed;
}

TEST_F(PathFinding, TheTwoThousandthClosedNodeFailsTheSearchAtTheStepAndTurnCosts)
{
    // The dead-end tips, against the goal's cost, by cost + estimate - goal cost: in combat (steps of 50)
    // 200 + 248 - 450 = -2 and 250 + 302 - 550 = 2, outside combat (turns 60) 7 * 60 + 826 - 1250 = -4
    // and 9 * 60 + 1062 - 1600 = 2; a step or turn cost one more or less turns one tip over, which moves
    // the count across the limit in one of these rows.
    struct Row {
        bool combat;
        int filler;
        int closed;
        int steps;
    };
    const Row rows[] = {
        {true, 946, 1999, PATH_MAX_STEPS},
        {true, 947, 2000, 0},
        {false, 948, 1999, PATH_MAX_STEPS},
        {false, 949, 2000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.filler);
        LimitWorld w = limit_world(1030, row.filler);
        for (int tile = 0; tile < OBJ_GRID_TILES; tile++) {
            blockers[tile] = &wall;
        }
        auto open = [](const std::vector<int>& tiles) {
            for (int tile : tiles) {
                // Off the outer ring: a step from the ring goes nowhere.
                ASSERT_TRUE(tile >= 200 && tile < 39800 && tile % 200 != 0 && tile % 200 != 199) << tile;
                blockers[tile] = nullptr;
            }
        };
        open(w.main_route);
        open(w.filler);
        for (const std::vector<int>& branch : w.branches) {
            open(branch);
        }
        combat_state = row.combat ? COMBAT_STATE_RUNNING : 0;
        EXPECT_EQ(row.closed, closed_before_goal(w, row.combat));
        EXPECT_EQ(row.steps, make_path_func(&mover, w.main_route.front(), w.main_route.back(), nullptr, 0, table_blocking));
    }
}

} // namespace
