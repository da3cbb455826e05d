// The character editor's rules without its window: level-up grants, primary statistics against character
// points, tags, traits, skill points and their refusals, the entry snapshot a cancel returns to, and the
// editor's saved section.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/rules/critter.h"
#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/editor.h"
#include "game/screens/editor_local.h"
#include "game/world/proto.h"
#include "plib/db/db.h"
#include "support/rules_world.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Calls the editor's rule functions directly and checks the globals they share: the working tags
// and traits, character points, last_level, free_perk and info_line. Working copies are read from
// the rules first, and toggles then write through to the rules at once. Message boxes go to a hook
// that records them, so a refusal can be recognised by its title, number of lines and flags.
// Changes made after a snapshot can be undone, and the snapshot also sets how far skill points may
// be taken back.
struct Box {
    std::string title;
    std::vector<std::string> lines;
    int flags;
};
std::vector<Box> boxes;

// Copies the title and lines into strings, so a record does not depend on the caller's arrays, and
// turns a null title into an empty one. The result is 0 for every box.
int record_box(const char* title, const char** lines, int count, int flags)
{
    Box box{title != nullptr ? title : "", {}, flags};
    for (int i = 0; i < count; i++) {
        box.lines.push_back(lines[i]);
    }
    boxes.push_back(box);
    return 0;
}

// The editor is given the address of this table, so it has static lifetime, and teardown
// unregisters it.
const EditorTestHooks kHooks = {record_box};

class EditorRules : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.open());
        boxes.clear();
        editor_set_test_hooks(&kHooks);
        CharEditInit();
        // Perks, traits, tags and unspent points are emptied in the rules before the working
        // copies are read, otherwise the copies would hold what an earlier test left.
        perk_reset();
        trait_set(-1, -1);
        int none[4] = {-1, -1, -1, -1};
        skill_set_tags(none, 4);
        stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, 0);
        // The working copies, as the editor reads them when it opens.
        editor_read_tags();
        editor_read_traits();
    }
    void TearDown() override
    {
        editor_set_test_hooks(nullptr);
        // The rules' state is global and outlives the fixture, so it is put back while the world
        // is still open.
        perk_reset();
        trait_set(-1, -1);
        skill_reset();
        stat_pc_set_defaults();
        world.close();
    }

    void primaries(int value)
    {
        for (int stat = 0; stat < 7; stat++) {
            pc_proto.data.baseStats[stat] = value;
            pc_proto.data.bonusStats[stat] = 0;
        }
        // The prototype is written directly, past the rules' setters, so the derived statistics
        // must be worked out again.
        stat_recalc_derived(obj_dude);
    }

    void enter_creation()
    {
        // The mode is set first, so that the working copies are read again with it in force.
        glblmode = true;
        editor_read_tags();
        editor_read_traits();
    }

    // editor.msg is not loaded here, so boxes carry empty texts; the refusals are told apart by their shape.
    RulesWorld world;
};

// One promotion: the state before it, the level range and what is expected afterwards. A trait of
// -1 means none.
struct GrantCase {
    const char* what;
    int intelligence;
    // Number of ranks of perk 18 to add before the promotion.
    int perk18;
    int trait;
    int unspent;
    int held_perks;
    int from;
    int to;
    // Expected total of unspent points, including those held before.
    int points;
    bool perk_owed;
};

TEST_F(EditorRules, LevelUpGrantsSkillPointsAndOwedPerksLevelByLevel)
{
    // A level gives 5 + 2 * intelligence points: 17 for 6, and 5 * 15 = 75 for five levels with 5.
    // Trait 15 takes off 5, so intelligence 1 gives 7 - 5 = 2. The total stops at 99, as in 90 +
    // 25. Going from 2 to 7 passes levels 3 and 6, yet free_perk is a single flag, so only one
    // perk is owed.
    const GrantCase cases[] = {
        {"2 to 3, intelligence 6", 6, 0, -1, 0, 0, 2, 3, 17, true},
        {"3 to 4, not a third level", 6, 0, -1, 0, 0, 3, 4, 17, false},
        {"trait 14 waits for level 4", 6, 0, 14, 0, 0, 2, 3, 17, false},
        {"trait 14 owes at level 4", 6, 0, 14, 0, 0, 3, 4, 17, true},
        {"trait 15 with intelligence 1", 1, 0, 15, 0, 0, 2, 3, 2, true},
        {"trait 15 with 99 unspent", 1, 0, 15, 99, 0, 2, 3, 99, true},
        {"unspent points add up to 99 at most", 10, 0, -1, 90, 0, 1, 2, 99, false},
        {"perk 18 adds two a rank", 6, 1, -1, 0, 0, 4, 5, 19, false},
        {"2 to 7: five grants, one perk owed", 5, 0, -1, 0, 0, 2, 7, 75, true},
        {"seven perks held: no perk", 6, 0, -1, 0, 7, 2, 3, 17, false},
        {"six perks held: still a perk", 6, 0, -1, 0, 6, 2, 3, 17, true},
        {"level 22: nothing", 6, 0, -1, 3, 0, 21, 22, 3, false},
        {"the same level: nothing", 6, 0, -1, 3, 0, 3, 3, 3, false},
    };
    for (const GrantCase& c : cases) {
        SCOPED_TRACE(c.what);
        perk_reset();
        // The case's own intelligence is put in only after the perks are added, so a low value
        // such as 1 has no part in whether perk_add succeeds.
        primaries(10);
        ASSERT_EQ(stat_pc_set(PC_STAT_LEVEL, 21), 0);
        // Perks that leave intelligence and skill points alone.
        const int plain[] = {0, 3, 6, 7, 9, 10, 19};
        for (int i = 0; i < c.held_perks; i++) {
            ASSERT_EQ(perk_add(plain[i]), 0) << plain[i];
        }
        for (int i = 0; i < c.perk18; i++) {
            ASSERT_EQ(perk_add(18), 0);
        }
        // The rules' base value includes the trait's adjustment.
        trait_set(c.trait, -1);
        pc_proto.data.baseStats[STAT_INTELLIGENCE] = c.intelligence;
        // If a trait adds 1 to a wanted value of 1, the rules read back 2; adding 1 - 2 lowers the
        // stored value to 0, and the rules then read 1.
        pc_proto.data.baseStats[STAT_INTELLIGENCE] += c.intelligence - stat_get_base(obj_dude, STAT_INTELLIGENCE);
        ASSERT_EQ(stat_get_base(obj_dude, STAT_INTELLIGENCE), c.intelligence);
        stat_recalc_derived(obj_dude);
        stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, c.unspent);
        // The grant covers the levels after last_level up to its argument, so equal levels give
        // nothing. The player's stored level of 21 does not set the range.
        last_level = c.from;
        // A case that owes no perk must not see the flag of the one before.
        free_perk = false;
        editor_grant_levels(c.to);
        EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), c.points);
        EXPECT_EQ(free_perk, c.perk_owed);
        trait_set(-1, -1);
    }
}

TEST_F(EditorRules, PrimaryStatisticsSpendAndReturnCharacterPoints)
{
    enter_creation();
    primaries(5);
    character_points = 5;
    // Five steps raise 5 to 10; the sixth changes nothing, with no points and the value above 9.
    for (int step = 1; step <= 5; step++) {
        EXPECT_TRUE(editor_stat_step(STAT_STRENGTH, true)) << step;
        EXPECT_EQ(stat_get_base(obj_dude, STAT_STRENGTH), 5 + step);
        EXPECT_EQ(character_points, 5 - step);
    }
    EXPECT_FALSE(editor_stat_step(STAT_STRENGTH, true));
    EXPECT_EQ(stat_get_base(obj_dude, STAT_STRENGTH), 10);
    // The information line moves to the chosen statistic even when the step is refused.
    EXPECT_EQ(info_line, STAT_STRENGTH);

    // A point back, and the limit of 10 holds even with points to spend.
    EXPECT_TRUE(editor_stat_step(STAT_STRENGTH, false));
    EXPECT_EQ(character_points, 1);
    EXPECT_TRUE(editor_stat_step(STAT_STRENGTH, true));
    // The step back up used the last point, so new points are handed out to show that the limit
    // alone refuses the next step.
    character_points = 3;
    EXPECT_FALSE(editor_stat_step(STAT_STRENGTH, true));
    EXPECT_EQ(character_points, 3);

    // No points: nothing rises; the rules' floor stops the minus.
    character_points = 0;
    EXPECT_FALSE(editor_stat_step(STAT_LUCK, true));
    // The value 1 is the lowest allowed; the refused minus gives no point back.
    pc_proto.data.baseStats[STAT_LUCK] = 1;
    EXPECT_FALSE(editor_stat_step(STAT_LUCK, false));
    EXPECT_EQ(character_points, 0);
    // Refused statistic steps are silent, unlike a refused tag, trait or skill step.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditorRules, TaggingShiftsSlotsDownAndRefusesAFourthTag)
{
    enter_creation();
    struct Case {
        int start[3];
        int toggle;
        int after[3];
        // Empty places among the three slots after the toggle: 3 and 5 tagged leave 1.
        int free_slots;
        bool refused;
    };
    const Case cases[] = {
        {{3, 7, 11}, 3, {7, 11, -1}, 1, false},
        {{3, 7, 11}, 7, {3, 11, -1}, 1, false},
        {{3, 7, 11}, 11, {3, 7, -1}, 1, false},
        {{3, 7, 11}, 5, {3, 7, 11}, 0, true},
        {{3, -1, -1}, 5, {3, 5, -1}, 1, false},
        {{-1, -1, -1}, 17, {17, -1, -1}, 2, false},
        {{3, -1, -1}, 3, {-1, -1, -1}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        boxes.clear();
        std::memcpy(temp_tag_skill, c.start, sizeof(c.start));
        temp_tag_skill[3] = -1;
        // The slots were written directly, so the count of free ones has to be brought up to date
        // before the toggle relies on it.
        editor_count_tags();
        editor_toggle_tag(c.toggle);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(temp_tag_skill[i], c.after[i]) << "slot " << i;
        }
        EXPECT_EQ(tagskill_count, c.free_slots);
        EXPECT_EQ(info_line, 61 + c.toggle);
        ASSERT_EQ(boxes.size(), c.refused ? 1u : 0u);
        // The skill list stores the working tags, so the rules see them at once.
        for (int i = 0; i < 3; i++) {
            if (c.after[i] != -1) {
                EXPECT_TRUE(skill_is_tagged(c.after[i]));
            }
        }
        // True only when the toggle removed a tag: it was not refused and the skill is in none of
        // the slots afterwards.
        if (!c.refused && c.after[0] != c.toggle && c.after[1] != c.toggle && c.after[2] != c.toggle) {
            EXPECT_FALSE(skill_is_tagged(c.toggle));
        }
    }
    EXPECT_EQ(boxes[0].lines.size(), 1u);
    EXPECT_EQ(boxes[0].flags, 0);
}

TEST_F(EditorRules, TraitsToggleIntoTwoSlotsAndReachTheRulesAtOnce)
{
    enter_creation();
    editor_toggle_trait(4);
    editor_toggle_trait(9);
    EXPECT_EQ(temp_trait[0], 4);
    EXPECT_EQ(temp_trait[1], 9);
    // Counts the free slots, not the chosen traits: 2 with none, 0 with both taken.
    EXPECT_EQ(trait_count, 0);
    EXPECT_EQ(trait_level(9), 1);
    EXPECT_EQ(info_line, 82 + 9);

    // With both slots taken a third trait only brings up a box; neither slot changes.
    editor_toggle_trait(12);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].lines.size(), 1u);
    EXPECT_EQ(temp_trait[0], 4);
    EXPECT_EQ(temp_trait[1], 9);

    // Giving up the first moves the second down.
    editor_toggle_trait(4);
    EXPECT_EQ(temp_trait[0], 9);
    EXPECT_EQ(temp_trait[1], -1);
    EXPECT_EQ(trait_count, 1);
    EXPECT_EQ(trait_level(4), 0);
    editor_toggle_trait(9);
    EXPECT_EQ(temp_trait[0], -1);
    EXPECT_EQ(trait_count, 2);
}

TEST_F(EditorRules, SkillPointsSpendAndComeBackOnlyDownToTheEntryValue)
{
    glblmode = false;
    skill_cursor = 3;
    stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, 2);
    // The snapshot fixes the level below which the skill can't be lowered, so it has to be taken
    // before the first step.
    editor_take_snapshot();
    int entry = skill_level(obj_dude, 3);

    // Below the entry value: the skill's name as the title, two lines.
    EXPECT_FALSE(editor_skill_step(false));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, std::string(skill_name(3)) + ":");
    EXPECT_EQ(boxes[0].lines.size(), 2u);
    EXPECT_EQ(boxes[0].flags, 1);

    EXPECT_TRUE(editor_skill_step(true));
    EXPECT_TRUE(editor_skill_step(true));
    EXPECT_GT(skill_level(obj_dude, 3), entry);
    EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 0);
    EXPECT_EQ(info_line, 61 + 3);

    // No points left: one line-less box.
    EXPECT_FALSE(editor_skill_step(true));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[1].lines.empty());
    EXPECT_EQ(boxes[1].flags, 1);

    // Each step down undoes one step up and returns its point, so the unspent points go from 0
    // back to 2.
    EXPECT_TRUE(editor_skill_step(false));
    EXPECT_TRUE(editor_skill_step(false));
    EXPECT_EQ(skill_level(obj_dude, 3), entry);
    EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 2);
    // The skill is at its entry value again, so a further step down is refused with a third box.
    EXPECT_FALSE(editor_skill_step(false));
    EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(EditorRules, RestorePlayerReturnsEverythingToTheEntrySnapshot)
{
    glblmode = false;
    primaries(6);
    // Level 6 with last_level 3 below leaves levels 4, 5 and 6 still to be granted.
    ASSERT_EQ(stat_pc_set(PC_STAT_LEVEL, 6), 0);
    stat_pc_set(PC_STAT_UNSPENT_SKILL_POINTS, 4);
    ASSERT_EQ(perk_add(9), 0);
    int tags[4] = {1, 2, 3, -1};
    skill_set_tags(tags, 4);
    trait_set(2, 5);
    critter_pc_set_name("Ada");
    last_level = 3;
    free_perk = true;
    // Hit points and the skill level are noted after all the setup, so they match what the
    // snapshot holds.
    int hp = critter_get_hits(obj_dude);
    int skill = skill_level(obj_dude, 8);
    editor_take_snapshot();

    editor_grant_levels(6);
    last_level = 6;
    free_perk = false;
    skill_cursor = 8;
    ASSERT_TRUE(editor_skill_step(true));
    ASSERT_EQ(perk_add(10), 0);
    // Perk 9 goes from one rank to two and then to none, so restoring has to add a rank back,
    // while perk 10 has to be taken away.
    ASSERT_EQ(perk_add(9), 0);
    perk_sub(9);
    perk_sub(9);
    pc_proto.data.baseStats[STAT_STRENGTH] = 9;
    // All four tags are filled here, so restoring must also empty the fourth slot again.
    int other[4] = {7, 8, 9, 10};
    skill_set_tags(other, 4);
    trait_set(11, -1);
    critter_pc_set_name("Bob");
    critter_adjust_hits(obj_dude, -3);

    RestorePlayer();
    EXPECT_EQ(perk_level(9), 1);
    EXPECT_EQ(perk_level(10), 0);
    EXPECT_EQ(stat_get_base(obj_dude, STAT_STRENGTH), 6);
    EXPECT_EQ(skill_level(obj_dude, 8), skill);
    EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 4);
    EXPECT_EQ(last_level, 3);
    EXPECT_TRUE(free_perk);
    EXPECT_STREQ(critter_name(obj_dude), "Ada");
    EXPECT_EQ(critter_get_hits(obj_dude), hp);
    // The editor's working tags and traits are brought back as well as the rules' own.
    EXPECT_EQ(temp_tag_skill[0], 1);
    EXPECT_EQ(temp_tag_skill[2], 3);
    EXPECT_EQ(temp_tag_skill[3], -1);
    EXPECT_EQ(temp_trait[0], 2);
    EXPECT_EQ(temp_trait[1], 5);
    EXPECT_EQ(trait_count, 0);
    // The same levels are granted again from the restored points, not on top of the spent ones.
    editor_grant_levels(6);
    // Intelligence 6 gives 17 points a level, so three levels on top of the restored 4 make 55.
    EXPECT_EQ(stat_pc_get(PC_STAT_UNSPENT_SKILL_POINTS), 4 + 3 * 17);
}

TEST(EditorNumbers, ThousandsGroupingAndSpaces)
{
    // A negative number gives an empty text. Zeros inside a group are kept, as in 1,000,007, and
    // at most two commas are set, so digits above the millions stay together.
    const std::pair<int, const char*> cases[] = {
        {0, "0"},           {-5, ""},           {7, "7"},                {999, "999"},
        {1000, "1,000"},    {45021, "45,021"},  {999999, "999,999"},     {1000000, "1,000,000"},
        {1000007, "1,000,007"}, {1234567, "1,234,567"}, {1234567890, "1234,567,890"},
    };
    for (const auto& [value, text] : cases) {
        char out[32];
        EXPECT_STREQ(itostndn(value, out), text) << value;
    }
    char text[16] = "ab";
    // The spaces are appended in the caller's buffer, which needs room for them and the
    // terminator: 2 + 3 + 1 = 6 of the 16 bytes. A negative count adds nothing.
    EXPECT_STREQ(AddSpaces(text, 3), "ab   ");
    EXPECT_STREQ(AddSpaces(text, -2), "ab   ");
}

TEST_F(EditorRules, TheSavedSectionRoundTripsAndRefusesShortOrBadData)
{
    last_level = 7;
    free_perk = true;
    DB_FILE* out = db_fopen("editor.sav", "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(editor_save(out), 0);
    db_fclose(out);
    DB_FILE* in = db_fopen("editor.sav", "rb");
    ASSERT_NE(in, nullptr);
    unsigned char bytes[EDITOR_SAVE_SIZE];
    unsigned char extra = 0;
    ASSERT_EQ(db_freadByteCount(in, bytes, EDITOR_SAVE_SIZE), 0);
    EXPECT_EQ(db_freadByte(in, &extra), -1) << "the section is five bytes";
    db_fclose(in);
    // The level is a four-byte integer with its highest byte first, so 7 is in the last of the
    // four; the perk flag follows as one byte.
    EXPECT_EQ(bytes[3], 7);
    EXPECT_EQ(bytes[4], 1);

    // Resets the globals, so that the values checked below must come from the file and not from
    // before the save.
    CharEditInit();
    in = db_fopen("editor.sav", "rb");
    ASSERT_EQ(editor_load(in), 0);
    db_fclose(in);
    EXPECT_EQ(last_level, 7);
    EXPECT_TRUE(free_perk);

    struct Bad {
        std::vector<unsigned char> bytes;
    };
    // In order: the flag byte is absent, the flag is neither 0 nor 1, the level is 0, and the
    // level is -1.
    const Bad bad[] = {{{0, 0, 0, 2}}, {{0, 0, 0, 2, 2}}, {{0, 0, 0, 0, 1}}, {{0xff, 0xff, 0xff, 0xff, 0}}};
    for (const Bad& b : bad) {
        out = db_fopen("editor.sav", "wb");
        ASSERT_EQ(db_fwriteByteCount(out, b.bytes.data(), static_cast<int>(b.bytes.size())), 0);
        db_fclose(out);
        // Values found in none of the bad sections, so that a load that stored anything before
        // failing would show.
        last_level = 4;
        free_perk = false;
        in = db_fopen("editor.sav", "rb");
        EXPECT_EQ(editor_load(in), -1);
        db_fclose(in);
        EXPECT_EQ(last_level, 4);
        EXPECT_FALSE(free_perk);
    }
}

} // namespace
