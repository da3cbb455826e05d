// Walk-up actions as animation sequences on a small object world: the steps each action registers, the
// sequences run to their end on a settable clock, a target that goes while the actor walks, the refusals
// of skills and targets, and the facing tests.
#include "game/rules/actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/base/message.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/sound/gsound.h"
#include "game/world/anim_local.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "platform.h"
#include "support/anim_record.h"
#include "support/art_writer.h"
#include "support/debug_capture.h"
#include "support/message_writer.h"
#include "support/object_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Milliseconds returned by the clock that SetUp installs. Time moves only when a test adds to it,
// so playback depends on the number of passes and not on how fast the machine runs.
uint32_t now = 100000;
std::vector<std::string> sounds;
// The address is made up and must not be dereferenced. It only has to be non-null, because a sound
// that loads as null turns its step into a no-op and the sfx word would vanish from the expected
// lists.
Sound* const kFakeSound = reinterpret_cast<Sound*>(0x1234);

// Loading records the requested name in sounds and deleting does nothing, since there is no real
// sound behind the pointer to free.
const GsoundSfxTestHooks sound_hooks = {
    .load_sound_volume = [](const char* name, Object* /*object*/, int /*volume*/) -> Sound* {
        sounds.push_back(name);
        return kFakeSound;
    },
    .delete_sfx = [](Sound* /*sound*/) {},
};

// The leading hex digit carries the type that memory_proto reads back through pid_type: 0x2 goes
// with scenery, 0x1 with critters and 0 with items, which is why plain 213 is an item too.
constexpr int kScenery3Pid = 0x2000003;
constexpr int kLowSceneryPid = 0x2000004;
constexpr int kRockPid = 0x0000005;
constexpr int kChestPid = 0x0000006;
constexpr int kLootOnlyPid = 213;
constexpr int kCritterPid = 0x1000002;

std::string critter_file(int anim, int weapon)
{
    char first;
    char second;
    art_get_code(anim, weapon, &first, &second);
    return std::string("art/critters/hmjmps") + first + second + ".frm";
}

// Takes a free slot for the type encoded in the pid and fills in just the header; callers set the
// fields of their type afterwards. Returns null when no slot can be had. TearDown drops all these
// prototypes through proto_remove_all.
Proto* memory_proto(int pid, int fid)
{
    Proto* proto = nullptr;
    if (proto_find_free_subnode(pid_type(pid), &proto) == -1) {
        return nullptr;
    }
    // Clears the size of this prototype's type and not sizeof(Proto). It has to come before the
    // header assignments, which it would otherwise wipe.
    std::memset(proto, 0, static_cast<size_t>(proto_size(pid_type(pid))));
    proto->header.pid = pid;
    proto->header.fid = fid;
    proto->header.messageId = -1;
    return proto;
}

class Actions : public testing::Test {
protected:
    // The order matters: art patches and message files are written first, then the world is
    // opened, and only then are messages loaded and prototypes and objects made on top of it.
    void SetUp() override
    {
        now = 100000;
        sounds.clear();
        // The sleep callback is empty, so code that waits returns at once and leaves the clock
        // where it was.
        platform_set_clock([] { return now; }, [](uint32_t) {});
        gsound_set_sfx_test_hooks(&sound_hooks);
        combat_state = 0;
        // Both weapon codes need a full set of art, because the armed critter starts with code 1
        // and the others with code 0.
        for (int weapon : {0, 1}) {
            ASSERT_TRUE(world.critters.patch(critter_file(1, weapon), frm_bytes(frm_walking(4, 20, 40))));
            // Animation 19 is the run. Without its art a run is registered with walking animation
            // 1 instead.
            ASSERT_TRUE(world.critters.patch(critter_file(19, weapon), frm_bytes(frm_walking(2, 20, 40))));
            for (int anim : {0, 4, 10, 11, 38, 39}) {
                FrmSpec spec = frm_six_directions(3, 20, 40);
                // The three frames are numbered 0 to 2, so the action frame is the last one.
                spec.action_frame = 2;
                ASSERT_TRUE(world.critters.patch(critter_file(anim, weapon), frm_bytes(spec)));
            }
        }
        std::string messages = world.master.patch_path();
        // The texts are markers that tests search for in the debug log. They are stored under
        // "english", which has to match the language set in the configuration before message_load
        // runs.
        ASSERT_TRUE(write_message_file(messages, "english", "game/proto.msg", message_text({{"902", "", "not in combat"}})));
        ASSERT_TRUE(write_message_file(messages, "english", "game/misc.msg", message_text({{"2000", "", "too far"}})));
        ASSERT_TRUE(world.open());
        config_set_string(&game_config, "system", "language", "english");
        ASSERT_TRUE(message_init(&proto_main_msg_file));
        ASSERT_TRUE(message_load(&proto_main_msg_file, "game\\proto.msg"));
        ASSERT_TRUE(message_init(&misc_message_file));
        ASSERT_TRUE(message_load(&misc_message_file, "game\\misc.msg"));
        anim_init();
        scripts_clear_state();

        // Both scenery prototypes share the same art, so differences in the registered steps come
        // from the type and the flag alone.
        Proto* proto = memory_proto(kScenery3Pid, art_id(OBJ_TYPE_SCENERY, WORLD_SCENERY_TREE, 0, 0, 0));
        proto->scenery.data.type = 3;
        proto = memory_proto(kLowSceneryPid, art_id(OBJ_TYPE_SCENERY, WORLD_SCENERY_TREE, 0, 0, 0));
        proto->scenery.data.type = 5;
        proto->scenery.extendedFlags = 0x1;
        memory_proto(kRockPid, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0))->item.data.type = ITEM_TYPE_MISC;
        // The two containers differ in nothing but their pid, so the missing opening step for 213
        // can only come from that number.
        for (int pid : {kChestPid, kLootOnlyPid}) {
            proto = memory_proto(pid, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0));
            proto->item.data.type = ITEM_TYPE_CONTAINER;
            proto->item.data.container.openFlags = 0x1;
        }
        memory_proto(kCritterPid, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0));

        actor = critter(20100);
    }

    // Sequences are reset first, while the objects and art they refer to still exist. The combat
    // state is a global and would leak into the next test.
    void TearDown() override
    {
        anim_reset();
        message_exit(&misc_message_file);
        message_exit(&proto_main_msg_file);
        proto_remove_all();
        world.close();
        combat_state = 0;
    }

    // The weapon exists only as a code in the art id; no item is put in the critter's hand.
    Object* critter(int tile, int weapon = 0)
    {
        Object* object = nullptr;
        EXPECT_EQ(0, obj_new(&object, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, weapon, 0), kCritterPid));
        EXPECT_EQ(0, obj_move_to_tile(object, tile, 0, nullptr));
        object->data.critter.combat.ap = 5;
        return object;
    }

    // Makes an object with the art of its prototype, so the pid must already have been registered
    // in SetUp. Failures are reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    Object* thing(int pid, int tile)
    {
        Proto* proto;
        EXPECT_EQ(proto_ptr(pid, &proto), 0);
        Object* object = nullptr;
        EXPECT_EQ(0, obj_new(&object, proto->header.fid, pid));
        EXPECT_EQ(0, obj_move_to_tile(object, tile, 0, nullptr));
        return object;
    }

    std::vector<std::string> steps_of(Object* object)
    {
        return sequence_words(object);
    }

    // Passes of the background driver until nothing plays or runs (at most `limit`).
    int run_out(int limit = 400)
    {
        int passes = 0;
        // curr_sad counts animations playing for anybody, while anim_busy looks at the fixture's
        // actor alone. The limit keeps a sequence that never ends from hanging the test.
        while ((curr_sad > 0 || anim_busy(actor) == -1) && passes < limit) {
            now += 100;
            object_animate();
            passes++;
        }
        return passes;
    }

    ObjectWorld world;
    // The critter that run_out watches. A test that drives another critter must assign it here
    // first.
    Object* actor = nullptr;
};

using Words = std::vector<std::string>;

TEST_F(Actions, ApproachWalksRunsOrSpendsActionPoints)
{
    struct Case {
        const char* name;
        bool combat;
        int distance;
        int ap;
        Words first;
    };
    // The number in the first word is the allowance of action points, with -1 for no limit. At
    // distance 5 the actor runs outside combat, but with 3 points in combat the step becomes
    // walk3.
    const Case cases[] = {
        {"near, out of combat", false, 4, 5, {"walk-1", "turn", "must"}},
        {"far, out of combat", false, 5, 5, {"run-1", "turn", "must"}},
        {"in combat, limited by points", true, 5, 3, {"walk3", "turn", "must"}},
        {"in combat with no count of points", true, 5, -1, {"run-1", "turn", "must"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        anim_reset();
        combat_state = c.combat ? COMBAT_STATE_RUNNING : 0;
        actor->data.critter.combat.ap = c.ap;
        Object* rock = thing(kLowSceneryPid, tile_num_in_direction(actor->tile, 1, c.distance));
        ASSERT_EQ(action_use_an_object(actor, rock), 0);
        Words words = steps_of(actor);
        // Guards the range built below, which would read past the end of a shorter list.
        ASSERT_GE(words.size(), 3u);
        EXPECT_EQ(Words(words.begin(), words.begin() + 3), c.first);
        // Scenery whose prototype has extended flag bit 0 is reached low.
        EXPECT_EQ(words.back(), "call");
        EXPECT_EQ(words[words.size() - 2], "anim10");
        // The last three cases use the same hex, because the actor never moves here, so each
        // target is removed before the next is placed.
        obj_erase_object(rock, nullptr);
    }
}

TEST_F(Actions, SceneryOfSubtypeThreeIsUsedFromTheHexInDirectionTwo)
{
    Object* armed = critter(20104, 1);
    Object* post = thing(kScenery3Pid, tile_num_in_direction(armed->tile, 1, 3));
    int side = tile_num_in_direction(post->tile, 2, 1);
    ASSERT_EQ(action_use_an_object(armed, post), 0);
    // The weapon is put away with animation 39 before the use with animation 4, and takeout brings
    // it back as the last step. The weapon code checked after the run is therefore 1 again.
    const Words expected = {"walk-1", "must", "turn", "must", "sfx", "anim39", "sfx", "anim4", "call", "sfx", "takeout"};
    EXPECT_EQ(steps_of(armed), expected);
    // run_out tests whether actor is busy, so the armed critter takes that place.
    actor = armed;
    run_out();
    EXPECT_EQ(armed->tile, side);
    EXPECT_EQ(fid_weapon_code(armed->fid), 1);
    EXPECT_EQ(anim_busy(armed), 0);
}

TEST_F(Actions, PickingUpAndLootingRunToTheirEnd)
{
    // A container of prototype 213 is looted without being opened: the loot request is the last step.
    Object* box = thing(kLootOnlyPid, tile_num_in_direction(actor->tile, 0, 3));
    ASSERT_EQ(action_get_an_object(actor, box), 0);
    const Words loot = {"walk-1", "turn", "must", "call", "anim10", "call"};
    EXPECT_EQ(steps_of(actor), loot);
    run_out();
    EXPECT_EQ(obj_dist(actor, box), 1);
    EXPECT_NE(scripts_request_flags() & SCRIPT_REQUEST_LOOT, 0);
    // The frame is still 0, which shows that the box was not opened on the way.
    EXPECT_EQ(box->frame, 0);
    scripts_clear_state();

    // A closed chest is opened first, then looted.
    Object* chest = thing(kChestPid, tile_num_in_direction(actor->tile, 3, 2));
    ASSERT_EQ(action_get_an_object(actor, chest), 0);
    // One call more than in the list for 213: the opening comes before the loot request.
    const Words open = {"walk-1", "turn", "must", "call", "anim10", "call", "call"};
    EXPECT_EQ(steps_of(actor), open);

    // Anything else is picked up at the action frame of the low reach.
    anim_reset();
    Object* rock = thing(kRockPid, tile_num_in_direction(actor->tile, 0, 1));
    ASSERT_EQ(action_get_an_object(actor, rock), 0);
    const Words pick = {"walk-1", "turn", "must", "call", "anim10", "sfx", "call"};
    EXPECT_EQ(steps_of(actor), pick);
    // The sound is loaded while its step is registered, so the name is already recorded although
    // no pass has run.
    EXPECT_EQ(sounds.back(), "rock.frm");

    // Not an item: refused with nothing registered.
    anim_reset();
    Object* other = critter(20300);
    EXPECT_EQ(action_get_an_object(actor, other), -1);
    EXPECT_EQ(action_loot_container(actor, rock), -1);
    EXPECT_TRUE(steps_of(actor).empty());
    // Looting a critter is accepted and registers steps, so this has to follow the check that the
    // refusals left nothing behind.
    EXPECT_EQ(action_loot_container(actor, other), 0);
}

TEST_F(Actions, ASequenceWhoseTargetGoesEndsCleanly)
{
    Object* victim = critter(tile_num_in_direction(actor->tile, 1, 6));
    ASSERT_EQ(action_loot_container(actor, victim), 0);
    // Passes run just until the actor has left its first hex, so that the target is erased in the
    // middle of the walk. The check after the loop fails if it never set off.
    for (int i = 0; i < 12 && actor->tile == 20100; i++) {
        now += 100;
        object_animate();
    }
    ASSERT_NE(actor->tile, 20100);
    // Erasing the victim ends the sequence that names it, so the loot request at its end is never
    // made.
    ASSERT_EQ(obj_erase_object(victim, nullptr), 0);
    run_out();
    EXPECT_EQ(anim_busy(actor), 0);
    EXPECT_EQ(curr_sad, 0);
    EXPECT_EQ(scripts_request_flags() & SCRIPT_REQUEST_LOOT, 0);
    // The sequencer is free for the next action.
    Object* rock = thing(kRockPid, tile_num_in_direction(actor->tile, 0, 1));
    EXPECT_EQ(action_get_an_object(actor, rock), 0);
}

TEST_F(Actions, TheWalkUpEndsShortOfTheTargetWithMessage2000ForThePlayer)
{
    Object* rock = thing(kRockPid, tile_num_in_direction(actor->tile, 0, 3));
    // The log accumulates, so the actor's silent failure has to be checked before the player's
    // failure writes the message.
    DebugCapture log;
    ASSERT_EQ(is_next_to(actor, rock), -1);
    EXPECT_EQ(log.text().find("too far"), std::string::npos);
    Object* dude = obj_dude;
    ASSERT_EQ(obj_move_to_tile(dude, tile_num_in_direction(rock->tile, 0, 2), 0, nullptr), 0);
    EXPECT_EQ(is_next_to(dude, rock), -1);
    EXPECT_NE(log.text().find("too far"), std::string::npos);
    ASSERT_EQ(obj_move_to_tile(dude, tile_num_in_direction(rock->tile, 0, 1), 0, nullptr), 0);
    EXPECT_EQ(is_next_to(dude, rock), 0);
}

TEST_F(Actions, SkillsRefusedByTargetOrCombat)
{
    Object* dude = obj_dude;
    obj_move_to_tile(dude, 20500, 0, nullptr);
    dude->data.critter.combat.ap = 5;
    Object* other = critter(20504);
    Object* rock = thing(kRockPid, 20508);
    struct Case {
        const char* name;
        Object* user;
        Object* target;
        int skill;
        bool combat;
        int result;
        bool message;
    };
    // A refusal returns -1 and registers no steps. The message appears only when the player is the
    // one refused because of combat: the same skill 9 used by another critter in combat fails
    // silently.
    const Case cases[] = {
        {"steal from oneself", dude, dude, 10, false, -1, false},
        {"lockpick a critter", dude, other, 9, false, -1, false},
        {"first aid on a rock", dude, rock, 6, false, -1, false},
        {"traps on a critter", dude, other, 11, false, -1, false},
        {"repair an ordinary critter", dude, other, 13, false, -1, false},
        {"lockpick in combat", dude, rock, 9, true, -1, true},
        {"a critter's skill in combat", other, rock, 9, true, -1, false},
        {"steal from another", dude, other, 10, false, 0, false},
        {"first aid on oneself", dude, dude, 6, false, 0, false},
        {"science on a rock", dude, rock, 12, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        anim_reset();
        combat_state = c.combat ? COMBAT_STATE_RUNNING : 0;
        DebugCapture log;
        EXPECT_EQ(action_use_skill_on(c.user, c.target, c.skill), c.result);
        EXPECT_EQ(log.text().find("not in combat") != std::string::npos, c.message);
        EXPECT_EQ(steps_of(c.user).empty(), c.result == -1);
    }
    // On oneself out of combat nobody walks: next-to, the reach and the skill.
    anim_reset();
    combat_state = 0;
    ASSERT_EQ(action_use_skill_on(dude, dude, 6), 0);
    const Words self = {"must", "anim11", "call"};
    EXPECT_EQ(steps_of(dude), self);
    // This call takes no target, and skill 9 is refused by it.
    EXPECT_EQ(action_skill_use(9), -1);
}

TEST_F(Actions, TalkingRunsOnlyBeyondEightHexes)
{
    Object* dude = obj_dude;
    obj_move_to_tile(dude, 20100, 0, nullptr);
    // Gives the player the art patched in SetUp, so that the run has frames to play.
    dude->fid = art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0);
    for (int distance : {8, 9}) {
        SCOPED_TRACE(distance);
        anim_reset();
        Object* listener = critter(tile_num_in_direction(dude->tile, 1, distance));
        // Clears earlier requests, so a dialog flag seen below comes from this round.
        scripts_clear_state();
        ASSERT_EQ(action_talk_to(dude, listener), 0);
        if (distance > 8) {
            const Words run = {"run-1", "turn", "must", "call"};
            EXPECT_EQ(steps_of(dude), run);
        } else {
            // In reach: the sequence is the two calls, run at once; the player stays where he is.
            EXPECT_TRUE(steps_of(dude).empty());
            EXPECT_EQ(dude->tile, 20100);
            EXPECT_NE(scripts_request_flags() & SCRIPT_REQUEST_DIALOG, 0);
        }
        // can_talk_to keeps the same bound as the action: 0 at 8 hexes, -1 at 9.
        EXPECT_EQ(can_talk_to(dude, listener), distance <= 8 ? 0 : -1);
        obj_erase_object(listener, nullptr);
    }
    Object* rock = thing(kRockPid, 20104);
    EXPECT_EQ(action_talk_to(dude, rock), -1);
    // The actor stands on the player's own hex, so the refusal is not about distance: the one who
    // starts the talk has to be the player.
    EXPECT_EQ(action_talk_to(actor, dude), -1);
}

TEST_F(Actions, FacingTests)
{
    Object* other = critter(tile_num_in_direction(actor->tile, 1, 2));
    for (int rotation = 0; rotation < 6; rotation++) {
        SCOPED_TRACE(rotation);
        actor->rotation = 0;
        other->rotation = rotation;
        // The accepted rotations centre on 3, the opposite of the actor's rotation 0, and not on
        // 4, the direction from the other back to the actor. The two rotations are compared, not
        // the positions.
        EXPECT_EQ(is_hit_from_front(actor, other), rotation >= 2 && rotation <= 4);
        actor->rotation = rotation;
        // The other stands in direction 1 of the actor.
        int turn = rotation > 1 ? rotation - 1 : 1 - rotation;
        EXPECT_EQ(can_see(actor, other), turn == 0 || turn == 1 || turn == 5);
    }
}

} // namespace
