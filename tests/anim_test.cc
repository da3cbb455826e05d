// Animation sequences, steps and playback on a small object world: critter art for standing, walking,
// standing up and falling, a settable tick counter, and counters in place of combat and sound.
#include "game/world/anim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/world/anim_local.h"
#include "game/world/art.h"
#include "game/rules/combat.h"
#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/rules/critter.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/sound/gsound.h"
#include "game/shell/intface.h"
#include "game/rules/item.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_listen.h"
#include "game/world/proto.h"
#include "game/rules/protinst.h"
#include "game/world/tile.h"
#include "platform.h"
#include "plib/vxw/input.h"
#include "plib/vxw/kb.h"
#include "plib/vxw/mouse.h"
#include "plib/vxw/vcr.h"
#include "plib/vxw/vxw95.h"
#include "support/art_writer.h"
#include "support/debug_capture.h"
#include "support/object_world.h"
#include "main/test_main.h"

using namespace drovane;
using namespace drovane::test;

namespace {

struct Calls {
    int anim_begin = 0;
    int anim_finished = 0;
    int sounds_loaded = 0;
    int sounds_deleted = 0;
    int doors_used = 0;
    bool sneaking = false;
    int sneak_cleared = 0;
    int attack_cost = 3;
    bool has_attack = true;
};
Calls calls;
Sound* fake_sound = reinterpret_cast<Sound*>(0x1234);

uint32_t now = 100000;
uint32_t tick()
{
    return now;
}

} // namespace

namespace {

// Stand-ins for combat, sound, the player's flags, the bar, the item rules and doors, in place for the
// whole program through the hooks those modules offer.
const CombatTestHooks combat_hooks = {
    .delete_critter = nullptr,
    .anim_begin = [] { calls.anim_begin++; },
    .anim_finished = [] { calls.anim_finished++; },
    .turn = nullptr,
    .player_input = nullptr,
};

const GsoundSfxTestHooks sound_hooks = {
    .load_sound_volume = [](const char* name, Object* /*object*/, int /*volume*/) -> Sound* {
        if (name == nullptr || std::strcmp(name, "missing") == 0) {
            return nullptr;
        }
        calls.sounds_loaded++;
        return fake_sound;
    },
    .delete_sfx = [](Sound* /*sound*/) { calls.sounds_deleted++; },
};

const CritterTestHooks critter_hooks = {
    .kill_count_type = nullptr,
    .heal_hours = nullptr,
    .is_pc_flag = [](int flag) { return flag == 0 && calls.sneaking; },
    .pc_flag_off =
        [](int flag) {
            if (flag == 0) {
                calls.sneak_cleared++;
            }
        },
};

// Opening a door lets walkers through it.
const ProtinstTestHooks door_hooks = {
    .unjam_all_locks = nullptr,
    .use_door =
        [](Object* /*user*/, Object* door, int /*flags*/) {
            calls.doors_used++;
            door->flags |= OBJECT_NO_BLOCK;
            return 0;
        },
};

int get_attack(int* hit_mode, bool* aimed)
{
    if (!calls.has_attack) {
        return -1;
    }
    *hit_mode = 0;
    *aimed = false;
    return 0;
}

const ProgramStandIns stand_ins([] {
    combat_set_test_hooks(&combat_hooks);
    gsound_set_sfx_test_hooks(&sound_hooks);
    critter_set_test_hooks(&critter_hooks);
    protinst_set_test_hooks(&door_hooks);
    intface_set_get_attack_hook(get_attack);
    item_set_mp_cost_hook([](Object* /*critter*/, int /*hit_mode*/, bool /*aimed*/) { return calls.attack_cost; });
});

} // namespace

namespace {

constexpr int CENTER = 20100;

std::string critter_file(int anim)
{
    char first;
    char second;
    art_get_code(anim, 0, &first, &second);
    return std::string("art/critters/hmjmps") + first + second + ".frm";
}

// Six directions whose frames each move the hot spot a quarter of the way to the next hexagon.
std::vector<uint8_t> walking_frames(int frames)
{
    return frm_bytes(frm_walking(frames, 20, 40));
}

std::vector<uint8_t> still_frames(int frames, int fps = 10)
{
    FrmSpec spec = frm_six_directions(frames, 20, 40);
    spec.fps = fps;
    return frm_bytes(spec);
}

Proto* memory_proto(int pid, int fid)
{
    Proto* proto = nullptr;
    if (proto_find_free_subnode(pid_type(pid), &proto) == -1) {
        return nullptr;
    }
    std::memset(proto, 0, static_cast<size_t>(proto_size(pid_type(pid))));
    proto->header.pid = pid;
    proto->header.fid = fid;
    proto->header.messageId = -1;
    return proto;
}

int always(void*, void*)
{
    return 0;
}

int never(void*, void*)
{
    return 1;
}

int fails(void*, void*)
{
    return -1;
}

int counted(void* counter, void*)
{
    ++*static_cast<int*>(counter);
    return 0;
}

class Animation : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls = Calls{};
        now = 100000;
        platform_set_clock(tick, [](uint32_t) {});
        combat_state = 0;
        combat_free_move = 0;
        game_user_wants_to_quit = 0;
        map_elevation = 0;
        scr_size = Rect{0, 0, 639, 479};
        ASSERT_TRUE(world.critters.patch(critter_file(1), walking_frames(8)));
        ASSERT_TRUE(world.critters.patch(critter_file(36), still_frames(3)));
        ASSERT_TRUE(world.critters.patch(critter_file(37), still_frames(3)));
        ASSERT_TRUE(world.critters.patch(critter_file(5), still_frames(2)));
        ASSERT_TRUE(world.critters.patch(critter_file(20), still_frames(3, 0)));
        ASSERT_TRUE(world.open());
        anim_init();
    }

    void TearDown() override
    {
        anim_reset();
        proto_remove_all();
        world.close();
        combat_state = 0;
    }

    Object* critter(int tile, int rotation = 0)
    {
        Object* object = nullptr;
        EXPECT_EQ(0, obj_new(&object, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 1), -1));
        EXPECT_EQ(0, obj_move_to_tile(object, tile, 0, nullptr));
        object->rotation = rotation;
        return object;
    }

    // One pass of the background driver, `ms` after the last.
    void pass(uint32_t ms = 100)
    {
        now += ms;
        object_animate();
    }

    // Passes until nothing plays (at most `limit`); the number run.
    int run_out(int limit = 200)
    {
        int passes = 0;
        while (curr_sad > 0 && passes < limit) {
            pass();
            passes++;
        }
        return passes;
    }

    // A running sequence that never ends by itself (its one call step stays uncompleted).
    int hold()
    {
        EXPECT_EQ(0, register_begin(0));
        int slot = curr_anim_set;
        register_object_call(nullptr, nullptr, never, 0);
        EXPECT_EQ(0, register_end());
        return slot;
    }

    ObjectWorld world;
};

TEST_F(Animation, EmptySequenceEndsAtOnceAndTellsCombat)
{
    ASSERT_EQ(0, register_begin(0));
    int slot = curr_anim_set;
    EXPECT_EQ(0, register_end());
    EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[slot].currentStep);
    EXPECT_EQ(0, calls.anim_begin);

    combat_state = COMBAT_STATE_RUNNING;
    ASSERT_EQ(0, register_begin(0));
    EXPECT_EQ(0, register_end());
    EXPECT_EQ(1, calls.anim_begin);
    EXPECT_EQ(1, calls.anim_finished);
    EXPECT_EQ(-1, register_end());
}

TEST_F(Animation, SlotLimitsForOrdinaryAndReservedSequences)
{
    for (int i = 0; i < 13; i++) {
        hold();
    }
    EXPECT_EQ(-1, register_begin(0));
    // Reserved sequences may take the remaining eight slots; then a message.
    for (int i = 0; i < 8; i++) {
        ASSERT_EQ(0, register_begin(ANIMATION_REQUEST_RESERVED)) << i;
        register_object_call(nullptr, nullptr, never, 0);
        ASSERT_EQ(0, register_end());
    }
    DebugCapture log;
    EXPECT_EQ(-1, register_begin(ANIMATION_REQUEST_RESERVED));
    EXPECT_NE(std::string::npos, log.text().find("Unable to begin reserved animation!\n"));

    // A second begin while one is open is refused and leaves it open.
    anim_reset();
    ASSERT_EQ(0, register_begin(0));
    int open = curr_anim_set;
    EXPECT_EQ(-1, register_begin(ANIMATION_REQUEST_RESERVED));
    EXPECT_EQ(open, curr_anim_set);
    EXPECT_EQ(-1, register_priority(0));
    EXPECT_EQ(0, register_priority(1));
    EXPECT_EQ(0, register_end());
}

TEST_F(Animation, FortyStepsAndAFailureAbandonTheWholeSequence)
{
    ASSERT_EQ(0, register_begin(0));
    int slot = curr_anim_set;
    for (int i = 0; i < 40; i++) {
        ASSERT_EQ(0, register_object_call(nullptr, nullptr, never, 0)) << i;
    }
    EXPECT_EQ(-1, register_object_call(nullptr, nullptr, never, 0));
    EXPECT_EQ(-1, curr_anim_set);
    EXPECT_EQ(-1, register_end());
    EXPECT_EQ(0, anim_set[slot].flags);

    // A null function, missing art, or a move with no action points abandon too.
    Object* walker = critter(CENTER);
    ASSERT_EQ(0, register_begin(0));
    EXPECT_EQ(-1, register_object_call(nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(-1, register_object_animate(walker, 0, 0));
    ASSERT_EQ(0, register_begin(0));
    EXPECT_EQ(-1, register_object_animate(walker, 11, 0));
    EXPECT_EQ(-1, register_end());
    ASSERT_EQ(0, register_begin(0));
    EXPECT_EQ(-1, register_object_move_to_tile(walker, CENTER + 3, 0, 0, 0));
    EXPECT_EQ(-1, register_end());
    // The hex the object stands on needs nothing.
    ASSERT_EQ(0, register_begin(0));
    EXPECT_EQ(0, register_object_move_to_tile(walker, CENTER, 0, -1, 0));
    EXPECT_EQ(0, curr_anim_counter);
    EXPECT_EQ(0, register_end());
}

TEST_F(Animation, ConflictsAbandonUnlessTheOtherSequenceIsInterruptible)
{
    Object* walker = critter(CENTER);
    ASSERT_EQ(0, register_begin(0));
    int first = curr_anim_set;
    register_object_animate_forever(walker, 5, 0);
    ASSERT_EQ(0, register_end());

    ASSERT_EQ(0, register_begin(0));
    EXPECT_EQ(-1, register_object_animate(walker, 0, 0));
    EXPECT_EQ(-1, register_end());
    EXPECT_NE(ANIMATION_STEP_NONE, anim_set[first].currentStep);
    EXPECT_EQ(-1, anim_busy(walker));
    EXPECT_EQ(0, register_begin(0));
    EXPECT_EQ(-1, check_registry(walker));
    EXPECT_EQ(0, register_end());

    // An interruptible sequence is ended, running its must-run calls, and the new one goes on.
    anim_reset();
    int must_calls = 0;
    ASSERT_EQ(0, register_begin(ANIMATION_REQUEST_INSIGNIFICANT));
    int fidget = curr_anim_set;
    register_object_animate_forever(walker, 0, 0);
    register_object_must_call(&must_calls, nullptr, counted, -1);
    register_object_call(&must_calls, nullptr, counted, -1);
    ASSERT_EQ(0, register_end());
    ASSERT_EQ(0, register_begin(0));
    EXPECT_EQ(0, check_registry(walker));
    EXPECT_EQ(0, register_object_animate(walker, 0, 0));
    EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[fidget].currentStep);
    EXPECT_EQ(1, must_calls);
    EXPECT_EQ(0, register_end());
}

// Calls whose scripts destroy an object: the sequences that named it end, the one the call belongs to among them.
Object* doomed = nullptr;
int destroy_doomed(void*, void*)
{
    obj_erase_object(doomed, nullptr);
    return 0;
}

// A call that ends its own sequence stops it there, whatever it answers; the steps after it never start.
TEST_F(Animation, ACallThatEndsItsOwnSequenceStopsIt)
{
    doomed = critter(CENTER);
    int after = 0;
    ASSERT_EQ(0, register_begin(0));
    int slot = curr_anim_set;
    register_object_call(nullptr, nullptr, [](void* a, void* b) { return destroy_doomed(a, b) + 1; }, 0);
    register_object_animate(doomed, 5, 0);
    register_object_call(&after, nullptr, counted, 0);
    ASSERT_EQ(0, register_end());
    EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[slot].currentStep);
    EXPECT_EQ(0, after);
    EXPECT_EQ(0, curr_sad);
}

// An interruptible sequence ended by a new registration runs its must-run call, which destroys the object the
// registration was about to name: the registration is refused, not given the freed object.
TEST_F(Animation, ARegistrationWhoseObjectTheEndedSequenceDestroyedIsRefused)
{
    doomed = critter(CENTER);
    Object* other = critter(CENTER + 5);
    ASSERT_EQ(0, register_begin(ANIMATION_REQUEST_INSIGNIFICANT));
    register_object_animate_forever(doomed, 0, 0);
    register_object_must_call(nullptr, nullptr, destroy_doomed, -1);
    ASSERT_EQ(0, register_end());
    ASSERT_EQ(0, register_begin(0));
    EXPECT_EQ(0, register_object_animate(other, 0, 0));
    EXPECT_EQ(-1, register_object_animate(doomed, 0, 0));
    EXPECT_EQ(-1, register_end());
    EXPECT_EQ(0, anim_busy(other));
    EXPECT_EQ(-1, curr_anim_set);
}

TEST_F(Animation, DelaysOrderTheSteps)
{
    struct Case {
        int delay;
        int starts_after_checks; // -1: only once the earlier step completes
    };
    for (Case c : {Case{0, 0}, Case{2, 2}, Case{-1, -1}}) {
        SCOPED_TRACE(c.delay);
        anim_reset();
        int count = 0;
        ASSERT_EQ(0, register_begin(0));
        int slot = curr_anim_set;
        register_object_call(nullptr, nullptr, never, 0);
        register_object_call(&count, nullptr, counted, c.delay);
        ASSERT_EQ(0, register_end());
        int checks = 0;
        while (count == 0 && checks < 5) {
            anim_set_check(slot);
            checks++;
        }
        if (c.starts_after_checks == 0) {
            EXPECT_EQ(1, count);
        } else if (c.starts_after_checks > 0) {
            // register_end made the first check.
            EXPECT_EQ(1, count);
            EXPECT_EQ(c.starts_after_checks, checks);
        } else {
            // Waits for an end from outside; ending it never runs an ordinary call.
            EXPECT_EQ(0, count);
            EXPECT_EQ(0, register_clear(nullptr) == -1 ? anim_set_end(slot) : 0);
            EXPECT_EQ(0, count);
        }
    }
}

TEST_F(Animation, CallResultsCompleteKeepOrEndTheSequence)
{
    ASSERT_EQ(0, register_begin(0));
    int slot = curr_anim_set;
    register_object_call(nullptr, nullptr, always, 0);
    ASSERT_EQ(0, register_end());
    EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[slot].currentStep);

    ASSERT_EQ(0, register_begin(0));
    slot = curr_anim_set;
    register_object_call(nullptr, nullptr, never, 0);
    ASSERT_EQ(0, register_end());
    EXPECT_EQ(0, anim_set[slot].completed);
    EXPECT_NE(ANIMATION_STEP_NONE, anim_set[slot].currentStep);

    int after = 0;
    ASSERT_EQ(0, register_begin(0));
    int failing = curr_anim_set;
    register_object_call(nullptr, nullptr, fails, 0);
    register_object_call(&after, nullptr, counted, -1);
    ASSERT_EQ(0, register_end());
    EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[failing].currentStep);
    EXPECT_EQ(0, after);
}

TEST_F(Animation, ClearEndsTheLowestSequenceUnlessItHasPriority)
{
    Object* walker = critter(CENTER);
    ASSERT_EQ(0, register_begin(ANIMATION_REQUEST_INSIGNIFICANT));
    int low = curr_anim_set;
    register_object_call(walker, walker, never, 0);
    register_object_animate_forever(walker, 0, 0);
    ASSERT_EQ(0, register_end());
    // Named only in a call step: not busy, not cleared.
    Object* other = critter(CENTER + 5);
    ASSERT_EQ(0, register_begin(0));
    register_object_call(other, other, never, 0);
    ASSERT_EQ(0, register_end());
    EXPECT_EQ(0, anim_busy(other));
    EXPECT_EQ(-1, register_clear(other));

    EXPECT_EQ(0, register_clear(walker));
    EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[low].currentStep);
    EXPECT_EQ(-1, register_clear(walker));

    ASSERT_EQ(0, register_begin(0));
    int kept = curr_anim_set;
    register_priority(1);
    register_object_animate_forever(walker, 0, 0);
    ASSERT_EQ(0, register_end());
    EXPECT_EQ(-2, register_clear(walker));
    EXPECT_NE(ANIMATION_STEP_NONE, anim_set[kept].currentStep);

    // A single idle animation (code 0) does not make its critter busy.
    Object* idle = critter(CENTER + 9);
    ASSERT_EQ(0, register_begin(0));
    register_object_animate(idle, 0, 0);
    ASSERT_EQ(0, register_end());
    EXPECT_EQ(0, anim_busy(idle));
}

bool listed_at(int tile, const Object* object)
{
    bool listed = false;
    for (ObjectListNode* node = obj_list_at(tile); node != nullptr; node = node->next) {
        listed = listed || node->object == object;
    }
    return listed;
}

TEST_F(Animation, MustEraseRemovesTheObjectWhenTheSequenceEndsEarly)
{
    // The animation never ends by itself; the erase is reached only through the end of the sequence, which
    // removes the object and must not touch it afterwards. Every caller of register_clear goes on with the
    // object it named, though: clearing the doomed object itself ends the sequence and spares it.
    for (bool clear_doomed : {false, true}) {
        SCOPED_TRACE(clear_doomed ? "doomed cleared" : "driver cleared");
        Object* driver = critter(CENTER + 5);
        Object* doomed = clear_doomed ? driver : critter(CENTER);
        int doomed_tile = doomed->tile;
        int calls_after = 0;
        ASSERT_EQ(0, register_begin(0));
        int slot = curr_anim_set;
        register_object_animate_forever(driver, 5, 0);
        register_object_must_erase(doomed);
        register_object_must_call(&calls_after, nullptr, counted, -1);
        ASSERT_EQ(0, register_end());
        pass();
        EXPECT_EQ(0, register_clear(clear_doomed ? doomed : driver));
        EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[slot].currentStep);
        EXPECT_EQ(1, calls_after);
        EXPECT_EQ(listed_at(doomed_tile, doomed), clear_doomed);
        EXPECT_TRUE(listed_at(CENTER + 5, driver));
        EXPECT_EQ(0, obj_erase_object(driver, nullptr));
        pass();
        EXPECT_EQ(0, curr_sad);
    }
}

TEST_F(Animation, AnObjectDestroyedEndsItsSequencesAndAnOpenRegistrationNamingIt)
{
    Object* runner = critter(CENTER);
    Object* other = critter(CENTER + 5);
    ASSERT_EQ(0, register_begin(0));
    int running = curr_anim_set;
    register_object_animate_forever(runner, 5, 0);
    ASSERT_EQ(0, register_end());
    pass();
    ASSERT_EQ(0, register_begin(0));
    register_object_animate(other, 5, 0);
    register_object_animate(runner, 5, 0);

    // A script destroys the runner between the steps and the end of the registration.
    ASSERT_EQ(0, obj_erase_object(runner, nullptr));
    EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[running].currentStep);
    EXPECT_EQ(-1, register_object_animate(other, 5, 0));
    EXPECT_EQ(-1, register_end());
    run_out();
    EXPECT_EQ(0, curr_sad);
    EXPECT_EQ(0, anim_busy(other));
}

// A destroy procedure's part: sequences asked for while its object goes, once the references are forgotten.
Object* bystander = nullptr;
int asked_while_going = 0;
int ended_while_going = 0;

void register_while_going(ObjectDestroyStage stage, ObjectDestroyListener, Object* object)
{
    if (stage != OBJ_DESTROY_REFERENCES || asked_while_going++ > 0) {
        return;
    }
    register_begin(0);
    register_object_animate(bystander, 5, 0);
    register_object_animate(object, 5, 0);
    ended_while_going = register_end();
    // And one still open when the object is gone.
    register_begin(0);
    register_object_animate(object, 5, 0);
}

TEST_F(Animation, ASequenceAskedForWhileItsObjectGoesIsRefused)
{
    Object* going = critter(CENTER);
    bystander = critter(CENTER + 5);
    asked_while_going = 0;
    ended_while_going = 0;
    obj_set_destroy_heard_hook(register_while_going);
    ASSERT_EQ(0, obj_erase_object(going, nullptr));
    obj_set_destroy_heard_hook(nullptr);
    ASSERT_GT(asked_while_going, 0);
    EXPECT_EQ(-1, ended_while_going);
    EXPECT_EQ(-1, register_end());
    run_out();
    EXPECT_EQ(0, curr_sad);
    EXPECT_EQ(0, anim_busy(bystander));
}

// What the calls below were handed, and the object one of them made.
std::vector<Object*> handed;
Object* made = nullptr;

int make_critter(void*, void*)
{
    obj_new(&made, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 1), -1);
    return 0;
}

int hand_over(void* first, void* second)
{
    handed.push_back(static_cast<Object*>(first));
    handed.push_back(static_cast<Object*>(second));
    return 0;
}

TEST_F(Animation, ASequenceNeverTakesANewObjectInADestroyedOnesMemoryForIt)
{
    // Ending the sequence erases the doomed critter, then runs its calls in order: the first makes an object
    // in the freed memory (the allocator hands it straight back), the second named the doomed one.
    Object* doomed = critter(CENTER);
    ASSERT_EQ(0, register_begin(0));
    int slot = curr_anim_set;
    register_object_must_erase(doomed);
    register_object_call(nullptr, nullptr, never, 0);
    register_object_must_call(nullptr, nullptr, make_critter, -1);
    register_object_must_call(nullptr, doomed, hand_over, -1);
    ASSERT_EQ(0, register_end());
    EXPECT_EQ(0, anim_set_end(slot));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, doomed) << "the new object took other memory: the test shows less than it should";
    EXPECT_TRUE(handed.empty());

    // A call step started after its object is destroyed fails instead of acting on whatever took its memory.
    for (bool three : {false, true}) {
        SCOPED_TRACE(three ? "three arguments" : "two arguments");
        handed.clear();
        Object* walker = critter(CENTER + 5);
        ASSERT_EQ(0, register_begin(0));
        slot = curr_anim_set;
        register_object_call(nullptr, nullptr, never, 0);
        if (three) {
            register_object_call3(nullptr, walker, nullptr, [](void* a, void* b, void*) { return hand_over(a, b); }, -1);
        } else {
            register_object_call(nullptr, walker, hand_over, -1);
        }
        ASSERT_EQ(0, register_end());
        AnimationStep* waiting = &anim_set[slot].steps[1];
        ObjectHandle kept = waiting->object.handle;
        ASSERT_EQ(0, obj_erase_object(walker, nullptr));
        EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[slot].currentStep);
        EXPECT_EQ(nullptr, obj_from_handle(kept));
        EXPECT_EQ(-1, anim_step_start(slot, waiting));
        EXPECT_TRUE(handed.empty());
    }
    EXPECT_EQ(0, obj_erase_object(made, nullptr));
    made = nullptr;
    handed.clear();
}

TEST_F(Animation, SoundStepsLoadMissingOnesDoNothingUnreachedOnesAreDeleted)
{
    Object* walker = critter(CENTER);
    ASSERT_EQ(0, register_begin(0));
    int slot = curr_anim_set;
    register_object_play_sfx(walker, "missing", 0);
    register_object_call(nullptr, nullptr, never, 0);
    register_object_play_sfx(walker, "step", -1);
    ASSERT_EQ(0, register_end());
    EXPECT_EQ(3, anim_set[slot].count);
    EXPECT_EQ(ANIM_KIND_NOOP, anim_set[slot].steps[0].kind);
    EXPECT_EQ(1, calls.sounds_loaded);
    anim_set_end(slot);
    EXPECT_EQ(1, calls.sounds_deleted);

    // Abandoning deletes what was loaded, and so does stopping with a registration open.
    ASSERT_EQ(0, register_begin(0));
    register_object_play_sfx(walker, "step", 0);
    register_object_call(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(2, calls.sounds_deleted);
    ASSERT_EQ(0, register_begin(0));
    slot = curr_anim_set;
    register_object_play_sfx(walker, "step", 0);
    anim_stop();
    EXPECT_EQ(3, calls.sounds_deleted);
    EXPECT_EQ(0, anim_set[slot].flags);
    EXPECT_EQ(0, register_begin(0));
}

TEST_F(Animation, PingStartsTheSequenceRegisteredNext)
{
    int started = 0;
    ASSERT_EQ(0, register_begin(0));
    int pinging = curr_anim_set;
    register_object_call(nullptr, nullptr, never, 0);
    ASSERT_EQ(0, register_ping(0, -1));
    ASSERT_EQ(0, register_end());
    int reserved = anim_set[pinging].steps[1].extra;

    ASSERT_EQ(0, register_begin(0));
    EXPECT_EQ(reserved, curr_anim_set);
    register_object_call(&started, nullptr, counted, 0);
    register_object_call(nullptr, nullptr, never, 0);
    ASSERT_EQ(0, register_end());
    EXPECT_EQ(0, started);

    // The pinging sequence's first step completes: the ping runs and starts the waiting one.
    anim_step_completed(pinging);
    EXPECT_EQ(1, started);
    EXPECT_EQ(0, anim_set[reserved].flags & ANIM_SEQ_PING_RESERVED);

    // A ping whose slot received nothing ends its own sequence.
    anim_reset();
    ASSERT_EQ(0, register_begin(0));
    pinging = curr_anim_set;
    register_object_call(nullptr, nullptr, never, 0);
    register_ping(0, -1);
    ASSERT_EQ(0, register_end());
    anim_step_completed(pinging);
    EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[pinging].currentStep);
}

TEST_F(Animation, FramesAdvanceOnePerPassAtTheArtsRate)
{
    Object* walker = critter(CENTER);
    ASSERT_EQ(0, register_begin(0));
    int slot = curr_anim_set;
    register_object_animate(walker, 36, 0);
    ASSERT_EQ(0, register_end());
    ASSERT_EQ(1, curr_sad);
    EXPECT_EQ(100, sad[0].tpf);

    pass();
    EXPECT_EQ(36, fid_anim_code(walker->fid));
    EXPECT_EQ(0, walker->frame);
    // Too early for the next frame.
    pass(50);
    EXPECT_EQ(0, walker->frame);
    pass(50);
    EXPECT_EQ(1, walker->frame);
    pass();
    EXPECT_EQ(2, walker->frame);
    pass();
    // Done: the sequence ends and the critter stands.
    EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[slot].currentStep);
    EXPECT_EQ(0, curr_sad);
    EXPECT_EQ(0, fid_anim_code(walker->fid));

    // Backwards: from the last frame down to 0.
    ASSERT_EQ(0, register_begin(0));
    register_object_animate_reverse(walker, 37, 0);
    ASSERT_EQ(0, register_end());
    pass();
    EXPECT_EQ(2, walker->frame);
    pass();
    pass();
    EXPECT_EQ(0, walker->frame);
    EXPECT_EQ(1, curr_sad);
    pass();
    EXPECT_EQ(0, curr_sad);

    // Without end: only the end of its sequence stops it.
    ASSERT_EQ(0, register_begin(0));
    slot = curr_anim_set;
    register_object_animate_forever(walker, 37, 0);
    ASSERT_EQ(0, register_end());
    for (int i = 0; i < 10; i++) {
        pass();
    }
    EXPECT_EQ(1, curr_sad);
    EXPECT_EQ(0, register_clear(walker));
    pass();
    EXPECT_EQ(0, curr_sad);
}

TEST_F(Animation, NewFrameAnimationTakesOverAndCountsTheOldOneCompleted)
{
    Object* walker = critter(CENTER);
    ASSERT_EQ(0, register_begin(ANIMATION_REQUEST_RESERVED));
    int first = curr_anim_set;
    register_object_animate(walker, 36, 0);
    register_object_animate(walker, 37, 0);
    ASSERT_EQ(0, register_end());
    ASSERT_EQ(2, curr_sad);
    pass();
    // The second took over at its first tick; the first's step counts as completed.
    EXPECT_EQ(37, fid_anim_code(walker->fid));
    EXPECT_EQ(1, anim_set[first].completed);
}

TEST_F(Animation, ChangeFidStepSwapsTheArtAtItsFirstFrame)
{
    Object* walker = critter(CENTER, 2);
    walker->frame = 2;
    int fid = art_id(OBJ_TYPE_CRITTER, 0, 36, 0, 3);
    // Without standing up at the end, which would replace the art again.
    ASSERT_EQ(0, register_begin(ANIMATION_REQUEST_NO_STAND));
    int slot = curr_anim_set;
    ASSERT_EQ(0, register_object_change_fid(walker, fid, 0));
    ASSERT_EQ(0, register_end());
    EXPECT_EQ(fid, walker->fid);
    EXPECT_EQ(0, walker->frame);
    EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[slot].currentStep);
}

TEST_F(Animation, EndingDuringAPassKeepsTheSlotUntilThePassEnds)
{
    Object* walker = critter(CENTER);
    ASSERT_EQ(0, register_begin(0));
    int slot = curr_anim_set;
    register_object_animate(walker, 5, 0);
    ASSERT_EQ(0, register_end());
    // The pass that shows the last frame ends the sequence inside the pass; after it the slot is free.
    pass();
    pass();
    pass();
    EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[slot].currentStep);
    EXPECT_EQ(0, anim_set[slot].flags);

    // Ended outside a pass: free at once.
    ASSERT_EQ(0, register_begin(0));
    slot = curr_anim_set;
    register_object_animate_forever(walker, 5, 0);
    ASSERT_EQ(0, register_end());
    anim_in_bk = true;
    anim_set_end(slot);
    EXPECT_EQ(ANIM_SEQ_ENDED_IN_PASS, anim_set[slot].flags);
    anim_in_bk = false;
    anim_set[slot].flags = 0;
}

TEST_F(Animation, FrameTimeFollowsTheArtAndTheCombatSpeed)
{
    Object* walker = critter(CENTER);
    int stand = art_id(OBJ_TYPE_CRITTER, 0, 20, 0, 1);
    int walk = art_id(OBJ_TYPE_CRITTER, 0, 1, 0, 1);
    // A rate of 0 counts as 10 frames a second.
    EXPECT_EQ(100, compute_tpf(walker, stand));
    EXPECT_EQ(100, compute_tpf(walker, art_id(OBJ_TYPE_CRITTER, 0, 30, 0, 1)));

    config_set_value(&game_config, "preferences", "combat_speed", 10);
    EXPECT_EQ(100, compute_tpf(walker, walk));
    combat_state = COMBAT_STATE_RUNNING;
    EXPECT_EQ(50, compute_tpf(walker, walk));
    EXPECT_EQ(100, compute_tpf(obj_dude, walk));
    config_set_value(&game_config, "preferences", "player_speedup", 1);
    EXPECT_EQ(50, compute_tpf(obj_dude, walk));
    EXPECT_EQ(100, compute_tpf(walker, stand));
    // A setting that would leave no frames a second never reaches the division.
    config_set_value(&game_config, "preferences", "combat_speed", -10);
    EXPECT_EQ(1000, compute_tpf(walker, walk));
    config_set_value(&game_config, "preferences", "combat_speed", -50);
    EXPECT_EQ(1000, compute_tpf(walker, walk));
}

TEST_F(Animation, WalkStepsHexByHexToTheGoal)
{
    Object* walker = critter(CENTER);
    const int goal = tile_num_in_direction(CENTER, 1, 3);
    ASSERT_EQ(0, register_begin(0));
    int slot = curr_anim_set;
    ASSERT_EQ(0, register_object_move_to_tile(walker, goal, 0, -1, 0));
    ASSERT_EQ(0, register_end());
    ASSERT_EQ(1, curr_sad);
    EXPECT_EQ(3, sad[0].pathLength);

    std::vector<int> tiles;
    int passes = 0;
    while (curr_sad > 0 && passes < 100) {
        pass();
        passes++;
        if (tiles.empty() || tiles.back() != walker->tile) {
            tiles.push_back(walker->tile);
        }
    }
    EXPECT_EQ(goal, walker->tile);
    EXPECT_EQ((std::vector<int>{CENTER, tile_num_in_direction(CENTER, 1, 1), tile_num_in_direction(CENTER, 1, 2), goal}), tiles);
    // A quarter of a hexagon a frame: four frames a hexagon.
    EXPECT_EQ(12, passes);
    EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[slot].currentStep);
    EXPECT_EQ(0, fid_anim_code(walker->fid));
    EXPECT_EQ(0, walker->x);
}

TEST_F(Animation, WalkToOccupiedHexStopsBesideIt)
{
    Object* walker = critter(CENTER);
    const int goal = tile_num_in_direction(CENTER, 1, 3);
    critter(goal);
    ASSERT_EQ(0, register_begin(0));
    register_object_move_to_tile(walker, goal, 0, -1, 0);
    ASSERT_EQ(0, register_end());
    run_out();
    EXPECT_EQ(tile_num_in_direction(CENTER, 1, 2), walker->tile);

    // Occupied and adjacent: nothing to walk, the step completes at once.
    Object* next_to = critter(tile_num_in_direction(walker->tile, 4, 1));
    ASSERT_EQ(0, register_begin(0));
    int slot = curr_anim_set;
    register_object_move_to_tile(walker, next_to->tile, 0, -1, 0);
    ASSERT_EQ(0, register_end());
    EXPECT_EQ(ANIMATION_STEP_NONE, anim_set[slot].currentStep);

    // To an object: one short, and facing it afterwards.
    Object* friend_ = critter(tile_num_in_direction(CENTER, 4, 3));
    ASSERT_EQ(0, register_begin(0));
    register_object_move_to_object(walker, friend_, -1, 0);
    ASSERT_EQ(0, register_end());
    run_out();
    EXPECT_EQ(1, tile_dist(friend_->tile, walker->tile));
    EXPECT_EQ(tile_dir(walker->tile, friend_->tile), walker->rotation);
}

TEST_F(Animation, CombatWalkPaysActionPointsAndStopsWhenTheyRunOut)
{
    Object* walker = critter(CENTER);
    walker->data.critter.combat.ap = 1;
    combat_state = COMBAT_STATE_RUNNING;
    combat_free_move = 0;
    ASSERT_EQ(0, register_begin(0));
    register_object_move_to_tile(walker, tile_num_in_direction(CENTER, 1, 4), 0, -1, 0);
    ASSERT_EQ(0, register_end());
    run_out();
    EXPECT_EQ(tile_num_in_direction(CENTER, 1, 1), walker->tile);
    EXPECT_EQ(0, walker->data.critter.combat.ap);
    EXPECT_EQ(1, calls.anim_begin);
    EXPECT_EQ(1, calls.anim_finished);

    // The free move pays first.
    walker->data.critter.combat.ap = 1;
    combat_free_move = 2;
    ASSERT_EQ(0, register_begin(0));
    register_object_move_to_tile(walker, tile_num_in_direction(walker->tile, 1, 4), 0, -1, 0);
    ASSERT_EQ(0, register_end());
    run_out();
    EXPECT_EQ(tile_num_in_direction(CENTER, 1, 4), walker->tile);
    EXPECT_EQ(0, combat_free_move);
    EXPECT_EQ(0, walker->data.critter.combat.ap);
}

TEST_F(Animation, WalkersOpenUnlockedDoorsAndGoAroundLockedOnes)
{
    constexpr int door_pid = 0x2000001;
    Proto* door_proto = memory_proto(door_pid, art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0));
    ASSERT_NE(nullptr, door_proto);
    door_proto->scenery.data.type = 0;
    memory_proto(0x1000002, art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0));

    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        anim_reset();
        calls.doors_used = 0;
        Object* walker = critter(CENTER + 1000);
        walker->pid = 0x1000002;
        const int goal = tile_num_in_direction(walker->tile, 1, 4);
        ASSERT_EQ(0, register_begin(0));
        register_object_move_to_tile(walker, goal, 0, -1, 0);
        ASSERT_EQ(0, register_end());
        // The door closes the way after the walk was planned.
        Object* door = nullptr;
        ASSERT_EQ(0, obj_new(&door, art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0), door_pid));
        door->data.door.openFlags = locked ? 0x2000000 : 0;
        ASSERT_EQ(0, obj_move_to_tile(door, tile_num_in_direction(walker->tile, 1, 2), 0, nullptr));
        run_out();
        EXPECT_EQ(goal, walker->tile);
        EXPECT_EQ(locked ? 0 : 1, calls.doors_used);
        Rect rect;
        obj_erase_object(door, &rect);
        obj_erase_object(walker, &rect);
    }
}

TEST_F(Animation, BlockedWalkWithAnOccupiedGoalStopsAndTheSequenceGoesOn)
{
    Object* walker = critter(CENTER);
    const int goal = tile_num_in_direction(CENTER, 1, 4);
    int after = 0;
    ASSERT_EQ(0, register_begin(0));
    register_object_move_to_tile(walker, goal, 0, -1, 0);
    register_object_call(&after, nullptr, counted, -1);
    ASSERT_EQ(0, register_end());
    critter(goal);
    critter(tile_num_in_direction(CENTER, 1, 2));
    run_out();
    EXPECT_EQ(tile_num_in_direction(CENTER, 1, 1), walker->tile);
    EXPECT_EQ(1, after);
}

TEST_F(Animation, StairsAndFallsStayOnTheGrid)
{
    Object* climber = critter(CENTER);
    Object* stairs = nullptr;
    ASSERT_EQ(0, obj_new(&stairs, art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0), -1));
    // Stairs on the top elevation would lead to a fourth one.
    ASSERT_EQ(0, obj_move_to_tile(stairs, CENTER + 2, 2, nullptr));
    climber->elevation = 2;
    ASSERT_EQ(0, register_begin(0));
    EXPECT_EQ(-1, register_object_move_on_stairs(climber, stairs, 0));
    EXPECT_EQ(-1, register_end());
    // Going down from the last row would leave the grid.
    climber->elevation = 0;
    ASSERT_EQ(0, obj_move_to_tile(stairs, 39950, 1, nullptr));
    ASSERT_EQ(0, register_begin(0));
    EXPECT_EQ(-1, register_object_move_on_stairs(climber, stairs, 0));
    EXPECT_EQ(-1, register_end());

    // A floor other than the empty one under the critter: nothing to fall to.
    ASSERT_EQ(0, obj_move_to_tile(climber, CENTER, 1, nullptr));
    std::fill(square[1], square[1] + MAP_SQUARES, 0x10002);
    EXPECT_EQ(-1, check_for_falling(climber, 5, -1));
    std::fill(square[1], square[1] + MAP_SQUARES, 0x10001);
    EXPECT_EQ(0, check_for_falling(climber, 5, -1));
    EXPECT_EQ(1, sad[curr_sad - 1].pathLength);
    ASSERT_EQ(0, obj_move_to_tile(climber, CENTER, 0, nullptr));
    EXPECT_EQ(-1, check_for_falling(climber, 5, -1));
}

TEST_F(Animation, RunningNeedsRunningArtAndNoSneakingPlayer)
{
    Object* walker = critter(CENTER);
    ASSERT_EQ(0, register_begin(0));
    register_object_run_to_tile(walker, CENTER + 3, 0, -1, 0);
    EXPECT_EQ(1, anim_set[curr_anim_set].steps[0].anim);
    anim_abandon();
    ASSERT_TRUE(world.critters.patch(critter_file(19), walking_frames(8)));
    ASSERT_EQ(0, register_begin(0));
    register_object_run_to_tile(walker, CENTER + 3, 0, -1, 0);
    EXPECT_EQ(19, anim_set[curr_anim_set].steps[0].anim);
    // A crippled leg walks.
    walker->pid = 0x1000002;
    walker->data.critter.combat.results = 0x04;
    register_object_run_to_tile(walker, CENTER + 4, 0, -1, 0);
    EXPECT_EQ(1, anim_set[curr_anim_set].steps[1].anim);
    anim_abandon();
}

// ---- the player's orders, fidgets and standing up ----

class PlayerMoves : public Animation {
protected:
    void SetUp() override
    {
        Animation::SetUp();
        ASSERT_EQ(0, obj_move_to_tile(obj_dude, CENTER, 0, nullptr));
        // The world starts with the player hidden, as before a map is entered.
        ASSERT_EQ(0, obj_turn_on(obj_dude, nullptr));
        keys[224] = 0;
        keys[228] = 0;
    }

    void TearDown() override
    {
        keys[224] = 0;
        Animation::TearDown();
    }

    static void point_at(int tile)
    {
        int x = 0;
        int y = 0;
        ASSERT_EQ(0, tile_coord(tile, &x, &y, 0));
        mouse_set_position(x + 16, y + 8);
        int mx;
        int my;
        mouse_get_position(&mx, &my);
        ASSERT_EQ(tile, tile_num(mx, my, 0));
    }

    // The move step of the player's open or running sequence, or null.
    static AnimationStep* player_move()
    {
        for (AnimationSequence& seq : anim_set) {
            if (seq.currentStep == ANIMATION_STEP_NONE) {
                continue;
            }
            for (int i = 0; i < seq.count; i++) {
                if (anim_arg_object(seq.steps[i].object) == obj_dude && seq.steps[i].kind == ANIM_KIND_MOVE_TO_TILE) {
                    return &seq.steps[i];
                }
            }
        }
        return nullptr;
    }
};

TEST_F(PlayerMoves, SecondClickOnTheSameHexRuns)
{
    const int hex = tile_num_in_direction(CENTER, 2, 4);
    point_at(hex);
    ASSERT_EQ(0, dude_move(-1));
    EXPECT_EQ(0, calls.sneak_cleared);
    ASSERT_NE(nullptr, player_move());
    EXPECT_EQ(hex, player_move()->value);

    // However much later: a run (the sneak flag is dropped without the perk).
    for (int i = 0; i < 5; i++) {
        pass();
    }
    point_at(hex);
    ASSERT_EQ(0, dude_move(-1));
    EXPECT_EQ(1, calls.sneak_cleared);

    // Another hex walks again.
    point_at(tile_num_in_direction(CENTER, 4, 2));
    ASSERT_EQ(0, dude_move(-1));
    EXPECT_EQ(1, calls.sneak_cleared);
    run_out();
    EXPECT_EQ(tile_num_in_direction(CENTER, 4, 2), obj_dude->tile);

    // Off the map there is nothing to order.
    mouse_set_position(-5000, -5000);
    int x;
    int y;
    mouse_get_position(&x, &y);
    if (tile_num(x, y, 0) == -1) {
        EXPECT_EQ(-1, dude_move(-1));
    }
}

TEST_F(PlayerMoves, CtrlInCombatReservesTheAttackOnce)
{
    combat_state = COMBAT_STATE_RUNNING;
    keys[224] = 1;
    const int hex = tile_num_in_direction(CENTER, 1, 2);
    point_at(hex);
    EXPECT_EQ(-1, dude_move(3));
    EXPECT_EQ(nullptr, player_move());

    // Four points: one left for walking; the repeated click (a run) reserves the cost once too.
    EXPECT_EQ(0, dude_move(4));
    ASSERT_NE(nullptr, player_move());
    EXPECT_EQ(1, player_move()->extra);
    anim_reset();
    EXPECT_EQ(0, dude_move(4));
    ASSERT_NE(nullptr, player_move());
    EXPECT_EQ(1, player_move()->extra);

    // Without Ctrl, or with no attack in hand, nothing is reserved.
    anim_reset();
    keys[224] = 0;
    point_at(tile_num_in_direction(CENTER, 1, 1));
    EXPECT_EQ(0, dude_move(3));
    ASSERT_NE(nullptr, player_move());
    EXPECT_EQ(3, player_move()->extra);
    anim_reset();
    keys[228] = 1;
    calls.has_attack = false;
    point_at(tile_num_in_direction(CENTER, 4, 1));
    EXPECT_EQ(0, dude_move(3));
    ASSERT_NE(nullptr, player_move());
    EXPECT_EQ(3, player_move()->extra);
    keys[228] = 0;
}

TEST_F(PlayerMoves, NewOrdersInterruptWalksUnlessSwitchedOffOrPriority)
{
    point_at(tile_num_in_direction(CENTER, 1, 5));
    ASSERT_EQ(0, dude_move(-1));
    pass();
    point_at(tile_num_in_direction(CENTER, 4, 5));
    EXPECT_EQ(0, dude_move(-1));
    EXPECT_EQ(tile_num_in_direction(CENTER, 4, 5), player_move()->value);

    configSetBool(&game_config, "system", "interrupt_walk", false);
    point_at(tile_num_in_direction(CENTER, 2, 5));
    EXPECT_EQ(-1, dude_move(-1));
    EXPECT_EQ(tile_num_in_direction(CENTER, 4, 5), player_move()->value);

    // A sequence with priority keeps running through a new order.
    configSetBool(&game_config, "system", "interrupt_walk", true);
    anim_reset();
    ASSERT_EQ(0, register_begin(0));
    register_priority(1);
    register_object_animate_forever(obj_dude, 5, 0);
    ASSERT_EQ(0, register_end());
    int kept = 0;
    for (int slot = 0; slot < ANIMATION_SEQUENCE_LIST_CAPACITY; slot++) {
        kept += anim_set[slot].currentStep != ANIMATION_STEP_NONE;
    }
    EXPECT_EQ(1, kept);
    point_at(tile_num_in_direction(CENTER, 2, 3));
    EXPECT_EQ(-1, dude_move(-1));
    EXPECT_EQ(1, curr_sad);
}

TEST_F(PlayerMoves, FidgetIntervalShrinksWithMoreCandidates)
{
    // A decision is seen as a registered sequence.
    auto decided = [] {
        for (AnimationSequence& seq : anim_set) {
            if (seq.currentStep != ANIMATION_STEP_NONE) {
                return true;
            }
        }
        return false;
    };
    auto decide_at = [&](uint32_t at) {
        anim_reset();
        now = at;
        process_bk();
        dude_fidget();
        return decided();
    };

    struct Case {
        int critters;
        uint32_t earliest;
        uint32_t latest;
    };
    // The player is a candidate too.
    const Case cases[] = {{20, 1000, 4000}, {1, 7000, 10000}, {4, 4000, 7000}};
    uint32_t start = 200000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.critters);
        std::vector<Object*> extra;
        for (int i = 0; i < c.critters; i++) {
            extra.push_back(critter(tile_num_in_direction(CENTER + 2 * (i % 5) - 400 + 200 * (i / 5), 1, 0)));
        }
        // Any earlier interval has passed: this decision counts these candidates.
        start += 20000;
        ASSERT_TRUE(decide_at(start));
        EXPECT_FALSE(decide_at(start + c.earliest));
        ASSERT_TRUE(decide_at(start + c.latest + 1));
        start += c.latest + 1;
        anim_reset();
        for (Object* object : extra) {
            Rect rect;
            obj_erase_object(object, &rect);
        }
    }

    // Nothing happens in combat or when the player is hidden.
    combat_state = COMBAT_STATE_RUNNING;
    EXPECT_FALSE(decide_at(start + 50000));
    combat_state = 0;
    obj_dude->flags |= OBJECT_HIDDEN;
    EXPECT_FALSE(decide_at(start + 100000));
    obj_dude->flags &= ~OBJECT_HIDDEN;
}

TEST_F(PlayerMoves, AFidgetOfArtPastTheListIsSilent)
{
    // The one candidate is a critter whose art index lies past the critter list: it has no base name to
    // read, so no voice, and no art to play, so nothing is registered.
    Object* stranger = critter(tile_num_in_direction(CENTER, 1, 2));
    stranger->fid = art_id(OBJ_TYPE_CRITTER, 4000, 0, 0, 1);
    obj_dude->fid = art_id(OBJ_TYPE_CRITTER, 0, 5, 0, 1);  // not standing: no candidate
    anim_reset();
    now += 60000;
    process_bk();
    dude_fidget();
    EXPECT_EQ(0, calls.sounds_loaded);
    for (AnimationSequence& seq : anim_set) {
        EXPECT_EQ(ANIMATION_STEP_NONE, seq.currentStep);
    }
}

TEST_F(PlayerMoves, StandUpPicksItsAnimationAndAlwaysClearsKnockedDown)
{
    struct Case {
        int lying;
        int expected;
    };
    for (Case c : {Case{20, 37}, Case{21, 36}, Case{0, 36}}) {
        SCOPED_TRACE(c.lying);
        anim_reset();
        Object* fallen = critter(CENTER + 6);
        fallen->fid = art_id(OBJ_TYPE_CRITTER, 0, c.lying, 0, 1);
        fallen->data.critter.combat.results = 0x02;
        dude_standup(fallen);
        EXPECT_EQ(0, fallen->data.critter.combat.results & 0x02);
        ASSERT_EQ(1, curr_sad);
        EXPECT_EQ(c.expected, fid_anim_code(sad[0].fid));
        Rect rect;
        anim_reset();
        obj_erase_object(fallen, &rect);
    }

    // No slot at all: nothing registered, the bit is cleared all the same.
    for (int i = 0; i < ANIMATION_SEQUENCE_LIST_CAPACITY; i++) {
        ASSERT_EQ(0, register_begin(ANIMATION_REQUEST_RESERVED));
        register_object_call(nullptr, nullptr, never, 0);
        register_end();
    }
    Object* fallen = critter(CENTER + 6);
    fallen->data.critter.combat.results = 0x02;
    dude_standup(fallen);
    EXPECT_EQ(0, fallen->data.critter.combat.results & 0x02);
    EXPECT_EQ(0, curr_sad);
}

} // namespace
