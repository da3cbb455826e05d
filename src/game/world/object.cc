// World objects: the per-hexagon lists, creation and destruction, moves and spatial queries.
// Up the layers: an object's script is made and run with it, talking asks the rules.
#include "game/world/object.h"
#include "game/base/game_shared.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "game/world/art.h"
#include "game/rules/critter.h"
#include "game/base/game_mouse.h"
#include "game/world/map.h"
#include "game/rules/object_behaviour.h"
#include "game/world/queue.h"
#include "game/world/object_listen.h"
#include "game/world/object_local.h"
#include "game/world/proto.h"
#include "game/scripts/scripts.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "int/intrpret.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/rect.h"
#include "plib/vxw/vxw95.h"

namespace drovane {

// Moving this object through obj_move_to_tile, obj_move or obj_offset moves obj_egg by the same
// call; obj_move_to_tile also handles exit grids, roofs and the map's elevation for it.
Object* obj_dude = nullptr;
Object* obj_egg = nullptr;

// One list per hexagon, kept in order by obj_insert: lower elevations first, and within an
// elevation the flat objects ahead of the rest. Walks that stop at the first higher elevation rely
// on this order.
ObjectListNode* objectTable[OBJ_GRID_TILES];
// Objects whose tile is -1, newest first. They are placed by their screen position sx, sy, and the
// find iteration does not visit them.
ObjectListNode* floatingObjects = nullptr;
unsigned char obj_seen[OBJ_SEEN_BYTES];

namespace {

// The iteration state: one iteration at a time.
ObjectListNode* find_ptr = nullptr;
// The hexagon to scan once the list of find_ptr is used up, so one past the hexagon of the last
// match.
int find_tile = 0;
// Read only by the iterations bound to one elevation.
int find_elev = 0;

// The roof square the player last stood under, to hide and show roofs as the player walks.
int obj_last_roof_x = -1;
// -1 in both coordinates means that no square is remembered yet, as at the start and after
// obj_remove_all.
int obj_last_roof_y = -1;
// Also read by obj_move_to_tile, as the elevation against which it checks a moving critter.
int obj_last_elev = -1;
bool obj_last_is_empty = true;

// Against the object lists' fixed size, not the current grid's.
bool obj_tile_valid(int tile)
{
    // The floating tile -1 fails this test, so code that accepts floating objects must look for -1
    // first.
    return tile >= 0 && tile < OBJ_GRID_TILES;
}

bool elevation_valid(int elevation)
{
    return elevation >= 0 && elevation < OBJ_ELEVATIONS;
}

// The light's area when it is spread, else the object's own rectangle.
void obj_light_or_bound(Object* object, bool remove, Rect* rect)
{
    // obj_adjust_light runs whether or not a rectangle is wanted; only the fallback on -1 needs
    // rect.
    if (obj_adjust_light(object, remove, rect) == -1 && rect != nullptr) {
        obj_bound(object, rect);
    }
}

// Adds the light and joins its area (or the object's rectangle) into rect.
void obj_add_light_joined(Object* object, Rect* rect)
{
    if (rect == nullptr) {
        obj_adjust_light(object, false, nullptr);
        return;
    }
    // A rectangle of its own, because obj_light_or_bound overwrites what it is given, and rect
    // already holds the area left behind.
    Rect added;
    obj_light_or_bound(object, false, &added);
    rect_min_bound(rect, &added, rect);
}

// Whether another object of the hexagon, at the same elevation, casts a shadow there too.
bool obj_shares_shade(const Object* object)
{
    if (!obj_tile_valid(object->tile)) {
        return false;
    }
    for (ObjectListNode* node = objectTable[object->tile]; node != nullptr; node = node->next) {
        const Object* other = node->object;
        if (other != object && other->elevation == object->elevation && obj_casts_shadow(other, other->flags)) {
            return true;
        }
    }
    return false;
}

// The roof is the 12 bits from bit 16 up, and tile 1 is the blank one: 0x00010000 gives 1 and is
// blank, 0x00050000 gives 5 and is not. The floor half and the top four bits play no part.
bool roof_is_blank(int square_word)
{
    return art_id(OBJ_TYPE_TILE, (square_word >> 16) & 0xFFF, 0, 0, 0) == art_id(OBJ_TYPE_TILE, 1, 0, 0, 0);
}

// Shows the roof left behind and hides the one entered when the player changes square or elevation.
void obj_update_roof(int tile, int elevation, Rect* rect)
{
    // Hexagons lie 200 to a row and a square covers two by two of them, so the squares form rows
    // of 100. Tile 20100 gives column 100 / 2 = 50 and row 20100 / 400 = 50, the word at 5050.
    int column = (tile % 200) / 2;
    int row = tile / 400;
    if (column == obj_last_roof_x && row == obj_last_roof_y && elevation == obj_last_elev) {
        return;
    }
    int word = square[elevation][row * 100 + column];
    bool is_empty = roof_is_blank(word);
    int old_word = 0;
    if (obj_last_roof_x != -1 && obj_last_roof_y != -1) {
        old_word = square[elevation][obj_last_roof_y * 100 + obj_last_roof_x];
    }
    // Going from square to square under one roof changes nothing: both words are non-blank and
    // agree in their top four bits. A difference in those bits counts as another roof, even when
    // neither is blank.
    bool changed = is_empty != obj_last_is_empty
        || ((static_cast<unsigned>(word) >> 28) != (static_cast<unsigned>(old_word) >> 28));
    if (changed) {
        if (!obj_last_is_empty) {
            tile_fill_roof(obj_last_roof_x, obj_last_roof_y, elevation, true);
        }
        if (!is_empty) {
            tile_fill_roof(column, row, elevation, false);
        }
        // How far the fill reached is not known here, so the whole of scr_size is joined in.
        if (rect != nullptr) {
            rect_min_bound(rect, &scr_size, rect);
        }
    }
    // Remembered even when no roof changed, so that the next step is compared with the square just
    // left.
    obj_last_roof_x = column;
    obj_last_roof_y = row;
    obj_last_elev = elevation;
    obj_last_is_empty = is_empty;
}

// The three things the prototypes of the types hold about light and flags; tiles hold none.
void proto_light_flags(Proto* proto, int pid, int* distance, int* intensity, unsigned int* flags)
{
    *distance = 0;
    *intensity = 0;
    *flags = 0;
    // Four types are read through the item member, so their prototypes must keep these three
    // fields at the places the item has them. Misc keeps them elsewhere and has its own case.
    switch (pid_type(pid)) {
    case OBJ_TYPE_ITEM:
    case OBJ_TYPE_CRITTER:
    case OBJ_TYPE_SCENERY:
    case OBJ_TYPE_WALL:
        *distance = proto->item.lightDistance;
        *intensity = proto->item.lightIntensity;
        *flags = static_cast<unsigned int>(proto->item.flags);
        break;
    case OBJ_TYPE_MISC:
        *distance = proto->misc.data.lightDistance;
        *intensity = proto->misc.data.lightIntensity;
        *flags = static_cast<unsigned int>(proto->misc.data.flags);
        break;
    default:
        break;
    }
}

// Objects of a type whose art is disabled are passed over. With bound set, find_elev must have
// been stored by the caller beforehand.
bool obj_find_accepts(const Object* object, bool bound)
{
    if (art_get_disable(fid_type(object->fid))) {
        return false;
    }
    return !bound || object->elevation == find_elev;
}

// Continues from the node after `node` (or from tile `tile` when node is null).
Object* obj_find_from(ObjectListNode* node, int tile, bool bound)
{
    // The rest of the current list comes first, and find_tile stays as it is because the hexagon
    // is the same. A match on hexagon 500 stores 501; the next call ends the list of 500 and goes
    // on from 501. The object last returned must stay in its list between calls, since the walk
    // continues from its node.
    for (node = node != nullptr ? node->next : nullptr; node != nullptr; node = node->next) {
        if (obj_find_accepts(node->object, bound)) {
            find_ptr = node;
            return node->object;
        }
    }
    for (; tile < OBJ_GRID_TILES; tile++) {
        for (node = objectTable[tile]; node != nullptr; node = node->next) {
            if (obj_find_accepts(node->object, bound)) {
                find_ptr = node;
                find_tile = tile + 1;
                return node->object;
            }
        }
    }
    // With find_ptr null, the next calls return null until a new iteration is started.
    find_ptr = nullptr;
    return nullptr;
}

// The tile indexes the table unchecked, so callers validate it. A null self leaves no object out.
Object* obj_blocker_on(Object* self, int tile, int elevation, bool multihex_only)
{
    for (ObjectListNode* node = objectTable[tile]; node != nullptr; node = node->next) {
        Object* object = node->object;
        if (object->elevation != elevation || object == self) {
            continue;
        }
        if ((object->flags & (OBJECT_HIDDEN | OBJECT_NO_BLOCK)) != 0) {
            continue;
        }
        if (multihex_only && (object->flags & OBJECT_MULTIHEX) == 0) {
            continue;
        }
        // Items and misc objects do not block, whatever their flags.
        int type = fid_type(object->fid);
        if (type == OBJ_TYPE_CRITTER || type == OBJ_TYPE_SCENERY || type == OBJ_TYPE_WALL) {
            return object;
        }
    }
    return nullptr;
}

} // namespace

// ---- list primitives ----

void obj_set_defaults(Object* object)
{
    *object = Object{};
    // Zero would be a real value for several of these: tile 0 is a valid hexagon, while -1 sends
    // the object to the floating list, and sid -1 tells the destruction that there is no script to
    // run.
    object->id = -1;
    object->tile = -1;
    object->cid = -1;
    object->pid = -1;
    object->sid = -1;
    object->scriptIndex = -1;
    // A critter's stored attacker number: none.
    object->data.critter.combat.whoHitMeCid = -1;
}

// Tile, elevation and the flat flag must be set before the call, since they choose the place. With
// a standing object on elevation 0, then a flat and a standing one on elevation 1, a new flat
// object for elevation 1 goes between the last two, and a new standing one goes to the end. Among
// its equals a node always goes last.
void obj_insert(ObjectListNode* node)
{
    Object* object = node->object;
    if (object->tile == -1) {
        node->next = floatingObjects;
        floatingObjects = node;
        return;
    }
    bool flat = (object->flags & OBJECT_FLAT) != 0;
    ObjectListNode** link = &objectTable[object->tile];
    while (*link != nullptr) {
        Object* other = (*link)->object;
        if (other->elevation > object->elevation) {
            break;
        }
        if (flat && other->elevation == object->elevation && (other->flags & OBJECT_FLAT) == 0) {
            break;
        }
        link = &(*link)->next;
    }
    node->next = *link;
    *link = node;
}

namespace {

// Unsigned, so it wraps round to 0: compare two readings for being different, not for which is
// larger.
uint32_t grid_changes;

} // namespace

// Floating objects do not count. Callers that take an object off the grid must call this while its
// tile still names the hexagon.
void obj_note_grid_change(const Object* object)
{
    if (object->tile != -1) {
        grid_changes++;
    }
}

uint32_t obj_grid_changes()
{
    return grid_changes;
}

int obj_find_node(Object* object, ObjectListNode** node_out, ObjectListNode** previous_out)
{
    // Tile -1 is let through to the floating list; other values out of range would index outside
    // the table.
    if (object == nullptr || (object->tile != -1 && !obj_tile_valid(object->tile))) {
        return -1;
    }
    ObjectListNode* previous = nullptr;
    ObjectListNode* node = object->tile == -1 ? floatingObjects : objectTable[object->tile];
    // At a match, a null previous means the node heads its list, which is how obj_unlink reads it.
    for (; node != nullptr; previous = node, node = node->next) {
        if (node->object == object) {
            *node_out = node;
            *previous_out = previous;
            return 0;
        }
    }
    // Detached objects, such as an item in an inventory, end here too; callers use the -1 to tell
    // them from listed ones.
    return -1;
}

// The object's tile must still be the one it was inserted under, because it selects the list head
// to change. The node is not freed: the caller inserts it again or frees it.
void obj_unlink(Object* object, ObjectListNode* node, ObjectListNode* previous)
{
    if (previous != nullptr) {
        previous->next = node->next;
    } else if (object->tile == -1) {
        floatingObjects = node->next;
    } else {
        objectTable[object->tile] = node->next;
    }
    node->next = nullptr;
}

namespace {

// What the object module knows of each live object: its handle, and whether its destruction has begun.
struct LiveEntry {
    ObjectHandle handle;
    // Set by obj_begin_destroy; the entry itself stays until obj_mark_dead, so the object counts
    // as live while its destroy procedure runs.
    bool dying;
};

// This map and handle_objects mirror each other: the handle in an entry must lead back to the same
// object, so both are changed together.
std::unordered_map<const Object*, LiveEntry>& live_objects()
{
    static std::unordered_map<const Object*, LiveEntry> map;
    return map;
}

std::unordered_map<ObjectHandle, Object*>& handle_objects()
{
    static std::unordered_map<ObjectHandle, Object*> map;
    return map;
}

ObjectHandle last_handle = OBJ_HANDLE_NONE;

// Takes the object out of its holder's inventory, when a holder still lists it.
void obj_leave_holder(Object* object)
{
    // The holder is looked up by address before it is read, since the owner pointer may have
    // outlived the holder.
    Object* holder = object->owner;
    if (holder == nullptr || !obj_is_live(holder)) {
        return;
    }
    Inventory* inventory = &holder->inventory;
    for (int i = 0; i < inventory->length; i++) {
        if (inventory->items[i].item == object) {
            // Later slots move down by one and keep their order: a, b, c without b becomes a, c
            // with length 2. The array keeps its size.
            std::copy(inventory->items + i + 1, inventory->items + inventory->length, inventory->items + i);
            inventory->length--;
            break;
        }
    }
}

// Every reference the engine keeps to an object goes before its memory does: the holder's inventory, queued
// events, and what the modules above keep (their destroy listeners).
void obj_drop_references(Object* object)
{
    obj_leave_holder(object);
    queue_remove(object);
    obj_announce_destroy(OBJ_DESTROY_REFERENCES, object);
}

// Marks the object's destruction under way and forgets the sequences naming it; false when it already was
// under way further up, which call finishes it.
bool obj_begin_destroy(Object* object)
{
    auto& live = live_objects();
    auto it = live.find(object);
    if (it != live.end()) {
        if (it->second.dying) {
            return false;
        }
        // Set before the listeners are told, so that one of them asking for the same destruction
        // again gets false instead of starting a second one.
        it->second.dying = true;
    }
    // No sequence may go on naming an object whose items and script are being taken apart; a damage report
    // that ending one makes must not reach it either. Once dying, no new sequence may name it.
    obj_announce_destroy(OBJ_DESTROY_SEQUENCES, object);
    return true;
}

// Its items first, then its script's destroy procedure, then every reference to it, and last the record.
void obj_finish_destroy(Object* object)
{
    obj_inven_free(&object->inventory);
    // The procedure runs while the object still has its entry and handle, so the script can name
    // it; the script is removed only after that.
    if (object->sid != -1) {
        exec_script_proc(object->sid, SCRIPT_PROC_DESTROY);
        scr_remove(object->sid);
    }
    obj_drop_references(object);
    // Must come before the memory is freed: a new object may be given the same address and would
    // meet the old entry.
    obj_mark_dead(object);
    mem_free(object);
}

} // namespace

void obj_mark_live(Object* object)
{
    if (object == nullptr) {
        return;
    }
    auto& handles = handle_objects();
    // A handle is given once: past the last number the count starts again, passing over numbers still held.
    do {
        last_handle++;
    } while (last_handle == OBJ_HANDLE_NONE || handles.count(last_handle) != 0);
    auto [it, added] = live_objects().insert({object, LiveEntry{last_handle, false}});
    // The address is still known from an earlier object. Its old handle is erased, or it would go
    // on to name the new object.
    if (!added) {
        handles.erase(it->second.handle);
        it->second = LiveEntry{last_handle, false};
    }
    handles[last_handle] = object;
}

void obj_mark_dead(Object* object)
{
    auto& live = live_objects();
    auto it = live.find(object);
    if (it != live.end()) {
        // The handle goes first, since its number is read from the entry erased next.
        handle_objects().erase(it->second.handle);
        live.erase(it);
    }
    // Scripts may still hold the object: their handle stops naming it, and never names what comes next here.
    interpretForgetPointer(object);
}

// Looks the address up without reading through it, so it can be asked about a pointer whose object
// is gone. It answers true if a newer object now lives at that address; a handle tells the two
// apart.
bool obj_is_live(const Object* object)
{
    return object != nullptr && live_objects().count(object) != 0;
}

// Null and unknown objects answer false.
bool obj_is_dying(const Object* object)
{
    auto& live = live_objects();
    auto it = live.find(object);
    return it != live.end() && it->second.dying;
}

// An object being destroyed still has its handle until obj_mark_dead takes it away.
ObjectHandle obj_handle(const Object* object)
{
    if (object == nullptr) {
        return OBJ_HANDLE_NONE;
    }
    auto& live = live_objects();
    auto it = live.find(object);
    return it != live.end() ? it->second.handle : OBJ_HANDLE_NONE;
}

// A handle kept after its object died gives null here, which makes it the form to keep across
// calls that may destroy objects.
Object* obj_from_handle(ObjectHandle handle)
{
    if (handle == OBJ_HANDLE_NONE) {
        return nullptr;
    }
    auto& handles = handle_objects();
    auto it = handles.find(handle);
    return it != handles.end() ? it->second : nullptr;
}

// The one way an object's memory goes, whatever asked for it.
void obj_free_object(Object* object)
{
    // Neither the object's list nor its light on the grid is dealt with here, and OBJECT_NO_REMOVE
    // is not tested: those are the caller's part.
    if (obj_begin_destroy(object)) {
        obj_finish_destroy(object);
    }
}

// ---- life cycle ----

void obj_remove_all()
{
    scr_remove_all();
    for (int tile = 0; tile < OBJ_GRID_TILES; tile++) {
        ObjectListNode* previous = nullptr;
        ObjectListNode* node = objectTable[tile];
        while (node != nullptr) {
            ObjectListNode* next = node->next;
            if ((node->object->flags & OBJECT_NO_REMOVE) != 0) {
                // A kept node becomes the one that later removals link past: with K kept and R, S
                // removed, K points to S after the first and to null after the second.
                previous = node;
            } else {
                // The node leaves the list before its object is destroyed, so code run by the
                // destruction no longer meets it there.
                if (previous != nullptr) {
                    previous->next = next;
                } else {
                    objectTable[tile] = next;
                }
                obj_free_object(node->object);
                mem_free(node);
            }
            node = next;
        }
    }
    ObjectListNode* previous = nullptr;
    ObjectListNode* node = floatingObjects;
    while (node != nullptr) {
        ObjectListNode* next = node->next;
        if ((node->object->flags & OBJECT_NO_REMOVE) != 0) {
            previous = node;
        } else {
            if (previous != nullptr) {
                previous->next = next;
            } else {
                floatingObjects = next;
            }
            obj_free_object(node->object);
            mem_free(node);
        }
        node = next;
    }
    obj_last_roof_x = -1;
    obj_last_roof_y = -1;
    obj_last_elev = -1;
    obj_last_is_empty = true;
    // Ends an iteration under way, whose node may just have been freed.
    find_ptr = nullptr;
    grid_changes++;
}

// ---- creation and destruction ----

int obj_new(Object** out, int fid, int pid)
{
    ObjectListNode* node = static_cast<ObjectListNode*>(mem_malloc(sizeof(ObjectListNode)));
    Object* object = static_cast<Object*>(mem_malloc(sizeof(Object)));
    if (node == nullptr || object == nullptr) {
        mem_free(node);
        mem_free(object);
        return -1;
    }
    obj_set_defaults(object);
    obj_mark_live(object);
    object->fid = fid;
    node->object = object;
    node->next = nullptr;
    // The defaults set tile to -1, so a new object starts in the floating list and needs
    // obj_move_to_tile to reach a hexagon.
    obj_insert(node);
    if (out != nullptr) {
        *out = object;
    }
    object->pid = pid;
    object->id = new_obj_id();

    // Without a prototype there is no light, flag or script to take over, and the object is
    // complete as it is.
    if (pid == -1 || pid_type(pid) == OBJ_TYPE_TILE) {
        object->inventory = Inventory{0, 0, nullptr};
        return 0;
    }

    proto_update_init(object);

    Proto* proto;
    // A missing prototype does not undo the creation: the object is already listed and handed out,
    // and the result is 0. obj_pid_new checks the prototype beforehand and fails instead.
    if (proto_ptr(pid, &proto) == -1 || proto == nullptr) {
        return 0;
    }

    int distance;
    int intensity;
    unsigned int proto_flags;
    proto_light_flags(proto, pid, &distance, &intensity, &proto_flags);
    if (intensity > 0) {
        object->lightIntensity = intensity;
        // The distance is capped at 8: a prototype with 12 gives 8, one with 5 keeps 5.
        object->lightDistance = std::min(distance, 8);
        object->flags |= OBJECT_LIGHTING;
        obj_adjust_light(object, false, nullptr);
    } else {
        object->lightIntensity = 0;
        object->lightDistance = 0;
        object->flags &= ~OBJECT_LIGHTING;
    }

    // obj_toggle_flat flips the bit rather than setting it, so this relies on the flag still being
    // clear here.
    if ((proto_flags & OBJECT_FLAT) != 0) {
        obj_toggle_flat(object, nullptr);
    }

    object->flags |= proto_flags & (OBJECT_NO_BLOCK | OBJECT_MULTIHEX);
    static constexpr unsigned int translucency_order[] = {OBJECT_TRANS_NONE, OBJECT_TRANS_WALL, OBJECT_TRANS_GLASS,
        OBJECT_TRANS_STEAM, OBJECT_TRANS_ENERGY, OBJECT_TRANS_RED};
    // At most one translucency is taken, the first in the order above: a prototype with both the
    // glass and the red bit gives a glass object.
    for (unsigned int bit : translucency_order) {
        if ((proto_flags & bit) != 0) {
            object->flags |= bit;
            break;
        }
    }
    object->flags |= proto_flags & (OBJECT_LIGHT_THRU | OBJECT_SHOOT_THRU | OBJECT_WALL_TRANS_END | OBJECT_NO_HIGHLIGHT);

    // The result of obj_new_sid is not looked at: an object that gets no script still counts as
    // created.
    int sid;
    obj_new_sid(object, &sid);
    return 0;
}

int obj_pid_new(Object** out, int pid)
{
    // Cleared first, so that a caller ignoring the result finds null instead of an old pointer.
    if (out != nullptr) {
        *out = nullptr;
    }
    Proto* proto;
    if (proto_ptr(pid, &proto) == -1 || proto == nullptr) {
        return -1;
    }
    return obj_new(out, proto->header.fid, pid);
}

int obj_copy(Object** out, Object* source)
{
    if (source == nullptr) {
        return -1;
    }
    ObjectListNode* node = static_cast<ObjectListNode*>(mem_malloc(sizeof(ObjectListNode)));
    Object* object = static_cast<Object*>(mem_malloc(sizeof(Object)));
    if (node == nullptr || object == nullptr) {
        mem_free(node);
        mem_free(object);
        return -1;
    }
    *object = *source;
    // The assignment has copied the address-bound parts too; the copy needs its own entry and
    // handle.
    obj_mark_live(object);
    // The items stay with the source. With the array shared, destroying either object would free
    // the items of both.
    object->inventory = Inventory{0, 0, nullptr};
    object->id = new_obj_id();
    // A shared script would be removed with whichever object is destroyed first. When the source
    // has one, the copy gets its own at the end.
    object->sid = -1;
    node->object = object;
    node->next = nullptr;
    // Only a listed source puts the copy into a list; a copy of an inventory item stays detached.
    ObjectListNode* source_node;
    ObjectListNode* source_previous;
    if (obj_find_node(source, &source_node, &source_previous) == 0) {
        ShadeChange shade;
        // The copy took over the source's tile and elevation, so this already works at the place
        // where obj_insert will put it.
        obj_shade_take_off_around(&shade, object, object->flags);
        obj_insert(node);
        // The copy carries the source's light flag; its light goes on the grid too, so that removing
        // the copy later takes off only what it added.
        obj_adjust_light(object, false, nullptr);
        obj_shade_put_back(&shade, nullptr);
    } else {
        // The unused node is freed, and the copy belongs to the caller alone until it is connected
        // or put into an inventory.
        mem_free(node);
    }
    if (out != nullptr) {
        *out = object;
    }
    if (source->sid != -1) {
        int sid;
        obj_new_sid(object, &sid);
    }
    return 0;
}

int obj_erase_object(Object* object, Rect* rect)
{
    // An object already being destroyed (its destroy procedure asks again) is finished by the first call.
    if (object == nullptr || obj_is_dying(object)) {
        return -1;
    }
    // Sent before the refusal below, so listeners hear of the request even when the object is then
    // kept.
    obj_announce_destroy(OBJ_DESTROY_ASKED, object);
    // Refused before the light comes off: a kept object keeps its light on the grid.
    if ((object->flags & OBJECT_NO_REMOVE) != 0) {
        return -1;
    }
    // The sequences go while the object still stands where they left it.
    if (!obj_begin_destroy(object)) {
        return -1;
    }
    ObjectListNode* node;
    ObjectListNode* previous;
    if (obj_find_node(object, &node, &previous) == 0) {
        ShadeChange shade;
        // Shade and light come off while the tile still names the old hexagon, then the node is
        // unlinked, and only then is the shade put back, now worked out without this object.
        obj_shade_take_off_around(&shade, object, object->flags);
        obj_light_or_bound(object, true, rect);
        obj_note_grid_change(object);
        obj_unlink(object, node, previous);
        obj_shade_put_back(&shade, rect);
        // Frees the object, so nothing may read it afterwards. The node is separate memory and is
        // freed on its own.
        obj_finish_destroy(object);
        mem_free(node);
        return 0;
    }
    // An object in no list has neither light nor shade to take off, and rect is left as the caller
    // had it.
    obj_finish_destroy(object);
    return 0;
}

int obj_inven_free(Inventory* inventory)
{
    if (inventory == nullptr) {
        return 0;
    }
    // One slot at a time from the front, taken out before its item goes: a destroy procedure that destroys
    // another item of the same inventory takes that one out too, and the rest stay consistent.
    while (inventory->length > 0) {
        Object* item = inventory->items[0].item;
        std::copy(inventory->items + 1, inventory->items + inventory->length, inventory->items);
        inventory->length--;
        if (item != nullptr) {
            // An item goes with its holder, even one marked to be kept.
            item->flags &= ~OBJECT_NO_REMOVE;
            obj_free_object(item);
        }
    }
    // The array goes last, and the cleared fields let a second call find an empty inventory. The
    // Inventory itself is part of its object and is not freed.
    mem_free(inventory->items);
    inventory->items = nullptr;
    inventory->length = 0;
    inventory->capacity = 0;
    return 0;
}

// ---- placing and moving ----

int obj_connect(Object* object, int tile, int elevation, Rect* rect)
{
    if (object == nullptr || !obj_tile_valid(tile) || !elevation_valid(elevation)) {
        return -1;
    }
    // A new node is made without looking for an old one, so the object must be in no list when
    // this is called; obj_move_to_tile is for listed objects.
    ObjectListNode* node = static_cast<ObjectListNode*>(mem_malloc(sizeof(ObjectListNode)));
    if (node == nullptr) {
        return -1;
    }
    // Elevation and tile are set before obj_insert, which sorts by them. Zero x and y put the
    // object at the hexagon's own position, and no holder remains.
    object->elevation = elevation;
    object->x = 0;
    object->y = 0;
    object->tile = tile;
    object->owner = nullptr;
    ShadeChange shade;
    obj_shade_take_off_around(&shade, object, object->flags);
    node->object = object;
    node->next = nullptr;
    obj_insert(node);
    obj_note_grid_change(object);
    obj_light_or_bound(object, false, rect);
    obj_shade_put_back(&shade, rect);
    return 0;
}

int obj_disconnect(Object* object, Rect* rect)
{
    ObjectListNode* node;
    ObjectListNode* previous;
    if (obj_find_node(object, &node, &previous) == -1) {
        return -1;
    }
    ShadeChange shade;
    obj_shade_take_off_around(&shade, object, object->flags);
    obj_light_or_bound(object, true, rect);
    obj_note_grid_change(object);
    obj_unlink(object, node, previous);
    mem_free(node);
    // Only after obj_unlink, which picks the list by the tile. The object does not join the
    // floating list: it is detached, and whoever disconnected it must connect, store or destroy
    // it.
    object->tile = -1;
    obj_shade_put_back(&shade, rect);
    return 0;
}

int obj_move_to_tile(Object* object, int tile, int elevation, Rect* rect)
{
    if (object == nullptr || !obj_tile_valid(tile) || !elevation_valid(elevation)) {
        return -1;
    }
    ObjectListNode* node;
    ObjectListNode* previous;
    // Floating objects are found and can be moved onto the grid; detached ones are refused and
    // need obj_connect.
    if (obj_find_node(object, &node, &previous) == -1) {
        return -1;
    }
    // The light comes off at the old place, before tile and elevation change. This also starts
    // rect with the area left behind, to which the later steps join theirs.
    obj_light_or_bound(object, true, rect);
    int old_elevation = object->elevation;
    // The world cursor is put back on its hexagon every frame: only a real move counts as a change.
    bool moved = object->tile != tile || old_elevation != elevation || object->x != 0 || object->y != 0;
    // The shadow leaves the old hexagon and falls on the new one; staying put, it may still change place in
    // the hexagon's list, and the first caster there decides the shade.
    ShadeChange shade;
    bool same_hexagon = object->tile == tile && old_elevation == elevation;
    if (obj_casts_shadow(object, object->flags) && (!same_hexagon || obj_shares_shade(object))) {
        obj_shade_take_off(&shade, object->tile, old_elevation, object);
        obj_shade_take_off(&shade, tile, elevation, object);
    }

    obj_unlink(object, node, previous);
    object->x = 0;
    object->y = 0;
    object->owner = nullptr;
    object->tile = tile;
    object->elevation = elevation;
    obj_insert(node);
    if (moved) {
        obj_note_grid_change(object);
    }
    obj_add_light_joined(object, rect);
    obj_shade_put_back(&shade, rect);

    if (object == obj_dude) {
        for (ObjectListNode* it = objectTable[tile]; it != nullptr; it = it->next) {
            Object* other = it->object;
            // The list is sorted by elevation, so nothing further on can match.
            if (other->elevation > elevation) {
                break;
            }
            if (other->elevation == elevation && fid_type(other->fid) == OBJ_TYPE_MISC && obj_pid_is_exit_grid(other->pid)) {
                MapTransition transition;
                transition.map = other->data.exitGrid.map;
                transition.elevation = other->data.exitGrid.elevation;
                transition.tile = other->data.exitGrid.tile;
                transition.rotation = other->data.exitGrid.rotation;
                // The walk does not stop at the first exit grid: each one on the hexagon makes
                // this call.
                map_leave_map(&transition);
            }
        }

        obj_set_seen(tile);
        obj_update_roof(tile, elevation, rect);

        if (obj_egg != nullptr) {
            Rect egg_rect;
            // The egg needs its own rectangle because the call overwrites the one it gets. By now
            // obj_update_roof has left obj_last_elev equal to the new elevation, so the critter
            // branch at the end is not taken for it.
            if (obj_move_to_tile(obj_egg, tile, elevation, rect != nullptr ? &egg_rect : nullptr) == 0
                && rect != nullptr) {
                rect_min_bound(rect, &egg_rect, rect);
            }
        }

        if (elevation != old_elevation) {
            map_set_elevation(elevation);
            tile_set_center(tile, 3);
            if (combat_running()) {
                // The fight is ended through the quit request, since obj_dude has left the
                // elevation where it was going on.
                game_user_wants_to_quit = QUIT_REQUEST_LEAVE_COMBAT;
            }
        }
    } else if (pid_type(object->pid) == OBJ_TYPE_CRITTER && elevation != obj_last_elev) {
        // Critters moved to an elevation other than the one last stored for the player are taken
        // out of the fight. Only the destination is compared, not where the critter came from.
        combat_delete_critter(object);
    }
    return 0;
}

int obj_move(Object* object, int x, int y, int elevation, Rect* rect)
{
    if (object == nullptr) {
        return -1;
    }
    ObjectListNode* node = nullptr;
    ObjectListNode* previous = nullptr;
    bool unlinked = false;
    // An object on a hexagon gives up its place, light and shade on the grid and becomes a
    // floating one. The -1 is stored after unlinking, which still needs the old tile.
    if (object->tile != -1) {
        if (obj_find_node(object, &node, &previous) == -1) {
            return -1;
        }
        ShadeChange shade;
        obj_shade_take_off_around(&shade, object, object->flags);
        obj_light_or_bound(object, true, rect);
        obj_note_grid_change(object);
        obj_unlink(object, node, previous);
        object->tile = -1;
        object->elevation = elevation;
        unlinked = true;
        obj_shade_put_back(&shade, rect);
    } else if (object->elevation != elevation) {
        // A floating object only changes its elevation, so there is no light or shade to handle.
        if (obj_find_node(object, &node, &previous) == -1) {
            return -1;
        }
        obj_bound(object, rect);
        obj_unlink(object, node, previous);
        object->elevation = elevation;
        unlinked = true;
    } else {
        obj_bound(object, rect);
    }

    CacheEntry* handle;
    Art* art = art_ptr_lock(object->fid, &handle);
    if (art != nullptr) {
        int width;
        int height;
        art_frame_width_length(art, object->frame, object->rotation, &width, &height);
        // The point x, y is the middle of the frame's bottom row. For a frame 40 wide and 60 high
        // at 100, 200 this gives sx 80 and sy 141, and the last row is 141 + 59 = 200. Without art
        // the old position stays.
        object->sx = x - width / 2;
        object->sy = y - height + 1;
        art_ptr_unlock(handle);
    }

    if (unlinked) {
        // The tile is -1 by now, so the node goes to the front of the floating list.
        obj_insert(node);
    }
    if (rect != nullptr) {
        Rect now;
        obj_bound(object, &now);
        rect_min_bound(rect, &now, rect);
    }

    if (object == obj_dude && obj_egg != nullptr) {
        Rect egg_rect;
        if (obj_move(obj_egg, x, y, elevation, rect != nullptr ? &egg_rect : nullptr) == 0 && rect != nullptr) {
            rect_min_bound(rect, &egg_rect, rect);
        }
    }
    return 0;
}

int obj_offset(Object* object, int dx, int dy, Rect* rect)
{
    ObjectListNode* node;
    ObjectListNode* previous;
    if (obj_find_node(object, &node, &previous) == -1) {
        return -1;
    }
    Rect old_rect;
    // For obj_dude the area reported is that of the egg, which shifts by the same amounts; its own
    // call below therefore passes no rectangle.
    if (object == obj_dude && obj_egg != nullptr) {
        obj_bound(obj_egg, &old_rect);
    } else {
        obj_bound(object, &old_rect);
    }
    // A zero offset is no change of the grid, though the object is still taken out and put back.
    if (dx != 0 || dy != 0) {
        obj_note_grid_change(object);
    }
    // Put back into its list, the object goes last among its equals: where another caster shares the
    // hexagon, which of them comes first may change and with it the shade.
    ShadeChange shade;
    if (obj_casts_shadow(object, object->flags) && obj_shares_shade(object)) {
        obj_shade_take_off(&shade, object->tile, object->elevation, object);
    }
    obj_unlink(object, node, previous);
    // Both positions shift together: obj_bound uses x, y for an object on a hexagon and sx, sy for
    // a floating one.
    object->x += dx;
    object->sx += dx;
    object->y += dy;
    object->sy += dy;
    obj_insert(node);
    if (rect != nullptr) {
        // The new area is the old one shifted: with dx 5, columns 10 to 49 become 15 to 54, and
        // rect gets 10 to 54.
        Rect shifted = {old_rect.left + dx, old_rect.top + dy, old_rect.right + dx, old_rect.bottom + dy};
        rect_min_bound(&old_rect, &shifted, rect);
    }
    obj_shade_put_back(&shade, rect);
    if (object == obj_dude && obj_egg != nullptr) {
        obj_offset(obj_egg, dx, dy, nullptr);
    }
    return 0;
}

int obj_toggle_flat(Object* object, Rect* rect)
{
    ObjectListNode* node;
    ObjectListNode* previous;
    if (obj_find_node(object, &node, &previous) == -1) {
        return -1;
    }
    obj_bound(object, rect);
    obj_note_grid_change(object);
    ShadeChange shade;
    // Shade is taken off with the flags as they were before the flip.
    obj_shade_take_off_around(&shade, object, object->flags);
    obj_unlink(object, node, previous);
    // Flipped while the node is out of the list, because obj_insert sorts by this flag; changed in
    // place, it would leave the node on the wrong side of the flat objects.
    object->flags ^= OBJECT_FLAT;
    obj_insert(node);
    if (rect != nullptr) {
        Rect now;
        obj_bound(object, &now);
        rect_min_bound(rect, &now, rect);
    }
    obj_shade_put_back(&shade, rect);
    return 0;
}

int obj_reset_roof()
{
    // Shows the remembered roof again but keeps the square remembered. Without a remembered square
    // or a player on a valid elevation there is nothing to show.
    if (obj_last_roof_x != -1 && obj_last_roof_y != -1 && obj_dude != nullptr && elevation_valid(obj_dude->elevation)) {
        int word = square[obj_dude->elevation][obj_last_roof_y * 100 + obj_last_roof_x];
        if (!roof_is_blank(word)) {
            tile_fill_roof(obj_last_roof_x, obj_last_roof_y, obj_dude->elevation, true);
        }
    }
    return 0;
}

// ---- queries ----

Object* obj_find_first()
{
    find_elev = 0;
    return obj_find_from(nullptr, 0, false);
}

Object* obj_find_next()
{
    if (find_ptr == nullptr) {
        return nullptr;
    }
    return obj_find_from(find_ptr, find_tile, false);
}

Object* obj_find_first_at(int elevation)
{
    // Kept for obj_find_next_at, which must continue this iteration; obj_find_next would accept
    // every elevation.
    find_elev = elevation;
    return obj_find_from(nullptr, 0, true);
}

Object* obj_find_next_at()
{
    if (find_ptr == nullptr) {
        return nullptr;
    }
    return obj_find_from(find_ptr, find_tile, true);
}

int obj_occupied(int tile, int elevation)
{
    if (!obj_tile_valid(tile)) {
        return 0;
    }
    for (ObjectListNode* node = objectTable[tile]; node != nullptr; node = node->next) {
        Object* object = node->object;
        // Hidden and flat objects count as well; only the two objects of the mouse cursor do not.
        if (object->elevation == elevation && object != game_mouse_object() && object != game_mouse_flat_object()) {
            return 1;
        }
    }
    return 0;
}

Object* obj_blocking_at(Object* self, int tile, int elevation)
{
    if (!obj_tile_valid(tile)) {
        return nullptr;
    }
    Object* blocker = obj_blocker_on(self, tile, elevation, false);
    if (blocker != nullptr) {
        return blocker;
    }
    // A multihex object also blocks the hexagons next to its own, so the six neighbours are
    // searched for such objects alone.
    for (int direction = 0; direction < 6; direction++) {
        int neighbour = tile_num_in_direction(tile, direction, 1);
        // Invalid neighbours must be skipped because obj_blocker_on indexes the table unchecked,
        // and a neighbour equal to the tile has already been searched.
        if (!obj_tile_valid(neighbour) || neighbour == tile) {
            continue;
        }
        blocker = obj_blocker_on(self, neighbour, elevation, true);
        if (blocker != nullptr) {
            return blocker;
        }
    }
    return nullptr;
}

Object* obj_sight_blocking_at(Object* self, int tile, int elevation)
{
    if (!obj_tile_valid(tile)) {
        return nullptr;
    }
    for (ObjectListNode* node = objectTable[tile]; node != nullptr; node = node->next) {
        Object* object = node->object;
        if (object->elevation != elevation || object == self) {
            continue;
        }
        // OBJECT_NO_BLOCK is not asked here: an object that can be walked through may still block
        // sight. Neighbouring multihex objects are not considered either.
        if ((object->flags & (OBJECT_LIGHT_THRU | OBJECT_HIDDEN)) != 0) {
            continue;
        }
        int type = fid_type(object->fid);
        if (type == OBJ_TYPE_SCENERY || type == OBJ_TYPE_WALL) {
            return object;
        }
    }
    return nullptr;
}

int obj_scroll_blocking_at(int tile, int elevation)
{
    // The result is 0 when a scroll blocker is there and -1 when not, so it must not be read as a
    // truth value. Tile 0 gives -1 without a search.
    if (tile <= 0 || tile >= OBJ_GRID_TILES) {
        return -1;
    }
    for (ObjectListNode* node = objectTable[tile]; node != nullptr; node = node->next) {
        Object* object = node->object;
        if (object->elevation > elevation) {
            break;
        }
        if (object->elevation == elevation && object->pid == PID_SCROLL_BLOCKER) {
            return 0;
        }
    }
    return -1;
}

int obj_dist(Object* a, Object* b)
{
    // A null object gives 0, the same as touching, so callers who need the difference must check
    // first.
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    int distance = tile_dist(a->tile, b->tile);
    if ((a->flags & OBJECT_MULTIHEX) != 0) {
        distance--;
    }
    if ((b->flags & OBJECT_MULTIHEX) != 0) {
        distance--;
    }
    // Each multihex object takes one off: 5 hexagons between two of them give 3, and neighbours at
    // 1 would give -1, which is raised to 0.
    return std::max(distance, 0);
}

int obj_create_list(int tile, int elevation, int artType, Object*** out)
{
    if (out == nullptr) {
        return -1;
    }
    if (tile != -1 && !obj_tile_valid(tile)) {
        return 0;
    }
    // Here -1 means the whole grid; floating objects are not included.
    int first = tile == -1 ? 0 : tile;
    int last = tile == -1 ? OBJ_GRID_TILES - 1 : tile;
    auto matches = [&](const Object* object) {
        return (object->flags & OBJECT_HIDDEN) == 0 && object->elevation == elevation && fid_type(object->fid) == artType;
    };
    // One walk over the grid, the matches gathered in a buffer kept between calls, then copied out.
    static std::vector<Object*> found;
    // The buffer is static and shared by all calls, so two calls must not run at the same time.
    found.clear();
    for (int t = first; t <= last; t++) {
        for (ObjectListNode* node = objectTable[t]; node != nullptr; node = node->next) {
            if (matches(node->object)) {
                found.push_back(node->object);
            }
        }
    }
    int count = static_cast<int>(found.size());
    // With no match *out is not written, so callers go by the count. For a positive count the list
    // is theirs to give to obj_delete_list.
    if (count == 0) {
        return 0;
    }
    Object** list = static_cast<Object**>(mem_malloc(sizeof(Object*) * count));
    if (list == nullptr) {
        return -1;
    }
    std::copy(found.begin(), found.end(), list);
    *out = list;
    return count;
}

void obj_delete_list(Object** list)
{
    mem_free(list);
}

void obj_bound(Object* object, Rect* rect)
{
    if (object == nullptr || rect == nullptr) {
        return;
    }
    *rect = Rect{0, 0, 0, 0};
    CacheEntry* handle;
    Art* art = art_ptr_lock(object->fid, &handle);
    // Without art the rectangle stays 0, 0, 0, 0, which is still one pixel, as right and bottom
    // are inclusive.
    if (art == nullptr) {
        return;
    }
    int width = 0;
    int height = 0;
    art_frame_width_length(art, object->frame, object->rotation, &width, &height);
    if (object->tile == -1) {
        *rect = Rect{object->sx, object->sy, object->sx + width - 1, object->sy + height - 1};
    } else {
        int tx;
        int ty;
        if (tile_coord(object->tile, &tx, &ty, object->elevation) == 0) {
            int xshift = 0;
            int yshift = 0;
            art_frame_offset(art, object->rotation, &xshift, &yshift);
            // The frame stands with its bottom middle 16 right of and 8 below the tile's
            // coordinates. With those at 100, 100, no offsets and a frame of 40 by 60, left is 96,
            // right 135, bottom 108 and top 49.
            rect->left = tx + xshift + object->x - width / 2 + 16;
            rect->right = rect->left + width - 1;
            rect->bottom = ty + yshift + object->y + 8;
            rect->top = rect->bottom - height + 1;
        }
    }
    art_ptr_unlock(handle);
    // An outline adds one pixel on each side: columns 96 to 135 become 95 to 136.
    if ((object->outline & OUTLINE_TYPE_MASK) != 0) {
        rect->left--;
        rect->top--;
        rect->right++;
        rect->bottom++;
    }
}

Object* obj_top_environment(Object* object)
{
    // Null means the object is not held at all. Otherwise the outermost holder is returned: for an
    // item in a bag carried by a critter, the critter. The chain of owners must not form a loop.
    if (object == nullptr || object->owner == nullptr) {
        return nullptr;
    }
    Object* top = object->owner;
    while (top->owner != nullptr) {
        top = top->owner;
    }
    return top;
}

int obj_action_can_talk_to(Object* object)
{
    if (object == nullptr) {
        return 0;
    }
    // critter_is_active is reached only for critters, as the type is tested before it.
    return proto_action_can_talk_to(object->pid) && pid_type(object->pid) == OBJ_TYPE_CRITTER && critter_is_active(object)
        ? 1
        : 0;
}

// This is the live list and not a copy: moving or destroying objects during a walk changes it. An
// invalid tile gives null, the same as an empty hexagon.
ObjectListNode* obj_list_at(int tile)
{
    return obj_tile_valid(tile) ? objectTable[tile] : nullptr;
}

ObjectListNode* obj_floating_list()
{
    return floatingObjects;
}

} // namespace drovane
