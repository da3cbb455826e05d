// World objects: the object record, its inventory and update words, the per-hexagon lists, creation,
// destruction, moves, spatial queries, appearance and light setters, and the object records on disk.
#pragma once

#include <cstdint>

#include "plib/vxw/rect.h"

namespace drovane {

struct DB_FILE;
struct Object;

enum ObjectFlags : uint32_t {
    OBJECT_HIDDEN = 0x1,
    OBJECT_TEMPORARY = 0x4,
    OBJECT_FLAT = 0x8,
    OBJECT_NO_BLOCK = 0x10,
    OBJECT_LIGHTING = 0x20,
    OBJECT_NO_REMOVE = 0x400,
    OBJECT_MULTIHEX = 0x800,
    OBJECT_NO_HIGHLIGHT = 0x1000,
    OBJECT_QUEUED = 0x2000,
    OBJECT_TRANS_RED = 0x4000,
    OBJECT_TRANS_NONE = 0x8000,
    OBJECT_TRANS_WALL = 0x10000,
    OBJECT_TRANS_GLASS = 0x20000,
    OBJECT_TRANS_STEAM = 0x40000,
    OBJECT_TRANS_ENERGY = 0x80000,
    OBJECT_IN_LEFT_HAND = 0x1000000,
    OBJECT_IN_RIGHT_HAND = 0x2000000,
    OBJECT_WORN = 0x4000000,
    OBJECT_WALL_TRANS_END = 0x10000000,
    OBJECT_LIGHT_THRU = 0x20000000,
    OBJECT_SEEN = 0x40000000,
    OBJECT_SHOOT_THRU = 0x80000000,
};

// The translucency flags: at most one is set.
constexpr uint32_t OBJECT_TRANS_MASK = 0xFC000;

// Outline word: bits 0-23 the kind, bit 30 translucent, bit 31 suspended (kept but not drawn).
constexpr uint32_t OUTLINE_TYPE_MASK = 0xFFFFFF;
constexpr uint32_t OUTLINE_TRANSLUCENT = 0x40000000;
constexpr uint32_t OUTLINE_DISABLED = 0x80000000;

constexpr int OBJ_GRID_TILES = 40000;
constexpr int OBJ_ELEVATIONS = 3;
constexpr int PID_PLAYER = 0x1000000;
constexpr int PID_SCROLL_BLOCKER = 0x500000C;
constexpr int PID_EXIT_GRID_FIRST = 0x5000010;
constexpr int PID_EXIT_GRID_LAST = 0x5000017;
// A word of an object record or update block that was never set.
constexpr int WORD_UNSET = static_cast<int>(0xCCCCCCCC);

// A reference that may outlive its object: a number given to one object when it is made and never to another,
// so a handle kept past its object's destruction names nothing even when a new object takes the same memory.
// It fits a script value's 32-bit payload.
using ObjectHandle = uint32_t;
constexpr ObjectHandle OBJ_HANDLE_NONE = 0;

struct InventoryItem {
    Object* item;
    int quantity;
};

struct Inventory {
    int length;
    int capacity;
    InventoryItem* items;
};

// A critter's combat state. A file holds the last attacker as a combat identifier: reading keeps that
// number in whoHitMeCid with no handle, until the combat module or the map loader resolves it, so an
// object is never made from a number. While there is no handle the number is what is written back; a
// handle whose attacker is gone names nothing and writes -1. Whoever clears the attacker sets the number
// to -1 too.
struct CombatData {
    int maneuver;
    int ap;
    int results;
    int damageLastTurn;
    int aiPacket;
    int team;
    ObjectHandle whoHitMe;
    int whoHitMeCid;
};

// Word 0 is the update flags word of every object; the union holds words 1-10 by type.
struct ProtoUpdateData {
    int flags;
    union {
        struct {
            CombatData combat;
            int hp;
            int radiation;
            int poison;
        } critter;
        struct {
            int ammoQuantity;
            int ammoTypePid;
        } weapon;
        // Rounds in the top pack, charges, key code, or the amount of money lying on the map.
        struct {
            int quantity;
        } ammo, misc, key;
        struct {
            int openFlags;
        } door;
        struct {
            int data[2];
        } scenery;
        struct {
            int map;
            int tile;
            int elevation;
            int rotation;
        } exitGrid;
    };
};

struct Object {
    int id;
    int tile;
    int x;
    int y;
    int sx;
    int sy;
    int frame;
    int rotation;
    int fid;
    unsigned int flags;
    int elevation;
    Inventory inventory;
    ProtoUpdateData data;
    int pid;
    int cid;
    int lightDistance;
    int lightIntensity;
    unsigned int outline;
    int sid;
    Object* owner;
    int scriptIndex;
};

struct ObjectListNode {
    Object* object;
    ObjectListNode* next;
};

// The player and the see-through mask on the player's hexagon; made by obj_init, kept for the whole run.
extern Object* obj_dude;
extern Object* obj_egg;

// ---- life cycle ----

// Builds the drawing and light tables, starts the light grid and floating texts, and makes the player
// and the mask. `buffer` is the map view of width x height with `pitch` bytes a row. 0 or -1.
int obj_init(unsigned char* buffer, int width, int height, int pitch);
void obj_reset();
void obj_exit();
// Empties the world but for objects that cannot be removed (the player, the mask, party members).
void obj_remove_all();

// ---- creation and destruction ----

// A new object on the off-map list; -1 only when memory runs out (nothing is left behind then).
int obj_new(Object** out, int fid, int pid);
// As obj_new with the prototype's art; -1 also when the prototype cannot be found. *out is null first.
int obj_pid_new(Object** out, int pid);
// A copy listed where the source is, with a new id, its own script and an empty inventory.
int obj_copy(Object** out, Object* source);
// Destroys an object (listed or not) with its inventory and script; -1 when it cannot be removed.
int obj_erase_object(Object* object, Rect* rect);
// Destroys every item of the inventory and frees its slots.
int obj_inven_free(Inventory* inventory);
// True from an object's creation to its destruction. Script values keep naming objects that are gone, so the
// script opcodes ask before they touch one. An address can be reused by the next object: what keeps an object
// past the current call keeps its handle instead.
bool obj_is_live(const Object* object);
// True while an object's destruction is under way (its items and destroy procedure are being run): nothing new
// may come to name it, since what the modules forget of it has been forgotten once already.
bool obj_is_dying(const Object* object);

// The object's handle; none for null or an address that holds no object now.
ObjectHandle obj_handle(const Object* object);
// The object the handle names, or null once that object is destroyed.
Object* obj_from_handle(ObjectHandle handle);

// ---- placing and moving; -1 for a null object, a bad argument or an object not where its tile says ----

int obj_connect(Object* object, int tile, int elevation, Rect* rect);
int obj_disconnect(Object* object, Rect* rect);
int obj_move_to_tile(Object* object, int tile, int elevation, Rect* rect);
int obj_move(Object* object, int x, int y, int elevation, Rect* rect);
int obj_offset(Object* object, int dx, int dy, Rect* rect);
int obj_toggle_flat(Object* object, Rect* rect);
// Sets, then clears, flags of an object, keeping the light grid whole: hiding or showing it or letting light
// through it takes its own light and the lights its shadow falls in off before and puts them back after; the
// areas of those lights join rect when given. The flat flag, which orders the hexagon's list, goes through
// obj_toggle_flat.
void obj_change_flags(Object* object, unsigned int set, unsigned int clear, Rect* rect);
int obj_reset_roof();
// A count that moves on whenever an object on the hexagons is placed, moved, taken off, destroyed, shown,
// hidden or given another art, frame or rotation: what is drawn at a point can only differ once it moved on.
uint32_t obj_grid_changes();

// ---- queries ----

// One iteration at a time over the objects on hexagons, in tile and list order.
Object* obj_find_first();
Object* obj_find_next();
Object* obj_find_first_at(int elevation);
Object* obj_find_next_at();
int obj_occupied(int tile, int elevation);
Object* obj_blocking_at(Object* self, int tile, int elevation);
Object* obj_sight_blocking_at(Object* self, int tile, int elevation);
int obj_scroll_blocking_at(int tile, int elevation);
int obj_dist(Object* a, Object* b);
// The number found (0: nothing allocated, *out untouched), -1 for a null out or no memory. Tile -1: all.
int obj_create_list(int tile, int elevation, int artType, Object*** out);
void obj_delete_list(Object** list);
void obj_bound(Object* object, Rect* rect);
Object* obj_top_environment(Object* object);
int obj_action_can_talk_to(Object* object);

// The head of a hexagon's list, or null (also outside the grid); for drawing and tests.
ObjectListNode* obj_list_at(int tile);
ObjectListNode* obj_floating_list();

// ---- appearance and light ----

int obj_change_fid(Object* object, int fid, Rect* rect);
int obj_set_frame(Object* object, int frame, Rect* rect);
int obj_inc_frame(Object* object, Rect* rect);
int obj_dec_frame(Object* object, Rect* rect);
int obj_set_rotation(Object* object, int rotation, Rect* rect);
int obj_inc_rotation(Object* object, Rect* rect);
int obj_dec_rotation(Object* object, Rect* rect);
int obj_turn_on_outline(Object* object, Rect* rect);
int obj_turn_off_outline(Object* object, Rect* rect);
int obj_turn_on(Object* object, Rect* rect);
int obj_turn_off(Object* object, Rect* rect);
int obj_turn_on_light(Object* object, Rect* rect);
int obj_turn_off_light(Object* object, Rect* rect);
int obj_set_light(Object* object, int distance, int intensity, Rect* rect);
int obj_get_visible_light(Object* object);
void obj_rebuild_all_light();
// Adds (remove false) or subtracts the object's light; -1, with nothing changed and the rectangle
// unwritten, when it casts none now.
int obj_adjust_light(Object* object, bool remove, Rect* rect);

// ---- records on disk ----

int obj_save(DB_FILE* stream);
int obj_load(DB_FILE* stream);
int obj_save_dude(DB_FILE* stream);
int obj_load_dude(DB_FILE* stream);
int obj_save_obj(DB_FILE* stream, Object* object);
// 0, -1 (read error, bad record or no memory; *out null) or -2 (invalid art; the object is discarded).
int obj_load_obj(DB_FILE* stream, Object** out, int elevation, Object* owner);
int obj_read_obj(Object* object, DB_FILE* stream);
int obj_write_obj(Object* object, DB_FILE* stream);
int proto_read_protoUpdateData(Object* object, DB_FILE* stream);
int proto_write_protoUpdateData(Object* object, DB_FILE* stream);
void obj_fix_violence_settings(int* fid);
void obj_preload_art_cache(int flags);
char* object_name(Object* object);
char* object_description(Object* object);
void obj_set_seen(int tile);
void obj_process_seen();

} // namespace drovane
