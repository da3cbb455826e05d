// Effect name builders and the volume of an effect by distance.
#include "game/sound/gsound.h"

#include "game/world/art.h"
#include "game/base/config.h"
#include "game/base/game_shared.h"
#include "game/shell/gconfig.h"
#include "game/shell/game.h"
#include "game/world/object.h"
#include "game/world/proto.h"
#include "support/art_writer.h"
#include "support/db_fixture.h"
#include "support/proto_writer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace drovane;
using namespace drovane::test;

namespace {

// The top byte picks the kind of prototype and the rest counts from 1 in that kind's list, so the
// items 1, 2 and 3 are gun.pro, crate.pro and plasma.pro in the order SetUp lists them. Reordering
// a list means changing these numbers too.
constexpr int kWeaponPid = 0x00000001;
constexpr int kItemPid = 0x00000002;
constexpr int kStrangeWeaponPid = 0x00000003;
constexpr int kDoorPid = 0x02000001;
constexpr int kWallPid = 0x03000001;

// Generated art lists and prototypes, read by the real art and prototype modules.
class GSoundNamesTest : public testing::Test {
protected:
    // All files are written before the database is opened, and the handle is stored before the art
    // and prototype modules start. The codes given here reappear as letters in the expected names:
    // 'p' as P, 'b' as B, 'm' as M.
    void SetUp() override
    {
        ASSERT_TRUE(config_init(&game_config));
        ASSERT_TRUE(config_set_string(&game_config, "system", "language", "english"));
        std::vector<std::string> lists[6];
        lists[0] = { "gun.pro", "crate.pro", "plasma.pro" };
        lists[1] = { "crit1.pro" };
        lists[2] = { "door.pro" };
        lists[3] = { "wall1.pro" };
        lists[4] = { "tile1.pro" };
        lists[5] = { "misc1.pro" };
        std::vector<std::pair<int, std::string>> texts[6];
        ASSERT_TRUE(write_art_tree(db, default_art_tree()));
        ASSERT_TRUE(write_proto_lists(db, lists));
        ASSERT_TRUE(write_proto_messages(db, "english", texts));

        ProtoFile gun = item_proto(kWeaponPid, 3);
        gun.weapon_sound = 'p';
        ASSERT_TRUE(write_proto(db, "gun.pro", gun));
        ProtoFile plasma = item_proto(kStrangeWeaponPid, 3);
        plasma.weapon_sound = 'z';
        // A damage type that is not an ordinary one here must override the target's material:
        // against the wall this weapon gives X where the gun gives S.
        plasma.subtype[3] = 5; // damage type
        ASSERT_TRUE(write_proto(db, "plasma.pro", plasma));
        ProtoFile crate = item_proto(kItemPid, 1);
        crate.material = 3;
        crate.sound_id = 'b';
        ASSERT_TRUE(write_proto(db, "crate.pro", crate));
        ProtoFile door;
        door.pid = kDoorPid;
        door.fid = 2 << 24;
        door.scenery_type = 0;
        door.scenery_data = { 1, 2 };
        door.sound_id = 'm';
        ASSERT_TRUE(write_proto(db, "door.pro", door));
        ProtoFile wall;
        wall.pid = kWallPid;
        wall.fid = 3 << 24;
        wall.material = 5;
        ASSERT_TRUE(write_proto(db, "wall1.pro", wall));

        DB_DATABASE* handle = db.open();
        ASSERT_NE(handle, DB_INVALID);
        critter_db_handle = handle;
        ASSERT_EQ(art_init(), 0);
        ASSERT_EQ(proto_init(), 0);

        // The objects are filled in by hand with just a prototype number and, where needed, an art
        // identifier whose top byte is the kind. The crate keeps identifier 0, which is kind 0, an
        // item.
        weaponObj.pid = kWeaponPid;
        strange.pid = kStrangeWeaponPid;
        wallObj.pid = kWallPid;
        wallObj.fid = 3 << 24;
        crateObj.pid = kItemPid;
        doorObj.pid = kDoorPid;
        doorObj.fid = 2 << 24;
        critter.fid = 1 << 24;
    }
    void TearDown() override
    {
        // Modules are closed in the reverse order of their start, and the handle is cleared before
        // the configuration goes.
        proto_exit();
        art_exit();
        critter_db_handle = DB_INVALID;
        config_exit(&game_config);
    }
    DbFixture db;
    Object weaponObj {};
    Object strange {};
    Object wallObj {};
    Object crateObj {};
    Object doorObj {};
    Object critter {};
};

TEST_F(GSoundNamesTest, FixedFormatNames)
{
    EXPECT_STREQ(gsnd_build_ambient_sfx_name("wind"), "A  WIND1");
    EXPECT_STREQ(gsnd_build_interface_sfx_name("butn"), "N  BUTN1");
    // The first argument picks the second letter (1 gives P, 0 gives A) and the next one the third
    // (0 gives O, 4 gives U). Names shorter than four letters are padded on the left, so "abc"
    // becomes " ABC".
    EXPECT_STREQ(gsnd_build_scenery_sfx_name(1, 0, "abc"), "SPO ABC1");
    EXPECT_STREQ(gsnd_build_scenery_sfx_name(0, 4, "lift"), "SAULIFT1");
    // An over-long name is cut at the buffer's end, never written past it.
    EXPECT_EQ(std::string(gsnd_build_ambient_sfx_name("averyveryverylongname")).size(), 12u);
    // Every builder shares one buffer.
    char* a = gsnd_build_ambient_sfx_name("x");
    // The second call returns the same address, so the first name is gone by then. A caller that
    // needs two names has to copy the first.
    EXPECT_EQ(a, gsnd_build_interface_sfx_name("y"));
}

// Reading "WHP2SXX1": W, then H for action 4, P from the weapon, digit 2 for hit mode 1, S for
// material 5, and a fixed ending. The target's letter appears only for action 4; the other actions
// put X there even when a wall is passed.
TEST_F(GSoundNamesTest, WeaponNames)
{
    struct Case {
        int action;
        bool weapon;
        int hitMode;
        Object* target;
        const char* expect;
    } cases[] = {
        { 4, true, 1, &wallObj, "WHP2SXX1" },  // hit a wall of material 5
        { 4, true, 1, &crateObj, "WHP2WXX1" }, // material 3
        { 4, true, 2, &critter, "WHP1FXX1" },
        { 4, true, 4, nullptr, "WHP1XXX1" },
        { 0, true, 1, &wallObj, "WRP1XXX1" },  // ready: digit 1, no target letter
        { 1, true, 3, &wallObj, "WAP2XXX1" },
        { 2, true, 3, nullptr, "WOP1XXX1" },
        { 3, true, 0, nullptr, "WFP1XXX1" },
        { 4, false, 1, &wallObj, "WH" },       // no weapon: the code 0 ends the name
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(gsnd_build_weapon_sfx_name(c.action, c.weapon ? &weaponObj : nullptr, c.hitMode, c.target),
            c.expect)
            << c.action << " " << c.hitMode;
    }
    EXPECT_STREQ(gsnd_build_weapon_sfx_name(4, &strange, 1, &wallObj), "WHZ2XXX1") << "damage type 5 hits as X";
    // Wall art over a crate's prototype: no material is read from the wrong kind of record.
    Object dressedCrate = crateObj;
    // The crate's own material 3 would give W and the wall's 5 would give S. The mismatch must
    // give neither, but the fallback F.
    dressedCrate.fid = wallObj.fid;
    EXPECT_STREQ(gsnd_build_weapon_sfx_name(4, &weaponObj, 1, &dressedCrate), "WHP2FXX1");
}

TEST_F(GSoundNamesTest, OpenNames)
{
    // The action gives the second letter: 0 is O, 1 is C, 2 is L and 3 is N. The last letter is
    // the prototype's sound code, or A where none can be read.
    EXPECT_STREQ(gsnd_build_open_sfx_name(&doorObj, 0), "SODOORSM");
    EXPECT_STREQ(gsnd_build_open_sfx_name(&doorObj, 1), "SCDOORSM");
    EXPECT_STREQ(gsnd_build_open_sfx_name(&crateObj, 2), "ILCNTNRB");
    Object lost {};
    // The scenery list has a single entry, so number 9 finds no prototype, yet a usable name must
    // still come back.
    lost.pid = 0x02000009;
    lost.fid = 2 << 24;
    EXPECT_STREQ(gsnd_build_open_sfx_name(&lost, 3), "SNDOORSA") << "a door without prototype";
    // Art of one kind over a prototype of another: the code is not read from the wrong kind of record.
    Object dressedDoor = doorObj;
    // The art decides the first part of the name, so a door with an item's art is named as a
    // container, and its own code M must not appear.
    dressedDoor.fid = crateObj.fid;
    EXPECT_STREQ(gsnd_build_open_sfx_name(&dressedDoor, 0), "IOCNTNRA");
    Object dressedCrate = crateObj;
    dressedCrate.fid = doorObj.fid;
    EXPECT_STREQ(gsnd_build_open_sfx_name(&dressedCrate, 0), "SODOORSA");
}

// The meaning of extra depends on the animation: 4 replaces the first letter with Z for animation
// 16 but changes nothing for 20, where 2 gives Y.
TEST_F(GSoundNamesTest, CharacterNamesTakeTheArtBaseAndAnimationLetters)
{
    struct Case {
        int index;  // critter list: hmjmps, hfjmps, mamtnt
        int weapon; // weapon code in the art identifier
        int anim;
        int extra;
        int codeWeapon; // weapon code the letters come from
        char first;     // replacement of the first letter, 0 for none
    } cases[] = {
        { 0, 0, 0, 0, 0, 0 },
        { 1, 0, 1, 7, 0, 0 },
        { 2, 4, 16, 0, 4, 0 },
        { 2, 4, 16, 4, 4, 'Z' },
        { 0, 0, 20, 2, 0, 'Y' },
        { 0, 0, 21, 3, 0, 'Z' },
        { 0, 0, 20, 4, 0, 0 },
        { 0, 3, 38, 5, 5, 0 }, // anim 38 takes its letters from extra's weapon
    };
    const char* bases[] = { "HMJMPS", "HFJMPS", "MAMTNT" };
    for (const Case& c : cases) {
        critter.fid = (1 << 24) | (c.weapon << 12) | c.index;
        char first = 0;
        char second = 0;
        // The expected letters come from the art module, not from literals, so the test checks how
        // the name is put together. For animation 38 they are asked for with weapon code 5,
        // although the critter's art holds 3.
        ASSERT_EQ(art_get_code(c.anim, c.codeWeapon, &first, &second), 0) << c.anim;
        std::string expect = std::string(bases[c.index]) + static_cast<char>(c.first != 0 ? c.first : std::toupper(first))
            + static_cast<char>(std::toupper(second));
        char* name = gsnd_build_character_sfx_name(&critter, c.anim, c.extra);
        ASSERT_NE(name, nullptr) << c.anim;
        EXPECT_EQ(std::string(name), expect) << c.anim << " " << c.extra;
    }
    // Only three critters are listed, so index 9 has no base name and the builder must return null
    // instead of a partial name.
    critter.fid = (1 << 24) | 9;
    EXPECT_EQ(gsnd_build_character_sfx_name(&critter, 0, 0), nullptr) << "beyond the list";
    critter.fid = (1 << 24) | (11 << 12);
    EXPECT_EQ(gsnd_build_character_sfx_name(&critter, 0, 0), nullptr) << "weapon code above 10";
}

// Volume is full up to the perception range, then falls in a straight line until twice that range.
// With perception 5, distance 9 is 4 beyond it: 32767 - 87376 / 5 = 15292. At distance 10 the
// fixed floor of 10922 applies, one less than the line would give. Perception 0 must go straight
// to the floor without a division by zero.
TEST(GSoundVolume, FallsWithDistanceBeyondPerception)
{
    struct Case {
        int distance;
        int perception;
        int volume;
    } cases[] = {
        { 0, 5, 32767 }, { 5, 5, 32767 }, { 6, 5, 28399 }, { 9, 5, 32767 - 4 * 21844 / 5 },
        { 10, 5, 10922 }, { 40, 5, 10922 }, { 0, 0, 32767 }, { 1, 0, 10922 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gsound_distance_volume(c.distance, c.perception), c.volume) << c.distance << " " << c.perception;
    }
    EXPECT_EQ(gsound_compute_relative_volume(nullptr), 32767);
    Object misc {};
    misc.fid = 5 << 24;
    EXPECT_EQ(gsound_compute_relative_volume(&misc), 32767) << "art types above scenery are never quieter";
}

} // namespace
