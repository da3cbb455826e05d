// The combat AI's judgements on small hand-built maps: how far a critter perceives, whom it takes as its
// enemy, which weapon it would take up, and whether it joins, stops, retaliates or notices.
#include "game/rules/combat_ai.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/rules/combat.h"
#include "game/rules/item.h"
#include "game/rules/stat.h"
#include "game/shell/gconfig.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "plib/vxw/memory.h"
#include "support/ai_writer.h"
#include "support/anim_record.h"
#include "support/art_writer.h"
#include "support/object_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int kCenter = 20100;
constexpr int kCritterPid = 0x1000002;
constexpr int kPerception = 5;
// Weapons by attack type: a knife (swing), a spear (thrown), a pistol and a rifle (single shots), bullets.
constexpr int kKnifePid = 0x0000011;
constexpr int kSpearPid = 0x0000012;
constexpr int kPistolPid = 0x0000013;
constexpr int kRiflePid = 0x0000014;
constexpr int kAmmoPid = 0x0000015;

std::string critter_file(int anim, int weapon)
{
    char first;
    char second;
    art_get_code(anim, weapon, &first, &second);
    return std::string("art/critters/hmjmps") + first + second + ".frm";
}

class AiDecisions : public testing::Test {
protected:
    void SetUp() override
    {
        combat_state = 0;
        AiPacketSpec packet;
        packet.name = "Fighter";
        packet.min_to_hit = 0;
        AiPacketSpec picky = packet;
        picky.name = "Picky";
        picky.packet_num = 1;
        picky.min_to_hit = 500;
        ASSERT_TRUE(world.master.patch("data/ai.txt", ai_packets_text({packet, picky})));
        ASSERT_TRUE(world.master.patch("text/english/game/combatai.msg", ai_taunts_text(packet)));
        // Weapon code 1 holds the swing (42), 2 the throw (18), 3 the single shot (45).
        const int attacks[][2] = {{1, 42}, {2, 18}, {3, 45}};
        for (const auto& [code, anim] : attacks) {
            ASSERT_TRUE(world.critters.patch(critter_file(anim, code), frm_bytes(frm_six_directions(1, 20, 40))));
        }
        ASSERT_TRUE(world.critters.patch(critter_file(1, 0), frm_bytes(frm_walking(4, 20, 40))));
        ASSERT_TRUE(world.open());
        config_set_string(&game_config, "system", "language", "english");
        ASSERT_EQ(combat_ai_init(), 0);
        anim_init();

        Proto* proto = make_proto(kCritterPid);
        proto->critter.fid = art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0);
        proto->critter.data.baseStats[STAT_PERCEPTION] = kPerception;
        proto->critter.data.baseStats[STAT_MAXIMUM_ACTION_POINTS] = 8;
        proto->critter.data.baseStats[STAT_MELEE_DAMAGE] = 2;
        weapon_proto(kKnifePid, 1, 3, 1, 10);
        weapon_proto(kSpearPid, 2, 5, 1, 5);
        weapon_proto(kPistolPid, 3, 6, 1, 30);
        weapon_proto(kRiflePid, 3, 6, 1, 40);
        Proto* ammo = make_proto(kAmmoPid);
        ammo->item.data.type = ITEM_TYPE_AMMO;
        ammo->item.data.ammo.caliber = 1;
        ammo->item.data.ammo.quantity = 10;
        for (int pid : {kPistolPid, kRiflePid}) {
            Proto* gun;
            ASSERT_EQ(proto_ptr(pid, &gun), 0);
            gun->item.data.weapon.caliber = 1;
            gun->item.data.weapon.ammoCapacity = 10;
            gun->item.data.weapon.ammoTypePid = kAmmoPid;
        }
    }

    void TearDown() override
    {
        combat_ai_over();
        combat_ai_exit();
        anim_reset();
        proto_remove_all();
        world.close();
        combat_state = 0;
    }

    Proto* make_proto(int pid)
    {
        Proto* proto = nullptr;
        EXPECT_EQ(proto_find_free_subnode(pid_type(pid), &proto), 0);
        std::memset(proto, 0, static_cast<size_t>(proto_size(pid_type(pid))));
        proto->header.pid = pid;
        proto->header.messageId = -1;
        return proto;
    }

    // A weapon whose primary attack is of the attack type, drawn with the weapon code.
    void weapon_proto(int pid, int code, int attackType, int ap, int cost)
    {
        Proto* proto = make_proto(pid);
        proto->item.fid = art_id(OBJ_TYPE_ITEM, WORLD_ITEM_ROCK, 0, 0, 0);
        proto->item.data.type = ITEM_TYPE_WEAPON;
        proto->item.data.weapon.animationCode = code;
        proto->item.data.weapon.actionPointCost[0] = ap;
        proto->item.data.weapon.ammoTypePid = -1;
        proto->item.data.cost = cost;
        proto->item.extendedFlags = attackType;
    }

    Object* critter(int tile, int team = 1, int rotation = 0)
    {
        Object* object = nullptr;
        EXPECT_EQ(0, obj_new(&object, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0), kCritterPid));
        EXPECT_EQ(0, obj_move_to_tile(object, tile, 0, nullptr));
        object->rotation = rotation;
        object->data.critter.combat.team = team;
        object->data.critter.combat.whoHitMeCid = -1;
        object->data.critter.hp = 10;
        critters.push_back(object);
        return object;
    }

    Object* carry(Object* owner, int pid)
    {
        Object* item = nullptr;
        EXPECT_EQ(obj_pid_new(&item, pid), 0);
        obj_disconnect(item, nullptr);
        EXPECT_EQ(item_add_force(owner, item, 1), 0);
        return item;
    }

    Object* lying(int pid, int tile)
    {
        Object* item = nullptr;
        EXPECT_EQ(obj_pid_new(&item, pid), 0);
        EXPECT_EQ(obj_move_to_tile(item, tile, 0, nullptr), 0);
        return item;
    }

    std::vector<std::string> all_sequence_words_of(Object* object)
    {
        return sequence_words(object);
    }

    void begin()
    {
        combat_ai_begin(static_cast<int>(critters.size()), critters.data());
    }

    ObjectWorld world;
    std::vector<Object*> critters;
};

TEST_F(AiDecisions, PerceptionRangeBySightTranslucencyAndCombat)
{
    struct Case {
        const char* name;
        int direction;  // of the target from the looker (the looker faces direction 0)
        bool glass;
        bool combat;
        int range;
    };
    const Case cases[] = {
        {"seen", 0, false, false, 5 * kPerception},
        {"seen at the side", 1, false, false, 5 * kPerception},
        {"seen through glass", 5, true, false, 5 * kPerception / 2},
        {"unseen, out of combat", 3, false, false, kPerception},
        {"unseen, in combat", 2, false, true, 2 * kPerception},
    };
    Object* looker = critter(kCenter, 1, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combat_state = c.combat ? COMBAT_STATE_RUNNING : 0;
        Object* target = critter(tile_num_in_direction(kCenter, c.direction, c.range));
        if (c.glass) {
            target->flags |= OBJECT_TRANS_GLASS;
        }
        EXPECT_TRUE(is_within_perception(looker, target));
        obj_move_to_tile(target, tile_num_in_direction(kCenter, c.direction, c.range + 1), 0, nullptr);
        EXPECT_FALSE(is_within_perception(looker, target));
        obj_erase_object(target, nullptr);
        critters.pop_back();
    }
}

TEST_F(AiDecisions, TheEnemyIsTheLivingAttackerElseTheNearestPerceivedThreat)
{
    Object* me = critter(kCenter, 1, 0);
    Object* friendly = critter(tile_num_in_direction(kCenter, 0, 2), 1);
    Object* near = critter(tile_num_in_direction(kCenter, 0, 4), 2);
    Object* far = critter(tile_num_in_direction(kCenter, 0, 8), 2);
    Object* hidden = critter(tile_num_in_direction(kCenter, 3, 20), 2);
    begin();
    EXPECT_EQ(ai_danger_source(me), nullptr);

    // Whoever attacked a teammate.
    friendly->data.critter.combat.whoHitMe = obj_handle(far);
    EXPECT_EQ(ai_danger_source(me), far);
    // Whoever it attacked itself, when nearer.
    near->data.critter.combat.whoHitMe = obj_handle(me);
    EXPECT_EQ(ai_danger_source(me), near);
    // A living attacker is the enemy at once, perceived or not.
    me->data.critter.combat.whoHitMe = obj_handle(hidden);
    EXPECT_FALSE(is_within_perception(me, hidden));
    EXPECT_EQ(ai_danger_source(me), hidden);
    // A dead attacker points at the nearest living critter of its team.
    hidden->data.critter.combat.results = 0x80;
    near->data.critter.combat.whoHitMe = OBJ_HANDLE_NONE;
    friendly->data.critter.combat.whoHitMe = OBJ_HANDLE_NONE;
    EXPECT_EQ(ai_danger_source(me), near);
    // Threats out of perception are left alone.
    obj_move_to_tile(near, tile_num_in_direction(kCenter, 3, 12), 0, nullptr);
    obj_move_to_tile(far, tile_num_in_direction(kCenter, 3, 14), 0, nullptr);
    EXPECT_EQ(ai_danger_source(me), nullptr);
}

TEST_F(AiDecisions, JoiningStoppingRetaliatingAndNoticing)
{
    Object* me = critter(kCenter, 1, 0);
    Object* foe = critter(tile_num_in_direction(kCenter, 0, 3), 2);
    Object* onlooker = critter(tile_num_in_direction(kCenter, 1, 4), 3, 4);
    Object* blind = critter(tile_num_in_direction(kCenter, 1, 30), 3, 4);
    begin();
    CombatData& combat = me->data.critter.combat;

    EXPECT_FALSE(combatai_want_to_join(me));
    combat.damageLastTurn = 3;
    EXPECT_TRUE(combatai_want_to_join(me));
    me->flags |= OBJECT_HIDDEN;
    EXPECT_FALSE(combatai_want_to_join(me));
    me->flags &= ~OBJECT_HIDDEN;
    combat.damageLastTurn = 0;
    combat.maneuver = CRITTER_MANEUVER_ENGAGING;
    EXPECT_TRUE(combatai_want_to_join(me));
    combat.maneuver = CRITTER_MANEUVER_DISENGAGING;
    EXPECT_FALSE(combatai_want_to_join(me));
    EXPECT_TRUE(combatai_want_to_stop(me));
    combat.maneuver = 0;
    foe->data.critter.combat.whoHitMe = obj_handle(me);
    EXPECT_TRUE(combatai_want_to_join(me));

    // With a perceived enemy it stops only on a full turn of action points.
    combat.ap = 7;
    EXPECT_FALSE(combatai_want_to_stop(me));
    combat.ap = stat_level(me, STAT_MAXIMUM_ACTION_POINTS);
    EXPECT_TRUE(combatai_want_to_stop(me));
    combat.ap = 7;
    combat.results = 0x1;
    EXPECT_TRUE(combatai_want_to_stop(me));
    combat.results = 0;

    // The more dangerous attacker becomes the one to retaliate against.
    combat.whoHitMe = OBJ_HANDLE_NONE;
    combatai_check_retaliation(me, foe);
    EXPECT_EQ(obj_from_handle(combat.whoHitMe), foe);
    Object* knife = carry(onlooker, kKnifePid);
    knife->flags |= OBJECT_IN_RIGHT_HAND;
    Proto* knifeProto;
    ASSERT_EQ(proto_ptr(kKnifePid, &knifeProto), 0);
    knifeProto->item.data.weapon.maxDamage = 9;
    combatai_check_retaliation(me, onlooker);
    EXPECT_EQ(obj_from_handle(combat.whoHitMe), onlooker);
    combatai_check_retaliation(me, foe);
    EXPECT_EQ(obj_from_handle(combat.whoHitMe), onlooker);
    blind->data.critter.combat.results = 0x80;
    combatai_check_retaliation(me, blind);
    EXPECT_EQ(obj_from_handle(combat.whoHitMe), onlooker);

    // Those who perceive the victim notice; the one too far away does not.
    combatai_notify_onlookers(me);
    EXPECT_NE(onlooker->data.critter.combat.maneuver & CRITTER_MANEUVER_ENGAGING, 0);
    EXPECT_EQ(blind->data.critter.combat.maneuver & CRITTER_MANEUVER_ENGAGING, 0);

    // A critter leaving the combat leaves the AI's list too.
    combatai_delete_critter(onlooker);
    onlooker->data.critter.combat.maneuver = 0;
    combatai_notify_onlookers(me);
    EXPECT_EQ(onlooker->data.critter.combat.maneuver, 0);
}

TEST_F(AiDecisions, AHurtCritterRunsFromThePlayerOrOnlyDisengagesWhenFarEnough)
{
    struct Case {
        const char* name;
        int distance;  // of the player, in direction 3
        int maneuver;
        bool moves;
    };
    const Case cases[] = {
        {"near: flees with its action points", 3, CRITTER_MANEUVER_FLEEING, true},
        {"at the packet's maximum distance: disengages in place", 8, CRITTER_MANEUVER_DISENGAGING, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        anim_reset();
        Object* me = critter(kCenter, 1, 0);
        me->data.critter.hp = 2;
        me->data.critter.combat.ap = 4;
        obj_move_to_tile(obj_dude, tile_num_in_direction(kCenter, 3, c.distance), 0, nullptr);
        begin();
        EXPECT_EQ(combat_ai(me, nullptr), nullptr);
        EXPECT_EQ(me->data.critter.combat.maneuver, c.maneuver);
        // A fleeing critter runs straight away from the player: a move of its 4 points.
        bool moved = false;
        for (const std::string& word : all_sequence_words_of(me)) {
            moved = moved || word == "run4" || word == "walk4";
        }
        EXPECT_EQ(moved, c.moves);
        obj_erase_object(me, nullptr);
        critters.clear();
    }
}

TEST_F(AiDecisions, TheBestWeaponGunsFirstThenThrownThenTheDearest)
{
    Object* me = critter(kCenter, 1, 0);
    me->data.critter.combat.ap = 8;
    EXPECT_EQ(ai_search_inven(me, true), nullptr);
    Object* knife = carry(me, kKnifePid);
    EXPECT_EQ(ai_search_inven(me, true), knife);
    Object* spear = carry(me, kSpearPid);
    EXPECT_EQ(ai_search_inven(me, true), spear);
    // An empty gun without fitting ammunition is passed over; with a pack it wins.
    Object* pistol = carry(me, kPistolPid);
    pistol->data.weapon.ammoQuantity = 0;
    EXPECT_EQ(ai_search_inven(me, true), spear);
    carry(me, kAmmoPid);
    EXPECT_EQ(ai_search_inven(me, true), pistol);
    // Of two guns the dearer; the one in the right hand is not a choice.
    Object* rifle = carry(me, kRiflePid);
    rifle->data.weapon.ammoQuantity = 0;
    EXPECT_EQ(ai_search_inven(me, true), rifle);
    rifle->flags |= OBJECT_IN_RIGHT_HAND;
    EXPECT_EQ(ai_search_inven(me, true), pistol);
    // Without the action points for it, with the test.
    me->data.critter.combat.ap = 0;
    EXPECT_EQ(ai_search_inven(me, true), nullptr);
    EXPECT_EQ(ai_search_inven(me, false), pistol);
    // A critter whose skill is below its packet's minimum can use none of them.
    me->data.critter.combat.aiPacket = 1;
    EXPECT_FALSE(ai_can_use_weapon(me, pistol, HIT_MODE_RIGHT_WEAPON_PRIMARY));
    EXPECT_EQ(ai_search_inven(me, false), nullptr);
    me->data.critter.combat.aiPacket = 0;
    // Both arms crippled: nothing at all.
    me->data.critter.combat.results = 0x30;
    EXPECT_FALSE(ai_can_use_weapon(me, knife, HIT_MODE_RIGHT_WEAPON_PRIMARY));
}

TEST_F(AiDecisions, TheNearestUsableItemWithinPerceptionAndFive)
{
    Object* me = critter(kCenter, 1, 0);
    int reach = kPerception + 5;
    Object* farKnife = lying(kKnifePid, tile_num_in_direction(kCenter, 2, reach + 1));
    EXPECT_EQ(ai_search_environ(me, ITEM_TYPE_WEAPON), nullptr);
    Object* knife = lying(kKnifePid, tile_num_in_direction(kCenter, 2, reach));
    EXPECT_EQ(ai_search_environ(me, ITEM_TYPE_WEAPON), knife);
    Object* spear = lying(kSpearPid, tile_num_in_direction(kCenter, 4, 3));
    EXPECT_EQ(ai_search_environ(me, ITEM_TYPE_WEAPON), spear);
    // Ammunition must fit the gun in the right hand.
    lying(kAmmoPid, tile_num_in_direction(kCenter, 1, 2));
    EXPECT_EQ(ai_search_environ(me, ITEM_TYPE_AMMO), nullptr);
    Object* pistol = carry(me, kPistolPid);
    pistol->flags |= OBJECT_IN_RIGHT_HAND;
    EXPECT_NE(ai_search_environ(me, ITEM_TYPE_AMMO), nullptr);
    (void)farKnife;
}

// Among items at the same distance the search takes the first in the grid's order, however many there are.
TEST_F(AiDecisions, EquallyNearItemsKeepTheGridsOrder)
{
    Object* me = critter(kCenter, 1, 0);
    std::vector<int> ring;
    for (int tile = kCenter - 800; tile <= kCenter + 800; tile++) {
        if (tile_dist(kCenter, tile) == 3) {
            ring.push_back(tile);
        }
    }
    ASSERT_EQ(ring.size(), 18u);
    // Ammunition all round, the two knives on the ring's last tiles in the grid's order.
    for (size_t i = 0; i + 2 < ring.size(); i++) {
        lying(kAmmoPid, ring[i]);
    }
    Object* first = lying(kKnifePid, ring[16]);
    lying(kKnifePid, ring[17]);
    EXPECT_EQ(ai_search_environ(me, ITEM_TYPE_WEAPON), first);
}

} // namespace

TEST_F(AiDecisions, ACritterDestroyedWhileListedIsSkippedEvenWhenANewOneTakesItsMemory)
{
    Object* me = critter(kCenter, 1, 0);
    Object* onlooker = critter(tile_num_in_direction(kCenter, 1, 3), 3, 4);
    Object* threat = critter(tile_num_in_direction(kCenter, 0, 2), 2);
    begin();
    threat->data.critter.combat.whoHitMe = obj_handle(me);
    ASSERT_EQ(ai_danger_source(me), threat);

    // Destroyed while listed: the AI's walks pass over it.
    int tile = threat->tile;
    critters.pop_back();
    ASSERT_EQ(obj_erase_object(threat, nullptr), 0);
    EXPECT_EQ(ai_danger_source(me), nullptr);
    combatai_notify_onlookers(me);
    EXPECT_NE(onlooker->data.critter.combat.maneuver & CRITTER_MANEUVER_ENGAGING, 0);

    // A newcomer in the same memory, in the same place and with the same grudge, was never listed.
    Object* newcomer = nullptr;
    ASSERT_EQ(obj_new(&newcomer, art_id(OBJ_TYPE_CRITTER, WORLD_CRITTER_MALE, 0, 0, 0), kCritterPid), 0);
    EXPECT_EQ(newcomer, threat) << "the newcomer took other memory: the test shows less than it should";
    ASSERT_EQ(obj_move_to_tile(newcomer, tile, 0, nullptr), 0);
    newcomer->data.critter.combat.team = 2;
    newcomer->data.critter.combat.whoHitMe = obj_handle(me);
    newcomer->data.critter.hp = 10;
    EXPECT_EQ(ai_danger_source(me), nullptr);
    combatai_notify_onlookers(me);
    EXPECT_EQ(newcomer->data.critter.combat.maneuver, 0);
    // Taking the newcomer out of a list it is not in leaves the others listed.
    combatai_delete_critter(newcomer);
    onlooker->data.critter.combat.maneuver = 0;
    combatai_notify_onlookers(me);
    EXPECT_NE(onlooker->data.critter.combat.maneuver & CRITTER_MANEUVER_ENGAGING, 0);
    obj_erase_object(newcomer, nullptr);
}
