// Timed event queue: events due at a game time, run in due order, saved with the game.
#pragma once

#include "game/world/object.h"

namespace drovane {

struct DB_FILE;

enum QueueEventType {
    EVENT_TYPE_DRUG = 0,
    EVENT_TYPE_KNOCKOUT = 1,
    EVENT_TYPE_WITHDRAWAL = 2,
    EVENT_TYPE_SCRIPT = 3,
    EVENT_TYPE_GAME_TIME = 4,
    EVENT_TYPE_POISON = 5,
    EVENT_TYPE_RADIATION = 6,
    EVENT_TYPE_FLARE = 7,
    EVENT_TYPE_EXPLOSION = 8,
    EVENT_TYPE_ITEM_TRICKLE = 9,
    EVENT_TYPE_SNEAK = 10,
    EVENT_TYPE_EXPLOSION_FAILURE = 11,
    EVENT_TYPE_MAP_UPDATE = 12,
    EVENT_TYPE_COUNT = 13,
};

struct QueueEvent {
    int time;
    int type;
    // The event's object by handle: one destroyed while the event waits is never handed to a handler.
    ObjectHandle object;
    // Owned by the event; freed through its type's free function.
    void* data;
    QueueEvent* next;
};

using QueueEventHandler = int (*)(Object* object, void* data);
using QueueEventDataFreeProc = void (*)(void* data);
using QueueEventDataReadProc = int (*)(DB_FILE* stream, void** dataPtr);
using QueueEventDataWriteProc = int (*)(DB_FILE* stream, void* data);

struct QueueEventTypeDescription {
    QueueEventHandler handlerProc;
    QueueEventDataFreeProc freeProc;
    QueueEventDataReadProc readProc;
    QueueEventDataWriteProc writeProc;
    bool removedOnMapLeave;
    QueueEventHandler clearProc;
};

void queue_init();
void queue_reset();
void queue_exit();
void queue_clear();
// 0, or -1 when memory runs out (nothing queued; the data stays the caller's). An event due past the clock's
// end is logged and dropped with its data, and answers 0: the clock never reaches it.
int queue_add(int delay, Object* object, void* data, int type);
void queue_remove(Object* object);
int queue_remove_this(Object* object, int type);
int queue_find(Object* object, int type);
// Walks the events of an object and type in queue order; the payload of each, null after the last.
void* queue_find_first(Object* object, int type);
void* queue_find_next(Object* object, int type);
// Runs the due events; the last handler's result, 0 when none ran.
int queue_process();
// Without a test removes every event of the type; with one, those it answers 1 for.
void queue_clear_type(int type, QueueEventHandler test);
// Due time of the first event, 0 when the queue is empty.
int queue_next_time();
void queue_leaving_map();
int queue_save(DB_FILE* stream);
// Replaces the queue; -1 (queue empty) on a read failure, a bad count or an unknown type.
int queue_load(DB_FILE* stream);

// Handlers of this module, exposed for the type table's callers and tests.
int queue_destroy(Object* object, void* data);
int queue_explode(Object* object, void* data);
int queue_premature(Object* object, void* data);
int queue_explode_exit(Object* object, void* data);

// Test seam: the handlers of a type can be swapped; null restores the built-in ones.
void queue_set_type_description(int type, const QueueEventTypeDescription* description);

} // namespace drovane
