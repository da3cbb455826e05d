// World objects: the Object record, inventories and the type-specific update block.
#pragma once

#include <cstdint>

#include "plib/vxw/rect.h"

namespace drovane {

struct Object;

enum ObjectFlags : uint32_t {
    OBJECT_HIDDEN = 0x01,
    OBJECT_TEMPORARY = 0x04,
    OBJECT_FLAT = 0x08,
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

struct InventoryItem {
    Object* item;
    int quantity;
};

struct Inventory {
    int length;
    int capacity;
    InventoryItem* items;
};

struct CombatData {
    int maneuver;
    int ap;
    int results;
    int damageLastTurn;
    int aiPacket;
    int team;
    Object* whoHitMe;
};

// Word 0 is the update flags word of every object; the rest depends on the type.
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

// The player's object and the see-through mask; created at start-up, kept for the whole run.
extern Object* obj_dude;
extern Object* obj_egg;

// Destroys every item of the inventory and frees its slots; 0.
int obj_inven_free(Inventory* inventory);
// Flips the flat flag and re-inserts the object so the list order stays right; 0 or -1.
int obj_toggle_flat(Object* object, Rect* rect);
// Changes the object's art; 0 or -1.
int obj_change_fid(Object* object, int fid, Rect* rect);

} // namespace drovane
