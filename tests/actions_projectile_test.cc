// The course of projectiles in attack animations on a small map, with the animation clock stepped a frame at
// a time: a bullet flies from the hex before the shooter to its target, a missed one to the tile the attack
// record names, and a thrown weapon ends where it flew, wearing its own art again.
#include "game/rules/actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/rules/combat.h"
#include "game/rules/item.h"
#include "game/base/config.h"
#include "game/shell/gconfig.h"
#include "game/sound/gsound.h"
#include "game/world/anim.h"
#include "game/world/anim_local.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "platform.h"
#include "plib/vxw/memory.h"
#include "support/anim_record.h"
#include "support/art_writer.h"
#include "support/object_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

uint32_t now = 100000;

constexpr int kCritterPid = 0x1000002;
constexpr int kPistolPid = 0x0000007;
constexpr int kSpearPid = 0x0000008;
constexpr int kBulletPid = 0x0000009;
constexpr int kCenter = 20100;
// The bullet wears the sword's art, the weapons the rock's.
constexpr int kSwordArt = 0;
constexpr int kShotFrames = 4;

std::string critter_file(int anim, int weapon)
{
    char first;
    char second;
    art_get_code(anim, weapon, &first, &second);
    return std::string("art/critters/hmjmps") + first + second + ".frm";
}

int bullet_fid()
{
    return art_id(OBJ_TYPE_ITEM, kSwordArt, 0, 0, 0);
}

class Projectiles : public testing::Test {
protected:
    void SetUp() override
    {
        platform_set_clock([] { return now; }, [](uint32_t) {});
        combat_state = 0;
        // The shooter's art (weapon code 3): standing, pointing, the shot, lowering; the thrower's (code 0):
        // standing and the throw; the target's: standing, dodging, hit.
        for (int anim : {0, 43, 44}) {
            ASSERT_TRUE(world.critters.patch(critter_file(anim, 3), frm_bytes(frm_six_directions(2, 20, 40))));
        }
        FrmSpec shot = frm_six_directions(kShotFrames, 20, 40);
        shot.action_frame = 1;
        ASSERT_TRUE(world.critters.patch(critter_file(45, 3), frm_bytes(shot)));
        for (int anim : {0, 13, 14, 18}) {
            ASSERT_TRUE(world.critters.patch(critter_file(anim, 0), frm_bytes(frm_six_directions(2, 20, 40))));
        }
        ASSERT_TRUE(world.open());
        config_set_value(&game_config, "preferences", "combat_taunts", 0);
        anim_init();
        Proto* proto = make_proto(kCritterPid, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0));
        (void)proto;
        make_proto(kBulletPid, bullet_fid())->item.data.type = ITEM_TYPE_MISC;
        for (auto [pid, type, code] : {std::tuple{kPistolPid, 6, 3}, std::tuple{kSpearPid, 5, 0}}) {
            Proto* weapon = make_proto(pid, art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0));
            weapon->item.data.type = ITEM_TYPE_WEAPON;
            weapon->item.extendedFlags = type;
            weapon->item.data.weapon.animationCode = code;
            weapon->item.data.weapon.maxRange[0] = 20;
            weapon->item.data.weapon.projectilePid = kBulletPid;
            weapon->item.data.weapon.ammoTypePid = -1;
        }
    }

    void TearDown() override
    {
        anim_reset();
        proto_remove_all();
        world.close();
    }

    Proto* make_proto(int pid, int fid)
    {
        Proto* proto = nullptr;
        EXPECT_EQ(proto_find_free_subnode(pid_type(pid), &proto), 0);
        std::memset(proto, 0, static_cast<size_t>(proto_size(pid_type(pid))));
        proto->header.pid = pid;
        proto->header.fid = fid;
        proto->header.messageId = -1;
        return proto;
    }

    Object* critter(int tile, int weaponCode)
    {
        Object* object = nullptr;
        EXPECT_EQ(0, obj_new(&object, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, weaponCode, 0), kCritterPid));
        EXPECT_EQ(0, obj_move_to_tile(object, tile, 0, nullptr));
        object->data.critter.hp = 10;
        return object;
    }

    Object* wield(Object* owner, int pid)
    {
        Object* item = nullptr;
        EXPECT_EQ(obj_pid_new(&item, pid), 0);
        obj_disconnect(item, nullptr);
        EXPECT_EQ(item_add_force(owner, item, 1), 0);
        item->flags |= OBJECT_IN_RIGHT_HAND;
        return item;
    }

    // The objects on the map wearing the art (in any of its animations and rotations).
    static std::vector<Object*> wearing(int fid)
    {
        std::vector<Object*> found;
        for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
            if (fid_type(object->fid) == fid_type(fid) && fid_index(object->fid) == fid_index(fid)) {
                found.push_back(object);
            }
        }
        return found;
    }

    // Steps the animation clock a frame at a time until nothing plays. The tiles of the object wearing the
    // projectile's art (or of the thrown item) from the pass it is first shown (a bullet is hidden again as it
    // arrives, a thrown item gets its own art back), each once in the order they were reached.
    std::vector<int> fly(Object* attacker, Object* defender, int fid, Object* thrown = nullptr)
    {
        std::vector<int> course;
        bool shown = false;
        for (int pass = 0; pass < 400 && (curr_sad > 0 || anim_busy(attacker) == -1 || anim_busy(defender) == -1);
             pass++) {
            now += 100;
            object_animate();
            for (Object* object : thrown != nullptr ? std::vector<Object*>{thrown} : wearing(fid)) {
                if (!shown && (object->flags & OBJECT_HIDDEN) == 0) {
                    shown_with = {fid_anim_code(attacker->fid), attacker->frame};
                }
                shown = shown || (object->flags & OBJECT_HIDDEN) == 0;
                if (shown && (course.empty() || course.back() != object->tile)) {
                    course.push_back(object->tile);
                }
            }
        }
        return course;
    }

    // The attacker's animation code and frame as the projectile was first shown.
    std::pair<int, int> shown_with;

    Attack shot(Object* attacker, Object* defender, bool hit, int landing)
    {
        Attack attack;
        combat_ctd_init(&attack, attacker, defender, HIT_MODE_RIGHT_WEAPON_PRIMARY, HIT_LOCATION_TORSO);
        attack.attackerFlags = hit ? 0x100 : 0;
        attack.defenderDamage = hit ? 1 : 0;
        attack.tile = landing;
        return attack;
    }

    ObjectWorld world;
};

TEST_F(Projectiles, ABulletFliesStraightFromTheHexBeforeTheShooterToItsTarget)
{
    for (int direction = 0; direction < 6; direction++) {
        SCOPED_TRACE(direction);
        Object* shooter = critter(kCenter, 3);
        Object* target = critter(tile_num_in_direction(kCenter, direction, 5), 0);
        wield(shooter, kPistolPid);
        Attack attack = shot(shooter, target, true, -1);
        ASSERT_EQ(action_attack(&attack), 0);
        // It is made on the hex before the shooter, hidden until the shot's action frame.
        std::vector<Object*> bullets = wearing(bullet_fid());
        ASSERT_EQ(bullets.size(), 1u);
        EXPECT_EQ(bullets[0]->tile, tile_num_in_direction(kCenter, direction, 1));
        EXPECT_NE(bullets[0]->flags & OBJECT_HIDDEN, 0u);
        std::vector<std::string> words = sequence_words(shooter);
        EXPECT_EQ(words.front(), "turn");
        EXPECT_EQ(words[1], "anim43");
        EXPECT_EQ(words.back(), "anim44");

        std::vector<int> course = fly(shooter, target, bullet_fid());
        // Shown at the shot's action frame, before the shot's animation ends.
        EXPECT_EQ(shown_with.first, 45);
        EXPECT_LT(shown_with.second, kShotFrames - 1);
        // Seen on hexes of the line only, moving on along it and ending on the target; then the bullet is gone.
        std::vector<int> line;
        for (int step = 1; step <= 5; step++) {
            line.push_back(tile_num_in_direction(kCenter, direction, step));
        }
        EXPECT_GE(course.size(), 2u);
        ASSERT_FALSE(course.empty());
        EXPECT_EQ(course.back(), target->tile);
        for (int tile : course) {
            EXPECT_NE(std::find(line.begin(), line.end(), tile), line.end()) << tile;
        }
        EXPECT_TRUE(std::is_sorted(course.begin(), course.end(), [&](int a, int b) {
            return std::find(line.begin(), line.end(), a) < std::find(line.begin(), line.end(), b);
        }));
        EXPECT_TRUE(wearing(bullet_fid()).empty());
        EXPECT_EQ(fid_anim_code(target->fid), 0);
        anim_reset();
        obj_erase_object(shooter, nullptr);
        obj_erase_object(target, nullptr);
    }
}

TEST_F(Projectiles, AMissedBulletLandsOnTheTileOfTheAttackRecord)
{
    Object* shooter = critter(kCenter, 3);
    Object* target = critter(tile_num_in_direction(kCenter, 1, 4), 0);
    wield(shooter, kPistolPid);
    const int landings[] = {
        tile_num_in_direction(tile_num_in_direction(kCenter, 1, 7), 2, 1),
        tile_num_in_direction(tile_num_in_direction(kCenter, 1, 6), 0, 1),
        tile_num_in_direction(kCenter, 1, 8),
    };
    for (int landing : landings) {
        SCOPED_TRACE(landing);
        Attack attack = shot(shooter, target, false, landing);
        ASSERT_EQ(action_attack(&attack), 0);
        std::vector<std::string> words = sequence_words(shooter);
        EXPECT_NE(std::find(words.begin(), words.end(), "straight" + std::to_string(landing)), words.end());
        std::vector<int> course = fly(shooter, target, bullet_fid());
        EXPECT_GE(course.size(), 2u);
        ASSERT_FALSE(course.empty());
        EXPECT_EQ(course.back(), landing);
        EXPECT_TRUE(wearing(bullet_fid()).empty());
        anim_reset();
    }
}

TEST_F(Projectiles, AThrownWeaponEndsWhereItFlewWearingItsOwnArt)
{
    struct Case {
        const char* name;
        bool hit;
        int landing;
    };
    const int target_tile = tile_num_in_direction(kCenter, 2, 4);
    const Case cases[] = {
        {"on the target", true, -1},
        {"missed", false, tile_num_in_direction(target_tile, 1, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* thrower = critter(kCenter, 0);
        Object* target = critter(target_tile, 0);
        Object* spear = wield(thrower, kSpearPid);
        int own_fid = spear->fid;
        Attack attack = shot(thrower, target, c.hit, c.landing);
        ASSERT_EQ(action_attack(&attack), 0);
        // It left the hand at once and flies wearing the projectile's art.
        EXPECT_EQ(inven_right_hand(thrower), nullptr);
        EXPECT_EQ(thrower->inventory.length, 0);
        EXPECT_EQ(spear->fid, bullet_fid());
        EXPECT_EQ(spear->tile, tile_num_in_direction(kCenter, 2, 1));
        std::vector<int> course = fly(thrower, target, bullet_fid(), spear);
        EXPECT_GE(course.size(), 2u);
        ASSERT_FALSE(course.empty());
        int end = c.hit ? target_tile : c.landing;
        EXPECT_EQ(course.back(), end);
        // It stays on the map where it came down, as itself.
        EXPECT_EQ(spear->tile, end);
        EXPECT_EQ(spear->fid, own_fid);
        EXPECT_EQ(spear->flags & OBJECT_HIDDEN, 0u);
        EXPECT_EQ(spear->owner, nullptr);
        EXPECT_EQ(fid_anim_code(thrower->fid), 0);
        anim_reset();
        obj_erase_object(spear, nullptr);
        obj_erase_object(thrower, nullptr);
        obj_erase_object(target, nullptr);
    }
}

TEST_F(Projectiles, AThrowThatCannotBeSequencedLeavesTheWeaponInSightAtTheThrower)
{
    Object* thrower = critter(kCenter, 0);
    Object* target = critter(tile_num_in_direction(kCenter, 2, 4), 0);
    Object* bystander = critter(tile_num_in_direction(kCenter, 4, 4), 0);
    Object* spear = wield(thrower, kSpearPid);
    int own_fid = spear->fid;
    // Every sequence slot is taken: the bystander's sequence stands (the clock does not move) before pings of
    // every other slot, each holding a sequence that waits for its ping.
    ASSERT_EQ(register_begin(ANIMATION_REQUEST_RESERVED), 0);
    ASSERT_EQ(register_object_animate(bystander, 0, 0), 0);
    int pings = 0;
    while (register_ping(ANIMATION_REQUEST_RESERVED, -1) == 0) {
        pings++;
    }
    ASSERT_EQ(register_end(), 0);
    for (int i = 0; i < pings; i++) {
        ASSERT_EQ(register_begin(ANIMATION_REQUEST_RESERVED), 0);
        ASSERT_EQ(register_object_call(target, nullptr, [](void*, void*) { return 0; }, 0), 0);
        ASSERT_EQ(register_end(), 0);
    }
    ASSERT_EQ(register_begin(ANIMATION_REQUEST_RESERVED), -1);

    Attack attack = shot(thrower, target, true, -1);
    EXPECT_EQ(action_attack(&attack), -1);
    // Nothing flies: the weapon lies on the thrower's way out, itself and visible, in no one's hands.
    EXPECT_EQ(spear->fid, own_fid);
    EXPECT_EQ(spear->flags & OBJECT_HIDDEN, 0u);
    EXPECT_EQ(spear->owner, nullptr);
    EXPECT_EQ(spear->tile, tile_num_in_direction(kCenter, 2, 1));
    EXPECT_EQ(inven_right_hand(thrower), nullptr);
    // A bullet that cannot fly is not left behind either.
    Object* shooter = critter(tile_num_in_direction(kCenter, 5, 3), 3);
    wield(shooter, kPistolPid);
    attack = shot(shooter, target, true, -1);
    EXPECT_EQ(action_attack(&attack), -1);
    EXPECT_TRUE(wearing(bullet_fid()).empty());
}

// With no memory for the bullet the shot still plays, without a projectile, and the target still dodges (13).
TEST_F(Projectiles, AShotWithoutMemoryForItsBulletPlaysWithoutOne)
{
    Object* shooter = critter(kCenter, 3);
    Object* target = critter(tile_num_in_direction(kCenter, 1, 4), 0);
    wield(shooter, kPistolPid);
    // Only blocks the size of an object fail (the host adds a small header to the counted size).
    static bool starved;
    static size_t object_block;
    starved = true;
    object_block = mem_block_size(sizeof(Object));
    mem_set_host_allocator(
        [](size_t size) {
            bool object = size >= object_block && size < object_block + 64;
            return starved && object ? nullptr : std::malloc(size);
        },
        nullptr, nullptr);
    Attack attack = shot(shooter, target, false, tile_num_in_direction(kCenter, 1, 6));
    int result = action_attack(&attack);
    starved = false;
    mem_set_host_allocator(nullptr, nullptr, nullptr);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(wearing(bullet_fid()).empty());
    std::vector<std::string> words = sequence_words(target);
    EXPECT_NE(std::find(words.begin(), words.end(), "anim13"), words.end());
    fly(shooter, target, bullet_fid());
    EXPECT_TRUE(wearing(bullet_fid()).empty());
    anim_reset();
}

} // namespace
