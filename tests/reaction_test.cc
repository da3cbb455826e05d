// Reactions: the first meeting's value from charisma, perks and the game globals, the levels, and the
// local variables that keep them.
#include "game/rules/reaction.h"

#include <gtest/gtest.h>

#include <climits>

#include "game/rules/perk.h"
#include "game/rules/stat.h"
#include "game/scripts/scripts.h"
#include "game/shell/game.h"
#include "game/world/proto.h"
#include "int/intrpret.h"
#include "support/bytes.h"
#include "support/rules_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// The guard's script: four local variables (three for the script that has too few).
Script guard_script{.sid = 0x4000001, .flags = 0, .index = 1, .ownerId = 1, .localVarsOffset = -1,
    .localVarsCount = 4, .returnValue = 0, .owner = nullptr, .action = 0, .scriptOverrides = 0};
// Three locals give the valid indices 0 to 2, so local 3, which a first meeting reads as its
// marker, does not exist here.
Script short_script{.sid = 0x4000002, .flags = 0, .index = 2, .ownerId = 2, .localVarsOffset = -1,
    .localVarsCount = 3, .returnValue = 0, .owner = nullptr, .action = 0, .scriptOverrides = 0};

// Stand-in for the script list while it is pending, through its hook.
const ScriptsTestHooks script_hooks = {
    .exec_script_proc = nullptr,
    .scr_ptr =
        [](int sid, Script** out) {
            *out = sid == guard_script.sid ? &guard_script : sid == short_script.sid ? &short_script : nullptr;
            // The out pointer is written on every call, so a failed lookup leaves null there as
            // well as returning -1.
            return *out == nullptr ? -1 : 0;
        },
    .scr_remove = nullptr,
    .scr_remove_all = nullptr,
};

// Constructed before main runs and destroyed after it, so the hooks are in place for the tests in
// this file. The hook table is static too, so the pointer handed over stays valid.
const struct StandIns {
    StandIns() { scr_set_test_hooks(&script_hooks); }
    ~StandIns() { scr_set_test_hooks(nullptr); }
} stand_ins;

class ReactionTest : public testing::Test {
protected:
    // The scripts are file-level objects and outlive a test, so their offsets go back to -1 here.
    // The globals array is a plain member with no initial values and must be filled before the
    // game reads it.
    void SetUp() override
    {
        ASSERT_TRUE(world.open());
        guard_script.localVarsOffset = -1;
        short_script.localVarsOffset = -1;
        world.guard.sid = guard_script.sid;
        std::fill(globals, globals + 200, 0);
        game_global_vars = globals;
        num_game_global_vars = 200;
    }
    // The global pointer is cleared because its array dies with the fixture. The perk ranks are
    // reset because they live outside the fixture.
    void TearDown() override
    {
        game_global_vars = nullptr;
        num_game_global_vars = 0;
        perk_reset();
        world.close();
    }

    // Reads from the guard's script by its own sid, whatever script the guard object currently
    // points to.
    int local(int index)
    {
        ProgramValue value;
        EXPECT_EQ(scr_get_local_var(guard_script.sid, index, value), 0);
        return value.integerValue;
    }

    void set_local(int index, int value)
    {
        ProgramValue local;
        local.opcode = VALUE_TYPE_INT;
        local.integerValue = value;
        // A failed ASSERT in a helper leaves only the helper; the test that called it goes on.
        ASSERT_EQ(scr_set_local_var(guard_script.sid, index, local), 0);
    }

    // Ranks are set by way of a saved game: one big-endian 32-bit number per perk, zero for all
    // but perks 10 and 39, patched in as a file and read back with perk_load. A call therefore
    // replaces every rank, including those of an earlier call.
    void set_ranks(int perk10, int perk39)
    {
        std::vector<uint8_t> bytes;
        for (int perk = 0; perk < PERK_COUNT; perk++) {
            put_be32(bytes, perk == 10 ? perk10 : perk == 39 ? perk39 : 0);
        }
        ASSERT_TRUE(world.db.patch("perk.sav", bytes));
        DB_FILE* in = db_fopen("perk.sav", "rb");
        ASSERT_EQ(perk_load(in), 0);
        db_fclose(in);
    }

    // A first meeting on fresh locals, with local 3 as given.
    int meet(int marker)
    {
        for (int index = 0; index < 4; index++) {
            set_local(index, 0);
        }
        // Clearing local 2 makes the meeting a first one; the marker is written after the loop,
        // which would otherwise zero it.
        set_local(3, marker);
        return reaction_get(&world.guard);
    }

    int globals[200];
    RulesWorld world;
};

TEST_F(ReactionTest, FirstMeetingFromCharismaPerksAndGlobals)
{
    // Charisma 5, no perks, globals 0: 50, level 2 for scripts, met.
    EXPECT_EQ(meet(0), 50);
    // Local 1 holds the level plus one: 50 is level 1 from reaction_to_level but 2 in the script's
    // local.
    EXPECT_EQ(local(1), 2);
    EXPECT_EQ(local(2), 1);
    EXPECT_EQ(reaction_to_level(50), 1);
    // Met once, the value is read as it stands.
    set_local(0, 12);
    // Local 2 is still 1, so nothing is computed again and the 12 in local 0 comes back.
    EXPECT_EQ(reaction_get(&world.guard), 12);

    pc_proto.data.baseStats[STAT_CHARISMA] = 10;
    set_ranks(1, 0);
    EXPECT_EQ(meet(0), 85);
    EXPECT_EQ(local(1), 3);
    EXPECT_EQ(reaction_to_level(85), 2);
    // The cases below count from the base of 50, which needs charisma 5.
    pc_proto.data.baseStats[STAT_CHARISMA] = 5;

    // Global 155 is added to 50, but by its magnitude when perk 39 or the marker is set: -20 gives
    // 70 instead of 30. Global 158 lowers the value by 30 at 3 but not at 2. The pair 159 and 160
    // shows strict limits: 4 against 1 adds 20 and 3 against 1 does not; 5 against 2 takes 20 off
    // and 4 against 2 does not. In the last row the magnitude of INT_MIN does not fit an int, and
    // the result is INT_MAX.
    struct Case {
        int perk39;
        int marker;
        int g155;
        int g156;
        int g157;
        int g158;
        int g159;
        int g160;
        int value;
        int level;
    } cases[] = {
        {1, 0, -20, 0, 0, 0, 0, 0, 70, 2},
        {0, 1, -20, 0, 0, 0, 0, 0, 70, 2},
        {0, 0, -20, 0, 0, 0, 0, 0, 30, 2},
        {1, 1, 20, 0, 0, 0, 0, 0, 70, 2},
        {0, 0, -25, 0, 0, 0, 0, 0, 25, 1},
        {0, 0, 26, 0, 0, 0, 0, 0, 76, 3},
        {0, 0, 0, 0, 0, 3, 0, 0, 20, 1},
        {0, 0, 0, 0, 0, 2, 0, 0, 50, 2},
        {0, 0, 0, 0, 1, 0, 0, 0, 70, 2},
        {0, 0, 0, 0, 0, 0, 1, 4, 70, 2},
        {0, 0, 0, 0, 0, 0, 1, 3, 50, 2},
        {0, 0, 0, 1, 0, 0, 0, 0, 30, 2},
        {0, 0, 0, 0, 0, 0, 5, 2, 30, 2},
        {0, 0, 0, 0, 0, 0, 4, 2, 50, 2},
        {0, 0, 0, 1, 1, 3, 0, 0, 20, 1},
        {0, 0, INT_MIN, 0, 0, 0, 0, 0, INT_MIN + 50, 1},
        {1, 0, INT_MIN, 0, 0, 0, 0, 0, INT_MAX, 3},
    };
    for (const Case& c : cases) {
        set_ranks(0, c.perk39);
        globals[155] = c.g155;
        globals[156] = c.g156;
        globals[157] = c.g157;
        globals[158] = c.g158;
        globals[159] = c.g159;
        globals[160] = c.g160;
        EXPECT_EQ(meet(c.marker), c.value) << c.g155 << " " << c.marker << " " << c.perk39;
        EXPECT_EQ(local(1), c.level);
    }
}

TEST_F(ReactionTest, LevelsAndScriptsWithoutTheirLocals)
{
    // The pairs 25, 26 and 75, 76 sit on either side of the two level limits.
    const int values[] = {INT_MIN, -1, 25, 26, 75, 76, INT_MAX};
    const int levels[] = {0, 0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(reaction_to_level(values[i]), levels[i]) << values[i];
        // The internal form returns 0 and delivers the level through local 1.
        EXPECT_EQ(reaction_to_level_internal(guard_script.sid, values[i]), 0);
        EXPECT_EQ(local(1), levels[i] + 1);
    }
    EXPECT_EQ(reaction_set(&world.guard, 61), 0);
    EXPECT_EQ(local(0), 61);

    // Three locals: the first meeting writes what it can and the missing marker ends it with -1.
    world.guard.sid = short_script.sid;
    EXPECT_EQ(reaction_get(&world.guard), -1);
    // No script has this sid, so the lookup fails. Getting and setting report -1, while
    // reaction_to_level_internal still returns 0.
    world.guard.sid = 0x4000009;
    EXPECT_EQ(reaction_get(&world.guard), -1);
    EXPECT_EQ(reaction_set(&world.guard, 5), -1);
    EXPECT_EQ(reaction_to_level_internal(0x4000009, 5), 0);
    EXPECT_EQ(level_to_reaction(), 0);
    EXPECT_EQ(reaction_roll(1, 2, 3), 0);
    EXPECT_EQ(reaction_influence(1, 2, 3), 0);
}

} // namespace
