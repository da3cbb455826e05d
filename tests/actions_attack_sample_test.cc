// Attack and explosion animations on the started sample game: the raider's punch at the guard, hit and
// missed, as the steps and sounds the sequencer receives and plays with the animation clock stepped; and
// explosions that hurt what stands in their area and nothing outside it.
#include "game/rules/actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/base/config.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/stat.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/anim_local.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/tile.h"
#include "plib/vxw/text.h"
#include "support/anim_record.h"
#include "support/game_start_fixture.h"
#include "support/kept_game.h"
#include "support/sample_copy.h"
#include "support/sample_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

std::vector<std::string> sounds;

class SampleFight : public KeptGameTest {
protected:
    void SetUp() override
    {
        sounds.clear();
        KeptGameTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        static const GsoundSfxTestHooks hooks = {
            .load_sound_volume = [](const char* name, Object* /*object*/, int /*volume*/) -> Sound* {
                // Recorded, not played: the steps of the sounds stay empty.
                sounds.push_back(name);
                return nullptr;
            },
            .delete_sfx = [](Sound* /*sound*/) {},
        };
        gsound_set_sfx_test_hooks(&hooks);
        config_set_value(&game_config, "preferences", "combat_taunts", 0);
        // The start map: the house, its door and chest, the guard and the raider.
        char name[] = "s13ent.map";
        ASSERT_EQ(map_load(name), 0);
        for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
            if (object->id == WORLD_GUARD_ID)
                guard = object;
            else if (object->id == WORLD_RAIDER_ID)
                raider = object;
        }
        ASSERT_NE(guard, nullptr);
        ASSERT_NE(raider, nullptr);
        // Face to face, one hex apart.
        obj_move_to_tile(raider, tile_num_in_direction(guard->tile, 1, 1), 0, nullptr);
        raider->rotation = 4;
        guard->rotation = 1;
    }
    void TearDown() override
    {
        anim_stop();
        gsound_set_sfx_test_hooks(nullptr);
        KeptGameTest::TearDown();
    }

    // Steps the animation clock a frame at a time until nothing plays; the passes run. Each pass records
    // the animation codes the raider and the guard show.
    int run_out(int limit = 400)
    {
        int passes = 0;
        shown.clear();
        while ((curr_sad > 0 || anim_busy(raider) == -1 || anim_busy(guard) == -1) && passes < limit) {
            fade_tick += 100;
            object_animate();
            shown.push_back({fid_anim_code(raider->fid), fid_anim_code(guard->fid)});
            passes++;
        }
        return passes;
    }

    // The first pass at which the critter (0 raider, 1 guard) showed the code; -1 for never.
    int first_shown(int who, int code)
    {
        for (size_t i = 0; i < shown.size(); i++) {
            if ((who == 0 ? shown[i].first : shown[i].second) == code)
                return static_cast<int>(i);
        }
        return -1;
    }

    std::vector<std::pair<int, int>> shown;

    Object* guard = nullptr;
    Object* raider = nullptr;
};

using Words = std::vector<std::string>;

TEST_F(SampleFight, APunchThatHitsPlaysTheSwingThenTheHit)
{
    Attack attack;
    combat_ctd_init(&attack, raider, guard, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    attack.attackerFlags = DAM_HIT;
    attack.defenderDamage = 3;
    ASSERT_EQ(action_attack(&attack), 0);
    // Turn, swing sound, punch, the hit sound at the punch's action frame, the guard's sound and flinch.
    EXPECT_EQ(sequence_words(raider), (Words{"turn", "nosfx", "anim16", "nosfx", "nosfx", "anim14"}));
    ASSERT_EQ(sounds.size(), 3u);
    int hp = guard->data.critter.hp;
    EXPECT_GT(run_out(), 2);
    EXPECT_EQ(anim_busy(raider), 0);
    // The punch plays first; the guard flinches as it lands (its action frame is the second); both stand again at the end, the guard
    // unharmed by the animation itself (combat applies the damage).
    int punch = first_shown(0, 16);
    int flinch = first_shown(1, 14);
    ASSERT_NE(punch, -1);
    ASSERT_NE(flinch, -1);
    EXPECT_GE(flinch, punch);
    EXPECT_EQ(fid_anim_code(raider->fid), 0);
    EXPECT_EQ(fid_anim_code(guard->fid), 0);
    EXPECT_EQ(guard->data.critter.hp, hp);
}

TEST_F(SampleFight, AMissIsDodgedInTimeWithTheSwing)
{
    Attack attack;
    combat_ctd_init(&attack, raider, guard, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    // Both action frames are the second frame: the swing comes first, the dodge with it.
    ASSERT_EQ(action_attack(&attack), 0);
    EXPECT_EQ(sequence_words(raider), (Words{"turn", "nosfx", "anim16", "nosfx", "anim13"}));
    run_out();
    ASSERT_NE(first_shown(0, 16), -1);
    EXPECT_NE(first_shown(1, 13), -1);
    EXPECT_EQ(first_shown(1, 14), -1);
    // A defender already down is not dodging.
    anim_stop();
    guard->data.critter.combat.results = DAM_KNOCKED_DOWN;
    ASSERT_EQ(action_attack(&attack), 0);
    EXPECT_EQ(sequence_words(raider), (Words{"turn", "nosfx", "anim16"}));
}

TEST_F(SampleFight, ExplosionsHurtInsideTheirAreaOnly)
{
    Object* beside = raider;
    obj_move_to_tile(beside, tile_num_in_direction(guard->tile, 2, 2), 0, nullptr);
    obj_move_to_tile(obj_dude, tile_num_in_direction(guard->tile, 4, 6), 0, nullptr);
    int guardHp = guard->data.critter.hp;
    int besideHp = beside->data.critter.hp;
    int dudeHp = obj_dude->data.critter.hp;
    ASSERT_EQ(action_explode(guard->tile, 0, 4, 4, nullptr, false), 0);
    EXPECT_LT(guard->data.critter.hp, guardHp);
    EXPECT_LT(beside->data.critter.hp, besideHp);
    EXPECT_EQ(obj_dude->data.critter.hp, dudeHp);

    // Animated: a second explosion waits for the first.
    guardHp = guard->data.critter.hp;
    ASSERT_EQ(action_explode(guard->tile, 0, 2, 2, nullptr, true), 0);
    EXPECT_TRUE(action_in_explode);
    EXPECT_EQ(action_explode(guard->tile, 0, 2, 2, nullptr, true), -2);
    run_out();
    EXPECT_FALSE(action_in_explode);
    EXPECT_LT(guard->data.critter.hp, guardHp);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), std::string("whn1xxx1")), 1);
    EXPECT_EQ(action_explode(guard->tile, 0, 2, 2, nullptr, true), 0);
    run_out();
}

TEST_F(SampleFight, AVictimDestroyedWhileTheExplosionPlaysIsNotReachedWhenItIsReported)
{
    // A trader lying beside the blast is struck but shows nothing: only the explosion's record still names it.
    obj_move_to_tile(obj_dude, tile_num_in_direction(guard->tile, 4, 6), 0, nullptr);
    const int tile = tile_num_in_direction(guard->tile, 2, 2);
    Object* trader = nullptr;
    ASSERT_EQ(obj_pid_new(&trader, 0x1000003), 0);
    ASSERT_EQ(obj_move_to_tile(trader, tile, 0, nullptr), 0);
    trader->data.critter.hp = stat_level(trader, STAT_MAXIMUM_HIT_POINTS);
    trader->data.critter.combat.results = DAM_KNOCKED_DOWN;
    ASSERT_EQ(action_explode(guard->tile, 0, 2, 2, nullptr, true), 0);
    ASSERT_EQ(obj_erase_object(trader, nullptr), 0);

    Object* newcomer = nullptr;
    ASSERT_EQ(obj_pid_new(&newcomer, 0x1000003), 0);
    EXPECT_EQ(newcomer, trader) << "the newcomer took other memory: the test shows less than it should";
    ASSERT_EQ(obj_move_to_tile(newcomer, tile, 0, nullptr), 0);
    newcomer->data.critter.hp = stat_level(newcomer, STAT_MAXIMUM_HIT_POINTS);
    const int hp = newcomer->data.critter.hp;
    int guardHp = guard->data.critter.hp;
    run_out();
    EXPECT_FALSE(action_in_explode);
    EXPECT_LT(guard->data.critter.hp, guardHp);
    EXPECT_EQ(newcomer->data.critter.hp, hp);
    EXPECT_EQ(newcomer->data.critter.combat.results, 0);
}

// The explosion's cause is kept by handle: destroyed while the explosion plays, it neither cuts the blast short
// nor is a cause when the damage is reported, even when a new critter has taken its memory; the damage is
// still dealt, the record freed and the interface given back.
TEST_F(SampleFight, AnExplosionReportsItsDamageWhetherOrNotItsCauseOutlivesIt)
{
    obj_move_to_tile(obj_dude, tile_num_in_direction(guard->tile, 4, 6), 0, nullptr);
    const int away = tile_num_in_direction(guard->tile, 3, 8);
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "cause destroyed" : "cause alive");
        Object* cause = nullptr;
        ASSERT_EQ(obj_pid_new(&cause, 0x1000003), 0);
        ASSERT_EQ(obj_move_to_tile(cause, away, 0, nullptr), 0);
        guard->data.critter.combat.whoHitMe = OBJ_HANDLE_NONE;
        const int guardHp = guard->data.critter.hp;
        ASSERT_EQ(action_explode(guard->tile, 0, 2, 2, cause, true), 0);
        EXPECT_TRUE(game_ui_is_disabled());
        Object* newcomer = nullptr;
        if (destroyed) {
            ASSERT_EQ(obj_erase_object(cause, nullptr), 0);
            // The blast is not the cause's to end: it plays on, and its damage comes at its end.
            EXPECT_TRUE(action_in_explode);
            EXPECT_EQ(guard->data.critter.hp, guardHp);
            ASSERT_EQ(obj_pid_new(&newcomer, 0x1000003), 0);
            EXPECT_EQ(newcomer, cause) << "the newcomer took other memory: the test shows less than it should";
            ASSERT_EQ(obj_move_to_tile(newcomer, away, 0, nullptr), 0);
        }
        run_out();
        EXPECT_FALSE(action_in_explode);
        EXPECT_FALSE(game_ui_is_disabled()) << "the player could not act again";
        EXPECT_LT(guard->data.critter.hp, guardHp);
        EXPECT_EQ(obj_from_handle(guard->data.critter.combat.whoHitMe), destroyed ? nullptr : cause);
        obj_erase_object(destroyed ? newcomer : cause, nullptr);
    }
}

// Script damage reaches no new object that took the memory of a victim destroyed while the damage plays.
TEST_F(SampleFight, ScriptDamageSparesTheObjectThatTookADestroyedVictimsMemory)
{
    obj_move_to_tile(obj_dude, tile_num_in_direction(guard->tile, 4, 6), 0, nullptr);
    const int tile = tile_num_in_direction(guard->tile, 2, 3);
    Object* trader = nullptr;
    ASSERT_EQ(obj_pid_new(&trader, 0x1000003), 0);
    ASSERT_EQ(obj_move_to_tile(trader, tile, 0, nullptr), 0);
    trader->data.critter.hp = stat_level(trader, STAT_MAXIMUM_HIT_POINTS);
    ASSERT_EQ(action_dmg(tile, 0, 5, 5, 0, true, true), 0);
    ASSERT_EQ(obj_erase_object(trader, nullptr), 0);

    Object* newcomer = nullptr;
    ASSERT_EQ(obj_pid_new(&newcomer, 0x1000003), 0);
    EXPECT_EQ(newcomer, trader) << "the newcomer took other memory: the test shows less than it should";
    ASSERT_EQ(obj_move_to_tile(newcomer, tile, 0, nullptr), 0);
    newcomer->data.critter.hp = stat_level(newcomer, STAT_MAXIMUM_HIT_POINTS);
    const int hp = newcomer->data.critter.hp;
    run_out();
    EXPECT_FALSE(game_ui_is_disabled());
    EXPECT_EQ(newcomer->data.critter.hp, hp);
    EXPECT_EQ(newcomer->data.critter.combat.results, 0);

    // The same damage on a victim that stays is dealt in full.
    ASSERT_EQ(action_dmg(tile, 0, 5, 5, 0, true, true), 0);
    run_out();
    EXPECT_EQ(newcomer->data.critter.hp, hp - 5);
    obj_erase_object(newcomer, nullptr);
}

} // namespace
