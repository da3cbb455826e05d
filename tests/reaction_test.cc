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

class ReactionTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.open());
        // The guard's script has four local variables; the short one too few to keep a reaction.
        guard_sid = new_script(4);
        short_sid = new_script(3);
        world.guard.sid = guard_sid;
        std::fill(globals, globals + 200, 0);
        game_global_vars = globals;
        num_game_global_vars = 200;
    }
    void TearDown() override
    {
        game_global_vars = nullptr;
        num_game_global_vars = 0;
        perk_reset();
        scr_remove_all_force();
        world.close();
    }

    static int new_script(int locals)
    {
        int sid = -1;
        Script* script = nullptr;
        EXPECT_EQ(scr_new(&sid, SCRIPT_TYPE_CRITTER), 0);
        EXPECT_EQ(scr_ptr(sid, &script), 0);
        if (script != nullptr) {
            script->local_vars_count = locals;
        }
        return sid;
    }

    int local(int index)
    {
        ProgramValue value;
        EXPECT_EQ(scr_get_local_var(guard_sid, index, value), 0);
        return value.integerValue;
    }

    void set_local(int index, int value)
    {
        ProgramValue local;
        local.opcode = VALUE_TYPE_INT;
        local.integerValue = value;
        ASSERT_EQ(scr_set_local_var(guard_sid, index, local), 0);
    }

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
        set_local(3, marker);
        return reaction_get(&world.guard);
    }

    int globals[200];
    int guard_sid = -1;
    int short_sid = -1;
    RulesWorld world;
};

TEST_F(ReactionTest, FirstMeetingFromCharismaPerksAndGlobals)
{
    // Charisma 5, no perks, globals 0: 50, level 2 for scripts, met.
    EXPECT_EQ(meet(0), 50);
    EXPECT_EQ(local(1), 2);
    EXPECT_EQ(local(2), 1);
    EXPECT_EQ(reaction_to_level(50), 1);
    // Met once, the value is read as it stands.
    set_local(0, 12);
    EXPECT_EQ(reaction_get(&world.guard), 12);

    pc_proto.data.baseStats[STAT_CHARISMA] = 10;
    set_ranks(1, 0);
    EXPECT_EQ(meet(0), 85);
    EXPECT_EQ(local(1), 3);
    EXPECT_EQ(reaction_to_level(85), 2);
    pc_proto.data.baseStats[STAT_CHARISMA] = 5;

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
    const int values[] = {INT_MIN, -1, 25, 26, 75, 76, INT_MAX};
    const int levels[] = {0, 0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(reaction_to_level(values[i]), levels[i]) << values[i];
        EXPECT_EQ(reaction_to_level_internal(guard_sid, values[i]), 0);
        EXPECT_EQ(local(1), levels[i] + 1);
    }
    EXPECT_EQ(reaction_set(&world.guard, 61), 0);
    EXPECT_EQ(local(0), 61);

    // Three locals: the first meeting writes what it can and the missing marker ends it with -1.
    world.guard.sid = short_sid;
    EXPECT_EQ(reaction_get(&world.guard), -1);
    world.guard.sid = 0x4000FFF;
    EXPECT_EQ(reaction_get(&world.guard), -1);
    EXPECT_EQ(reaction_set(&world.guard, 5), -1);
    EXPECT_EQ(reaction_to_level_internal(0x4000FFF, 5), 0);
    EXPECT_EQ(level_to_reaction(), 0);
    EXPECT_EQ(reaction_roll(1, 2, 3), 0);
    EXPECT_EQ(reaction_influence(1, 2, 3), 0);
}

} // namespace
