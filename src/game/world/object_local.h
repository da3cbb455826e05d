// State and helpers the object module's files share; nothing outside the module includes this.
#pragma once

#include <vector>

#include "game/world/object.h"

namespace drovane {

// One list head per hexagon, each in drawing order: by elevation, flat first, then insertion.
extern ObjectListNode* objectTable[OBJ_GRID_TILES];
// Objects placed by screen point (and every new object); new entries go to the head.
extern ObjectListNode* floatingObjects;

// One bit per tile: hexagons the player entered since the seen flags were last processed.
constexpr int OBJ_SEEN_BYTES = 5001;
extern unsigned char obj_seen[OBJ_SEEN_BYTES];

// Wedge cell offsets of a light: [parity of the light's tile][direction][cell].
constexpr int LIGHT_CELLS = 36;
extern int light_offsets[2][6][LIGHT_CELLS];

// Drawing tables built by obj_init for the object renderer: the update area around the view, the tile
// offset of each of its cells from the area's corner tile by the parity of the centre tile, the cells in
// drawing order, and a scratch list per cell.
extern Rect updateAreaPixelBounds;
extern int updateHexWidth;
extern int updateHexHeight;
extern int updateHexArea;
extern int* offsetTable[2];
extern int* offsetDivTable;
extern int* offsetModTable;
extern int* orderTable[2];
extern ObjectListNode** renderTable;
// The map view the renderer draws into.
extern unsigned char* back_buf;
extern Rect buf_rect;
extern int buf_size;
extern int buf_full;
// Grey levels of the palette colours for translucent drawing.
extern unsigned char commonGrayTable[256];
extern unsigned char glassGrayTable[256];

// The record every creation path starts from: all zero, with the identifiers -1.
void obj_set_defaults(Object* object);
// Puts the node where its object belongs: the off-map list head for tile -1, else its place in the
// hexagon's list.
void obj_insert(ObjectListNode* node);
// Finds the object's node in the list its tile names; 0 with the node and the one before it (null at
// the head), or -1 when it is not there.
int obj_find_node(Object* object, ObjectListNode** node, ObjectListNode** previous);
// Unlinks a node found with obj_find_node.
void obj_unlink(Object* object, ObjectListNode* node, ObjectListNode* previous);
// Moves obj_grid_changes on when the object lies on a hexagon.
void obj_note_grid_change(const Object* object);
// Every allocated object record is marked live after it is made and dead before it is freed.
void obj_mark_live(Object* object);
void obj_mark_dead(Object* object);
// Destroys an object that is in no list: its items (at any depth), its script, every reference the engine
// keeps to it, then the record. The only place an object's memory is freed.
void obj_free_object(Object* object);
// The wedge tables of the light spread, from the current view centre; 0 or -1.
int obj_light_table_init();

// A light's spread depends on the objects in its reach: each hexagon's first shadow caster shades the
// cells behind it. Whatever changes the casters of a hexagon (placing, taking off, moving, hiding, showing,
// a flat or light-passing flag, a wall's art) takes off the lights that reach it first and puts them back
// after, so that every light comes off the grid exactly as it went on.
struct ShadeChange {
    std::vector<Object*> lights;
};
// Whether the object, given these flags, casts a shadow on the hexagon where it stands (if it stands on one).
bool obj_casts_shadow(const Object* object, unsigned int flags);
// Takes off the light of every lit object other than skip whose spread reaches the hexagon at that
// elevation, noting it in change (each once, however many hexagons are asked about).
void obj_shade_take_off(ShadeChange* change, int tile, int elevation, const Object* skip);
// As above for the hexagon where object stands, when it casts a shadow there with the flags before or after.
void obj_shade_take_off_around(ShadeChange* change, const Object* object, unsigned int flags_after);
// Puts back every light noted, spread over the hexagons as they now stand; their areas join rect when given.
void obj_shade_put_back(ShadeChange* change, Rect* rect);
// Ends the program for the module's fatal errors (platform_exit).
void obj_end_program(int status);

// The violence level kept while a map's objects are read (obj_load writes it), -1 at all other times.
extern int fix_violence_level;
// Starts a new preload list with room for that many FIDs (0: none), dropping the old one; false when
// memory runs out. Then each top-level object read adds its FID, past the room ignored.
bool obj_preload_start(int room);
void obj_preload_add(int fid);

inline bool obj_pid_is_exit_grid(int pid)
{
    return pid >= PID_EXIT_GRID_FIRST && pid <= PID_EXIT_GRID_LAST;
}

} // namespace drovane
