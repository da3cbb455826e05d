// The current map: its header, square grids, variables, elevation and pending transition; loading,
// saving and leaving maps; the map list; the map view window and its scrolling.
#pragma once

#include <cstdint>

namespace drovane {

struct DB_FILE;
struct Rect;
class ProgramValue;

constexpr int MAP_VERSION = 19;
// Header flag bits.
constexpr int MAP_SAVED_COPY = 0x1;
// Header flags of the elevations that the file holds no squares for.
constexpr int map_data_elev_flags[3] = {2, 4, 8};
constexpr int MAP_NAME_SIZE = 16;
// Map indexes of "map.msg".
constexpr int MAP_COUNT = 66;

// The current map's header (236 bytes on disk).
struct MapHeader {
    int version;
    char name[MAP_NAME_SIZE];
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
// The blank square: floor and roof tile index 1.
constexpr int MAP_BLANK_SQUARE = 0x00010001;

extern MapHeader map_data;
// The current elevation, 0 to 2.
extern int map_elevation;
// The square words of elevations 0, 1 and 2: floor in bits 0-15, roof in bits 16-31.
extern int* square[3];
// The pending transition; all 0 when none.
extern MapTransition map_state;
extern int map_script_id;
extern int num_map_global_vars;
extern int* map_global_vars;
extern int num_map_local_vars;
extern int* map_local_vars;
// Beside each local variable its pointer value (a pointer handle; a slot holds one or the other).
extern int32_t* map_local_pointers;
// The map view window, its buffer and rectangle.
extern int display_win;
extern unsigned char* display_buf;

// True for a plain map file name: no directory part, no ".." or at-sign form, shorter than the header's
// name field. Map names come from map headers, saved games and scripts.
bool map_name_is_plain(const char* name);

// ---- start and stop ----
int iso_init();
// Makes the window the map view: its buffer and size; 0 or -1 (iso_init's window steps).
int map_display_attach(int win);
void iso_reset();
void iso_exit();
int map_init();
void map_reset();
void map_exit();
void map_setup_paths();

// ---- the current map ----
void map_new_map();
// Loads a map by file name (upper-cased in a copy); 0 or -1.
int map_load(const char* name);
int map_load_idx(int index);
int map_load_file(DB_FILE* stream);
// Loads the ".SAV" copy of the map and ages it by the game time since the last visit; -1 only when the copy
// itself cannot be loaded (map_load then falls back to the map's own file), never for a failed ageing step.
int map_load_in_game(const char* name);
int map_save();
// 0, or -1 for a null file or a failed write (the message boxes of the scripts and objects still show).
int map_save_file(DB_FILE* stream);
int map_save_in_game(bool leaving);
// "MAPS\\" + name in a static buffer; null for a name that is not plain.
char* map_file_path(const char* name);
void map_set_name(const char* name);
void map_get_name(char* out);
void map_set_entrance_hex(int tile, int elevation, int rotation);
int map_get_index_number();
// A "map.msg" text, null when missing or the file is not loaded.
char* map_message(int num);
void map_fix_critter_combat_data();

// ---- transitions and elevation ----
// Records the transition (map 0 as -2); in combat also asks the game loop to leave combat. 0, or -1 for null.
int map_leave_map(MapTransition* transition);
int map_check_state();
// 0, or -1 for an elevation outside 0..2.
int map_set_elevation(int elevation);
int map_is_elevation_empty(int elevation);

// ---- map variables ----
int map_set_global_var(int index, ProgramValue& value);
int map_get_global_var(int index, ProgramValue& value);
int map_set_local_var(int index, ProgramValue& value);
int map_get_local_var(int index, ProgramValue& value);
int map_malloc_local_var(int count);

// ---- map list ----
int map_get_name_idx(char* out, int index);
char* map_get_elev_idx(int map, int elevation);
char* map_get_short_name(int index);
char* map_get_description_idx(int index);
char* map_get_description();
int is_map_idx_same(int a, int b);
int get_map_idx_same(int a, int n);
int map_match_map_name(const char* name);

// ---- drawing and scrolling ----
void map_display_draw(Rect* rect);
// One view step; 0, -1 (no move) or -2 (too soon after the last).
int map_scroll(int dx, int dy);
void map_enable_bk_processes();
int map_disable_bk_processes();

// Test seam: stand-ins for leaving the map and changing elevation, for the tests of the object lists
// that call them (null members, or a null table, restore the real ones).
struct MapTestHooks {
    int (*leave_map)(MapTransition* transition);
    int (*set_elevation)(int elevation);
};
void map_set_test_hooks(const MapTestHooks* hooks);

} // namespace drovane
