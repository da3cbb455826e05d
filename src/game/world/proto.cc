// Prototypes: per-type list files name the prototype files; loaded records stay in a per-type cache
// of 16-pointer extents until the next emptying. The player's prototype is built in.
// Up the layers: prototype defaults are the rules' statistics; resetting the player resets the editor and inventory.
#include "game/world/proto.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/world/art.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/screens/editor.h"
#include "game/screens/inventry.h"
#include "game/rules/item.h"
#include "game/world/object.h"
#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

namespace {

// The game's message files live under this directory of the language's text tree.
const char* const proto_msg_path = "game\\";
// The character file that both proto_init and proto_reset load into the player's prototype.
const char* const player_gcd = "premade\\player.gcd";
// Types 0 to 5 have list files, message files and an index. protolists has 11 rows, so loops over
// it and loops over these types have different bounds.
constexpr int PROTO_TYPE_COUNT = 6;
// Smaller than PROTO_PATH_MAX, so a name cut from a list line fits the buffer that proto_file_path
// hands to proto_list_str.
constexpr int PROTO_LIST_LINE = 256;
constexpr int PROTO_PATH_MAX = 260;

// Indexed by type. Allocation does not use these sizes, since proto_alloc gives every record the
// full size of Proto; a size of 0 makes proto_find_free_subnode refuse the type.
const int proto_sizes[11] = { 132, 412, 56, 36, 28, 28, 0, 0, 0, 0, 0 };

// Every record is as large as the largest kind and zeroed: code that picks a member by an object's art, which a
// script can change, reads zeros past a shorter record instead of the heap.
Proto* proto_alloc()
{
    Proto* proto = static_cast<Proto*>(mem_malloc(sizeof(Proto)));
    if (proto != nullptr) {
        std::memset(proto, 0, sizeof(Proto));
    }
    return proto;
}

// Until this is set, proto_critter_init refuses to work, and proto_update_init and
// proto_update_gen do too unless a lookup hook is installed.
bool proto_inited = false;
// Set when the player's character file fails to load; never cleared.
bool proto_dude_error = false;
// Counts calls of proto_dude_init, which frees the player's old inventory from the second call on.
int proto_dude_inits = 0;

// The two extra entries in front let critter_stats_list be indexed from -2: -2 is the drug text,
// -1 is "None", and 0 is the first real statistic.
char* critter_stats_names[2 + STAT_COUNT];
// One extra entry in front, so that perk_code_strs[-1] reads "None".
char* perk_names[1 + PERK_COUNT];
char drug_stat_text[] = "Drug Stat (Special)";
char none_text[] = "None";

MessageListItem proto_item;

bool proto_pid_type_ok(int pid)
{
    int type = pid_type(pid);
    return type >= 0 && type < PROTO_TYPE_COUNT;
}

// The folder name is used twice, once as the directory and once as the name of the list file in
// it.
void proto_list_path(char* dst, size_t size, int type)
{
    std::snprintf(dst, size, "proto\\%s\\%s.lst", art_dir(type), art_dir(type));
}

// A name from a list file stays a plain file name inside the type's folder.
bool proto_name_is_plain(const char* name)
{
    // The name is joined to the folder in proto_file_path, so anything that could lead elsewhere
    // is refused: "..", or "a\\b" for its separator. An empty name, as from a blank list line, is
    // refused too.
    if (name[0] == '\0' || name[0] == '@' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "\\/:") == nullptr;
}

// Walks the extents in load order and returns the first match, so an earlier record hides a later
// one with the same pid. The pid's type is used as a row number unchecked and must be valid.
Proto* proto_find_cached(int pid)
{
    for (ProtoListExtent* extent = protolists[pid_type(pid)].head; extent != nullptr; extent = extent->next) {
        for (int i = 0; i < extent->length; i++) {
            if (extent->proto[i]->header.pid == pid)
                return extent->proto[i];
        }
    }
    return nullptr;
}

// A per-type index over the cache: PID to the record that the walk of the extents in load order
// would find first, or to nothing when the list names no file for it or the file cannot be opened,
// so repeated look-ups neither walk the extents nor reopen the list file until the cache is emptied. A row holding a record from
// proto_find_free_subnode is not indexed: its caller sets the record's pid after the fact.
struct ProtoIndexSlot {
    int pid; // -1: empty
    Proto* proto; // null: missing
};

// Open addressing with linear probing. The slot count is 0 or a power of two, and at most half of
// the slots are in use, which is what ends the probing in proto_index_slot.
struct ProtoIndex {
    std::vector<ProtoIndexSlot> slots;
    // Filled slots, including those that record a missing prototype.
    int used = 0;
    // While set, finds report "not known" and puts do nothing, so each look-up goes back to the
    // walk. proto_index_clear lifts it.
    bool bypass = false;
};

ProtoIndex proto_index[PROTO_TYPE_COUNT];

// Multiplying by an odd number is one-to-one modulo a power of two, so pids that differ in the low
// bits kept by the mask start at different slots. Neighbouring pids therefore spread without
// colliding at first.
unsigned proto_index_hash(int pid)
{
    return static_cast<unsigned>(pid) * 0x9E3779B1u;
}

// The slot for pid: its own, or the empty one where it would go.
ProtoIndexSlot* proto_index_slot(ProtoIndex* index, int pid)
{
    // The mask works only for a power of two, and an empty table would give a useless one. Callers
    // make sure that the table has slots before they come here.
    size_t mask = index->slots.size() - 1;
    for (size_t at = proto_index_hash(pid) & mask;; at = (at + 1) & mask) {
        ProtoIndexSlot* slot = &index->slots[at];
        if (slot->pid == pid || slot->pid == -1)
            return slot;
    }
}

// The index's answer for pid: 1 with *out set (null for missing), 0 when it does not know.
int proto_index_find(int pid, Proto** out)
{
    ProtoIndex* index = &proto_index[pid_type(pid)];
    // The test of used also covers a table without slots, which must not be probed.
    if (index->bypass || index->used == 0)
        return 0;
    ProtoIndexSlot* slot = proto_index_slot(index, pid);
    if (slot->pid == -1)
        return 0;
    // A caller may have rewritten a record's pid word; then only the walk knows.
    if (slot->proto != nullptr && slot->proto->header.pid != pid)
        return 0;
    *out = slot->proto;
    return 1;
}

void proto_index_put(int pid, Proto* proto)
{
    ProtoIndex* index = &proto_index[pid_type(pid)];
    if (index->bypass)
        return;
    // Grows before the table would be more than half full: the first entry makes 64 slots, and
    // with 32 in use the next put computes 66 > 64 and doubles to 128. It runs before the pid is
    // looked up, so replacing an entry can also trigger it.
    if (2 * (index->used + 1) > static_cast<int>(index->slots.size())) {
        std::vector<ProtoIndexSlot> old = std::move(index->slots);
        index->slots.assign(old.empty() ? 64 : old.size() * 2, ProtoIndexSlot{-1, nullptr});
        // Each entry is placed anew because its position depends on the mask, which has changed
        // with the size.
        for (const ProtoIndexSlot& slot : old) {
            if (slot.pid != -1)
                *proto_index_slot(index, slot.pid) = slot;
        }
    }
    // Looked up only after any growth, since assigning the vector invalidates earlier slot
    // pointers.
    ProtoIndexSlot* slot = proto_index_slot(index, pid);
    if (slot->pid == -1)
        index->used++;
    *slot = ProtoIndexSlot{pid, proto};
}

// What the walk finds for pid now, a missing record included.
void proto_index_remember(int pid)
{
    proto_index_put(pid, proto_find_cached(pid));
}

// Accepts any type number, because proto_free_row calls it for all 11 rows while only six have an
// index.
void proto_index_clear(int type)
{
    if (type < 0 || type >= PROTO_TYPE_COUNT)
        return;
    proto_index[type].slots.clear();
    proto_index[type].used = 0;
    proto_index[type].bypass = false;
}

void proto_free_row(ProtoList* row)
{
    // The row number comes from the pointer's distance to the table, so row must point into
    // protolists. The index goes first, as its record pointers are about to be freed.
    proto_index_clear(static_cast<int>(row - protolists));
    ProtoListExtent* extent = row->head;
    while (extent != nullptr) {
        for (int i = 0; i < extent->length; i++)
            mem_free(extent->proto[i]);
        // The link is read before the extent holding it is freed.
        ProtoListExtent* next = extent->next;
        mem_free(extent);
        extent = next;
    }
    row->head = nullptr;
    row->tail = nullptr;
    // max_entries_num is left alone: it describes the list file and not the cached records.
    row->length = 0;
}

// On success the cache owns the record and frees it with the row. On -1 nothing was linked, and
// the caller must free it.
int proto_append(int type, Proto* proto)
{
    ProtoList* row = &protolists[type];
    ProtoListExtent* extent = row->tail;
    // Extents fill in order and only the tail has room. With 16 pointers to an extent, the
    // seventeenth record opens the second one.
    if (extent == nullptr || extent->length >= PROTO_LIST_EXTENT_SIZE) {
        ProtoListExtent* fresh = static_cast<ProtoListExtent*>(mem_malloc(sizeof(ProtoListExtent)));
        if (fresh == nullptr)
            return -1;
        std::memset(fresh, 0, sizeof(*fresh));
        if (row->tail == nullptr)
            row->head = fresh;
        else
            row->tail->next = fresh;
        row->tail = fresh;
        // length counts extents, not prototypes.
        row->length++;
        extent = fresh;
    }
    extent->proto[extent->length++] = proto;
    return 0;
}

// Reads five words in file order. Critters, scenery and walls are passed in cast to ItemProto, so
// their structures must keep these fields at the same offsets as an item's.
int read_common(DB_FILE* stream, ItemProto* p)
{
    if (db_freadInt(stream, &p->lightDistance) == -1 || db_freadInt(stream, &p->lightIntensity) == -1
        || db_freadInt(stream, &p->flags) == -1 || db_freadInt(stream, &p->extendedFlags) == -1
        || db_freadInt(stream, &p->sid) == -1)
        return -1;
    return 0;
}

// Must write the same fields in the same order as read_common, or saved files cannot be read back.
int write_common(DB_FILE* stream, ItemProto* p)
{
    if (db_fwriteInt(stream, p->lightDistance) == -1 || db_fwriteInt(stream, p->lightIntensity) == -1
        || db_fwriteInt(stream, p->flags) == -1 || db_fwriteInt(stream, p->extendedFlags) == -1
        || db_fwriteInt(stream, p->sid) == -1)
        return -1;
    return 0;
}

// Number of subtype words in the file for this item type. An unknown type counts as 0, so no words
// are read or written for it.
int item_subtype_words(int item_type)
{
    if (item_type < 0 || item_type > ITEM_TYPE_KEY)
        return 0;
    return ITEM_SUBTYPE_WORDS[item_type];
}

// Reads the record of the PID asked for; the file's own pid must be that PID.
int proto_read(Proto* proto, DB_FILE* stream, int pid)
{
    if (db_freadInt(stream, &proto->header.pid) == -1 || db_freadInt(stream, &proto->header.messageId) == -1
        || db_freadInt(stream, &proto->header.fid) == -1)
        return -1;
    // The record was sized for the type asked for; another pid in the file cannot go into it.
    if (pid_type(proto->header.pid) >= PROTO_TYPE_COUNT || proto->header.pid != pid)
        return -1;

    switch (pid_type(pid)) {
    case OBJ_TYPE_ITEM: {
        ItemProtoData* item = &proto->item.data;
        if (read_common(stream, &proto->item) == -1 || db_freadInt(stream, &item->type) == -1
            || db_freadInt(stream, &item->material) == -1 || db_freadInt(stream, &item->size) == -1
            || db_freadInt(stream, &item->weight) == -1 || db_freadInt(stream, &item->cost) == -1
            || db_freadInt(stream, &item->inventoryFid) == -1 || db_freadByte(stream, &item->soundId) == -1)
            return -1;
        // The number of words depends on the item type, which has to be read first. A weapon has
        // one more byte after them.
        if (db_freadIntCount(stream, item->words, item_subtype_words(item->type)) == -1)
            return -1;
        if (item->type == ITEM_TYPE_WEAPON && db_freadByte(stream, &item->weapon.soundId) == -1)
            return -1;
        // Fields that index the item rules' tables are refused here rather than checked at every use.
        return item_proto_is_valid(&proto->item) ? 0 : -1;
    }
    case OBJ_TYPE_CRITTER: {
        CritterProto* critter = &proto->critter;
        if (read_common(stream, reinterpret_cast<ItemProto*>(critter)) == -1 || db_freadInt(stream, &critter->headFid) == -1
            || db_freadInt(stream, &critter->aiPacket) == -1 || db_freadInt(stream, &critter->team) == -1)
            return -1;
        return critter_read_data(stream, &critter->data);
    }
    case OBJ_TYPE_SCENERY: {
        SceneryProtoData* scenery = &proto->scenery.data;
        if (read_common(stream, reinterpret_cast<ItemProto*>(&proto->scenery)) == -1 || db_freadInt(stream, &scenery->type) == -1
            || db_freadInt(stream, &scenery->material) == -1 || db_freadByte(stream, &scenery->soundId) == -1)
            return -1;
        // Kinds 0 to 2 store two words, kinds 3 to 5 store one, and other values store none.
        // proto_write has the same expression, and the two must change together.
        int words = scenery->type >= 0 && scenery->type <= 2 ? 2 : (scenery->type >= 3 && scenery->type <= 5 ? 1 : 0);
        return db_freadIntCount(stream, scenery->data, words);
    }
    case OBJ_TYPE_WALL:
        if (read_common(stream, reinterpret_cast<ItemProto*>(&proto->wall)) == -1)
            return -1;
        return db_freadInt(stream, &proto->wall.data.material);
    case OBJ_TYPE_TILE:
        // Reads four consecutive integers starting at field_0, so the structure must keep them
        // adjacent and in file order.
        return db_freadIntCount(stream, &proto->tile.data.field_0, 4);
    case OBJ_TYPE_MISC:
        // A misc prototype has four words here and no script word, which is why read_common is not
        // used for it.
        return db_freadIntCount(stream, &proto->misc.data.lightDistance, 4);
    }
    return -1;
}

// The mirror of proto_read, field by field; a change to one needs the same change in the other.
// The layout is chosen by the pid in the record itself.
int proto_write(Proto* proto, DB_FILE* stream)
{
    if (db_fwriteInt(stream, proto->header.pid) == -1 || db_fwriteInt(stream, proto->header.messageId) == -1
        || db_fwriteInt(stream, proto->header.fid) == -1)
        return -1;
    switch (pid_type(proto->header.pid)) {
    case OBJ_TYPE_ITEM: {
        ItemProtoData* item = &proto->item.data;
        if (write_common(stream, &proto->item) == -1 || db_fwriteInt(stream, item->type) == -1
            || db_fwriteInt(stream, item->material) == -1 || db_fwriteInt(stream, item->size) == -1
            || db_fwriteInt(stream, item->weight) == -1 || db_fwriteInt(stream, item->cost) == -1
            || db_fwriteInt(stream, item->inventoryFid) == -1 || db_fwriteByte(stream, item->soundId) == -1)
            return -1;
        if (db_fwriteIntCount(stream, item->words, item_subtype_words(item->type)) == -1)
            return -1;
        if (item->type == ITEM_TYPE_WEAPON && db_fwriteByte(stream, item->weapon.soundId) == -1)
            return -1;
        return 0;
    }
    case OBJ_TYPE_CRITTER: {
        CritterProto* critter = &proto->critter;
        if (write_common(stream, reinterpret_cast<ItemProto*>(critter)) == -1 || db_fwriteInt(stream, critter->headFid) == -1
            || db_fwriteInt(stream, critter->aiPacket) == -1 || db_fwriteInt(stream, critter->team) == -1)
            return -1;
        return critter_write_data(stream, &critter->data);
    }
    case OBJ_TYPE_SCENERY: {
        SceneryProtoData* scenery = &proto->scenery.data;
        if (write_common(stream, reinterpret_cast<ItemProto*>(&proto->scenery)) == -1 || db_fwriteInt(stream, scenery->type) == -1
            || db_fwriteInt(stream, scenery->material) == -1 || db_fwriteByte(stream, scenery->soundId) == -1)
            return -1;
        int words = scenery->type >= 0 && scenery->type <= 2 ? 2 : (scenery->type >= 3 && scenery->type <= 5 ? 1 : 0);
        return db_fwriteIntCount(stream, scenery->data, words);
    }
    case OBJ_TYPE_WALL:
        if (write_common(stream, reinterpret_cast<ItemProto*>(&proto->wall)) == -1)
            return -1;
        return db_fwriteInt(stream, proto->wall.data.material);
    case OBJ_TYPE_TILE:
        return db_fwriteIntCount(stream, &proto->tile.data.field_0, 4);
    case OBJ_TYPE_MISC:
        return db_fwriteIntCount(stream, &proto->misc.data.lightDistance, 4);
    }
    return -1;
}

// The prototype file's path in dst; -1 when the list does not name one.
int proto_file_path(int pid, char* dst, size_t size)
{
    // Joins the type's folder and the listed name. The folder alone is never a usable path, so a
    // pid without a listed name fails before dst is touched.
    char name[PROTO_PATH_MAX];
    if (proto_list_str(pid, name) == -1)
        return -1;
    char folder[PROTO_PATH_MAX];
    proto_make_path(folder, pid);
    std::snprintf(dst, size, "%s\\%s", folder, name);
    return 0;
}

// The player statistics and the modules that keep player state, in their fixed order.
void proto_reset_player_state(Proto* proto)
{
    // Base statistics and skills get their defaults, and the modules clear their own state, before
    // the derived values are computed. The recalculation stays last so that it does not work from
    // figures of the previous character.
    stat_pc_set_defaults();
    stat_set_defaults(&proto->critter.data);
    critter_reset();
    editor_reset();
    skill_set_defaults(&proto->critter.data);
    skill_reset();
    perk_reset();
    trait_reset();
    stat_recalc_derived(obj_dude);
}

// The update block words set from the prototype for objects other than critters.
int proto_update_non_critter(Object* obj)
{
    // Copies starting amounts from the prototype into the object, replacing whatever the object
    // held. Fields that a case does not name keep their value, so a caller wanting a clean block
    // clears it first.
    Proto* proto;
    if (proto_ptr(obj->pid, &proto) == -1)
        return -1;
    switch (pid_type(obj->pid)) {
    case OBJ_TYPE_ITEM:
        switch (proto->item.data.type) {
        case ITEM_TYPE_CONTAINER:
            obj->data.flags = 0;
            break;
        case ITEM_TYPE_WEAPON:
            // A new weapon starts with a full magazine: its quantity is the prototype's capacity.
            obj->data.weapon.ammoQuantity = proto->item.data.weapon.ammoCapacity;
            obj->data.weapon.ammoTypePid = proto->item.data.weapon.ammoTypePid;
            break;
        case ITEM_TYPE_AMMO:
            obj->data.ammo.quantity = proto->item.data.ammo.quantity;
            break;
        case ITEM_TYPE_MISC:
            obj->data.misc.quantity = proto->item.data.misc.charges;
            break;
        case ITEM_TYPE_KEY:
            obj->data.key.quantity = proto->item.data.key.keyCode;
            break;
        }
        break;
    case OBJ_TYPE_SCENERY:
        switch (proto->scenery.data.type) {
        // Kinds 0, 3 and 4 take one word, kinds 1 and 2 take two, and kind 5 takes nothing from
        // the prototype.
        case 0:
        case 3:
        case 4:
            obj->data.scenery.data[0] = proto->scenery.data.data[0];
            break;
        case 1:
        case 2:
            obj->data.scenery.data[0] = proto->scenery.data.data[0];
            obj->data.scenery.data[1] = proto->scenery.data.data[1];
            break;
        }
        break;
    case OBJ_TYPE_MISC:
        // Only these eight pids, numbers 16 to 23 of the misc type, use the exit grid fields.
        // Other misc objects are left as they are.
        if (obj->pid >= 0x5000010 && obj->pid <= 0x5000017) {
            obj->data.exitGrid.map = -1;
            obj->data.exitGrid.tile = -1;
            obj->data.exitGrid.elevation = 0;
            obj->data.exitGrid.rotation = 0;
        }
        break;
    }
    return 0;
}

// Only logs. The callers then return the integer type with the caller's value left unwritten.
void proto_member_unimplemented()
{
    debug_printf("\n\tError: Unimp'd data member in member in proto_data_member!");
}

} // namespace

// One row for each type number. Only the first six are filled from list files, but
// proto_remove_all empties all 11.
ProtoList protolists[11];
// Static storage outside the cache, so emptying the cache does not free it and pointers to it stay
// valid. It is handed out cast to Proto, and only the critter fields may be used through that
// pointer.
CritterProto pc_proto = {
    PROTO_PLAYER_PID, -1, 0x1000001, 0, 0, 0x20000000, 0, -1, {}, -1, 0, 0,
};
MessageList proto_msg_files[6];
MessageList proto_main_msg_file;
// Points at the built-in text until proto_init has loaded the message file, and again after
// proto_exit, so it does not refer to a message list that has been released.
char* proto_none_str = none_text;
char* item_pro_material[8];
char* item_pro_type[7];
char* scenery_pro_type[6];
char* damage_code_strs[7];
char* cal_type_strs[14];
char* race_type_strs[2];
char* body_type_strs[3];
char** critter_stats_list = &critter_stats_names[2];
char** perk_code_strs = &perk_names[1];

// The player's proto back to its defaults; the critter defaults only once the module is up.
static void proto_player_defaults()
{
    // During the first proto_init this is skipped, because proto_critter_init would refuse; only
    // the pid and art are set then.
    if (proto_inited) {
        proto_critter_init(reinterpret_cast<Proto*>(&pc_proto), PROTO_PLAYER_PID);
        pc_proto.data.experience = 60;
        pc_proto.data.killType = 0;
    }
    // Has to follow proto_critter_init, which leaves the pid at -1.
    pc_proto.pid = PROTO_PLAYER_PID;
    pc_proto.fid = art_id(OBJ_TYPE_CRITTER, 1, 0, 0, 0);
}

// Sets up the cache, the player and the message tables, in that order. A failure on the way
// returns -1 and leaves the earlier steps in place.
int proto_init()
{
    proto_player_defaults();
    if (obj_dude != nullptr) {
        obj_dude->pid = PROTO_PLAYER_PID;
        obj_dude->sid = 1;
    }
    proto_remove_all();
    proto_header_load();
    // Set before the player is built, because proto_update_init, called from proto_dude_init,
    // refuses to run without it.
    proto_inited = true;
    // The result is ignored: a character file that fails to load is logged, and the start-up goes
    // on with default values.
    proto_dude_init(player_gcd);

    for (int type = 0; type < PROTO_TYPE_COUNT; type++) {
        if (!message_init(&proto_msg_files[type])) {
            debug_printf("\nError: Initing proto message files!");
            return -1;
        }
    }
    for (int type = 0; type < PROTO_TYPE_COUNT; type++) {
        char path[PROTO_PATH_MAX];
        // Only the first four letters of the folder are used: a folder named "scenery" gives
        // game\\pro_scen.msg.
        std::snprintf(path, sizeof(path), "%spro_%.4s%s", proto_msg_path, art_dir(type), ".msg");
        if (!message_load(&proto_msg_files[type], path)) {
            debug_printf("\nError: Loading proto message files!");
            return -1;
        }
    }

    critter_stats_names[0] = drug_stat_text;
    critter_stats_names[1] = none_text;
    // A missing name ends the initialisation, so the statistic and perk names must be available
    // before proto_init is called.
    for (int stat = 0; stat < STAT_COUNT; stat++) {
        critter_stats_list[stat] = stat_name(stat);
        if (critter_stats_list[stat] == nullptr) {
            debug_printf("\nError: Finding stat names!");
            return -1;
        }
    }
    perk_names[0] = none_text;
    for (int perk = 0; perk < PERK_COUNT; perk++) {
        perk_code_strs[perk] = perk_name(perk);
        if (perk_code_strs[perk] == nullptr) {
            debug_printf("\nError: Finding perk names!");
            return -1;
        }
    }

    if (!message_init(&proto_main_msg_file)) {
        debug_printf("\nError: Initing main proto message file!");
        return -1;
    }
    char path[PROTO_PATH_MAX];
    std::snprintf(path, sizeof(path), "%sproto.msg", proto_msg_path);
    if (!message_load(&proto_main_msg_file, path)) {
        debug_printf("\nError: Loading main proto message file!");
        return -1;
    }

    proto_none_str = getmsg(&proto_main_msg_file, &proto_item, 10);
    // Each row fills one text array from consecutive message numbers. damage_code_strs starts at
    // 250, so its entry 2 is message 252. The count must match the size of the array, as the loop
    // writes that many pointers.
    struct Table {
        char** texts;
        int first;
        int count;
    } tables[] = {
        { item_pro_material, 100, 8 }, { item_pro_type, 150, 7 }, { scenery_pro_type, 200, 6 },
        { damage_code_strs, 250, 7 }, { cal_type_strs, 300, 14 }, { race_type_strs, 350, 2 },
        { body_type_strs, 400, 3 },
    };
    for (const Table& table : tables) {
        for (int i = 0; i < table.count; i++)
            table.texts[i] = getmsg(&proto_main_msg_file, &proto_item, table.first + i);
    }
    return 0;
}

// Brings the player and the cache back to their starting state but leaves the message files and
// text tables loaded. The return value reports whether the character file could be read.
int proto_reset()
{
    proto_player_defaults();
    if (obj_dude != nullptr) {
        obj_dude->flags &= ~OBJECT_TRANS_MASK;
        obj_dude->pid = PROTO_PLAYER_PID;
        obj_dude->sid = -1;
    }
    // Pointers obtained from proto_ptr before a reset are invalid from here on, except the one to
    // pc_proto.
    proto_remove_all();
    proto_header_load();
    return proto_dude_init(player_gcd);
}

void proto_exit()
{
    // The records go while the module still counts as initialised; after the next line the critter
    // defaults are no longer available.
    proto_remove_all();
    proto_inited = false;
    for (int type = 0; type < PROTO_TYPE_COUNT; type++)
        message_exit(&proto_msg_files[type]);
    message_exit(&proto_main_msg_file);
    proto_none_str = none_text;
}

// When set, it answers every look-up in proto_ptr in place of the cache and the files.
static ProtoLookupFunc lookup_hook = nullptr;

// Passing null returns proto_ptr to the files. Records already cached are not touched.
void proto_set_lookup_hook(ProtoLookupFunc func)
{
    lookup_hook = func;
}

// Records in hand, from the files or from a test's lookup.
static bool proto_ready()
{
    return proto_inited || lookup_hook != nullptr;
}

// Sources are asked from cheapest to dearest: the hook, the built-in player, the index, the walk
// of the cache, and last the file. The record belongs to the cache or the hook and must not be
// freed by the caller. On -1 *out is null.
int proto_ptr(int pid, Proto** out)
{
    *out = nullptr;
    if (pid == -1)
        return -1;
    // Comes before the player test, so a hook also decides what the player's pid returns.
    if (lookup_hook != nullptr) {
        *out = lookup_hook(pid);
        return *out != nullptr ? 0 : -1;
    }
    if (pid == PROTO_PLAYER_PID) {
        *out = reinterpret_cast<Proto*>(&pc_proto);
        return 0;
    }
    // Only types 0 to 5 have list files and record sizes.
    if (!proto_pid_type_ok(pid))
        return -1;
    Proto* indexed;
    // A remembered miss returns -1 at once, without opening the list file again.
    if (proto_index_find(pid, &indexed)) {
        *out = indexed;
        return indexed != nullptr ? 0 : -1;
    }
    // Reached when the index has no answer: the pid is new to it, the row is bypassed, or a
    // record's pid was rewritten. What the walk finds is then put in the index.
    Proto* cached = proto_find_cached(pid);
    if (cached != nullptr) {
        proto_index_put(pid, cached);
        *out = cached;
        return 0;
    }
    return proto_load_pid(pid, out);
}

// Loads without looking in the cache. Called directly for a pid already cached, it appends a
// second record and returns that one, while proto_ptr goes on finding the first.
int proto_load_pid(int pid, Proto** out)
{
    *out = nullptr;
    if (!proto_pid_type_ok(pid))
        return -1;
    char path[PROTO_PATH_MAX * 2];
    if (proto_file_path(pid, path, sizeof(path)) == -1) {
        // A pid with no listed name, like a file that cannot be opened, is remembered as missing
        // until the cache is emptied. Lack of memory and damaged files are not remembered.
        proto_index_remember(pid);
        return -1;
    }
    DB_FILE* stream = db_fopen(path, "rb");
    if (stream == nullptr) {
        debug_printf("\nError: Can't fopen proto!\n");
        proto_index_remember(pid);
        return -1;
    }
    int type = pid_type(pid);
    Proto* proto = proto_alloc();
    if (proto == nullptr) {
        db_fclose(stream);
        return -1;
    }
    // Linked only once whole: a half-read record would answer later lookups.
    int result = proto_read(proto, stream, pid);
    db_fclose(stream);
    if (result == -1 || proto_append(type, proto) == -1) {
        // A damaged file is tried again: it may be mended in the patch directory.
        mem_free(proto);
        return -1;
    }
    // Must follow proto_append, because it indexes what the walk of the cache finds.
    proto_index_remember(pid);
    *out = proto;
    return 0;
}

// Writes the cached record back to the file named by the list, loading it first if needed. The
// player's prototype has no listed file and is refused.
int proto_save_pid(int pid)
{
    Proto* proto;
    if (proto_ptr(pid, &proto) == -1 || pid == PROTO_PLAYER_PID)
        return -1;
    char path[PROTO_PATH_MAX * 2];
    if (proto_file_path(pid, path, sizeof(path)) == -1)
        return -1;
    DB_FILE* stream = db_fopen_save(path, "wb");
    if (stream == nullptr)
        return -1;
    // A failed write closes the stream and never reaches db_fcommit, whose result is otherwise the
    // result of the save.
    if (proto_write(proto, stream) == -1) {
        db_fclose(stream);
        return -1;
    }
    return db_fcommit(stream);
}

// Finds the pid's line in its type's list file. There is no size argument: dst needs room for
// PROTO_LIST_LINE bytes. On -1 it is not written.
int proto_list_str(int pid, char* dst)
{
    if (dst == nullptr || pid == -1 || !proto_pid_type_ok(pid))
        return -1;
    char path[PROTO_PATH_MAX];
    proto_list_path(path, sizeof(path), pid_type(pid));
    DB_FILE* stream = db_fopen(path, "rt");
    if (stream == nullptr)
        return -1;
    int wanted = pid & 0xFFFFFF;
    char line[PROTO_LIST_LINE];
    bool found = false;
    for (int n = 1; n <= wanted && db_fgets(line, sizeof(line), stream) != nullptr; n++) {
        if (n == wanted) {
            found = true;
            break;
        }
    }
    db_fclose(stream);
    if (!found)
        return -1;
    // Cuts at the first blank or line end, so text after the name on the same line is ignored.
    line[std::strcspn(line, " \t\r\n")] = '\0';
    if (!proto_name_is_plain(line))
        return -1;
    std::strcpy(dst, line);
    return 0;
}

// For pid -1 the result is just the root folder with its separator. No trailing separator follows
// a type folder; proto_file_path adds it.
void proto_make_path(char* dst, int pid)
{
    std::strcpy(dst, "proto\\");
    if (pid == -1)
        return;
    const char* folder = art_dir(pid_type(pid));
    if (folder != nullptr)
        std::strcat(dst, folder);
}

int proto_size(int type)
{
    if (type < 0 || type >= 11)
        return 0;
    return proto_sizes[type];
}

// Empties each row and counts the lines of its list. It stops with -1 at the first list that
// cannot be opened, leaving that row at 1 and the later rows as they were.
int proto_header_load()
{
    for (int type = 0; type < PROTO_TYPE_COUNT; type++) {
        ProtoList* row = &protolists[type];
        proto_free_row(row);
        row->max_entries_num = 1;

        char path[PROTO_PATH_MAX];
        proto_list_path(path, sizeof(path), type);
        DB_FILE* stream = db_fopen(path, "rt");
        if (stream == nullptr)
            return -1;
        int newlines = 0;
        for (int ch = db_fgetc(stream); ch != -1; ch = db_fgetc(stream)) {
            if (ch == '\n')
                newlines++;
        }
        db_fclose(stream);
        // Counts newlines, not names: a list with 12 newlines gives 14.
        row->max_entries_num = newlines + 2;
    }
    return 0;
}

int proto_max_id(int type)
{
    if (type < 0 || type >= 11)
        return -1;
    return protolists[type].max_entries_num;
}

// Returns the number as it was before the decrement: from 14 it returns 14 and leaves 13.
int proto_undo_new_id(int type)
{
    if (type < 0 || type >= 11)
        return -1;
    return protolists[type].max_entries_num--;
}

// Gives the caller a zeroed record that is already linked in the cache. The cache owns it, and the
// caller must write its pid before it can be found under that number.
int proto_find_free_subnode(int type, Proto** out)
{
    *out = nullptr;
    if (proto_size(type) == 0)
        return -1;
    Proto* proto = proto_alloc();
    if (proto == nullptr)
        return -1;
    if (proto_append(type, proto) == -1) {
        mem_free(proto);
        return -1;
    }
    if (type < PROTO_TYPE_COUNT) {
        // Order matters: clearing also resets bypass, so the flag has to be set afterwards.
        proto_index_clear(type);
        proto_index[type].bypass = true;
    }
    *out = proto;
    return 0;
}

// Frees every cached record, so any Proto pointer still held by a caller is dangling afterwards,
// apart from the player's.
void proto_remove_all()
{
    for (int type = 0; type < 11; type++)
        proto_free_row(&protolists[type]);
}

// The text at the proto's message number plus offset (0 the name, 1 the description) in its type's file.
static char* proto_message_text(int pid, int offset)
{
    Proto* proto;
    if (pid == -1 || proto_ptr(pid, &proto) == -1 || proto->header.messageId == -1)
        return proto_none_str;
    // A message number from the file at the top of the range has no description after it.
    if (proto->header.messageId > INT_MAX - offset)
        return proto_none_str;
    MessageListItem item;
    item.num = proto->header.messageId + offset;
    // The type selects the message file. When records come from the files, proto_ptr has already
    // refused types above 5.
    if (!message_search(&proto_msg_files[pid_type(pid)], &item))
        return proto_none_str;
    return item.text;
}

// The player's name comes from the critter code, not from a message file.
char* proto_name(int pid)
{
    if (pid == PROTO_PLAYER_PID)
        return critter_name(obj_dude);
    return proto_message_text(pid, 0);
}

// Returns null for an unknown number, unlike the name and description look-ups, which fall back to
// proto_none_str.
char* proto_main_message(int num)
{
    MessageListItem item;
    item.num = num;
    return message_search(&proto_main_msg_file, &item) ? item.text : nullptr;
}

// The player's description is the message of the player prototype's own number, not the one after it.
char* proto_description(int pid)
{
    return proto_message_text(pid, pid == PROTO_PLAYER_PID ? 0 : 1);
}

int proto_action_can_look_at(int pid)
{
    (void)pid;
    return 1;
}

// A critter can be talked to as soon as its prototype is found. Other types need the flag.
int proto_action_can_talk_to(int pid)
{
    Proto* proto;
    if (pid == -1 || proto_ptr(pid, &proto) == -1)
        return 0;
    if (pid == PROTO_PLAYER_PID || pid_type(pid) == OBJ_TYPE_CRITTER)
        return 1;
    return (proto->item.extendedFlags & PROTO_EXT_CAN_TALK) != 0 ? 1 : 0;
}

// 1 when the proto carries the action's flag, or is an item of the type that allows the action without it.
static int proto_action_allowed(int pid, int flag, int item_type)
{
    Proto* proto;
    if (pid == -1 || proto_ptr(pid, &proto) == -1)
        return 0;
    // The player is judged by the flag alone, and the item type plays no part.
    if (pid == PROTO_PLAYER_PID)
        return (pc_proto.extendedFlags & flag) != 0 ? 1 : 0;
    if ((proto->item.extendedFlags & flag) != 0)
        return 1;
    return pid_type(pid) == OBJ_TYPE_ITEM && proto->item.data.type == item_type ? 1 : 0;
}

// Containers can be used even without the flag.
int proto_action_can_use(int pid)
{
    return proto_action_allowed(pid, PROTO_EXT_CAN_USE, ITEM_TYPE_CONTAINER);
}

// Drugs can be used on something even without the flag.
int proto_action_can_use_on(int pid)
{
    return proto_action_allowed(pid, PROTO_EXT_CAN_USE_ON, ITEM_TYPE_DRUG);
}

// Works the other way round from the use actions: items can be picked up by default, and a
// container only if its flag says so. Anything that is not an item gives 0.
int proto_action_can_pickup(int pid)
{
    Proto* proto;
    if (pid == -1 || pid_type(pid) != OBJ_TYPE_ITEM || proto_ptr(pid, &proto) == -1)
        return 0;
    if (proto->item.data.type == ITEM_TYPE_CONTAINER)
        return (proto->item.extendedFlags & PROTO_EXT_CAN_PICKUP) != 0 ? 1 : 0;
    return 1;
}

// Fills a critter prototype with defaults. It leaves pid at -1 and does not touch team, so the
// caller has to set the pid, as proto_player_defaults does.
int proto_critter_init(Proto* proto, int pid)
{
    if (!proto_inited)
        return -1;
    CritterProto* critter = &proto->critter;
    // Prototype numbers start at 1 and art numbers at 0: pid 0x1000005 tries art 4. If that art
    // does not exist, art 0 is used.
    int index = (pid - 1) & 0xFFF;
    if (!art_exists(art_id(OBJ_TYPE_CRITTER, index, 0, 0, 0)))
        index = 0;
    critter->pid = -1;
    // Reserves a hundred message numbers for each prototype: number 5 has its name at 500 and its
    // description at 501.
    critter->messageId = (pid & 0xFFFFFF) * 100;
    critter->fid = art_id(OBJ_TYPE_CRITTER, index, 0, 0, 0);
    critter->lightDistance = 0;
    critter->lightIntensity = 0;
    critter->flags = 0x20000000;
    critter->extendedFlags = 0x6000;
    critter->sid = -1;
    critter->data.flags = 0;
    critter->data.bodyType = 0;
    critter->data.experience = 60;
    critter->data.killType = 0;
    critter->headFid = -1;
    critter->aiPacket = 1;
    stat_set_defaults(&critter->data);
    skill_set_defaults(&critter->data);
    return 0;
}

// Zeroes the inventory without freeing what it holds. An object that owns items must have them
// released first, as proto_dude_init does with obj_inven_free.
int clear_pupdate_data(Object* obj)
{
    std::memset(&obj->inventory, 0, sizeof(obj->inventory));
    std::memset(&obj->data, 0, sizeof(obj->data));
    return 0;
}

// Prepares a new object from its prototype, discarding its inventory and data block. For a critter
// the combat data is set up first, and then hit points, action points, AI packet and team are
// written over it.
int proto_update_init(Object* obj)
{
    if (!proto_ready() || obj == nullptr || obj->pid == -1)
        return -1;
    clear_pupdate_data(obj);
    if (pid_type(obj->pid) == OBJ_TYPE_CRITTER) {
        combat_data_init(obj);
        obj->data.critter.hp = stat_level(obj, STAT_MAXIMUM_HIT_POINTS);
        obj->data.critter.combat.ap = stat_level(obj, STAT_MAXIMUM_ACTION_POINTS);
        stat_recalc_derived(obj);
        obj->data.critter.combat.whoHitMe = OBJ_HANDLE_NONE;
        obj->data.critter.combat.whoHitMeCid = -1;
        Proto* proto;
        // A critter without a prototype keeps the packet and team it has at this point and still
        // returns 0. Other objects return -1 when theirs is missing.
        if (proto_ptr(obj->pid, &proto) != -1) {
            obj->data.critter.combat.aiPacket = proto->critter.aiPacket;
            obj->data.critter.combat.team = proto->critter.team;
        }
        return 0;
    }
    return proto_update_non_critter(obj);
}

// The lighter variant: it clears the inventory but not the data block. A critter's hit points and
// combat state survive, while other objects get their starting amounts again.
int proto_update_gen(Object* obj)
{
    if (!proto_ready() || obj == nullptr || obj->pid == -1)
        return -1;
    std::memset(&obj->inventory, 0, sizeof(obj->inventory));
    if (pid_type(obj->pid) == OBJ_TYPE_CRITTER)
        return 0;
    return proto_update_non_critter(obj);
}

// Builds the player afresh: object, default statistics, character file, appearance, then hit
// points. A failed load does not stop the later steps; it only makes the result -1.
int proto_dude_init(const char* path)
{
    pc_proto.fid = art_id(OBJ_TYPE_CRITTER, art_shelm_guy_num, 0, 0, 0);
    if (obj_dude != nullptr) {
        // proto_update_init below zeroes the inventory without freeing it, so items from an
        // earlier run have to be released here.
        if (proto_dude_inits > 0)
            obj_inven_free(&obj_dude->inventory);
        proto_update_init(obj_dude);
        // Overrides the packet and team that proto_update_init has just copied from the prototype.
        obj_dude->data.critter.combat.aiPacket = 0;
        obj_dude->data.critter.combat.team = 0;
    }
    proto_dude_inits++;

    // Defaults go in before the file is read, so a failed load does not leave the previous
    // character's values behind.
    proto_reset_player_state(reinterpret_cast<Proto*>(&pc_proto));
    bool loaded = pc_load_data(path) != -1;
    if (!loaded)
        proto_dude_error = true;

    // Written after the load, so these four values hold whatever the character file contained.
    pc_proto.data.baseStats[29] = 100;
    pc_proto.data.bodyType = 0;
    pc_proto.data.experience = 0;
    pc_proto.data.killType = 0;

    // Has to follow the load, because it reads the gender statistic of the new character.
    proto_dude_update_gender();
    inven_reset_dude();
    if (obj_dude != nullptr) {
        if ((obj_dude->flags & OBJECT_FLAT) != 0)
            obj_toggle_flat(obj_dude, nullptr);
        obj_dude->flags &= ~OBJECT_NO_BLOCK;
        // The earlier recalculation ran on default statistics. The loaded ones need another before
        // the hit points are adjusted.
        stat_recalc_derived(obj_dude);
        critter_adjust_hits(obj_dude, 10000);
    }
    if (proto_dude_error)
        debug_printf("\n ** Error in proto_dude_init()! **\n");
    // Reported once: the next load that succeeds reports nothing.
    proto_dude_error = false;
    return loaded ? 0 : -1;
}

// Selects the body art by gender and applies it to the player object and to pc_proto.
int proto_dude_update_gender()
{
    art_shelm_guy_num = stat_level(obj_dude, STAT_GENDER) != 0 ? art_shelm_person_nums[1] : art_shelm_person_nums[0];
    // With armour worn, the object keeps its present art and only the prototype's changes.
    if (obj_dude != nullptr && inven_worn(obj_dude) == nullptr) {
        // The weapon code of the current art is kept only while a hand holds something; with both
        // hands empty it becomes 0.
        int weapon = 0;
        if (inven_right_hand(obj_dude) != nullptr || inven_left_hand(obj_dude) != nullptr)
            weapon = fid_weapon_code(obj_dude->fid);
        obj_change_fid(obj_dude, art_id(OBJ_TYPE_CRITTER, art_shelm_guy_num, 0, weapon, 0), nullptr);
    }
    pc_proto.fid = art_id(OBJ_TYPE_CRITTER, art_shelm_guy_num, 0, 0, 0);
    return 0;
}

// Returns 0 even when there is no player or prototype and nothing was reset.
int ResetPlayer()
{
    Proto* proto;
    if (obj_dude == nullptr || proto_ptr(obj_dude->pid, &proto) == -1)
        return 0;
    proto_reset_player_state(proto);
    return 0;
}

// The return value is the kind of the member, telling the caller which field of value to read, or
// -1 when there is no prototype. An unknown member also returns the integer kind, with value left
// unwritten.
int proto_data_member(int pid, int member, ProtoDataMemberValue* value)
{
    if (pid == -1)
        return -1;
    // The player is treated as a critter by name, without decoding the type from the pid.
    int type = pid == PROTO_PLAYER_PID ? OBJ_TYPE_CRITTER : pid_type(pid);
    if (type > OBJ_TYPE_MISC)
        return PROTO_DATA_MEMBER_TYPE_INT;
    Proto* proto;
    if (proto_ptr(pid, &proto) == -1)
        return -1;

    if (type == OBJ_TYPE_TILE) {
        proto_member_unimplemented();
        return PROTO_DATA_MEMBER_TYPE_INT;
    }
    // Members 0 to 3 come from the common header or the messages, so they work for every type that
    // gets this far.
    switch (member) {
    case 0:
        value->integerValue = proto->header.pid;
        return PROTO_DATA_MEMBER_TYPE_INT;
    case 1:
        value->stringValue = proto_name(pid);
        return PROTO_DATA_MEMBER_TYPE_STRING;
    case 2:
        value->stringValue = proto_description(pid);
        return PROTO_DATA_MEMBER_TYPE_STRING;
    case 3:
        value->integerValue = proto->header.fid;
        return PROTO_DATA_MEMBER_TYPE_INT;
    }
    // Misc prototypes have their own layout after the header and must not be read through the
    // shared item view below.
    if (type == OBJ_TYPE_MISC) {
        switch (member) {
        case 4:
            value->integerValue = proto->misc.data.lightDistance;
            return PROTO_DATA_MEMBER_TYPE_INT;
        case 5:
            value->integerValue = proto->misc.data.lightIntensity;
            return PROTO_DATA_MEMBER_TYPE_INT;
        case 6:
            value->integerValue = proto->misc.data.flags;
            return PROTO_DATA_MEMBER_TYPE_INT;
        case 7:
            value->integerValue = proto->misc.data.extendedFlags;
            return PROTO_DATA_MEMBER_TYPE_INT;
        }
        proto_member_unimplemented();
        return PROTO_DATA_MEMBER_TYPE_INT;
    }

    // Items, critters, scenery and walls share the words up to the script.
    ItemProto* common = &proto->item;
    switch (member) {
    case 4:
        value->integerValue = common->lightDistance;
        return PROTO_DATA_MEMBER_TYPE_INT;
    case 5:
        value->integerValue = common->lightIntensity;
        return PROTO_DATA_MEMBER_TYPE_INT;
    case 6:
        value->integerValue = common->flags;
        return PROTO_DATA_MEMBER_TYPE_INT;
    case 7:
        value->integerValue = common->extendedFlags;
        return PROTO_DATA_MEMBER_TYPE_INT;
    case 8:
        value->integerValue = common->sid;
        return PROTO_DATA_MEMBER_TYPE_INT;
    }

    // Stays -2 unless a case below knows the member for this type.
    int result = -2;
    switch (type) {
    case OBJ_TYPE_ITEM: {
        ItemProtoData* item = &proto->item.data;
        switch (member) {
        // From 9 on, a number depends on the type: 9 is the kind of an item or scenery but the
        // material of a wall, and 11 is the material of items and scenery.
        case 9: value->integerValue = item->type; result = 1; break;
        case 11: value->integerValue = item->material; result = 1; break;
        case 12: value->integerValue = item->size; result = 1; break;
        case 13: value->integerValue = item->weight; result = 1; break;
        case 14: value->integerValue = item->cost; result = 1; break;
        case 15: value->integerValue = item->inventoryFid; result = 1; break;
        }
        break;
    }
    case OBJ_TYPE_CRITTER:
        if (member == 10) {
            value->integerValue = proto->critter.headFid;
            result = 1;
        }
        break;
    case OBJ_TYPE_SCENERY:
        if (member == 9) {
            value->integerValue = proto->scenery.data.type;
            result = 1;
        } else if (member == 11) {
            value->integerValue = proto->scenery.data.material;
            result = 1;
        }
        break;
    case OBJ_TYPE_WALL:
        if (member == 9) {
            value->integerValue = proto->wall.data.material;
            result = 1;
        }
        break;
    }
    // Members that do not exist for this type, such as 10 for an item, end here.
    if (result == -2) {
        proto_member_unimplemented();
        return PROTO_DATA_MEMBER_TYPE_INT;
    }
    return result;
}

} // namespace drovane
