// Timed event queue.
// Up the layers: each event type's handler belongs to the rules or scripts that queue it (drugs, knock-outs, scripts).
#include "game/world/queue.h"
#include "game/base/game_shared.h"

#include <vector>

#include "game/rules/actions.h"
#include "game/rules/critter.h"
#include "game/base/game_monitor.h"
#include "game/base/game_time.h"
#include "game/rules/inven.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/base/message.h"
#include "game/world/object.h"
#include "game/scripts/scripts.h"
#include "game/world/tile_refresh.h"
#include "plib/db/db.h"
#include "plib/vxw/debug.h"
#include "plib/vxw/memory.h"

namespace drovane {

namespace {

int item_d_load_thunk(DB_FILE* stream, void** data) { return item_d_load(stream, data); }
int item_wd_load_thunk(DB_FILE* stream, void** data) { return item_wd_load(stream, data); }
int script_q_load_thunk(DB_FILE* stream, void** data) { return script_q_load(stream, data); }
int critter_load_rads_thunk(DB_FILE* stream, void** data) { return critter_load_rads(stream, data); }

void queue_free_data(void* data)
{
    mem_free(data);
}

const QueueEventTypeDescription q_func_default[EVENT_TYPE_COUNT] = {
    {item_d_process, queue_free_data, item_d_load_thunk, item_d_save, true, item_d_clear},
    {critter_wake_up, nullptr, nullptr, nullptr, true, critter_wake_clear},
    {item_wd_process, queue_free_data, item_wd_load_thunk, item_wd_save, true, item_wd_clear},
    {script_q_process, queue_free_data, script_q_load_thunk, script_q_save, true, nullptr},
    {gtime_q_process, nullptr, nullptr, nullptr, true, nullptr},
    {critter_check_poison, nullptr, nullptr, nullptr, false, nullptr},
    {critter_process_rads, queue_free_data, critter_load_rads_thunk, critter_save_rads, false, nullptr},
    {queue_destroy, nullptr, nullptr, nullptr, true, queue_destroy},
    {queue_explode, nullptr, nullptr, nullptr, true, queue_explode_exit},
    {item_m_trickle, nullptr, nullptr, nullptr, true, item_m_turn_off_from_queue},
    {critter_sneak_check, nullptr, nullptr, nullptr, true, critter_sneak_clear},
    {queue_premature, nullptr, nullptr, nullptr, true, queue_explode_exit},
    {scr_map_q_process, nullptr, nullptr, nullptr, true, nullptr},
};

QueueEventTypeDescription q_func[EVENT_TYPE_COUNT] = {
    q_func_default[0], q_func_default[1], q_func_default[2], q_func_default[3], q_func_default[4],
    q_func_default[5], q_func_default[6], q_func_default[7], q_func_default[8], q_func_default[9],
    q_func_default[10], q_func_default[11], q_func_default[12],
};

QueueEvent* queue = nullptr;
// The event queue_find_next goes on from; dropped when that event is freed.
QueueEvent* find_cursor = nullptr;

// Events whose handler acts on the event's object: drug effects, waking, withdrawal, radiation, destroying,
// explosions and power trickles. Script timers, the game clock and map updates use no object; the poison
// check passes over any object but the player and the sneak check rolls the player's skill, so without an
// object they run as they would for someone else and are kept.
bool queue_type_needs_object(int type)
{
    switch (type) {
    case EVENT_TYPE_SCRIPT:
    case EVENT_TYPE_GAME_TIME:
    case EVENT_TYPE_POISON:
    case EVENT_TYPE_SNEAK:
    case EVENT_TYPE_MAP_UPDATE:
        return false;
    default:
        return true;
    }
}

void queue_free_data_of(int type, void* data)
{
    if (data != nullptr && q_func[type].freeProc != nullptr) {
        q_func[type].freeProc(data);
    }
}

void queue_free_event(QueueEvent* event)
{
    if (event == find_cursor) {
        find_cursor = nullptr;
    }
    queue_free_data_of(event->type, event->data);
    mem_free(event);
}

// Links the event after every event due at the same time or earlier.
void queue_insert(QueueEvent* event)
{
    QueueEvent** link = &queue;
    while (*link != nullptr && (*link)->time <= event->time) {
        link = &(*link)->next;
    }
    event->next = *link;
    *link = event;
}

// The handle events of the object carry (none for no object); false for an address that holds no object,
// whose events, if it ever had any, went with it.
bool queue_handle_of(Object* object, ObjectHandle* handle)
{
    *handle = obj_handle(object);
    return object == nullptr || *handle != OBJ_HANDLE_NONE;
}

bool queue_contains(const QueueEvent* wanted)
{
    for (QueueEvent* event = queue; event != nullptr; event = event->next) {
        if (event == wanted) {
            return true;
        }
    }
    return false;
}

// Offers each event of the type to the test, taken out of the list while the test runs. A test may
// remove other events (destroying an object removes all of its events), so the events are noted first
// and each is looked up again before it is touched.
void queue_clear_type_with(int type, QueueEventHandler test)
{
    std::vector<QueueEvent*> events;
    for (QueueEvent* event = queue; event != nullptr; event = event->next) {
        if (event->type == type) {
            events.push_back(event);
        }
    }
    for (QueueEvent* event : events) {
        QueueEvent* previous = nullptr;
        QueueEvent** link = &queue;
        while (*link != nullptr && *link != event) {
            previous = *link;
            link = &(*link)->next;
        }
        if (*link == nullptr) {
            continue;
        }
        *link = event->next;
        event->next = nullptr;
        if (test == nullptr || test(obj_from_handle(event->object), event->data) == 1) {
            queue_free_event(event);
            continue;
        }
        if (previous == nullptr || !queue_contains(previous)) {
            if (previous == nullptr) {
                event->next = queue;
                queue = event;
            } else {
                queue_insert(event);
            }
        } else {
            event->next = previous->next;
            previous->next = event;
        }
    }
}

// The explosion of types 8 and 11, and of either when the map is left.
int queue_do_explosion(Object* object, bool animated)
{
    // An event that lost its object has nothing to set off.
    if (object == nullptr) {
        return 1;
    }
    Object* top = obj_top_environment(object);
    int tile = top != nullptr ? top->tile : object->tile;
    int elevation = top != nullptr ? top->elevation : object->elevation;
    int minDamage = 40;
    int maxDamage = 80;
    if (object->pid == 51 || object->pid == 206) {
        minDamage = 30;
        maxDamage = 50;
    }
    // The blast runs damage procedures, and a holder that one destroys takes the charge with it.
    ObjectHandle charge = obj_handle(object);
    int rc = action_explode(tile, elevation, minDamage, maxDamage, obj_dude, animated);
    object = obj_from_handle(charge);
    if (object == nullptr || obj_is_dying(object)) {
        return 1;
    }
    if (rc == -2) {
        // An explosion is already being shown: try again in five seconds.
        queue_add(50, object, nullptr, EVENT_TYPE_EXPLOSION);
    } else {
        obj_destroy(object);
    }
    return 1;
}

} // namespace

void queue_set_type_description(int type, const QueueEventTypeDescription* description)
{
    if (type < 0 || type >= EVENT_TYPE_COUNT) {
        return;
    }
    q_func[type] = description != nullptr ? *description : q_func_default[type];
}

void queue_init()
{
    queue = nullptr;
}

void queue_clear()
{
    while (queue != nullptr) {
        QueueEvent* event = queue;
        queue = event->next;
        queue_free_event(event);
    }
}

void queue_reset()
{
    queue_clear();
}

void queue_exit()
{
    queue_clear();
}

int queue_add(int delay, Object* object, void* data, int type)
{
    if (type < 0 || type >= EVENT_TYPE_COUNT) {
        return -1;
    }
    int now = game_time();
    if (static_cast<long long>(now) + delay > GAME_TIME_END) {
        // The clock stops at its end and never reaches such an event. Taken and dropped rather than refused:
        // a refusal reads as no memory, and the midnight's would also cancel the map's minute updates.
        debug_printf("\nQUEUE: event of type %d due %d ticks after %d, past the clock's end: dropped\n", type, delay,
                     now);
        queue_free_data_of(type, data);
        return 0;
    }
    QueueEvent* event = static_cast<QueueEvent*>(mem_malloc(sizeof(QueueEvent)));
    if (event == nullptr) {
        return -1;
    }
    event->time = game_time_plus(now, delay);
    event->type = type;
    event->object = obj_handle(object);
    event->data = data;
    if (object != nullptr) {
        object->flags |= OBJECT_QUEUED;
    }
    queue_insert(event);
    return 0;
}

void queue_remove(Object* object)
{
    ObjectHandle handle;
    if (!queue_handle_of(object, &handle)) {
        return;
    }
    QueueEvent** link = &queue;
    while (*link != nullptr) {
        QueueEvent* event = *link;
        if (event->object == handle) {
            *link = event->next;
            queue_free_event(event);
        } else {
            link = &event->next;
        }
    }
}

int queue_remove_this(Object* object, int type)
{
    ObjectHandle handle;
    if (!queue_handle_of(object, &handle)) {
        return 0;
    }
    QueueEvent** link = &queue;
    while (*link != nullptr) {
        QueueEvent* event = *link;
        if (event->object == handle && event->type == type) {
            *link = event->next;
            queue_free_event(event);
        } else {
            link = &event->next;
        }
    }
    return 0;
}

int queue_find(Object* object, int type)
{
    ObjectHandle handle;
    if (!queue_handle_of(object, &handle)) {
        return 0;
    }
    for (QueueEvent* event = queue; event != nullptr; event = event->next) {
        if (event->object == handle && event->type == type) {
            return 1;
        }
    }
    return 0;
}

void* queue_find_first(Object* object, int type)
{
    ObjectHandle handle;
    if (!queue_handle_of(object, &handle)) {
        find_cursor = nullptr;
        return nullptr;
    }
    for (find_cursor = queue; find_cursor != nullptr; find_cursor = find_cursor->next) {
        if (find_cursor->object == handle && find_cursor->type == type) {
            return find_cursor->data;
        }
    }
    return nullptr;
}

void* queue_find_next(Object* object, int type)
{
    if (find_cursor == nullptr) {
        return nullptr;
    }
    ObjectHandle handle;
    if (!queue_handle_of(object, &handle)) {
        find_cursor = nullptr;
        return nullptr;
    }
    for (find_cursor = find_cursor->next; find_cursor != nullptr; find_cursor = find_cursor->next) {
        if (find_cursor->object == handle && find_cursor->type == type) {
            return find_cursor->data;
        }
    }
    return nullptr;
}

int queue_process()
{
    int now = game_time();
    int result = 0;
    while (queue != nullptr && queue->time <= now) {
        QueueEvent* event = queue;
        queue = event->next;
        Object* object = obj_from_handle(event->object);
        if (object == nullptr && queue_type_needs_object(event->type)) {
            // Its object is gone: nothing is left for the handler to act on.
            queue_free_event(event);
            continue;
        }
        result = q_func[event->type].handlerProc(object, event->data);
        queue_free_event(event);
        if (result != 0) {
            break;
        }
    }
    return result;
}

void queue_clear_type(int type, QueueEventHandler test)
{
    if (type < 0 || type >= EVENT_TYPE_COUNT) {
        return;
    }
    queue_clear_type_with(type, test);
}

int queue_next_time()
{
    return queue != nullptr ? queue->time : 0;
}

void queue_leaving_map()
{
    for (int type = 0; type < EVENT_TYPE_COUNT; type++) {
        if (q_func[type].removedOnMapLeave) {
            queue_clear_type_with(type, q_func[type].clearProc);
        }
    }
}

int queue_save(DB_FILE* stream)
{
    int count = 0;
    for (QueueEvent* event = queue; event != nullptr; event = event->next) {
        count++;
    }
    if (db_fwriteInt(stream, count) == -1) {
        return -1;
    }
    for (QueueEvent* event = queue; event != nullptr; event = event->next) {
        Object* object = obj_from_handle(event->object);
        int id = object != nullptr ? object->id : -2;
        if (db_fwriteInt(stream, event->time) == -1 || db_fwriteInt(stream, event->type) == -1
            || db_fwriteInt(stream, id) == -1) {
            return -1;
        }
        QueueEventDataWriteProc write = q_func[event->type].writeProc;
        if (write != nullptr && write(stream, event->data) == -1) {
            return -1;
        }
    }
    return 0;
}

namespace {

// The object of a saved event: the first object of the map with the identifier, or the item that has it in some
// object's inventory at any depth. Never the holder: a carried flare's burn-out would destroy whoever carries it.
Object* queue_find_object(int id)
{
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        Object* found = inven_find_id(object, id);
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

int queue_load(DB_FILE* stream)
{
    queue_clear();
    int count;
    if (db_freadInt(stream, &count) == -1) {
        return -1;
    }
    QueueEvent* last = nullptr;
    for (int i = 0; i < count; i++) {
        int time;
        int type;
        int id;
        if (db_freadInt(stream, &time) == -1 || db_freadInt(stream, &type) == -1 || db_freadInt(stream, &id) == -1
            || type < 0 || type >= EVENT_TYPE_COUNT) {
            queue_clear();
            return -1;
        }
        Object* object = id == -2 ? nullptr : queue_find_object(id);
        void* data = nullptr;
        QueueEventDataReadProc read = q_func[type].readProc;
        if (read != nullptr && read(stream, &data) == -1) {
            queue_clear();
            return -1;
        }
        if (object == nullptr && queue_type_needs_object(type)) {
            // Its object no longer exists: the event would only reach a handler with nothing to act on.
            queue_free_data_of(type, data);
            continue;
        }
        QueueEvent* event = static_cast<QueueEvent*>(mem_malloc(sizeof(QueueEvent)));
        if (event == nullptr) {
            queue_free_data_of(type, data);
            queue_clear();
            return -1;
        }
        event->time = time;
        event->type = type;
        event->object = obj_handle(object);
        event->data = data;
        event->next = nullptr;
        if (last == nullptr) {
            queue = event;
        } else {
            last->next = event;
        }
        last = event;
    }
    // The map was read first: a timer of a script that took another identifier there still names the old one.
    script_q_follow_renames();
    return 0;
}

int queue_destroy(Object* object, void* /*data*/)
{
    // Out of its holder's inventory first, and its other events with it: nothing points at it afterwards.
    obj_destroy(object);
    return 1;
}

int queue_explode(Object* object, void* /*data*/)
{
    return queue_do_explosion(object, true);
}

int queue_premature(Object* object, void* /*data*/)
{
    MessageListItem item;
    item.num = 4000;
    if (message_search(&misc_message_file, &item)) {
        game_monitor_print(item.text);
    }
    return queue_do_explosion(object, true);
}

int queue_explode_exit(Object* object, void* /*data*/)
{
    return queue_do_explosion(object, false);
}

} // namespace drovane
