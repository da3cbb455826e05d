// Object records on disk: the map's object block, the player's record, the read fix-ups, the violence
// filter, the art preload of a read map, display names and the seen hexagons.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/world/art.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/shell/gconfig.h"
#include "game/screens/inventry.h"
#include "game/rules/item.h"
#include "game/world/light.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_local.h"
#include "game/world/proto.h"
#include "game/scripts/scripts.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

namespace {

// Inventories nest no deeper than this in a file; deeper ones are refused rather than recursed into.
constexpr int OBJ_MAX_INVENTORY_DEPTH = 16;
// Slot arrays a file may ask for; far above any real container.
constexpr int OBJ_MAX_INVENTORY_CAPACITY = 65536;
// The smallest object tree on disk: 18 record words and 4 update words.
constexpr long OBJ_MIN_TREE_BYTES = 22 * 4;

// FIDs in the order obj_load_block read them, taken before the violence filter changes them. The
// list lasts until obj_preload_art_cache uses it up or the next load replaces it. The index counts
// the used entries, the room the allocated ones.
int* preload_list = nullptr;
int preload_list_index = 0;
int preload_list_room = 0;
// -1 means no level is held and violence_level_now asks the configuration. obj_load holds one for
// the length of a read, so that the records need no lookup each.
int fix_violence_level = -1;
unsigned char obj_seen_check[OBJ_SEEN_BYTES];

// The length of the file being read, taken once per read: asking the host for it per record costs a
// system call or two each time.
DB_FILE* length_of_stream = nullptr;
long length_of_file = 0;

// Reports 0 on any failure to measure, which makes obj_load_block refuse every non-zero count. The
// length is remembered by handle address, so a read must begin with bytes_left_reset.
long bytes_left(DB_FILE* stream)
{
    if (stream != length_of_stream) {
        length_of_stream = stream;
        length_of_file = db_filelength(stream);
    }
    long position = db_ftell(stream);
    if (length_of_file < 0 || position < 0 || position > length_of_file) {
        return 0;
    }
    return length_of_file - position;
}

// Art found valid during the current read: inventories repeat a few item FIDs many times, and each
// test asks the file system.
constexpr int KNOWN_FIDS = 64;
int known_fids[KNOWN_FIDS];
int known_fid_count = 0;
int known_fid_next = 0;

bool fid_valid_cached(int fid)
{
    for (int i = 0; i < known_fid_count; i++) {
        if (known_fids[i] == fid) {
            return true;
        }
    }
    if (!art_fid_valid(fid)) {
        return false;
    }
    // The table is a ring: after 64 entries the count stays at 64 and the next position wraps from
    // 63 to 0, overwriting the oldest.
    known_fids[known_fid_next] = fid;
    known_fid_next = (known_fid_next + 1) % KNOWN_FIDS;
    known_fid_count = std::min(known_fid_count + 1, KNOWN_FIDS);
    return true;
}

// Forgets what the last read learnt: another file may have the same handle address, and art may have
// changed in between.
void bytes_left_reset()
{
    length_of_stream = nullptr;
    known_fid_count = 0;
    known_fid_next = 0;
}

int read_words(DB_FILE* stream, int* const* words, int count)
{
    for (int i = 0; i < count; i++) {
        if (db_freadInt(stream, words[i]) == -1) {
            return -1;
        }
    }
    return 0;
}

// Which of the type words an item or scenery object carries, from its prototype.
enum class UpdateWords { None, Critter, Weapon, Quantity, SceneryOne, SceneryTwo, ExitGrid, Missing };

// Reader and writer both choose their trailing words through this function, so a changed mapping
// changes the file format in both directions. Missing is kept apart from None because without the
// prototype the number of words that follow is unknown.
UpdateWords update_words_of(const Object* object)
{
    switch (pid_type(object->pid)) {
    case OBJ_TYPE_CRITTER:
        return UpdateWords::Critter;
    case OBJ_TYPE_ITEM: {
        Proto* proto;
        if (proto_ptr(object->pid, &proto) == -1 || proto == nullptr) {
            return UpdateWords::Missing;
        }
        switch (proto->item.data.type) {
        case ITEM_TYPE_WEAPON:
            return UpdateWords::Weapon;
        case ITEM_TYPE_AMMO:
        case ITEM_TYPE_MISC:
        case ITEM_TYPE_KEY:
            return UpdateWords::Quantity;
        default:
            return UpdateWords::None;
        }
    }
    case OBJ_TYPE_SCENERY: {
        Proto* proto;
        if (proto_ptr(object->pid, &proto) == -1 || proto == nullptr) {
            return UpdateWords::Missing;
        }
        switch (proto->scenery.data.type) {
        case 0:
        case 3:
        case 4:
            return UpdateWords::SceneryOne;
        case 1:
        case 2:
            return UpdateWords::SceneryTwo;
        default:
            return UpdateWords::None;
        }
    }
    case OBJ_TYPE_MISC:
        return obj_pid_is_exit_grid(object->pid) ? UpdateWords::ExitGrid : UpdateWords::None;
    default:
        return UpdateWords::None;
    }
}

// Frees a tree that failed to read: no script runs, and a script linked to it forgets it.
void obj_free_unread(Object* object)
{
    if (object == nullptr) {
        return;
    }
    for (int i = 0; i < object->inventory.length; i++) {
        obj_free_unread(object->inventory.items[i].item);
    }
    mem_free(object->inventory.items);
    Script* script;
    if (object->sid != -1 && scr_ptr(object->sid, &script) == 0 && script != nullptr && script->owner == object) {
        script->owner = nullptr;
    }
    mem_free(object);
}

// A fresh object with the creation defaults, or null.
Object* obj_alloc_default()
{
    Object* object = static_cast<Object*>(mem_malloc(sizeof(Object)));
    if (object != nullptr) {
        obj_set_defaults(object);
        object->inventory = Inventory{0, 0, nullptr};
    }
    return object;
}

int violence_level_now()
{
    if (fix_violence_level != -1) {
        return fix_violence_level;
    }
    int level = 3;
    config_get_value(&game_config, "preferences", "violence_level", &level);
    return level;
}

// The who-hit-it word as written: the attacker's combat identifier; without an attacker the number read
// with the record and not yet resolved (-1 for none), so a map saved again keeps it.
int who_hit_as_cid(const Object* critter)
{
    const CombatData& combat = critter->data.critter.combat;
    return combat.whoHitMe == nullptr ? combat.whoHitMeCid : combat.whoHitMe->cid;
}

// Reads one object and everything it holds through obj_load_slots, which calls back here one level
// deeper. Returns 0 with the tree in *out, -1 when reading cannot go on, and -2 when the object's
// art is invalid but its slots were read through, so that the stream stands at the next record.
// With an elevation of -1 the object takes the one in its record; otherwise it gets the one passed
// in.
int obj_load_tree(DB_FILE* stream, Object** out, int elevation, Object* owner, int depth);

// Reads the `length` slots of an inventory whose record is already read; the length counts only the slots
// filled, so a failure leaves a consistent (shorter) inventory behind.
int obj_load_slots(DB_FILE* stream, Object* object, int elevation, int depth, bool drop_invalid_art, bool bare_items)
{
    Inventory* inventory = &object->inventory;
    int length = inventory->length;
    inventory->length = 0;
    if (length <= 0) {
        inventory->capacity = 0;
        inventory->items = nullptr;
        return 0;
    }
    // The capacity is capped where the record is read, so the slot array stays small; a length the file
    // cannot hold just runs into its end.
    if (depth >= OBJ_MAX_INVENTORY_DEPTH) {
        inventory->capacity = 0;
        inventory->items = nullptr;
        return -1;
    }
    // obj_read_obj has already checked that the capacity is at least the stored length, so the
    // appends below stay inside the array.
    inventory->items = static_cast<InventoryItem*>(mem_malloc(sizeof(InventoryItem) * inventory->capacity));
    if (inventory->items == nullptr) {
        inventory->capacity = 0;
        return -1;
    }
    for (int i = 0; i < length; i++) {
        InventoryItem slot{nullptr, 0};
        if (db_freadInt(stream, &slot.quantity) == -1) {
            debug_printf("Error loading inventory\n");
            return -1;
        }
        if (bare_items) {
            slot.item = obj_alloc_default();
            if (slot.item == nullptr) {
                return -1;
            }
            if (obj_read_obj(slot.item, stream) == -1) {
                debug_printf("Error loading inventory\n");
                obj_free_unread(slot.item);
                return -1;
            }
            // A bare record keeps no inventory of its own; its slots were never read.
            slot.item->inventory = Inventory{0, 0, nullptr};
        } else {
            int rc = obj_load_tree(stream, &slot.item, elevation, object, depth + 1);
            // obj_load_block lets an item with invalid art drop out of a map object's inventory.
            // With three slots and a bad second one, the first and third end up at 0 and 1 and the
            // length is 2. Nested inventories do not pass this flag, so a bad item deeper down
            // fails the load.
            if (rc == -2 && drop_invalid_art) {
                continue;
            }
            if (rc != 0) {
                return -1;
            }
        }
        inventory->items[inventory->length++] = slot;
    }
    return 0;
}

int obj_load_tree(DB_FILE* stream, Object** out, int elevation, Object* owner, int depth)
{
    Object* object = obj_alloc_default();
    if (object == nullptr) {
        *out = nullptr;
        return -1;
    }
    if (obj_read_obj(object, stream) == -1) {
        obj_free_unread(object);
        *out = nullptr;
        return -1;
    }
    // Linked before the art test and the slots, which may still fail; obj_free_unread then takes
    // the link back.
    if (object->sid != -1) {
        Script* script;
        if (scr_ptr(object->sid, &script) == -1 || script == nullptr) {
            object->sid = -1;
        } else {
            script->owner = object;
        }
    }
    // The filter runs before the art test, so the FID tested is the one the object will keep.
    obj_fix_violence_settings(&object->fid);
    if (!fid_valid_cached(object->fid)) {
        debug_printf("\nError: invalid object art fid: %u\n", static_cast<unsigned>(object->fid));
        // Its slots are still read, so that reading goes on at the next record.
        int slots = obj_load_slots(stream, object, elevation == -1 ? 0 : elevation, depth, false, false);
        obj_free_unread(object);
        // Slots that fail midway leave the stream at an unknown place, so skipping just this
        // object is no longer possible.
        return slots == 0 ? -2 : -1;
    }
    if (elevation == -1) {
        if (object->elevation < 0 || object->elevation >= OBJ_ELEVATIONS) {
            // The record gave a length but the slots were not read, so items is still null. The
            // length is cleared before the free walks it.
            object->inventory.length = 0;
            obj_free_unread(object);
            *out = nullptr;
            return -1;
        }
        elevation = object->elevation;
    } else {
        object->elevation = elevation;
    }
    object->owner = owner;
    if (obj_load_slots(stream, object, elevation, depth, false, false) == -1) {
        obj_free_unread(object);
        *out = nullptr;
        return -1;
    }
    *out = object;
    return 0;
}

// Writes an object, then for each slot its quantity followed by the item's own tree, the order in
// which obj_load_slots reads them. A temporary object at the top writes nothing and still returns
// success.
int obj_save_tree(DB_FILE* stream, Object* object, int depth)
{
    if ((object->flags & OBJECT_TEMPORARY) != 0) {
        return 0;
    }
    // Stops at the reader's depth limit, so that no tree is saved which would be refused for its
    // nesting on loading.
    if (depth >= OBJ_MAX_INVENTORY_DEPTH) {
        return -1;
    }
    if (obj_write_obj(object, stream) == -1) {
        return -1;
    }
    Inventory* inventory = &object->inventory;
    for (int i = 0; i < inventory->length; i++) {
        InventoryItem* slot = &inventory->items[i];
        if (db_fwriteInt(stream, slot->quantity) == -1) {
            return -1;
        }
        // Maps never hold temporary objects in inventories: such a slot fails the write.
        if (slot->item == nullptr || (slot->item->flags & OBJECT_TEMPORARY) != 0) {
            return -1;
        }
        if (obj_save_tree(stream, slot->item, depth + 1) == -1) {
            return -1;
        }
    }
    return 0;
}

// Animation codes of critter death art that the violence level replaces.
bool violent_animation(int level, int anim)
{
    // At levels 0 to 2 the replaced range shrinks as the level rises: animation 60 is replaced at
    // 0 and 1 but kept at 2.
    switch (level) {
    case 0:
        return anim >= 51 && anim <= 63;
    case 1:
        return anim >= 51 && anim <= 61;
    case 2:
        return anim >= 51 && anim <= 56;
    default:
        return anim == 66;
    }
}

// Preload order of art types: critters, items, misc, scenery, tiles, walls.
constexpr int cd_order[6] = {1, 0, 3, 5, 4, 2};

int preload_rank(int fid)
{
    int type = fid_type(fid);
    return type < 6 ? cd_order[type] : 6;
}

void preload_fid(int fid)
{
    // Locking brings the art into the cache, and it is unlocked at once because nothing draws it
    // yet. Art that cannot be locked is passed over.
    CacheEntry* handle;
    if (art_ptr_lock(fid, &handle) != nullptr) {
        art_ptr_unlock(handle);
    }
}

} // namespace

// ---- one record ----

int proto_read_protoUpdateData(Object* object, DB_FILE* stream)
{
    if (object == nullptr) {
        return -1;
    }
    Inventory* inventory = &object->inventory;
    int ignored;
    // The third word is read and dropped; the writer stores 0 there to hold the place.
    if (db_freadInt(stream, &inventory->length) == -1 || db_freadInt(stream, &inventory->capacity) == -1
        || db_freadInt(stream, &ignored) == -1 || db_freadInt(stream, &object->data.flags) == -1) {
        return -1;
    }
    inventory->items = nullptr;
    switch (update_words_of(object)) {
    case UpdateWords::Critter: {
        auto& critter = object->data.critter;
        int who = -1;
        // The order of this list is the order on disk and must match the ten words of the writer.
        int* words[] = {&critter.combat.damageLastTurn, &critter.combat.maneuver, &critter.combat.ap,
            &critter.combat.results, &critter.combat.aiPacket, &critter.combat.team, &who, &critter.hp,
            &critter.radiation, &critter.poison};
        if (read_words(stream, words, 10) == -1) {
            return -1;
        }
        critter.combat.whoHitMe = nullptr;
        // The file names the attacker by number, since that critter may not be loaded yet.
        // obj_load_dude resolves the number for the player.
        critter.combat.whoHitMeCid = who;
        return 0;
    }
    case UpdateWords::Weapon: {
        int* words[] = {&object->data.weapon.ammoQuantity, &object->data.weapon.ammoTypePid};
        return read_words(stream, words, 2);
    }
    case UpdateWords::Quantity: {
        int* words[] = {&object->data.ammo.quantity};
        return read_words(stream, words, 1);
    }
    case UpdateWords::SceneryOne: {
        int* words[] = {&object->data.scenery.data[0]};
        return read_words(stream, words, 1);
    }
    case UpdateWords::SceneryTwo: {
        int* words[] = {&object->data.scenery.data[0], &object->data.scenery.data[1]};
        return read_words(stream, words, 2);
    }
    case UpdateWords::ExitGrid: {
        auto& grid = object->data.exitGrid;
        int* words[] = {&grid.map, &grid.tile, &grid.elevation, &grid.rotation};
        return read_words(stream, words, 4);
    }
    case UpdateWords::Missing:
        return -1;
    case UpdateWords::None:
        return 0;
    }
    return 0;
}

int proto_write_protoUpdateData(Object* object, DB_FILE* stream)
{
    if (object == nullptr) {
        return -1;
    }
    int head[] = {object->inventory.length, object->inventory.capacity, 0, object->data.flags};
    if (db_fwriteIntCount(stream, head, 4) == -1) {
        return -1;
    }
    switch (update_words_of(object)) {
    case UpdateWords::Critter: {
        const auto& critter = object->data.critter;
        int words[] = {critter.combat.damageLastTurn, critter.combat.maneuver, critter.combat.ap, critter.combat.results,
            critter.combat.aiPacket, critter.combat.team, who_hit_as_cid(object), critter.hp,
            critter.radiation, critter.poison};
        return db_fwriteIntCount(stream, words, 10);
    }
    case UpdateWords::Weapon: {
        int words[] = {object->data.weapon.ammoQuantity, object->data.weapon.ammoTypePid};
        return db_fwriteIntCount(stream, words, 2);
    }
    case UpdateWords::Quantity:
        return db_fwriteIntCount(stream, &object->data.ammo.quantity, 1);
    case UpdateWords::SceneryOne:
        return db_fwriteIntCount(stream, object->data.scenery.data, 1);
    case UpdateWords::SceneryTwo:
        return db_fwriteIntCount(stream, object->data.scenery.data, 2);
    case UpdateWords::ExitGrid: {
        const auto& grid = object->data.exitGrid;
        int words[] = {grid.map, grid.tile, grid.elevation, grid.rotation};
        return db_fwriteIntCount(stream, words, 4);
    }
    case UpdateWords::Missing:
        return -1;
    case UpdateWords::None:
        return 0;
    }
    return 0;
}

// Reads the 18 record words, then the update words, checks the fields that size or index
// something, and last applies the fix-ups for unset fields and fresh maps. It neither links
// scripts nor reads slots; the callers do that.
int obj_read_obj(Object* object, DB_FILE* stream)
{
    if (object == nullptr || stream == nullptr) {
        return -1;
    }
    int outline;
    int flags;
    int* words[] = {&object->id, &object->tile, &object->x, &object->y, &object->sx, &object->sy, &object->frame,
        &object->rotation, &object->fid, &flags, &object->elevation, &object->pid, &object->cid,
        &object->lightDistance, &object->lightIntensity, &outline, &object->sid, &object->scriptIndex};
    if (read_words(stream, words, 18) == -1) {
        return -1;
    }
    object->flags = static_cast<unsigned int>(flags);
    // The stored outline is read to keep the position in the file but dropped, so a loaded object
    // starts without one.
    object->outline = 0;
    object->owner = nullptr;
    if (proto_read_protoUpdateData(object, stream) == -1) {
        object->inventory = Inventory{0, 0, nullptr};
        return -1;
    }

    // Records from maps and saves are untrusted: these fields index tables and size allocations. A
    // rotation above 5 is kept as stored: the rotation setters and the frame lookups refuse it.
    Inventory* inventory = &object->inventory;
    bool bad_place = object->tile < -1 || object->tile >= OBJ_GRID_TILES;
    bool bad_rotation = object->rotation < 0;
    // Prototype types without a cache row are refused; -1 is the object without a prototype.
    constexpr int proto_rows = static_cast<int>(sizeof(protolists) / sizeof(protolists[0]));
    bool bad_pid = object->pid != -1 && pid_type(object->pid) >= proto_rows;
    // A capacity below the length, say 2 for 3 slots, would let the slot loop write past the
    // array.
    bool bad_inventory = inventory->length > 0
        && (inventory->capacity < inventory->length || inventory->capacity > OBJ_MAX_INVENTORY_CAPACITY);
    if (inventory->length <= 0) {
        inventory->length = 0;
        inventory->capacity = 0;
    }
    // Callers free a refused object with obj_free_unread, which walks the slots by length; zero
    // keeps it off the null array.
    if (bad_place || bad_rotation || bad_pid || bad_inventory) {
        inventory->length = 0;
        inventory->capacity = 0;
        return -1;
    }

    // The unset marker would otherwise be taken for real flags, so it becomes 0. Critters keep
    // what was stored.
    if (pid_type(object->pid) != OBJ_TYPE_CRITTER && object->data.flags == WORD_UNSET) {
        debug_printf("\nNote: Reading pud: updated_flags was un-Set!");
        object->data.flags = 0;
    }

    // Exit grids without a positive map number move to art 16 places further on: index 20 becomes
    // 36. That is above 32, so reading it again leaves it there.
    if (obj_pid_is_exit_grid(object->pid) && object->data.exitGrid.map <= 0 && fid_index(object->fid) <= 32) {
        object->fid = art_id(OBJ_TYPE_MISC, fid_index(object->fid) + 16, fid_anim_code(object->fid), 0, 0);
    }

    // On a map that is not a saved copy, weapon rounds and misc charges come from the prototype
    // rather than the record. On a saved copy the stored counts stand.
    if (pid_type(object->pid) == OBJ_TYPE_ITEM && (map_data.flags & MAP_SAVED_COPY) == 0) {
        Proto* proto;
        if (proto_ptr(object->pid, &proto) == -1 || proto == nullptr) {
            debug_printf("\nError: obj_load: proto_ptr failed on pid");
            obj_end_program(1);
            return -1;
        }
        if (proto->item.data.type == ITEM_TYPE_WEAPON) {
            WeaponProtoData& weapon = proto->item.data.weapon;
            if (object->data.weapon.ammoTypePid == WORD_UNSET || object->data.weapon.ammoTypePid == -1) {
                object->data.weapon.ammoTypePid = weapon.ammoTypePid;
            }
            // Fills the weapon: 3 stored rounds with a capacity of 12 become 12.
            if (object->data.weapon.ammoQuantity != weapon.ammoCapacity) {
                object->data.weapon.ammoQuantity = weapon.ammoCapacity;
            }
        } else if (proto->item.data.type == ITEM_TYPE_MISC) {
            int maximum = proto->item.data.misc.charges;
            if (object->data.misc.quantity == WORD_UNSET) {
                object->data.misc.quantity = maximum;
                // The prototype's own charge count may be unset too; the item then gets 0 rather
                // than the marker.
                if (maximum == WORD_UNSET) {
                    debug_printf("\nError: Misc Item Prototype %s: charges incorrect!", proto_name(object->pid));
                    object->data.misc.quantity = 0;
                }
            } else if (object->data.misc.quantity != maximum) {
                object->data.misc.quantity = maximum;
            }
        }
    }
    return 0;
}

// The words go out in the order obj_read_obj lists them, so a field added to one list must be
// added to the other at the same place.
int obj_write_obj(Object* object, DB_FILE* stream)
{
    if (object == nullptr || stream == nullptr) {
        return -1;
    }
    int words[] = {object->id, object->tile, object->x, object->y, object->sx, object->sy, object->frame,
        object->rotation, object->fid, static_cast<int>(object->flags), object->elevation, object->pid, object->cid,
        object->lightDistance, object->lightIntensity, static_cast<int>(object->outline), object->sid,
        object->scriptIndex};
    if (db_fwriteIntCount(stream, words, 18) == -1) {
        return -1;
    }
    return proto_write_protoUpdateData(object, stream);
}

// ---- trees and blocks ----

int obj_save_obj(DB_FILE* stream, Object* object)
{
    if (stream == nullptr || object == nullptr) {
        return -1;
    }
    return obj_save_tree(stream, object, 0);
}

// Pass -1 as elevation for a top object that keeps its recorded one. The result may be -2 as well
// as -1, so callers should test for anything but 0.
int obj_load_obj(DB_FILE* stream, Object** out, int elevation, Object* owner)
{
    if (stream == nullptr || out == nullptr) {
        return -1;
    }
    bytes_left_reset();
    return obj_load_tree(stream, out, elevation, owner, 0);
}

int obj_save(DB_FILE* stream)
{
    if (stream == nullptr) {
        return -1;
    }
    // Turns the seen bitmap into object flags first, since the flags are part of each record
    // written below.
    obj_process_seen();
    long total_at = db_ftell(stream);
    if (total_at < 0 || db_fwriteInt(stream, 0) == -1) {
        return -1;
    }
    int total = 0;
    for (int elevation = 0; elevation < OBJ_ELEVATIONS; elevation++) {
        long count_at = db_ftell(stream);
        if (count_at < 0 || db_fwriteInt(stream, 0) == -1) {
            return -1;
        }
        int count = 0;
        for (int tile = 0; tile < OBJ_GRID_TILES; tile++) {
            for (ObjectListNode* node = objectTable[tile]; node != nullptr; node = node->next) {
                Object* object = node->object;
                // Temporary objects are skipped here and not left to obj_save_tree, whose success
                // without output would still raise the count.
                if (object->elevation != elevation || (object->flags & OBJECT_TEMPORARY) != 0) {
                    continue;
                }
                if (obj_save_obj(stream, object) == -1) {
                    return -1;
                }
                count++;
            }
        }
        long end = db_ftell(stream);
        // Goes back to fill in the count that was written as 0, then returns to the end so that
        // the next elevation appends. Counts of 5 and 2 add 7 to the total.
        if (end < 0 || db_fseek(stream, count_at, SEEK_SET) != 0 || db_fwriteInt(stream, count) == -1
            || db_fseek(stream, end, SEEK_SET) != 0) {
            return -1;
        }
        total += count;
    }
    long end = db_ftell(stream);
    if (end < 0 || db_fseek(stream, total_at, SEEK_SET) != 0 || db_fwriteInt(stream, total) == -1
        || db_fseek(stream, end, SEEK_SET) != 0) {
        return -1;
    }
    return 0;
}

namespace {

// Reads the layout obj_save writes: a total, then for each elevation a count and that many trees.
// A failure partway leaves the objects inserted so far in the world.
int obj_load_block(DB_FILE* stream)
{
    bool fix_map_inventory = false;
    configGetBool(&game_config, "mapper", "fix_map_inventory", &fix_map_inventory);

    int total;
    if (db_freadInt(stream, &total) == -1) {
        return -1;
    }
    mem_free(preload_list);
    preload_list = nullptr;
    preload_list_index = 0;
    preload_list_room = 0;
    // Each tree takes at least 88 bytes, so a total of 100 needs 8800 bytes left in the file.
    // Testing this before the allocation keeps a wild number from asking for a huge list, and the
    // wider type keeps the product from overflowing.
    if (total < 0 || static_cast<long long>(total) * OBJ_MIN_TREE_BYTES > bytes_left(stream)) {
        return -1;
    }
    if (total != 0) {
        preload_list = static_cast<int*>(mem_malloc(sizeof(int) * total));
        if (preload_list == nullptr) {
            return -1;
        }
        preload_list_room = total;
    }

    for (int elevation = 0; elevation < OBJ_ELEVATIONS; elevation++) {
        int count;
        if (db_freadInt(stream, &count) == -1) {
            return -1;
        }
        if (count < 0 || static_cast<long long>(count) * OBJ_MIN_TREE_BYTES > bytes_left(stream)) {
            return -1;
        }
        for (int k = 0; k < count; k++) {
            ObjectListNode* node = static_cast<ObjectListNode*>(mem_malloc(sizeof(ObjectListNode)));
            Object* object = obj_alloc_default();
            if (node == nullptr || object == nullptr) {
                mem_free(node);
                mem_free(object);
                return -1;
            }
            if (obj_read_obj(object, stream) == -1) {
                mem_free(node);
                obj_free_unread(object);
                return -1;
            }
            // The total and the counts per elevation are separate words and may disagree. Objects
            // beyond the room load normally without being listed.
            if (preload_list_index < preload_list_room) {
                preload_list[preload_list_index++] = object->fid;
            }
            object->outline = 0;
            // A missing script costs the object its script id, not the load. When the script
            // exists, the object's index is refreshed from it.
            if (object->sid != -1) {
                Script* script;
                if (scr_ptr(object->sid, &script) == -1 || script == nullptr) {
                    object->sid = -1;
                    debug_printf("\nError connecting object to script!");
                } else {
                    script->owner = object;
                    object->scriptIndex = script->index;
                }
            }
            obj_fix_violence_settings(&object->fid);
            object->elevation = elevation;
            node->object = object;
            node->next = nullptr;
            // From here the world's lists hold the object, which is why a slot failure below
            // returns without freeing it. The elevation already set is the block's, not the
            // record's.
            obj_insert(node);
            if (pid_type(object->pid) == OBJ_TYPE_CRITTER) {
                // A critter read from a map must not resist the emptying of the world, so the flag
                // is dropped.
                object->flags &= ~OBJECT_NO_REMOVE;
            }
            if (obj_load_slots(stream, object, elevation, 0, true, fix_map_inventory) == -1) {
                return -1;
            }
        }
    }
    obj_rebuild_all_light();
    return 0;
}

} // namespace

int obj_load(DB_FILE* stream)
{
    if (stream == nullptr) {
        return -1;
    }
    bytes_left_reset();
    fix_violence_level = 3;
    config_get_value(&game_config, "preferences", "violence_level", &fix_violence_level);
    int rc = obj_load_block(stream);
    // Reached on both outcomes, because a failed block also comes back through rc. A level left
    // behind would hide later changes to the setting.
    fix_violence_level = -1;
    return rc;
}

// ---- the player's record ----

int obj_save_dude(DB_FILE* stream)
{
    if (stream == nullptr || obj_dude == nullptr) {
        return -1;
    }
    int sid = obj_dude->sid;
    // obj_save_tree writes nothing for a temporary object, so the flag comes off for the write. It
    // and the script id are put back whether or not the write worked.
    obj_dude->flags &= ~OBJECT_TEMPORARY;
    // The record is stored without a script id, since obj_load_dude attaches the player's script
    // anew.
    obj_dude->sid = -1;
    int rc = obj_save_obj(stream, obj_dude);
    obj_dude->sid = sid;
    obj_dude->flags |= OBJECT_TEMPORARY;
    // The caller closes the file on any failure; closing here too would close it twice.
    if (db_fwriteInt(stream, tile_center_tile) == -1) {
        return -1;
    }
    return rc;
}

// Reads the record into a scratch object and copies it over obj_dude, so that pointers to the
// player stay valid and a record that fails to load is not copied at all. The centre tile follows
// the record in the file, as obj_save_dude wrote it, and is read even after such a failure.
int obj_load_dude(DB_FILE* stream)
{
    if (stream == nullptr || obj_dude == nullptr) {
        return -1;
    }
    int id = obj_dude->id;
    int tile = obj_dude->tile;
    int elevation = obj_dude->elevation;
    scr_clear_dude_script();

    Object* scratch = nullptr;
    int rc = obj_load_obj(stream, &scratch, -1, nullptr);
    if (rc == 0) {
        // The light on the grid was spread with the old values: take it off before they change.
        obj_adjust_light(obj_dude, true, nullptr);
        // The record brings the whole inventory; items the player still held would be lost otherwise.
        obj_inven_free(&obj_dude->inventory);
        Script* script;
        // The read made the scratch object the script's owner; the script must follow the data
        // before the scratch is destroyed.
        if (scratch->sid != -1 && scr_ptr(scratch->sid, &script) == 0 && script != nullptr && script->owner == scratch) {
            script->owner = obj_dude;
        }
        *obj_dude = *scratch;
        // A record cannot make the player removable: emptying the world would free the object that
        // obj_dude still points at.
        obj_dude->flags |= OBJECT_TEMPORARY | OBJECT_NO_REMOVE;
        obj_dude->id = id;
        scr_clear_dude_script();
        scr_set_dude_script();

        int read_tile = obj_dude->tile;
        int read_elevation = obj_dude->elevation;
        int read_rotation = obj_dude->rotation;
        // The copy changed the tile and elevation fields but not the player's place in the tile
        // lists. The old place is put back so that obj_move_to_tile starts from where the player
        // is really linked and carries it to the recorded tile.
        obj_dude->tile = tile;
        obj_dude->elevation = elevation;
        scr_set_dude_script();
        obj_adjust_light(obj_dude, false, nullptr);

        obj_move_to_tile(obj_dude, read_tile, read_elevation, nullptr);
        if (read_rotation <= 5) {
            obj_set_rotation(obj_dude, read_rotation, nullptr);
        }

        // obj_load_slots made the scratch object the owner of these items.
        for (int i = 0; i < obj_dude->inventory.length; i++) {
            if (obj_dude->inventory.items[i].item != nullptr) {
                obj_dude->inventory.items[i].item->owner = obj_dude;
            }
        }

        CombatData& combat = obj_dude->data.critter.combat;
        // The attacker was saved as a combat identifier and is looked up among the critters of
        // map_elevation. An index of count or more from find_cid means not found, and the player
        // then has no attacker.
        int cid = combat.whoHitMeCid;
        combat.whoHitMeCid = -1;
        if (cid == -1) {
            combat.whoHitMe = nullptr;
        } else {
            Object** critters = nullptr;
            int count = obj_create_list(-1, map_elevation, OBJ_TYPE_CRITTER, &critters);
            combat.whoHitMe = nullptr;
            if (count > 0) {
                int index = find_cid(0, cid, critters, count);
                if (index < count) {
                    combat.whoHitMe = critters[index];
                }
                obj_delete_list(critters);
            }
        }

        // The structure copy left both objects pointing at one slot array, so the scratch lets go
        // of it; erasing it could otherwise take the player's items along.
        scratch->inventory = Inventory{0, 0, nullptr};
        scratch->flags &= ~OBJECT_NO_REMOVE;
        // Its script, if any, now belongs to the player.
        scratch->sid = -1;
        if (obj_erase_object(scratch, nullptr) == -1) {
            debug_printf("\nError: obj_load_dude: Can't destroy temp object!\n");
        }
    } else {
        rc = -1;
    }

    inven_reset_dude();
    int center;
    // The caller closes the file on any failure; closing here too would close it twice.
    if (db_freadInt(stream, &center) == -1) {
        return -1;
    }
    tile_set_center(center, 3);
    return rc;
}

// ---- violence filter and preload ----

void obj_fix_violence_settings(int* fid)
{
    if (fid == nullptr || fid_type(*fid) != OBJ_TYPE_CRITTER) {
        return;
    }
    int anim = fid_anim_code(*fid);
    if (!violent_animation(violence_level_now(), anim)) {
        return;
    }
    // Animation 62 falls in a replaced range at level 0 alone and becomes 48; the others become
    // 49. Index, weapon and direction are kept.
    int replacement = anim == 62 ? 48 : 49;
    *fid = art_id(OBJ_TYPE_CRITTER, fid_index(*fid), replacement, fid_weapon_code(*fid), fid_direction(*fid));
}

// Loads the art for the last map read: first what ranks before walls, then the tiles of the
// squares, then walls and the rest. It uses up the list, so a second call without a new load does
// nothing.
void obj_preload_art_cache(int flags)
{
    if (preload_list == nullptr) {
        return;
    }
    static unsigned char marks[4096];
    std::fill(marks, marks + 4096, 0);
    for (int elevation = 0; elevation < OBJ_ELEVATIONS; elevation++) {
        // A set bit excludes an elevation: 2 for elevation 0, 4 for elevation 1.
        if ((flags & (2 << elevation)) != 0) {
            continue;
        }
        const int* squares = square[elevation];
        for (int i = 0; i < MAP_SQUARES; i++) {
            // Each square packs two tile indices, one in each half: 0x00050003 marks 3 and 5. A
            // tile used on many squares is still loaded once.
            marks[squares[i] & 0xFFF] = 1;
            marks[(squares[i] >> 16) & 0xFFF] = 1;
        }
    }

    std::sort(preload_list, preload_list + preload_list_index, [](int a, int b) {
        int ra = preload_rank(a);
        int rb = preload_rank(b);
        if (ra != rb) {
            return ra < rb;
        }
        if (fid_index(a) != fid_index(b)) {
            return fid_index(a) < fid_index(b);
        }
        if (fid_weapon_code(a) != fid_weapon_code(b)) {
            return fid_weapon_code(a) < fid_weapon_code(b);
        }
        return fid_anim_code(a) < fid_anim_code(b);
    });

    int wall_rank = cd_order[OBJ_TYPE_WALL];
    int i = 0;
    for (; i < preload_list_index && preload_rank(preload_list[i]) < wall_rank; i++) {
        if (i == 0 || preload_list[i] != preload_list[i - 1]) {
            preload_fid(preload_list[i]);
        }
    }
    for (int index = 0; index < 4096; index++) {
        if (marks[index] != 0) {
            preload_fid(art_id(OBJ_TYPE_TILE, index, 0, 0, 0));
        }
    }
    for (int first = i; i < preload_list_index; i++) {
        if (i == first || preload_list[i] != preload_list[i - 1]) {
            preload_fid(preload_list[i]);
        }
    }
    mem_free(preload_list);
    preload_list = nullptr;
    preload_list_index = 0;
    preload_list_room = 0;
}

// ---- names and seen hexagons ----

char* object_name(Object* object)
{
    // The art type picks the source of the name, while the prototype id serves what is neither
    // item nor critter. A null object is passed on as prototype -1.
    if (object == nullptr) {
        return proto_name(-1);
    }
    switch (fid_type(object->fid)) {
    case OBJ_TYPE_ITEM:
        return item_name(object);
    case OBJ_TYPE_CRITTER:
        return critter_name(object);
    default:
        return proto_name(object->pid);
    }
}

char* object_description(Object* object)
{
    if (object == nullptr) {
        return proto_description(-1);
    }
    if (fid_type(object->fid) == OBJ_TYPE_ITEM) {
        return item_description(object);
    }
    return proto_description(object->pid);
}

// Tiles outside the grid are ignored. Tile 20 sets bit 4 of byte 2.
void obj_set_seen(int tile)
{
    if (tile >= 0 && tile < OBJ_GRID_TILES) {
        obj_seen[tile >> 3] |= static_cast<unsigned char>(1 << (tile & 7));
    }
}

// Widens the hexagons noted by obj_set_seen, flags the objects around them as seen, then clears
// the notes, so a second call straight after changes nothing.
void obj_process_seen()
{
    std::fill(obj_seen_check, obj_seen_check + OBJ_SEEN_BYTES, 0);
    for (int b = 0; b < OBJ_SEEN_BYTES; b++) {
        if (obj_seen[b] == 0) {
            continue;
        }
        // Each step of k is 25 bytes, or 200 tiles. Byte 1000 therefore marks bytes 998 to 1002,
        // and a strip of five bytes around each step from byte 600 to byte 1375.
        for (int k = -16; k < 16; k++) {
            int j = b + 25 * k;
            if (j < 0 || j >= OBJ_SEEN_BYTES) {
                continue;
            }
            for (int m = j - 2; m <= j + 2; m++) {
                if (m >= 0 && m < OBJ_SEEN_BYTES) {
                    obj_seen_check[m] = 0xFF;
                }
            }
        }
    }
    // Objects on other elevations stay unmarked; without a player, elevation 0 is used.
    int elevation = obj_dude != nullptr ? obj_dude->elevation : 0;
    for (int t = 0; t < OBJ_GRID_TILES; t++) {
        if ((obj_seen_check[t >> 3] & (1 << (t & 7))) == 0) {
            continue;
        }
        for (ObjectListNode* node = objectTable[t]; node != nullptr; node = node->next) {
            if (node->object->elevation == elevation) {
                node->object->flags |= OBJECT_SEEN;
            }
        }
    }
    std::fill(obj_seen, obj_seen + OBJ_SEEN_BYTES, 0);
}

} // namespace drovane
