// Object records on disk, one at a time: the 18 common words, the update block by type, and the fix-ups
// applied while a record is read.
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_local.h"
#include "game/world/proto.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"

namespace drovane {

namespace {

// Slot arrays a file may ask for; far above any real container.
constexpr int OBJ_MAX_INVENTORY_CAPACITY = 65536;

// The order of the pointers is the order in the file. A failed read stops at once, with the
// earlier targets already overwritten.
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

// Reading and writing both choose their words here, so the two agree on the length of a block.
// Missing means the prototype could not be had: the number of words is then unknown, and both
// sides fail rather than lose their place in the stream.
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
        // Subtypes 0, 3 and 4 carry one word, 1 and 2 carry two, the rest none. Moving a subtype
        // to another group shifts every record that follows it in existing files.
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

// The who-hit-it word as written: the attacker's combat identifier (-1 once it is gone); without a handle
// the number read with the record and not yet resolved (-1 for none), so a map saved again keeps it.
int who_hit_as_cid(const Object* critter)
{
    const CombatData& combat = critter->data.critter.combat;
    if (combat.whoHitMe == OBJ_HANDLE_NONE) {
        return combat.whoHitMeCid;
    }
    const Object* attacker = obj_from_handle(combat.whoHitMe);
    return attacker != nullptr ? attacker->cid : -1;
}

} // namespace

// Reads four head words, then the words the object's type calls for. The pid must be set already,
// since it picks the type; obj_read_obj reads it among the common words first.
int proto_read_protoUpdateData(Object* object, DB_FILE* stream)
{
    if (object == nullptr) {
        return -1;
    }
    Inventory* inventory = &object->inventory;
    int ignored;
    // The third head word is read only to step over it; the writer puts 0 there.
    if (db_freadInt(stream, &inventory->length) == -1 || db_freadInt(stream, &inventory->capacity) == -1
        || db_freadInt(stream, &ignored) == -1 || db_freadInt(stream, &object->data.flags) == -1) {
        return -1;
    }
    // The slots are not part of this block. The length stays as the number of slots still to be
    // read, and obj_load_slots allocates the array.
    inventory->items = nullptr;
    switch (update_words_of(object)) {
    case UpdateWords::Critter: {
        auto& critter = object->data.critter;
        // The seventh word is a combat identifier, not a handle, so it is read into a local. It is
        // kept in whoHitMeCid beside an empty handle, the state in which who_hit_as_cid writes the
        // number back unchanged.
        int who = -1;
        int* words[] = {&critter.combat.damageLastTurn, &critter.combat.maneuver, &critter.combat.ap,
            &critter.combat.results, &critter.combat.aiPacket, &critter.combat.team, &who, &critter.hp,
            &critter.radiation, &critter.poison};
        if (read_words(stream, words, 10) == -1) {
            return -1;
        }
        critter.combat.whoHitMe = OBJ_HANDLE_NONE;
        critter.combat.whoHitMeCid = who;
        return 0;
    }
    case UpdateWords::Weapon: {
        int* words[] = {&object->data.weapon.ammoQuantity, &object->data.weapon.ammoTypePid};
        return read_words(stream, words, 2);
    }
    case UpdateWords::Quantity: {
        // Misc items and keys come through the ammo member too. The fix-ups in obj_read_obj look
        // at the same word as data.misc.quantity, so the two members must overlay each other.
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
    // Must mirror the four head words of the reader, including the 0 in third place that it
    // discards.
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
        // Passes the array itself, so one or two words are taken from its start.
        return db_fwriteIntCount(stream, object->data.scenery.data, 1);
    case UpdateWords::SceneryTwo:
        return db_fwriteIntCount(stream, object->data.scenery.data, 2);
    case UpdateWords::ExitGrid: {
        const auto& grid = object->data.exitGrid;
        int words[] = {grid.map, grid.tile, grid.elevation, grid.rotation};
        return db_fwriteIntCount(stream, words, 4);
    }
    // The common words and the head are already in the stream by now, so the caller has to treat
    // the whole file as failed.
    case UpdateWords::Missing:
        return -1;
    case UpdateWords::None:
        return 0;
    }
    return 0;
}

// Reads the common words, then the update block, checks the ranges, and last applies the fix-ups.
// The failures after the common words are read leave an empty inventory, because obj_free_unread
// walks length slots and no slot array exists yet.
int obj_read_obj(Object* object, DB_FILE* stream)
{
    if (object == nullptr || stream == nullptr) {
        return -1;
    }
    // Both go through locals: the flags because the member is unsigned, the outline because the
    // stored value is dropped.
    int outline;
    int flags;
    int* words[] = {&object->id, &object->tile, &object->x, &object->y, &object->sx, &object->sy, &object->frame,
        &object->rotation, &object->fid, &flags, &object->elevation, &object->pid, &object->cid,
        &object->lightDistance, &object->lightIntensity, &outline, &object->sid, &object->scriptIndex};
    if (read_words(stream, words, 18) == -1) {
        return -1;
    }
    object->flags = static_cast<unsigned int>(flags);
    object->outline = 0;
    // The owner is not in the record; whoever reads an inventory item sets it afterwards.
    object->owner = nullptr;
    if (proto_read_protoUpdateData(object, stream) == -1) {
        // The length may have been read before the failure, so it cannot be left standing over a
        // missing array.
        object->inventory = Inventory{0, 0, nullptr};
        return -1;
    }

    // Records from maps and saves are untrusted: these fields index tables and size allocations. A
    // rotation above 5 is kept as stored: the rotation setters and the frame lookups refuse it.
    Inventory* inventory = &object->inventory;
    // Tile -1 is allowed and means off the map; the highest valid tile is OBJ_GRID_TILES - 1.
    bool bad_place = object->tile < -1 || object->tile >= OBJ_GRID_TILES;
    bool bad_rotation = object->rotation < 0;
    // Prototype types without a cache row are refused; -1 is the object without a prototype.
    constexpr int proto_rows = static_cast<int>(sizeof(protolists) / sizeof(protolists[0]));
    bool bad_pid = object->pid != -1 && pid_type(object->pid) >= proto_rows;
    // A length of 3 with a capacity of 2 is refused, since the slot array is allocated by capacity
    // but filled by length.
    bool bad_inventory = inventory->length > 0
        && (inventory->capacity < inventory->length || inventory->capacity > OBJ_MAX_INVENTORY_CAPACITY);
    // A negative length counts as empty and is not an error. A length of 0 with a capacity of 10
    // also becomes 0 and 0.
    if (inventory->length <= 0) {
        inventory->length = 0;
        inventory->capacity = 0;
    }
    if (bad_place || bad_rotation || bad_pid || bad_inventory) {
        inventory->length = 0;
        inventory->capacity = 0;
        return -1;
    }

    if (pid_type(object->pid) != OBJ_TYPE_CRITTER && object->data.flags == WORD_UNSET) {
        debug_printf("\nNote: Reading pud: updated_flags was un-Set!");
        object->data.flags = 0;
    }

    // Only a map's own file: a saved copy holds the art already moved, and moving it again at every load
    // would walk the grid through the misc art list.
    if (obj_pid_is_exit_grid(object->pid) && object->data.exitGrid.map <= 0 && fid_index(object->fid) <= 32
        && (map_data.flags & MAP_SAVED_COPY) == 0) {
        // Index 20 moves to 36 and is then past the limit of 32, but index 10 moves to 26 and
        // would pass the test again on another load.
        object->fid = art_id(OBJ_TYPE_MISC, fid_index(object->fid) + 16, fid_anim_code(object->fid), 0, 0);
    }

    // A map's own file starts its weapons and misc items at the prototype's amounts. A saved copy
    // skips this, or every load would refill what had been used up.
    if (pid_type(object->pid) == OBJ_TYPE_ITEM && (map_data.flags & MAP_SAVED_COPY) == 0) {
        Proto* proto;
        if (proto_ptr(object->pid, &proto) == -1 || proto == nullptr) {
            debug_printf("\nError: obj_load: proto_ptr failed on pid");
            obj_end_program(1);
            return -1;
        }
        if (proto->item.data.type == ITEM_TYPE_WEAPON) {
            WeaponProtoData& weapon = proto->item.data.weapon;
            // Only a missing ammo type is filled in; a stored one stays, while the quantity below
            // is replaced in either case. With a capacity of 12, a stored 5 becomes 12.
            if (object->data.weapon.ammoTypePid == WORD_UNSET || object->data.weapon.ammoTypePid == -1) {
                object->data.weapon.ammoTypePid = weapon.ammoTypePid;
            }
            if (object->data.weapon.ammoQuantity != weapon.ammoCapacity) {
                object->data.weapon.ammoQuantity = weapon.ammoCapacity;
            }
        } else if (proto->item.data.type == ITEM_TYPE_MISC) {
            int maximum = proto->item.data.misc.charges;
            if (object->data.misc.quantity == WORD_UNSET) {
                object->data.misc.quantity = maximum;
                // When the prototype's own charges are unset, the marker has just been copied into
                // the object, so it is replaced by 0 before it can be taken for a count.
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

int obj_write_obj(Object* object, DB_FILE* stream)
{
    if (object == nullptr || stream == nullptr) {
        return -1;
    }
    // Same 18 words in the same order as in obj_read_obj; change both together. The outline is
    // written although the reader drops it, because its place in the record must be filled.
    int words[] = {object->id, object->tile, object->x, object->y, object->sx, object->sy, object->frame,
        object->rotation, object->fid, static_cast<int>(object->flags), object->elevation, object->pid, object->cid,
        object->lightDistance, object->lightIntensity, static_cast<int>(object->outline), object->sid,
        object->scriptIndex};
    if (db_fwriteIntCount(stream, words, 18) == -1) {
        return -1;
    }
    // Covers the record alone. The inventory's slots follow it in the file and are written by
    // obj_save_tree.
    return proto_write_protoUpdateData(object, stream);
}

} // namespace drovane
