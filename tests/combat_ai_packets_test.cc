// AI packets from "data\ai.txt" and the taunts of "combatai.msg": every key, the hurt-too-much words, a
// missing key discarding the table, the packet look-up and the taunt ranges, chances and switches.
#include "game/rules/combat_ai.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/base/config.h"
#include "game/rules/roll.h"
#include "game/shell/gconfig.h"
#include "game/shell/text_object.h"
#include "game/world/anim.h"
#include "game/world/anim_local.h"
#include "game/world/art.h"
#include "game/world/object.h"
#include "plib/db/db.h"
#include "support/ai_writer.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"
#include "support/message_writer.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Stands in for the text display. The tests set count to pretend that texts are already up; texts
// gathers each shown string, while font, color and outline keep only the values of the latest
// call.
struct Floating {
    int count = 0;
    std::vector<std::string> texts;
    int font = 0;
    int color = 0;
    int outline = 0;
};
Floating floating;

// The lambdas capture nothing, so that they can serve as plain callbacks; they reach the test
// through the global floating instead.
const TextObjectTestHooks text_hooks = {
    .create = [](Object* /*object*/, const char* text, int font, int color, int outline, Rect* rect) {
        floating.texts.push_back(text);
        floating.font = font;
        floating.color = color;
        floating.outline = outline;
        *rect = Rect{0, 0, 10, 10};
        return 0;
    },
    .count = [] { return floating.count; },
};

// Number 1 matches the aiPacket that SetUp gives the critter, so a table with this packet serves
// the critter without a fallback. The fields not set here keep AiPacketSpec's defaults, on which
// several expected numbers below rest.
AiPacketSpec guard_packet()
{
    AiPacketSpec packet;
    packet.name = "Guard";
    packet.packet_num = 1;
    return packet;
}

// SetUp prepares the configuration, the hooks and a critter but does not start the module: a test
// first shapes its packets, then calls start().
class AiPackets : public testing::Test {
protected:
    void SetUp() override
    {
        // The recorder is global and outlives a test, so it is emptied here.
        floating = Floating{};
        text_object_set_test_hooks(&text_hooks);
        ASSERT_TRUE(config_init(&game_config));
        config_set_string(&game_config, "system", "language", "english");
        // The critter is a bare struct, not one made by the object module. Zeroing clears
        // combat.results, and a taunt is refused when that holds 0x80 or 0x1.
        std::memset(&critter, 0, sizeof(critter));
        critter.pid = 0x1000005;
        critter.fid = art_id(OBJ_TYPE_CRITTER, 0, 0, 0, 0);
        critter.sid = -1;
        critter.data.critter.combat.aiPacket = 1;
    }
    void TearDown() override
    {
        // Some tests have already called combat_ai_exit and db_exit at the end of a loop pass, so
        // both must bear a second call with no start between.
        combat_ai_exit();
        anim_reset();
        db_exit();
        config_exit(&game_config);
    }

    // Writes the files and starts the module; its result.
    int start(const std::vector<AiPacketSpec>& packets, bool taunts = true)
    {
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
        // returning int cannot do.
        EXPECT_TRUE(db.patch("data/ai.txt", ai_packets_text(packets)));
        if (taunts) {
            // Only the first packet shapes the message file, so a test that taunts with another
            // packet draws from the first one's messages.
            EXPECT_TRUE(db.patch("text/english/game/combatai.msg", ai_taunts_text(packets.empty() ? guard_packet() : packets[0])));
        }
        EXPECT_NE(db.open(), DB_INVALID);
        return combat_ai_init();
    }

    // A taunt of the kind in a sequence of its own; the step's result.
    int taunt(int kind, int location = 3)
    {
        // combatai_msg_at adds its step to an open sequence. Abandoning that sequence afterwards
        // lets the next call begin a new one, hundreds of times in a row, while the chosen text
        // stays in attack_str or target_str.
        EXPECT_EQ(register_begin(ANIMATION_REQUEST_RESERVED), 0);
        int result = combatai_msg_at(&critter, location, kind, 0);
        anim_abandon();
        return result;
    }

    DbFixture db;
    Object critter;
};

TEST_F(AiPackets, EverySectionIsAPacketWithEveryKey)
{
    AiPacketSpec archer = guard_packet();
    archer.name = "Archer";
    archer.packet_num = 7;
    archer.max_dist = 12;
    archer.min_to_hit = 55;
    archer.min_hp = 9;
    archer.aggression = 3;
    archer.secondary_freq = 2;
    archer.called_freq = 11;
    archer.font = 103;
    archer.color = 33;
    archer.outline_color = 44;
    archer.chance = 17;
    AiPacketSpec guard = guard_packet();
    ASSERT_EQ(start({guard, archer}), 0);
    ASSERT_EQ(combat_ai_num(), 2);
    // The configuration keeps its sections sorted: "Archer" comes first.
    const AiPacket& first = cap[0];
    EXPECT_STREQ(first.name, "Archer");
    // This list and expected run in parallel, so a field added to one needs its value at the same
    // place in the other.
    const int fields[] = {first.packet_num, first.max_dist, first.min_to_hit, first.min_hp, first.aggression,
        first.hurt_too_much, first.secondary_freq, first.called_freq, first.font, first.color, first.outline_color,
        first.chance, first.run_start, first.move_start, first.attack_start, first.miss_start, first.hit_start[0],
        first.hit_start[3], first.hit_start[7], first.last_msg};
    // 0x40 and the values from 100 on are the spec's defaults. The hit ranges lie ten apart by
    // location: hit_start[3] is 140 + 3 * 10 = 170 and hit_start[7] is 210, closed by last_msg at
    // 220.
    const int expected[] = {7, 12, 55, 9, 3, 0x40, 2, 11, 103, 33, 44, 17, 100, 110, 120, 130, 140, 170, 210, 220};
    for (size_t i = 0; i < std::size(fields); i++) {
        EXPECT_EQ(fields[i], expected[i]) << i;
    }
    EXPECT_STREQ(cap[1].name, "Guard");
    // Names by packet number, only for numbers below the count of packets.
    EXPECT_STREQ(combat_ai_name(1), "Guard");
    // 7 is Archer's own number but not below the count of 2; 0 is within the bound, yet no packet
    // bears it.
    EXPECT_EQ(combat_ai_name(7), nullptr);
    EXPECT_EQ(combat_ai_name(0), nullptr);
    EXPECT_EQ(combat_ai_name(-1), nullptr);
    EXPECT_EQ(combat_ai_name(2), nullptr);
}

// Here a packet numbered 2 does exist, so the null comes from the bound itself (2 is not below 2)
// and not from a failed search.
TEST_F(AiPackets, NoNameForANumberAsLargeAsTheCount)
{
    AiPacketSpec last = guard_packet();
    last.name = "Last";
    last.packet_num = 2;
    ASSERT_EQ(start({guard_packet(), last}), 0);
    ASSERT_EQ(combat_ai_num(), 2);
    EXPECT_STREQ(combat_ai_name(1), "Guard");
    EXPECT_EQ(combat_ai_name(2), nullptr);
}

TEST_F(AiPackets, HurtTooMuchWords)
{
    struct Case {
        const char* words;
        int flags;
        const char* unrecognized;
    };
    // Legs give 0x0C, arms 0x30, plain "crippled" both (0x3C) and blind 0x40, so the first case is
    // 0x40 | 0x0C = 0x4C. Case and leading spaces do not matter, but a trailing space belongs to
    // the word and makes it unknown. An unknown word is logged and skipped, and the other words
    // still count.
    const Case cases[] = {
        {"BLIND,crippled_legs", 0x4C, nullptr},
        {"crippled", 0x3C, nullptr},
        {"  crippled_arms", 0x30, nullptr},
        {"crippled ,blind", 0x40, "Unrecognized flag: crippled \n"},
        {"blind,deaf", 0x40, "Unrecognized flag: deaf\n"},
        {"", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        AiPacketSpec packet = guard_packet();
        packet.hurt_too_much = c.words;
        // A new capture for each case, so a message logged by an earlier one cannot satisfy the
        // check.
        DebugCapture log;
        ASSERT_EQ(start({packet}), 0);
        EXPECT_EQ(cap[0].hurt_too_much, c.flags);
        if (c.unrecognized != nullptr) {
            EXPECT_NE(log.text().find(c.unrecognized), std::string::npos);
        }
        combat_ai_exit();
        db_exit();
    }
}

TEST_F(AiPackets, AnyMissingKeyDiscardsTheWholeTable)
{
    // A key that the packets gain must be added here too, or its absence goes untested.
    const std::vector<std::string> keys = {"packet_num", "max_dist", "min_to_hit", "min_hp", "aggression",
        "hurt_too_much", "secondary_freq", "called_freq", "font", "color", "outline_color", "chance", "run_start",
        "move_start", "attack_start", "miss_start", "hit_head_start", "hit_left_arm_start", "hit_right_arm_start",
        "hit_torso_start", "hit_right_leg_start", "hit_left_leg_start", "hit_eyes_start", "hit_groin_start",
        "last_msg"};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        AiPacketSpec good = guard_packet();
        AiPacketSpec bad = guard_packet();
        // "Zealot" sorts after "Guard", so the good packet comes first in the table and must still
        // be dropped when the second one fails.
        bad.name = "Zealot";
        bad.omit = {key};
        DebugCapture log;
        EXPECT_EQ(start({good, bad}), -1);
        EXPECT_EQ(combat_ai_num(), 0);
        EXPECT_EQ(cap, nullptr);
        EXPECT_NE(log.text().find("Error processing ai.txt"), std::string::npos);
        combat_ai_exit();
        db_exit();
    }
}

TEST_F(AiPackets, MissingFilesAndAnEmptyTable)
{
    // The packets are there but the taunt messages are not, and that alone fails the start.
    EXPECT_EQ(start({guard_packet()}, false), -1);
    db_exit();
    // No sections: no packet, and no critter finds one (nor taunts).
    ASSERT_EQ(start({}), 0);
    EXPECT_EQ(combat_ai_num(), 0);
    EXPECT_EQ(ai_cap(&critter), nullptr);
    EXPECT_EQ(taunt(AI_MESSAGE_TYPE_RUN), -1);
}

TEST_F(AiPackets, AnUnknownPacketNumberUsesTheFirstPacket)
{
    AiPacketSpec other = guard_packet();
    other.name = "Zealot";
    other.packet_num = 4;
    ASSERT_EQ(start({guard_packet(), other}), 0);
    // Number 1 is found by a true match here; 9 below reaches the same packet only as the
    // fallback, which the log line tells apart.
    EXPECT_EQ(ai_cap(&critter), &cap[0]);
    critter.data.critter.combat.aiPacket = 4;
    EXPECT_EQ(ai_cap(&critter), &cap[1]);
    critter.data.critter.combat.aiPacket = 9;
    DebugCapture log;
    EXPECT_EQ(ai_cap(&critter), &cap[0]);
    EXPECT_NE(log.text().find("Missing AI Packet\n"), std::string::npos);
}

TEST_F(AiPackets, TauntsDrawFromTheirKindsRangeBothEndsIncluded)
{
    ASSERT_EQ(start({guard_packet()}), 0);
    // A fixed seed makes the draws repeatable. Each range holds 11 messages, so 400 draws all but
    // surely meet both ends.
    roll_set_seed(12345);
    // A range runs from its kind's start to the next start, which is why high in one row is low in
    // the next kind's: a miss draws 130 to 140, and 140 also opens the hits on location 0.
    struct Case {
        int kind;
        int location;
        int low;
        int high;
        char* buffer;
    };
    const Case cases[] = {
        {AI_MESSAGE_TYPE_RUN, 3, 100, 110, attack_str},
        {AI_MESSAGE_TYPE_MOVE, 3, 110, 120, attack_str},
        {AI_MESSAGE_TYPE_ATTACK, 3, 120, 130, attack_str},
        {AI_MESSAGE_TYPE_MISS, 3, 130, 140, target_str},
        {AI_MESSAGE_TYPE_HIT, 3, 170, 180, target_str},
        {AI_MESSAGE_TYPE_HIT, 0, 140, 150, target_str},
        {AI_MESSAGE_TYPE_HIT, 7, 210, 220, target_str},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.location);
        std::set<int> seen;
        for (int i = 0; i < 400; i++) {
            ASSERT_EQ(taunt(c.kind, c.location), 0);
            // Relies on the generated taunts having their message number right after the first
            // space.
            seen.insert(std::stoi(std::strchr(c.buffer, ' ') + 1));
        }
        EXPECT_EQ(*seen.begin(), c.low);
        EXPECT_EQ(*seen.rbegin(), c.high);
    }
}

TEST_F(AiPackets, TauntsNeedTheChanceTheSwitchAndALivingCritter)
{
    AiPacketSpec silent = guard_packet();
    silent.chance = 0;
    AiPacketSpec reversed = guard_packet();
    reversed.name = "Reversed";
    reversed.packet_num = 2;
    // Lowering the attack start turns the move range around but leaves the run range at 100 to
    // 110, so one packet gives both a refusal and a success.
    reversed.attack_start = 105;
    ASSERT_EQ(start({silent, reversed}), 0);
    for (int i = 0; i < 50; i++) {
        ASSERT_EQ(taunt(AI_MESSAGE_TYPE_RUN), -1);
    }
    // A range whose end is below its start gives no taunt (move: 110 to 105).
    critter.data.critter.combat.aiPacket = 2;
    EXPECT_EQ(taunt(AI_MESSAGE_TYPE_MOVE), -1);
    // Shows that this critter can taunt, so each refusal below comes from the one thing changed
    // before it.
    EXPECT_EQ(taunt(AI_MESSAGE_TYPE_RUN), 0);

    critter.data.critter.combat.results = 0x80;
    EXPECT_EQ(taunt(AI_MESSAGE_TYPE_RUN), -1);
    critter.data.critter.combat.results = 0x1;
    EXPECT_EQ(taunt(AI_MESSAGE_TYPE_RUN), -1);
    // Cleared again so that only the switch can cause the next refusal; likewise the switch goes
    // back on before the pid changes to another type.
    critter.data.critter.combat.results = 0;
    config_set_value(&game_config, "preferences", "combat_taunts", 0);
    EXPECT_EQ(taunt(AI_MESSAGE_TYPE_RUN), -1);
    config_set_value(&game_config, "preferences", "combat_taunts", 1);
    critter.pid = 0x2000005;
    EXPECT_EQ(taunt(AI_MESSAGE_TYPE_RUN), -1);
}

TEST_F(AiPackets, TauntsShowInThePacketsColoursUnlessATextIsUp)
{
    AiPacketSpec packet = guard_packet();
    packet.font = 104;
    packet.color = 61;
    packet.outline_color = 7;
    ASSERT_EQ(start({packet}), 0);
    std::snprintf(attack_str, sizeof(attack_str), "charge");
    std::snprintf(target_str, sizeof(target_str), "ouch");
    // The first three kinds show attack_str, the last two target_str.
    for (int kind = 0; kind < 5; kind++) {
        ai_print_msg(&critter, kind);
    }
    const std::vector<std::string> shown = {"charge", "charge", "charge", "ouch", "ouch"};
    EXPECT_EQ(floating.texts, shown);
    EXPECT_EQ(floating.font, 104);
    EXPECT_EQ(floating.color, 61);
    EXPECT_EQ(floating.outline, 7);
    floating.count = 1;
    // With a text already up the call still returns 0, but nothing is added to the five shown.
    EXPECT_EQ(ai_print_msg(&critter, 0), 0);
    EXPECT_EQ(floating.texts.size(), 5u);

    // A taunt reached by its sequence shows the text chosen when it was queued.
    floating.count = 0;
    ASSERT_EQ(register_begin(ANIMATION_REQUEST_RESERVED), 0);
    ASSERT_EQ(combatai_msg_at(&critter, 3, AI_MESSAGE_TYPE_ATTACK, 0), 0);
    // Ending the sequence, instead of abandoning it as taunt() does, lets it run and reach the
    // taunt, which becomes the sixth text.
    ASSERT_EQ(register_end(), 0);
    ASSERT_EQ(floating.texts.size(), 6u);
    // The draw takes both ends of the attack range, whose last message is the first of the misses: whatever
    // the generator gives, the text is the attack buffer's new one.
    EXPECT_EQ(floating.texts.back(), std::string(attack_str));
    EXPECT_NE(floating.texts.back(), "charge");
}

} // namespace
