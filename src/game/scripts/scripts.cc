// Game scripts: script instances, their identifiers, the five per-type lists and the scripts' local variables.
#include "game/scripts/scripts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/scripts/scripts_local.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "int/export.h"
#include "int/intrpret.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

ScriptList scriptlists[SCRIPT_TYPE_COUNT];

namespace {

// Serials live in the identifier's low 24 bits.
constexpr int SCRIPT_SERIAL_MASK = 0xFFFFFF;
// Identifiers of the party start here; generated ones stay below.
constexpr int OBJ_ID_PARTY_FIRST = 18000;
constexpr int OBJ_ID_FIRST = 4;

int obj_id_counter = OBJ_ID_FIRST;

// The sid of the ownerless script whose timers are being removed.
int removing_sid = -1;

int remove_own_timer(Object* /*object*/, void* data)
{
    ScriptTimerEvent* payload = static_cast<ScriptTimerEvent*>(data);
    return payload != nullptr && payload->sid == removing_sid ? 1 : 0;
}

Script* scr_find(int sid)
{
    unsigned type = static_cast<unsigned>(sid) >> 24;
    if (type >= SCRIPT_TYPE_COUNT) {
        return nullptr;
    }
    for (ScriptListExtent* extent = scriptlists[type].head; extent != nullptr; extent = extent->next) {
        for (int i = 0; i < extent->length; i++) {
            if (extent->scripts[i].sid == sid) {
                return &extent->scripts[i];
            }
        }
    }
    return nullptr;
}

// An identifier of the type that no script of its list holds. The probe walks the whole serial space, wrapping,
// so two scripts never share an identifier; a list holds far fewer scripts than there are serials.
int free_sid(int type)
{
    ScriptList* list = &scriptlists[type];
    int serial = list->next_serial & SCRIPT_SERIAL_MASK;
    list->next_serial = (list->next_serial + 1) & SCRIPT_SERIAL_MASK;
    while (scr_find(type << 24 | serial) != nullptr) {
        serial = (serial + 1) & SCRIPT_SERIAL_MASK;
    }
    return type << 24 | serial;
}

void add_inventory_ids(const Inventory& inventory, std::vector<int>& ids)
{
    for (int i = 0; i < inventory.length; i++) {
        Object* item = inventory.items[i].item;
        if (item != nullptr) {
            ids.push_back(item->id);
            add_inventory_ids(item->inventory, ids);
        }
    }
}

// Every identifier the world and the inventories in it hold, the player's too wherever it is, sorted. Taken
// once for a new identifier: a scan of the world for each value tried made a run of taken values quadratic.
std::vector<int> ids_in_use()
{
    std::vector<int> ids;
    if (obj_dude != nullptr) {
        ids.push_back(obj_dude->id);
        add_inventory_ids(obj_dude->inventory, ids);
    }
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        ids.push_back(object->id);
        add_inventory_ids(object->inventory, ids);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool extent_listed(const ScriptList& list, const ScriptListExtent* wanted)
{
    for (ScriptListExtent* extent = list.head; extent != nullptr; extent = extent->next) {
        if (extent == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace

bool scr_sid_unset(int sid)
{
    if (sid == SCRIPT_SID_UNSET) {
        debug_printf("\nERROR: scr_ptr called with UN-SET id #!!!!");
        return true;
    }
    return false;
}

int scr_ptr(int sid, Script** out)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    if (sid == -1 || scr_sid_unset(sid)) {
        return -1;
    }
    Script* script = scr_find(sid);
    if (script == nullptr) {
        return -1;
    }
    if (out != nullptr) {
        *out = script;
    }
    return 0;
}

int scr_count(int type)
{
    if (type < 0 || type >= SCRIPT_TYPE_COUNT) {
        return 0;
    }
    int count = 0;
    for (ScriptListExtent* extent = scriptlists[type].head; extent != nullptr; extent = extent->next) {
        count += extent->length;
    }
    return count;
}

int scr_new(int* sidPtr, int type)
{
    if (sidPtr == nullptr || type < 0 || type >= SCRIPT_TYPE_COUNT) {
        return -1;
    }
    ScriptList* list = &scriptlists[type];
    ScriptListExtent* extent = list->tail;
    if (extent == nullptr || extent->length == SCRIPT_LIST_EXTENT_SIZE) {
        ScriptListExtent* fresh = static_cast<ScriptListExtent*>(mem_malloc(sizeof(ScriptListExtent)));
        if (fresh == nullptr) {
            return -1;
        }
        fresh->length = 0;
        fresh->next = nullptr;
        if (list->tail == nullptr) {
            list->head = fresh;
        } else {
            list->tail->next = fresh;
        }
        list->tail = fresh;
        list->length++;
        extent = fresh;
    }

    Script* script = &extent->scripts[extent->length];
    std::memset(script, 0, sizeof(*script));
    script->sid = free_sid(type);
    script->built_tile = -1;
    script->radius = -1;
    script->index = -1;
    script->owner_id = -1;
    script->local_vars_offset = -1;
    script->action_num = -1;
    extent->length++;
    *sidPtr = script->sid;
    return 0;
}

int scr_remove_local_vars(Script* script)
{
    if (script == nullptr) {
        return -1;
    }
    int count = script->local_vars_count;
    int offset = script->local_vars_offset;
    if (count <= 0 || num_map_local_vars == 0 || offset == -1) {
        return 0;
    }
    if (offset < 0 || offset + count > num_map_local_vars) {
        // A slice that does not lie in the block has nothing to give back.
        script->local_vars_offset = -1;
        return 0;
    }
    int total = num_map_local_vars - count;
    if (offset + count != num_map_local_vars) {
        int behind = num_map_local_vars - (offset + count);
        std::memmove(map_local_vars + offset, map_local_vars + offset + count, sizeof(int) * (size_t)behind);
        std::memmove(map_local_pointers + offset, map_local_pointers + offset + count,
            sizeof(int32_t) * (size_t)behind);
        for (ScriptList& list : scriptlists) {
            for (ScriptListExtent* extent = list.head; extent != nullptr; extent = extent->next) {
                for (int i = 0; i < extent->length; i++) {
                    if (extent->scripts[i].local_vars_offset > offset) {
                        extent->scripts[i].local_vars_offset -= count;
                    }
                }
            }
        }
    }
    num_map_local_vars = total;
    script->local_vars_offset = -1;
    if (total == 0) {
        mem_free(map_local_vars);
        mem_free(map_local_pointers);
        map_local_vars = nullptr;
        map_local_pointers = nullptr;
        return 0;
    }
    int* values = static_cast<int*>(mem_realloc(map_local_vars, sizeof(int) * (size_t)total));
    int32_t* pointers = static_cast<int32_t*>(mem_realloc(map_local_pointers, sizeof(int32_t) * (size_t)total));
    if (values == nullptr || pointers == nullptr) {
        debug_printf("\nError in mem_realloc in scr_remove_local_vars!\n");
    }
    if (values != nullptr) {
        map_local_vars = values;
    }
    if (pointers != nullptr) {
        map_local_pointers = pointers;
    }
    return 0;
}

namespace {

// Held by an object other than this one.
bool held_by_other(const Script* script, const Object* object)
{
    Object* owner = scr_owner(script);
    return owner != nullptr && owner != object;
}

// Records of one identifier: the map's own and one restored with it. The one of them made for the object: its
// owner identifier is the object's, and no other object holds it; null when there is none.
Script* own_record(const Object* object)
{
    unsigned type = static_cast<unsigned>(object->sid) >> 24;
    for (ScriptListExtent* extent = scriptlists[type].head; extent != nullptr; extent = extent->next) {
        for (int i = 0; i < extent->length; i++) {
            Script* script = &extent->scripts[i];
            if (script->sid == object->sid && script->owner_id == object->id && !held_by_other(script, object)) {
                return script;
            }
        }
    }
    return nullptr;
}

// Links the object with a record of its identifier; one that is not the first record of it takes a free one.
Script* take_record(Object* object, Script* claimed, const Script* first)
{
    if (claimed != first) {
        claimed->sid = free_sid(static_cast<int>(static_cast<unsigned>(object->sid) >> 24));
        script_q_rename(object, object->sid, claimed->sid);
    }
    claimed->owner = obj_handle(object);
    object->sid = claimed->sid;
    return claimed;
}

} // namespace

Script* scr_claim_own(Object* object)
{
    Script* first = scr_find(object->sid);
    Script* own = first != nullptr ? own_record(object) : nullptr;
    return own != nullptr ? take_record(object, own, first) : nullptr;
}

Script* scr_claim(Object* object)
{
    Script* first = scr_find(object->sid);
    if (first == nullptr) {
        return nullptr;
    }
    // Each object takes the record made for it, whichever of them comes first.
    Script* claimed = own_record(object);
    if (claimed == nullptr && !held_by_other(first, object)) {
        claimed = first;
    }
    if (claimed == nullptr) {
        debug_printf("\nError connecting object to script: another object holds it!");
        // Its saved timers name the holder's identifier: they must not run the holder's procedure.
        script_q_rename(object, object->sid, -1);
        object->sid = -1;
        return nullptr;
    }
    return take_record(object, claimed, first);
}

Object* scr_owner(const Script* script)
{
    return obj_from_handle(script->owner);
}

Object* scr_source(const Script* script)
{
    return obj_from_handle(script->source);
}

Object* scr_target(const Script* script)
{
    return obj_from_handle(script->target);
}

void scr_forget_object(Object* object)
{
    if (object == nullptr) {
        return;
    }
    ObjectHandle handle = obj_handle(object);
    for (ScriptList& list : scriptlists) {
        if (handle == OBJ_HANDLE_NONE) {
            break;
        }
        for (ScriptListExtent* extent = list.head; extent != nullptr; extent = extent->next) {
            for (int i = 0; i < extent->length; i++) {
                Script& script = extent->scripts[i];
                if (script.owner == handle) {
                    script.owner = OBJ_HANDLE_NONE;
                }
                if (script.source == handle) {
                    script.source = OBJ_HANDLE_NONE;
                }
                if (script.target == handle) {
                    script.target = OBJ_HANDLE_NONE;
                }
            }
        }
    }
    scripts_forget_object(object);
}

int scr_remove(int sid)
{
    Script* script;
    if (scr_ptr(sid, &script) == -1) {
        return -1;
    }
    if ((script->flags & SCRIPT_FLAG_INACTIVE) != 0 && script->program != nullptr) {
        script->program = nullptr;
    }
    if ((script->flags & SCRIPT_FLAG_NO_REMOVE) != 0) {
        return 0;
    }
    scripts_clear_combat_requests(script);
    if (scr_remove_local_vars(script) == -1) {
        debug_printf("\nERROR Removing local vars on scr_remove!!\n");
    }
    if (scr_owner(script) != nullptr) {
        if (queue_remove_this(scr_owner(script), EVENT_TYPE_SCRIPT) == -1) {
            debug_printf("\nERROR Removing Timed Events on scr_remove!!\n");
        }
    } else {
        // Only this script's own timers: other ownerless scripts' timers carry no object either.
        removing_sid = sid;
        queue_clear_type(EVENT_TYPE_SCRIPT, remove_own_timer);
        removing_sid = -1;
    }

    ScriptList* list = &scriptlists[static_cast<unsigned>(sid) >> 24];
    ScriptListExtent* tail = list->tail;
    Script* last = &tail->scripts[tail->length - 1];
    if (script != last) {
        *script = *last;
    }
    tail->length--;
    if (tail->length == 0) {
        list->length--;
        if (list->head == tail) {
            list->head = nullptr;
            list->tail = nullptr;
        } else {
            ScriptListExtent* previous = list->head;
            while (previous->next != tail) {
                previous = previous->next;
            }
            previous->next = nullptr;
            list->tail = previous;
        }
        mem_free(tail);
    }
    return 0;
}

namespace {

// The script's slice, taken on first use; the count comes from its script list line when still 0. 0 with the
// script ready, 1 when it has no local variables, -1 when it cannot be found.
int scr_local_slice(int sid, Script** out)
{
    Script* script;
    if (scr_ptr(sid, &script) == -1) {
        return -1;
    }
    if (script->local_vars_count == 0) {
        scr_find_str_run_info(script->index, &script->run_info_flags, sid);
    }
    if (script->local_vars_count <= 0) {
        return 1;
    }
    if (script->local_vars_offset == -1) {
        int first = num_map_local_vars;
        if (map_malloc_local_var(script->local_vars_count) != first || num_map_local_vars != first
                + script->local_vars_count) {
            return -1;
        }
        script->local_vars_offset = first;
    }
    *out = script;
    return 0;
}

} // namespace

int scr_get_local_var(int sid, int n, ProgramValue& value)
{
    if (static_cast<unsigned>(sid) >> 24 == SCRIPT_TYPE_SYSTEM && sid != -1) {
        debug_printf("\nError! System scripts/Map scripts not allowed local_vars!\n");
        value.opcode = VALUE_TYPE_INT;
        value.integerValue = -1;
        return -1;
    }
    Script* script = nullptr;
    int rc = scr_local_slice(sid, &script);
    if (rc == 1) {
        return 0;
    }
    // A script reaches only its own slice: neither the map's own variables nor another script's.
    if (rc == -1 || n < 0 || n >= script->local_vars_count
        || map_get_local_var(script->local_vars_offset + n, value) == -1) {
        value.opcode = VALUE_TYPE_INT;
        value.integerValue = -1;
        return -1;
    }
    return 0;
}

int scr_set_local_var(int sid, int n, ProgramValue& value)
{
    Script* script = nullptr;
    if (scr_local_slice(sid, &script) != 0) {
        return -1;
    }
    if (n < 0 || n >= script->local_vars_count) {
        return -1;
    }
    // A write the map block refuses is reported, not passed off as done.
    return map_set_local_var(script->local_vars_offset + n, value) == -1 ? -1 : 0;
}

void scr_remove_timed_events()
{
    queue_clear_type(EVENT_TYPE_SCRIPT, nullptr);
}

void scr_clear_after_removal()
{
    scr_find_first_at(0);
    map_script_id = -1;
    clearPrograms();
    exportClearAllVariables();
}

int scr_remove_all()
{
    scr_remove_timed_events();
    scr_message_free();
    for (ScriptList& list : scriptlists) {
        ScriptListExtent* extent = list.head;
        while (extent != nullptr) {
            int i = 0;
            bool gone = false;
            while (i < extent->length) {
                Script* script = &extent->scripts[i];
                if ((script->flags & SCRIPT_FLAG_NO_REMOVE) != 0) {
                    i++;
                    continue;
                }
                ScriptListExtent* next = extent->next;
                ScriptListExtent* tail = list.tail;
                int extents = list.length;
                int tailLength = tail->length;
                scr_remove(script->sid);
                // The tail's last record moved into the slot, or the extent (then the tail) went with its last
                // record: go on after it.
                if (!extent_listed(list, extent)) {
                    extent = next;
                    gone = true;
                    break;
                }
                // Nothing went: the sid finds a protected record before this one, or none. Asking again would
                // never end; this record stays.
                if (list.length == extents && list.tail == tail && tail->length == tailLength) {
                    i++;
                }
            }
            if (!gone) {
                extent = extent->next;
            }
        }
    }
    scr_clear_after_removal();
    return 0;
}

void scr_list_free(ScriptList* list)
{
    ScriptListExtent* extent = list->head;
    while (extent != nullptr) {
        ScriptListExtent* next = extent->next;
        mem_free(extent);
        extent = next;
    }
    list->head = nullptr;
    list->tail = nullptr;
    list->length = 0;
}

int scr_remove_all_force()
{
    scr_remove_timed_events();
    scr_message_free();
    for (ScriptList& list : scriptlists) {
        scr_list_free(&list);
    }
    scr_clear_after_removal();
    return 0;
}

int new_obj_id()
{
    const std::vector<int> used = ids_in_use();
    // Bounded: at most one pass over the identifiers below the party's.
    for (int tries = 0; tries < OBJ_ID_PARTY_FIRST; tries++) {
        obj_id_counter++;
        if (obj_id_counter >= OBJ_ID_PARTY_FIRST) {
            debug_printf("\n    ERROR: new_obj_id() !!!! Picked PLAYER ID!!!!");
            // Wrap below the party's identifiers rather than hand one of them out.
            obj_id_counter = OBJ_ID_FIRST + 1;
        }
        if (!std::binary_search(used.begin(), used.end(), obj_id_counter)) {
            return obj_id_counter;
        }
    }
    return obj_id_counter;
}

void new_obj_id_restart()
{
    obj_id_counter = OBJ_ID_FIRST;
}

} // namespace drovane
