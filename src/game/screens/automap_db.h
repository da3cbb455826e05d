// The automap database: one file in the patch directory's MAPS folder holding, for every map elevation the
// player has seen, a packed 2-bit image of its seen walls and scenery. It is recreated at start-up and for a
// new game, copied into and out of save slots, and removed at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace drovane {

constexpr int AUTOMAP_DB_VERSION = 1;
constexpr int AUTOMAP_MAPS = 66;
constexpr int AUTOMAP_ELEVATIONS = 3;
constexpr int AUTOMAP_HEADER_SIZE = 797;
constexpr int AUTOMAP_ENTRY_HEADER_SIZE = 5;
// 200 rows of 50 bytes, four hexagons a byte.
constexpr int AUTOMAP_IMAGE_SIZE = 10000;
constexpr int AUTOMAP_ROW_BYTES = 50;
// The largest file the format can describe: every index slot holding a raw image.
constexpr size_t AUTOMAP_DB_MAX_SIZE = AUTOMAP_HEADER_SIZE
    + static_cast<size_t>(AUTOMAP_MAPS) * AUTOMAP_ELEVATIONS * (AUTOMAP_ENTRY_HEADER_SIZE + AUTOMAP_IMAGE_SIZE);

// Cell values of an image.
enum { AUTOMAP_CELL_NONE = 0, AUTOMAP_CELL_WALL = 1, AUTOMAP_CELL_SCENERY = 2 };

// Index values: -1 never recorded, 0 not recorded yet, otherwise the file offset of the entry.
struct AutomapHeader {
    uint8_t version;
    int32_t dataSize;
    int32_t offsets[AUTOMAP_MAPS][AUTOMAP_ELEVATIONS];
};

struct AutomapEntryHeader {
    int32_t dataSize;
    // 1 packed, 0 the raw image.
    uint8_t isCompressed;
};

// The database's host path, resolved once by automap_init from the "master_patches" setting; null before.
// The save slots copy this file.
const char* automap_db_path();
// Resolves the path under the patch directory `patches` (making its MAPS folder); false when it does not fit.
bool automap_db_set_path(const char* patches);
// Removes the database when this run created it at the resolved path; the removal's result (0 when there
// was nothing of ours to remove).
int automap_db_remove();

// Creates the database empty: version 1, length 797 and the default index. 0 or -1.
int am_wrx_init();
// Records the current map elevation's seen walls and scenery: 1 written, 0 not recorded for this
// elevation (or in a game whose database has no path), -1 failure (the old file left as it was, a damaged
// one refused). A missing database is created.
int automap_wrx_save();
// Makes the live database one its readers accept: a missing one is created, a damaged one replaced by a
// fresh one (logged), so that it is neither stored in a slot nor in the way of every later recording.
// 0, or -1 when it cannot be read or written.
int automap_db_mend();
// The live database as a save slot stores it, read and checked with automap_db_check; empty in a game whose
// database has no path. 0, or -1 when it is missing, unreadable or damaged.
int automap_db_copy(std::vector<unsigned char>* bytes);
// Replaces the live database with a slot's copy, checked first; an empty copy (what a game without a
// database stored) starts a fresh one, as a new game does; a game whose database has no path only checks it.
// 0, or -1 with the live database untouched.
int automap_db_install(const unsigned char* data, size_t size);
// Reads and checks the database; *header points at the module's copy. 0 or -1.
int ReadAMList(AutomapHeader** header);
// Reads one elevation's image (AUTOMAP_IMAGE_SIZE bytes) into image. 0 or -1.
int AM_ReadEntry(int map, int elevation, unsigned char* image);
// Whether the elevation may hold an image: elevation 0 to 2, map 0 to 65, not excluded by the default index.
bool YesWriteIndex(int map, int elevation);
// Draws a stored image into the wrist computer's window. 0 or -1.
int draw_top_down_map_wristal(int window, int map, int elevation);

// ---- the format over bytes, for the game, the tests and the fuzz target ----

// The default index entry of a map: -1 never recorded, 0 recordable; -1 outside the table.
int automap_default_index(int map);
// Checks a whole database and fills header: version 1, the length equal to size, every index -1, 0 or the
// offset of an entry of a known kind that lies wholly in the file without overlapping another. 0 or -1.
int automap_db_parse(const unsigned char* data, size_t size, AutomapHeader* header);
// automap_db_parse, and every entry unpacks to a whole image: what the readers of the file accept. 0 or -1.
int automap_db_check(const unsigned char* data, size_t size);
// Unpacks one entry of a checked database into image. 0, or -1 when the elevation has no entry or its
// data does not unpack to a whole image.
int automap_db_image(const unsigned char* data, size_t size, const AutomapHeader* header, int map, int elevation,
    unsigned char* image);
// The byte and bit shift of a hexagon's cell; false for the one hexagon without a cell (row 199, column 0)
// and for tiles outside the grid.
bool automap_image_cell(int tile, int* byte, int* shift);
// Packs an image (packed holds AUTOMAP_IMAGE_SIZE bytes) and fills the entry's header: packed when that
// fits in the image's size, else raw. The data to store: packed or image.
const unsigned char* automap_entry_pack(const unsigned char* image, unsigned char* packed, AutomapEntryHeader* entry);
// Clears image and marks every seen wall and scenery object of the elevation in object list order.
void automap_image_build(int elevation, unsigned char* image);

} // namespace drovane
