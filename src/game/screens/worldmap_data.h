// World map data: the world's tables, the party's travel state that saved games keep, the towns and
// entrances the player knows and the sections revealed around the party.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plib/db/db.h"

namespace drovane {

// The world picture in pixels and its square sections.
constexpr int WORLD_WIDTH = 1400;
constexpr int WORLD_HEIGHT = 1500;
constexpr int WORLD_SECTION = 50;
constexpr int WORLD_COLUMNS = 28;
constexpr int WORLD_ROWS = 30;
// WorldGrid keeps a spare row and column that saved games carry.
constexpr int WORLD_GRID_ROWS = 31;
constexpr int WORLD_GRID_STRIDE = 29;

constexpr int TOWN_COUNT = 12;
// Town rows of TownHotSpots: the twelve towns, then the crater variants of towns 11, 8 and 7.
constexpr int TOWN_ROWS = 15;
constexpr int TOWN_SLOTS = 7;
constexpr int MAP_INDEX_COUNT = 66;
constexpr int SPECIAL_COUNT = 6;
constexpr int TERRAIN_COUNT = 4;
constexpr int RAND_MAPS = 3;

// The sea mask: one bit a pixel over the west of the world, most significant bit first.
constexpr int WALKMASK_WIDTH = 1064;
constexpr int WALKMASK_STRIDE = 133;

// A name of the tables file: 16 bytes NUL-padded, so a full one has no terminator there.
constexpr int WMAP_NAME_SIZE = 16;
// Saved games hold the world map's state in this many bytes.
constexpr int WORLD_MAP_SAVE_SIZE = 1028;
// The tables file: its fixed size and the name the game reads it from.
constexpr size_t WMAP_TABLES_SIZE = 4 + 3 * WORLD_ROWS * WORLD_COLUMNS + WALKMASK_STRIDE * WORLD_HEIGHT
    + TOWN_ROWS * TOWN_SLOTS * (6 + WMAP_NAME_SIZE) + (MAP_INDEX_COUNT + SPECIAL_COUNT + TERRAIN_COUNT * RAND_MAPS)
        * WMAP_NAME_SIZE;
extern const char WMAP_TABLES_FILE[];
extern const char WMAP_TABLES_MAGIC[4];

// A town map entrance: its position on the town map screen, the value given to global variable 32 when
// its map loads, and the map's file name (terminated here). x or y 0 ends the town's row.
struct TownHotSpot {
    int16_t x;
    int16_t y;
    int16_t code;
    char name[WMAP_NAME_SIZE + 1];
};

// The world content: per section the terrain class (0 to 3), the encounter chance class (0 to 3) and the
// encounter type (0 to 15); the sea mask; the town entrances; the music of each map index; the special
// encounter maps and the random maps of each terrain class (empty where absent).
struct WorldTables {
    uint8_t terra[WORLD_ROWS][WORLD_COLUMNS];
    uint8_t chance[WORLD_ROWS][WORLD_COLUMNS];
    uint8_t ecount[WORLD_ROWS][WORLD_COLUMNS];
    uint8_t walkmask[WALKMASK_STRIDE * WORLD_HEIGHT];
    TownHotSpot hotspots[TOWN_ROWS][TOWN_SLOTS];
    char music[MAP_INDEX_COUNT][WMAP_NAME_SIZE + 1];
    char special[SPECIAL_COUNT][WMAP_NAME_SIZE + 1];
    char rand[TERRAIN_COUNT][RAND_MAPS][WMAP_NAME_SIZE + 1];
};

// Constant tables of the world.
extern const int OceanSeeXTable[WORLD_ROWS];
extern const int city_location[TOWN_COUNT][2];
extern const int16_t cityXgvar[TOWN_COUNT];
extern const int16_t ElevXgvar[TOWN_COUNT][TOWN_SLOTS];
extern const int16_t BttnYtab[TOWN_COUNT];
extern const int16_t xlate_town_table[MAP_INDEX_COUNT];

// The travel state. Written by init_world_map, a loaded game, travel and the world and town map screens.
extern int world_xpos;
extern int world_ypos;
extern int old_world_xpos;
extern int old_world_ypos;
extern int target_xpos;
extern int target_ypos;
extern uint8_t WorldGrid[WORLD_GRID_ROWS][WORLD_GRID_STRIDE];
extern uint8_t TwnSelKnwFlag[TOWN_ROWS][TOWN_SLOTS];
extern int first_visit_flag;
extern int encounter_specials;
extern int our_town;
extern int our_section;
extern int wmap_day;
extern int wmap_mile;
extern int time_adder;
// Whether the world map window exists; the screen creates it and init_world_map forgets it.
extern bool world_map_window_created;

// The world's tables once read from WMAP_TABLES_FILE; null while they have not been read.
const WorldTables* wmap_tables();
// Checks a tables file held in memory and copies it into out: 0, or -1 (out unspecified) when the file
// is not exactly the format's size or a value lies outside what its users can index, a hot spot's button
// would leave the town map window, a name is empty or not a plain file name, a town has no entrance or a
// terrain class no random map.
int wmap_tables_read(const unsigned char* data, size_t size, WorldTables* out);
// Reads WMAP_TABLES_FILE once, when the world is first needed; 0, or -1 (logged) when it is missing or
// refused, which keeps the screens that need it closed.
int wmap_tables_load();
// Forgets the tables read (tests).
void wmap_tables_reset();

// The start values, at start-up and at every game reset; always 0.
int init_world_map();
// The saved game's world map section (WORLD_MAP_SAVE_SIZE bytes); 0 or -1 at the first failure. A load
// checks every value before it replaces any.
int save_world_map(DB_FILE* stream);
int load_world_map(DB_FILE* stream);
// Brings the known towns and entrances up to date from the global variables.
void UpdateTownStatus();
// Reveals the sections around the party.
void UpdVisualArea();
// The town of a map index 0 to 65, else -1.
int xlate_mapidx_to_town(int map);
// Starts the current map's music; -1 when the map has no index or the tables are missing.
int PlayCityMapMusic();

} // namespace drovane
