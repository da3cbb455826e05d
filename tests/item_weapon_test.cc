// Weapons, ammunition and armour: attack tables by hit mode, reloading and unloading arithmetic, calibre
// fit, range, action points, aimed shots, damage rolls and armour values.
#include <gtest/gtest.h>

#include "game/rules/combat.h"
#include "game/rules/item.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "support/item_world.h"
#include "support/item_writer.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Checks the item rules for weapons, ammunition and armour against a small game world that is
// opened afresh for each fixture test and closed after it. Most tests walk a table of cases: an
// item is made on its own or put into a critter's hand, its state is set directly, a rule is
// called and the item is erased before the next row. The hit mode picks both hand and attack: 0
// and 1 are the left hand's primary and secondary, 2 and 3 the right hand's. The prototype loading
// test stands apart, because it must add its records before the world opens.
class ItemWeaponTest : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a world that failed
    // to open.
    void SetUp() override { ASSERT_TRUE(world.open()); }
    void TearDown() override { world.close(); }

    // An item of the PID put into the critter's hand.
    Object* wield(Object* critter, int pid, bool right = true)
    {
        Object* item = world.give(critter, pid);
        EXPECT_NE(item, nullptr);
        // The hand flag is what ties the item to a hit mode. Giving alone leaves the item merely
        // carried.
        item->flags |= right ? OBJECT_IN_RIGHT_HAND : OBJECT_IN_LEFT_HAND;
        return item;
    }

    // Must stay declared before the two pointers below, since members are initialised in
    // declaration order and both point into this world.
    ItemWorld world;
    Object* player = &world.rules.player;
    Object* guard = &world.rules.guard;
};

TEST_F(ItemWeaponTest, AttackClassSkillAndAnimationByHitMode)
{
    // The weapon is passed in directly, so the hand in the hit mode does not matter here, only
    // whether it names the primary or the secondary attack. A missing attack shows as subtype 0,
    // skill -1 and animation 0.
    struct Case {
        int pid;
        int hit_mode;
        int subtype, skill, anim;
    } cases[] = {
        { ITEM_PISTOL, 2, 4, 0, 45 },  // single shot, small gun
        { ITEM_PISTOL, 3, 0, -1, 0 },  // no secondary attack
        { ITEM_SMG, 0, 4, 1, 45 },     // big gun, left hand's primary
        { ITEM_SMG, 1, 4, 1, 46 },     // burst
        { ITEM_RIFLE, 2, 4, 2, 45 },   // energy damage wins over the big-gun flag
        { ITEM_FLAMER, 2, 4, 0, 47 },  // fire is no energy damage
        { ITEM_SPEAR, 2, 3, 5, 18 },   // throw
        { ITEM_SPEAR, 3, 2, 4, 41 },   // thrust
        { ITEM_KNIFE, 0, 2, 4, 42 },   // swing
        { ITEM_KNIFE, 7, 2, 4, 41 },   // a reload mode reads the secondary attack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pid << " mode " << c.hit_mode);
        Object* weapon = world.make(c.pid);
        EXPECT_EQ(item_w_subtype(weapon, c.hit_mode), c.subtype);
        EXPECT_EQ(item_w_skill(weapon, c.hit_mode), c.skill);
        EXPECT_EQ(item_w_anim_weap(weapon, c.hit_mode), c.anim);
        // A kick ignores the weapon, so the answer is 17 in every row, even for the pistol's
        // missing secondary attack.
        EXPECT_EQ(item_w_anim_weap(weapon, HIT_MODE_KICK), 17);
        obj_erase_object(weapon, nullptr);
    }
    // Without a weapon the answers are those of a punch: skill 3 and animation 16, although mode 2
    // names a weapon attack.
    EXPECT_EQ(item_w_subtype(nullptr, 2), ATTACK_CLASS_UNARMED);
    EXPECT_EQ(item_w_skill(nullptr, 2), 3);
    EXPECT_EQ(item_w_anim_weap(nullptr, 2), 16);
}

TEST_F(ItemWeaponTest, AnimationAndSkillLevelOfTheHandInUse)
{
    // Different weapons in the two hands make a mix-up visible: modes 2 and 3 must answer for the
    // knife, 0 and 1 for the pistol.
    wield(guard, ITEM_KNIFE, true);
    wield(guard, ITEM_PISTOL, false);
    struct Case {
        int hit_mode;
        int anim;
        int skill;
    } cases[] = {
        { 2, 42, 4 }, { 3, 41, 4 }, { 0, 45, 0 }, { 1, 0, -1 }, { 4, 16, 3 }, { 5, 17, 3 }, { 8, 16, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit_mode);
        EXPECT_EQ(item_w_anim(guard, c.hit_mode), c.anim);
        // The expected level comes from skill_level itself, so this checks only which skill is
        // chosen. Mode 1, the pistol's missing secondary attack, passes skill -1 through.
        EXPECT_EQ(item_w_skill_level(guard, c.hit_mode), skill_level(guard, c.skill));
    }
    // An empty hand punches.
    EXPECT_EQ(item_w_anim(player, 2), 16);
    EXPECT_EQ(item_w_skill_level(player, 2), skill_level(player, 3));
}

TEST_F(ItemWeaponTest, ItemThatIsNoWeaponInTheHandAttacksUnarmed)
{
    // A radiation counter in the right hand and a stone in the left: both strike as a fist does.
    Object* counter = wield(guard, ITEM_COUNTER, true);
    wield(guard, ITEM_STONE, false);
    // The player's counter is for the cost checks further down, which show that the rule holds for
    // the player as well as for other critters.
    wield(player, ITEM_COUNTER, true);
    for (int hit_mode : {HIT_MODE_RIGHT_WEAPON_PRIMARY, HIT_MODE_LEFT_WEAPON_PRIMARY}) {
        SCOPED_TRACE(hit_mode);
        // Two lookups must be kept apart: item_hit_with returns whatever the hand holds,
        // item_hit_weapon only a real weapon. Attack rules that used the first would read weapon
        // data from a counter or a stone.
        EXPECT_EQ(item_hit_weapon(guard, hit_mode), nullptr);
        EXPECT_NE(item_hit_with(guard, hit_mode), nullptr) << "still the item used";
        EXPECT_EQ(item_w_skill_level(guard, hit_mode), skill_level(guard, 3));
        EXPECT_EQ(item_w_anim(guard, hit_mode), 16);
        EXPECT_EQ(item_w_range(guard, hit_mode), 1);
        EXPECT_EQ(item_w_mp_cost(guard, hit_mode, false), 3);
        EXPECT_EQ(item_w_mp_cost(guard, hit_mode, true), 4);
        EXPECT_EQ(item_w_called_shot(guard, hit_mode), 1);
        // Using the item is another matter: that costs 2.
        EXPECT_EQ(item_mp_cost(guard, hit_mode, false), 2);
    }
    // The attack itself: the to-hit chance of a punch and no weapon in the record (so no charges spent and
    // the knockback of a fist).
    EXPECT_EQ(determine_to_hit(guard, player, HIT_LOCATION_TORSO, HIT_MODE_RIGHT_WEAPON_PRIMARY),
        determine_to_hit(guard, player, HIT_LOCATION_TORSO, HIT_MODE_PUNCH));
    // The left hand, holding the stone, is used here, so that both non-weapons are covered between
    // this record and the to-hit check above.
    Attack attack;
    combat_ctd_init(&attack, guard, player, HIT_MODE_LEFT_WEAPON_PRIMARY, HIT_LOCATION_TORSO);
    EXPECT_EQ(attack.weapon, nullptr);
    EXPECT_EQ(item_w_mp_cost(player, HIT_MODE_RIGHT_WEAPON_PRIMARY, false), 3);
    EXPECT_EQ(item_w_mp_cost(player, HIT_MODE_RIGHT_WEAPON_PRIMARY, true), 4);
    int melee = stat_level(guard, STAT_MELEE_DAMAGE);
    // No seed is set in this test, so only the bounds of a punch, 1 to melee damage + 2, are
    // checked. The exact rolls are pinned by the seeded damage test.
    for (int i = 0; i < 50; i++) {
        int damage = item_w_damage(guard, HIT_MODE_RIGHT_WEAPON_PRIMARY);
        EXPECT_GE(damage, 1);
        EXPECT_LE(damage, melee + 2);
    }
    // A real weapon in the same hand is the weapon.
    item_remove_mult(guard, counter, 1);
    obj_erase_object(counter, nullptr);
    // The counter had to go first, or two items would carry the right-hand flag and the lookup
    // could find either.
    Object* knife = wield(guard, ITEM_KNIFE, true);
    EXPECT_EQ(item_hit_weapon(guard, HIT_MODE_RIGHT_WEAPON_PRIMARY), knife);
    // A punch never counts the held knife as its weapon.
    EXPECT_EQ(item_hit_weapon(guard, HIT_MODE_PUNCH), nullptr);
}

TEST_F(ItemWeaponTest, ReloadPoolsRoundsUpToTheMagazine)
{
    // The result is the number of rounds left in the ammunition, so 0 means that the pack is used
    // up. For 12 + 15 = 27 rounds the magazine of 20 fills and 7 stay behind. A full weapon
    // returns the untouched 15, not an error.
    struct Case {
        int loaded, ammo_rounds;
        int weapon_after, ammo_after, result;
    } cases[] = {
        { 12, 15, 20, 7, 7 },   // pooled past the magazine
        { 20, 15, 20, 15, 15 }, // full: nothing changes
        { 0, 8, 8, 0, 0 },      // all taken, the ammunition is used up
        { 12, 8, 20, 0, 0 },    // exactly the magazine
        { 12, 9, 20, 1, 1 },    // one round more
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loaded << " + " << c.ammo_rounds);
        Object* pistol = world.make(ITEM_PISTOL);
        Object* ammo = world.make(ITEM_AMMO);
        pistol->data.weapon.ammoQuantity = c.loaded;
        ammo->data.ammo.quantity = c.ammo_rounds;
        EXPECT_EQ(item_w_reload(pistol, ammo), c.result);
        EXPECT_EQ(item_w_curr_ammo(pistol), c.weapon_after);
        EXPECT_EQ(item_w_curr_ammo(ammo), c.ammo_after);
        EXPECT_EQ(item_w_ammo_pid(pistol), ITEM_AMMO);
        obj_erase_object(pistol, nullptr);
        // Even a pack with 0 rounds left still exists after the reload, so getting rid of it is up
        // to the caller.
        obj_erase_object(ammo, nullptr);
    }
}

TEST_F(ItemWeaponTest, AmmunitionFitsByCalibreAndLoadedType)
{
    // The pistol is made with ITEM_AMMO as its loaded type. That type binds it only while rounds
    // remain, which is why the AP rounds fit at 0 but not at 5.
    struct Case {
        int loaded;
        int ammo_pid;
        int fits;
    } cases[] = {
        { 0, ITEM_AMMO_AP, 1 },   // an empty weapon takes any ammunition of its calibre
        { 5, ITEM_AMMO_AP, 0 },   // a loaded one only its own type
        { 5, ITEM_AMMO, 1 },
        { 20, ITEM_AMMO, 1 },     // full still fits
        { 0, ITEM_SHELLS, 0 },    // another calibre
        { 0, ITEM_STONE, 0 },     // not ammunition
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loaded << " " << c.ammo_pid);
        Object* pistol = world.make(ITEM_PISTOL);
        Object* ammo = world.make(c.ammo_pid);
        pistol->data.weapon.ammoQuantity = c.loaded;
        EXPECT_EQ(item_w_can_reload(pistol, ammo), c.fits);
        // Read before the reload, so that a refusal can be shown to leave the ammunition
        // unchanged.
        int rounds = item_w_curr_ammo(ammo);
        int result = item_w_reload(pistol, ammo);
        if (c.fits == 0) {
            // A refusal is -1, which keeps it distinct from 0, a successful reload that used up
            // the pack.
            EXPECT_EQ(result, -1);
            EXPECT_EQ(item_w_curr_ammo(pistol), c.loaded);
            EXPECT_EQ(item_w_curr_ammo(ammo), rounds);
            EXPECT_EQ(item_w_ammo_pid(pistol), ITEM_AMMO);
        } else if (c.loaded == 0) {
            // Loading an empty weapon replaces its remembered type with that of the new
            // ammunition.
            EXPECT_EQ(item_w_ammo_pid(pistol), c.ammo_pid);
        }
        obj_erase_object(pistol, nullptr);
        obj_erase_object(ammo, nullptr);
    }
    Object* pistol = world.make(ITEM_PISTOL);
    EXPECT_EQ(item_w_can_reload(pistol, nullptr), 0);
    EXPECT_EQ(item_w_caliber(pistol), 1); // from the loaded ammunition's prototype
    pistol->data.weapon.ammoTypePid = -1;
    // With no ammunition type set there is no prototype to read, and the calibre falls back to 0.
    EXPECT_EQ(item_w_caliber(pistol), 0);
    obj_erase_object(pistol, nullptr);
    Object* shells = world.make(ITEM_SHELLS);
    EXPECT_EQ(item_w_caliber(shells), 2);
    EXPECT_EQ(item_w_max_ammo(shells), 10);
    // Setting a count above the maximum is cut down to it: 50 becomes the pack's 10.
    item_w_set_curr_ammo(shells, 50);
    EXPECT_EQ(item_w_curr_ammo(shells), 10);
    obj_erase_object(shells, nullptr);
}

TEST_F(ItemWeaponTest, UnloadHandsOutAtMostOnePack)
{
    // One pack holds 24 rounds. From 30 loaded, one call hands out 24 and leaves 6, so emptying
    // such a weapon takes a second call.
    struct Case {
        int rounds;
        int ammo_pid;
        bool unloads;
        int out, left;
    } cases[] = {
        { 30, ITEM_AMMO, true, 24, 6 },
        { 24, ITEM_AMMO, true, 24, 0 },
        { 10, ITEM_AMMO, true, 10, 0 },
        { 0, ITEM_AMMO, false, 0, 0 },
        { 10, -1, false, 0, 10 },
        // A loaded PID that is no ammunition gives nothing, or a caller unloading while it can would spin.
        { 10, ITEM_STONE, false, 0, 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rounds << " " << c.ammo_pid);
        Object* smg = world.make(ITEM_SMG);
        smg->data.weapon.ammoQuantity = c.rounds;
        smg->data.weapon.ammoTypePid = c.ammo_pid;
        // This check looks only at the round count and at whether a type is set. The stone row
        // therefore answers 1 although unloading then gives nothing, so a caller must also stop
        // when item_w_unload returns null.
        EXPECT_EQ(item_w_can_unload(smg), c.ammo_pid == -1 || c.rounds == 0 ? 0 : 1);
        Object* ammo = item_w_unload(smg);
        EXPECT_EQ(ammo != nullptr, c.unloads);
        if (ammo != nullptr) {
            EXPECT_EQ(ammo->pid, c.ammo_pid);
            EXPECT_EQ(item_w_curr_ammo(ammo), c.out);
            obj_erase_object(ammo, nullptr);
        }
        EXPECT_EQ(item_w_curr_ammo(smg), c.left);
        // The loaded type survives unloading, even when the last round goes.
        EXPECT_EQ(smg->data.weapon.ammoTypePid, c.ammo_pid);
        obj_erase_object(smg, nullptr);
    }
    Object* stone = world.make(ITEM_STONE);
    EXPECT_EQ(item_w_can_unload(stone), 0);
    obj_erase_object(stone, nullptr);
}

TEST_F(ItemWeaponTest, TryReloadTakesTheFirstFittingAmmunitionFromTheInventory)
{
    Object* pistol = wield(guard, ITEM_PISTOL);
    pistol->data.weapon.ammoQuantity = 0;
    // The shells come first in the inventory and are of another calibre, so the search has to pass
    // over them instead of stopping at the first ammunition.
    Object* shells = world.give(guard, ITEM_SHELLS);
    Object* ap = world.give(guard, ITEM_AMMO_AP, 2);
    // Sets the rounds of the stack's top pack only. The second AP pack stays full.
    ap->data.ammo.quantity = 4;
    world.give(guard, ITEM_AMMO);
    // The first fitting stack's top pack of 4 is used up: one pack of the stack goes.
    EXPECT_EQ(item_w_try_reload(guard, pistol), 0);
    // Reloading stops after one pack: the pistol holds 4 of 20 although another AP pack is
    // carried.
    EXPECT_EQ(item_w_curr_ammo(pistol), 4);
    EXPECT_EQ(item_w_ammo_pid(pistol), ITEM_AMMO_AP);
    EXPECT_EQ(inven_pid_quantity_carried(guard, ITEM_AMMO_AP), 1);
    // The loaded type again, now a full pack: the weapon fills and the pack keeps the rest.
    EXPECT_EQ(item_w_try_reload(guard, pistol), 0);
    // The remaining pack held 24: 4 + 24 = 28, of which 20 fill the pistol and 8 stay in the pack.
    EXPECT_EQ(item_w_curr_ammo(pistol), 20);
    EXPECT_EQ(item_w_curr_ammo(inven_pid_is_carried_ptr(guard, ITEM_AMMO_AP)), 8);
    // Full: refused.
    EXPECT_EQ(item_w_try_reload(guard, pistol), -1);
    // Nothing of the loaded type and calibre left once the AP rounds are gone.
    pistol->data.weapon.ammoQuantity = 10;
    Object* rest = inven_pid_is_carried_ptr(guard, ITEM_AMMO_AP);
    ASSERT_EQ(item_remove_mult(guard, rest, 1), 0);
    obj_erase_object(rest, nullptr);
    // The guard still carries ITEM_AMMO of the right calibre, but the 10 AP rounds in the pistol
    // rule it out.
    EXPECT_EQ(item_w_try_reload(guard, pistol), -1);
    EXPECT_EQ(item_w_try_reload(guard, nullptr), -1);
    EXPECT_EQ(inven_pid_is_carried_ptr(guard, ITEM_SHELLS), shells);
}

TEST_F(ItemWeaponTest, RangeWithThrowingStrengthAndPerk)
{
    // A throw reaches the smaller of the weapon's range and three times the thrower's strength. At
    // strength 8 that is 24 against 20, so the spear's own range decides.
    wield(guard, ITEM_SPEAR);
    wield(player, ITEM_SPEAR);
    ASSERT_EQ(stat_level(guard, STAT_STRENGTH), 8);
    EXPECT_EQ(item_w_range(guard, 2), 20); // 3 x 8 is above the spear's range
    EXPECT_EQ(item_w_range(guard, 3), 1);  // thrust: no throwing limit
    // Strength 4 gives 3 x 4 = 12, below the spear's 20, so now strength sets the range and a
    // bonus to it can show.
    ASSERT_EQ(stat_set_base(guard, STAT_STRENGTH, 4), 0);
    ASSERT_EQ(stat_set_base(player, STAT_STRENGTH, 4), 0);
    EXPECT_EQ(item_w_range(guard, 2), 12);
    EXPECT_EQ(item_w_range(player, 2), 12);
    ASSERT_TRUE(world.set_ranks({ { 35, 1 } }));
    // The perk lifts 12 to 18, which is still under 20, so the weapon's own range does not hide
    // the gain.
    EXPECT_EQ(item_w_range(player, 2), 18);
    EXPECT_EQ(item_w_range(guard, 2), 12); // the perk is the player's
    Object* pistol = wield(guard, ITEM_PISTOL, false);
    // The guard's strength is still 4, yet the pistol keeps its 20: the strength limit is for
    // throws, not for guns.
    EXPECT_EQ(item_w_range(guard, 0), 20);
    // Clearing the flags takes the pistol out of the hand while it stays in the inventory, so mode
    // 0 now finds an empty hand.
    pistol->flags = 0;
    for (int mode : { 0, 4, 5, 8 }) {
        EXPECT_EQ(item_w_range(guard, mode), 1) << mode;
    }
}

TEST_F(ItemWeaponTest, ActionPointsByHitModeTraitAndPerks)
{
    // Aiming adds 1, trait 7 takes 1 off, perk 1 takes 1 off hand-to-hand attacks and perk 5 takes
    // 1 off guns, with a floor of 1. Reload modes 6 and 7 cost a flat 2, aimed or not. The aimed
    // SMG burst gets a price though such a shot is not allowed, so the cost is no substitute for
    // asking item_w_called_shot.
    struct Case {
        bool is_player;
        int pid; // 0: empty hand
        int hit_mode;
        bool aimed;
        int trait;
        int perk;
        int cost;
    } cases[] = {
        { false, ITEM_KNIFE, 2, false, -1, -1, 3 },
        { false, ITEM_KNIFE, 2, true, -1, -1, 4 },
        { false, 0, 4, false, -1, -1, 3 },
        { false, 0, 4, true, -1, -1, 4 },   // no further +1 for other critters' unarmed attacks
        { false, ITEM_KNIFE, 6, true, -1, -1, 2 },
        { false, ITEM_KNIFE, 7, false, -1, -1, 2 },
        { true, ITEM_KNIFE, 2, false, -1, 1, 2 },
        { true, ITEM_KNIFE, 2, true, -1, 1, 3 },
        { true, ITEM_KNIFE, 2, false, 7, 1, 1 },
        { true, ITEM_KNIFE, 3, false, 7, 1, 1 },   // 2 - 1 - 1 is held at 1
        { true, ITEM_PISTOL, 2, false, -1, 5, 4 },
        { true, ITEM_PISTOL, 2, false, -1, 1, 5 }, // the hand-to-hand perk is not for guns
        { true, ITEM_SMG, 3, true, 7, 5, 5 },      // 6 - 1 - 1 + 1
        { true, 0, 4, true, -1, 1, 3 },
        { true, 0, 4, true, -1, -1, 4 },
        { true, 0, 5, false, -1, -1, 3 },
        { true, 0, 2, false, -1, 1, 2 },           // an empty hand is unarmed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.is_player << " " << c.pid << " mode " << c.hit_mode << " aimed " << c.aimed
                                        << " trait " << c.trait << " perk " << c.perk);
        Object* critter = c.is_player ? player : guard;
        // Setting both slots in each row, the second to -1 for none, keeps one row's trait out of
        // the next.
        trait_set(c.trait, -1);
        // Each call has to replace the earlier ranks: the pistol costs 4 with perk 5 and must be
        // back at 5 in the next row, where only perk 1 is held.
        ASSERT_TRUE(world.set_ranks({ { c.perk, c.perk >= 0 ? 1 : 0 } }));
        Object* weapon = c.pid != 0 ? wield(critter, c.pid) : nullptr;
        EXPECT_EQ(item_w_mp_cost(critter, c.hit_mode, c.aimed), c.cost);
        // For weapons and bare hands the general cost equals the weapon cost. The two part only
        // when the hand holds an item that is no weapon.
        EXPECT_EQ(item_mp_cost(critter, c.hit_mode, c.aimed), c.cost);
        if (weapon != nullptr) {
            // Taken out of the inventory before it is erased, so that the critter keeps no pointer
            // to it and the next row starts with an empty hand.
            item_remove_mult(critter, weapon, 1);
            obj_erase_object(weapon, nullptr);
        }
    }
}

TEST_F(ItemWeaponTest, AimedShotsByAttackAndDamageType)
{
    // Burst and flame attacks cannot be aimed. The spear shows that the answer belongs to the
    // attack and not to the weapon: its throw is refused, its thrust allowed.
    struct Case {
        int pid;
        int hit_mode;
        int allowed;
    } cases[] = {
        { 0, 4, 1 }, { 0, 5, 1 }, { 0, 2, 1 }, { 0, 9, 1 },
        { ITEM_PISTOL, 2, 1 }, { ITEM_KNIFE, 2, 1 },
        { ITEM_SMG, 3, 0 },    // burst
        { ITEM_FLAMER, 2, 0 }, // flame
        { ITEM_SPEAR, 2, 0 },  // a throw of damage type 3
        { ITEM_SPEAR, 3, 1 },  // the same weapon thrust
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pid << " mode " << c.hit_mode);
        Object* weapon = c.pid != 0 ? wield(guard, c.pid) : nullptr;
        EXPECT_EQ(item_w_called_shot(guard, c.hit_mode), c.allowed);
        if (weapon != nullptr) {
            item_remove_mult(guard, weapon, 1);
            obj_erase_object(weapon, nullptr);
        }
    }
    EXPECT_EQ(item_w_called_shot(player, 4), 1);
    // Trait 7 bars the player from aiming even a punch. The guard's answer stays 1, as traits are
    // the player's alone.
    trait_set(7, -1);
    EXPECT_EQ(item_w_called_shot(player, 4), 0);
    EXPECT_EQ(item_w_called_shot(guard, 4), 1);
}

TEST_F(ItemWeaponTest, DamageRollsFollowTheSeededGenerator)
{
    int melee = stat_level(guard, STAT_MELEE_DAMAGE);
    // With a melee damage of 0 the knife row could not show that the bonus is added, so the test
    // requires a positive value.
    ASSERT_GT(melee, 0);
    wield(guard, ITEM_KNIFE, true);
    wield(guard, ITEM_PISTOL, false);
    struct Case {
        int hit_mode;
        int min, max;
    } cases[] = {
        { 2, 1, 6 + melee }, // melee adds the critter's melee damage
        { 0, 5, 12 },        // a gun does not
        { 4, 1, melee + 2 }, // punch
        { 5, 1, melee + 2 }, // kick
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit_mode);
        for (int seed = 1; seed <= 40; seed++) {
            // Seeding twice with the same number makes both rolls start from the same state. The
            // values agree only if item_w_damage draws once over the whole range. Rolling 1 to 6
            // and then adding the melee damage would fail, as the bonus belongs to the upper
            // bound.
            roll_set_seed(seed);
            int expected = roll_random(c.min, c.max);
            roll_set_seed(seed);
            ASSERT_EQ(item_w_damage(guard, c.hit_mode), expected) << seed;
        }
    }
    EXPECT_EQ(item_w_damage(nullptr, 2), 0);
}

TEST_F(ItemWeaponTest, PlainReadsAndTheirNullAnswers)
{
    Object* pistol = world.make(ITEM_PISTOL);
    int min = 0;
    int max = 0;
    // Either output may be null when the caller wants only one bound.
    EXPECT_EQ(item_w_damage_min_max(pistol, &min, nullptr), 0);
    EXPECT_EQ(item_w_damage_min_max(pistol, nullptr, &max), 0);
    EXPECT_EQ(min, 5);
    EXPECT_EQ(max, 12);
    EXPECT_EQ(item_w_primary_mp_cost(pistol), 5);
    EXPECT_EQ(item_w_secondary_mp_cost(pistol), 6);
    EXPECT_EQ(item_w_max_ammo(pistol), 20);
    EXPECT_EQ(item_w_anim_code(pistol), 5);
    EXPECT_EQ(item_w_sound_id(pistol), 'w');
    EXPECT_EQ(item_w_is_2handed(pistol), 0);
    obj_erase_object(pistol, nullptr);
    Object* flamer = world.make(ITEM_FLAMER);
    EXPECT_EQ(item_w_is_2handed(flamer), 1);
    EXPECT_EQ(item_w_damage_type(flamer), 2);
    obj_erase_object(flamer, nullptr);

    EXPECT_EQ(item_w_damage_min_max(nullptr, &min, &max), -1);
    // The null answers differ: counts, calibre, damage type and sound give 0, the others -1. As 0
    // is also a real damage type, this answer alone does not reveal a missing weapon.
    EXPECT_EQ(item_w_damage_type(nullptr), 0);
    EXPECT_EQ(item_w_anim_code(nullptr), -1);
    EXPECT_EQ(item_w_min_st(nullptr), -1);
    EXPECT_EQ(item_w_crit_fail(nullptr), -1);
    EXPECT_EQ(item_w_perk(nullptr), -1);
    EXPECT_EQ(item_w_rounds(nullptr), -1);
    EXPECT_EQ(item_w_proj_pid(nullptr), -1);
    EXPECT_EQ(item_w_sound_id(nullptr), 0);
    EXPECT_EQ(item_w_primary_mp_cost(nullptr), -1);
    EXPECT_EQ(item_w_max_ammo(nullptr), 0);
    EXPECT_EQ(item_w_curr_ammo(nullptr), 0);
    EXPECT_EQ(item_w_ammo_pid(nullptr), -1);
    EXPECT_EQ(item_w_caliber(nullptr), 0);
    // There is no result to compare. The call only has to return without touching the null item.
    item_w_set_curr_ammo(nullptr, 3);
}

TEST_F(ItemWeaponTest, ArmourValuesByDamageType)
{
    Object* armour = world.make(ITEM_ARMOUR);
    EXPECT_EQ(item_ar_ac(armour), 5);
    // Each of the seven types has its own value in both tables, so a shifted index or a swapped
    // table shows. Type 3, for example, must give 13 for item_ar_dr and 3 for item_ar_dt.
    for (int d = 0; d < 7; d++) {
        EXPECT_EQ(item_ar_dr(armour, d), 10 + d);
        EXPECT_EQ(item_ar_dt(armour, d), d);
    }
    // A damage type outside the armour's table reads nothing.
    for (int d : { -1, 7, 100 }) {
        EXPECT_EQ(item_ar_dr(armour, d), 0);
        EXPECT_EQ(item_ar_dt(armour, d), 0);
    }
    EXPECT_EQ(item_ar_perk(armour), 2);
    EXPECT_EQ(item_ar_male_fid(armour), 7);
    EXPECT_EQ(item_ar_female_fid(armour), 8);
    obj_erase_object(armour, nullptr);
    // Without armour the protective values are 0, so they can be added up as they are, while the
    // perk and the two fids use -1 for none.
    EXPECT_EQ(item_ar_ac(nullptr), 0);
    EXPECT_EQ(item_ar_dr(nullptr, 0), 0);
    EXPECT_EQ(item_ar_perk(nullptr), -1);
    EXPECT_EQ(item_ar_male_fid(nullptr), -1);
    EXPECT_EQ(item_ar_female_fid(nullptr), -1);
}

// A plain test without the fixture, because the fixture opens its world in SetUp and these
// prototypes must be in the item list before that.
TEST(ItemProtoLoad, AttackTypesOutsideTheTablesAreRefused)
{
    ItemWorld world;
    // 8 is the highest attack type accepted. A 9 in either place is enough to refuse the
    // prototype, so both are checked separately.
    struct Case {
        int pid;
        int primary, secondary;
        bool loads;
    } cases[] = { { 30, 8, 8, true }, { 31, 9, 0, false }, { 32, 0, 9, false }, { 33, 15, 15, false } };
    for (const Case& c : cases) {
        WeaponSpec spec;
        spec.primary = c.primary;
        spec.secondary = c.secondary;
        world.rules.items.push_back(weapon_proto(c.pid, spec));
    }
    // The bits belong to other flags on anything but a weapon.
    ProtoFile stone = plain_item_proto(34, 5, 1, 1, 1);
    // Sets all the bits that would hold out-of-range attack types on a weapon. The stone must load
    // all the same, which shows that the check looks at the item type first.
    stone.ext_flags = 0xFF;
    world.rules.items.push_back(stone);
    // Opening succeeds despite the bad records. The refusal shows only when a prototype is asked
    // for by its PID.
    ASSERT_TRUE(world.open());
    for (const Case& c : cases) {
        Proto* proto;
        EXPECT_EQ(proto_ptr(c.pid, &proto), c.loads ? 0 : -1) << c.pid;
    }
    Proto* proto;
    EXPECT_EQ(proto_ptr(34, &proto), 0);
}

} // namespace
