// The life of a world object: a handle names one object from its creation to its destruction and nothing after,
// and whatever asks for an object's end, one path takes it out of every holder before its memory goes, with no
// block of a live object freed any other way.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/rules/actions.h"
#include "game/rules/combat.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/party.h"
#include "game/scripts/scripts.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/object_listen.h"
#include "game/world/object_local.h"
#include "game/world/queue.h"
#include "plib/vxw/memory.h"
#include "support/object_free_check.h"
#include "support/object_world.h"
#include "support/proto_double.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int ROCK_PID = 0x0000001;
constexpr int KNIFE_PID = 0x0000002;
constexpr int CRITTER_PID = 0x1000002;

// The objects the handler of a stand-in event type was handed.
std::vector<Object*> handed;

int record_object(Object* object, void* /*data*/)
{
    handed.push_back(object);
    return 0;
}

// Each destroy step the world ran, in order.
struct Heard {
    ObjectDestroyStage stage;
    ObjectDestroyListener step;
    Object* object;
};
std::vector<Heard> heard;

void record_heard(ObjectDestroyStage stage, ObjectDestroyListener step, Object* object)
{
    heard.push_back(Heard{stage, step, object});
}

class ObjectLifeTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.open());
        protos().clear();
        protos().add(ROCK_PID, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0));
        protos().add(KNIFE_PID, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0));
        protos().add(CRITTER_PID, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0));
        queue_init();
        handed.clear();
        QueueEventTypeDescription recorder{record_object, nullptr, nullptr, nullptr, false, nullptr};
        queue_set_type_description(EVENT_TYPE_RADIATION, &recorder);
        object_free_check_start();
    }

    void TearDown() override
    {
        EXPECT_EQ(object_free_check_strays(), 0);
        object_free_check_stop();
        queue_exit();
        queue_set_type_description(EVENT_TYPE_RADIATION, nullptr);
        world.close();
    }

    Object* make(int pid, int tile)
    {
        Object* object = nullptr;
        EXPECT_EQ(obj_pid_new(&object, pid), 0);
        if (object != nullptr && tile != -1) {
            EXPECT_EQ(obj_move_to_tile(object, tile, 0, nullptr), 0);
        }
        return object;
    }

    // An item held by the holder, out of the world's lists.
    Object* held(Object* holder, int pid)
    {
        Object* item = make(pid, -1);
        EXPECT_EQ(obj_disconnect(item, nullptr), 0);
        EXPECT_EQ(item_add_force(holder, item, 1), 0);
        return item;
    }

    ObjectWorld world;
};

TEST_F(ObjectLifeTest, AHandleNamesItsObjectUntilItIsDestroyedAndNeverTheNextOneInItsMemory)
{
    // The check keeps no freed block; the allocator's own cache gives the next object the same memory.
    object_free_check_stop();
    EXPECT_EQ(obj_handle(nullptr), OBJ_HANDLE_NONE);
    EXPECT_EQ(obj_from_handle(OBJ_HANDLE_NONE), nullptr);
    Object stranger{};
    EXPECT_EQ(obj_handle(&stranger), OBJ_HANDLE_NONE);

    Object* first = make(ROCK_PID, 100);
    Object* other = make(ROCK_PID, 101);
    ObjectHandle kept = obj_handle(first);
    ASSERT_NE(kept, OBJ_HANDLE_NONE);
    EXPECT_NE(obj_handle(other), kept);
    EXPECT_EQ(obj_from_handle(kept), first);
    Object* copy = nullptr;
    ASSERT_EQ(obj_copy(&copy, first), 0);
    EXPECT_NE(obj_handle(copy), kept);

    ASSERT_EQ(obj_erase_object(first, nullptr), 0);
    EXPECT_EQ(obj_from_handle(kept), nullptr);
    // The guarded allocator hands the freed block straight back.
    Object* newcomer = make(ROCK_PID, -1);
    if (newcomer != first) {
        GTEST_SKIP() << "no new object took the old one's memory";
    }
    EXPECT_TRUE(obj_is_live(first));
    EXPECT_EQ(obj_from_handle(kept), nullptr);
    EXPECT_NE(obj_handle(newcomer), kept);
    EXPECT_EQ(obj_from_handle(obj_handle(newcomer)), newcomer);
}

TEST_F(ObjectLifeTest, AHolderDestroyedTakesItsItemsAndEveryEventOfThemWithIt)
{
    Object* holder = make(CRITTER_PID, 200);
    Object* rock = held(holder, ROCK_PID);
    Object* knife = held(holder, KNIFE_PID);
    ASSERT_EQ(holder->inventory.length, 2);
    ObjectHandle handles[] = {obj_handle(holder), obj_handle(rock), obj_handle(knife)};
    ASSERT_EQ(queue_add(5, holder, nullptr, EVENT_TYPE_RADIATION), 0);
    ASSERT_EQ(queue_add(5, knife, nullptr, EVENT_TYPE_RADIATION), 0);
    ASSERT_EQ(queue_add(6, rock, nullptr, EVENT_TYPE_RADIATION), 0);

    ASSERT_EQ(obj_destroy(holder), 0);
    for (ObjectHandle handle : handles) {
        EXPECT_EQ(obj_from_handle(handle), nullptr);
    }
    EXPECT_EQ(queue_next_time(), 0);
    set_game_time(game_time() + 10);
    queue_process();
    EXPECT_TRUE(handed.empty());
}

TEST_F(ObjectLifeTest, AnItemErasedWhereItIsHeldLeavesItsHoldersInventory)
{
    Object* holder = make(CRITTER_PID, 200);
    Object* rock = held(holder, ROCK_PID);
    Object* knife = held(holder, KNIFE_PID);
    ASSERT_EQ(obj_erase_object(rock, nullptr), 0);
    ASSERT_EQ(holder->inventory.length, 1);
    EXPECT_EQ(holder->inventory.items[0].item, knife);

    // An item of a bag in the holder's hands leaves the bag only.
    Object* bag = held(holder, ROCK_PID);
    Object* inner = held(bag, KNIFE_PID);
    ASSERT_EQ(obj_erase_object(inner, nullptr), 0);
    EXPECT_EQ(bag->inventory.length, 0);
    EXPECT_EQ(holder->inventory.length, 2);
}

TEST_F(ObjectLifeTest, ACritterDestroyedIsNoLongerRememberedAsAnAttackerNorAsAMember)
{
    Object* attacker = make(CRITTER_PID, 300);
    Object* victim = make(CRITTER_PID, 302);
    victim->data.critter.combat.whoHitMe = obj_handle(attacker);
    obj_dude->data.critter.combat.whoHitMe = obj_handle(attacker);

    protos().add(CRITTER_PID + 1, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0));
    Object* follower = make(CRITTER_PID + 1, 304);
    int members = partyMemberCount;
    ASSERT_EQ(partyMemberAdd(follower), 0);
    ASSERT_EQ(partyMemberCount, members + 1);
    // Members are kept through map changes; a script may still end one.
    follower->flags &= ~OBJECT_NO_REMOVE;

    ASSERT_EQ(obj_erase_object(attacker, nullptr), 0);
    // A critter made next may take the attacker's memory: it is not the one who hit.
    Object* newcomer = make(CRITTER_PID, 306);
    EXPECT_EQ(obj_from_handle(victim->data.critter.combat.whoHitMe), nullptr);
    EXPECT_EQ(obj_from_handle(obj_dude->data.critter.combat.whoHitMe), nullptr);
    ASSERT_EQ(obj_erase_object(newcomer, nullptr), 0);

    ASSERT_EQ(obj_erase_object(follower, nullptr), 0);
    EXPECT_EQ(partyMemberCount, members);
    for (int i = 0; i < partyMemberCount; i++) {
        EXPECT_NE(obj_from_handle(partyMemberList[i].object), follower) << i;
    }
}

TEST_F(ObjectLifeTest, EmptyingTheWorldTakesTheEventsOfEveryObjectThatGoes)
{
    Object* rock = make(ROCK_PID, 100);
    Object* holder = make(CRITTER_PID, 200);
    Object* knife = held(holder, KNIFE_PID);
    ASSERT_EQ(queue_add(5, rock, nullptr, EVENT_TYPE_RADIATION), 0);
    ASSERT_EQ(queue_add(5, knife, nullptr, EVENT_TYPE_RADIATION), 0);
    ASSERT_EQ(queue_add(5, obj_dude, nullptr, EVENT_TYPE_RADIATION), 0);
    obj_dude->data.critter.combat.whoHitMe = obj_handle(holder);
    obj_remove_all();
    EXPECT_EQ(obj_from_handle(obj_dude->data.critter.combat.whoHitMe), nullptr);
    set_game_time(game_time() + 10);
    queue_process();
    EXPECT_EQ(handed, std::vector<Object*>{obj_dude});
}

// Whichever way an object goes, each step runs once on it: the sequences are forgotten before its items go,
// the references after them.
TEST_F(ObjectLifeTest, EachDestroyStepRunsOnceOnEachObjectWhicheverWayItGoes)
{
    struct Case {
        const char* how;
        void (*destroy)(Object* holder);
        bool asked;
    };
    const Case cases[] = {
        {"erased", [](Object* holder) { EXPECT_EQ(obj_erase_object(holder, nullptr), 0); }, true},
        {"destroyed by the rules", [](Object* holder) { EXPECT_EQ(obj_destroy(holder), 0); }, true},
        {"the world emptied", [](Object*) { obj_remove_all(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Object* holder = make(CRITTER_PID, 200);
        Object* item = held(holder, ROCK_PID);
        heard.clear();
        obj_set_destroy_heard_hook(record_heard);
        c.destroy(holder);
        obj_set_destroy_heard_hook(nullptr);

        auto at = [](ObjectDestroyStage stage, Object* object) {
            std::vector<ObjectDestroyListener> steps;
            for (const Heard& h : heard) {
                if (h.stage == stage && h.object == object) {
                    steps.push_back(h.step);
                }
            }
            return steps;
        };
        // The damage reports go before the sequences, whose end may report damage.
        const std::vector<ObjectDestroyListener> sequences{action_forget_object, anim_forget_object};
        std::vector<ObjectDestroyListener> references = at(OBJ_DESTROY_REFERENCES, holder);
        EXPECT_NE(std::find(references.begin(), references.end(), combat_forget_object), references.end());
        EXPECT_NE(std::find(references.begin(), references.end(), scr_forget_object), references.end());
        for (Object* object : {holder, item}) {
            EXPECT_EQ(at(OBJ_DESTROY_SEQUENCES, object), sequences);
            EXPECT_EQ(at(OBJ_DESTROY_REFERENCES, object), references);
            for (ObjectDestroyListener step : references) {
                EXPECT_EQ(std::count(references.begin(), references.end(), step), 1);
            }
        }
        EXPECT_EQ(at(OBJ_DESTROY_ASKED, holder).size(), c.asked ? 1U : 0U);
        EXPECT_TRUE(at(OBJ_DESTROY_ASKED, item).empty());

        auto first = [](ObjectDestroyStage stage, Object* object) {
            return std::find_if(heard.begin(), heard.end(),
                [&](const Heard& h) { return h.stage == stage && h.object == object; }) - heard.begin();
        };
        EXPECT_LT(first(OBJ_DESTROY_SEQUENCES, holder), first(OBJ_DESTROY_SEQUENCES, item));
        EXPECT_LT(first(OBJ_DESTROY_REFERENCES, item), first(OBJ_DESTROY_REFERENCES, holder));
    }
}

// The table of destroy steps: steps run in the order added, each once; a step added twice, a full stage, a bad
// stage or no step is refused; and an object destroyed before the table was declared whole is told, not let pass.
namespace listen_steps {
std::vector<int> ran;
template <int N>
void step(Object*)
{
    ran.push_back(N);
}
std::vector<Object*> unready;
} // namespace listen_steps

TEST_F(ObjectLifeTest, TheDestroyStepTableKeepsOrderRefusesRepeatsAndOverflowAndTellsOfAnEarlyDestroy)
{
    using namespace listen_steps;
    ASSERT_TRUE(obj_listen_is_ready());
    obj_listen_clear_for_test();
    ran.clear();
    unready.clear();
    obj_set_destroy_unready_hook([](Object* object) { unready.push_back(object); });
    EXPECT_FALSE(obj_listen_is_ready());

    // Destroyed before the table is whole: told once, with the object.
    Object* early = make(ROCK_PID, 100);
    ASSERT_EQ(obj_erase_object(early, nullptr), 0);
    EXPECT_EQ(unready, std::vector<Object*>{early});

    EXPECT_TRUE(obj_listen_destroy(OBJ_DESTROY_REFERENCES, step<2>));
    EXPECT_TRUE(obj_listen_destroy(OBJ_DESTROY_REFERENCES, step<1>));
    EXPECT_TRUE(obj_listen_destroy(OBJ_DESTROY_SEQUENCES, step<0>));
    EXPECT_FALSE(obj_listen_destroy(OBJ_DESTROY_REFERENCES, step<2>)) << "a step added twice";
    EXPECT_FALSE(obj_listen_destroy(OBJ_DESTROY_STAGE_COUNT, step<3>));
    EXPECT_FALSE(obj_listen_destroy(OBJ_DESTROY_ASKED, nullptr));
    obj_listen_ready();
    EXPECT_TRUE(obj_listen_is_ready());

    unready.clear();
    Object* later = make(ROCK_PID, 101);
    ASSERT_EQ(obj_erase_object(later, nullptr), 0);
    EXPECT_TRUE(unready.empty());
    // Sequences before references, each stage in the order added, the refused repeat not run again.
    EXPECT_EQ(ran, (std::vector<int>{0, 2, 1}));

    // A stage takes as many steps as it has room for, then refuses; the stage beside it is not touched.
    auto fill = [](auto... steps) { return std::vector<bool>{obj_listen_destroy(OBJ_DESTROY_ASKED, steps)...}; };
    std::vector<bool> added = fill(step<10>, step<11>, step<12>, step<13>, step<14>, step<15>, step<16>, step<17>,
        step<18>, step<19>, step<20>, step<21>, step<22>, step<23>, step<24>, step<25>, step<26>);
    ASSERT_EQ(added.size(), static_cast<size_t>(OBJ_DESTROY_STEPS_PER_STAGE + 1));
    for (int i = 0; i < OBJ_DESTROY_STEPS_PER_STAGE; i++)
        EXPECT_TRUE(added[static_cast<size_t>(i)]) << i;
    EXPECT_FALSE(added.back()) << "a full stage";
    EXPECT_TRUE(obj_listen_destroy(OBJ_DESTROY_SEQUENCES, step<30>));

    obj_listen_restore_for_test();
    obj_set_destroy_unready_hook(nullptr);
    EXPECT_TRUE(obj_listen_is_ready());
}

// The check itself: a block freed while it still holds a live object is counted.
TEST_F(ObjectLifeTest, TheCheckCountsAnObjectsMemoryFreedAnyOtherWay)
{
    auto* record = static_cast<Object*>(mem_malloc(sizeof(Object)));
    ASSERT_NE(record, nullptr);
    obj_set_defaults(record);
    obj_mark_live(record);
    mem_free(record);
    EXPECT_EQ(object_free_check_strays(), 1);
    obj_mark_dead(record);
    object_free_check_start();
}

} // namespace
