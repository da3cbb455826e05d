// What objects do when critters look at, examine, use, pick up and drop them: the texts by message number,
// books, flares, explosives with their timers and traps rolls, healing kits, drugs, scripts that take over,
// placement near a blocked tile, and the scripts bound to new objects.
#include "game/rules/object_behaviour.h"
#include "game/base/game_shared.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/base/message.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/protinst.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/screens/inventry.h"
#include "game/shell/game.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "game/world/tile.h"
#include "plib/vxw/memory.h"
#include "support/debug_capture.h"
#include "support/message_writer.h"
#include "support/rules_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int WEAPON_PID = 0x10;
constexpr int AMMO_PID = 0x11;
constexpr int DRUG_PID = 0x12;
constexpr int ROCK_PID = 0x13;
constexpr int STATUE_PID = 0x2000005;

// Every message a behaviour prints names its number, with the values it was given.
std::string proto_messages()
{
    std::vector<MessageEntry> entries = {{"10", "", "<none>"}};
    auto add = [&](int number, const std::string& values) {
        entries.push_back({std::to_string(number), "", "[" + std::to_string(number) + values + "]"});
    };
    for (int n : {480, 490, 491, 492, 485, 486, 487})
        add(n, ":%s");
    for (int n : {493, 500, 501, 502, 503, 504, 522, 523, 530, 531, 532, 533, 544, 545, 550, 582, 583, 584, 585,
             586, 587, 588, 589, 590, 700, 800, 801, 802, 803, 804, 805, 806, 900, 901, 902, 905})
        add(n, "");
    add(518, ":%s");
    add(520, ":%s");
    add(519, ":%s:%s");
    add(521, ":%s:%s");
    add(526, ":%d/%d:%s");
    for (int n : {535, 536, 537})
        add(n, ":%d/%d");
    add(546, ":%s");
    add(547, ":%s:%d/%d:%s");
    add(581, ":%s:%s");
    return message_text(entries);
}

std::vector<std::string> printed;
void collect(const char* text)
{
    printed.push_back(text);
}

class ObjectBehaviour : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.db.patch("text/english/game/proto.msg", proto_messages()));
        ASSERT_TRUE(world.db.patch("text/english/game/misc.msg", message_text({{"2001", "", "[jammed]"}})));
        ASSERT_TRUE(world.open());
        ASSERT_TRUE(message_init(&proto_main_msg_file));
        ASSERT_TRUE(message_load(&proto_main_msg_file, "game\\proto.msg"));
        ASSERT_TRUE(message_init(&misc_message_file));
        ASSERT_TRUE(message_load(&misc_message_file, "game\\misc.msg"));
        MessageListItem none;
        none.num = 10;
        ASSERT_TRUE(message_search(&proto_main_msg_file, &none));
        proto_none_str = none.text;
        tile_geometry_init(100, 100, 200, 200);
        queue_init();
        combat_state = 0;
        printed.clear();

        for (int pid : {PID_MONEY, PID_FIRST_AID_KIT, PID_DOCTOR_KIT, PID_FLARE, PID_FLARE_LIT, PID_EXPLOSIVE_A,
                 PID_EXPLOSIVE_B, PID_ARMED_EXPLOSIVE_A, PID_ARMED_EXPLOSIVE_B, 73, 76, 80, 86, 102, ROCK_PID})
            item_proto(pid, ITEM_TYPE_MISC);
        Proto* weapon = item_proto(WEAPON_PID, ITEM_TYPE_WEAPON);
        weapon->item.data.weapon.ammoCapacity = 12;
        Proto* ammo = item_proto(AMMO_PID, ITEM_TYPE_AMMO);
        ammo->item.data.ammo.caliber = 3;
        item_proto(DRUG_PID, ITEM_TYPE_DRUG);
        Proto* statue;
        ASSERT_EQ(proto_find_free_subnode(OBJ_TYPE_SCENERY, &statue), 0);
        std::memset(statue, 0, sizeof(SceneryProto));
        statue->header = {STATUE_PID, -1, art_id(OBJ_TYPE_SCENERY, 0, 0, 0, 0)};
        statue->scenery.sid = -1;
        statue->scenery.data.type = 5;
    }

    void TearDown() override
    {
        combat_state = 0;
        queue_clear();
        // What a test laid on the grid would block or answer for the same tiles in the tests after it.
        std::vector<Object*> laid;
        for (int tile = 0; tile < OBJ_GRID_TILES; tile++) {
            for (ObjectListNode* node = obj_list_at(tile); node != nullptr; node = node->next) {
                laid.push_back(node->object);
            }
        }
        for (Object* object : laid) {
            obj_erase_object(object, nullptr);
        }
        for (Object* critter : {&world.player, &world.guard, &world.trader}) {
            obj_inven_free(&critter->inventory);
            critter->inventory = Inventory{};
        }
        for (int sid : sids)
            scr_remove(sid);
        message_exit(&misc_message_file);
        message_exit(&proto_main_msg_file);
        proto_none_str = nullptr;
        world.close();
    }

    Proto* item_proto(int pid, int type)
    {
        Proto* proto = nullptr;
        EXPECT_EQ(proto_find_free_subnode(OBJ_TYPE_ITEM, &proto), 0);
        std::memset(proto, 0, sizeof(ItemProto));
        proto->header = {pid, -1, art_id(OBJ_TYPE_ITEM, 1, 0, 0, 0)};
        proto->item.sid = -1;
        proto->item.data.type = type;
        return proto;
    }

    // A new item in the critter's inventory (quantity 1).
    Object* give(Object* critter, int pid)
    {
        Object* item = nullptr;
        EXPECT_EQ(obj_pid_new(&item, pid), 0);
        obj_disconnect(item, nullptr);
        EXPECT_EQ(item_add_mult(critter, item, 1), 0);
        return item;
    }

    // A new item lying on the tile.
    Object* lay(int pid, int tile)
    {
        Object* item = nullptr;
        EXPECT_EQ(obj_pid_new(&item, pid), 0);
        EXPECT_EQ(obj_move_to_tile(item, tile, 0, nullptr), 0);
        return item;
    }

    // Gives the object a script record whose override flag and return value are as given; with the script
    // engine stopped its procedures run nothing, so the record speaks as the script left it.
    Script* script_for(Object* object, int overrides, int value = 0)
    {
        int sid;
        EXPECT_EQ(scr_new(&sid, SCRIPT_TYPE_ITEM), 0);
        sids.push_back(sid);
        Script* script;
        EXPECT_EQ(scr_ptr(sid, &script), 0);
        script->script_overrides = overrides;
        script->return_value = value;
        object->sid = sid;
        return script;
    }

    void set_max_hp(Object* critter, int value)
    {
        int bonus = stat_get_bonus(critter, STAT_MAXIMUM_HIT_POINTS);
        stat_set_bonus(critter, STAT_MAXIMUM_HIT_POINTS, bonus + value - stat_level(critter, STAT_MAXIMUM_HIT_POINTS));
    }

    // A seed after which the player's next traps roll has the outcome.
    int seed_for_traps(int outcome)
    {
        for (int seed = 1; seed < 5000; seed++) {
            roll_set_seed(seed);
            if (skill_result(obj_dude, SKILL_TRAPS, 0, nullptr) == outcome)
                return seed;
        }
        ADD_FAILURE() << "no seed for " << outcome;
        return 1;
    }

    std::string shown(const DebugCapture& log) const { return log.text(); }

    RulesWorld world;
    std::vector<int> sids;
};

TEST_F(ObjectBehaviour, LookingNamesTheObjectUnlessSomethingStopsIt)
{
    world.guard.fid = art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0);
    EXPECT_EQ(obj_look_at_func(&world.player, &world.guard, collect), -1);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].substr(0, 5), "[490:");

    // The dead are described by one of two texts.
    world.guard.data.critter.hp = 0;
    printed.clear();
    obj_look_at_func(&world.player, &world.guard, collect);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].rfind("[491:", 0) == 0 || printed[0].rfind("[492:", 0) == 0) << printed[0];

    // A dead looker, tile art, and a script that takes over see nothing printed.
    Object* rock = lay(ROCK_PID, 20300);
    printed.clear();
    obj_look_at_func(&world.guard, rock, collect);
    rock->fid = art_id(OBJ_TYPE_TILE, 0, 0, 0, 0);
    obj_look_at_func(&world.player, rock, collect);
    rock->fid = art_id(OBJ_TYPE_ITEM, 1, 0, 0, 0);
    script_for(rock, 1);
    obj_look_at_func(&world.player, rock, collect);
    EXPECT_TRUE(printed.empty());
    script_for(rock, 0);
    obj_look_at_func(&world.player, rock, collect);
    EXPECT_EQ(printed, std::vector<std::string>{"[490:<none>]"});
}

TEST_F(ObjectBehaviour, HealthTextsByThirdsOfTheMaximum)
{
    set_max_hp(&world.guard, 3);
    ASSERT_EQ(stat_level(&world.guard, STAT_MAXIMUM_HIT_POINTS), 3);
    struct Case {
        int hp;
        int results;
        const char* text;
    } cases[] = {
        {3, 0, "[521:[522]:[504]]"},
        {2, 0, "[521:[522]:[503]]"},
        {1, 0, "[521:[522]:[502]]"},
        {0, 0, "[521:[522]:[500]]"},
        {2, 0x4, "[519:[522]:[503]][531]"},  // crippled: remark within the maximum
        {5, 0x40, ""},                      // above 4/3 of the maximum: logged, nothing printed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        world.guard.data.critter.hp = c.hp;
        world.guard.data.critter.combat.results = c.results;
        printed.clear();
        EXPECT_EQ(obj_examine_func(&world.player, &world.guard, collect), c.text[0] == '\0' ? -1 : 0);
        // The description comes first; the dead have none printed.
        std::vector<std::string> expected;
        if (c.hp > 0)
            expected.push_back("[493]");
        if (c.text[0] != '\0')
            expected.push_back(c.text);
        EXPECT_EQ(printed, expected);
    }

    // The player on himself: 520 or 518, the remark 533, or 532 above the maximum.
    world.player.data.critter.hp = stat_level(&world.player, STAT_MAXIMUM_HIT_POINTS) + 1;
    world.player.data.critter.combat.results = 0x10;
    printed.clear();
    obj_examine_func(&world.player, &world.player, collect);
    EXPECT_EQ(printed.back(), "[518:[504]][532]");
    world.player.data.critter.hp = 1;
    printed.clear();
    obj_examine_func(&world.player, &world.player, collect);
    EXPECT_EQ(printed.back().substr(0, 5), "[518:");
    EXPECT_EQ(printed.back().substr(printed.back().size() - 5), "[533]");

    // Other examiners learn only the description.
    printed.clear();
    EXPECT_EQ(obj_examine_func(&world.trader, &world.guard, collect), 0);
    EXPECT_EQ(printed, std::vector<std::string>{"[493]"});
    // A dead examiner and tile art are refused.
    world.trader.data.critter.hp = 0;
    EXPECT_EQ(obj_examine_func(&world.trader, &world.guard, collect), -1);
}

TEST_F(ObjectBehaviour, DetailedExaminationWithTheFirstPerk)
{
    stat_pc_set(PC_STAT_LEVEL, 30);
    ASSERT_EQ(perk_add(0), 0);
    ASSERT_NE(perk_level(0), 0);
    set_max_hp(&world.guard, 30);
    world.guard.data.critter.hp = 20;

    printed.clear();
    obj_examine_func(&world.player, &world.guard, collect);
    EXPECT_EQ(printed.back(), "[535:20/30][545]");

    // A loaded weapon in the right hand: rounds, magazine and the ammunition's name.
    Object* gun = give(&world.guard, WEAPON_PID);
    gun->flags |= OBJECT_IN_RIGHT_HAND;
    gun->data.weapon.ammoTypePid = AMMO_PID;
    gun->data.weapon.ammoQuantity = 7;
    world.guard.data.critter.combat.results = 0x20;
    printed.clear();
    obj_examine_func(&world.player, &world.guard, collect);
    EXPECT_EQ(printed.back(), "[535:20/30][547:<none>:7/12:<none>][531]");
    // Without ammunition the weapon is only named.
    gun->data.weapon.ammoTypePid = -1;
    printed.clear();
    obj_examine_func(&world.player, &world.guard, collect);
    EXPECT_EQ(printed.back(), "[535:20/30][546:<none>][531]");

    // The player sees his weapon's load when he examines it.
    gun->data.weapon.ammoTypePid = AMMO_PID;
    printed.clear();
    EXPECT_EQ(obj_examine_func(&world.player, gun, collect), 0);
    EXPECT_EQ(printed, (std::vector<std::string>{"[493]", "[526:7/12:<none>]"}));
}

TEST_F(ObjectBehaviour, MissingExaminationTextsRefuseWithoutEndingTheGame)
{
    set_max_hp(&world.guard, 30);
    world.guard.data.critter.hp = 20;
    message_exit(&proto_main_msg_file);
    proto_none_str = nullptr;
    ASSERT_TRUE(message_init(&proto_main_msg_file));
    DebugCapture log;
    printed.clear();
    EXPECT_EQ(obj_examine_func(&world.player, &world.guard, collect), -1);
    EXPECT_NE(log.text().find("Error: Can't find msg num!"), std::string::npos);
    EXPECT_TRUE(printed.empty());
}

TEST_F(ObjectBehaviour, BooksTeachByTensAndTakeHoursByIntelligence)
{
    struct Case {
        int skill_points;
        int intelligence;
        int seconds;
        const char* message;
    } cases[] = {
        {200, 10, 3600, "[801]"},   // nothing more to learn; time still passes
        {200, 5, 21600, "[801]"},
        {0, 8, 10800, "[802]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intelligence);
        pc_proto.data.skills[SKILL_SCIENCE] = c.skill_points;
        stat_set_base(&world.player, STAT_INTELLIGENCE, c.intelligence);
        int level = skill_level(&world.player, SKILL_SCIENCE);
        stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, 0);
        Object* book = give(&world.player, 73);
        int before = game_time();
        DebugCapture log;
        EXPECT_EQ(obj_use_item(&world.player, book), 0);
        EXPECT_EQ(game_time() - before, c.seconds * 10);
        EXPECT_NE(log.text().find(std::string("[800]\n") + c.message), std::string::npos) << log.text();
        EXPECT_EQ(world.player.inventory.length, 0);
        int points = (100 - level) / 10;
        if (points > 0) {
            EXPECT_GT(skill_level(&world.player, SKILL_SCIENCE), level);
            EXPECT_EQ(pc_proto.data.skills[SKILL_SCIENCE], c.skill_points + points);
        } else {
            EXPECT_EQ(skill_level(&world.player, SKILL_SCIENCE), level);
        }
        EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 0);
    }

    // In combat the book stays shut and unspent.
    combat_state = COMBAT_STATE_RUNNING;
    Object* book = give(&world.player, 102);
    int before = game_time();
    DebugCapture log;
    EXPECT_EQ(protinst_use_item(&world.player, book), 0);
    EXPECT_EQ(game_time(), before);
    EXPECT_NE(log.text().find("[902]"), std::string::npos);
    EXPECT_EQ(world.player.inventory.length, 1);
}

TEST_F(ObjectBehaviour, FlareBurnsTwoHoursWithRadiusEight)
{
    Object* flare = give(&world.player, PID_FLARE);
    DebugCapture log;
    EXPECT_EQ(protinst_use_item(&world.player, flare), 0);
    EXPECT_EQ(flare->pid, PID_FLARE_LIT);
    EXPECT_EQ(flare->lightDistance, 8);
    EXPECT_EQ(flare->lightIntensity, 0x10000);
    EXPECT_EQ(queue_find(flare, EVENT_TYPE_FLARE), 1);
    EXPECT_EQ(queue_next_time() - game_time(), 72000);
    // Lit again: only the message.
    flare->pid = PID_FLARE;
    EXPECT_EQ(protinst_default_use_item(&world.player, &world.guard, flare), 0);
    EXPECT_EQ(flare->pid, PID_FLARE);
    EXPECT_NE(log.text().find("[587]"), std::string::npos);
    EXPECT_NE(log.text().find("[588]"), std::string::npos);

    // Burnt out, it leaves the inventory.
    set_game_time(game_time() + 72000);
    queue_process();
    EXPECT_EQ(world.player.inventory.length, 0);
}

TEST_F(ObjectBehaviour, ExplosiveTimerAndTrapsRoll)
{
    // Criticals are rolled only after the first day.
    set_game_time(GAME_TIME_TICKS_PER_DAY + 1);
    struct Case {
        int pid;
        int outcome;
        int armed;
        int type;
        int delay;
    } cases[] = {
        {PID_EXPLOSIVE_A, ROLL_CRITICAL_FAILURE, PID_ARMED_EXPLOSIVE_A, EVENT_TYPE_EXPLOSION_FAILURE, 0},
        {PID_EXPLOSIVE_B, ROLL_FAILURE, PID_ARMED_EXPLOSIVE_B, EVENT_TYPE_EXPLOSION_FAILURE, 300},
        {PID_EXPLOSIVE_A, ROLL_SUCCESS, PID_ARMED_EXPLOSIVE_A, EVENT_TYPE_EXPLOSION, 600},
        {PID_EXPLOSIVE_B, ROLL_CRITICAL_SUCCESS, PID_ARMED_EXPLOSIVE_B, EVENT_TYPE_EXPLOSION, 600},
    };
    // The player takes the timer window's first offer, 60 seconds.
    static const InvenTestHooks timer_hooks = {[](Object*) { return 60; }};
    inven_set_test_hooks(&timer_hooks);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        queue_clear();
        Object* charge = give(&world.player, c.pid);
        pc_proto.data.skills[SKILL_TRAPS] = c.outcome >= ROLL_SUCCESS ? 150 : 0;
        roll_set_seed(seed_for_traps(c.outcome));
        DebugCapture log;
        // The timer window opens at 60 seconds.
        EXPECT_EQ(protinst_use_item(&world.player, charge), 0);
        EXPECT_EQ(charge->pid, c.armed);
        EXPECT_NE(log.text().find("[589]"), std::string::npos);
        EXPECT_EQ(queue_find(charge, c.type), 1);
        EXPECT_EQ(queue_next_time() - game_time(), c.delay);
        // Armed once, it is not armed again.
        EXPECT_EQ(protinst_use_item(&world.player, charge), 0);
        EXPECT_NE(log.text().find("[590]"), std::string::npos);
        queue_remove(charge);
        obj_destroy(charge);
    }
    inven_set_test_hooks(nullptr);
}

TEST_F(ObjectBehaviour, KitIsUsedUpOnlyOnAOne)
{
    // On a dead patient the healing skill itself draws one number (its message); the kit's draw follows.
    world.guard.data.critter.hp = 0;
    world.guard.data.critter.combat.results = 0x80;
    int used_up = 0;
    int kept = 0;
    for (int seed = 1; seed < 60; seed++) {
        roll_set_seed(seed);
        roll_random(0, 2);
        bool one = roll_random(1, 10) == 1;
        Object* kit = give(&world.player, seed % 2 == 0 ? PID_FIRST_AID_KIT : PID_DOCTOR_KIT);
        roll_set_seed(seed);
        DebugCapture log;
        EXPECT_EQ(protinst_use_item_on(&world.player, &world.guard, kit), one ? 1 : 0) << seed;
        if (one) {
            EXPECT_NE(log.text().find(seed % 2 == 0 ? "[901]" : "[900]"), std::string::npos);
            used_up++;
        } else {
            kept++;
        }
        obj_destroy(kit);
    }
    EXPECT_GT(used_up, 0);
    EXPECT_GT(kept, 0);

    // The script form throws a used-up kit away itself.
    int seed = 1;
    for (;; seed++) {
        roll_set_seed(seed);
        roll_random(0, 2);
        if (roll_random(1, 10) == 1)
            break;
    }
    Object* kit = give(&world.player, PID_FIRST_AID_KIT);
    roll_set_seed(seed);
    EXPECT_EQ(obj_use_item_on(&world.player, &world.guard, kit), 0);
    EXPECT_EQ(world.player.inventory.length, 0);

    // Not in combat.
    combat_state = COMBAT_STATE_RUNNING;
    kit = give(&world.player, PID_DOCTOR_KIT);
    DebugCapture log;
    EXPECT_EQ(protinst_use_item_on(&world.player, &world.guard, kit), -1);
    EXPECT_NE(log.text().find("[902]"), std::string::npos);
}

TEST_F(ObjectBehaviour, ScriptsOfTheItemAndTheTargetDecideFirst)
{
    Object* rock = give(&world.player, ROCK_PID);
    // Neither script decides: the default use of a plain item fails with 582.
    {
        DebugCapture log;
        EXPECT_EQ(protinst_use_item_on(&world.player, &world.guard, rock), -1);
        EXPECT_NE(log.text().find("[582]"), std::string::npos);
    }
    // The target's script overriding gives its return value.
    script_for(&world.guard, 1, 7);
    EXPECT_EQ(protinst_use_item_on(&world.player, &world.guard, rock), 7);
    // A non-zero value of the item's own script comes first.
    Script* own = script_for(rock, 0, 5);
    EXPECT_EQ(protinst_use_item_on(&world.player, &world.guard, rock), 5);
    EXPECT_EQ(scr_source(own), &world.player);
    EXPECT_EQ(scr_target(own), &world.guard);
    // A used-up result (1) removes the item for the script form.
    own->return_value = 1;
    EXPECT_EQ(obj_use_item_on(&world.player, &world.guard, rock), 0);
    EXPECT_EQ(world.player.inventory.length, 0);
}

TEST_F(ObjectBehaviour, DrugsGivenToOthers)
{
    Object* drug = give(&world.player, DRUG_PID);
    Object* rock = lay(ROCK_PID, 20300);
    struct Case {
        Object* target;
        int hp;
        int result;
        const char* shown;
    } cases[] = {
        {rock, 1, -1, "[582]"},
        {&world.guard, 0, -1, "[58"},   // one of 583 to 586
        {&world.guard, 10, 1, "[581:<none>:"},
    };
    for (const Case& c : cases) {
        world.guard.data.critter.hp = c.hp;
        DebugCapture log;
        EXPECT_EQ(protinst_default_use_item(&world.player, c.target, drug), c.result);
        EXPECT_NE(log.text().find(c.shown), std::string::npos) << log.text();
    }
    // Taken, it is used up.
    EXPECT_EQ(obj_use_item_on(&world.player, &world.guard, drug), 0);
    EXPECT_EQ(world.player.inventory.length, 0);
}

TEST_F(ObjectBehaviour, SkillsOnJammedLocksAndScriptsThatTakeOver)
{
    Object chest{};
    chest.pid = RULES_CHEST_PID;
    chest.sid = -1;
    obj_jam_lock(&chest);
    DebugCapture log;
    EXPECT_EQ(obj_use_skill_on(&world.player, &chest, SKILL_LOCKPICK), -1);
    EXPECT_NE(log.text().find("[jammed]"), std::string::npos);
    obj_unjam_lock(&chest);
    EXPECT_EQ(obj_use_skill_on(&world.player, &chest, SKILL_LOCKPICK), 0);

    // The target's script learns the skill; overriding, the skill is not used (no 551 text of traps).
    Script* script = script_for(&world.guard, 1);
    log.clear();
    EXPECT_EQ(obj_use_skill_on(&world.player, &world.guard, SKILL_TRAPS), 0);
    EXPECT_EQ(script->action_num, SKILL_TRAPS);
    script->script_overrides = 0;
    EXPECT_EQ(obj_use_skill_on(&world.trader, &world.guard, SKILL_TRAPS), 0);

    Object unknown{};
    unknown.pid = 0x0000777;
    unknown.sid = -1;
    EXPECT_EQ(obj_use_skill_on(&world.player, &unknown, SKILL_LOCKPICK), -1);
}

TEST_F(ObjectBehaviour, ContainersTellThePlayerWhatHappened)
{
    Object* chest = lay(RULES_CHEST_PID, 20300);
    struct Case {
        int frame;
        bool locked;
        int result;
        const char* shown;
    } cases[] = {{0, false, 0, "[485:"}, {1, false, 0, "[486:"}, {0, true, -1, "[487:"}};
    for (const Case& c : cases) {
        chest->frame = c.frame;
        chest->data.flags = c.locked ? LOCK_LOCKED : 0;
        DebugCapture log;
        EXPECT_EQ(obj_use_container(&world.player, chest), c.result);
        EXPECT_NE(log.text().find(c.shown), std::string::npos) << log.text();
        // Others open containers silently.
        log.clear();
        obj_use_container(&world.guard, chest);
        EXPECT_EQ(log.text().find("[48"), std::string::npos);
    }
    // A script that takes over refuses the use, so no loot follows.
    chest->data.flags = 0;
    script_for(chest, 1);
    EXPECT_EQ(obj_use_container(&world.player, chest), -1);
}

TEST_F(ObjectBehaviour, UsingScenery)
{
    Object* statue = nullptr;
    ASSERT_EQ(obj_pid_new(&statue, STATUE_PID), 0);
    DebugCapture log;
    EXPECT_EQ(obj_use(&world.player, statue), 0);
    EXPECT_NE(log.text().find("[480:<none>]"), std::string::npos);
    log.clear();
    EXPECT_EQ(obj_use(&world.guard, statue), 0);
    EXPECT_EQ(log.text().find("[480"), std::string::npos);
    script_for(statue, 1);
    EXPECT_EQ(obj_use(&world.player, statue), 0);
    EXPECT_EQ(log.text().find("[480"), std::string::npos);

    // Items are no scenery: the player is refused, others are not.
    Object* rock = lay(ROCK_PID, 20300);
    EXPECT_EQ(obj_use(&world.player, rock), -1);
    EXPECT_EQ(obj_use(&world.guard, rock), 0);
}

TEST_F(ObjectBehaviour, SceneryInCombatCostsThreeActionPoints)
{
    combat_state = COMBAT_STATE_RUNNING;
    struct Case {
        int ap;
        int result;
        int left;
    } cases[] = {{2, -1, 2}, {3, 0, 0}, {7, 0, 4}};
    for (const Case& c : cases) {
        world.player.data.critter.combat.ap = c.ap;
        DebugCapture log;
        EXPECT_EQ(check_scenery_ap_cost(&world.player, nullptr), c.result) << c.ap;
        EXPECT_EQ(world.player.data.critter.combat.ap, c.left);
        EXPECT_EQ(log.text().find("[700]") != std::string::npos, c.result == -1);
    }
    combat_state = 0;
    world.player.data.critter.combat.ap = 1;
    EXPECT_EQ(check_scenery_ap_cost(&world.player, nullptr), 0);
}

TEST_F(ObjectBehaviour, PickingUpMoneyTakesTheWholeStack)
{
    struct Case {
        int amount;
        int quantity;
    } cases[] = {{25, 25}, {0, 1}};
    for (const Case& c : cases) {
        Object* money = lay(PID_MONEY, 20300);
        money->data.misc.quantity = c.amount;
        EXPECT_EQ(obj_pickup(&world.player, money), 0);
        ASSERT_EQ(world.player.inventory.length, 1);
        EXPECT_EQ(world.player.inventory.items[0].quantity, c.quantity);
        EXPECT_EQ(item_caps_get_amount(money), 0);
        EXPECT_EQ(money->tile, -1);
        EXPECT_EQ(obj_blocking_at(nullptr, 20300, 0), nullptr);
        obj_inven_free(&world.player.inventory);
        world.player.inventory = Inventory{};
    }
    // A critter that carries nothing refuses it: 905, and it stays where it lies.
    Proto* guard_proto;
    ASSERT_EQ(proto_ptr(world.guard.pid, &guard_proto), 0);
    guard_proto->critter.data.bodyType = 1;
    Object* money = lay(PID_MONEY, 20300);
    money->data.misc.quantity = 5;
    {
        DebugCapture log;
        EXPECT_EQ(obj_pickup(&world.guard, money), 0);
        EXPECT_NE(log.text().find("[905]"), std::string::npos);
    }
    EXPECT_EQ(money->tile, 20300);
    EXPECT_EQ(item_caps_get_amount(money), 5);
    EXPECT_EQ(world.guard.inventory.length, 0);

    // A script that takes over leaves the item lying.
    Object* rock = lay(ROCK_PID, 20302);
    script_for(rock, 1);
    EXPECT_EQ(obj_pickup(&world.player, rock), 0);
    EXPECT_EQ(rock->tile, 20302);
    EXPECT_EQ(world.player.inventory.length, 0);
}

TEST_F(ObjectBehaviour, DroppingLetsGoOfTheHandThatShowsIt)
{
    struct Case {
        Object* critter;
        unsigned int hand;
        bool loses_weapon_code;
    } cases[] = {
        {&world.guard, OBJECT_IN_RIGHT_HAND, true},
        {&world.guard, OBJECT_IN_LEFT_HAND, false},
        // The player's active hand is the left one.
        {&world.player, OBJECT_IN_RIGHT_HAND, false},
        {&world.player, OBJECT_IN_LEFT_HAND, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.critter == obj_dude) << " " << c.hand);
        c.critter->fid = art_id(OBJ_TYPE_CRITTER, 3, 0, 4, 0);
        Object* gun = give(c.critter, WEAPON_PID);
        gun->flags |= c.hand;
        EXPECT_EQ(obj_drop(c.critter, gun), 0);
        EXPECT_EQ(fid_weapon_code(c.critter->fid), c.loses_weapon_code ? 0 : 4);
        EXPECT_EQ(c.critter->inventory.length, 0);
        EXPECT_EQ(gun->tile, c.critter->tile);
        EXPECT_EQ(gun->flags & c.hand, 0u);
        obj_destroy(gun);
    }
    // An item the critter does not hold is not dropped, and the caller is told.
    Object* rock = give(&world.trader, ROCK_PID);
    EXPECT_EQ(obj_drop(&world.guard, rock), -1);
    EXPECT_EQ(world.trader.inventory.length, 1);
    EXPECT_EQ(rock->tile, -1);
    EXPECT_EQ(obj_drop(&world.guard, nullptr), -1);
}

TEST_F(ObjectBehaviour, PlacementNearABlockedTile)
{
    // The player stands walled in: no tile farther out can be reached.
    world.player.tile = 10100;
    constexpr int CENTRE = 20300;
    Object* rock = lay(ROCK_PID, 30000);
    EXPECT_EQ(obj_attempt_placement(rock, -1, 0, 0), -1);
    EXPECT_EQ(obj_attempt_placement(rock, CENTRE, 0, 0), 0);
    EXPECT_EQ(rock->tile, CENTRE);

    std::vector<Object*> blockers;
    auto block = [&](int tile) {
        Object* wall = nullptr;
        ASSERT_EQ(obj_new(&wall, art_id(OBJ_TYPE_WALL, 0, 0, 0, 0), 0x3000001), 0);
        ASSERT_EQ(obj_move_to_tile(wall, tile, 0, nullptr), 0);
    };
    block(CENTRE);
    block(tile_num_in_direction(CENTRE, 0, 1));
    for (int direction = 0; direction < 6; direction++)
        block(tile_num_in_direction(world.player.tile, direction, 1));
    // Radius 0: the first free neighbour in direction order (direction 0 is taken).
    rock->flags |= OBJECT_HIDDEN;
    EXPECT_EQ(obj_attempt_placement(rock, CENTRE, 0, 0), 0);
    EXPECT_EQ(rock->tile, tile_num_in_direction(CENTRE, 1, 1));
    EXPECT_EQ(rock->flags & OBJECT_HIDDEN, 0u);
    // A radius above 6 takes the tile asked for.
    EXPECT_EQ(obj_attempt_placement(rock, CENTRE, 0, 7), 0);
    EXPECT_EQ(rock->tile, CENTRE);
    // Radius 1 takes no neighbour: the search ends on the last tile it looked at.
    EXPECT_EQ(obj_attempt_placement(rock, CENTRE, 0, 1), 0);
    EXPECT_EQ(rock->tile, tile_num_in_direction(CENTRE, 5, 6));
}

TEST_F(ObjectBehaviour, NewScriptsForObjects)
{
    Object* rock = lay(ROCK_PID, 20300);
    int old_id = rock->id;
    EXPECT_EQ(obj_new_sid_inst(rock, SCRIPT_TYPE_ITEM, -1), -1);
    EXPECT_EQ(rock->sid, -1);
    ASSERT_EQ(obj_new_sid_inst(rock, SCRIPT_TYPE_SPATIAL, 12), 0);
    sids.push_back(rock->sid);
    EXPECT_NE(rock->id, old_id);
    Script* script;
    ASSERT_EQ(scr_ptr(rock->sid, &script), 0);
    EXPECT_EQ(script->sid >> 24, SCRIPT_TYPE_SPATIAL);
    EXPECT_EQ(script->index, 12);
    EXPECT_EQ(script->radius, 3);
    EXPECT_EQ(script->built_tile, 20300);
    EXPECT_EQ(scr_owner(script), rock);
    EXPECT_EQ(script->owner_id, rock->id);

    // A critter keeps its script line.
    ASSERT_EQ(obj_new_sid_inst(&world.guard, SCRIPT_TYPE_CRITTER, 40), 0);
    sids.push_back(world.guard.sid);
    EXPECT_EQ(world.guard.scriptIndex, 40);

    // The prototype's script field gives the script of a new object.
    Proto* proto;
    ASSERT_EQ(proto_ptr(ROCK_PID, &proto), 0);
    proto->item.sid = SCRIPT_TYPE_ITEM << 24 | 9;
    int sid;
    ASSERT_EQ(obj_new_sid(rock, &sid), 0);
    sids.push_back(sid);
    ASSERT_EQ(scr_ptr(sid, &script), 0);
    EXPECT_EQ(script->index, 9);
    proto->item.sid = -1;
    EXPECT_EQ(obj_new_sid(rock, &sid), -1);
    EXPECT_EQ(sid, -1);

    // The radio: only an object with a script answers.
    Object* radio = lay(ROCK_PID, 20302);
    EXPECT_EQ(obj_use_radio(radio), -1);
    Script* radio_script = script_for(radio, 0);
    EXPECT_EQ(obj_use_radio(radio), 0);
    EXPECT_EQ(scr_source(radio_script), obj_dude);
}

} // namespace
