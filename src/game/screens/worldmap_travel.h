// Travel over the world picture: speed by skill and terrain, the party's line, time passing with the event
// queue, the daily healing and encounter roll, the story deadlines, and the jump that scripts and map exits make.
#pragma once

#include <cstdint>

namespace drovane {

// The route image: one bit per world pixel, most significant bit first.
constexpr int WMAP_ROUTE_STRIDE = 1400 / 8;
constexpr int WMAP_ROUTE_SIZE = WMAP_ROUTE_STRIDE * 1500;

// Where the line started and how it runs. Written by wmap_start_line and world_move_step.
extern int deltaLineX;
extern int deltaLineY;
extern int x_line_inc;
extern int y_line_inc;
extern int line_error;
extern int line_index;

// How one travel iteration ended the journey, if it did.
enum WorldTravelStop {
    WMAP_TRAVEL_GOING = 0,
    WMAP_TRAVEL_ARRIVED,   // the line is complete
    WMAP_TRAVEL_BLOCKED,   // water: the party stands where it was
    WMAP_TRAVEL_ENCOUNTER, // random, or the special in WorldTravel::special
    WMAP_TRAVEL_QUEUE,     // an event of the queue asked for attention
};

// The screen's travel counters and its route image (may be null: nothing is marked).
struct WorldTravel {
    int countdown;
    int routeCounter;
    uint8_t* route;
    // -1 for a random encounter, else the special encounter met.
    int special;
};

// What the story deadlines did this frame.
enum WorldTimedResult {
    WMAP_TIMED_NONE = 0,
    WMAP_TIMED_LEAVE,     // the game ends: the screen closes without loading a map
    WMAP_TIMED_MAP_LOADED // the party now stands in the map loaded
};

// Stand-ins for the dice, the party's healing and the player's luck; null members use the game's own.
struct WorldTravelTestHooks {
    int (*roll)(int low, int high);
    int (*heal)(int hours);
    int (*luck)();
};
void wmap_set_test_hooks(const WorldTravelTestHooks* hooks);
// The dice of travel and the world map screen (the hook's while one is set).
int wmap_roll(int low, int high);

// Iterations a day and ticks an iteration for an outdoorsman skill and a rank of the fast-travel perk.
void wmap_set_speed(int skill, int perk);
// The same from the player's skill and perk.
void wmap_compute_speed();

// A new line from the party's position to (x, y).
void wmap_start_line(int x, int y);
// One step along the line: 0 stepped, 1 the line was already complete.
int world_move_step();
// A line to a random point within 16 pixels of the town's section centre.
void TargetTown(int town);

// The terrain class (0 to 3) of the section holding a world point; 0 off the world or without tables.
int wmap_terrain_at(int x, int y);
// The town whose section holds a world point, else -1.
int wmap_town_at(int x, int y);
// Whether the sea mask keeps the party off a world point.
bool wmap_sea_blocked(int x, int y);

// The screen's counters before a journey.
void wmap_travel_start(WorldTravel* travel);
// One travel iteration on the world map: steps by terrain, time with the event queue, the route with the
// revealed area, and the daily check. Returns one of WorldTravelStop.
int wmap_travel_iteration(WorldTravel* travel);
// The daily check alone (healing, dice, encounter); true on an encounter, special as in WorldTravel.
bool wmap_daily_check(int* special);
// The story deadlines tested on every world map frame; one of WorldTimedResult.
int wmap_timed_events();

// Moves the party's world position to a town as travel would, adding time and healing daily, without a
// screen. 0 (also when already there), -1 when the town is not 0 to 11.
int worldmap_script_jump(int town, int reserved);

} // namespace drovane
