// Combat on the started sample game: a whole fight between the guard and the raider on the sample map with a
// seeded generator, the rules between rounds, saving and loading a combat in progress, and the location lines.
#include "game/rules/combat.h"
#include "game/rules/combat_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/actions.h"
#include "game/rules/combat_ai.h"
#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/roll.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/gconfig.h"
#include "game/base/config.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/shell/display.h"
#include "game/world/proto.h"
#include "game/world/tile.h"
#include "game/world/tile_refresh.h"
#include "plib/vxw/win.h"
#include "plib/db/db.h"
#include "plib/vxw/text.h"
#include "support/game_start_fixture.h"
#include "support/kept_game.h"
#include "support/sample_copy.h"
#include "support/sample_world.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The messages the monitor takes, each ended by a newline.
std::string monitor_text;
struct MonitorCapture {
    MonitorCapture()
    {
        monitor_text.clear();
        display_set_print_hook([](const char* text) { monitor_text += std::string(text) + "\n"; });
    }
    ~MonitorCapture() { display_set_print_hook(nullptr); }
    const std::string& text() const { return monitor_text; }
    void clear() { monitor_text.clear(); }
};

// What the stand-in turns saw and did.
struct Turn {
    Object* critter;
    int ap;
    int time;
    int combatants;
};
struct Blow {
    Object* attacker;
    Object* defender;
    int flags;
    int damage;
    int defender_flags;
};

struct Fight {
    Object* guard = nullptr;
    Object* raider = nullptr;
    std::vector<Turn> turns;
    std::vector<Blow> blows;
    // Called on each turn before the stand-in plays it; may change the critters.
    void (*before)(Object* critter) = nullptr;
    bool save_on_guard_turn = 0;
    int saved_turn = -1;
    std::vector<Object*> saved_order;
    std::vector<Object*> saved_attackers;
};
Fight fight;

Object* opponent(Object* critter)
{
    return critter == fight.guard ? fight.raider : fight.guard;
}

// A critter's turn: punches its opponent while it has the action points; the player waits.
void play_turn(Object* critter)
{
    fight.turns.push_back({critter, critter->data.critter.combat.ap, game_time(), combat_combatant_count()});
    ObjectHandle self = obj_handle(critter);
    if (fight.before != nullptr)
        fight.before(critter);
    if (obj_from_handle(self) != critter)
        return;
    if (fight.turns.size() > 300) {
        // A fight that does not end is a failure, not a hang.
        ADD_FAILURE() << "the fight does not end";
        combat_end();
        return;
    }
    if (critter == obj_dude)
        return;
    if (fight.save_on_guard_turn && critter == fight.guard && fight.saved_turn == -1) {
        DB_FILE* out = db_fopen("combat.sav", "wb");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(combat_save(out), 0);
        db_fclose(out);
        fight.saved_turn = static_cast<int>(fight.turns.size());
        for (int i = 0; i < combat_list_count(); i++) {
            Object* listed = combat_list_at(i);
            fight.saved_order.push_back(listed);
            fight.saved_attackers.push_back(obj_from_handle(listed->data.critter.combat.whoHitMe));
        }
    }
    Object* target = opponent(critter);
    if (target == nullptr)
        return;
    while (critter->data.critter.combat.ap >= 3 && !critter_is_dead(target) && !critter_is_dead(critter)) {
        if (combat_attack(critter, target, HIT_MODE_PUNCH, HIT_LOCATION_UNCALLED) != 0)
            break;
        fight.blows.push_back({critter, main_ctd.defender, main_ctd.attackerFlags, main_ctd.defenderDamage,
            main_ctd.defenderFlags});
        combat_turn_run();
    }
}

const CombatTestHooks hooks = {
    .delete_critter = nullptr,
    .anim_begin = nullptr,
    .anim_finished = nullptr,
    .turn = play_turn,
    .player_input = nullptr,
};

// Attacks reach a stand-in for the animations that starts none, so that nothing but the resolution draws numbers.
struct QuietAttacks {
    QuietAttacks() { action_set_attack_hook([](Attack*) { return 0; }); }
    ~QuietAttacks() { action_set_attack_hook(nullptr); }
};

// The first seed whose first `count` draws, read as roll_random(1, 100), satisfy `want`; the generator is left
// seeded with it.
int seed_where(int count, const std::function<bool(const std::vector<int>&)>& want)
{
    std::vector<int> draws(count);
    for (int seed = 1; seed < 2000000; seed++) {
        roll_set_seed(seed);
        for (int& draw : draws)
            draw = roll_random(1, 100);
        if (want(draws)) {
            roll_set_seed(seed);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed found";
    return 1;
}

// The first seed after which `want`, drawing what it likes, answers true; the generator is left seeded with it.
int seed_drawing(const std::function<bool()>& want)
{
    for (int seed = 1; seed < 2000000; seed++) {
        roll_set_seed(seed);
        if (want()) {
            roll_set_seed(seed);
            return seed;
        }
    }
    ADD_FAILURE() << "no seed found";
    return 1;
}

// How many numbers the generator drew since it was seeded with `seed`: where its next four fall in the seeded
// sequence; -1 beyond 200.
int draws_since(int seed)
{
    int next[4];
    for (int& value : next)
        value = roll_random(0, INT_MAX - 1);
    roll_set_seed(seed);
    std::vector<int> sequence;
    for (int i = 0; i < 204; i++)
        sequence.push_back(roll_random(0, INT_MAX - 1));
    for (int at = 0; at <= 200; at++) {
        if (std::equal(next, next + 4, sequence.begin() + at))
            return at;
    }
    return -1;
}

class CombatFightTest : public KeptGameTest {
protected:
    void SetUp() override
    {
        KeptGameTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The start map: the house, its door and chest, the guard and the raider.
        char name[] = "s13ent.map";
        ASSERT_EQ(map_load(name), 0);
        // A started game shows the player, who is made hidden.
        obj_turn_on(obj_dude, nullptr);
        fight = Fight();
        for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
            if (object->id == WORLD_GUARD_ID)
                fight.guard = object;
            else if (object->id == WORLD_RAIDER_ID)
                fight.raider = object;
        }
        ASSERT_NE(fight.guard, nullptr);
        ASSERT_NE(fight.raider, nullptr);
        // Face to face, at full health.
        ASSERT_EQ(obj_move_to_tile(fight.raider, fight.guard->tile + 1, fight.guard->elevation, nullptr), 0);
        fight.guard->data.critter.hp = stat_level(fight.guard, STAT_MAXIMUM_HIT_POINTS);
        fight.raider->data.critter.hp = stat_level(fight.raider, STAT_MAXIMUM_HIT_POINTS);
        combat_set_test_hooks(&hooks);
        item_set_mp_cost_hook([](Object*, int, bool) { return 3; });
        roll_set_seed(1234);
    }
    void TearDown() override
    {
        item_set_mp_cost_hook(nullptr);
        combat_set_test_hooks(nullptr);
        KeptGameTest::TearDown();
    }

    // The sample pistol, loaded, in the critter's right hand; its prototype is handed back for changes.
    ItemProto* arm(Object* critter, int rounds)
    {
        Object* pistol = nullptr;
        EXPECT_EQ(obj_pid_new(&pistol, WORLD_PISTOL_PID), 0);
        obj_disconnect(pistol, nullptr);
        EXPECT_EQ(item_add_force(critter, pistol, 1), 0);
        pistol->flags |= OBJECT_IN_RIGHT_HAND;
        pistol->data.weapon.ammoQuantity = rounds;
        Proto* proto = nullptr;
        EXPECT_EQ(proto_ptr(WORLD_PISTOL_PID, &proto), 0);
        return &proto->item;
    }
    // Stands the critter that many hexes east of the guard, along its row.
    void place(Object* critter, int distance)
    {
        ASSERT_EQ(obj_move_to_tile(critter, fight.guard->tile + distance, fight.guard->elevation, nullptr), 0);
        ASSERT_EQ(obj_dist(fight.guard, critter), distance);
    }

    // A trader standing on the tile, at full health, in the guard's elevation.
    Object* bystander(int tile)
    {
        Object* critter = nullptr;
        EXPECT_EQ(obj_pid_new(&critter, 0x1000003), 0);
        if (critter == nullptr)
            return nullptr;
        EXPECT_EQ(obj_move_to_tile(critter, tile, fight.guard->elevation, nullptr), 0);
        critter->data.critter.hp = stat_level(critter, STAT_MAXIMUM_HIT_POINTS);
        return critter;
    }
    // No threshold or resistance against the damage type for the critter's prototype.
    static void bare(Object* critter, int type)
    {
        stat_set_bonus(critter, STAT_DAMAGE_THRESHOLD + type, -stat_get_base(critter, STAT_DAMAGE_THRESHOLD + type));
        stat_set_bonus(critter, STAT_DAMAGE_RESISTANCE + type, -stat_get_base(critter, STAT_DAMAGE_RESISTANCE + type));
    }
    // Sets the raider's armour so that the guard's chance at it with the hit mode and location is `want`.
    void tune_raider(int want, int hit_mode, int location)
    {
        // A chance above 95 reads as 95: step until the clamp no longer hides the rest.
        for (int i = 0; i < 4; i++) {
            int now = determine_to_hit(fight.guard, fight.raider, location, hit_mode);
            stat_set_bonus(fight.raider, STAT_ARMOR_CLASS,
                stat_get_bonus(fight.raider, STAT_ARMOR_CLASS) + now - want);
        }
        ASSERT_EQ(determine_to_hit(fight.guard, fight.raider, location, hit_mode), want);
    }

    STRUCT_664980 request(Object* attacker, Object* defender)
    {
        return {obj_handle(attacker), obj_handle(defender), 0, 0, 0, 0, INT_MAX, 0, 0, 0};
    }
};

TEST_F(CombatFightTest, GuardAndRaiderFightToTheEnd)
{
    Object* guard = fight.guard;
    Object* raider = fight.raider;
    const int guard_hits = critter_get_hits(guard);
    const int raider_hits = critter_get_hits(raider);
    const int start_time = game_time();
    const int experience = stat_pc_get(PC_STAT_EXPERIENCE);
    MonitorCapture debug;
    STRUCT_664980 start = request(raider, guard);
    combat(&start);

    // The first round runs in the request's order; later ones by sequence (player 14, raider 10, guard 8).
    ASSERT_GE(fight.turns.size(), 3u);
    EXPECT_EQ(fight.turns[0].critter, raider);
    EXPECT_EQ(fight.turns[1].critter, guard);
    EXPECT_EQ(fight.turns[2].critter, obj_dude);
    ASSERT_GT(stat_level(obj_dude, STAT_SEQUENCE), stat_level(raider, STAT_SEQUENCE));
    ASSERT_GT(stat_level(raider, STAT_SEQUENCE), stat_level(guard, STAT_SEQUENCE));
    const Object* order[3] = {obj_dude, raider, guard};
    for (size_t i = 3; i < fight.turns.size(); i++) {
        int round = static_cast<int>(i / 3);
        EXPECT_EQ(fight.turns[i].critter, order[i % 3]) << "turn " << i;
        // Each round took five seconds of game time.
        EXPECT_EQ(fight.turns[i].time, start_time + 50 * round) << "turn " << i;
    }
    // Every turn starts with the critter's full action points.
    for (const Turn& turn : fight.turns)
        EXPECT_EQ(turn.ap, stat_level(turn.critter, STAT_MAXIMUM_ACTION_POINTS));

    // The blows add up to what the critters lost; the raider died of the last one and was not hit again.
    int to_guard = 0;
    int to_raider = 0;
    int hits = 0;
    for (const Blow& blow : fight.blows) {
        EXPECT_EQ(blow.defender, opponent(blow.attacker));
        if ((blow.flags & DAM_HIT) == 0) {
            EXPECT_EQ(blow.damage, 0);
            continue;
        }
        hits++;
        (blow.defender == guard ? to_guard : to_raider) += blow.damage;
    }
    EXPECT_GT(hits, 3);
    ASSERT_FALSE(fight.blows.empty());
    const Blow& last = fight.blows.back();
    EXPECT_EQ(last.attacker, guard);
    EXPECT_NE(last.defender_flags & DAM_DEAD, 0);
    EXPECT_TRUE(critter_is_dead(raider));
    EXPECT_FALSE(critter_is_dead(guard));
    EXPECT_EQ(critter_get_hits(guard), guard_hits - to_guard);
    EXPECT_LE(raider_hits - to_raider, 0);
    // The round of the death was the last: nobody hostile was left.
    EXPECT_EQ(fight.turns.back().critter, guard);
    EXPECT_EQ(fight.turns.size() % 3, 0u);

    // Combat is over: the guard's kill earned the player its experience; the list is gone.
    EXPECT_EQ(combat_state & (COMBAT_STATE_RUNNING | COMBAT_STATE_PLAYER_INPUT), COMBAT_STATE_PLAYER_INPUT);
    EXPECT_EQ(combat_whose_turn(), nullptr);
    EXPECT_EQ(combat_list_count(), 0);
    EXPECT_EQ(stat_pc_get(PC_STAT_EXPERIENCE), experience + critter_kill_exps(raider));
    EXPECT_EQ(raider->data.critter.combat.ap, 0);
    EXPECT_EQ(obj_dude->data.critter.combat.ap, stat_level(obj_dude, STAT_MAXIMUM_ACTION_POINTS));
    // The messages named the raider as a woman and told of her death.
    EXPECT_NE(debug.text().find("Raider was hit for"), std::string::npos);
    EXPECT_NE(debug.text().find("and was killed.\n"), std::string::npos);
}

// A critter's outline, off between turns, is on the map's screen when its turn plays, not only in its word.
TEST_F(CombatFightTest, TheActingCrittersOutlineIsOnScreenWhenItsTurnPlays)
{
    static int outlined = -1;
    static Object* watched = nullptr;
    outlined = -1;
    watched = fight.raider;
    fight.before = [](Object* critter) {
        if (critter != watched || outlined != -1) {
            return;
        }
        Rect r;
        obj_bound(critter, &r);
        outlined = 0;
        int width = win_width(display_win);
        int height = win_height(display_win);
        for (int y = std::max(r.top, 0); y <= std::min(r.bottom, height - 1); y++) {
            for (int x = std::max(r.left, 0); x <= std::min(r.right, width - 1); x++) {
                int pixel = display_buf[y * width + x];
                outlined += pixel >= 243 && pixel <= 247 ? 1 : 0; // the colours of outline kind 1
            }
        }
    };
    tile_set_center(fight.raider->tile, 1 | 2);
    STRUCT_664980 start = request(fight.raider, fight.guard);
    combat(&start);
    EXPECT_GT(outlined, 0);
}

TEST_F(CombatFightTest, SavedCombatLoadsWithItsOrderAndGrudges)
{
    fight.save_on_guard_turn = true;
    STRUCT_664980 start = request(fight.raider, fight.guard);
    combat(&start);
    ASSERT_NE(fight.saved_turn, -1);
    ASSERT_EQ(fight.saved_order.size(), 3u);
    EXPECT_EQ(fight.saved_order[0], fight.raider);
    EXPECT_EQ(fight.saved_attackers[0], fight.guard);
    EXPECT_EQ(fight.saved_attackers[1], fight.raider);

    // The map's records would hold each attacker as a combat identifier: loading turns them back.
    for (size_t i = 0; i < fight.saved_order.size(); i++) {
        CombatData* data = &fight.saved_order[i]->data.critter.combat;
        data->whoHitMe = OBJ_HANDLE_NONE;
        data->whoHitMeCid = fight.saved_attackers[i] != nullptr ? fight.saved_attackers[i]->cid : -1;
    }
    DB_FILE* in = db_fopen("combat.sav", "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(combat_load(in), 0);
    db_fclose(in);
    EXPECT_TRUE(combat_running());
    EXPECT_EQ(combat_combatant_count(), 3);
    ASSERT_EQ(combat_list_count(), 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(combat_list_at(i), fight.saved_order[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(combat_list_at(i)->cid, i);
        EXPECT_EQ(obj_from_handle(combat_list_at(i)->data.critter.combat.whoHitMe), fight.saved_attackers[static_cast<size_t>(i)]) << i;
    }
    // Resuming starts with the player's turn; the raider is dead, so the round ends the combat.
    fight.turns.clear();
    combat(nullptr);
    ASSERT_FALSE(fight.turns.empty());
    EXPECT_EQ(fight.turns[0].critter, obj_dude);
    EXPECT_FALSE(combat_running());

    // A list of another length than saved is refused, and nothing is left running.
    obj_erase_object(fight.raider, nullptr);
    in = db_fopen("combat.sav", "rb");
    EXPECT_EQ(combat_load(in), -1);
    db_fclose(in);
    EXPECT_FALSE(combat_running());
    EXPECT_EQ(combat_whose_turn(), nullptr);
}

TEST_F(CombatFightTest, ALoadedCombatGivesEveryoneAfterThePlayerATurnWhenOneBeforeIsDestroyed)
{
    // The second round's order is the guard, the player, the raider and a trader who joined: saved in the
    // player's turn, loaded, and the guard destroyed in the player's resumed turn, the raider and the trader
    // still play the round, in order.
    static Object* trader;
    static bool saved;
    static bool resumed;
    trader = bystander(tile_num_in_direction(fight.guard->tile, 3, 4));
    ASSERT_NE(trader, nullptr);
    trader->data.critter.combat.maneuver |= CRITTER_MANEUVER_ENGAGING;
    stat_set_bonus(fight.guard, STAT_SEQUENCE, 40 - stat_get_base(fight.guard, STAT_SEQUENCE));
    stat_set_bonus(obj_dude, STAT_SEQUENCE, 30 - stat_get_base(obj_dude, STAT_SEQUENCE));
    stat_set_bonus(fight.raider, STAT_SEQUENCE, 20 - stat_get_base(fight.raider, STAT_SEQUENCE));
    stat_set_bonus(trader, STAT_SEQUENCE, 10 - stat_get_base(trader, STAT_SEQUENCE));
    saved = false;
    resumed = false;
    fight.before = [](Object* critter) {
        // No blows: the turns alone are watched.
        critter->data.critter.combat.ap = 0;
        if (critter != obj_dude)
            return;
        if (!saved) {
            // The first round has three; the trader joins at its end.
            if (combat_combatant_count() < 4)
                return;
            saved = true;
            DB_FILE* out = db_fopen("resume.sav", "wb");
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(combat_save(out), 0);
            db_fclose(out);
            for (int i = 0; i < combat_list_count(); i++)
                fight.saved_order.push_back(combat_list_at(i));
            combat_state |= COMBAT_STATE_END_REQUESTED;
        } else if (!resumed) {
            resumed = true;
            ASSERT_EQ(obj_erase_object(fight.guard, nullptr), 0);
            fight.guard = nullptr;
        } else {
            combat_state |= COMBAT_STATE_END_REQUESTED;
        }
    };
    STRUCT_664980 start = request(fight.guard, fight.raider);
    combat(&start);
    ASSERT_TRUE(saved);
    ASSERT_EQ(fight.saved_order, (std::vector<Object*>{fight.guard, obj_dude, fight.raider, trader}));
    ASSERT_FALSE(combat_running());

    DB_FILE* in = db_fopen("resume.sav", "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(combat_load(in), 0);
    db_fclose(in);
    ASSERT_TRUE(combat_running());
    fight.turns.clear();
    combat(nullptr);
    std::vector<Object*> turns;
    for (const Turn& turn : fight.turns)
        turns.push_back(turn.critter);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(turns, (std::vector<Object*>{obj_dude, fight.raider, trader, obj_dude}));
    EXPECT_FALSE(combat_running());
}

TEST_F(CombatFightTest, SectionOutsideCombatIsTheStateAlone)
{
    DB_FILE* out = db_fopen("idle.sav", "wb");
    ASSERT_EQ(combat_save(out), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("idle.sav", "rb");
    EXPECT_EQ(db_filelength(in), 4);
    EXPECT_EQ(combat_load(in), 0);
    EXPECT_EQ(combat_load(in), -1) << "a short section";
    db_fclose(in);
    EXPECT_EQ(combat_state, COMBAT_STATE_PLAYER_INPUT);
}

TEST_F(CombatFightTest, CorruptSectionIsRefused)
{
    // Running, with zones that do not fit the list they describe: state, turn, free move, experience, the two
    // zones, the list's length, the player's number, then the list.
    const struct {
        const char* what;
        std::vector<int> words;
    } cases[] = {
        {"zones larger than the list", {1, 0, 0, 0, 3, 3, 3, 0, 0, 1, 2}},
        {"zones whose sum passes the largest number", {1, 0, 0, 0, 0x7FFFFFFF, 1, 3, 0, 0, 1, 2}},
        {"a negative zone", {1, 0, 0, 0, -1, 2, 3, 0, 0, 1, 2}},
    };
    for (const auto& c : cases) {
        DB_FILE* out = db_fopen("bad.sav", "wb");
        for (int word : c.words)
            db_fwriteInt32(out, word);
        db_fclose(out);
        DB_FILE* in = db_fopen("bad.sav", "rb");
        EXPECT_EQ(combat_load(in), -1) << c.what;
        db_fclose(in);
        EXPECT_FALSE(combat_running()) << c.what;
        EXPECT_EQ(combat_list_count(), 0) << c.what;
    }
}

TEST_F(CombatFightTest, BetweenRoundsTheDisengagedLeaveAndTheRestKeepFighting)
{
    fight.before = [](Object* critter) {
        if (fight.turns.size() <= 3) {
            // First round: the guard disengages (flags exactly 2); the raider is engaged and fleeing (6).
            // Nobody strikes: a blow makes those who see it engaged (0x1), and a struck guard would want
            // to join again.
            critter->data.critter.combat.ap = 0;
            if (critter == fight.guard)
                critter->data.critter.combat.maneuver = 2;
            if (critter == fight.raider)
                critter->data.critter.combat.maneuver = 6;
        } else if (critter == obj_dude) {
            combat_end();
        }
    };
    STRUCT_664980 start = request(fight.raider, fight.guard);
    combat(&start);
    ASSERT_EQ(fight.turns.size(), 4u);
    EXPECT_EQ(fight.turns[3].critter, obj_dude);
    // The guard left; the player and the raider stayed.
    EXPECT_EQ(fight.turns[3].combatants, 2);
    EXPECT_EQ(combat_state & (COMBAT_STATE_RUNNING | COMBAT_STATE_END_REQUESTED), 0u);
}

TEST_F(CombatFightTest, ThePlayerAloneEndsAfterOneRound)
{
    int start_time = game_time();
    combat(nullptr);
    ASSERT_EQ(fight.turns.size(), 1u);
    EXPECT_EQ(fight.turns[0].critter, obj_dude);
    EXPECT_EQ(game_time(), start_time + 50);
    EXPECT_EQ(combat_state, COMBAT_STATE_PLAYER_INPUT);
}

TEST_F(CombatFightTest, RequestFromAnotherElevationStartsNothing)
{
    int elevation = fight.guard->elevation;
    fight.guard->elevation = elevation + 1;
    fight.raider->elevation = elevation + 1;
    STRUCT_664980 start = request(fight.raider, fight.guard);
    combat(&start);
    EXPECT_TRUE(fight.turns.empty());
    // With only the attacker away, combat starts.
    fight.guard->elevation = elevation;
    fight.before = [](Object* critter) {
        if (critter == obj_dude)
            combat_end();
    };
    combat(&start);
    EXPECT_FALSE(fight.turns.empty());
    fight.raider->elevation = elevation;
}

TEST_F(CombatFightTest, KnockedDownCritterPaysToStandUp)
{
    fight.before = [](Object* critter) {
        if (critter == obj_dude)
            combat_end();
    };
    fight.guard->data.critter.combat.results = DAM_KNOCKED_DOWN;
    STRUCT_664980 start = request(fight.guard, fight.raider);
    combat(&start);
    ASSERT_FALSE(fight.turns.empty());
    EXPECT_EQ(fight.turns[0].critter, fight.guard);
    EXPECT_EQ(fight.turns[0].ap, stat_level(fight.guard, STAT_MAXIMUM_ACTION_POINTS) - 3);
    EXPECT_EQ(fight.guard->data.critter.combat.results & DAM_KNOCKED_DOWN, 0);
}

TEST_F(CombatFightTest, CritterLeavingTheMapLeavesTheCombat)
{
    static int combatants;
    static int listed;
    static Object* second;
    fight.before = [](Object* critter) {
        if (critter != obj_dude)
            return;
        fight.raider->data.critter.combat.ap = 5;
        combat_delete_critter(fight.raider);
        // A critter no longer listed is ignored.
        combat_delete_critter(fight.raider);
        combatants = combat_combatant_count();
        listed = combat_list_count();
        second = combat_list_at(1);
        combat_end();
    };
    STRUCT_664980 start = request(fight.guard, fight.raider);
    combat(&start);
    ASSERT_EQ(fight.turns.size(), 3u);
    EXPECT_EQ(fight.turns[2].combatants, 3);
    // The player moved up into the raider's slot, once.
    EXPECT_EQ(combatants, 2);
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(second, obj_dude);
    EXPECT_EQ(fight.raider->data.critter.combat.ap, 0);
    EXPECT_EQ(fight.raider->data.critter.combat.whoHitMe, OBJ_HANDLE_NONE);
    EXPECT_EQ(fight.raider->data.critter.combat.whoHitMeCid, -1);
}

TEST_F(CombatFightTest, ACritterLeavingKeepsEveryoneElsesSideAndTurn)
{
    // A bystander stands after the combatants. Whoever leaves, and in whoever's turn, the others keep their
    // sides and order, and the round goes on with the critter after the one whose turn it is.
    static Object* trader;
    static Object* leaver;
    static Object* leave_in;
    static std::vector<Object*> order_after;
    static int combatants_after;
    struct Case {
        const char* name;
        Object** leaver;
        Object** leave_in;
        std::vector<Object**> turns;
        std::vector<Object**> order;
    };
    static Object* dude;
    dude = obj_dude;
    const Case cases[] = {
        {"the raider, in the player's turn", &fight.raider, &dude, {&fight.guard, &fight.raider, &dude},
            {&fight.guard, &dude, &trader}},
        {"the guard, in the raider's turn", &fight.guard, &fight.raider, {&fight.guard, &fight.raider, &dude},
            {&fight.raider, &dude, &trader}},
        {"the raider, in its own turn", &fight.raider, &fight.raider, {&fight.guard, &fight.raider, &dude},
            {&fight.guard, &dude, &trader}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* guard = fight.guard;
        Object* raider = fight.raider;
        trader = bystander(tile_num_in_direction(guard->tile, 3, 4));
        ASSERT_NE(trader, nullptr);
        // Knocked out, it stays out of the fight.
        trader->data.critter.combat.results |= DAM_KNOCKED_OUT;
        leaver = *c.leaver;
        leave_in = *c.leave_in;
        order_after.clear();
        combatants_after = -1;
        fight.turns.clear();
        fight.before = [](Object* critter) {
            if (critter == leave_in && combatants_after == -1) {
                combat_delete_critter(leaver);
                combatants_after = combat_combatant_count();
                for (int i = 0; i < combat_list_count(); i++)
                    order_after.push_back(combat_list_at(i));
            }
            // No blows: the punches would reach a critter no longer listed. The player ends the fight at once.
            critter->data.critter.combat.ap = 0;
            if (critter == obj_dude)
                combat_state |= COMBAT_STATE_END_REQUESTED;
        };
        STRUCT_664980 start = request(guard, raider);
        combat(&start);
        EXPECT_EQ(combatants_after, 2);
        ASSERT_EQ(order_after.size(), c.order.size());
        for (size_t i = 0; i < c.order.size(); i++)
            EXPECT_EQ(order_after[i], *c.order[i]) << "slot " << i;
        ASSERT_EQ(fight.turns.size(), c.turns.size());
        for (size_t i = 0; i < c.turns.size(); i++)
            EXPECT_EQ(fight.turns[i].critter, *c.turns[i]) << "turn " << i;
        EXPECT_FALSE(combat_running());
        fight.guard = guard;
        fight.raider = raider;
        ASSERT_EQ(obj_erase_object(trader, nullptr), 0);
    }
}

TEST_F(CombatFightTest, ACritterDestroyedInItsTurnEndsItThereAndTheFightGoesOn)
{
    // The raider's turn destroys it, and a new critter takes its memory: the rest of the turn and the list must
    // not take the newcomer for the raider.
    static Object* newcomer;
    static ObjectHandle past_the_end;
    newcomer = nullptr;
    past_the_end = 1;
    fight.before = [](Object* critter) {
        if (critter != fight.raider)
            return;
        int fid = critter->fid;
        int listed = combat_list_count();
        ASSERT_EQ(obj_erase_object(critter, nullptr), 0);
        fight.raider = nullptr;
        past_the_end = combat_list[listed - 1];
        ASSERT_EQ(obj_new(&newcomer, fid, -1), 0);
        newcomer->data.critter.combat.damageLastTurn = 7;
        newcomer->outline = 0;
    };
    Object* raider = fight.raider;
    STRUCT_664980 start = request(fight.guard, fight.raider);
    combat(&start);
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(newcomer, raider) << "the newcomer took other memory: the test shows less than it should";
    EXPECT_EQ(past_the_end, OBJ_HANDLE_NONE);
    EXPECT_EQ(newcomer->data.critter.combat.damageLastTurn, 7);
    EXPECT_EQ(newcomer->outline, 0u);
    EXPECT_FALSE(combat_running());
}

TEST_F(CombatFightTest, ACritterTheBlowStruckDestroyedWhileItPlaysIsNotReachedWhenItEnds)
{
    // The blow also struck a bystander lying down, as a burst does: no sequence names one who does not react,
    // so only the attack being played still does when the bystander is destroyed.
    combat_state |= COMBAT_STATE_RUNNING;
    Object* raider = fight.raider;
    Object* struck = bystander(tile_num_in_direction(raider->tile, 1, 1));
    ASSERT_NE(struck, nullptr);
    struck->data.critter.combat.results |= DAM_KNOCKED_DOWN;
    ASSERT_EQ(combat_attack(fight.guard, raider, HIT_MODE_PUNCH, HIT_LOCATION_UNCALLED), 0);
    ASSERT_EQ(main_ctd.extrasLength, 0);
    main_ctd.extras[0] = struck;
    main_ctd.extrasDamage[0] = 5;
    main_ctd.extrasLength = 1;
    int tile = struck->tile;
    ASSERT_EQ(obj_erase_object(struck, nullptr), 0);
    EXPECT_EQ(main_ctd.extrasLength, 0);

    Object* newcomer = bystander(tile);
    EXPECT_EQ(newcomer, struck) << "the newcomer took other memory: the test shows less than it should";
    ASSERT_NE(newcomer, nullptr);
    int hp = newcomer->data.critter.hp;
    combat_turn_run();
    EXPECT_EQ(newcomer->data.critter.hp, hp);
    EXPECT_EQ(newcomer->data.critter.combat.whoHitMe, OBJ_HANDLE_NONE);
    EXPECT_EQ(newcomer->data.critter.combat.results, 0);
    combat_state &= ~COMBAT_STATE_RUNNING;
}

TEST_F(CombatFightTest, GunToHitCountsDistancePerceptionAndTheLine)
{
    Object* guard = fight.guard;
    // The attacks run as in combat: their sequences count in the combat loop, which spends the rounds.
    combat_state |= COMBAT_STATE_RUNNING;
    Object* raider = fight.raider;
    ItemProto* pistol = arm(guard, 12);
    const int hit_mode = HIT_MODE_RIGHT_WEAPON_PRIMARY;
    ASSERT_EQ(item_w_subtype(item_hit_with(guard, hit_mode), hit_mode), ATTACK_CLASS_GUN);
    // The guard's perception of 4 makes 8 hexes the distance without a penalty.
    const int perception = stat_level(guard, STAT_PERCEPTION);
    ASSERT_EQ(perception, 4);
    const int base = skill_level(guard, 0) - stat_level(raider, STAT_ARMOR_CLASS);
    struct Case {
        const char* what;
        int distance;
        int location;
        int weapon_perk;
        int blinded;
        int min_strength;
        int expected;
    } cases[] = {
        {"at twice perception", 8, HIT_LOCATION_TORSO, -1, 0, 0, base},
        {"closer", 3, HIT_LOCATION_TORSO, -1, 0, 0, base + 4 * 5},
        {"closest counts at most twice perception", 1, HIT_LOCATION_TORSO, -1, 0, 0, base + 4 * 7},
        {"further", 10, HIT_LOCATION_TORSO, -1, 0, 0, base - 4 * 2},
        {"at the range", 15, HIT_LOCATION_TORSO, -1, 0, 0, base - 4 * 7},
        {"long-range weapon", 10, HIT_LOCATION_TORSO, 58, 0, 0, base + 4 * 6},
        {"accurate weapon", 8, HIT_LOCATION_TORSO, 59, 0, 0, base + 20},
        {"the head, whole for guns", 8, HIT_LOCATION_HEAD, -1, 0, 0, base - 40},
        {"the eyes", 8, HIT_LOCATION_EYES, -1, 0, 0, base - 60},
        {"two points short of strength", 8, HIT_LOCATION_TORSO, -1, 0, 2, base - 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        place(raider, c.distance);
        pistol->data.weapon.perk = c.weapon_perk;
        pistol->data.weapon.minStrength = c.min_strength == 0 ? 1 : stat_level(guard, STAT_STRENGTH) + c.min_strength;
        guard->data.critter.combat.results = c.blinded;
        int chance = determine_to_hit(guard, raider, c.location, hit_mode);
        EXPECT_EQ(chance, std::min(c.expected, 95));
        // Without the distance term the rest is the same.
        if (c.weapon_perk != 58) {
            int term = -4 * std::max(c.distance - 2 * perception, -2 * perception);
            EXPECT_EQ(determine_to_hit_no_range(guard, raider, c.location, hit_mode), std::min(c.expected - term, 95));
        }
    }
    pistol->data.weapon.perk = -1;
    pistol->data.weapon.minStrength = 1;

    // Blinded: each hex beyond the free distance costs 12 instead of 4, besides the 25 of blindness (the
    // blinded guard's own perception and skill are read as they stand).
    guard->data.critter.combat.results = DAM_BLIND;
    const int blind_perception = stat_level(guard, STAT_PERCEPTION);
    const int blind_base = skill_level(guard, 0) - stat_level(raider, STAT_ARMOR_CLASS) - 25;
    for (int distance : {1, 2 * blind_perception, 2 * blind_perception + 3}) {
        SCOPED_TRACE(distance);
        place(raider, distance);
        int d = std::max(distance - 2 * blind_perception, -2 * blind_perception);
        EXPECT_EQ(determine_to_hit(guard, raider, HIT_LOCATION_TORSO, hit_mode),
            std::min(blind_base + (d >= 0 ? -12 * d : -4 * d), 95));
    }
    guard->data.critter.combat.results = 0;
    pistol->data.weapon.perk = -1;
    pistol->data.weapon.minStrength = 1;

    // Each critter on the line of fire costs 10.
    place(raider, 8);
    ASSERT_EQ(obj_move_to_tile(obj_dude, guard->tile + 4, guard->elevation, nullptr), 0);
    EXPECT_EQ(determine_to_hit(guard, raider, HIT_LOCATION_TORSO, hit_mode), base - 10);
    int count = -1;
    EXPECT_EQ(combat_is_shot_blocked(guard, guard->tile, raider->tile, raider, &count), 0);
    EXPECT_EQ(count, 1);

    // The gun reaches exactly its range.
    obj_move_to_tile(obj_dude, guard->tile - 400, guard->elevation, nullptr);
    guard->data.critter.combat.ap = 20;
    place(raider, 16);
    EXPECT_EQ(combat_attack(guard, raider, hit_mode, HIT_LOCATION_UNCALLED), -1);
    EXPECT_EQ(guard->data.critter.combat.ap, 20);
    EXPECT_EQ(combat_check_bad_shot(guard, raider, hit_mode, false), 2);
    place(raider, 15);
    EXPECT_EQ(combat_check_bad_shot(guard, raider, hit_mode, false), 0);
    EXPECT_EQ(combat_attack(guard, raider, hit_mode, HIT_LOCATION_UNCALLED), 0);
    EXPECT_EQ(main_ctd.ammoQuantity, 1);
    combat_turn_run();
    EXPECT_EQ(item_w_curr_ammo(item_hit_with(guard, hit_mode)), 11) << "the round is spent when the animation ends";
}

TEST_F(CombatFightTest, GunDamageOfTheWorkedNumbers)
{
    Object* guard = fight.guard;
    Object* raider = fight.raider;
    // A pistol that always does 10 against threshold 2 and resistance 20.
    ItemProto* pistol = arm(guard, 12);
    pistol->data.weapon.minDamage = 10;
    pistol->data.weapon.maxDamage = 10;
    stat_set_bonus(raider, STAT_DAMAGE_THRESHOLD, 2 - stat_get_base(raider, STAT_DAMAGE_THRESHOLD));
    stat_set_bonus(raider, STAT_DAMAGE_RESISTANCE, 20 - stat_get_base(raider, STAT_DAMAGE_RESISTANCE));
    struct Case {
        const char* what;
        int multiplier;
        int team;
        int difficulty;
        int flags;
        int expected;
    } cases[] = {
        {"normal", 2, 0, 1, 0, 7},
        {"double", 4, 0, 1, 0, 15},
        {"easy, another team", 2, 1, 0, 0, 4},
        {"hard, another team", 2, 1, 2, 0, 8},
        {"armour bypassed", 2, 0, 1, DAM_BYPASS, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guard->data.critter.combat.team = c.team;
        config_set_value(&game_config, "preferences", "combat_difficulty", c.difficulty);
        Attack attack;
        combat_ctd_init(&attack, guard, raider, HIT_MODE_RIGHT_WEAPON_PRIMARY, HIT_LOCATION_TORSO);
        attack.attackerFlags = DAM_HIT;
        attack.defenderFlags = c.flags;
        compute_damage(&attack, 1, c.multiplier);
        EXPECT_EQ(attack.defenderDamage, c.expected);
        // A gun knocks nobody back.
        EXPECT_EQ(attack.defenderKnockback, 0);
        compute_damage(&attack, 3, c.multiplier);
        EXPECT_EQ(attack.defenderDamage, 3 * c.expected);
    }
    guard->data.critter.combat.team = 0;

    // The player's finesse adds 30 to the resistance: 8 - 8 x 50 / 100 = 4.
    arm(obj_dude, 12);
    trait_set(4, -1);
    Attack attack;
    combat_ctd_init(&attack, obj_dude, raider, HIT_MODE_RIGHT_WEAPON_PRIMARY, HIT_LOCATION_TORSO);
    attack.attackerFlags = DAM_HIT;
    compute_damage(&attack, 1, 2);
    EXPECT_EQ(attack.defenderDamage, 4);
    trait_set(-1, -1);
}

TEST_F(CombatFightTest, BurstSpendsTheRoundsItFires)
{
    Object* guard = fight.guard;
    // The attacks run as in combat: their sequences count in the combat loop, which spends the rounds.
    combat_state |= COMBAT_STATE_RUNNING;
    ItemProto* pistol = arm(guard, 5);
    // The secondary attack becomes a burst of up to 6 rounds (the magazine holds 12).
    pistol->extendedFlags = (pistol->extendedFlags & ~0xF0) | 0x70;
    pistol->data.weapon.rounds = 6;
    const int hit_mode = HIT_MODE_RIGHT_WEAPON_SECONDARY;
    ASSERT_EQ(item_w_anim(guard, hit_mode), ANIM_FIRE_BURST);
    Object* weapon = item_hit_with(guard, hit_mode);
    struct Case {
        int loaded;
        int used;
    } cases[] = {{5, 5}, {6, 6}, {12, 6}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded);
        item_w_set_curr_ammo(weapon, c.loaded);
        place(fight.raider, 2);
        guard->data.critter.combat.ap = 20;
        ASSERT_EQ(combat_attack(guard, fight.raider, hit_mode, HIT_LOCATION_UNCALLED), 0);
        EXPECT_EQ(main_ctd.ammoQuantity, c.used);
        EXPECT_LE(main_ctd.extrasLength, EXPLOSION_TARGET_COUNT);
        combat_turn_run();
        EXPECT_EQ(item_w_curr_ammo(weapon), c.loaded - c.used);
        fight.raider->data.critter.hp = stat_level(fight.raider, STAT_MAXIMUM_HIT_POINTS);
        fight.raider->data.critter.combat.results = 0;
    }
}

TEST_F(CombatFightTest, ExplosionTakesAtMostSixCrittersAroundItsCentre)
{
    Object* raider = fight.raider;
    Object* guard = fight.guard;
    // The raider is the centre; the guard stands beside it and the player far away.
    place(raider, 1);
    Attack attack;
    combat_ctd_init(&attack, obj_dude, raider, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    attack.attackerFlags = DAM_HIT;
    compute_explosion_on_extras(&attack, 0, false, 1);
    ASSERT_EQ(attack.extrasLength, 1);
    EXPECT_EQ(attack.extras[0], guard);
    EXPECT_EQ(attack.extrasDamage[0], 0) << "without damage";
    EXPECT_EQ(attack.extrasHitLocation[0], HIT_LOCATION_TORSO);

    // Eight more critters around the raider: the first six found are taken, the raider never.
    for (int i = 0; i < 8; i++) {
        Object* critter = nullptr;
        ASSERT_EQ(obj_pid_new(&critter, 0x1000004), 0);
        int ring = i < 5 ? 1 : 2;
        int tile = tile_num_in_direction(raider->tile, (i + 1) % 6, ring);
        ASSERT_EQ(obj_move_to_tile(critter, tile, raider->elevation, nullptr), 0);
        critter->data.critter.hp = 20;
    }
    combat_ctd_init(&attack, obj_dude, raider, HIT_MODE_PUNCH, HIT_LOCATION_TORSO);
    attack.attackerFlags = DAM_HIT;
    compute_explosion_on_extras(&attack, 0, false, 0);
    EXPECT_EQ(attack.extrasLength, EXPLOSION_TARGET_COUNT);
    for (int i = 0; i < attack.extrasLength; i++) {
        EXPECT_NE(attack.extras[i], raider);
        EXPECT_GT(attack.extrasDamage[i], 0);
        for (int j = 0; j < i; j++)
            EXPECT_NE(attack.extras[i], attack.extras[j]);
    }
}

TEST_F(CombatFightTest, LocationLinesNameTheBodyPart)
{
    const std::string guard_name = object_name(fight.guard);
    Attack attack;
    combat_ctd_init(&attack, fight.raider, fight.guard, HIT_MODE_PUNCH, HIT_LOCATION_HEAD);
    attack.attackerFlags = DAM_HIT;
    attack.defenderDamage = 4;
    attack.defenderFlags = DAM_KNOCKED_DOWN;
    MonitorCapture debug;
    combat_display(&attack);
    EXPECT_EQ(debug.text(), guard_name + " was hit in the head for 4 hit points and knocked down.\n");
    debug.clear();
    combat_ctd_init(&attack, fight.raider, fight.guard, HIT_MODE_PUNCH, HIT_LOCATION_LEFT_LEG);
    attack.attackerFlags = DAM_HIT | DAM_CRITICAL;
    attack.defenderDamage = 1;
    attack.criticalMessageId = 5000;
    combat_display(&attack);
    EXPECT_EQ(debug.text(), guard_name + " was critically hit in the left leg for 1 hit point, a telling blow.\n");
}

// A burst splits its rounds over three lines: a centre group of R / 3, of which max(1, R / 6) are rolled at the
// defender and the rest of the group less the rolled hits (for 6 rounds and more) go down the centre line; R / 3
// down the left line; the rest down the right one; below 3 rounds the one rolled comes out of the right line's
// share. The side lines aim beside a point 3 hexes out when the defender is nearer, else beside the defender.
// Traders stand where the side lines aim and behind the defender on the centre line, and every shot that
// reaches them on a line hits, so each takes what its line carries. With the defender in reach the rolled
// rounds and the centre line's hit it; out of its reach the stray roll spares the trader behind it, only the
// lines hit, and that still makes the attack a hit; a burst that hits nothing comes down on the trader behind.
// Each roll and each round's damage is one draw of the seeded generator.
TEST_F(CombatFightTest, BurstSplitsItsRoundsOverThreeLines)
{
    QuietAttacks quiet;
    Object* guard = fight.guard;
    Object* raider = fight.raider;
    ASSERT_LT(game_time(), 864000) << "no critical rolls yet";
    obj_move_to_tile(obj_dude, guard->tile - 400, guard->elevation, nullptr);
    // An open stretch of the map, far from everything else.
    ASSERT_EQ(obj_move_to_tile(guard, 28100, guard->elevation, nullptr), 0);
    ItemProto* pistol = arm(guard, 12);
    pistol->extendedFlags = (pistol->extendedFlags & ~0xF0) | 0x70;
    pistol->data.weapon.minDamage = 10;
    pistol->data.weapon.maxDamage = 10;
    // Accurate: the traders, lying down, are in reach of every shot.
    pistol->data.weapon.perk = 59;
    const int hit_mode = HIT_MODE_RIGHT_WEAPON_SECONDARY;
    Object* weapon = item_hit_with(guard, hit_mode);
    ASSERT_EQ(item_w_anim(guard, hit_mode), ANIM_FIRE_BURST);
    const int type = item_w_damage_type(weapon);

    struct Split {
        int rounds;
        int distance;
        int rolled;
        int centre;
        int left;
        int right;
    } splits[] = {
        {1, 5, 1, 0, 0, 0},
        {2, 5, 1, 0, 0, 1},
        {3, 5, 1, 1, 1, 1},
        {5, 5, 1, 1, 1, 3},
        {6, 5, 1, 2, 2, 2},
        {10, 5, 1, 3, 3, 4},
        {12, 5, 2, 4, 4, 4},
        {5, 2, 1, 1, 1, 3},
        {12, 2, 2, 4, 4, 4},
    };
    // Every draw of the first 30 lies in 32 to 95: a hit on a chance of 95, a miss on one below 32 and on a
    // third of 95.
    const int seed = seed_where(30, [](const std::vector<int>& draws) {
        return std::all_of(draws.begin(), draws.end(), [](int d) { return d >= 32 && d <= 95; });
    });
    for (const Split& c : splits) {
        for (bool in_reach : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.rounds << " rounds at " << c.distance << " hexes, "
                                            << (in_reach ? "in reach" : "out of reach"));
            // The centre line runs straight through hexagon centres.
            ASSERT_EQ(obj_move_to_tile(raider, tile_num_in_direction(guard->tile, 1, c.distance), guard->elevation,
                          nullptr),
                0);
            int aim = c.distance <= 3 ? tile_num_beyond(guard->tile, raider->tile, 3) : raider->tile;
            int back = tile_dir(aim, guard->tile);
            Object* left = bystander(tile_num_in_direction(aim, (back + 1) % 6, 1));
            Object* right = bystander(tile_num_in_direction(aim, (back + 5) % 6, 1));
            Object* behind = bystander(tile_num_in_direction(guard->tile, 1, c.distance + 3));
            ASSERT_NE(left, nullptr);
            ASSERT_NE(right, nullptr);
            ASSERT_NE(behind, nullptr);
            for (Object* trader : {left, right, behind})
                trader->data.critter.combat.results = DAM_KNOCKED_DOWN;
            bare(left, type);
            bare(raider, type);
            raider->data.critter.combat.results = in_reach ? DAM_KNOCKED_DOWN : 0;
            stat_set_bonus(raider, STAT_ARMOR_CLASS, 0);
            if (in_reach)
                ASSERT_EQ(determine_to_hit(guard, raider, HIT_LOCATION_TORSO, hit_mode), 95);
            else
                tune_raider(10, hit_mode, HIT_LOCATION_TORSO);
            for (Object* trader : {left, right, behind})
                ASSERT_EQ(determine_to_hit(guard, trader, HIT_LOCATION_TORSO, hit_mode), 95);
            pistol->data.weapon.rounds = c.rounds;
            item_w_set_curr_ammo(weapon, 12);
            guard->data.critter.combat.ap = 20;

            roll_set_seed(seed);
            ASSERT_EQ(combat_attack(guard, raider, hit_mode, HIT_LOCATION_UNCALLED), 0);
            const int draws = draws_since(seed);

            const int rolled_hits = in_reach ? c.rolled : 0;
            const int centre_line = c.rounds >= 6 ? c.centre - rolled_hits : 0;
            // Out of reach: the stray roll at the trader behind, one roll at the raider on the centre line, and
            // the rest of the centre line's rounds into the trader behind.
            const int on_raider = in_reach ? rolled_hits + centre_line : 0;
            const int on_behind = in_reach ? 0 : centre_line;
            const bool lines_hit = on_behind + c.left + c.right > 0;
            const bool lands_behind = !in_reach && !lines_hit;
            // The first roll and the rolled rounds; the stray roll when none hit; a roll for each round on a line
            // until one misses; then one draw for each round's damage.
            int expected_draws = 1 + c.rolled + c.left + c.right;
            if (in_reach)
                expected_draws += centre_line;
            else
                expected_draws += 1 + (centre_line > 0 ? 1 + on_behind : 0);
            expected_draws += on_raider + on_behind + c.left + c.right + (lands_behind ? 1 : 0);
            EXPECT_EQ(draws, expected_draws);
            EXPECT_EQ(main_ctd.ammoQuantity, c.rounds);
            EXPECT_EQ(main_ctd.defender, lands_behind ? behind : raider);
            EXPECT_EQ(main_ctd.defenderDamage, lands_behind ? 10 : 10 * on_raider);
            EXPECT_NE(main_ctd.attackerFlags & DAM_HIT, 0);
            std::vector<std::pair<Object*, int>> extras;
            for (int i = 0; i < main_ctd.extrasLength; i++) {
                extras.emplace_back(main_ctd.extras[i], main_ctd.extrasDamage[i]);
                EXPECT_EQ(main_ctd.extrasHitLocation[i], HIT_LOCATION_TORSO);
            }
            // The centre line is walked first, then the left, then the right.
            std::vector<std::pair<Object*, int>> want;
            if (on_behind > 0)
                want.emplace_back(behind, 10 * on_behind);
            if (c.left > 0)
                want.emplace_back(left, 10 * c.left);
            if (c.right > 0)
                want.emplace_back(right, 10 * c.right);
            EXPECT_EQ(extras, want);

            for (Object* trader : {left, right, behind})
                obj_erase_object(trader, nullptr);
        }
    }
}

// A shot that misses its defender may strike something else. Its course is the line from the attacker to the
// weapon's range through the defender: the defender itself is passed, a living critter is struck when a roll of
// 1 to 100 is at most a third of the attacker's chance at it (for the location aimed at), a dead one on 5 or less,
// anything else that blocks the line always; shots pass what lets them through. What the roll spares may still
// stand where the shot comes down, beyond the defender. Whatever is struck becomes the defender and takes one
// round; the location is the torso whatever was aimed at. Nothing struck: the shot lands at the end of the
// course.
TEST_F(CombatFightTest, StrayShotsStrikeWhatTheirCourseMeets)
{
    QuietAttacks quiet;
    Object* guard = fight.guard;
    Object* raider = fight.raider;
    obj_move_to_tile(obj_dude, guard->tile - 400, guard->elevation, nullptr);
    ASSERT_EQ(obj_move_to_tile(guard, 28100, guard->elevation, nullptr), 0);
    ItemProto* pistol = arm(guard, 12);
    pistol->data.weapon.minDamage = 10;
    pistol->data.weapon.maxDamage = 10;
    // Accurate, for chances with room for the bands below.
    pistol->data.weapon.perk = 59;
    const int hit_mode = HIT_MODE_RIGHT_WEAPON_PRIMARY;
    Object* weapon = item_hit_with(guard, hit_mode);
    const int type = item_w_damage_type(weapon);
    const int range = item_w_range(guard, hit_mode);
    // The course runs straight through hexagon centres: 2 hexes out (before the defender), 4 (the defender), 7
    // (behind it), and the landing at the range.
    const int before = tile_num_in_direction(guard->tile, 1, 2);
    const int behind = tile_num_in_direction(guard->tile, 1, 7);
    ASSERT_EQ(obj_move_to_tile(raider, tile_num_in_direction(guard->tile, 1, 4), guard->elevation, nullptr), 0);
    ASSERT_EQ(obj_dist(guard, raider), 4);
    const int landing = tile_num_beyond(guard->tile, raider->tile, range);
    ASSERT_EQ(landing, tile_num_in_direction(guard->tile, 1, range));

    enum Thing { NONE, ALIVE, DEAD, SHOOT_THRU, TREE };
    // The roll against the thing on the course: below a third of the attacker's chance at it (above 6), between a
    // third and a half (struck only if a half were the share), or exactly 5 or 6 for a dead one.
    enum Roll { NO_ROLL, UNDER_THIRD, THIRD_TO_HALF, FIVE, SIX };
    struct Case {
        const char* what;
        Thing thing;
        int tile;
        Roll roll;
        bool struck;
    } cases[] = {
        {"nothing on the course", NONE, 0, NO_ROLL, false},
        {"a critter before the defender, rolled under a third", ALIVE, before, UNDER_THIRD, true},
        {"a critter before the defender, rolled over a third", ALIVE, before, THIRD_TO_HALF, false},
        {"a dead critter before the defender, rolled 5", DEAD, before, FIVE, true},
        {"a dead critter before the defender, rolled 6", DEAD, before, SIX, false},
        {"a critter behind the defender, rolled under a third", ALIVE, behind, UNDER_THIRD, true},
        {"a critter behind the defender, spared, where the shot comes down", ALIVE, behind, THIRD_TO_HALF,
            true},
        {"a tree behind the defender", TREE, behind, NO_ROLL, true},
        {"a critter that lets shots through, where the shot lands", SHOOT_THRU, landing, NO_ROLL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object* thing = nullptr;
        if (c.thing == TREE) {
            ASSERT_EQ(obj_pid_new(&thing, 0x2000001), 0);
            ASSERT_EQ(obj_move_to_tile(thing, c.tile, guard->elevation, nullptr), 0);
        } else if (c.thing != NONE) {
            thing = bystander(c.tile);
            ASSERT_NE(thing, nullptr);
            bare(thing, type);
            if (c.thing == DEAD)
                thing->data.critter.combat.results = DAM_DEAD;
            if (c.thing == SHOOT_THRU)
                thing->flags |= OBJECT_SHOOT_THRU;
        }
        // Aimed at the head, which the raider's armour puts out of reach of the first roll.
        tune_raider(10, hit_mode, HIT_LOCATION_HEAD);
        const int chance = thing != nullptr && c.thing != TREE
            ? determine_to_hit(guard, thing, HIT_LOCATION_HEAD, hit_mode)
            : 0;
        if (c.roll == UNDER_THIRD || c.roll == THIRD_TO_HALF) {
            ASSERT_GE(chance, 40) << "room for the bands";
        }
        seed_where(2, [&](const std::vector<int>& d) {
            if (d[0] <= 10)
                return false;
            switch (c.roll) {
            case UNDER_THIRD:
                return d[1] <= chance / 3 && d[1] > 6;
            case THIRD_TO_HALF:
                return d[1] > chance / 3 && d[1] <= chance / 2;
            case FIVE:
                return d[1] == 5;
            case SIX:
                return d[1] == 6;
            default:
                return true;
            }
        });
        guard->data.critter.combat.ap = 20;
        item_w_set_curr_ammo(weapon, 12);
        ASSERT_EQ(combat_attack(guard, raider, hit_mode, HIT_LOCATION_HEAD), 0);

        EXPECT_EQ(main_ctd.oops, raider);
        EXPECT_EQ(main_ctd.defenderHitLocation, HIT_LOCATION_TORSO);
        if (c.struck) {
            EXPECT_EQ(main_ctd.defender, thing);
            EXPECT_EQ(main_ctd.tile, thing->tile);
            EXPECT_NE(main_ctd.attackerFlags & DAM_HIT, 0);
            EXPECT_EQ(main_ctd.defenderDamage, c.thing == TREE ? 0 : 10);
        } else {
            EXPECT_EQ(main_ctd.defender, raider);
            EXPECT_EQ(main_ctd.tile, landing);
            EXPECT_EQ(main_ctd.attackerFlags & DAM_HIT, 0);
            EXPECT_EQ(main_ctd.defenderDamage, 0);
        }
        if (thing != nullptr)
            obj_erase_object(thing, nullptr);
    }
}

// A thrown grenade that misses comes down 1 to half the distance hexes (drawn first) from its target, in a
// direction of 0 to 5 (drawn next). It strikes the first thing on the straight line from the target to there, or
// what stands where it comes down; with nothing there it lands on that tile.
TEST_F(CombatFightTest, MissedGrenadeComesDownNearItsTarget)
{
    QuietAttacks quiet;
    Object* guard = fight.guard;
    Object* raider = fight.raider;
    obj_move_to_tile(obj_dude, guard->tile - 400, guard->elevation, nullptr);
    ASSERT_EQ(obj_move_to_tile(guard, 28100, guard->elevation, nullptr), 0);
    // The pistol's primary attack becomes a throw of an explosive.
    ItemProto* grenade = arm(guard, 12);
    grenade->extendedFlags = (grenade->extendedFlags & ~0x0F) | 0x05;
    grenade->data.weapon.damageType = 6;
    const int hit_mode = HIT_MODE_RIGHT_WEAPON_PRIMARY;
    ASSERT_EQ(item_w_anim(guard, hit_mode), ANIM_THROW);
    ASSERT_EQ(item_w_subtype(item_hit_with(guard, hit_mode), hit_mode), ATTACK_CLASS_THROWN);
    ASSERT_EQ(obj_move_to_tile(raider, tile_num_in_direction(guard->tile, 1, 4), guard->elevation, nullptr), 0);
    ASSERT_GE(item_w_range(guard, hit_mode), 4);

    struct Case {
        const char* what;
        int steps;
        int direction;
        int trader_steps;  // 0: nobody near the raider
        bool struck;
    } cases[] = {
        {"two hexes down-left, open ground", 2, 3, 0, false},
        {"one hex up-left, open ground", 1, 5, 0, false},
        {"onto a trader where it comes down", 1, 5, 1, true},
        {"over a trader on the way down", 2, 3, 1, true},
        {"short of a trader further out", 1, 3, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object* trader = c.trader_steps > 0
            ? bystander(tile_num_in_direction(raider->tile, c.direction, c.trader_steps))
            : nullptr;
        tune_raider(10, hit_mode, HIT_LOCATION_TORSO);
        // The throw misses, then the distance and the direction are drawn.
        seed_drawing([&] {
            return roll_random(1, 100) > 10 && roll_random(1, 4 / 2) == c.steps && roll_random(0, 5) == c.direction;
        });
        guard->data.critter.combat.ap = 20;
        ASSERT_EQ(combat_attack(guard, raider, hit_mode, HIT_LOCATION_UNCALLED), 0);
        EXPECT_EQ(main_ctd.oops, raider);
        if (c.struck) {
            EXPECT_EQ(main_ctd.defender, trader);
            EXPECT_EQ(main_ctd.tile, trader->tile);
            EXPECT_NE(main_ctd.attackerFlags & DAM_HIT, 0);
        } else {
            EXPECT_EQ(main_ctd.defender, raider);
            EXPECT_EQ(main_ctd.tile, tile_num_in_direction(raider->tile, c.direction, c.steps));
            EXPECT_EQ(main_ctd.attackerFlags & DAM_HIT, 0);
        }
        if (trader != nullptr)
            obj_erase_object(trader, nullptr);
    }
}

TEST_F(CombatFightTest, JinxedGrenadeFailureBlowsUpAroundItsThrower)
{
    QuietAttacks quiet;
    Object* guard = fight.guard;
    Object* raider = fight.raider;
    obj_move_to_tile(obj_dude, guard->tile - 400, guard->elevation, nullptr);
    ASSERT_EQ(obj_move_to_tile(guard, 28100, guard->elevation, nullptr), 0);
    ASSERT_LT(game_time(), 864000) << "no critical rolls of their own";
    // A thrown explosive whose critical failures come from the row that ends in an explosion.
    ItemProto* grenade = arm(guard, 12);
    grenade->extendedFlags = (grenade->extendedFlags & ~0x0F) | 0x05;
    grenade->data.weapon.damageType = 6;
    grenade->data.weapon.criticalFailureType = 4;
    const int hit_mode = HIT_MODE_RIGHT_WEAPON_PRIMARY;
    ASSERT_EQ(obj_move_to_tile(raider, tile_num_in_direction(guard->tile, 1, 4), guard->elevation, nullptr), 0);
    Object* near = bystander(tile_num_in_direction(guard->tile, 4, 1));
    ASSERT_NE(near, nullptr);
    tune_raider(10, hit_mode, HIT_LOCATION_TORSO);
    // The player's trait turns the guard's miss into a critical failure, and the failure roll lands in the
    // last band: the grenade goes off in the guard's hands.
    trait_set(9, -1);
    int luck = stat_level(guard, STAT_LUCK);
    seed_drawing([&] {
        return roll_random(1, 100) > 10 && roll_random(0, 1) == 1 && roll_random(1, 100) - (5 * luck - 25) > 95;
    });
    guard->data.critter.combat.ap = 20;
    ASSERT_EQ(combat_attack(guard, raider, hit_mode, HIT_LOCATION_UNCALLED), 0);
    trait_set(-1, -1);
    EXPECT_EQ(main_ctd.attackerFlags & (DAM_HIT | DAM_CRITICAL | DAM_EXPLODE), DAM_CRITICAL | DAM_EXPLODE);
    EXPECT_EQ(main_ctd.defender, raider) << "nothing was struck";
    bool caught = false;
    for (int i = 0; i < main_ctd.extrasLength; i++)
        caught = caught || main_ctd.extras[i] == near;
    EXPECT_TRUE(caught) << "the blast centres on the thrower";
    obj_erase_object(near, nullptr);
}

} // namespace
