// Script procedures that destroy the object they run for, or the other party of what the engine was doing,
// reached the way play reaches them: an attack, a death, a turn of combat, a use, a pick-up, a talk, an event
// coming due. Freed blocks are poisoned at once, so any read of a destroyed object is an error; afterwards the
// game goes on and nothing names the object.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/rules/combat.h"
#include "game/rules/combat_ai.h"
#include "game/rules/actions.h"
#include "game/rules/critter.h"
#include "game/rules/inven.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/protinst.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/screens/gdialog.h"
#include "game/base/game_shared.h"
#include "game/base/game_time.h"
#include "game/scripts/scripts.h"
#include "game/world/anim.h"
#include "game/world/art.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/object_listen.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "plib/db/db.h"
#include "platform.h"
#include "support/kept_game.h"
#include "support/object_free_check.h"
#include "support/sample_world.h"
#include "support/scratch.h"
#include "support/script_probe.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The fight a test starts: the attacker punches the defender while both stand and it has the points; the
// others, the player among them, let their turns pass. A combat still going after a few rounds is ended.
struct Fight {
    ObjectHandle attacker = OBJ_HANDLE_NONE;
    ObjectHandle defender = OBJ_HANDLE_NONE;
    int turns = 0;
    int blows = 0;
};
Fight fight;

void fight_turn(Object* critter)
{
    if (++fight.turns > 30) {
        combat_end();
        return;
    }
    if (obj_handle(critter) != fight.attacker)
        return;
    for (;;) {
        Object* attacker = obj_from_handle(fight.attacker);
        Object* defender = obj_from_handle(fight.defender);
        if (attacker == nullptr || defender == nullptr || critter_is_dead(attacker) || critter_is_dead(defender)
            || attacker->data.critter.combat.ap < 3)
            return;
        if (combat_attack(attacker, defender, HIT_MODE_PUNCH, HIT_LOCATION_UNCALLED) != 0)
            return;
        fight.blows++;
        combat_turn_run();
    }
}

const CombatTestHooks fight_hooks = {
    .delete_critter = nullptr,
    .anim_begin = nullptr,
    .anim_finished = nullptr,
    .turn = fight_turn,
    .player_input = nullptr,
};

class ScriptDestroy : public KeptGameTest {
public:
    void SetUp() override
    {
        KeptGameTest::SetUp();
        if (HasFatalFailure())
            return;
        // The start map, with the guard, the raider and the house's door.
        char name[] = "s13ent.map";
        ASSERT_EQ(map_load(name), 0);
        obj_turn_on(obj_dude, nullptr);
        find_sample_objects();
        ASSERT_NE(guard, nullptr);
        ASSERT_NE(raider, nullptr);
        ASSERT_NE(door, nullptr);
        // Face to face at full health, the player near enough to talk.
        ASSERT_EQ(obj_move_to_tile(raider, guard->tile + 1, guard->elevation, nullptr), 0);
        ASSERT_EQ(obj_move_to_tile(obj_dude, guard->tile + 3, guard->elevation, nullptr), 0);
        guard->data.critter.hp = stat_level(guard, STAT_MAXIMUM_HIT_POINTS);
        raider->data.critter.hp = stat_level(raider, STAT_MAXIMUM_HIT_POINTS);
        item_set_mp_cost_hook([](Object*, int, bool) { return 3; });
        roll_set_seed(1234);
        fight = Fight();
    }
    void TearDown() override
    {
        combat_set_test_hooks(nullptr);
        item_set_mp_cost_hook(nullptr);
        scripts_set_elevator_hook(nullptr);
        if (!written.empty()) {
            for (const std::string& path : written)
                std::filesystem::remove(path);
            db_reset_hash_tables();
        }
        KeptGameTest::TearDown();
    }

    // The guard, the raider and the door as the map now has them; null for one it does not.
    void find_sample_objects()
    {
        guard = raider = door = nullptr;
        for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
            if (object->id == WORLD_GUARD_ID)
                guard = object;
            else if (object->id == WORLD_RAIDER_ID)
                raider = object;
            else if (object->id == WORLD_DOOR_ID)
                door = object;
        }
    }

    // A file put in the set's place, or one the game will write, removed after the test.
    bool patch(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        written.push_back(path);
        return write_file(path, bytes) && db_reset_hash_tables() == 0;
    }
    void forget_after(const std::string& path)
    {
        written.push_back(path);
    }

    // The object's script runs the probe: its own, or a new one for an object without.
    void probe(Object* owner, int proc, ProbeVictim victim, Object* named = nullptr, int only_param = 0)
    {
        ASSERT_NE(owner, nullptr);
        if (owner->sid == -1) {
            ASSERT_NE(script_probe_give(owner), -1);
        }
        ScriptAsm code = script_probe_destroyer(proc, victim, named, only_param);
        ASSERT_NE(script_probe_install(owner->sid, code), nullptr);
    }

    // The attacker fights the defender; the first blow does at least one point of damage.
    void attack(Object* attacker, Object* defender)
    {
        fight.attacker = obj_handle(attacker);
        fight.defender = obj_handle(defender);
        combat_set_test_hooks(&fight_hooks);
        STRUCT_664980 request = {obj_handle(attacker), obj_handle(defender), 0, 0, 0, 1, INT_MAX, 0, 0, 0};
        combat(&request);
        combat_set_test_hooks(nullptr);
    }

    // What every case shows after the destruction: the object is gone and nothing the engine keeps names it,
    // and the game goes on: a look, a use and a fight of the survivors.
    void expect_gone_and_playing(Object* was, ObjectHandle handle)
    {
        EXPECT_EQ(obj_from_handle(handle), nullptr) << "the probe destroyed nothing";
        for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next())
            EXPECT_NE(object, was) << "the map still lists it";
        EXPECT_NE(main_ctd.attacker, was);
        EXPECT_NE(main_ctd.defender, was);
        EXPECT_NE(dialog_target, handle);
        EXPECT_FALSE(combat_running());
        EXPECT_EQ(combat_list_count(), 0);
        for (int sid : {WORLD_GUARD_SID, WORLD_CHEST_SID}) {
            Script* script;
            if (scr_ptr(sid, &script) == 0) {
                EXPECT_NE(script->owner, handle);
                EXPECT_NE(script->source, handle);
                EXPECT_NE(script->target, handle);
            }
        }
        // The next click: the player looks at what is left and the map's scripts update.
        for (Object* left : {guard, raider, door}) {
            if (left != was && obj_from_handle(obj_handle(left)) != nullptr)
                obj_look_at(obj_dude, left);
        }
        scr_exec_map_update_scripts();
        queue_process();
    }

    // A spatial script over the object's tile, with the hidden marker object its first run would make; the
    // marker, or null on failure.
    Object* spatial_over(Object* at)
    {
        int sid;
        Script* script;
        Object* marker;
        if (scr_new(&sid, SCRIPT_TYPE_SPATIAL) == -1 || scr_ptr(sid, &script) == -1
            || obj_new(&marker, art_id(OBJ_TYPE_INTERFACE, 3, 0, 0, 0), -1) == -1) {
            ADD_FAILURE() << "no spatial script";
            return nullptr;
        }
        script->built_tile = builtTileCreate(at->tile, at->elevation);
        script->radius = 1;
        marker->id = new_obj_id();
        marker->sid = sid;
        script->owner = obj_handle(marker);
        script->owner_id = marker->id;
        return marker;
    }

    Object* guard = nullptr;
    Object* raider = nullptr;
    Object* door = nullptr;
    std::vector<std::string> written;
};

// The three ways in that were seen to read freed memory: the defender's damage procedure destroys the defender
// or its attacker, and a door's use procedure destroys the door.
TEST_F(ScriptDestroy, ADamageProcedureThatDestroysTheDefenderEndsItsPartOfTheAttack)
{
    probe(guard, SCRIPT_PROC_DAMAGE, ProbeVictim::Self);
    ObjectHandle handle = obj_handle(guard);
    const int experience = stat_pc_get(PC_STAT_EXPERIENCE);
    {
        ObjectFreeCheck check;
        attack(raider, guard);
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    EXPECT_GE(fight.blows, 1);
    expect_gone_and_playing(guard, handle);
    // Destroyed is not killed: nobody earned it.
    EXPECT_EQ(stat_pc_get(PC_STAT_EXPERIENCE), experience);
    EXPECT_FALSE(critter_is_dead(raider));
}

TEST_F(ScriptDestroy, ADamageProcedureThatDestroysTheAttackerEndsTheAttack)
{
    probe(guard, SCRIPT_PROC_DAMAGE, ProbeVictim::Source);
    ObjectHandle handle = obj_handle(raider);
    const int guard_hits = critter_get_hits(guard);
    {
        ObjectFreeCheck check;
        attack(raider, guard);
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    expect_gone_and_playing(raider, handle);
    // The one blow's damage stands.
    EXPECT_LT(critter_get_hits(guard), guard_hits);
    EXPECT_FALSE(critter_is_dead(guard));
}

// The same with the attacker's turn played by the combat AI, which goes on with the attack after each blow.
int player_turns = 0;
int leave_after_a_few_turns()
{
    if (++player_turns >= 3) {
        game_user_wants_to_quit = QUIT_REQUEST_LEAVE_COMBAT;
        return -1;
    }
    return ' ';
}

TEST_F(ScriptDestroy, TheCombatAiStopsAttackingADefenderItsDamageProcedureDestroyed)
{
    probe(guard, SCRIPT_PROC_DAMAGE, ProbeVictim::Self);
    ObjectHandle handle = obj_handle(guard);
    const CombatTestHooks ai_plays = {.delete_critter = nullptr,
        .anim_begin = nullptr,
        .anim_finished = nullptr,
        .turn = nullptr,
        .player_input = leave_after_a_few_turns};
    player_turns = 0;
    {
        ObjectFreeCheck check;
        combat_set_test_hooks(&ai_plays);
        STRUCT_664980 request = {obj_handle(raider), obj_handle(guard), 0, 0, 0, 1, INT_MAX, 0, 0, 0};
        combat(&request);
        combat_set_test_hooks(nullptr);
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    game_user_wants_to_quit = QUIT_REQUEST_NONE;
    expect_gone_and_playing(guard, handle);
}

// A combat asked for while a script's damage still plays: starting it ends the sequence, whose damage kills the
// guard, and the guard's destroy procedure destroys the raider that was to start the fight.
TEST_F(ScriptDestroy, ACombatStartedWhileDamagePlaysTakesItsSidesAfterTheDamage)
{
    probe(guard, SCRIPT_PROC_DESTROY, ProbeVictim::Named, raider);
    guard->data.critter.hp = 1;
    ObjectHandle handle = obj_handle(raider);
    {
        ObjectFreeCheck check;
        ASSERT_EQ(action_dmg(guard->tile, guard->elevation, 5, 5, 0, true, true), 0);
        attack(raider, guard);
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    EXPECT_TRUE(critter_is_dead(guard));
    expect_gone_and_playing(raider, handle);
}

// The raider's timed event kills the guard with a kill opcode while a script's damage still plays on the guard:
// ending the guard's sequence reports that damage first, and the guard's damage procedure destroys the guard.
// The kill passes over it; the kill by type goes on to a second guard.
TEST_F(ScriptDestroy, AKillPassesOverACritterItsPendingDamageDestroyed)
{
    struct Kill {
        const char* name;
        bool by_type;
    };
    for (const Kill& k : {Kill{"kill_critter", false}, Kill{"kill_critter_type", true}}) {
        SCOPED_TRACE(k.name);
        // A guard of its own, away from the others, its damage procedure the probe's; a second one beside it.
        Object* victim;
        Object* second;
        ASSERT_EQ(obj_pid_new(&victim, guard->pid), 0);
        ASSERT_EQ(obj_pid_new(&second, guard->pid), 0);
        const int tile = guard->tile + (k.by_type ? 1000 : 2000);
        ASSERT_EQ(obj_move_to_tile(victim, tile, guard->elevation, nullptr), 0);
        ASSERT_EQ(obj_move_to_tile(second, tile + 6, guard->elevation, nullptr), 0);
        probe(victim, SCRIPT_PROC_DAMAGE, ProbeVictim::Self);
        if (raider->sid == -1) {
            ASSERT_NE(script_probe_give(raider), -1);
        }
        ScriptAsm killer = k.by_type ? script_probe_type_killer(SCRIPT_PROC_TIMED, guard->pid, 1)
                                     : script_probe_killer(SCRIPT_PROC_TIMED, victim);
        ASSERT_NE(script_probe_install(raider->sid, killer), nullptr);
        ASSERT_FALSE(HasFatalFailure());
        // A blow it dies of: its death plays before the damage is reported.
        victim->data.critter.hp = 1;
        ObjectHandle handle = obj_handle(victim);
        {
            ObjectFreeCheck check;
            ASSERT_EQ(action_dmg(tile, victim->elevation, 5, 5, 0, true, true), 0);
            ASSERT_NE(anim_busy(victim), 0) << "the damage is not pending";
            ASSERT_EQ(script_q_add(raider->sid, 0, 7), 0);
            queue_process();
            EXPECT_EQ(object_free_check_strays(), 0);
        }
        EXPECT_EQ(critter_is_dead(second), k.by_type);
        EXPECT_EQ(critter_is_dead(guard), k.by_type);
        EXPECT_FALSE(critter_is_dead(raider));
        expect_gone_and_playing(victim, handle);
    }
}

// A second hit on a critter whose first still plays: clearing its animation reports the first, whose damage
// procedure destroys the critter. The second goes on without it, whether script damage or a blast, shown or not.
TEST_F(ScriptDestroy, ASecondHitGoesOnWithoutACritterTheFirstOnesReportDestroyed)
{
    struct Hit {
        const char* name;
        int (*hit)(int tile, int elevation);
    };
    const Hit hits[] = {
        {"damage", [](int tile, int elevation) { return action_dmg(tile, elevation, 5, 5, 0, false, false); }},
        {"damage_shown", [](int tile, int elevation) { return action_dmg(tile, elevation, 5, 5, 0, true, false); }},
        {"blast", [](int tile, int elevation) { return action_explode(tile, elevation, 5, 5, obj_dude, false); }},
        {"blast_shown", [](int tile, int elevation) { return action_explode(tile, elevation, 5, 5, obj_dude, true); }},
    };
    int row = 0;
    for (const Hit& h : hits) {
        SCOPED_TRACE(h.name);
        // A guard of its own, well away from the others and the player, that dies of the first hit.
        Object* victim;
        ASSERT_EQ(obj_pid_new(&victim, guard->pid), 0);
        ASSERT_EQ(obj_move_to_tile(victim, guard->tile + 1000 * ++row, guard->elevation, nullptr), 0);
        probe(victim, SCRIPT_PROC_DAMAGE, ProbeVictim::Self);
        ASSERT_FALSE(HasFatalFailure());
        victim->data.critter.hp = 1;
        const int tile = victim->tile;
        ObjectHandle handle = obj_handle(victim);
        {
            ObjectFreeCheck check;
            ASSERT_EQ(action_dmg(tile, victim->elevation, 5, 5, 0, true, true), 0);
            ASSERT_NE(anim_busy(victim), 0) << "the first hit is not pending";
            EXPECT_EQ(h.hit(tile, guard->elevation), 0);
            EXPECT_EQ(obj_from_handle(handle), nullptr);
            anim_stop();
            EXPECT_EQ(object_free_check_strays(), 0);
        }
        expect_gone_and_playing(victim, handle);
    }
}


// A timer's procedure destroys the guard while a script's deadly damage to it still plays: ending the guard's
// sequence first applies that damage, whose procedure destroys the guard already; the timer's destruction stops
// there.
TEST_F(ScriptDestroy, DestroyingAnObjectWhoseDamageStillPlaysEndsItOnce)
{
    probe(guard, SCRIPT_PROC_DAMAGE, ProbeVictim::Self);
    probe(raider, SCRIPT_PROC_TIMED, ProbeVictim::Named, guard);
    guard->data.critter.hp = 1;
    ObjectHandle handle = obj_handle(guard);
    {
        ObjectFreeCheck check;
        ASSERT_EQ(action_dmg(guard->tile, guard->elevation, 5, 5, 0, true, true), 0);
        ASSERT_NE(anim_busy(guard), 0) << "the damage plays";
        ASSERT_EQ(script_q_add(raider->sid, 0, 7), 0);
        queue_process();
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    expect_gone_and_playing(guard, handle);
}

// An attack begins by ending what its sides still play: here a script's deadly damage to the defender, whose
// procedure destroys the attacker or the defender. The attack then goes no further.
class AttackStart : public ScriptDestroy, public testing::WithParamInterface<ProbeVictim> { };

TEST_P(AttackStart, AnAttackWhoseStartDestroyedASideGoesNoFurther)
{
    const bool attacker_goes = GetParam() == ProbeVictim::Named;
    probe(guard, SCRIPT_PROC_DAMAGE, GetParam(), attacker_goes ? raider : nullptr);
    guard->data.critter.hp = 1;
    Object* was = attacker_goes ? raider : guard;
    ObjectHandle handle = obj_handle(was);
    {
        ObjectFreeCheck check;
        ASSERT_EQ(action_dmg(guard->tile, guard->elevation, 5, 5, 0, true, true), 0);
        ASSERT_NE(anim_busy(guard), 0) << "the damage plays";
        EXPECT_EQ(combat_attack(raider, guard, HIT_MODE_PUNCH, HIT_LOCATION_UNCALLED), -1);
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    expect_gone_and_playing(was, handle);
}

INSTANTIATE_TEST_SUITE_P(EitherSide, AttackStart, testing::Values(ProbeVictim::Named, ProbeVictim::Self),
    [](const testing::TestParamInfo<ProbeVictim>& info) {
        return std::string(info.param == ProbeVictim::Named ? "attacker" : "defender");
    });

TEST_F(ScriptDestroy, ADoorItsUseProcedureDestroysIsUsedNoFurther)
{
    probe(door, SCRIPT_PROC_USE, ProbeVictim::Self);
    ObjectHandle handle = obj_handle(door);
    {
        ObjectFreeCheck check;
        EXPECT_EQ(obj_use(obj_dude, door), -1);
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    expect_gone_and_playing(door, handle);
    // The door's way is open now: the player walks onto its tile.
    EXPECT_EQ(obj_blocking_at(obj_dude, WORLD_DOOR_TILE, 0), nullptr);
}

// The same door reached as the player's click reaches it: the walk to it, the use sequence, the procedure.
uint32_t ticks = 0;

TEST_F(ScriptDestroy, ThePlayersUseOfADoorItsProcedureDestroysEndsTheSequence)
{
    probe(door, SCRIPT_PROC_USE, ProbeVictim::Self);
    ObjectHandle handle = obj_handle(door);
    ASSERT_EQ(obj_move_to_tile(obj_dude, WORLD_DOOR_TILE + 2, door->elevation, nullptr), 0);
    platform_set_clock([] { return ticks; }, [](uint32_t ms) { ticks += ms; });
    {
        ObjectFreeCheck check;
        ASSERT_EQ(action_use_an_object(obj_dude, door), 0);
        for (int pass = 0; pass < 400 && (anim_busy(obj_dude) != 0 || obj_from_handle(handle) != nullptr); pass++) {
            ticks += 100;
            object_animate();
        }
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    EXPECT_EQ(anim_busy(obj_dude), 0);
    expect_gone_and_playing(door, handle);
}

// Every procedure the engine runs for an object, each destroying its own object and then the other party, on
// the path play reaches it by.
// Blast: the object of an explosion the reach sets off, known only once it is destroyed (first of all).
enum class Who { Guard, Raider, Door, Item, Marker, MapOwner, Blast };

struct Case {
    const char* name;
    int proc;
    // Whose script runs it, what it destroys (Named: the one named) and who that is.
    Who owner;
    ProbeVictim victim;
    Who destroyed;
    void (*reach)(class ScriptDestroyTable& t);
    // The procedure acts only when run with this fixed parameter; 0 for always.
    int only_param = 0;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class ScriptDestroyTable : public ScriptDestroy, public testing::WithParamInterface<Case> {
public:
    Object* item = nullptr;
    Object* marker = nullptr;
    // The first object whose destruction began during the reach, its handle and its art.
    static Object* first_gone;
    static ObjectHandle first_gone_handle;
    static int first_gone_fid;

    Object* who(Who which)
    {
        switch (which) {
        case Who::Guard:
            return guard;
        case Who::Raider:
            return raider;
        case Who::Door:
            return door;
        case Who::Item:
            return item;
        case Who::Marker:
            return marker;
        case Who::MapOwner: {
            Script* script;
            return scr_ptr(map_script_id, &script) == 0 ? scr_owner(script) : nullptr;
        }
        case Who::Blast: {
            constexpr int EXPLOSION_ART = 10;
            return first_gone_fid == art_id(OBJ_TYPE_MISC, EXPLOSION_ART, 0, 0, 0) ? first_gone : nullptr;
        }
        }
        return nullptr;
    }

    // A pistol the raider holds (dropped, used on the guard), or one lying beside it (picked up).
    void make_item(bool held)
    {
        ASSERT_EQ(obj_pid_new(&item, WORLD_PISTOL_PID), 0);
        if (held) {
            obj_disconnect(item, nullptr);
            ASSERT_EQ(item_add_force(raider, item, 1), 0);
        } else {
            ASSERT_EQ(obj_move_to_tile(item, raider->tile + 1, raider->elevation, nullptr), 0);
        }
    }

    void make_spatial()
    {
        marker = spatial_over(raider);
    }

    // The player's charge, armed, its timer running (an explosive prototype drawn as the pistol).
    Object* make_lit_charge()
    {
        Proto* pistol;
        Proto* proto;
        Object* charge;
        if (proto_ptr(WORLD_PISTOL_PID, &pistol) == -1 || proto_find_free_subnode(OBJ_TYPE_ITEM, &proto) == -1) {
            ADD_FAILURE() << "no charge prototype";
            return nullptr;
        }
        const int fid = pistol->header.fid;
        std::memset(proto, 0, sizeof(ItemProto));
        proto->header = {PID_ARMED_EXPLOSIVE_A, -1, fid};
        proto->item.sid = -1;
        proto->item.data.type = ITEM_TYPE_MISC;
        if (obj_pid_new(&charge, PID_ARMED_EXPLOSIVE_A) == -1 || queue_add(600, charge, nullptr, EVENT_TYPE_EXPLOSION) == -1) {
            ADD_FAILURE() << "no charge";
            return nullptr;
        }
        return charge;
    }

    static void note_first_gone(ObjectDestroyStage, ObjectDestroyListener, Object* object)
    {
        if (first_gone == nullptr) {
            first_gone = object;
            first_gone_handle = obj_handle(object);
            first_gone_fid = object->fid;
        }
    }
};

Object* ScriptDestroyTable::first_gone = nullptr;
ObjectHandle ScriptDestroyTable::first_gone_handle = OBJ_HANDLE_NONE;
int ScriptDestroyTable::first_gone_fid = -1;

TEST_P(ScriptDestroyTable, NothingReadsTheDestroyedObjectAndPlayGoesOn)
{
    const Case& c = GetParam();
    if (c.proc == SCRIPT_PROC_PICKUP || c.proc == SCRIPT_PROC_DROP || c.proc == SCRIPT_PROC_USE_OBJ_ON)
        make_item(c.proc != SCRIPT_PROC_PICKUP);
    if (c.owner == Who::Marker)
        make_spatial();
    if (HasFatalFailure())
        return;
    Object* owner = who(c.owner);
    Object* was = who(c.destroyed);
    ASSERT_NE(owner, nullptr);
    if (c.destroyed != Who::Blast) {
        ASSERT_NE(was, nullptr);
    }
    probe(owner, c.proc, c.victim, c.victim == ProbeVictim::Named ? was : nullptr, c.only_param);
    if (HasFatalFailure())
        return;
    ObjectHandle handle = obj_handle(was);
    first_gone = nullptr;
    first_gone_handle = OBJ_HANDLE_NONE;
    first_gone_fid = -1;
    {
        ObjectFreeCheck check;
        obj_set_destroy_heard_hook(note_first_gone);
        c.reach(*this);
        obj_set_destroy_heard_hook(nullptr);
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    if (c.destroyed == Who::Blast) {
        was = who(Who::Blast);
        handle = first_gone_handle;
        ASSERT_NE(was, nullptr) << "the blast's object was not the first destroyed";
    }
    if (c.proc == SCRIPT_PROC_DROP && c.victim == ProbeVictim::Self) {
        // An item whose own script ends it while it is held is set aside, not freed under its running program.
        EXPECT_NE(was->flags & OBJECT_HIDDEN, 0u);
        EXPECT_EQ(was->owner, nullptr);
        EXPECT_EQ(inven_find_id(raider, was->id), nullptr);
        return;
    }
    expect_gone_and_playing(was, handle);
}

void look(ScriptDestroyTable& t)
{
    obj_look_at(t.raider, t.guard);
}
void examine(ScriptDestroyTable& t)
{
    obj_examine(t.raider, t.guard);
}
void use_door(ScriptDestroyTable& t)
{
    EXPECT_EQ(obj_use(t.raider, t.door), -1);
}
void use_item_on(ScriptDestroyTable& t)
{
    EXPECT_EQ(obj_use_item_on(t.raider, t.guard, t.item), -1);
}
void use_skill(ScriptDestroyTable& t)
{
    EXPECT_EQ(obj_use_skill_on(t.raider, t.guard, SKILL_LOCKPICK), -1);
}
void pick_up(ScriptDestroyTable& t)
{
    EXPECT_EQ(obj_pickup(t.raider, t.item), -1);
}
void drop(ScriptDestroyTable& t)
{
    EXPECT_EQ(obj_drop(t.raider, t.item), -1);
}
void talk(ScriptDestroyTable& t)
{
    gdialog_enter(t.guard, 0);
}
void fight_guard(ScriptDestroyTable& t)
{
    t.attack(t.raider, t.guard);
}
void fight_to_death(ScriptDestroyTable& t)
{
    t.guard->data.critter.hp = 1;
    t.attack(t.raider, t.guard);
}
void timer(ScriptDestroyTable& t)
{
    ASSERT_EQ(script_q_add(t.guard->sid, 0, 7), 0);
    queue_process();
}
// The guard's timer falls due at the next background pass, which combat's questions of whether a critter joins
// or lets the fight end begin with.
void timer_at_next_pass(ScriptDestroyTable& t)
{
    ASSERT_EQ(script_q_add(t.guard->sid, 0, 7), 0);
    scr_enable_critters();
    platform_set_clock([] { return ticks; }, [](uint32_t ms) { ticks += ms; });
    ticks += 1000;
}
void join_after_timer(ScriptDestroyTable& t)
{
    timer_at_next_pass(t);
    EXPECT_FALSE(combatai_want_to_join(t.guard));
}
void stop_after_timer(ScriptDestroyTable& t)
{
    timer_at_next_pass(t);
    EXPECT_TRUE(combatai_want_to_stop(t.guard));
}
void critter_turns(ScriptDestroyTable& t)
{
    scr_enable_critters();
    // The background process gives one critter script a turn a pass.
    for (int pass = 0; pass <= scr_count(SCRIPT_TYPE_CRITTER) && obj_from_handle(obj_handle(t.guard)) != nullptr;
         pass++)
        doBkProcesses();
}
void walk_in(ScriptDestroyTable& t)
{
    scr_chk_spatials_in(t.raider, t.raider->tile, t.raider->elevation);
}
void map_update(ScriptDestroyTable&)
{
    scr_exec_map_update_scripts();
}
void map_enter(ScriptDestroyTable&)
{
    scr_exec_map_enter_scripts();
}
void map_exit(ScriptDestroyTable&)
{
    scr_exec_map_exit_scripts();
}
// The player plants a lit charge in the guard's pocket, steps out of the blast and leaves the map before the
// timer runs out: the charge goes off as the map is left. The player comes back later.
void leave_with_lit_charge(ScriptDestroyTable& t)
{
    Object* charge = t.make_lit_charge();
    ASSERT_NE(charge, nullptr);
    obj_disconnect(charge, nullptr);
    ASSERT_EQ(item_add_force(t.guard, charge, 1), 0);
    ASSERT_EQ(obj_move_to_tile(obj_dude, t.guard->tile + 8, t.guard->elevation, nullptr), 0);
    const Object* holder = t.guard;
    ASSERT_EQ(map_save_in_game(true), 0);
    // The first thing to go is what the guard's damage procedure destroyed: the blast did reach it.
    ASSERT_NE(ScriptDestroyTable::first_gone, nullptr) << "the charge never went off";
    if (t.GetParam().destroyed == Who::Guard) {
        EXPECT_EQ(ScriptDestroyTable::first_gone, holder);
    }
    char name[] = "s13ent.map";
    ASSERT_EQ(map_load(name), 0);
    t.find_sample_objects();
}

const Case cases[] = {
    {"look_self", SCRIPT_PROC_LOOK_AT, Who::Guard, ProbeVictim::Self, Who::Guard, look},
    {"look_looker", SCRIPT_PROC_LOOK_AT, Who::Guard, ProbeVictim::Source, Who::Raider, look},
    {"description_self", SCRIPT_PROC_DESCRIPTION, Who::Guard, ProbeVictim::Self, Who::Guard, examine},
    {"description_examiner", SCRIPT_PROC_DESCRIPTION, Who::Guard, ProbeVictim::Source, Who::Raider, examine},
    {"use_door_self", SCRIPT_PROC_USE, Who::Door, ProbeVictim::Self, Who::Door, use_door},
    {"use_door_user", SCRIPT_PROC_USE, Who::Door, ProbeVictim::Source, Who::Raider, use_door},
    {"use_on_self", SCRIPT_PROC_USE_OBJ_ON, Who::Guard, ProbeVictim::Self, Who::Guard, use_item_on},
    {"use_on_user", SCRIPT_PROC_USE_OBJ_ON, Who::Guard, ProbeVictim::Source, Who::Raider, use_item_on},
    {"use_on_item", SCRIPT_PROC_USE_OBJ_ON, Who::Guard, ProbeVictim::Target, Who::Item, use_item_on},
    {"skill_self", SCRIPT_PROC_USE_SKILL_ON, Who::Guard, ProbeVictim::Self, Who::Guard, use_skill},
    {"skill_user", SCRIPT_PROC_USE_SKILL_ON, Who::Guard, ProbeVictim::Source, Who::Raider, use_skill},
    {"pickup_self", SCRIPT_PROC_PICKUP, Who::Item, ProbeVictim::Self, Who::Item, pick_up},
    {"pickup_taker", SCRIPT_PROC_PICKUP, Who::Item, ProbeVictim::Source, Who::Raider, pick_up},
    {"drop_self", SCRIPT_PROC_DROP, Who::Item, ProbeVictim::Self, Who::Item, drop},
    {"drop_dropper", SCRIPT_PROC_DROP, Who::Item, ProbeVictim::Source, Who::Raider, drop},
    {"talk_self", SCRIPT_PROC_TALK, Who::Guard, ProbeVictim::Self, Who::Guard, talk},
    {"talk_bystander", SCRIPT_PROC_TALK, Who::Guard, ProbeVictim::Named, Who::Raider, talk},
    {"damage_self", SCRIPT_PROC_DAMAGE, Who::Guard, ProbeVictim::Self, Who::Guard, fight_guard},
    {"damage_attacker", SCRIPT_PROC_DAMAGE, Who::Guard, ProbeVictim::Source, Who::Raider, fight_guard},
    {"combat_self", SCRIPT_PROC_COMBAT, Who::Raider, ProbeVictim::Self, Who::Raider, fight_guard},
    {"combat_opponent", SCRIPT_PROC_COMBAT, Who::Raider, ProbeVictim::Named, Who::Guard, fight_guard},
    // The attacker's combat procedure after its blow hit, told of the defender.
    {"combat_hit_self", SCRIPT_PROC_COMBAT, Who::Raider, ProbeVictim::Self, Who::Raider, fight_guard, 2},
    {"combat_hit_defender", SCRIPT_PROC_COMBAT, Who::Raider, ProbeVictim::Target, Who::Guard, fight_guard, 2},
    {"combat_defender_self", SCRIPT_PROC_COMBAT, Who::Guard, ProbeVictim::Self, Who::Guard, fight_guard},
    {"combat_defender_attacker", SCRIPT_PROC_COMBAT, Who::Guard, ProbeVictim::Named, Who::Raider, fight_guard},
    {"destroy_self", SCRIPT_PROC_DESTROY, Who::Guard, ProbeVictim::Self, Who::Guard, fight_to_death},
    {"destroy_killer", SCRIPT_PROC_DESTROY, Who::Guard, ProbeVictim::Source, Who::Raider, fight_to_death},
    {"timed_self", SCRIPT_PROC_TIMED, Who::Guard, ProbeVictim::Self, Who::Guard, timer},
    {"timed_other", SCRIPT_PROC_TIMED, Who::Guard, ProbeVictim::Named, Who::Raider, timer},
    // A timer falling due while combat waits on the background process.
    {"timed_join", SCRIPT_PROC_TIMED, Who::Guard, ProbeVictim::Self, Who::Guard, join_after_timer},
    {"timed_stop", SCRIPT_PROC_TIMED, Who::Guard, ProbeVictim::Self, Who::Guard, stop_after_timer},
    {"critter_self", SCRIPT_PROC_CRITTER, Who::Guard, ProbeVictim::Self, Who::Guard, critter_turns},
    {"critter_other", SCRIPT_PROC_CRITTER, Who::Guard, ProbeVictim::Named, Who::Raider, critter_turns},
    {"spatial_self", SCRIPT_PROC_SPATIAL, Who::Marker, ProbeVictim::Self, Who::Marker, walk_in},
    {"spatial_walker", SCRIPT_PROC_SPATIAL, Who::Marker, ProbeVictim::Source, Who::Raider, walk_in},
    {"map_enter_self", SCRIPT_PROC_MAP_ENTER, Who::Guard, ProbeVictim::Self, Who::Guard, map_enter},
    {"map_enter_other", SCRIPT_PROC_MAP_ENTER, Who::Guard, ProbeVictim::Named, Who::Raider, map_enter},
    {"map_update_self", SCRIPT_PROC_MAP_UPDATE, Who::Guard, ProbeVictim::Self, Who::Guard, map_update},
    {"map_update_other", SCRIPT_PROC_MAP_UPDATE, Who::Guard, ProbeVictim::Named, Who::Raider, map_update},
    {"map_exit_self", SCRIPT_PROC_MAP_EXIT, Who::MapOwner, ProbeVictim::Self, Who::MapOwner, map_exit},
    {"map_exit_other", SCRIPT_PROC_MAP_EXIT, Who::MapOwner, ProbeVictim::Named, Who::Guard, map_exit},
    // A blast without animation: the holder of the charge destroys itself, and the charge with it; or it
    // destroys the blast's own object, its source.
    {"explosion_holder", SCRIPT_PROC_DAMAGE, Who::Guard, ProbeVictim::Self, Who::Guard, leave_with_lit_charge},
    {"explosion_blast", SCRIPT_PROC_DAMAGE, Who::Guard, ProbeVictim::Source, Who::Blast, leave_with_lit_charge},
};

INSTANTIATE_TEST_SUITE_P(EveryProcedure, ScriptDestroyTable, testing::ValuesIn(cases),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A walk over the script lists runs every script that was listed when it began and still lives, once. The first
// script's procedure destroys its own object, which takes its script out of the list and moves the list's last
// record into its slot: the last script's procedure still runs, and only once.
enum class Listed { Critter, Item, Spatial };

struct Walk {
    const char* name;
    int proc;
    Listed type;
    void (*walk)(class ScriptWalk& t);
};

void PrintTo(const Walk& w, std::ostream* out)
{
    *out << w.name;
}

constexpr const char* WALK_COUNT = "walk_count";
// The chest's line of the sample's script list.
constexpr int CHEST_LINE = 2;

class ScriptWalk : public ScriptDestroy, public testing::WithParamInterface<Walk> {
public:
    // A pistol lying beside the raider with a new script of its own.
    Object* item_beside_raider()
    {
        Object* item = nullptr;
        if (obj_pid_new(&item, WORLD_PISTOL_PID) == -1
            || obj_move_to_tile(item, raider->tile + 1, raider->elevation, nullptr) == -1
            || script_probe_give(item) == -1) {
            ADD_FAILURE() << "no scripted item";
            return nullptr;
        }
        return item;
    }

    // The first script's object destroys itself; the last script counts its runs.
    Object* first = nullptr;
    Object* last = nullptr;
};

TEST_P(ScriptWalk, TheScriptMovedIntoADestroyedOnesPlaceStillRunsOnce)
{
    const Walk& w = GetParam();
    switch (w.type) {
    case Listed::Critter:
        first = guard;
        probe(first, w.proc, ProbeVictim::Self);
        last = raider;
        ASSERT_NE(script_probe_give(last), -1);
        break;
    case Listed::Item: {
        // The explosion loads a script's program to learn whether it has a damage procedure: loading this one
        // runs its start code, which destroys its item.
        first = item_beside_raider();
        ASSERT_NE(first, nullptr);
        Script* script;
        ASSERT_EQ(scr_ptr(first->sid, &script), 0);
        script->index = CHEST_LINE;
        ScriptAsm code = script_probe_self_destroying_start();
        ASSERT_TRUE(patch("data/scripts/chest.int", code.build()));
        last = item_beside_raider();
        break;
    }
    case Listed::Spatial:
        first = spatial_over(raider);
        probe(first, w.proc, ProbeVictim::Self);
        last = spatial_over(raider);
        break;
    }
    if (HasFatalFailure())
        return;
    ASSERT_NE(last, nullptr);
    ScriptAsm counter = script_probe_counter(w.proc, WALK_COUNT);
    ASSERT_NE(script_probe_install(last->sid, counter), nullptr);
    ASSERT_EQ(script_probe_count(WALK_COUNT), 0);
    ObjectHandle handle = obj_handle(first);
    {
        ObjectFreeCheck check;
        w.walk(*this);
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    EXPECT_EQ(script_probe_count(WALK_COUNT), 1) << "the last script's runs";
    expect_gone_and_playing(first, handle);
}

const Walk walks[] = {
    {"map_enter", SCRIPT_PROC_MAP_ENTER, Listed::Critter, [](ScriptWalk&) { scr_exec_map_enter_scripts(); }},
    {"map_update", SCRIPT_PROC_MAP_UPDATE, Listed::Critter, [](ScriptWalk&) { scr_exec_map_update_scripts(); }},
    {"load_all", SCRIPT_PROC_START, Listed::Critter, [](ScriptWalk&) { EXPECT_EQ(scr_load_all_scripts(), 0); }},
    {"explosion", SCRIPT_PROC_DAMAGE, Listed::Item,
        [](ScriptWalk& t) { EXPECT_EQ(scr_explode_scenery(nullptr, t.raider->tile, 3, t.raider->elevation), 0); }},
    {"spatial", SCRIPT_PROC_SPATIAL, Listed::Spatial,
        [](ScriptWalk& t) { EXPECT_EQ(scr_chk_spatials_in(t.raider, t.raider->tile, t.raider->elevation), 1); }},
};

INSTANTIATE_TEST_SUITE_P(EveryWalk, ScriptWalk, testing::ValuesIn(walks),
    [](const testing::TestParamInfo<Walk>& info) { return std::string(info.param.name); });

// An item used up by its use is looked up again after the use: the use ends with the map's update, whose
// scripts may have destroyed it already. A kit is used up on a roll of 1 in 10, a book always.
TEST_F(ScriptDestroy, AnItemTheMapUpdateDestroyedDuringItsUseIsNotUsedUpAgain)
{
    struct Used {
        const char* name;
        int pid;
        // Used on the guard (at full health: the skill has nothing to heal and goes straight to the update),
        // or read.
        bool on_guard;
    };
    const Used uses[] = {
        {"first_aid_kit", PID_FIRST_AID_KIT, true},
        {"doctors_bag", PID_DOCTOR_KIT, true},
        {"book", 73, false},
    };
    Proto* pistol;
    ASSERT_EQ(proto_ptr(WORLD_PISTOL_PID, &pistol), 0);
    const int fid = pistol->header.fid;
    // The first seed whose first draw of 1 to 10 is a 1: the kit's draw, which follows the update.
    int seed = 1;
    for (;; seed++) {
        roll_set_seed(seed);
        if (roll_random(1, 10) == 1)
            break;
    }
    for (const Used& use : uses) {
        SCOPED_TRACE(use.name);
        Proto* proto;
        ASSERT_EQ(proto_find_free_subnode(OBJ_TYPE_ITEM, &proto), 0);
        std::memset(proto, 0, sizeof(ItemProto));
        proto->header = {use.pid, -1, fid};
        proto->item.sid = -1;
        proto->item.data.type = ITEM_TYPE_MISC;
        Object* item;
        ASSERT_EQ(obj_pid_new(&item, use.pid), 0);
        obj_disconnect(item, nullptr);
        ASSERT_EQ(item_add_force(obj_dude, item, 1), 0);
        probe(guard, SCRIPT_PROC_MAP_UPDATE, ProbeVictim::Named, item);
        ASSERT_FALSE(HasFatalFailure());
        ObjectHandle handle = obj_handle(item);
        const int id = item->id;
        {
            ObjectFreeCheck check;
            roll_set_seed(seed);
            if (use.on_guard)
                EXPECT_EQ(obj_use_item_on(obj_dude, guard, item), 0);
            else
                EXPECT_EQ(obj_use_item(obj_dude, item), 0);
            EXPECT_EQ(object_free_check_strays(), 0);
        }
        EXPECT_EQ(inven_find_id(obj_dude, id), nullptr);
        expect_gone_and_playing(item, handle);
    }
}

// An elevator to another elevation of the same map closes the door the player left by; arriving there runs the
// map's update, whose scripts may destroy that door first.
TEST_F(ScriptDestroy, AnElevatorDoorTheMapUpdateDestroyedIsNotClosed)
{
    // An elevator door (one of the prototypes the elevator looks for) drawn as the house's door, beside the player.
    constexpr int ELEVATOR_DOOR_PID = 0x2000099;
    Proto* proto;
    ASSERT_EQ(proto_find_free_subnode(OBJ_TYPE_SCENERY, &proto), 0);
    std::memset(proto, 0, sizeof(SceneryProto));
    proto->header = {ELEVATOR_DOOR_PID, -1, door->fid};
    proto->scenery.sid = -1;
    Object* lift_door;
    ASSERT_EQ(obj_pid_new(&lift_door, ELEVATOR_DOOR_PID), 0);
    ASSERT_EQ(obj_move_to_tile(lift_door, obj_dude->tile + 2, obj_dude->elevation, nullptr), 0);
    probe(guard, SCRIPT_PROC_MAP_UPDATE, ProbeVictim::Named, lift_door);
    static int arrival;
    arrival = obj_dude->tile;
    scripts_set_elevator_hook([](int, int* map, int* elevation, int* tile) {
        *map = map_data.index;
        *elevation = 1;
        *tile = arrival;
        return 0;
    });
    ObjectHandle handle = obj_handle(lift_door);
    {
        ObjectFreeCheck check;
        scripts_request_elevator(1);
        scripts_check_state();
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    EXPECT_EQ(obj_dude->elevation, 1);
    expect_gone_and_playing(lift_door, handle);
}

// A copy of the map left more than six days ago: its dead become remains. Erasing the first body runs its destroy
// procedure, which destroys the second before the ageing reaches it: the second is passed over, not read.
TEST_F(ScriptDestroy, AgeingTheDeadPassesOverABodyAnEarlierOnesDestroyProcedureTookAway)
{
    constexpr int REMAINS_PID = 0x5000004;
    for (Object* critter : {guard, raider}) {
        critter->data.critter.hp = 0;
        critter->data.critter.combat.results |= 0x80;
        ASSERT_TRUE(critter_is_dead(critter));
    }
    const int guard_tile = guard->tile;
    const int raider_tile = raider->tile;
    const int elevation = guard->elevation;
    const int guard_pid = guard->pid;
    const int raider_pid = raider->pid;
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
        ASSERT_NE(o, raider) << "the guard comes first in the map's order";
        if (o == guard)
            break;
    }
    // The guard's script file as the copy's load finds it: its destroy procedure destroys the raider.
    ScriptAsm code = script_probe_tile_destroyer(SCRIPT_PROC_DESTROY, raider_tile, elevation, raider_pid);
    ASSERT_TRUE(patch("data/scripts/guard.int", code.build()));
    forget_after("data/MAPS/S13ENT.SAV");
    ASSERT_EQ(map_save_in_game(false), 0);
    ASSERT_TRUE(std::filesystem::exists("data/MAPS/S13ENT.SAV"));
    set_game_time(game_time() + 145 * 36000);
    {
        ObjectFreeCheck check;
        char name[] = "s13ent.map";
        ASSERT_EQ(map_load(name), 0);
        EXPECT_EQ(object_free_check_strays(), 0);
    }
    ASSERT_STREQ(map_data.name, "S13ENT.SAV");
    int remains_guard = 0;
    int remains_raider = 0;
    int bodies = 0;
    for (Object* o = obj_find_first_at(elevation); o != nullptr; o = obj_find_next_at()) {
        remains_guard += o->pid == REMAINS_PID && o->tile == guard_tile;
        remains_raider += o->pid == REMAINS_PID && o->tile == raider_tile;
        bodies += (o->pid == guard_pid && o->tile == guard_tile) || (o->pid == raider_pid && o->tile == raider_tile);
    }
    EXPECT_EQ(remains_guard, 1) << "the guard's body became remains";
    EXPECT_EQ(remains_raider, 0) << "the raider was gone before its turn came";
    EXPECT_EQ(bodies, 0);
}

} // namespace
