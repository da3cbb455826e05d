// The play-through's leg of the character editor: a new character created from the selection screen (a
// name typed, statistics and skills changed, two traits), the game on the sample map, experience for
// two levels, the character key with its perk dialog, and the quit box.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "game/rules/critter.h"
#include "game/rules/perk.h"
#include "game/rules/skill.h"
#include "game/rules/stat.h"
#include "game/rules/trait.h"
#include "game/screens/editor.h"
#include "game/screens/editor_local.h"
#include "game/world/map.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "plib/vxw/vcr.h"
#include "support/playthrough.h"

using namespace drovane;
using namespace drovane::test;

namespace {

constexpr int16_t KEY_A = 4;
constexpr int16_t KEY_C = 6;
constexpr int16_t KEY_E = 8;
constexpr int16_t KEY_K = 14;
constexpr int16_t KEY_L = 15;
constexpr int16_t KEY_N = 17;
constexpr int16_t KEY_O = 18;
constexpr int16_t KEY_Q = 20;
constexpr int16_t KEY_R = 21;
constexpr int16_t KEY_S = 22;
constexpr int16_t KEY_T = 23;
constexpr int16_t KEY_V = 25;
constexpr int16_t KEY_W = 26;
constexpr int16_t KEY_Y = 28;
constexpr int16_t KEY_ENTER = 40;

struct Seen {
    std::string name;
    int strength = -1;
    int luck = -1;
    int agility = -1;
    int perception = -1;
    int tags[4] = {-1, -1, -1, -1};
    int traits[2] = {-1, -1};
    int level = -1;
    int perks = -1;
    bool perk_owed = true;
};

TEST(PlaythroughEditor, CreateACharacterThenLevelUpAndTakeAPerk)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    // The plus and minus of statistic k are at (149, row) and (149, row + 11) of the editor at (0, 0).
    const int rows[7] = {37, 70, 103, 136, 169, 202, 235};
    play.key(30, KEY_N).key(80, KEY_C);
    play.key(100, KEY_N).key(110, KEY_V).key(112, KEY_E).key(114, KEY_R).key(116, KEY_A).key(120, KEY_ENTER);
    play.plan().point(130, 157, rows[0] + 11 + 6).click(131);
    // A click waits a few passes after the pointer moves, so the button under it has seen it arrive.
    // The six points: luck, perception and endurance once, agility three times.
    const int raised[6] = {6, 1, 2, 5, 5, 5};
    for (int i = 0; i < 6; i++) {
        play.plan().point(136 + 10 * i, 157, rows[raised[i]] + 6).click(140 + 10 * i);
    }
    // Tag marks of skills 0, 3 and 8; trait marks 2 (left column) and 9 (right column).
    const int skills[3] = {0, 3, 8};
    for (int i = 0; i < 3; i++) {
        play.plan().point(200 + 10 * i, 352, 26 + skills[i] * 10 + 5).click(204 + 10 * i);
    }
    play.plan().point(230, 28, 352 + 2 * 12 + 5).click(234);
    play.plan().point(240, 303, 352 + 1 * 12 + 5).click(244);
    play.key(260, KEY_ENTER);
    // On the map: the character key; the perk dialog opens and Enter takes its first perk; Enter is Done.
    // An Enter within the double-click time of the one that closed the dialog would be the dialog's.
    play.key(400, KEY_C).key(420, KEY_ENTER).key(460, KEY_ENTER);
    play.key(490, KEY_Q, true).key(500, KEY_Y).key(550, Playthrough::KEY_ESCAPE);

    Seen created;
    Seen grown;
    bool given = false;
    play.observe([&] {
        if (obj_dude == nullptr || std::strcmp(map_data.name, "S13ENT.MAP") != 0 || edit_win != -1) {
            return;
        }
        auto see = [](Seen& s) {
            s.name = critter_name(obj_dude);
            s.strength = pc_proto.data.baseStats[STAT_STRENGTH];
            s.luck = pc_proto.data.baseStats[STAT_LUCK];
            s.agility = pc_proto.data.baseStats[STAT_AGILITY];
            s.perception = pc_proto.data.baseStats[STAT_PERCEPTION];
            skill_get_tags(s.tags, 4);
            trait_get(&s.traits[0], &s.traits[1]);
            s.level = stat_pc_get(PC_STAT_LEVEL);
            s.perks = 0;
            for (int p = 0; p < PERK_COUNT; p++) {
                s.perks += perk_level(p);
            }
            s.perk_owed = free_perk;
        };
        if (!given) {
            see(created);
            // Experience as a script's reward gives it: enough for level 3.
            stat_pc_add_experience(3000);
            given = true;
        } else if (vcr_counter < 480) {
            // Before the quit box, which resets the player.
            see(grown);
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_EQ(created.name, "vera");
    EXPECT_EQ(created.strength, 4);
    EXPECT_EQ(created.luck, 6);
    EXPECT_EQ(created.agility, 8);
    EXPECT_EQ(created.perception, 6);
    EXPECT_EQ(created.tags[0], 0);
    EXPECT_EQ(created.tags[1], 3);
    EXPECT_EQ(created.tags[2], 8);
    EXPECT_EQ(created.traits[0], 2);
    EXPECT_EQ(created.traits[1], 9);
    EXPECT_EQ(created.perks, 0);
    EXPECT_GE(grown.level, 3);
    EXPECT_EQ(grown.perks, 1);
    EXPECT_FALSE(grown.perk_owed);
}

// The editor's file window in the game as started (its patch directory's bitmap on): a character saved there,
// then copied in the patch directory under another name while the game runs, is offered by the load list and
// loads back after the character was erased.
TEST(PlaythroughEditor, ACharacterFileCopiedInWhileTheGameRunsLoads)
{
    Playthrough play;
    ASSERT_TRUE(play.built());
    play.key(30, KEY_N).key(80, KEY_C);
    // The name "kestrelwynn", then strength raised three times.
    play.key(100, KEY_N);
    const int16_t name[11] = {KEY_K, KEY_E, KEY_S, KEY_T, KEY_R, KEY_E, KEY_L, KEY_W, KEY_Y, KEY_N, KEY_N};
    for (int i = 0; i < 11; i++) {
        play.key(104 + 2 * i, name[i]);
    }
    play.key(130, KEY_ENTER);
    for (int i = 0; i < 3; i++) {
        play.plan().point(140 + 6 * i, 157, 37 + 6).click(142 + 6 * i);
    }
    // Saved as "kestrel" (Enter closes the box that says so), copied to "abcdefgh" (whose bit of the bitmap no
    // other file sets), erased, and the copy loaded: the first of the list.
    play.key(170, KEY_O).key(176, KEY_S);
    for (int i = 0; i < 7; i++) {
        play.key(180 + 2 * i, name[i]);
    }
    // Each key that follows the same key across a box's end comes after the double-click time.
    play.key(196, KEY_ENTER).key(236, KEY_ENTER);
    play.key(260, KEY_O).key(266, KEY_E).key(272, KEY_Y).key(280, Playthrough::KEY_ESCAPE);
    play.key(290, KEY_O).key(296, KEY_L).key(308, KEY_ENTER);
    play.key(330, Playthrough::KEY_ESCAPE).key(370, Playthrough::KEY_ESCAPE).key(410, Playthrough::KEY_ESCAPE);

    bool copied = false;
    std::string erased;
    std::string loaded;
    int strength = -1;
    play.observe([&] {
        if (edit_win == -1 || obj_dude == nullptr) {
            return;
        }
        if (vcr_counter >= 245 && !copied) {
            std::ifstream in("data/kestrel.GCD", std::ios::binary);
            std::ofstream out("data/abcdefgh.GCD", std::ios::binary);
            out << in.rdbuf();
            copied = in.good() && out.good();
        } else if (vcr_counter >= 285 && vcr_counter < 290) {
            erased = critter_name(obj_dude);
        } else if (vcr_counter >= 320 && vcr_counter < 325) {
            loaded = critter_name(obj_dude);
            strength = pc_proto.data.baseStats[STAT_STRENGTH];
        }
    });
    EXPECT_EQ(play.run(), 0);
    EXPECT_FALSE(play.overran()) << play.waits();
    EXPECT_TRUE(copied);
    EXPECT_NE(erased, "kestrelwynn");
    EXPECT_EQ(loaded, "kestrelwynn");
    EXPECT_EQ(strength, 8);
}

} // namespace
