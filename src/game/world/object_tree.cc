// Object trees on disk: an object with its inventory at any depth, and the map's object block of the
// three elevations.
// Up the layers: an object read from disk is linked with its script.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "game/world/art.h"
#include "game/base/game_config.h"
#include "game/world/light.h"
#include "game/world/object.h"
#include "game/world/object_local.h"
#include "game/world/proto.h"
#include "game/scripts/scripts.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

namespace {

// Inventories nest no deeper than this in a file; deeper ones are refused rather than recursed into.
constexpr int OBJ_MAX_INVENTORY_DEPTH = 16;
// The smallest object tree on disk: 18 record words and 4 update words.
constexpr long OBJ_MIN_TREE_BYTES = 22 * 4;

// The length of the file being read, taken once per read: asking the host for it per record costs a
// system call or two each time.
DB_FILE* length_of_stream = nullptr;
long length_of_file = 0;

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

// The objects read from the current file that carry a script identifier, in file order. They are linked with
// their scripts once the file's objects are all read, so that a record goes to the object it names wherever
// that object stands in the file; a record taken by an earlier object would leave its owner without.
struct PendingClaim {
    ObjectHandle object;
    // On the map's grid rather than in an inventory: the script's program index is noted in the object.
    bool placed;
};
std::vector<PendingClaim> pending_claims;

void claim_later(Object* object, bool placed)
{
    if (object->sid != -1) {
        pending_claims.push_back(PendingClaim{obj_handle(object), placed});
    }
}

void claimed(Object* object, const Script* script, bool placed)
{
    if (script == nullptr) {
        object->sid = -1;
        if (placed) {
            debug_printf("\nError connecting object to script!");
        }
    } else if (placed) {
        object->scriptIndex = script->index;
    }
}

// Each record goes first to the object it names; then the others claim in file order. An object freed since
// it was read (its art refused, its tree cut short) is passed over.
void claim_pending()
{
    std::vector<PendingClaim> pending;
    pending.swap(pending_claims);
    std::vector<PendingClaim> rest;
    for (const PendingClaim& entry : pending) {
        Object* object = obj_from_handle(entry.object);
        if (object == nullptr || object->sid == -1) {
            continue;
        }
        Script* script = scr_claim_own(object);
        if (script != nullptr) {
            claimed(object, script, entry.placed);
        } else {
            rest.push_back(entry);
        }
    }
    for (const PendingClaim& entry : rest) {
        Object* object = obj_from_handle(entry.object);
        if (object != nullptr) {
            claimed(object, scr_claim(object), entry.placed);
        }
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
    object->inventory = Inventory{0, 0, nullptr};
    Script* script;
    if (object->sid != -1 && scr_ptr(object->sid, &script) == 0 && script != nullptr && scr_owner(script) == object) {
        script->owner = OBJ_HANDLE_NONE;
    }
    // Its script stays, without running: the object goes the one way every object goes.
    object->sid = -1;
    object->owner = nullptr;
    obj_free_object(object);
}

// A fresh object with the creation defaults, or null.
Object* obj_alloc_default()
{
    Object* object = static_cast<Object*>(mem_malloc(sizeof(Object)));
    if (object != nullptr) {
        obj_set_defaults(object);
        obj_mark_live(object);
        object->inventory = Inventory{0, 0, nullptr};
    }
    return object;
}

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
    claim_later(object, false);
    obj_fix_violence_settings(&object->fid);
    if (!fid_valid_cached(object->fid)) {
        debug_printf("\nError: invalid object art fid: %u\n", static_cast<unsigned>(object->fid));
        // Its slots are still read, so that reading goes on at the next record.
        int slots = obj_load_slots(stream, object, elevation == -1 ? 0 : elevation, depth, false, false);
        obj_free_unread(object);
        return slots == 0 ? -2 : -1;
    }
    if (elevation == -1) {
        if (object->elevation < 0 || object->elevation >= OBJ_ELEVATIONS) {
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

int obj_save_tree(DB_FILE* stream, Object* object, int depth)
{
    if ((object->flags & OBJECT_TEMPORARY) != 0) {
        return 0;
    }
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

} // namespace

int obj_save_obj(DB_FILE* stream, Object* object)
{
    if (stream == nullptr || object == nullptr) {
        return -1;
    }
    return obj_save_tree(stream, object, 0);
}

int obj_load_obj(DB_FILE* stream, Object** out, int elevation, Object* owner)
{
    if (stream == nullptr || out == nullptr) {
        return -1;
    }
    bytes_left_reset();
    pending_claims.clear();
    int rc = obj_load_tree(stream, out, elevation, owner, 0);
    claim_pending();
    return rc;
}

int obj_save(DB_FILE* stream)
{
    if (stream == nullptr) {
        return -1;
    }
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

int obj_load_block(DB_FILE* stream)
{
    bool fix_map_inventory = false;
    configGetBool(&game_config, "mapper", "fix_map_inventory", &fix_map_inventory);

    int total;
    if (db_freadInt(stream, &total) == -1) {
        return -1;
    }
    obj_preload_start(0);
    if (total < 0 || static_cast<long long>(total) * OBJ_MIN_TREE_BYTES > bytes_left(stream)) {
        return -1;
    }
    if (!obj_preload_start(total)) {
        return -1;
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
                obj_mark_dead(object);
                mem_free(object);
                return -1;
            }
            if (obj_read_obj(object, stream) == -1) {
                mem_free(node);
                obj_free_unread(object);
                return -1;
            }
            obj_preload_add(object->fid);
            object->outline = 0;
            claim_later(object, true);
            obj_fix_violence_settings(&object->fid);
            object->elevation = elevation;
            node->object = object;
            node->next = nullptr;
            obj_insert(node);
            if (pid_type(object->pid) == OBJ_TYPE_CRITTER) {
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
    pending_claims.clear();
    int rc = obj_load_block(stream);
    // Also after a failed read: the objects read so far stay in the world until the caller empties it.
    claim_pending();
    fix_violence_level = -1;
    return rc;
}

} // namespace drovane
