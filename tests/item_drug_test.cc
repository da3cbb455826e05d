// Drugs and addiction: immediate and timed stages, the addiction roll, withdrawal with its restart and
// duration, leaving the map, and the saved payloads; the game clock and the generator are driven here.
#include <gtest/gtest.h>

#include <vector>

#include "game/rules/critter.h"
#include "game/rules/item.h"
#include "game/rules/perk.h"
#include "game/rules/roll.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/scripts/scripts.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "game/world/queue.h"
#include "plib/vxw/memory.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "support/item_world.h"
#include "support/item_writer.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int DRUG_ONE_STAGE = 20; // endurance +3, after 10 minutes -3, no second stage
constexpr int DRUG_MARKER = 21;    // a random 2 to 5 strength and 1 agility

// Both extra drugs are registered in the constructor because SetUp opens the world afterwards, so
// they are in the item list by the time the world opens. Time and random draws move only when a
// test moves them, through pass() and roll_set_seed().
class ItemDrugTest : public testing::Test {
protected:
    ItemDrugTest()
    {
        DrugSpec one;
        one.stats = { STAT_ENDURANCE, -1, -1 };
        one.amounts = { 3, 0, 0 };
        one.delay1 = 10;
        one.amounts1 = { -3, 0, 0 };
        // The second delay is set while its amounts stay 0. This lets a test show that the
        // amounts, not the delay, decide whether a stage is queued.
        one.delay2 = 20;
        world.rules.items.push_back(drug_proto(DRUG_ONE_STAGE, one));
        DrugSpec marker;
        // The -2 in the first statistic slot is a marker, not a statistic. It turns the first two
        // amounts into the range 2 to 5 for the next statistic, strength, while agility still
        // takes its own amount of 1.
        marker.stats = { -2, STAT_STRENGTH, STAT_AGILITY };
        marker.amounts = { 2, 5, 1 };
        world.rules.items.push_back(drug_proto(DRUG_MARKER, marker));
    }
    void SetUp() override { ASSERT_TRUE(world.open()); }
    void TearDown() override { world.close(); }

    // Moves the clock first and then runs the queue, so an event due exactly at the new time fires
    // in the same call. Ticks count 600 to the minute, so the 10 minute delay above is 6000 ticks.
    void pass(int ticks)
    {
        set_game_time(game_time() + ticks);
        queue_process();
    }

    // The critter's events of a type.
    static int count(Object* critter, int type)
    {
        int n = 0;
        for (void* data = queue_find_first(critter, type); data != nullptr; data = queue_find_next(critter, type)) {
            n++;
        }
        return n;
    }

    // A withdrawal payload as the queue frees it.
    static WithdrawalEvent* wd(int pending, int pid, int perk)
    {
        // The payload must come from mem_malloc and not from new. Once it has been added, the
        // queue owns it and the test must not free it.
        auto* event = static_cast<WithdrawalEvent*>(mem_malloc(sizeof(WithdrawalEvent)));
        *event = WithdrawalEvent{ pending, pid, perk };
        return event;
    }

    // Gives the critter one fresh dose. Taking a drug does not consume the object, so the dose is
    // erased here; a caller holding its own object can use it again, as the salve test does.
    int take(Object* critter, int pid)
    {
        Object* drug = world.make(pid);
        int result = item_d_take_drug(critter, drug);
        obj_erase_object(drug, nullptr);
        return result;
    }

    // Returns the first withdrawal payload queued for the critter, or null. The queue owns it and
    // may free or replace it while processing, so fetch it again after each pass().
    WithdrawalEvent* withdrawal(Object* critter)
    {
        return static_cast<WithdrawalEvent*>(queue_find_first(critter, EVENT_TYPE_WITHDRAWAL));
    }

    // The pointers below refer to critters inside this member, so it has to be declared, and
    // therefore built, before them.
    ItemWorld world;
    Object* player = &world.rules.player;
    Object* guard = &world.rules.guard;
    DebugCapture log;
};

// The tonic gives 2 strength at once and takes 1 back after 60 minutes and another after 120,
// which leaves the guard where he started. Both timed stages are queued at intake, hence the count
// of 2.
TEST_F(ItemDrugTest, StagesApplyNowAndAfterTheirDelays)
{
    int strength = stat_level(guard, STAT_STRENGTH);
    int endurance = stat_level(guard, STAT_ENDURANCE);
    // A fixed seed makes any draw during the intake come out the same on each run.
    roll_set_seed(5);
    ASSERT_EQ(take(guard, ITEM_TONIC), 1);
    EXPECT_EQ(stat_level(guard, STAT_STRENGTH), strength + 2);
    EXPECT_EQ(stat_level(guard, STAT_ENDURANCE), endurance + 2);
    EXPECT_EQ(count(guard, EVENT_TYPE_DRUG), 2);
    // One tick short of 60 minutes (35999 of 36000) nothing may have changed yet; the single tick
    // that follows triggers the first stage.
    pass(60 * 600 - 1);
    EXPECT_EQ(stat_level(guard, STAT_STRENGTH), strength + 2);
    pass(1);
    EXPECT_EQ(stat_level(guard, STAT_STRENGTH), strength + 1);
    pass(60 * 600);
    EXPECT_EQ(stat_level(guard, STAT_STRENGTH), strength);
    EXPECT_EQ(stat_level(guard, STAT_ENDURANCE), endurance);
    EXPECT_EQ(queue_find(guard, EVENT_TYPE_DRUG), 0);

    // A stage whose amounts are all 0 queues nothing.
    ASSERT_EQ(take(guard, DRUG_ONE_STAGE), 1);
    // Only the -3 stage is waiting. The second stage has a delay of 20 minutes but no amounts, so
    // no event exists for it.
    EXPECT_EQ(count(guard, EVENT_TYPE_DRUG), 1);
    EXPECT_EQ(stat_level(guard, STAT_ENDURANCE), endurance + 3);
    pass(10 * 600);
    EXPECT_EQ(stat_level(guard, STAT_ENDURANCE), endurance);
    EXPECT_EQ(queue_find(guard, EVENT_TYPE_DRUG), 0);
}

// Trait 12 halves the 10 minute delay to 5 minutes, or 3000 ticks. The stage must still be waiting
// at 2999 and be applied at 3000. The size of the effect stays at 3; only the timing changes.
// Since the player takes the drug, both changes also appear in the message log.
TEST_F(ItemDrugTest, ThePlayersResistanceHalvesTheDelays)
{
    trait_set(12, -1);
    int endurance = stat_level(player, STAT_ENDURANCE);
    ASSERT_EQ(take(player, DRUG_ONE_STAGE), 1);
    EXPECT_NE(log.text().find("+3 Endurance."), std::string::npos);
    pass(5 * 600 - 1);
    EXPECT_EQ(stat_level(player, STAT_ENDURANCE), endurance + 3);
    pass(1);
    EXPECT_EQ(stat_level(player, STAT_ENDURANCE), endurance);
    EXPECT_NE(log.text().find("-3 Endurance."), std::string::npos);
}

TEST_F(ItemDrugTest, TheMarkerGivesTheNextStatisticARandomAmount)
{
    for (int seed = 1; seed <= 30; seed++) {
        roll_set_seed(seed);
        // The expected amount is drawn from the same seed that is set again before the dose. This
        // also pins the order: the marker's amount has to be the first draw that taking the drug
        // makes.
        int expected = roll_random(2, 5);
        // The bonuses are read again for every seed because this drug has no later stage to take
        // its amounts back, so 30 doses pile up on the same guard and only the difference tells
        // one dose's amount.
        int strength = stat_get_bonus(guard, STAT_STRENGTH);
        int agility = stat_get_bonus(guard, STAT_AGILITY);
        roll_set_seed(seed);
        ASSERT_EQ(take(guard, DRUG_MARKER), 1);
        EXPECT_EQ(stat_get_bonus(guard, STAT_STRENGTH) - strength, expected) << seed;
        EXPECT_EQ(stat_get_bonus(guard, STAT_AGILITY) - agility, 1) << seed;
    }
}

TEST_F(ItemDrugTest, HitPointsNoEffectAndRefusals)
{
    Object* salve = world.make(ITEM_SALVE);
    // The salve heals 5 points, from 10 to 15. The maneuver word starts with two bits set to show
    // that only the 0x4 bit is cleared and the other one survives.
    player->data.critter.hp = 10;
    player->data.critter.combat.maneuver = 0x4 | 0x1;
    ASSERT_EQ(item_d_take_drug(player, salve), 1);
    EXPECT_EQ(critter_get_hits(player), 15);
    EXPECT_EQ(player->data.critter.combat.maneuver, 0x1); // no longer fleeing
    // A drug that changes nothing is reported as such.
    log.clear();
    // With hit points already at their maximum the salve cannot raise them. The drug still counts
    // as taken and returns 1, so the message is the only sign that nothing changed.
    player->data.critter.hp = stat_level(player, STAT_MAXIMUM_HIT_POINTS);
    ASSERT_EQ(item_d_take_drug(player, salve), 1);
    EXPECT_NE(log.text().find("No noticeable effect."), std::string::npos);

    // A robot or a dead critter refuses, and nothing happens.
    Proto* proto;
    ASSERT_EQ(proto_ptr(guard->pid, &proto), 0);
    // The body type lies in the prototype, not in the guard object. It is put back to 0 after the
    // first refusal so that the second can only come from the 0x80 result bit.
    proto->critter.data.bodyType = 2;
    int hits = critter_get_hits(guard);
    EXPECT_EQ(item_d_take_drug(guard, salve), -1);
    proto->critter.data.bodyType = 0;
    guard->data.critter.combat.results |= 0x80;
    EXPECT_EQ(item_d_take_drug(guard, salve), -1);
    EXPECT_EQ(critter_get_hits(guard), hits);
    // A next time of 0 means the queue is empty: neither the two accepted doses of salve nor the
    // refusals have left an event behind.
    EXPECT_EQ(queue_next_time(), 0);
    Object* stone = world.make(ITEM_STONE);
    EXPECT_EQ(item_d_take_drug(player, stone), -1);
    EXPECT_EQ(item_d_take_drug(nullptr, salve), -1);
    obj_erase_object(stone, nullptr);
    obj_erase_object(salve, nullptr);
}

// The base chance of 20 is doubled by trait 11 and halved by trait 12 and again by perk 42. With
// all three, 20 becomes 40, then 20, then 10. For each case 60 seeds are tried, and each result is
// compared with a draw made separately from the same seed.
TEST_F(ItemDrugTest, TheAddictionChanceByTraitsAndPerk)
{
    struct Case {
        int trait1, trait2;
        int perk;
        int chance;
    } cases[] = {
        { -1, -1, -1, 20 }, { 11, -1, -1, 40 }, { 12, -1, -1, 10 }, { 11, -1, 42, 20 }, { 11, 12, 42, 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trait1 << " " << c.trait2 << " " << c.perk);
        trait_set(c.trait1, c.trait2);
        ASSERT_TRUE(world.set_ranks({ { c.perk, c.perk >= 0 ? 1 : 0 } }));
        int addicted = 0;
        for (int seed = 1; seed <= 60; seed++) {
            roll_set_seed(seed);
            // The limit itself addicts: with a chance of 20 a draw of 20 does and a draw of 21
            // does not.
            bool expected = roll_random(1, 100) <= c.chance;
            roll_set_seed(seed);
            ASSERT_EQ(take(player, ITEM_TONIC), 1);
            ASSERT_EQ(item_d_check_addict(ITEM_TONIC), expected ? 1 : 0) << seed;
            ASSERT_EQ(is_pc_flag(PC_FLAG_ADDICTED), expected) << seed;
            // An addiction has to show in three places together: the drug's own state, the
            // player's flag and a queued withdrawal. Without addiction all three must be absent.
            WithdrawalEvent* event = withdrawal(player);
            ASSERT_EQ(event != nullptr, expected) << seed;
            if (event != nullptr) {
                EXPECT_EQ(event->pending, 1);
                EXPECT_EQ(event->drugPid, ITEM_TONIC);
                EXPECT_EQ(event->perk, 56);
            }
            addicted += expected ? 1 : 0;
            // Both resets are needed before the next seed. A leftover withdrawal would be found by
            // the next lookup, and a player who is still addicted makes no roll at all.
            queue_clear();
            item_d_unset_addict(ITEM_TONIC);
            ASSERT_FALSE(is_pc_flag(PC_FLAG_ADDICTED));
        }
        // Without this check a case in which no seed ever led to addiction would pass without
        // having tested the withdrawal payload.
        EXPECT_GT(addicted, 0);
    }
}

TEST_F(ItemDrugTest, AnAddictedPlayerRollsNoMore)
{
    item_d_set_addict(ITEM_TONIC);
    EXPECT_EQ(world.globals[189], 1);
    roll_set_seed(3);
    // Reads the first number of seed 3 ahead of time. If the dose made a draw after the seed is
    // set again, the next number would be the second of the sequence instead of this one.
    int first = roll_random(1, 100);
    roll_set_seed(3);
    ASSERT_EQ(take(player, ITEM_TONIC), 1);
    EXPECT_EQ(roll_random(1, 100), first); // no draw was made
    EXPECT_EQ(queue_find(player, EVENT_TYPE_WITHDRAWAL), 0);
}

// The full duration is 7 days: 7 x 24 x 60 x 600 = 6048000 ticks. Trait 11 and perk 42 each halve
// it, so either alone gives 3024000 and both together 1512000.
TEST_F(ItemDrugTest, WithdrawalBeginsEndsAndLastsByTraitAndPerk)
{
    struct Case {
        int trait;
        int perk;
        int duration;
    } cases[] = { { -1, -1, 6048000 }, { 11, -1, 3024000 }, { 11, 42, 1512000 }, { -1, 42, 3024000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trait << " " << c.perk);
        trait_set(c.trait, -1);
        ASSERT_TRUE(world.set_ranks({ { c.perk, c.perk >= 0 ? 1 : 0 } }));
        item_d_set_addict(ITEM_TONIC);
        // Pending 1 means the withdrawal has not begun. When this event comes due it does not end
        // anything: the perk takes effect and an event with pending 0 is queued for the end.
        auto* event = wd(1, ITEM_TONIC, 56);
        ASSERT_EQ(queue_add(100, player, event, EVENT_TYPE_WITHDRAWAL), 0);
        int perception = stat_level(player, STAT_INTELLIGENCE);
        log.clear();
        pass(100);
        // The perk's bundle takes effect and its description is shown.
        EXPECT_EQ(stat_level(player, STAT_INTELLIGENCE), perception - 2);
        EXPECT_NE(log.text().find(perk_description(56)), std::string::npos);
        ASSERT_NE(withdrawal(player), nullptr);
        EXPECT_EQ(withdrawal(player)->pending, 0);
        pass(c.duration - 1);
        EXPECT_NE(withdrawal(player), nullptr);
        pass(1);
        EXPECT_EQ(withdrawal(player), nullptr);
        EXPECT_EQ(stat_level(player, STAT_INTELLIGENCE), perception);
        EXPECT_NE(log.text().find("Withdrawal is over."), std::string::npos);
        // The end of the withdrawal also ends the addiction, so the next case starts with a player
        // who is no longer addicted.
        EXPECT_EQ(item_d_check_addict(-1), 0);
        EXPECT_FALSE(is_pc_flag(PC_FLAG_ADDICTED));
    }
}

TEST_F(ItemDrugTest, TakingTheDrugAgainRestartsItsWithdrawal)
{
    item_d_set_addict(ITEM_TONIC);
    int perception = stat_level(player, STAT_INTELLIGENCE);
    queue_add(10, player, wd(1, ITEM_TONIC, 56), EVENT_TYPE_WITHDRAWAL);
    // Another critter's withdrawal and one of a drug without a variable are left alone.
    queue_add(10, guard, wd(1, ITEM_TONIC, 56), EVENT_TYPE_WITHDRAWAL);
    // Both withdrawals are due after 10 ticks, so the player's is now in force and has lowered his
    // intelligence before he takes the drug again.
    pass(10);
    ASSERT_EQ(withdrawal(player)->pending, 0);
    ASSERT_NE(stat_level(player, STAT_INTELLIGENCE), perception);
    queue_add(50, player, wd(1, ITEM_SALVE, 58), EVENT_TYPE_WITHDRAWAL);
    log.clear();
    ASSERT_EQ(take(player, ITEM_TONIC), 1);
    // The withdrawal in force ends at once and a pending one starts from now.
    EXPECT_EQ(stat_level(player, STAT_INTELLIGENCE), perception);
    EXPECT_NE(log.text().find("Withdrawal is over."), std::string::npos);
    int pending = 0;
    int others = 0;
    for (void* data = queue_find_first(player, EVENT_TYPE_WITHDRAWAL); data != nullptr;
         data = queue_find_next(player, EVENT_TYPE_WITHDRAWAL)) {
        auto* event = static_cast<WithdrawalEvent*>(data);
        (event->drugPid == ITEM_TONIC ? pending : others)++;
        if (event->drugPid == ITEM_TONIC) {
            EXPECT_EQ(event->pending, 1);
        }
    }
    EXPECT_EQ(pending, 1);
    // The salve's withdrawal belongs to the same player but to another drug, so the search for the
    // tonic's event must pass over it.
    EXPECT_EQ(others, 1);
    EXPECT_EQ(queue_find(guard, EVENT_TYPE_WITHDRAWAL), 1);
    // The restarted withdrawal begins after the drug's onset.
    pass(1440 * 600 - 1);
    // The new withdrawal starts 24 hours after the dose, 1440 x 600 = 864000 ticks. The tonic's
    // own stages and the salve's withdrawal come due within this time and must not affect
    // intelligence.
    EXPECT_EQ(stat_level(player, STAT_INTELLIGENCE), perception);
    pass(1);
    EXPECT_EQ(stat_level(player, STAT_INTELLIGENCE), perception - 2);
}

TEST_F(ItemDrugTest, LeavingTheMapSettlesOtherCrittersEvents)
{
    int strength = stat_level(guard, STAT_STRENGTH);
    roll_set_seed(9);
    ASSERT_EQ(take(guard, ITEM_TONIC), 1);
    ASSERT_EQ(take(player, DRUG_ONE_STAGE), 1);
    // This withdrawal is queued by hand as already in force, although its perk was never applied
    // to the guard. Taking it back therefore moves his intelligence away from the starting level,
    // which is what the check below looks for. The pending one after it is simply dropped.
    queue_add(10, guard, wd(0, ITEM_TONIC, 56), EVENT_TYPE_WITHDRAWAL);
    queue_add(10, guard, wd(1, ITEM_TONIC, 56), EVENT_TYPE_WITHDRAWAL);
    int perception = stat_level(guard, STAT_INTELLIGENCE);
    queue_leaving_map();
    // The guard's stages apply at once; the player, a party member, keeps its events.
    EXPECT_EQ(stat_level(guard, STAT_STRENGTH), strength);
    EXPECT_EQ(queue_find(guard, EVENT_TYPE_DRUG), 0);
    EXPECT_EQ(queue_find(guard, EVENT_TYPE_WITHDRAWAL), 0);
    EXPECT_NE(stat_level(guard, STAT_INTELLIGENCE), perception); // the withdrawal in force was taken back
    EXPECT_EQ(queue_find(player, EVENT_TYPE_DRUG), 1);
}

TEST_F(ItemDrugTest, PayloadsSaveAndLoadAsBigEndianWords)
{
    DrugEffectEvent effect = { ITEM_TONIC, { 0, 2, -1 }, { -1, -2, 3 } };
    WithdrawalEvent withdrawal = { 1, ITEM_TONIC, 56 };
    DB_FILE* out = db_fopen("events.dat", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(item_d_save(out, &effect), 0);
    ASSERT_EQ(item_wd_save(out, &withdrawal), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("events.dat", "rb");
    std::vector<uint8_t> bytes = read_all(in);
    db_fclose(in);
    // The two payloads take 6 and 3 words of 4 bytes, 36 in all. The drug's PID is not written for
    // an effect, so it loads as -1. Bytes 4 to 7 hold the second statistic, 2, and bytes 12 to 15
    // the first modifier, -1.
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8)), (std::vector<uint8_t>{ 0, 0, 0, 2 }));
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 16)), (std::vector<uint8_t>{ 0xFF, 0xFF, 0xFF, 0xFF }));

    in = db_fopen("events.dat", "rb");
    void* data = nullptr;
    ASSERT_EQ(item_d_load(in, &data), 0);
    auto* loaded = static_cast<DrugEffectEvent*>(data);
    EXPECT_EQ(loaded->drugPid, -1);
    EXPECT_EQ((std::vector<int>(loaded->stats, loaded->stats + 3)), (std::vector<int>{ 0, 2, -1 }));
    EXPECT_EQ((std::vector<int>(loaded->modifiers, loaded->modifiers + 3)), (std::vector<int>{ -1, -2, 3 }));
    // A loaded payload belongs to the caller and was allocated with the game's allocator, so it is
    // released with mem_free.
    mem_free(data);
    ASSERT_EQ(item_wd_load(in, &data), 0);
    auto* back = static_cast<WithdrawalEvent*>(data);
    EXPECT_EQ(back->pending, 1);
    EXPECT_EQ(back->drugPid, ITEM_TONIC);
    EXPECT_EQ(back->perk, 56);
    mem_free(data);
    // Cut short: refused, nothing handed out.
    EXPECT_EQ(item_wd_load(in, &data), -1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(item_d_load(in, &data), -1);
    EXPECT_EQ(data, nullptr);
    db_fclose(in);
}

} // namespace
