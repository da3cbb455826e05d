// The current map: its header, square grids, elevation and pending transition.
#pragma once

namespace drovane {

// Header flag bits.
constexpr int MAP_SAVED_COPY = 0x1;

// The current map's header (236 bytes on disk).
struct MapHeader {
    int version;
    char name[16];
    int enteringTile;
    int enteringElevation;
    int enteringRotation;
    int localVariablesCount;
    int scriptIndex;
    int flags;
    int field_34;
    int globalVariablesCount;
    int index;
    int lastVisitTime;
    int reserved[44];
};

// A pending map change: map index (-1 town map, -2 world map), elevation, tile, rotation.
struct MapTransition {
    int map;
    int elevation;
    int tile;
    int rotation;
};

constexpr int MAP_SQUARES = 10000;

extern MapHeader map_data;
// The current elevation, 0 to 2.
extern int map_elevation;
// The square words of elevations 0, 1 and 2: floor in bits 0-15, roof in bits 16-31.
extern int* square[3];

// Records the transition (map 0 as -2); in combat also asks the game loop to leave combat. 0, or -1 for null.
int map_leave_map(MapTransition* transition);
// 0, or -1 for an elevation above 2.
int map_set_elevation(int elevation);

} // namespace drovane
