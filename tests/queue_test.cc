// Timed event queue: due order, early stops, removal with tests, leaving a map, save and load of the
// queue, and the destroy and explosion handlers.
#include "game/world/queue.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/actions.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/scripts/scripts.h"
#include "plib/db/db.h"
#include "plib/vxw/memory.h"
#include "support/bytes.h"
#include "support/debug_capture.h"
#include "support/object_world.h"
#include "support/proto_double.h"
#include "main/test_main.h"

using namespace drovane;
using namespace drovane::test;

namespace {

int explode_answer = 0;
std::vector<bool> explode_animated;

// Stands in for explosions through their hook.
int explode(int /*tile*/, int /*elevation*/, int /*minDamage*/, int /*maxDamage*/, Object* /*source*/, bool animated)
{
    explode_animated.push_back(animated);
    return animated ? explode_answer : 0;
}

const ProgramStandIns stand_ins([] { action_set_explode_hook(explode); });

} // namespace

namespace {

// What ran, as "type:tag" entries; the tag is the event's data read as an int.
std::vector<std::string> ran;
// A tag whose handler answers non-zero.
int stop_tag = -1000;
// A tag whose handler queues a delay-0 event tagged 99.
int chain_tag = -1000;

int tags[200];

void* tag(int value)
{
    tags[value] = value;
    return &tags[value];
}

int recording_handler(int type, Object* /*object*/, void* data)
{
    int value = data != nullptr ? *static_cast<int*>(data) : -1;
    ran.push_back(std::to_string(type) + ":" + std::to_string(value));
    if (value == chain_tag) {
        queue_add(0, nullptr, tag(99), EVENT_TYPE_SCRIPT);
    }
    return value == stop_tag ? 1 : 0;
}

int handle3(Object* object, void* data) { return recording_handler(3, object, data); }
int handle4(Object* object, void* data) { return recording_handler(4, object, data); }
int handle5(Object* object, void* data) { return recording_handler(5, object, data); }

// Tags are static: nothing to free.
void no_free(void*) {}

// A payload of one int on disk, held as a mem_malloc block.
int int_load(DB_FILE* stream, void** data)
{
    int* value = static_cast<int*>(mem_malloc(sizeof(int)));
    if (value == nullptr || db_freadInt(stream, value) == -1) {
        mem_free(value);
        return -1;
    }
    *data = value;
    return 0;
}

int int_save(DB_FILE* stream, void* data)
{
    return db_fwriteInt(stream, *static_cast<int*>(data));
}

void free_block(void* data)
{
    mem_free(data);
}

int keep_odd_tags(Object* /*object*/, void* data)
{
    return *static_cast<int*>(data) % 2 == 0 ? 1 : 0;
}

class QueueTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.open());
        protos().clear();
        protos().add(0x0000001, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0));
        set_game_time(1000);
        queue_init();
        ran.clear();
        stop_tag = -1000;
        chain_tag = -1000;
        explode_answer = 0;
        explode_animated.clear();
        QueueEventTypeDescription script{handle3, no_free, nullptr, nullptr, true, nullptr};
        QueueEventTypeDescription clock{handle4, no_free, nullptr, nullptr, true, nullptr};
        QueueEventTypeDescription poison{handle5, no_free, nullptr, nullptr, false, nullptr};
        queue_set_type_description(EVENT_TYPE_SCRIPT, &script);
        queue_set_type_description(EVENT_TYPE_GAME_TIME, &clock);
        queue_set_type_description(EVENT_TYPE_POISON, &poison);
    }

    void TearDown() override
    {
        queue_exit();
        world.close();
    }

    Object* new_item(int tile)
    {
        Object* object = nullptr;
        EXPECT_EQ(obj_new(&object, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0), 0x0000001), 0);
        EXPECT_EQ(obj_move_to_tile(object, tile, 0, nullptr), 0);
        return object;
    }

    std::vector<uint8_t> saved()
    {
        DB_FILE* out = db_fopen("queue.dat", "wb");
        EXPECT_NE(out, nullptr);
        EXPECT_EQ(queue_save(out), 0);
        db_fclose(out);
        DB_FILE* in = db_fopen("queue.dat", "rb");
        std::vector<uint8_t> bytes = read_all(in);
        db_fclose(in);
        return bytes;
    }

    int load(const std::vector<uint8_t>& bytes)
    {
        EXPECT_TRUE(world.master.patch("queue.dat", bytes));
        DB_FILE* in = db_fopen("queue.dat", "rb");
        int result = queue_load(in);
        db_fclose(in);
        return result;
    }

    ObjectWorld world;
};

TEST_F(QueueTest, EventsRunInDueOrderEqualTimesFirstInFirstOut)
{
    queue_add(5, nullptr, tag(1), EVENT_TYPE_SCRIPT);
    queue_add(2, nullptr, tag(2), EVENT_TYPE_GAME_TIME);
    queue_add(5, nullptr, tag(3), EVENT_TYPE_GAME_TIME);
    queue_add(2, nullptr, tag(4), EVENT_TYPE_SCRIPT);
    queue_add(9, nullptr, tag(5), EVENT_TYPE_SCRIPT);
    EXPECT_EQ(queue_next_time(), 1002);

    set_game_time(1004);
    EXPECT_EQ(queue_process(), 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"4:2", "3:4"}));

    // An event is due when its time is not later than the clock: 1005 runs at 1005, 1009 waits.
    set_game_time(1005);
    queue_process();
    EXPECT_EQ(ran, (std::vector<std::string>{"4:2", "3:4", "3:1", "4:3"}));
    EXPECT_EQ(queue_next_time(), 1009);
}

TEST_F(QueueTest, NonZeroResultEndsTheRunAndHandlersMayQueueMore)
{
    chain_tag = 1;
    stop_tag = 3;
    queue_add(0, nullptr, tag(1), EVENT_TYPE_SCRIPT);
    queue_add(0, nullptr, tag(2), EVENT_TYPE_SCRIPT);
    queue_add(0, nullptr, tag(3), EVENT_TYPE_SCRIPT);
    queue_add(0, nullptr, tag(4), EVENT_TYPE_SCRIPT);

    // The delay-0 event queued by tag 1 lands after every event due now, before the stop.
    EXPECT_EQ(queue_process(), 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"3:1", "3:2", "3:3"}));
    EXPECT_EQ(queue_process(), 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"3:1", "3:2", "3:3", "3:4", "3:99"}));
    EXPECT_EQ(queue_process(), 0);
    EXPECT_EQ(ran.size(), 5u);
}

// The clock stops at its end, so an event due after it could never run: it is dropped with its payload and a
// line in the log, where a wrapped due time would have been in the past and run at once, every time.
TEST_F(QueueTest, AnEventPastTheClocksEndIsDroppedWithItsPayloadAndNoDueTimeWraps)
{
    QueueEventTypeDescription poison{handle5, free_block, nullptr, nullptr, false, nullptr};
    queue_set_type_description(EVENT_TYPE_POISON, &poison);
    struct Case {
        int clock;
        int delay;
        bool queued;
        int due;
    } cases[] = {
        {INT_MAX - 10, 10, true, INT_MAX},
        {INT_MAX - 10, 11, false, 0},
        {INT_MAX, 1, false, 0},
        {INT_MAX, INT_MAX, false, 0},
        {1000, INT_MAX, false, 0},
        {INT_MAX, 0, true, INT_MAX},
        {INT_MAX, INT_MIN, true, -1},
        {-100, INT_MIN, true, INT_MIN},
    };
    for (const Case& c : cases) {
        queue_clear();
        set_game_time(c.clock);
        int* payload = static_cast<int*>(mem_malloc(sizeof(int)));
        *payload = 7;
        DebugCapture log;
        EXPECT_EQ(queue_add(c.delay, nullptr, payload, EVENT_TYPE_POISON), 0) << c.clock << " + " << c.delay;
        EXPECT_EQ(queue_next_time(), c.due) << c.clock << " + " << c.delay;
        bool logged = log.text().find("past the clock's end") != std::string::npos;
        EXPECT_EQ(logged, !c.queued) << c.clock << " + " << c.delay << ": " << log.text();
    }
    queue_clear();

    // A handler that queues itself again a minute on, as the day's events do, runs once at the clock's end and
    // lets the pass end. Held to a few runs so that a wrapping queue fails here instead of hanging.
    static int runs = 0;
    runs = 0;
    QueueEventTypeDescription again{[](Object*, void*) {
                                        if (++runs < 5) {
                                            queue_add(600, nullptr, nullptr, EVENT_TYPE_MAP_UPDATE);
                                        }
                                        return 0;
                                    },
                                    nullptr, nullptr, nullptr, true, nullptr};
    queue_set_type_description(EVENT_TYPE_MAP_UPDATE, &again);
    set_game_time(INT_MAX - 600);
    ASSERT_EQ(queue_add(600, nullptr, nullptr, EVENT_TYPE_MAP_UPDATE), 0);
    inc_game_time(1000);
    EXPECT_EQ(game_time(), INT_MAX);
    EXPECT_EQ(queue_process(), 0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue_next_time(), 0);
    EXPECT_EQ(queue_process(), 0);
    EXPECT_EQ(runs, 1);
    queue_set_type_description(EVENT_TYPE_MAP_UPDATE, nullptr);
}

TEST_F(QueueTest, FindRemoveAndClearByTest)
{
    Object* a = new_item(100);
    Object* b = new_item(101);
    queue_add(1, a, tag(1), EVENT_TYPE_POISON);
    queue_add(2, a, tag(2), EVENT_TYPE_SCRIPT);
    queue_add(3, b, tag(3), EVENT_TYPE_SCRIPT);
    queue_add(4, b, tag(4), EVENT_TYPE_SCRIPT);
    queue_add(5, b, tag(5), EVENT_TYPE_SCRIPT);
    EXPECT_NE(a->flags & OBJECT_QUEUED, 0u);
    EXPECT_EQ(queue_find(a, EVENT_TYPE_POISON), 1);
    EXPECT_EQ(queue_find(b, EVENT_TYPE_POISON), 0);

    // Kept events go back in their places: 3 and 5 stay in order.
    queue_clear_type(EVENT_TYPE_SCRIPT, keep_odd_tags);
    EXPECT_EQ(queue_remove_this(a, EVENT_TYPE_POISON), 0);
    EXPECT_EQ(queue_find(a, EVENT_TYPE_POISON), 0);
    set_game_time(2000);
    queue_process();
    EXPECT_EQ(ran, (std::vector<std::string>{"3:3", "3:5"}));

    queue_add(1, a, tag(6), EVENT_TYPE_SCRIPT);
    queue_add(1, b, tag(7), EVENT_TYPE_SCRIPT);
    queue_remove(a);
    queue_clear_type(EVENT_TYPE_GAME_TIME, nullptr);
    set_game_time(3000);
    queue_process();
    EXPECT_EQ(ran.back(), "3:7");
    EXPECT_EQ(queue_next_time(), 0);
}

// The objects the handler of a stand-in type was handed.
std::vector<Object*> handed;

int record_object(Object* object, void* /*data*/)
{
    handed.push_back(object);
    return 0;
}

// An event waits on an object that is then erased the way many callers end one, and a new object takes its
// memory: the event never reaches the newcomer, and a handle kept of the old object names nothing.
TEST_F(QueueTest, AnEventOfAnErasedObjectNeverReachesAnObjectMadeInItsMemory)
{
    QueueEventTypeDescription recorder{record_object, no_free, nullptr, nullptr, false, nullptr};
    queue_set_type_description(EVENT_TYPE_RADIATION, &recorder);
    handed.clear();
    Object* first = new_item(100);
    ObjectHandle kept = obj_handle(first);
    ASSERT_EQ(queue_add(5, first, nullptr, EVENT_TYPE_RADIATION), 0);
    ASSERT_EQ(obj_erase_object(first, nullptr), 0);
    EXPECT_EQ(queue_find(first, EVENT_TYPE_RADIATION), 0);
    EXPECT_EQ(obj_from_handle(kept), nullptr);

    Object* second = new_item(100);
    if (second != first) {
        GTEST_SKIP() << "the allocator gave the new object other memory";
    }
    EXPECT_TRUE(obj_is_live(first));
    EXPECT_EQ(obj_from_handle(kept), nullptr);
    EXPECT_NE(obj_handle(second), kept);
    EXPECT_EQ(obj_from_handle(obj_handle(second)), second);
    set_game_time(2000);
    queue_process();
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(queue_next_time(), 0);
}

// A clear function that destroys its object takes the object's later events with it.
int destroy_on_clear(Object* object, void* /*data*/)
{
    return queue_destroy(object, nullptr);
}

TEST_F(QueueTest, LeavingTheMapKeepsPoisonRadiationAndWhatClearFunctionsKeep)
{
    Object* bomb = new_item(200);
    Object* other = new_item(201);
    QueueEventTypeDescription flare{handle4, nullptr, nullptr, nullptr, true, destroy_on_clear};
    queue_set_type_description(EVENT_TYPE_FLARE, &flare);
    QueueEventTypeDescription sneak{handle4, no_free, nullptr, nullptr, true, keep_odd_tags};
    queue_set_type_description(EVENT_TYPE_SNEAK, &sneak);

    queue_add(1, bomb, nullptr, EVENT_TYPE_FLARE);
    queue_add(2, bomb, nullptr, EVENT_TYPE_FLARE);
    queue_add(3, bomb, tag(10), EVENT_TYPE_POISON);
    queue_add(4, other, tag(11), EVENT_TYPE_POISON);
    queue_add(5, other, tag(12), EVENT_TYPE_SCRIPT);
    queue_add(6, other, tag(13), EVENT_TYPE_SNEAK);
    queue_add(7, other, tag(14), EVENT_TYPE_SNEAK);
    queue_add(8, nullptr, tag(15), EVENT_TYPE_MAP_UPDATE);

    queue_leaving_map();

    // The bomb went with its second flare and its poison; the odd sneak check stayed.
    EXPECT_EQ(obj_list_at(200), nullptr);
    EXPECT_EQ(queue_find(other, EVENT_TYPE_POISON), 1);
    EXPECT_EQ(queue_find(other, EVENT_TYPE_SCRIPT), 0);
    EXPECT_EQ(queue_find(other, EVENT_TYPE_SNEAK), 1);
    set_game_time(2000);
    queue_process();
    EXPECT_EQ(ran, (std::vector<std::string>{"5:11", "4:13"}));
}

TEST_F(QueueTest, DestroyAndExplosionStopTheRunAndRetryWhileAnotherExplosionShows)
{
    Object* flare = new_item(300);
    Object* bomb = new_item(301);
    queue_add(0, flare, nullptr, EVENT_TYPE_FLARE);
    queue_add(0, flare, tag(20), EVENT_TYPE_POISON);
    queue_add(0, nullptr, tag(21), EVENT_TYPE_SCRIPT);

    EXPECT_EQ(queue_process(), 1);
    EXPECT_EQ(obj_list_at(300), nullptr);
    // The flare's poison went with it; the script timer waited for the next call.
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(queue_process(), 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"3:21"}));

    explode_answer = -2;
    queue_add(0, bomb, nullptr, EVENT_TYPE_EXPLOSION);
    EXPECT_EQ(queue_process(), 1);
    EXPECT_NE(obj_list_at(301), nullptr);
    EXPECT_EQ(queue_next_time(), 1050);
    EXPECT_EQ(queue_find(bomb, EVENT_TYPE_EXPLOSION), 1);

    // Leaving the map blows it up at once, without animation.
    queue_leaving_map();
    EXPECT_EQ(obj_list_at(301), nullptr);
    EXPECT_EQ(explode_animated, (std::vector<bool>{true, false}));
    EXPECT_EQ(queue_next_time(), 0);
}

TEST_F(QueueTest, SaveAndLoadKeepOrderObjectsAndPayloads)
{
    EXPECT_EQ(saved(), (std::vector<uint8_t>{0, 0, 0, 0}));

    QueueEventTypeDescription poison{handle5, free_block, int_load, int_save, false, nullptr};
    queue_set_type_description(EVENT_TYPE_POISON, &poison);
    Object* critter = new_item(400);
    critter->id = 700;
    Object* bag = new_item(401);
    bag->id = 701;
    Object* held = nullptr;
    ASSERT_EQ(obj_new(&held, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0), 0x0000001), 0);
    held->id = 702;
    bag->inventory.items = static_cast<InventoryItem*>(mem_malloc(sizeof(InventoryItem)));
    bag->inventory.items[0] = InventoryItem{held, 1};
    bag->inventory.length = 1;
    bag->inventory.capacity = 1;
    ASSERT_EQ(obj_disconnect(held, nullptr), 0);

    for (int value : {5, 6}) {
        int* payload = static_cast<int*>(mem_malloc(sizeof(int)));
        *payload = value;
        queue_add(value, value == 5 ? critter : held, payload, EVENT_TYPE_POISON);
    }
    queue_add(5, nullptr, tag(30), EVENT_TYPE_GAME_TIME);
    std::vector<uint8_t> bytes = saved();

    std::vector<uint8_t> expected;
    put_be32(expected, 3);
    for (int word : {1005, 5, 700, 5, 1005, 4, -2, 1006, 5, 702, 6}) {
        put_be32(expected, static_cast<uint32_t>(word));
    }
    EXPECT_EQ(bytes, expected);

    // The held item resolves to itself, not to the bag that carries it.
    ASSERT_EQ(load(bytes), 0);
    EXPECT_EQ(queue_find(critter, EVENT_TYPE_POISON), 1);
    EXPECT_EQ(queue_find(held, EVENT_TYPE_POISON), 1);
    EXPECT_EQ(queue_find(bag, EVENT_TYPE_POISON), 0);
    set_game_time(1006);
    queue_process();
    EXPECT_EQ(ran, (std::vector<std::string>{"5:5", "4:-1", "5:6"}));
}

TEST_F(QueueTest, UntrustedQueuesAreRefusedOrLeftWithoutTheirMissingObjects)
{
    auto file = [](std::vector<int> words) {
        std::vector<uint8_t> bytes;
        for (int word : words) {
            put_be32(bytes, static_cast<uint32_t>(word));
        }
        return bytes;
    };
    queue_add(1, nullptr, tag(40), EVENT_TYPE_SCRIPT);

    struct Case {
        const char* what;
        std::vector<int> words;
        int result;
    };
    const Case cases[] = {
        {"type past the table", {1, 10, 13, -2}, -1},
        {"negative type", {1, 10, -1, -2}, -1},
        {"count larger than the file", {3, 10, 4, -2}, -1},
        {"truncated event", {1, 10, 4}, -1},
        {"empty file", {}, -1},
        {"negative count", {-4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(file(c.words)), c.result);
        EXPECT_EQ(queue_next_time(), 0);
    }

    // An event whose object is not on the map loads without it; one whose handler needs the object is
    // dropped, one that needs none stays.
    ASSERT_EQ(load(file({3, 10, 7, 999, 11, 5, 999, 12, 4, -2})), 0);
    EXPECT_EQ(queue_next_time(), 11);
    set_game_time(20);
    queue_process();
    EXPECT_EQ(ran, (std::vector<std::string>{"5:-1", "4:-1"}));
}

template <int type>
int handle_any(Object* object, void* data)
{
    return recording_handler(type, object, data);
}

template <int... types>
void describe_without_payloads(std::integer_sequence<int, types...>)
{
    QueueEventTypeDescription descriptions[] = {{handle_any<types>, no_free, nullptr, nullptr, true, nullptr}...};
    for (int type = 0; type < EVENT_TYPE_COUNT; type++) {
        queue_set_type_description(type, &descriptions[type]);
    }
}

TEST_F(QueueTest, EventsSavedWithoutAnObjectSurviveWhereTheirHandlerNeedsNone)
{
    describe_without_payloads(std::make_integer_sequence<int, EVENT_TYPE_COUNT>{});
    for (int type = 0; type < EVENT_TYPE_COUNT; type++) {
        ASSERT_EQ(queue_add(type, nullptr, nullptr, type), 0);
    }
    std::vector<uint8_t> bytes = saved();
    ASSERT_EQ(load(bytes), 0);

    // Script timers, the clock and map updates use no object; poison passes over anyone but the player
    // and the sneak check rolls the player's skill. Every other handler acts on its object.
    struct Row {
        int type;
        bool kept;
    };
    const Row rows[] = {{EVENT_TYPE_DRUG, false}, {EVENT_TYPE_KNOCKOUT, false}, {EVENT_TYPE_WITHDRAWAL, false},
        {EVENT_TYPE_SCRIPT, true}, {EVENT_TYPE_GAME_TIME, true}, {EVENT_TYPE_POISON, true},
        {EVENT_TYPE_RADIATION, false}, {EVENT_TYPE_FLARE, false}, {EVENT_TYPE_EXPLOSION, false},
        {EVENT_TYPE_ITEM_TRICKLE, false}, {EVENT_TYPE_SNEAK, true}, {EVENT_TYPE_EXPLOSION_FAILURE, false},
        {EVENT_TYPE_MAP_UPDATE, true}};
    for (const Row& row : rows) {
        EXPECT_EQ(queue_find(nullptr, row.type), row.kept ? 1 : 0) << row.type;
    }
    set_game_time(1000 + EVENT_TYPE_COUNT);
    queue_process();
    EXPECT_EQ(ran, (std::vector<std::string>{"3:-1", "4:-1", "5:-1", "10:-1", "12:-1"}));
}

// Every kind of event an item carries (a flare's burn-out, a charge's timers, a device's trickle, its script's
// timers, and any other) comes back on the item after a load, wherever it is carried: in a pack, or in a
// container in the pack. Its holder gets none of them.
TEST_F(QueueTest, AnEventOfACarriedItemComesBackOnTheItemNotItsHolder)
{
    describe_without_payloads(std::make_integer_sequence<int, EVENT_TYPE_COUNT>{});
    Object* holder = new_item(400);
    holder->id = 800;
    auto carry = [](Object* into, int id, int pid) {
        Object* item = nullptr;
        EXPECT_EQ(obj_new(&item, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0), pid), 0);
        EXPECT_EQ(obj_disconnect(item, nullptr), 0);
        item->id = id;
        item->owner = into;
        into->inventory.items = static_cast<InventoryItem*>(mem_malloc(sizeof(InventoryItem)));
        into->inventory.items[0] = InventoryItem{item, 1};
        into->inventory.length = 1;
        into->inventory.capacity = 1;
        return item;
    };
    protos().add(0x0000002, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0))->item.data.type = ITEM_TYPE_CONTAINER;
    Object* box = carry(holder, 801, 0x0000002);
    Object* boxed = carry(box, 802, 0x0000001);
    for (Object* item : {box, boxed}) {
        for (int type = 0; type < EVENT_TYPE_COUNT; type++) {
            ASSERT_EQ(queue_add(100 + type, item, nullptr, type), 0);
        }
    }
    ASSERT_EQ(load(saved()), 0);
    for (int type = 0; type < EVENT_TYPE_COUNT; type++) {
        SCOPED_TRACE(type);
        EXPECT_EQ(queue_find(box, type), 1);
        EXPECT_EQ(queue_find(boxed, type), 1);
        EXPECT_EQ(queue_find(holder, type), 0);
    }
}

} // namespace
