// Party members: the critters that follow the player between maps, their scripts carried across map
// changes, and the party block of the saved game.
// Up the layers: members carry their scripts across maps.
#include "game/rules/party.h"

#include <cstring>
#include <vector>

#include "game/rules/combat_ai.h"
#include "game/rules/critter.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/base/game_saves.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "platform.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"
#include "plib/vxw/win.h"

namespace drovane {

PartyMember partyMemberList[PARTY_MEMBER_CAPACITY];
int partyMemberCount = 0;
int partyMemberItemCount = PARTY_ITEM_COUNT_FIRST;

namespace {

constexpr int MEMBER_ID_BASE = 18000;
constexpr int ITEM_ID_BASE = 20000;
constexpr unsigned MEMBER_OBJECT_FLAGS = OBJECT_TEMPORARY | OBJECT_NO_REMOVE;
constexpr int MEMBER_SCRIPT_FLAGS = SCRIPT_FLAG_NO_SAVE | SCRIPT_FLAG_NO_REMOVE;

// Critters a map may still hold a copy of after they joined.
constexpr int kSpecialPids[] = {0x100003F, 0x100004C, 0x100007A, 0x10000D2, 0x100012E};

bool partyStatePrepped = false;
PartyMember* itemSaveListHead = nullptr;
int newObjIdCounter = ITEM_ID_BASE;
PartyMemberAddFunc member_add_hook = nullptr;

int member_id(int pid)
{
    return MEMBER_ID_BASE + (pid & 0xFFFFFF);
}

int member_sid(int pid)
{
    return (SCRIPT_TYPE_CRITTER << 24) | member_id(pid);
}

// Memory that runs out while scripts are carried across a map change leaves the world without a consistent
// set of scripts: the program ends.
void fatal(const char* text)
{
    VXWSystemError(text);
    platform_exit(1);
}

// The object of the entry; null once it is destroyed.
Object* member_at(int index)
{
    return obj_from_handle(partyMemberList[index].object);
}

// The object's script; null when it has none, or when the record its identifier names is held by another object
// still there: that one is never carried off, marked or rebound as this one's.
Script* script_of(Object* object)
{
    Script* script = nullptr;
    if (object == nullptr || scr_ptr(object->sid, &script) == -1) {
        return nullptr;
    }
    Object* owner = scr_owner(script);
    return owner == nullptr || owner == object ? script : nullptr;
}

// The slice of the map's local variables the script owns, or null when it has none or it lies outside
// the block.
int* script_locals(Script* script)
{
    if (script->local_vars_count <= 0 || script->local_vars_offset == -1 || map_local_vars == nullptr) {
        return nullptr;
    }
    if (script->local_vars_offset < 0 || script->local_vars_offset > num_map_local_vars - script->local_vars_count) {
        return nullptr;
    }
    return map_local_vars + script->local_vars_offset;
}

// Owned copies of a script record and its local variables; false when memory runs out.
bool copy_script(Script* script, Script** scriptCopy, int** varsCopy)
{
    *scriptCopy = static_cast<Script*>(mem_malloc(sizeof(Script)));
    *varsCopy = nullptr;
    if (*scriptCopy == nullptr) {
        return false;
    }
    std::memcpy(*scriptCopy, script, sizeof(Script));
    int* vars = script_locals(script);
    if (vars != nullptr) {
        size_t size = sizeof(int) * static_cast<size_t>(script->local_vars_count);
        *varsCopy = static_cast<int*>(mem_malloc(size));
        if (*varsCopy == nullptr) {
            mem_free(*scriptCopy);
            *scriptCopy = nullptr;
            return false;
        }
        std::memcpy(*varsCopy, vars, size);
    } else {
        (*scriptCopy)->local_vars_count = 0;
        (*scriptCopy)->local_vars_offset = -1;
    }
    return true;
}

// Writes a saved record over a new script of the type; the new script's record, or null.
Script* restore_script(Script* copy, int* vars, int type, const char* createError, const char* findError)
{
    int sid;
    if (scr_new(&sid, type) == -1) {
        fatal(createError);
        return nullptr;
    }
    Script* script = nullptr;
    if (scr_ptr(sid, &script) == -1) {
        fatal(findError);
        return nullptr;
    }
    std::memcpy(script, copy, sizeof(Script));
    // The identifier of the old map may belong to a script of this one: until the caller names it, the record
    // keeps the free one it was made with.
    script->sid = sid;
    script->program = nullptr;
    script->local_vars_offset = -1;
    if (vars != nullptr && copy->local_vars_count > 0) {
        int offset = map_malloc_local_var(copy->local_vars_count);
        if (offset >= 0 && map_local_vars != nullptr) {
            std::memcpy(map_local_vars + offset, vars, sizeof(int) * static_cast<size_t>(copy->local_vars_count));
            script->local_vars_offset = offset;
        } else {
            script->local_vars_count = 0;
        }
    } else {
        script->local_vars_count = 0;
    }
    return script;
}

// The identifier for a carried item's script restored on a new map: the next number of the count that no other
// script of that map holds, since the map's own item scripts were numbered without regard to the count. Past
// the largest number the count starts again at its base. The restored record's own identifier when every
// number is taken.
int free_item_sid(const Script* restored)
{
    for (int tries = 0; tries <= PARTY_ITEM_COUNT_LAST - PARTY_ITEM_COUNT_FIRST; tries++) {
        int count = partyMemberItemCount;
        partyMemberItemCount = count >= PARTY_ITEM_COUNT_LAST ? PARTY_ITEM_COUNT_FIRST : count + 1;
        int sid = (SCRIPT_TYPE_ITEM << 24) | count;
        Script* holder = nullptr;
        if (scr_ptr(sid, &holder) == -1 || holder == restored) {
            return sid;
        }
    }
    return restored->sid;
}

bool id_in_inventory(Inventory* inventory, int id)
{
    for (int i = 0; i < inventory->length; i++) {
        Object* item = inventory->items[i].item;
        if (item->id == id || id_in_inventory(&item->inventory, id)) {
            return true;
        }
    }
    return false;
}

// True when an object of the map, or an item carried by one at any depth, has the identifier.
bool partyMemberNewObjIDRecurseFind(int id)
{
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->id == id || id_in_inventory(&object->inventory, id)) {
            return true;
        }
    }
    return false;
}

int partyMemberNewObjID()
{
    do {
        newObjIdCounter++;
    } while (partyMemberNewObjIDRecurseFind(newObjIdCounter));
    return newObjIdCounter;
}

// An item that names a script no longer there goes on without one: the name could only come to mean another
// object's script once the next map's scripts are in.
void drop_missing_script(Object* item, const char* text)
{
    debug_printf("%s", text);
    item->sid = -1;
}

// Carries the script of an item (and of everything inside it) across a map change.
void partyMemberItemSave(Object* item)
{
    Script* script = script_of(item);
    if (script == nullptr && item->sid != -1) {
        drop_missing_script(item, "\n  Error!: partyMemberItemSave: Can't find script!");
    }
    if (script != nullptr) {
        if (item->id < ITEM_ID_BASE) {
            int id = partyMemberNewObjID();
            item->id = id;
            script->owner_id = id;
        }
        PartyMember* node = static_cast<PartyMember*>(mem_malloc(sizeof(PartyMember)));
        if (node == nullptr || !copy_script(script, &node->script, &node->vars)) {
            mem_free(node);
            fatal("\n  Error!: partyMemberItemSave: Out of memory!");
            return;
        }
        node->object = obj_handle(item);
        node->next = itemSaveListHead;
        itemSaveListHead = node;
    }
    for (int i = 0; i < item->inventory.length; i++) {
        partyMemberItemSave(item->inventory.items[i].item);
    }
}

void partyMemberPrepItemSave(Object* item)
{
    if (item->sid != -1) {
        Script* script = script_of(item);
        if (script == nullptr) {
            drop_missing_script(item, "\n  Error!: partyMemberPrepItemSaveAll: Can't find script!");
        } else {
            script->flags |= MEMBER_SCRIPT_FLAGS;
        }
    }
    for (int i = 0; i < item->inventory.length; i++) {
        partyMemberPrepItemSave(item->inventory.items[i].item);
    }
}

void free_copies(PartyMember* entry)
{
    mem_free(entry->script);
    mem_free(entry->vars);
    entry->script = nullptr;
    entry->vars = nullptr;
}

void free_item_list()
{
    while (itemSaveListHead != nullptr) {
        PartyMember* node = itemSaveListHead;
        itemSaveListHead = node->next;
        free_copies(node);
        mem_free(node);
    }
}

// The marks that keep members out of the saved map, on (true) or off.
void mark_members(bool on)
{
    for (int i = 0; i < partyMemberCount; i++) {
        Object* object = member_at(i);
        Script* script = script_of(object);
        if (script != nullptr) {
            if (on) {
                script->flags |= MEMBER_SCRIPT_FLAGS;
            } else {
                script->flags &= ~MEMBER_SCRIPT_FLAGS;
            }
        }
        if (i > 0 && object != nullptr) {
            if (on) {
                object->flags |= MEMBER_OBJECT_FLAGS;
            } else {
                object->flags &= ~MEMBER_OBJECT_FLAGS;
            }
        }
    }
}

bool is_special_pid(int pid)
{
    for (int special : kSpecialPids) {
        if (special == pid) {
            return true;
        }
    }
    return false;
}

} // namespace

void party_set_member_add_hook(PartyMemberAddFunc func)
{
    member_add_hook = func;
}

int partyMemberAdd(Object* object)
{
    if (member_add_hook != nullptr) {
        return member_add_hook(object);
    }
    if (object == nullptr || partyMemberCount >= PARTY_MEMBER_CAPACITY) {
        return -1;
    }
    // Entry 0 is the player: a player made anew when objects restart replaces the one that went, even one
    // made at the old one's address (it has no party identity yet).
    if (object == obj_dude
        && (partyMemberCount == 0 || member_at(0) != obj_dude || obj_dude->id != member_id(obj_dude->pid))) {
        // A game left while the party was set aside for a map change kept the old player's script copy.
        free_copies(&partyMemberList[0]);
        partyMemberList[0] = PartyMember{};
        partyMemberList[0].object = obj_handle(obj_dude);
        if (partyMemberCount == 0) {
            partyMemberCount = 1;
        }
        obj_dude->id = member_id(obj_dude->pid);
        return 0;
    }
    for (int i = 0; i < partyMemberCount; i++) {
        Object* member = member_at(i);
        if (member != nullptr && (member == object || member->pid == object->pid)) {
            return 0;
        }
    }
    if (partyStatePrepped) {
        debug_printf("\npartyMemberAdd DENIED: %s\n", critter_name(object));
        return -1;
    }
    PartyMember& entry = partyMemberList[partyMemberCount];
    entry = PartyMember{};
    entry.object = obj_handle(object);
    object->flags |= MEMBER_OBJECT_FLAGS;
    object->id = member_id(object->pid);
    partyMemberCount++;
    Script* script = script_of(object);
    if (script != nullptr) {
        script->flags |= MEMBER_SCRIPT_FLAGS;
        script->owner_id = object->id;
        // A script of the map may hold the member's identifier: the script keeps its own then.
        if (scr_ptr(member_sid(object->pid), nullptr) == -1) {
            script_q_rename(object, script->sid, member_sid(object->pid));
            script->sid = member_sid(object->pid);
        }
        object->sid = script->sid;
    }
    combatai_switch_team(object, 0);
    return 0;
}

int partyMemberRemove(Object* object)
{
    if (object == nullptr || partyMemberCount == 0) {
        return -1;
    }
    int index = 1;
    while (index < partyMemberCount && partyMemberList[index].object != obj_handle(object)) {
        index++;
    }
    if (index >= partyMemberCount) {
        return -1;
    }
    if (partyStatePrepped) {
        debug_printf("\npartyMemberRemove DENIED: %s\n", critter_name(object));
        return -1;
    }
    partyMemberList[index].object = partyMemberList[partyMemberCount - 1].object;
    partyMemberList[partyMemberCount - 1] = PartyMember{};
    partyMemberCount--;
    object->flags &= ~MEMBER_OBJECT_FLAGS;
    Script* script = script_of(object);
    if (script != nullptr) {
        script->flags &= ~MEMBER_SCRIPT_FLAGS;
    }
    return 0;
}

void partyMemberForget(Object* object)
{
    // Even while the party is prepared: the object goes, and no entry may go on naming it.
    ObjectHandle handle = obj_handle(object);
    for (int index = 1; index < partyMemberCount; index++) {
        if (partyMemberList[index].object != handle) {
            continue;
        }
        PartyMember& member = partyMemberList[index];
        if (member.script != nullptr || member.vars != nullptr) {
            mem_free(member.script);
            mem_free(member.vars);
        }
        member = partyMemberList[partyMemberCount - 1];
        partyMemberList[partyMemberCount - 1] = PartyMember{};
        partyMemberCount--;
        return;
    }
}

int partyMemberPrepSave()
{
    partyStatePrepped = true;
    mark_members(false);
    return 0;
}

int partyMemberUnPrepSave()
{
    mark_members(true);
    partyStatePrepped = false;
    return 0;
}

int partyMemberSave(DB_FILE* stream)
{
    if (db_fwriteInt(stream, partyMemberCount) == -1 || db_fwriteInt(stream, partyMemberItemCount) == -1) {
        return -1;
    }
    for (int i = 1; i < partyMemberCount; i++) {
        if (db_fwriteInt(stream, member_at(i)->id) == -1) {
            return -1;
        }
    }
    return 0;
}

int partyMemberLoad(DB_FILE* stream)
{
    int count;
    int itemCount;
    if (db_freadInt(stream, &count) == -1 || db_freadInt(stream, &itemCount) == -1) {
        return -1;
    }
    // The list holds 20 entries: a larger count is a damaged file, not a party. The item count starts at its
    // base and never leaves the range an item script's identifier holds.
    if (count < 0 || count > PARTY_MEMBER_CAPACITY || itemCount < PARTY_ITEM_COUNT_FIRST
        || itemCount > PARTY_ITEM_COUNT_LAST) {
        debug_printf("\n  Error: partyMemberLoad: counts out of range!");
        return -1;
    }
    partyMemberItemCount = itemCount;
    partyMemberList[0] = PartyMember{};
    partyMemberList[0].object = obj_handle(obj_dude);
    partyMemberCount = 1;
    for (int i = 1; i < count; i++) {
        int id;
        if (db_freadInt(stream, &id) == -1) {
            return -1;
        }
        Object* found = nullptr;
        for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
            if (object->id == id) {
                found = object;
                break;
            }
        }
        if (found == nullptr) {
            debug_printf("\n  Error: partyMemberLoad: Can't match ID!");
            return -1;
        }
        partyMemberList[i] = PartyMember{};
        partyMemberList[i].object = obj_handle(found);
        partyMemberCount = i + 1;
    }
    if (count != 0) {
        mark_members(true);
        partyStatePrepped = false;
    }
    partyFixMultipleMembers();
    return 0;
}

int partyMemberPrepLoad()
{
    if (partyStatePrepped) {
        return -1;
    }
    partyStatePrepped = true;
    for (int i = 0; i < partyMemberCount; i++) {
        PartyMember& entry = partyMemberList[i];
        Object* member = obj_from_handle(entry.object);
        Script* script = script_of(member);
        if (script == nullptr) {
            debug_printf("\n  Error!: partyMemberPrepLoad: Can't find script!");
        } else {
            free_copies(&entry);
            if (!copy_script(script, &entry.script, &entry.vars)) {
                fatal("\n  Error!: partyMemberPrepLoad: Out of memory!");
                return -1;
            }
        }
        if (member == nullptr) {
            continue;
        }
        // A member without a script (a player killed, a follower that never had one) still carries its items:
        // their scripts would go with the old map while the items went on naming them.
        Inventory& inventory = member->inventory;
        for (int k = 0; k < inventory.length; k++) {
            partyMemberItemSave(inventory.items[k].item);
        }
        if (script != nullptr) {
            script->flags &= ~MEMBER_SCRIPT_FLAGS;
            scr_remove(script->sid);
        }
    }
    return 0;
}

int partyMemberRecoverLoad()
{
    if (!partyStatePrepped) {
        debug_printf("\npartyMemberRecoverLoad DENIED");
        return -1;
    }
    for (int i = 0; i < partyMemberCount; i++) {
        PartyMember& entry = partyMemberList[i];
        if (entry.script == nullptr) {
            continue;
        }
        Script* script = restore_script(entry.script, entry.vars, SCRIPT_TYPE_CRITTER,
            "\n  Error!: partyMemberRecoverLoad: Can't create script!",
            "\n  Error!: partyMemberRecoverLoad: Can't find script!");
        if (script == nullptr) {
            free_copies(&entry);
            continue;
        }
        Object* member = obj_from_handle(entry.object);
        if (member == nullptr) {
            // Destroyed while the party was prepared: its copied script has no owner left.
            scr_remove(script->sid);
            free_copies(&entry);
            continue;
        }
        // The member's own identifier, unless a script of the new map holds it: then the free one it was made
        // with, so that neither runs the other's.
        if (scr_ptr(member_sid(member->pid), nullptr) == -1) {
            script->sid = member_sid(member->pid);
        }
        script_q_rename(member, entry.script->sid, script->sid);
        member->sid = script->sid;
        script->flags &= ~(SCRIPT_FLAG_LOADED | SCRIPT_FLAG_EXECUTED);
        script->flags |= MEMBER_SCRIPT_FLAGS;
        free_copies(&entry);
        debug_printf("[Party Member %d]: %s\n", i, critter_name(member));
    }
    while (itemSaveListHead != nullptr) {
        PartyMember* node = itemSaveListHead;
        itemSaveListHead = node->next;
        Script* script = restore_script(node->script, node->vars, SCRIPT_TYPE_ITEM,
            "\n  Error!: partyMemberItemRecover: Can't create script!",
            "\n  Error!: partyMemberItemRecover: Can't find script!");
        Object* item = obj_from_handle(node->object);
        if (script != nullptr && item == nullptr) {
            // The item was destroyed while its script was carried: the script goes with it.
            scr_remove(script->sid);
        } else if (script != nullptr) {
            script->sid = free_item_sid(script);
            script_q_rename(item, node->script->sid, script->sid);
            item->sid = script->sid;
            script->flags &= ~(SCRIPT_FLAG_LOADED | SCRIPT_FLAG_EXECUTED | MEMBER_SCRIPT_FLAGS);
        }
        free_copies(node);
        mem_free(node);
    }
    partyStatePrepped = false;
    if (!game_saves_is_loading()) {
        partyFixMultipleMembers();
    }
    return 0;
}

int partyMemberPrepItemSaveAll()
{
    for (int i = 0; i < partyMemberCount; i++) {
        Object* member = member_at(i);
        if (member == nullptr) {
            continue;
        }
        for (int k = 0; k < member->inventory.length; k++) {
            partyMemberPrepItemSave(member->inventory.items[k].item);
        }
    }
    return 0;
}

void partyMemberClear()
{
    if (partyStatePrepped) {
        partyMemberUnPrepSave();
    }
    while (partyMemberCount > 1) {
        partyMemberRemove(member_at(partyMemberCount - 1));
    }
    for (int i = 0; i < PARTY_MEMBER_CAPACITY; i++) {
        free_copies(&partyMemberList[i]);
    }
    scr_remove_all();
    free_item_list();
    partyMemberItemCount = PARTY_ITEM_COUNT_FIRST;
    partyStatePrepped = false;
}

int partyMemberSyncPosition()
{
    for (int i = 1; i < partyMemberCount; i++) {
        Object* member = member_at(i);
        if ((member->flags & OBJECT_HIDDEN) == 0) {
            obj_attempt_placement(member, obj_dude->tile, obj_dude->elevation, 2);
        }
    }
    return 0;
}

int partyMemberRestingHeal(int hours)
{
    int times = hours / 3;
    if (times == 0) {
        return 0;
    }
    for (int i = 0; i < partyMemberCount; i++) {
        Object* member = member_at(i);
        if (pid_type(member->pid) == OBJ_TYPE_CRITTER) {
            critter_adjust_hits(member, times * stat_level(member, STAT_HEALING_RATE));
        }
    }
    return 1;
}

Object* partyMemberFindObjFromPid(int pid)
{
    for (int i = 0; i < partyMemberCount; i++) {
        Object* member = member_at(i);
        if (member != nullptr && member->pid == pid) {
            return member;
        }
    }
    return nullptr;
}

bool isPartyMember(Object* object)
{
    if (object == nullptr || object->id < MEMBER_ID_BASE) {
        return false;
    }
    for (int i = 0; i < partyMemberCount; i++) {
        if (partyMemberList[i].object == obj_handle(object)) {
            return true;
        }
    }
    return false;
}

int getPartyMemberCount()
{
    int count = partyMemberCount;
    for (int i = 1; i < partyMemberCount; i++) {
        if ((member_at(i)->flags & OBJECT_HIDDEN) != 0) {
            count--;
        }
    }
    return count;
}

int partyFixMultipleMembers()
{
    debug_printf("\n\n\n[Party Members]:");
    int critterCount = 0;
    // Erasing while the object lists are walked would break the walk: the copies are gathered first.
    // By handle: destroying one may destroy another of them.
    std::vector<ObjectHandle> doubles;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (pid_type(object->pid) != OBJ_TYPE_CRITTER) {
            continue;
        }
        critterCount++;
        if (!is_special_pid(object->pid)) {
            continue;
        }
        debug_printf("\n   PM: %s", critter_name(object));
        Object* member = partyMemberFindObjFromPid(object->pid);
        bool hasScript = object->sid != -1;
        if (member == object) {
            if (!hasScript) {
                debug_printf("\nError: Attempting to destroy evil critter doppleganger FAILED!");
            }
            continue;
        }
        if (member == nullptr && hasScript) {
            continue;
        }
        doubles.push_back(obj_handle(object));
    }
    for (ObjectHandle handle : doubles) {
        Object* object = obj_from_handle(handle);
        if (object == nullptr) {
            continue;
        }
        debug_printf("\nDestroying evil critter doppleganger!");
        Object* member = partyMemberFindObjFromPid(object->pid);
        if (member != nullptr && object->sid == member->sid) {
            object->sid = -1;
        }
        if (object->sid != -1) {
            scr_remove(object->sid);
            object->sid = -1;
        } else if (queue_remove_this(object, EVENT_TYPE_SCRIPT) == -1) {
            debug_printf("\nERROR Removing Timed Events on FIX remove!!\n");
        }
        obj_erase_object(object, nullptr);
    }
    for (int i = 0; i < partyMemberCount; i++) {
        Script* script = script_of(member_at(i));
        if (script != nullptr) {
            script->owner = partyMemberList[i].object;
        } else if (member_at(i)->sid != -1) {
            debug_printf("\nError: Failed to fix party member critter scripts!");
        }
    }
    debug_printf("\nTotal Critter Count: %d\n\n", critterCount);
    return 0;
}

} // namespace drovane
