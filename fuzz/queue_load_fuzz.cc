// Saved timed events (save section 15), read against a small world whose objects the events name
// (support/queue_fuzz_world.h): the player carrying a device, a guard carrying a bag with a charge in it, and a
// flare on elevation 1. The target reads the section on its own: the count, then each event's due time, type
// and object identifier and the payload its type stores. The load must refuse exactly a section that ends
// before its count's events do or names a type outside the table, and then leave the queue empty. Otherwise the
// queue holds the events in the file's order (what was queued before is gone), each on the object with its
// identifier (a carried item is found itself at any depth, never its holder) and with its payload's values, and
// the written section equals the input's bytes but for what the load sets: an event whose object is not in the
// world is dropped where its handler needs one (and the count with it), else written with -2 for none; the
// bytes after the last event are not written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/scripts/scripts.h"
#include "game/world/object.h"
#include "game/world/queue.h"
#include "plib/db/db.h"
#include "support/bytes.h"
#include "support/fuzz_scratch.h"
#include "support/queue_fuzz_world.h"

using namespace drovane;

namespace {

const std::map<int, Object*>* world = nullptr;

void fail(const char* what)
{
    std::fprintf(stderr, "queue_load_fuzz: %s\n", what);
    std::abort();
}

struct Words {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool word(int& out)
    {
        if (size - at < 4)
            return false;
        const uint8_t* p = data + at;
        out = static_cast<int>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16
            | static_cast<uint32_t>(p[2]) << 8 | p[3]);
        at += 4;
        return true;
    }
};

constexpr int TYPES = 13;
constexpr int DRUG = 0, WITHDRAWAL = 2, SCRIPT = 3, GAME_TIME = 4, POISON = 5, RADIATION = 6, SNEAK = 10,
              MAP_UPDATE = 12;

// The words each type stores after the event: a drug's three statistics and three amounts, a withdrawal's
// pending flag, drug and perk, a script timer's script and parameter, radiation's level and undo flag.
size_t payload_words(int type)
{
    switch (type) {
    case DRUG:
        return 6;
    case WITHDRAWAL:
        return 3;
    case SCRIPT:
    case RADIATION:
        return 2;
    default:
        return 0;
    }
}

// Script timers, the clock and map updates use no object; poison and the sneak check run without one.
bool needs_object(int type)
{
    return type != SCRIPT && type != GAME_TIME && type != POISON && type != SNEAK && type != MAP_UPDATE;
}

struct Event {
    int time;
    int type;
    int id; // -2: none
    std::vector<int> payload;
};

// The events a load keeps, in the file's order; false for a section it must refuse.
bool read_events(const uint8_t* data, size_t size, std::vector<Event>& out)
{
    Words in{data, size};
    int count;
    if (!in.word(count))
        return false;
    for (int i = 0; i < count; i++) {
        Event event;
        if (!in.word(event.time) || !in.word(event.type) || !in.word(event.id) || event.type < 0
            || event.type >= TYPES)
            return false;
        event.payload.resize(payload_words(event.type));
        for (int& word : event.payload) {
            if (!in.word(word))
                return false;
        }
        if (world->count(event.id) == 0) {
            if (needs_object(event.type))
                continue;
            event.id = -2;
        }
        out.push_back(event);
    }
    return true;
}

std::vector<uint8_t> section(const std::vector<Event>& events)
{
    std::vector<uint8_t> out;
    test::put_be32(out, static_cast<uint32_t>(events.size()));
    for (const Event& event : events) {
        for (int word : {event.time, event.type, event.id})
            test::put_be32(out, static_cast<uint32_t>(word));
        for (int word : event.payload)
            test::put_be32(out, static_cast<uint32_t>(word));
    }
    return out;
}

// A payload's values as the queue holds them, in the order the file stores them.
std::vector<int> held(int type, const void* data)
{
    switch (type) {
    case DRUG: {
        const auto* drug = static_cast<const DrugEffectEvent*>(data);
        // The drug itself is not stored: a load gives none.
        if (drug->drugPid != -1)
            fail("a loaded drug effect names a drug");
        return {drug->stats[0], drug->stats[1], drug->stats[2], drug->modifiers[0], drug->modifiers[1],
            drug->modifiers[2]};
    }
    case WITHDRAWAL: {
        const auto* withdrawal = static_cast<const WithdrawalEvent*>(data);
        return {withdrawal->pending, withdrawal->drugPid, withdrawal->perk};
    }
    case SCRIPT: {
        const auto* timer = static_cast<const ScriptTimerEvent*>(data);
        return {timer->sid, timer->fixed_param};
    }
    default: {
        const auto* radiation = static_cast<const RadiationEvent*>(data);
        return {radiation->level, radiation->undo};
    }
    }
}

Object* object_of(int id)
{
    auto found = world->find(id);
    return found != world->end() ? found->second : nullptr;
}

// The queue, asked for each object and type the events name: every event of theirs is there, with its payload,
// in the file's order, and no other.
void check_queue(const std::vector<Event>& events)
{
    if (queue_next_time() != (events.empty() ? 0 : events.front().time))
        fail("the first event is not the file's first");
    std::map<std::pair<int, int>, std::vector<const Event*>> groups;
    for (const Event& event : events)
        groups[{event.id, event.type}].push_back(&event);
    for (const auto& [key, group] : groups) {
        Object* object = object_of(key.first);
        if (queue_find(object, key.second) != 1)
            fail("an event is not on its object");
        if (payload_words(key.second) == 0)
            continue;
        void* data = queue_find_first(object, key.second);
        for (const Event* event : group) {
            if (data == nullptr)
                fail("an object has fewer events of a type than the file gives it");
            if (held(event->type, data) != event->payload)
                fail("a payload differs from the file's");
            data = queue_find_next(object, key.second);
        }
        if (data != nullptr)
            fail("an object has more events of a type than the file gives it");
    }
}

std::vector<uint8_t> written()
{
    DB_FILE* out = db_fopen("again.dat", "wb");
    if (out == nullptr)
        fail("the output could not be opened");
    int rc = queue_save(out);
    db_fclose(out);
    std::vector<uint8_t> bytes;
    if (rc != 0 || !db_read_file("again.dat", &bytes))
        fail("the queue could not be written");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // First: it puts the scratch files, the world's among them, on a memory file system where there is one.
    test::fuzz_dir();
    world = &test::queue_fuzz_world();
    queue_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // What was queued before a load never survives it.
    queue_add(1, nullptr, nullptr, GAME_TIME);
    if (!test::fuzz_object_world().master.patch("queue.dat", std::vector<uint8_t>(data, data + size)))
        fail("the input could not be written");
    DB_FILE* stream = db_fopen("queue.dat", "rb");
    if (stream == nullptr)
        fail("the input could not be opened");
    int rc = queue_load(stream);
    db_fclose(stream);

    std::vector<Event> events;
    bool whole = read_events(data, size, events);
    if (whole != (rc == 0))
        fail(whole ? "a whole section was refused" : "a section that must be refused loaded");
    if (!whole)
        events.clear();
    check_queue(events);
    std::vector<uint8_t> want = section(events);
    std::vector<uint8_t> got = written();
    if (got != want) {
        size_t at = 0;
        while (at < got.size() && at < want.size() && got[at] == want[at])
            at++;
        std::fprintf(stderr, "queue_load_fuzz: written byte %zu of %zu differs (%zu expected)\n", at, got.size(),
            want.size());
        fail("the written section differs from the input's");
    }
    queue_clear();
    return 0;
}
