// What the sample game's player reads on looking at and examining things: every line is a whole sentence of
// the sample's message files, with no message missing on the way.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "game/base/game_shared.h"
#include "game/base/message.h"
#include "game/rules/combat.h"
#include "game/rules/critter.h"
#include "game/rules/inven.h"
#include "game/rules/item.h"
#include "game/rules/object_behaviour.h"
#include "game/rules/perk.h"
#include "game/rules/stat.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "support/debug_capture.h"
#include "support/sample_world.h"
#include "support/shell_game.h"
#include "support/world_sample.h"

using namespace drovane;
using namespace drovane::test;

namespace {

std::vector<std::string> lines;

void keep(const char* text)
{
    lines.emplace_back(text);
}

std::string joined()
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

Object* find_object(int id)
{
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
        if (object->id == id)
            return object;
    }
    return nullptr;
}

class SampleTexts : public SampleMapGame {
protected:
    void SetUp() override
    {
        SampleMapGame::SetUp();
        lines.clear();
    }
    void TearDown() override
    {
        perk_reset();
        stat_pc_set_defaults();
        SampleMapGame::TearDown();
    }
};

// Every text of the sample's "proto.msg" beyond its name tables is found by its number, as written.
TEST_F(SampleTexts, EveryPrototypeTextIsFound)
{
    for (const MessageEntry& entry : world_sample_proto_texts()) {
        SCOPED_TRACE(entry.num);
        const char* text = proto_main_message(std::stoi(entry.num));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), entry.text);
    }
}

// The monitor lines of "misc.msg" the rules show: radiation, reach, a jammed lock, poison, an early
// explosion and a fighter's own doings.
TEST_F(SampleTexts, EveryMiscTextOfTheRulesIsFound)
{
    const int numbers[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 2000, 2001, 3000, 3001, 4000,
        5000, 5001, 5002};
    for (int number : numbers) {
        SCOPED_TRACE(number);
        MessageListItem item;
        item.num = number;
        ASSERT_TRUE(message_search(&misc_message_file, &item));
        EXPECT_GE(std::strlen(item.text), 6u);
    }
}

// Looking at and examining every object of the start map prints sentences only, and nothing is logged as
// missing.
TEST_F(SampleTexts, EveryObjectOfTheMapReadsWhole)
{
    DebugCapture debug;
    std::vector<Object*> objects;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next())
        objects.push_back(object);
    ASSERT_GT(objects.size(), 5u);
    for (Object* object : objects) {
        if (object == obj_dude || fid_type(object->fid) == OBJ_TYPE_TILE)
            continue;
        obj_look_at_func(obj_dude, object, keep);
        obj_examine_func(obj_dude, object, keep);
    }
    EXPECT_EQ(debug.text().find("Error"), std::string::npos) << debug.text();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_GE(line.size(), 4u) << joined();
        EXPECT_EQ(line.find('%'), std::string::npos) << line;
    }
}

// A critter examined: its health in words by its hit points, a crippling wound, the detailed form the first
// perk gives with and without a loaded weapon, and the player examining itself.
TEST_F(SampleTexts, ACritterIsDescribedByItsHealth)
{
    Object* raider = find_object(WORLD_RAIDER_ID);
    ASSERT_NE(raider, nullptr);
    int max_hp = stat_level(raider, STAT_MAXIMUM_HIT_POINTS);
    ASSERT_GE(max_hp, 6);
    std::string name = object_name(raider);
    const char* he = stat_level(raider, STAT_GENDER) == 0 ? "He" : "She";
    struct Case {
        int hp;
        int results;
        std::string last;
    } cases[] = {
        {max_hp, 0, std::string(he) + " is unhurt."},
        {max_hp - 1, 0, std::string(he) + " is hurt."},
        {max_hp / 2, 0, std::string(he) + " is badly hurt."},
        {1, 0, std::string(he) + " is close to death."},
        {max_hp - 1, 0x4, std::string(he) + " is hurt. A crippling wound shows."},
    };
    DebugCapture debug;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        raider->data.critter.hp = c.hp;
        raider->data.critter.combat.results = c.results;
        lines.clear();
        EXPECT_EQ(obj_examine_func(obj_dude, raider, keep), 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.last) << joined();
    }
    raider->data.critter.combat.results = 0;
    raider->data.critter.hp = max_hp;

    // The detailed form: the hit points in figures, and the weapon in the right hand with its rounds.
    if (perk_add(0) != 0) {
        ASSERT_EQ(stat_pc_set(PC_STAT_LEVEL, 30), 0);
        ASSERT_EQ(perk_add(0), 0);
    }
    lines.clear();
    obj_examine_func(obj_dude, raider, keep);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), std::string(he) + " has " + std::to_string(max_hp) + " of " + std::to_string(max_hp)
            + " hit points.");
    Object* pistol;
    ASSERT_EQ(obj_pid_new(&pistol, WORLD_PISTOL_PID), 0);
    // Off the map's list before it goes into the raider's inventory.
    ASSERT_EQ(obj_disconnect(pistol, nullptr), 0);
    ASSERT_EQ(item_add_force(raider, pistol, 1), 0);
    ASSERT_EQ(inven_wield(raider, pistol, 1), 0);
    ASSERT_EQ(inven_right_hand(raider), pistol);
    std::string rounds = std::to_string(item_w_curr_ammo(pistol)) + " of " + std::to_string(item_w_max_ammo(pistol))
        + " rounds of " + proto_name(item_w_ammo_pid(pistol));
    lines.clear();
    obj_examine_func(obj_dude, raider, keep);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), std::string(he) + " has " + std::to_string(max_hp) + " of " + std::to_string(max_hp)
            + " hit points and wields the " + object_name(pistol) + ", with " + rounds + ".");
    // The pistol looked at by itself.
    lines.clear();
    obj_examine_func(obj_dude, pistol, keep);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "It holds " + rounds + ".");

    // The player, crippled or not: the detailed form is never its own.
    int player_max = stat_level(obj_dude, STAT_MAXIMUM_HIT_POINTS);
    obj_dude->data.critter.hp = player_max;
    lines.clear();
    obj_examine_func(obj_dude, obj_dude, keep);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "You are unhurt.");
    obj_dude->data.critter.combat.results = 0x40;
    obj_dude->data.critter.hp = 1;
    lines.clear();
    obj_examine_func(obj_dude, obj_dude, keep);
    obj_dude->data.critter.combat.results = 0;
    obj_dude->data.critter.hp = player_max;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "You are close to death. You carry a crippling wound.");
    EXPECT_EQ(debug.text().find("Error"), std::string::npos) << debug.text();
}

} // namespace

// Every critical effect the tables can give tells what it did, in the player's words for the player's rows: no
// row of either table names a text the sample's "combat.msg" lacks.
TEST_F(SampleTexts, EveryCriticalEffectSaysWhatItDid)
{
    auto told = [](int id) {
        const char* text = id < 0 ? "" : combat_message(id);
        return std::string(text != nullptr ? text : "(missing)");
    };
    for (int location = 0; location < HIT_LOCATION_COUNT; location++) {
        for (int band = 0; band < CRITICAL_BANDS; band++) {
            SCOPED_TRACE(location * 10 + band);
            const CriticalEffect& mine = pc_crit_succ_eff[location][band];
            EXPECT_EQ(told(mine.messageId).rfind(", ", 0), 0u) << told(mine.messageId);
            EXPECT_EQ(told(mine.massiveCriticalMessageId).find("(missing)"), std::string::npos);
            for (int type = 0; type < 15; type++) {
                const CriticalEffect& theirs = crit_succ_eff[type][location][band];
                EXPECT_EQ(told(theirs.messageId).rfind(", ", 0), 0u) << told(theirs.messageId);
                EXPECT_EQ(told(theirs.massiveCriticalMessageId).find("(missing)"), std::string::npos);
            }
        }
    }
    // The first kind's left arm at the strongest bands: armour pierced, the arm crippled, the weapon dropped.
    EXPECT_EQ(told(5011), ", piercing the armour, crippling the left arm and making them drop their weapon");
    EXPECT_EQ(told(6503), ", piercing your armour and knocking you down");
    EXPECT_EQ(told(5000), ", a telling blow");
}

// What the monitor says when the player's attack cannot go (100 to 106) or strains the player (107): each a whole
// sentence of its own.
TEST_F(SampleTexts, EveryAttackRefusalIsASentence)
{
    for (int number = 100; number <= 107; number++) {
        SCOPED_TRACE(number);
        const char* text = combat_message(number);
        ASSERT_NE(text, nullptr);
        std::string line = text;
        ASSERT_GE(line.size(), 2u);
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(line.front()))) << line;
        EXPECT_EQ(line.back(), '.') << line;
    }
}
