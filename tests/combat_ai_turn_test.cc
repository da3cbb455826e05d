// Whole turns of the combat AI on small hand-built maps: a hurt critter taking its healing drugs, a gunman
// reloading or giving up an empty gun, the aimed shots its packet allows, and the same fight for the same
// seed. Attacks are answered by a hook that records them and applies their damage at once.
#include "game/rules/combat_ai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/base/message.h"
#include "game/rules/actions.h"
#include "game/rules/combat.h"
#include "game/rules/item.h"
#include "game/rules/roll.h"
#include "game/rules/stat.h"
#include "game/shell/display.h"
#include "game/shell/game.h"
#include "game/shell/gconfig.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "support/ai_writer.h"
#include "support/art_writer.h"
#include "support/message_writer.h"
#include "support/object_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kCenter = 20100;
constexpr int kCritterPid = 0x1000002;
constexpr int kPistolPid = 0x0000013;
constexpr int kAmmoPid = 0x0000015;
constexpr int kOtherAmmoPid = 0x0000016;
constexpr int kStimpakPid = 40;
constexpr int kSuperStimpakPid = 144;
// This drug is given the same effect as the two healing drugs, so a critter that leaves it alone
// must be telling the drugs apart by pid and not by what they do.
constexpr int kOtherDrugPid = 41;
// Thrust first, thrown second.
constexpr int kSpearPid = 0x0000017;
// Half of this is 10, and one dose gives 5 points. A critter at 9 is done after one dose (14), and
// one at 4 needs two (9, then 14).
constexpr int kMaxHp = 20;
constexpr int kHeal = 5;
constexpr int kPistolAp = 2;
// Serves both as the gun's capacity and as the size of an ammunition pack, so one pack fills an
// empty gun exactly and leaves nothing over.
constexpr int kRounds = 10;

// What the turns did, in order: the attacks (with the location aimed at) and the monitor's lines.
std::vector<std::string> decisions;
// Grows in step with the attack lines in decisions, as bare numbers, so that aimed_locations can
// collect the places without parsing text.
std::vector<int> locations;

// Stands in for the attack animation. The line is built before the damage is applied, so it holds
// the damage computed for this attack, whatever the target's hit points are.
int record_attack(Attack* attack)
{
    locations.push_back(attack->defenderHitLocation);
    decisions.push_back("attack " + std::to_string(attack->attacker->id) + ">" + std::to_string(attack->defender->id)
        + " mode " + std::to_string(attack->hitMode) + " at " + std::to_string(attack->defenderHitLocation)
        + " flags " + std::to_string(attack->attackerFlags) + " damage " + std::to_string(attack->defenderDamage));
    // What the combat loop does once the animation has ended: the rounds are spent and the damage done.
    if (attack->weapon != nullptr) {
        // The clamp keeps the count at zero when an attack carries a larger ammoQuantity than the
        // weapon has left.
        item_w_set_curr_ammo(attack->weapon, std::max(0, item_w_curr_ammo(attack->weapon) - attack->ammoQuantity));
    }
    // The damage has to land before the hook returns, because the same turn may go on to another
    // attack and must then see the target's new hit points.
    apply_damage(attack, false);
    return 0;
}

void record_print(const char* text)
{
    // The text is copied into a string here, so the caller's buffer may be reused after the call.
    decisions.push_back(text);
}

// Asks the art code for the two letters of an animation and weapon pair instead of spelling them
// out, so the patched file has the name the game will look up.
std::string critter_file(int anim, int weapon)
{
    char first;
    char second;
    art_get_code(anim, weapon, &first, &second);
    return std::string("art/critters/hmjmps") + first + second + ".frm";
}

class AiTurns : public testing::Test {
protected:
    // Builds the data in layers: files are patched in first, then the world is opened and the AI
    // and the messages read them, then the prototypes are made in memory. A failing ASSERT leaves
    // this method at once and the test body is not run.
    void SetUp() override
    {
        // Outside combat the turn's waits return at once: no sequence is played.
        combat_state = 0;
        decisions.clear();
        locations.clear();
        AiPacketSpec packet;
        packet.name = "Gunman";
        // No shot is ruled out by its chance to hit here. The test about a minimum raises this
        // value itself through ai_cap.
        packet.min_to_hit = 0;
        // The border between running and healing: a critter at 2 flees, one at exactly 3 still
        // heals.
        packet.min_hp = 3;
        packet.called_freq = 1;
        packet.chance = 0;
        ASSERT_TRUE(world.master.patch("data/ai.txt", ai_packets_text({packet})));
        ASSERT_TRUE(world.master.patch("text/english/game/combatai.msg", ai_taunts_text(packet)));
        // These three texts are what the tests search for in the printed lines, so a change of
        // wording here has to be repeated in their find calls.
        ASSERT_TRUE(write_message_file(world.master.patch_path(), "english", "game/misc.msg",
            message_text({{"5000", "", "heals with"}, {"5001", "", "is out of ammunition for"},
                {"5002", "", "reloads"}})));
        // Weapon code 3 holds the single shot (45), code 2 the thrust (41) and the throw (18).
        for (auto [anim, code] : {std::pair{45, 3}, std::pair{41, 2}, std::pair{18, 2}}) {
            ASSERT_TRUE(world.critters.patch(critter_file(anim, code), frm_bytes(frm_six_directions(1, 20, 40))));
        }
        ASSERT_TRUE(world.critters.patch(critter_file(1, 0), frm_bytes(frm_walking(4, 20, 40))));
        ASSERT_TRUE(world.open());
        config_set_string(&game_config, "system", "language", "english");
        ASSERT_EQ(combat_ai_init(), 0);
        ASSERT_TRUE(message_init(&misc_message_file));
        ASSERT_TRUE(message_load(&misc_message_file, "game\\misc.msg"));
        anim_init();
        // From here on both the attacks and the printed lines end up in decisions, which gives one
        // list in the order things happened.
        action_set_attack_hook(record_attack);
        display_set_print_hook(record_print);

        // Every critter of these tests shares this prototype. Changing a base stat or the body
        // type through it changes all of them at once, including both sides of a duel.
        Proto* proto = make_proto(kCritterPid);
        proto->critter.fid = art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0);
        int* stats = proto->critter.data.baseStats;
        stats[STAT_STRENGTH] = 5;
        stats[STAT_PERCEPTION] = 5;
        stats[STAT_AGILITY] = 5;
        // Just enough to aim at difficulty 1 or with no difficulty set, where 5 passes and 4 does
        // not.
        stats[STAT_INTELLIGENCE] = 5;
        stats[STAT_MAXIMUM_ACTION_POINTS] = 8;
        stats[STAT_MAXIMUM_HIT_POINTS] = kMaxHp;

        Proto* pistol = make_proto(kPistolPid);
        pistol->item.fid = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
        pistol->item.data.type = ITEM_TYPE_WEAPON;
        pistol->item.extendedFlags = 6;  // a single shot
        WeaponProtoData& gun = pistol->item.data.weapon;
        gun.animationCode = 3;
        gun.minDamage = 2;
        gun.maxDamage = 6;
        gun.maxRange[0] = 20;
        // A plain shot costs 2 and an aimed one 3, so a critter with 8 points can aim twice and
        // then has 2 left for a plain shot.
        gun.actionPointCost[0] = kPistolAp;
        gun.projectilePid = -1;
        gun.caliber = 1;
        gun.ammoCapacity = kRounds;
        gun.ammoTypePid = kAmmoPid;
        Proto* spear = make_proto(kSpearPid);
        spear->item.fid = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
        spear->item.data.type = ITEM_TYPE_WEAPON;
        // Two attack kinds are packed into one number, four bits each: the low four hold 4 for the
        // thrust, the next four hold 5 for the throw.
        spear->item.extendedFlags = 4 | (5 << 4);
        spear->item.data.weapon.animationCode = 2;
        spear->item.data.weapon.minDamage = 1;
        spear->item.data.weapon.maxDamage = 2;
        // The thrust reaches one hex and the throw ten. An enemy on the next hex is within reach
        // of both, so distance does not settle the choice between them.
        spear->item.data.weapon.maxRange[0] = 1;
        spear->item.data.weapon.maxRange[1] = 10;
        spear->item.data.weapon.actionPointCost[0] = 3;
        spear->item.data.weapon.actionPointCost[1] = 3;
        spear->item.data.weapon.ammoTypePid = -1;
        // Only the first kind shares the pistol's caliber of 1. The second exists to be carried
        // and refused.
        for (auto [pid, caliber] : {std::pair{kAmmoPid, 1}, std::pair{kOtherAmmoPid, 2}}) {
            Proto* ammo = make_proto(pid);
            ammo->item.fid = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
            ammo->item.data.type = ITEM_TYPE_AMMO;
            ammo->item.data.ammo.caliber = caliber;
            ammo->item.data.ammo.quantity = kRounds;
            ammo->item.data.ammo.damageMultiplier = 1;
            ammo->item.data.ammo.damageDivisor = 1;
        }
        for (int pid : {kStimpakPid, kSuperStimpakPid, kOtherDrugPid}) {
            Proto* drug = make_proto(pid);
            drug->item.fid = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
            drug->item.data.type = ITEM_TYPE_DRUG;
            DrugProtoData& effect = drug->item.data.drug;
            effect.stat[0] = STAT_CURRENT_HIT_POINTS;
            effect.amount[0] = kHeal;
            // Only the first of the three effect slots is used; -1 marks the other two as empty,
            // which the zeroed prototype would not do by itself.
            effect.stat[1] = -1;
            effect.stat[2] = -1;
        }
        // The player stays out of the way.
        obj_move_to_tile(obj_dude, tile_num_in_direction(kCenter, 3, 30), 0, nullptr);
    }

    // The hooks go first, so nothing printed while the rest is taken down is recorded. The global
    // combat state is reset last for the test that follows.
    void TearDown() override
    {
        action_set_attack_hook(nullptr);
        display_set_print_hook(nullptr);
        combat_ai_over();
        combat_ai_exit();
        anim_reset();
        message_exit(&misc_message_file);
        proto_remove_all();
        world.close();
        combat_state = 0;
    }

    // Takes a fresh prototype of the type encoded in the pid and blanks it, so each test states
    // every field it relies on. The prototype list keeps ownership, and proto_remove_all releases
    // it in TearDown.
    Proto* make_proto(int pid)
    {
        Proto* proto = nullptr;
        EXPECT_EQ(proto_find_free_subnode(pid_type(pid), &proto), 0);
        std::memset(proto, 0, static_cast<size_t>(proto_size(pid_type(pid))));
        // Must follow the memset, which wipes the header together with the rest.
        proto->header.pid = pid;
        proto->header.messageId = -1;
        return proto;
    }

    // Places a full-health critter on the map and adds it to critters, the list that turn hands to
    // the AI. The id is set by hand because it appears in the attack lines, as in "attack 1>2".
    Object* critter(int tile, int team, int id)
    {
        Object* object = nullptr;
        EXPECT_EQ(0, obj_new(&object, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0), kCritterPid));
        EXPECT_EQ(0, obj_move_to_tile(object, tile, 0, nullptr));
        object->id = id;
        object->data.critter.combat.team = team;
        object->data.critter.combat.whoHitMeCid = -1;
        object->data.critter.hp = kMaxHp;
        object->data.critter.combat.ap = 8;
        critters.push_back(object);
        return object;
    }

    // Creates an item and puts it in the owner's inventory. The quantity is the number of items in
    // the stack, not the rounds in a pack. The returned pointer is good only while the item
    // exists: a turn may use up a drug or an ammunition pack.
    Object* carry(Object* owner, int pid, int quantity = 1)
    {
        Object* item = nullptr;
        EXPECT_EQ(obj_pid_new(&item, pid), 0);
        // Takes the new item off the map before it goes into the inventory. The healing test
        // counts items lying on the map and expects none.
        obj_disconnect(item, nullptr);
        EXPECT_EQ(item_add_force(owner, item, quantity), 0);
        return item;
    }

    // A pistol in the right hand with the rounds loaded.
    Object* arm(Object* owner, int rounds)
    {
        Object* pistol = carry(owner, kPistolPid);
        // Being in the inventory is not enough to be wielded; this flag is what puts the pistol in
        // the hand.
        pistol->flags |= OBJECT_IN_RIGHT_HAND;
        pistol->data.weapon.ammoQuantity = rounds;
        pistol->data.weapon.ammoTypePid = kAmmoPid;
        return pistol;
    }

    // Adds up stack quantities, so two drugs count as two whether they share a slot or not. Only
    // the owner's own slots are searched, not the contents of items in them.
    int count_of(Object* owner, int pid)
    {
        int total = 0;
        for (int i = 0; i < owner->inventory.length; i++) {
            if (owner->inventory.items[i].item->pid == pid) {
                total += owner->inventory.items[i].quantity;
            }
        }
        return total;
    }

    // Plays one turn with every critter made so far as a combatant and returns the target chosen,
    // or null for none. Action points are not refilled here: the turn spends what the caller has
    // left in the critter.
    Object* turn(Object* critter)
    {
        combat_ai_begin(static_cast<int>(critters.size()), critters.data());
        Object* target = combat_ai(critter, nullptr);
        // Drops any animation the turn has registered, so that it cannot carry over into the next
        // one.
        anim_reset();
        return target;
    }

    // The two gunmen facing each other across a few hexes, each the other's enemy.
    void duel(Object** a, Object** b)
    {
        *a = critter(kCenter, 1, 1);
        *b = critter(tile_num_in_direction(kCenter, 1, 4), 2, 2);
        (*a)->rotation = 1;
        (*b)->rotation = 4;
        (*a)->data.critter.combat.whoHitMe = obj_handle(*b);
        (*b)->data.critter.combat.whoHitMe = obj_handle(*a);
    }

    // Lets a table of cases reuse the same hexes and ids. The list must be emptied along with the
    // objects, or the next turn would pass erased critters to the AI.
    void clear_critters()
    {
        for (Object* object : critters) {
            obj_erase_object(object, nullptr);
        }
        critters.clear();
        combat_ai_over();
    }

    ObjectWorld world;
    // Plain pointers to objects on the map; emptying the vector does not erase them.
    std::vector<Object*> critters;
};

TEST_F(AiTurns, AHurtBipedTakesItsHealingDrugsWhileBelowHalfItsHitPoints)
{
    // One row of the table. Body 0 is a biped, and used is the number of healing drugs that should
    // be gone after a single turn.
    struct Case {
        const char* name;
        int max_hp;
        int hp;
        int ap;
        std::vector<int> drugs;
        int body;
        int used;  // drugs taken
    };
    const Case cases[] = {
        {"just below half", kMaxHp, kMaxHp / 2 - 1, 8, {kStimpakPid}, 0, 1},
        {"at half", kMaxHp, kMaxHp / 2, 8, {kStimpakPid}, 0, 0},
        {"half of an odd maximum is truncated", 21, 10, 8, {kStimpakPid}, 0, 0},
        {"the stronger kind", kMaxHp, 4, 8, {kSuperStimpakPid}, 0, 1},
        {"any other drug is left alone", kMaxHp, 4, 8, {kOtherDrugPid}, 0, 0},
        {"one each until past half", kMaxHp, 4, 8, {kOtherDrugPid, kStimpakPid, kStimpakPid, kStimpakPid}, 0, 2},
        {"two points pay for one", kMaxHp, 4, 2, {kStimpakPid, kStimpakPid}, 0, 1},
        {"one point is not enough", kMaxHp, 4, 1, {kStimpakPid}, 0, 0},
        {"three points pay for one; the one left is not enough", kMaxHp, 4, 3, {kStimpakPid, kStimpakPid}, 0, 1},
        {"four points pay for two", kMaxHp, 4, 4, {kStimpakPid, kStimpakPid, kStimpakPid}, 0, 2},
        {"only bipeds", kMaxHp, 4, 8, {kStimpakPid}, 1, 0},
    };
    Proto* proto = nullptr;
    ASSERT_EQ(proto_ptr(kCritterPid, &proto), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        decisions.clear();
        // The maximum comes from the prototype, so it is set for each row. With 21 the half is 10
        // after integer division, and a critter at 10 is therefore not below it.
        proto->critter.data.baseStats[STAT_MAXIMUM_HIT_POINTS] = c.max_hp;
        proto->critter.data.bodyType = c.body;
        Object* me = critter(kCenter, 1, 1);
        me->data.critter.hp = c.hp;
        me->data.critter.combat.ap = c.ap;
        int drugs_before = 0;
        for (int pid : c.drugs) {
            carry(me, pid);
            // Only the healing kinds are counted, since the other drug is expected to stay.
            drugs_before += pid == kOtherDrugPid ? 0 : 1;
        }
        // Nobody has hit this critter and the player is thirty hexes off, so the turn ends without
        // a target and whatever it did was healing.
        EXPECT_EQ(turn(me), nullptr);
        int left = count_of(me, kStimpakPid) + count_of(me, kSuperStimpakPid);
        EXPECT_EQ(drugs_before - left, c.used);
        EXPECT_EQ(count_of(me, kOtherDrugPid), c.drugs[0] == kOtherDrugPid ? 1 : 0);
        // No row gets near its maximum: the highest result is 14 of 20, so every dose shows its
        // full 5 points.
        EXPECT_EQ(stat_level(me, STAT_CURRENT_HIT_POINTS), c.hp + c.used * kHeal);
        int paid = c.used * 2 > c.ap ? c.ap : c.used * 2;
        // Each dose costs two points. Starting with 3, one dose leaves 1, which does not buy the
        // second.
        EXPECT_EQ(me->data.critter.combat.ap, c.ap - paid);
        // One line per dose and nothing else, so an attack or any other message during the turn
        // would fail here as well.
        EXPECT_EQ(static_cast<int>(decisions.size()), c.used);
        for (const std::string& line : decisions) {
            EXPECT_NE(line.find(" heals with "), std::string::npos) << line;
        }
        // A taken drug leaves no object behind on the map.
        int on_map = 0;
        for (Object* object = obj_find_first_at(0); object != nullptr; object = obj_find_next_at()) {
            on_map += fid_type(object->fid) == OBJ_TYPE_ITEM ? 1 : 0;
        }
        EXPECT_EQ(on_map, 0);
        clear_critters();
    }
    proto->critter.data.baseStats[STAT_MAXIMUM_HIT_POINTS] = kMaxHp;
    proto->critter.data.bodyType = 0;
}

TEST_F(AiTurns, BelowItsPacketsMinimumHitPointsItRunsInsteadOfHealing)
{
    Object* me = critter(kCenter, 1, 1);
    // Brings the player within two hexes, so that the hurt critter has somebody close by to run
    // from.
    obj_move_to_tile(obj_dude, tile_num_in_direction(kCenter, 3, 2), 0, nullptr);
    me->data.critter.hp = 2;
    carry(me, kStimpakPid);
    turn(me);
    EXPECT_EQ(count_of(me, kStimpakPid), 1);
    EXPECT_NE(me->data.critter.combat.maneuver & CRITTER_MANEUVER_FLEEING, 0);
    // At the minimum it heals.
    me->data.critter.combat.maneuver = 0;
    me->data.critter.hp = 3;
    turn(me);
    EXPECT_EQ(count_of(me, kStimpakPid), 0);
}

TEST_F(AiTurns, AnEmptyGunIsReloadedFromTheInventoryForTwoActionPoints)
{
    struct Case {
        const char* name;
        int gun_ap;
        int ap;
        int ap_after;
        int shots;
    };
    // A reload costs two points. With 4 the critter reloads and fires once for the other 2; with 3
    // it is left with 1, too little for a shot. In the last row the single point is taken whole
    // and the count stops at 0, so no shot follows although the gun needs just one point.
    const Case cases[] = {
        {"reload, then a shot", kPistolAp, kPistolAp + 2, 0, 1},
        {"reload with the last two points", kPistolAp, 2, 0, 0},
        {"reload leaves one point, too few to shoot", kPistolAp, 3, 1, 0},
        {"a single point pays for a reload", 1, 1, 0, 0},
    };
    Proto* gun = nullptr;
    ASSERT_EQ(proto_ptr(kPistolPid, &gun), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        decisions.clear();
        gun->item.data.weapon.actionPointCost[0] = c.gun_ap;
        Object* me;
        Object* enemy;
        duel(&me, &enemy);
        Object* pistol = arm(me, 0);
        // The pack of the wrong caliber is added first, so picking simply the first ammunition
        // carried would fail the test.
        carry(me, kOtherAmmoPid);
        Object* ammo = carry(me, kAmmoPid);
        ammo->data.ammo.quantity = kRounds;
        // The id is noted now because the pack is erased once it is empty, and its pointer may not
        // be read after the turn.
        int ammo_id = ammo->id;
        me->data.critter.combat.ap = c.ap;
        EXPECT_EQ(turn(me), enemy);
        EXPECT_EQ(me->data.critter.combat.ap, c.ap_after);
        // The whole pack went into the gun, less the shots; the empty pack is gone, the other kind kept.
        EXPECT_EQ(item_w_curr_ammo(pistol), kRounds - c.shots);
        EXPECT_EQ(inven_find_id(me, ammo_id), nullptr);
        EXPECT_EQ(count_of(me, kAmmoPid), 0);
        EXPECT_EQ(count_of(me, kOtherAmmoPid), 1);
        ASSERT_GE(decisions.size(), 1u);
        EXPECT_NE(decisions[0].find(" reloads "), std::string::npos) << decisions[0];
        // The reload comes first and every shot adds one more line, so the size of the log also
        // proves the number of shots.
        EXPECT_EQ(static_cast<int>(decisions.size()), 1 + c.shots);
        clear_critters();
    }
    gun->item.data.weapon.actionPointCost[0] = kPistolAp;
}

TEST_F(AiTurns, WithoutFittingAmmunitionTheEmptyGunIsPutAway)
{
    Object* me;
    Object* enemy;
    duel(&me, &enemy);
    Object* pistol = arm(me, 0);
    carry(me, kOtherAmmoPid);
    turn(me);
    EXPECT_EQ(item_w_curr_ammo(pistol), 0);
    EXPECT_EQ(inven_right_hand(me), nullptr);
    EXPECT_EQ(count_of(me, kOtherAmmoPid), 1);
    ASSERT_FALSE(decisions.empty());
    // Only the first line is checked, since the critter may go on to do something else once its
    // hand is empty.
    EXPECT_NE(decisions[0].find(" is out of ammunition for "), std::string::npos) << decisions[0];
}

// The locations of a loaded gunman's first shot over turns with the seeds 1 to count.
std::set<int> aimed_locations(Object* me, Object* enemy, Object* pistol, int count = 20)
{
    std::set<int> seen;
    for (int seed = 1; seed <= count; seed++) {
        locations.clear();
        pistol->data.weapon.ammoQuantity = kRounds;
        me->data.critter.combat.whoHitMe = obj_handle(enemy);
        // Far more than twenty or a hundred turns of a pistol doing 2 to 6 damage are likely to
        // need, and renewed for each seed, so the target stays alive throughout.
        enemy->data.critter.hp = 1000;
        // Seeded right before the turn, which makes the result for each seed repeatable.
        roll_set_seed(seed);
        combat_ai_begin(2, std::vector<Object*>{me, enemy}.data());
        // Saved here and put back after the turn, so that each seed starts with the same points
        // and not with what the last turn left.
        int ap = me->data.critter.combat.ap;
        combat_ai(me, nullptr);
        me->data.critter.combat.ap = ap;
        anim_reset();
        if (!locations.empty()) {
            // Only the first shot counts. Later ones in the same turn may lack the spare point for
            // aiming and would add the torso for that reason alone.
            seen.insert(locations[0]);
        }
    }
    return seen;
}

TEST_F(AiTurns, AimedShotsNeedTheSpareActionPointAndTheWitsForTheDifficulty)
{
    struct Case {
        int difficulty;  // -1: the preference is absent
        int intelligence;
        int ap;
        bool aims;
    };
    // The wits needed are 7 at difficulty 0, 5 at 1 and 3 at 2, each tested at the limit and one
    // below; an absent preference acts like 1. Aiming costs one point more than the shot, so 3
    // points are enough and 2 are not.
    const Case cases[] = {
        {-1, 5, 8, true},
        {-1, 4, 8, false},
        {-1, 5, kPistolAp, false},
        {0, 7, 8, true},
        {0, 6, 8, false},
        {1, 5, 8, true},
        {1, 4, 8, false},
        {2, 3, 8, true},
        {2, 2, 8, false},
        {1, 5, kPistolAp + 1, true},
        {1, 5, kPistolAp, false},
    };
    Object* me;
    Object* enemy;
    duel(&me, &enemy);
    Object* pistol = arm(me, kRounds);
    Proto* proto = nullptr;
    ASSERT_EQ(proto_ptr(kCritterPid, &proto), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.difficulty) + " " + std::to_string(c.intelligence) + " " + std::to_string(c.ap));
        // The absent cases come first, before any value is set.
        int difficulty = 0;
        if (c.difficulty == -1) {
            // Fails if a row that sets the preference is moved ahead of these, because a value
            // once set stays in the configuration for the later rows.
            ASSERT_FALSE(config_get_value(&game_config, "preferences", "combat_difficulty", &difficulty));
        } else {
            config_set_value(&game_config, "preferences", "combat_difficulty", c.difficulty);
        }
        proto->critter.data.baseStats[STAT_INTELLIGENCE] = c.intelligence;
        me->data.critter.combat.ap = c.ap;
        std::set<int> seen = aimed_locations(me, enemy, pistol);
        ASSERT_FALSE(seen.empty());
        if (c.aims) {
            // Every draw of 0 to 8 is a place to aim at, torso included.
            EXPECT_GT(seen.size(), 3u);
            for (int location : seen) {
                EXPECT_GE(location, 0);
                EXPECT_LE(location, 8);
            }
        } else {
            // A shot that is not aimed goes to the torso, so this must be the one place seen over
            // all twenty seeds.
            EXPECT_EQ(seen, std::set<int>{HIT_LOCATION_TORSO});
        }
    }
    proto->critter.data.baseStats[STAT_INTELLIGENCE] = 5;
}

TEST_F(AiTurns, AnAimThatFallsBelowThePacketsMinimumBecomesTheTorso)
{
    Object* me;
    Object* enemy;
    duel(&me, &enemy);
    Object* pistol = arm(me, kRounds);
    combat_ai_begin(2, critters.data());
    // The minimum is exactly the chance at the head: the head stays a choice, the eyes (harder) do not.
    int head = determine_to_hit(me, enemy, HIT_LOCATION_HEAD, HIT_MODE_RIGHT_WEAPON_PRIMARY);
    int eyes = determine_to_hit(me, enemy, HIT_LOCATION_EYES, HIT_MODE_RIGHT_WEAPON_PRIMARY);
    int torso = determine_to_hit(me, enemy, HIT_LOCATION_TORSO, HIT_MODE_RIGHT_WEAPON_PRIMARY);
    // Without this order the minimum would not separate the eyes from the head, and the test would
    // prove nothing.
    ASSERT_LT(eyes, head);
    ASSERT_LT(head, torso);
    // Set to the head's own chance to pin the comparison: a chance equal to the minimum is
    // accepted, and only a lower one is turned into the torso.
    ai_cap(me)->min_to_hit = head;
    std::set<int> allowed;
    for (int location = 0; location <= 8; location++) {
        int chance = determine_to_hit(me, enemy, location, HIT_MODE_RIGHT_WEAPON_PRIMARY);
        // The torso is allowed whatever its chance, because it is where a rejected aim ends up.
        if (chance >= head || location == HIT_LOCATION_TORSO) {
            allowed.insert(location);
        }
    }
    ASSERT_TRUE(allowed.count(HIT_LOCATION_HEAD));
    // A hundred seeds instead of twenty, because the head has to turn up at least once. If nine
    // places were equally likely, twenty draws would miss it about one time in ten, a hundred
    // almost never.
    std::set<int> seen = aimed_locations(me, enemy, pistol, 100);
    EXPECT_EQ(seen.count(HIT_LOCATION_EYES), 0u);
    EXPECT_EQ(seen.count(HIT_LOCATION_HEAD), 1u);
    for (int location : seen) {
        EXPECT_EQ(allowed.count(location), 1u) << location;
    }
}

TEST_F(AiTurns, TheSameSeedFightsTheSameFight)
{
    // Plays one whole fight from a fresh setup and returns its log. Both calls with the same seed
    // must start from the same state, which is why the fighters are made anew and cleared away
    // inside.
    auto fight = [this](int seed) {
        decisions.clear();
        Object* a;
        Object* b;
        duel(&a, &b);
        // Three rounds run out quickly at 2 or 3 points a shot out of 8, so this side has to
        // reload from the pack it carries.
        arm(a, 3);
        carry(a, kAmmoPid)->data.ammo.quantity = kRounds;
        carry(a, kStimpakPid);
        arm(b, kRounds);
        carry(b, kStimpakPid);
        // Set after the fighters are ready, so that no dice used in making them can shift the
        // fight.
        roll_set_seed(seed);
        for (int round = 0; round < 6; round++) {
            for (Object* critter : {a, b}) {
                if (critter_is_dead(critter)) {
                    continue;
                }
                // A turn does not refill the points, so each one is given its 8 here.
                critter->data.critter.combat.ap = 8;
                decisions.push_back("turn " + std::to_string(critter->id));
                turn(critter);
                // Logging the state after each turn lets the comparison catch a difference that no
                // attack or message shows.
                decisions.push_back("maneuver " + std::to_string(critter->data.critter.combat.maneuver) + " ap "
                    + std::to_string(critter->data.critter.combat.ap) + " hp "
                    + std::to_string(critter->data.critter.hp));
            }
        }
        std::vector<std::string> log = decisions;
        clear_critters();
        return log;
    };
    std::vector<std::string> first = fight(7);
    int attacks = 0;
    for (const std::string& line : first) {
        attacks += line.rfind("attack ", 0) == 0 ? 1 : 0;
    }
    // Guards against an empty success: two logs with hardly a shot in them would match as well.
    EXPECT_GT(attacks, 4);
    // The fight has its reload and its healing.
    auto has = [&first](const char* text) {
        return std::any_of(first.begin(), first.end(), [text](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(has(" reloads "));
    EXPECT_TRUE(has(" heals with "));
    EXPECT_EQ(fight(7), first);
    // The log follows the dice: another seed fights another fight.
    EXPECT_NE(fight(8), first);
}

TEST_F(AiTurns, AThrowingWeaponIsThrownWhenAnotherWeaponIsLeftToFightWith)
{
    struct Case {
        const char* name;
        int body;
        int pistol_rounds;  // -1: no pistol
        bool ammo;
        int mode;
    };
    // A carried pistol counts as something to fight with if it is loaded or if rounds for it are
    // in the inventory. Body 2 follows the same rule as a biped, while body 1 thrusts even though
    // a loaded pistol is there.
    const Case cases[] = {
        {"nothing else: thrust", 0, -1, false, HIT_MODE_RIGHT_WEAPON_PRIMARY},
        {"a loaded pistol: throw", 0, kRounds, false, HIT_MODE_RIGHT_WEAPON_SECONDARY},
        {"an empty pistol and no rounds: thrust", 0, 0, false, HIT_MODE_RIGHT_WEAPON_PRIMARY},
        {"an empty pistol and rounds for it: throw", 0, 0, true, HIT_MODE_RIGHT_WEAPON_SECONDARY},
        {"a robot with a loaded pistol: throw", 2, kRounds, false, HIT_MODE_RIGHT_WEAPON_SECONDARY},
        {"not a biped: its wits decide", 1, kRounds, false, HIT_MODE_RIGHT_WEAPON_PRIMARY},
    };
    Proto* proto = nullptr;
    ASSERT_EQ(proto_ptr(kCritterPid, &proto), 0);
    // Sharp enough never to fail the check of wits.
    proto->critter.data.baseStats[STAT_INTELLIGENCE] = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        decisions.clear();
        proto->critter.data.bodyType = c.body;
        Object* me = critter(kCenter, 1, 1);
        Object* enemy = critter(tile_num_in_direction(kCenter, 1, 1), 2, 2);
        me->rotation = 1;
        me->data.critter.combat.whoHitMe = obj_handle(enemy);
        // Exactly the price of one thrust or one throw, so the turn holds a single attack and the
        // log a single line.
        me->data.critter.combat.ap = 3;
        ai_cap(me)->secondary_freq = 1;
        Object* spear = carry(me, kSpearPid);
        spear->flags |= OBJECT_IN_RIGHT_HAND;
        if (c.pistol_rounds != -1) {
            // Uses carry and not arm, because the right hand already holds the spear and the
            // pistol must only be in reserve.
            carry(me, kPistolPid)->data.weapon.ammoQuantity = c.pistol_rounds;
        }
        if (c.ammo) {
            carry(me, kAmmoPid)->data.ammo.quantity = kRounds;
        }
        turn(me);
        ASSERT_EQ(decisions.size(), 1u);
        // Compares just the start of the line, as the location and the damage after it depend on
        // dice that are not seeded here. The space after the mode keeps a mode of 1 from matching
        // 10 or more.
        EXPECT_EQ(decisions[0].rfind("attack 1>2 mode " + std::to_string(c.mode) + " ", 0), 0u) << decisions[0];
        clear_critters();
    }
    proto->critter.data.bodyType = 0;
    proto->critter.data.baseStats[STAT_INTELLIGENCE] = 5;
}

} // namespace
