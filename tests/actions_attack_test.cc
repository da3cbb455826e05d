// How victims react to hits, as the steps appended to a sequence: hits from the front and behind, falls,
// knockbacks stopped by what stands behind, deaths chosen by violence level, weapon and damage, the weapon
// a victim loses, and the dead lying flat.
#include "game/rules/actions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/rules/combat.h"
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
#include "support/object_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Checks which animation steps a hit, a death or a knockback adds for a victim, by reading the
// registered steps instead of playing them. The fixture writes a small set of critter art, builds
// one critter proto and one weapon proto, and stands a victim on kCenter with an attacker three
// hexes away. react() opens a sequence, lets show_damage_to_object add to it, reads the steps as
// words and abandons it, so the next call can begin afresh. Which art exists decides several
// expected results, so the order in which a test adds art matters.
Sound* const kFakeSound = reinterpret_cast<Sound*>(0x1234);
uint32_t now = 100000;

// The loader answers a non-null pointer so that a sound step is recorded as "sfx". The pointer
// leads to no real sound, so it must not be read through, and the delete hook leaves it alone for
// the same reason.
const GsoundSfxTestHooks sound_hooks = {
    .load_sound_volume = [](const char* /*name*/, Object* /*object*/, int /*volume*/) -> Sound* { return kFakeSound; },
    .delete_sfx = [](Sound* /*sound*/) {},
};

constexpr int kCritterPid = 0x1000002;
constexpr int kRiflePid = 0x0000007;
constexpr int kCenter = 20100;

std::string critter_file(int anim)
{
    char first;
    char second;
    art_get_code(anim, 0, &first, &second);
    return std::string("art/critters/hmjmps") + first + second + ".frm";
}

using Words = std::vector<std::string>;

class VictimReactions : public testing::Test {
protected:
    void SetUp() override
    {
        // The clock reads a variable that stays at 100000 throughout these tests, so no time
        // passes between steps, and the second callback returns without waiting.
        platform_set_clock([] { return now; }, [](uint32_t) {});
        gsound_set_sfx_test_hooks(&sound_hooks);
        combat_state = 0;
        // These animations have art from the start. Codes 15, 24, 28 and 33 are left out on
        // purpose: the tests check what is chosen in their place, and add 15 or 33 when they need
        // it.
        for (int anim : {0, 1, 14, 20, 21, 23, 26, 29, 34, 35, 36, 37}) {
            ASSERT_TRUE(world.critters.patch(critter_file(anim), frm_bytes(frm_six_directions(2, 20, 40))));
        }
        ASSERT_TRUE(world.open());
        anim_init();
        Proto* proto = nullptr;
        ASSERT_EQ(proto_find_free_subnode(OBJ_TYPE_CRITTER, &proto), 0);
        std::memset(proto, 0, static_cast<size_t>(proto_size(OBJ_TYPE_CRITTER)));
        proto->critter.pid = kCritterPid;
        proto->critter.fid = art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0);
        proto->critter.messageId = -1;
        ASSERT_EQ(proto_find_free_subnode(OBJ_TYPE_ITEM, &proto), 0);
        std::memset(proto, 0, static_cast<size_t>(proto_size(OBJ_TYPE_ITEM)));
        proto->item.pid = kRiflePid;
        proto->item.fid = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
        proto->item.messageId = -1;
        proto->item.data.type = ITEM_TYPE_WEAPON;
        rifle_proto = proto;
        victim = critter(kCenter);
        // The attacker stands in direction 3, opposite to direction 0, which is where the
        // knockback test expects the victim to slide.
        attacker = critter(tile_num_in_direction(kCenter, 3, 3));
        Object* object = nullptr;
        ASSERT_EQ(obj_new(&object, proto->item.fid, kRiflePid), 0);
        rifle = object;
        // The level lives in the global game configuration, and some tests lower it, so each test
        // starts by setting it back to 3.
        set_violence(3);
    }

    void TearDown() override
    {
        anim_reset();
        proto_remove_all();
        world.close();
    }

    void set_violence(int level)
    {
        config_set_value(&game_config, "preferences", "violence_level", level);
    }

    Object* critter(int tile, int rotation = 0)
    {
        Object* object = nullptr;
        EXPECT_EQ(0, obj_new(&object, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0), kCritterPid));
        EXPECT_EQ(0, obj_move_to_tile(object, tile, 0, nullptr));
        object->rotation = rotation;
        return object;
    }

    // The victim's steps for a hit with these numbers, read back from an abandoned sequence.
    Words react(int damage, int flags, bool front, int knockback = 0, int attackAnim = 45, int damageType = 0)
    {
        // The damage type travels in the weapon's proto and not as an argument. It is written on
        // each call, so a type left by an earlier case cannot leak into this one.
        rifle_proto->item.data.weapon.damageType = damageType;
        EXPECT_EQ(register_begin(ANIMATION_REQUEST_RESERVED), 0);
        int slot = curr_anim_set;
        show_damage_to_object(victim, damage, flags, rifle, front, knockback, 0, attackAnim, attacker, 0);
        Words words;
        // The steps are read and abandoned only while the sequence opened above is still the
        // current one. Otherwise the result is an empty list, which fails against the non-empty
        // expectations.
        if (curr_anim_set == slot) {
            words = slot_words(slot);
            anim_abandon();
        }
        return words;
    }

    ObjectWorld world;
    Proto* rifle_proto = nullptr;
    Object* victim = nullptr;
    Object* attacker = nullptr;
    Object* rifle = nullptr;
};

TEST_F(VictimReactions, HitsThatLeaveTheVictimStanding)
{
    EXPECT_EQ(react(5, 0x100, true), (Words{"sfx", "anim14"}));
    // From behind: 15 only where the art has it.
    EXPECT_EQ(react(5, 0x100, false), (Words{"sfx", "anim14"}));
    // This art stays for the rest of the test, so the fallback to 14 has to be checked before it
    // is added.
    ASSERT_TRUE(world.critters.patch(critter_file(15), frm_bytes(frm_six_directions(2, 20, 40))));
    EXPECT_EQ(react(5, 0x100, false), (Words{"sfx", "anim15"}));
    // Knocked down in place; knocked back then standing up again.
    EXPECT_EQ(react(5, 0x2, true), (Words{"sfx", "anim20"}));
    int back = tile_num_in_direction(kCenter, 0, 2);
    EXPECT_EQ(react(25, 0, true, 2), (Words{"sfx", "straight" + std::to_string(back), "anim37"}));
    // Burning victims dance and stand again.
    ASSERT_TRUE(world.critters.patch(critter_file(33), frm_bytes(frm_six_directions(2, 20, 40))));
    EXPECT_EQ(react(5, 0x400, true), (Words{"anim33", "fid"}));
}

TEST_F(VictimReactions, DeathsByViolenceLevelWeaponAndDamage)
{
    struct Case {
        const char* name;
        int violence;
        int damage;
        int attackAnim;
        int damageType;
        Words words;
    };
    // Neighbouring rows pin the thresholds. At violence 3 a single shot for 45 gives 23, while 44
    // gives the fall 20 followed by 34; at violence 2 a burst needs 15 for 26, and 14 falls back
    // the same way. Where the art for a special death is missing, the plain fall replaces it.
    const Case cases[] = {
        {"single shot for 45", 3, 45, 45, 0, {"sfx", "anim23", "must"}},
        {"single shot for 44: the plain fall, bloody", 3, 44, 45, 0, {"sfx", "anim20", "anim34", "must"}},
        {"violence 0: no blood, no special death", 0, 45, 45, 0, {"sfx", "anim20", "must"}},
        {"violence 2, burst of type 0 for 15", 2, 15, 46, 0, {"sfx", "anim26", "must"}},
        {"violence 2, burst for 14", 2, 14, 46, 0, {"sfx", "anim20", "anim34", "must"}},
        {"violence 3, burst of type 2 for 45: no art for 33, then 24 of the second table, missing too",
            3, 45, 46, 2, {"sfx", "anim20", "anim34", "must"}},
        {"violence 3, fire for 20: 28 is missing, the fall", 3, 20, 46, 1, {"sfx", "anim20", "anim34", "must"}},
        {"violence 3, melee: the plain fall", 3, 80, 41, 0, {"sfx", "anim20", "anim34", "must"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_violence(c.violence);
        EXPECT_EQ(react(c.damage, 0x80, true, 0, c.attackAnim, c.damageType), c.words);
    }
    // A fire death makes the victim run in a straight line, then collapse.
    set_violence(3);
    // Added only after the table, because one of its rows counts on 33 having no art.
    ASSERT_TRUE(world.critters.patch(critter_file(33), frm_bytes(frm_six_directions(2, 20, 40))));
    Words fire = react(50, 0x80, true, 0, 46, 2);
    ASSERT_EQ(fire.size(), 7u);
    EXPECT_EQ(fire[1], "anim33");
    EXPECT_EQ(fire[2], "turn");
    // Only the start of the word is compared: the tile after it depends on where the run ends.
    EXPECT_EQ(fire[3].rfind("straight", 0), 0u);
    EXPECT_EQ(fire[5], "anim29");
    EXPECT_EQ(fire.back(), "must");
}

TEST_F(VictimReactions, KnockbackStopsShortOfWhatStandsBehind)
{
    // A blocked victim stops two hexes short of the obstacle: pushed 5 with one at 4, it moves 2.
    // With the obstacle at 2 or 1 it stays where it is.
    struct Case {
        int distance;
        int blocked;
        int moved;
    };
    // The longest knockback ends at the edge of the grid.
    const Case cases[] = {{3, 0, 3}, {3, 2, 0}, {5, 4, 2}, {2, 1, 0}, {0, 0, 0}, {INT_MAX / 10, 0, 1000}};
    for (const Case& c : cases) {
        // Packs both numbers into one label, so distance 5 blocked at 4 reads 54. Dividing INT_MAX
        // by 10 in the table keeps this product within an int.
        SCOPED_TRACE(c.distance * 10 + c.blocked);
        Object* wall = nullptr;
        if (c.blocked != 0) {
            wall = critter(tile_num_in_direction(kCenter, 1, c.blocked));
        }
        EXPECT_EQ(register_begin(ANIMATION_REQUEST_RESERVED), 0);
        int anim = 21;
        int tile = action_knockback(victim, &anim, c.distance, 1, 0);
        EXPECT_EQ(tile, tile_num_in_direction(kCenter, 1, c.moved));
        // Dropping the sequence unplayed leaves the victim on kCenter for the next case.
        anim_abandon();
        if (wall != nullptr) {
            obj_erase_object(wall, nullptr);
        }
    }
}

TEST_F(VictimReactions, FallsGoWhereThereIsRoom)
{
    victim->rotation = 0;
    EXPECT_EQ(pick_fall(victim, 21), 21);
    EXPECT_EQ(pick_fall(victim, 20), 20);
    EXPECT_EQ(pick_fall(victim, 14), 14);
    Object* ahead = critter(tile_num_in_direction(kCenter, 0, 2));
    EXPECT_EQ(pick_fall(victim, 21), 20);
    // The critter ahead is still there, so both sides are now occupied. Fall 20 still turns into
    // 21: it looks at the hexes behind and does not check whether the other way is free.
    Object* behind = critter(tile_num_in_direction(kCenter, 3, 1));
    EXPECT_EQ(pick_fall(victim, 20), 21);
    obj_erase_object(ahead, nullptr);
    obj_erase_object(behind, nullptr);

    // The bloody fall only where violence allows.
    ASSERT_EQ(register_begin(ANIMATION_REQUEST_RESERVED), 0);
    EXPECT_EQ(action_blood(victim, 20, 0), 34);
    EXPECT_EQ(action_blood(victim, 14, 0), 14);
    set_violence(0);
    EXPECT_EQ(action_blood(victim, 21, 0), 21);
    anim_abandon();
}

TEST_F(VictimReactions, TheDeadLieFlatAndLetOthersPass)
{
    obj_turn_on_outline(victim, nullptr);
    // Assigning the whole field drops earlier bits, so the disabled bit found below was set by
    // show_death.
    victim->outline = 1;
    ASSERT_EQ(show_death(victim, 20), 0);
    EXPECT_NE(victim->flags & OBJECT_NO_BLOCK, 0u);
    EXPECT_NE(victim->flags & OBJECT_FLAT, 0u);
    EXPECT_NE(victim->outline & OUTLINE_DISABLED, 0u);
    // The victim was placed on this tile, so it would be found here if it still blocked.
    EXPECT_EQ(obj_blocking_at(nullptr, kCenter, 0), nullptr);
}

} // namespace
