// Path finding.
// Up the layers: who blocks a path depends on critter state, combat and doors' locks.
#include "game/world/path.h"

#include <cstdlib>
#include <cstring>

#include "game/world/art.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/rules/protinst.h"
#include "game/world/tile.h"

namespace drovane {

namespace {

// Bounds both the open slots and the closed list. A search that would fill either one gives up and
// reports no path.
constexpr int PATH_NODE_LIMIT = 2000;
constexpr int STEP_COST = 50;
// Replaces STEP_COST, outside combat, for a step whose direction differs from the step before it.
// Three steps straight on add 150, the same three with one bend add 160, so the straighter of two
// equally long routes is preferred.
constexpr int TURN_COST = 60;

struct PathNode {
    int tile;
    int from;
    // Direction of the step that entered the tile. The start node holds 0 although no step led to
    // it, so outside combat a first step in direction 0 counts as going straight on.
    int direction;
    int estimate;
    int cost;
    // Index of the node it was reached from in the closed list; -1 for the start.
    int parent;
};

// Search state shared by every search: open slots, closed list, one seen bit per tile.
PathNode child[PATH_NODE_LIMIT];
// Expanded nodes are appended here and do not move during a search, so parent indices stay valid
// until the route is traced back.
PathNode dad[PATH_NODE_LIMIT];
unsigned char seen[5000];

// The open slots are chosen by lowest cost + estimate, the lowest slot index winning ties, and a new
// node takes the lowest free slot. A heap ordered by (sum, slot) and a bitmap of free slots give the
// same choices as scanning every slot, without the scan.
struct OpenEntry {
    int sum;
    int slot;
};

OpenEntry open_heap[PATH_NODE_LIMIT];
int open_heap_size;
uint64_t free_slots[(PATH_NODE_LIMIT + 63) / 64];
// No word below this one has a free slot.
int free_slots_low;

bool open_before(const OpenEntry& a, const OpenEntry& b)
{
    return a.sum != b.sum ? a.sum < b.sum : a.slot < b.slot;
}

// child[slot] must be filled in before the call, because the sum is computed from it here. Parents
// that sort later slide down until the entry fits.
void open_push(int slot)
{
    OpenEntry entry{child[slot].cost + child[slot].estimate, slot};
    int i = open_heap_size++;
    while (i > 0) {
        int up = (i - 1) / 2;
        if (!open_before(entry, open_heap[up])) {
            break;
        }
        open_heap[i] = open_heap[up];
        i = up;
    }
    open_heap[i] = entry;
}

// The heap must not be empty. The last entry refills the gap at the root, with the better child
// moving up until neither child sorts before that entry.
int open_pop()
{
    int best = open_heap[0].slot;
    OpenEntry last = open_heap[--open_heap_size];
    int i = 0;
    for (;;) {
        int left = 2 * i + 1;
        if (left >= open_heap_size) {
            break;
        }
        int pick = left;
        if (left + 1 < open_heap_size && open_before(open_heap[left + 1], open_heap[left])) {
            pick = left + 1;
        }
        if (!open_before(open_heap[pick], last)) {
            break;
        }
        open_heap[i] = open_heap[pick];
        i = pick;
    }
    open_heap[i] = last;
    return best;
}

void free_slots_reset()
{
    // The 2000 slots need 32 words, and the last word starts at slot 1984. Only its low 16 bits
    // stand for slots, so the mask leaves 0xFFFF there.
    memset(free_slots, 0xFF, sizeof(free_slots));
    // Bits past the last slot stay taken.
    free_slots[PATH_NODE_LIMIT / 64] &= (uint64_t{1} << (PATH_NODE_LIMIT % 64)) - 1;
    free_slots_low = 0;
}

int take_free_slot()
{
    constexpr int words = static_cast<int>(sizeof(free_slots) / sizeof(free_slots[0]));
    for (int word = free_slots_low; word < words; word++) {
        if (free_slots[word] != 0) {
            free_slots_low = word;
            // The lowest set bit is the lowest free slot. If word 1 holds binary 11000, bit 3
            // gives slot 67, and the next line leaves 10000.
            int bit = __builtin_ctzll(free_slots[word]);
            free_slots[word] &= free_slots[word] - 1;
            return word * 64 + bit;
        }
    }
    free_slots_low = words;
    return -1;
}

// The low mark has to drop with the slot, or take_free_slot would start its scan past it and no
// longer return the lowest free slot.
void release_slot(int slot)
{
    free_slots[slot / 64] |= uint64_t{1} << (slot % 64);
    if (slot / 64 < free_slots_low) {
        free_slots_low = slot / 64;
    }
}

bool tile_valid(int tile)
{
    return tile >= 0 && tile < OBJ_GRID_TILES;
}

// A critter that may plan through this blocker: a closed door it can open.
bool door_passable(Object* blocker)
{
    if (fid_type(blocker->fid) != OBJ_TYPE_SCENERY) {
        return false;
    }
    Proto* proto;
    if (proto_ptr(blocker->pid, &proto) == -1) {
        return false;
    }
    // A locked door still blocks, and so does scenery of a kind other than 0.
    return proto->scenery.data.type == 0 && !obj_is_locked(blocker);
}

} // namespace

int idist(int x1, int y1, int x2, int y2)
{
    int dx = std::abs(x2 - x1);
    int dy = std::abs(y2 - y1);
    int least = dx < dy ? dx : dy;
    return dx + dy - least / 2;
}

// Measures on the current map elevation, whereas make_path_func takes the elevation from its
// mover.
int EST(int tile1, int tile2)
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    tile_coord(tile1, &x1, &y1, map_elevation);
    tile_coord(tile2, &x2, &y2, map_elevation);
    return idist(x1, y1, x2, y2);
}

int make_path(Object* mover, int from, int to, uint8_t* directions, int check_goal)
{
    return make_path_func(mover, from, to, directions, check_goal, obj_blocking_at);
}

// An A* search: the open node with the lowest cost plus estimate is closed and its free neighbours
// are opened, until the goal itself is taken from the heap. A non-null directions buffer must hold
// PATH_MAX_STEPS bytes.
int make_path_func(Object* mover, int from, int to, uint8_t* directions, int check_goal, PathBlockingFunc blocking)
{
    if (mover == nullptr || blocking == nullptr || !tile_valid(from) || !tile_valid(to)) {
        return 0;
    }
    int elevation = mover->elevation;
    if (check_goal && blocking(mover, to, elevation) != nullptr) {
        return 0;
    }

    // Critters other than the player that walk on two legs or wheels plan through closed doors.
    bool opens_doors = false;
    if (mover != obj_dude && fid_type(mover->fid) == OBJ_TYPE_CRITTER) {
        int body = critter_body_type(mover);
        opens_doors = body == 0 || body == 2;
    }
    bool in_combat = combat_running();

    int goal_x = 0;
    int goal_y = 0;
    tile_coord(to, &goal_x, &goal_y, elevation);

    memset(seen, 0, sizeof(seen));
    // Marking the start keeps the search from stepping back onto it.
    seen[from / 8] |= static_cast<unsigned char>(1 << (from & 7));

    free_slots_reset();
    open_heap_size = 0;
    int start = take_free_slot();
    int start_x = 0;
    int start_y = 0;
    tile_coord(from, &start_x, &start_y, elevation);
    child[start] = PathNode{from, -1, 0, idist(start_x, start_y, goal_x, goal_y), 0, -1};
    open_push(start);
    int open_count = 1;
    int closed_count = 0;

    while (open_count > 0) {
        int slot = open_pop();
        // Copied before the slot is released, since the first neighbour opened below may take that
        // same slot and overwrite it.
        PathNode current = child[slot];
        release_slot(slot);
        open_count--;

        if (current.tile == to) {
            int length = 0;
            for (int at = current.parent; at != -1; at = dad[at].parent) {
                length++;
            }
            // The search may find a route longer than the callers' buffer: keep the steps nearest the
            // start, which is where the walk begins.
            if (directions != nullptr && length > 0) {
                // The chain of parents runs from goal to start, so steps are written back to
                // front. A route of 802 steps drops steps 802 and 801, then fills indices 799 down
                // to 0.
                int depth = length;
                if (depth - 1 < PATH_MAX_STEPS) {
                    directions[depth - 1] = static_cast<uint8_t>(current.direction);
                }
                // Stops at the node without a parent: that is the start, and its direction is not
                // a step.
                for (int at = current.parent; dad[at].parent != -1; at = dad[at].parent) {
                    depth--;
                    if (depth - 1 < PATH_MAX_STEPS) {
                        directions[depth - 1] = static_cast<uint8_t>(dad[at].direction);
                    }
                }
            }
            return length < PATH_MAX_STEPS ? length : PATH_MAX_STEPS;
        }

        int index = closed_count;
        dad[closed_count++] = current;
        if (closed_count == PATH_NODE_LIMIT) {
            return 0;
        }

        for (int direction = 0; direction < 6; direction++) {
            int tile = tile_num_in_direction(current.tile, direction, 1);
            if ((seen[tile / 8] & (1 << (tile & 7))) != 0) {
                continue;
            }
            // The goal is exempt, so with check_goal at 0 a route can lead up to an occupied tile.
            if (tile != to) {
                Object* blocker = blocking(mover, tile, elevation);
                if (blocker != nullptr && !(opens_doors && door_passable(blocker))) {
                    continue;
                }
            }
            if (open_count + 1 >= PATH_NODE_LIMIT) {
                return 0;
            }
            // Marked when first reached, so a tile enters the search once and keeps that first
            // cost and parent.
            seen[tile / 8] |= static_cast<unsigned char>(1 << (tile & 7));

            int x = 0;
            int y = 0;
            tile_coord(tile, &x, &y, elevation);
            int cost = current.cost + STEP_COST;
            if (!in_combat && direction != current.direction) {
                cost = current.cost + TURN_COST;
            }
            // Cannot return -1: the limit test above leaves at least two slots free.
            int free_slot = take_free_slot();
            child[free_slot] = PathNode{tile, current.tile, direction, idist(x, y, goal_x, goal_y), cost, index};
            open_push(free_slot);
            open_count++;
        }
    }
    return 0;
}

int make_straight_path(Object* mover, int from, int to, StraightPathNode* nodes, Object** blocker, int spacing)
{
    return make_straight_path_func(mover, from, to, nodes, blocker, spacing, obj_blocking_at);
}

int make_straight_path_func(Object* mover, int from, int to, StraightPathNode* nodes, Object** blocker, int spacing,
    PathBlockingFunc blocking)
{
    if (spacing <= 0 || blocking == nullptr) {
        return 0;
    }
    int elevation = mover != nullptr ? mover->elevation : map_elevation;

    // Objects the line ignores: the caller's own, and at projectile spacing those shots pass.
    auto stops = [&](Object* found) {
        // Reads *blocker, so it may be called only when blocker is not null. On entry *blocker
        // names the object to ignore, and it keeps that value until the line ends or is stopped.
        if (found == nullptr || found == *blocker) {
            return false;
        }
        return !(spacing == 32 && (found->flags & OBJECT_SHOOT_THRU) != 0);
    };

    if (blocker != nullptr) {
        Object* found = blocking(mover, from, elevation);
        if (stops(found)) {
            *blocker = found;
            return 0;
        }
    }

    int from_x;
    int from_y;
    int to_x;
    int to_y;
    if (tile_coord(from, &from_x, &from_y, elevation) == -1 || tile_coord(to, &to_x, &to_y, elevation) == -1) {
        return 0;
    }
    // The offsets of 16 and 8 move from a tile's screen point to its centre, the same centre that
    // record subtracts.
    int end_x = to_x + 16;
    int end_y = to_y + 8;
    PixelLine line = pixel_line(from_x + 16, from_y + 8, end_x, end_y);

    int count = 0;
    int points = 0;
    int last_tested = from;
    int tile = from;

    auto record = [&](int at_tile) {
        if (count == STRAIGHT_PATH_MAX_NODES) {
            return false;
        }
        if (nodes != nullptr) {
            int tx = 0;
            int ty = 0;
            tile_coord(at_tile, &tx, &ty, elevation);
            nodes[count] = StraightPathNode{at_tile, elevation, line.x - (tx + 16), line.y - (ty + 8)};
        }
        count++;
        return true;
    };

    for (;;) {
        tile = tile_num(line.x, line.y, elevation);
        points++;
        if (points == spacing) {
            if (!record(tile)) {
                return 0;
            }
            points = 0;
        }

        // Only the longer axis is compared, as it is the one that decides when the line is
        // complete. Clearing *blocker tells the caller that nothing stopped it.
        if (line.x_major ? line.x == end_x : line.y == end_y) {
            if (blocker != nullptr) {
                *blocker = nullptr;
            }
            break;
        }

        pixel_line_step(&line);

        // Many pixels fall in one tile, so the blocking function is asked only when the tile
        // changes. The start tile was tested before the loop.
        if (tile != last_tested) {
            if (blocker != nullptr) {
                Object* found = blocking(mover, tile, elevation);
                if (stops(found)) {
                    *blocker = found;
                    break;
                }
            }
            last_tested = tile;
        }
    }

    // Adds the leftover stretch as a last node. At spacing 32 a line of 70 points has nodes at
    // points 32 and 64, then this one, three in all.
    if (points != 0 && !record(tile)) {
        return 0;
    }
    return count;
}

} // namespace drovane
