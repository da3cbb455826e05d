// Art identifiers, list files, aliases, head fidgets and file names, read from generated art trees.
#include "game/world/art.h"
#include "game/base/game_shared.h"

#include <gtest/gtest.h>

#include <string>

#include "game/shell/gconfig.h"
#include "plib/vxw/memory.h"
#include "game/shell/game.h"
#include "support/art_writer.h"
#include "support/db_fixture.h"
#include "support/debug_capture.h"

using namespace drovane;
using namespace drovane::test;

namespace {

// Master data in one database, critter art in a second one, as the game opens them.
class ArtTest : public testing::Test {
protected:
    // Prepares the tree without writing it, so a test can change the lists first and then call
    // open() or init().
    void SetUp() override
    {
        ASSERT_TRUE(config_init(&game_config));
        tree = default_art_tree();
    }
    void TearDown() override
    {
        // Runs after each test, including those where art_init() failed or was not called.
        art_exit();
        critter_db_handle = DB_INVALID;
        config_exit(&game_config);
    }

    // Writes the tree (critter list into the critter database) and opens both.
    void open()
    {
        ArtTree master = tree;
        // The master database gets a decoy critter list. If the critter list were read from there,
        // the totals and names checked by the tests would not match.
        master.lists[1] = { "not-the-critters" };
        ASSERT_TRUE(write_art_tree(db, master));
        ASSERT_TRUE(critters.patch("art/critters/critters.lst", art_list_text(tree.lists[1])));
        DB_DATABASE* critter_db = critters.open();
        ASSERT_NE(critter_db, DB_INVALID);
        critter_db_handle = critter_db;
        master_db = db.open();
        ASSERT_NE(master_db, DB_INVALID);
        // The master must be the current database, because art_init() reads the other lists from
        // it and the tests expect it to be current afterwards.
        ASSERT_EQ(db_select(master_db), 0);
    }

    // Writes the tree and starts the art system; changes to the tree after this call have no
    // effect.
    void init()
    {
        open();
        ASSERT_EQ(art_init(), 0);
    }

    // Turns a null name into the text "(null)", so that refused FIDs can be compared and printed
    // like the others.
    std::string name(int fid)
    {
        char* text = art_get_name(fid);
        return text == nullptr ? "(null)" : text;
    }

    ArtTree tree;
    DbFixture critters;
    DbFixture db;
    DB_DATABASE* master_db = DB_INVALID;
    DebugCapture log;
};

TEST_F(ArtTest, InitReadsAllElevenListsAndTheirExtras)
{
    // The blank tile is found by the name GRID001.FRM, placed last here so that its index 3
    // differs from any default of 0; blank.frm at index 1 must not be taken for it.
    tree.lists[4] = { "floor.frm", "blank.frm", "other.frm", "GRID001.FRM" };
    init();
    const int totals[11] = { 2, 4, 1, 1, 4, 1, 1, 1, 1, 1, 1 };
    for (int type = 0; type < 11; type++)
        EXPECT_EQ(art_total(type), totals[type]) << type;
    EXPECT_EQ(art_total(11), 0);
    EXPECT_EQ(art_total(-1), 0);
    EXPECT_EQ(art_shelm_person_nums[0], 0);
    EXPECT_EQ(art_shelm_person_nums[1], 1);
    EXPECT_EQ(art_mapper_blank_tile, 3);
    // Critter 2 is listed as "mamtnt,1": the number after the comma is the critter whose files it
    // borrows, and the base name below comes without it.
    EXPECT_EQ(art_alias_num(2), 1);
    EXPECT_EQ(art_alias_num(3), 0); // no comma: art_shelm_guy_num at start-up
    EXPECT_EQ(art_alias_num(4), -1);
    // No cache size is configured here, so the default of 8 MB applies.
    EXPECT_EQ(art_cache.maxSize, 8 << 20);
    EXPECT_EQ(db_current(), master_db);

    char buffer[16];
    EXPECT_EQ(art_get_base_name(1, 2, buffer), 0);
    EXPECT_STREQ(buffer, "mamtnt");
    EXPECT_EQ(art_get_base_name(1, 4, buffer), -1);
    EXPECT_EQ(art_get_base_name(11, 0, buffer), -1);
    EXPECT_STREQ(art_dir(8), "heads");
    EXPECT_EQ(art_dir(11), nullptr);

    EXPECT_EQ(art_get_disable(3), 0);
    art_toggle_disable(3);
    EXPECT_EQ(art_get_disable(3), 1);
    EXPECT_EQ(art_get_disable(2), 0);
    // A type outside the list range has to be ignored; the call just has to return without harm.
    art_toggle_disable(-2);
}

// The value is in megabytes. Zero, negative and oversized values fall back to 8 MB; 100000 MB
// would not fit in a 32-bit byte count.
TEST_F(ArtTest, CacheSizeFromTheConfiguration)
{
    struct Case {
        const char* value;
        int bytes;
    } cases[] = { { "1", 1 << 20 }, { "0", 8 << 20 }, { "-3", 8 << 20 }, { "100000", 8 << 20 } };
    open();
    for (const Case& c : cases) {
        ASSERT_TRUE(config_set_string(&game_config, "system", "art_cache_size", c.value));
        ASSERT_EQ(art_init(), 0);
        EXPECT_EQ(art_cache.maxSize, c.bytes) << c.value;
        // Each pass starts the art system anew, so it has to be shut down before the next size is
        // tried.
        art_exit();
    }
}

// A name ends at a space, comma, semicolon or tab and is cut to 12 characters. The last line
// counts even without a line break.
TEST_F(ArtTest, ListLinesAreCutAtTheirFirstSeparator)
{
    ASSERT_TRUE(db.patch("lists/a.lst", "foo.frm ; note\nbar.frm,3\nbaz\tx\nabcdefghijklmnop.frm\nlast.frm"));
    ASSERT_NE(db.open(), DB_INVALID);
    char* names = nullptr;
    int count = 0;
    ASSERT_EQ(art_read_lst("lists\\a.lst", &names, &count), 0);
    ASSERT_EQ(count, 5);
    const char* expected[] = { "foo.frm", "bar.frm", "baz", "abcdefghijkl", "last.frm" };
    // The names lie in one block, 13 bytes apart: 12 characters and the terminator. The caller
    // frees that block as a whole.
    for (int i = 0; i < 5; i++)
        EXPECT_STREQ(names + i * 13, expected[i]) << i;
    mem_free(names);
    EXPECT_EQ(art_read_lst("lists\\missing.lst", &names, &count), -1);
}

TEST_F(ArtTest, InitFailsOnAMissingOrEmptyList)
{
    tree.lists[7].clear();
    open();
    // Drops whatever was logged while the databases were opened, so the message found below comes
    // from art_init().
    log.clear();
    EXPECT_EQ(art_init(), -1);
    EXPECT_NE(log.text().find("art_read_lst failed in art_init\n"), std::string::npos);
    // A failed start must also leave the master database selected.
    EXPECT_EQ(db_current(), master_db);
}

// In the plain case the first letter is 'a' without a weapon and otherwise counts from 'd', so
// weapon 3 gives 'f'; the second counts from 'a' by animation. Codes 38 to 47 need a weapon and
// count from 'c': 47 with weapon 10 gives "ml". Codes 48 to 73 count from 'a' after an 'r', except
// 64, which is "na". Weapon codes outside 0 to 10 are refused.
TEST_F(ArtTest, CodeLetters)
{
    struct Case {
        int anim, weapon;
        const char* letters; // null: none
    } cases[] = {
        { 0, 0, "aa" }, { 0, 3, "fa" }, { 1, 1, "db" }, { 13, 0, "an" }, { 13, 2, "ee" }, { 18, 1, "dm" },
        { 18, 4, "gm" }, { 18, 2, "as" }, { 19, 5, "at" }, { 20, 7, "ba" }, { 35, 0, "bp" }, { 36, 0, "ch" },
        { 37, 0, "cj" }, { 38, 0, nullptr }, { 38, 1, "dc" }, { 47, 10, "ml" }, { 64, 0, "na" }, { 48, 0, "ra" },
        { 73, 0, "rz" }, { 74, 0, nullptr }, { 255, 0, nullptr }, { 0, 11, nullptr }, { 0, -1, nullptr },
    };
    for (const Case& c : cases) {
        // Each case starts from placeholder letters, so a result left over from the previous case
        // cannot pass.
        char first = '?', second = '?';
        int result = art_get_code(c.anim, c.weapon, &first, &second);
        if (c.letters == nullptr) {
            EXPECT_EQ(result, -1) << c.anim << "/" << c.weapon;
        } else {
            EXPECT_EQ(result, 0) << c.anim << "/" << c.weapon;
            EXPECT_EQ(std::string() + first + second, c.letters) << c.anim << "/" << c.weapon;
        }
    }
}

// For critters, the field from bit 28 picks the extension: 0 gives .frm and 3 gives .fr2, one less
// than the field. For heads, the weapon field carries the fidget number, as in eldernf2.
TEST_F(ArtTest, FileNamesOfFids)
{
    init();
    struct Case {
        int fid;
        const char* path;
    } cases[] = {
        { art_id(1, 0, 0, 0, 0), "art\\critters\\hmjmpsaa.frm" },
        { art_id(1, 0, 0, 0, 0) | (3 << 28), "art\\critters\\hmjmpsaa.fr2" },
        { art_id(1, 0, 0, 0, 0) | (1 << 28), "art\\critters\\hmjmpsaa.fr0" },
        { art_id(1, 3, 1, 4, 0), "art\\critters\\mratgb.frm" },
        // Aliased animations of "mamtnt,1" name critter 1's file.
        { art_id(1, 2, 27, 0, 0), "art\\critters\\hfjmpsbh.frm" },
        { art_id(1, 2, 64, 0, 0), "art\\critters\\hfjmpsna.frm" },
        { art_id(1, 2, 28, 0, 0), "art\\critters\\mamtntbi.frm" },
        { art_id(1, 0, 38, 0, 0), nullptr },
        { art_id(1, 0, 38, 1, 0), "art\\critters\\hmjmpsdc.frm" },
        { art_id(8, 0, 4, 2, 0), "art\\heads\\eldernf2.frm" },
        { art_id(8, 0, 0, 0, 0), "art\\heads\\eldergv.frm" },
        { art_id(8, 0, 11, 0, 0), "art\\heads\\elderbp.frm" },
        { art_id(8, 0, 12, 0, 0), nullptr },
        { art_id(0, 1, 0, 0, 0), "art\\items\\rock.frm" },
        { art_id(0, 2, 0, 0, 0), nullptr },
        { art_id(10, 0, 0, 0, 0), "art\\devivaru\\skill.frm" },
        { 11 << 24, nullptr },
        { -1, nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(name(c.fid), c.path == nullptr ? "(null)" : c.path) << std::hex << c.fid;

    // Resolving an alias swaps the critter index, 2 for 1 here, and keeps animation, weapon and
    // direction. Animation 31 is not aliased, and items have no aliases.
    EXPECT_EQ(art_alias_fid(art_id(1, 2, 30, 3, 0) | (2 << 28)), art_id(1, 1, 30, 3, 0) | (2 << 28));
    EXPECT_EQ(art_alias_fid(art_id(1, 2, 31, 0, 0)), -1);
    EXPECT_EQ(art_alias_fid(art_id(0, 0, 30, 0, 0)), -1);
}

// Entries holding a path separator, "..", a colon or a leading "@" yield no name but keep their
// place in the list, so ok.frm is still index 1.
TEST_F(ArtTest, ListEntriesAndAliasesThatPointOutsideAreRefused)
{
    tree.lists[0] = { "..\\x.frm", "ok.frm", "a/b.frm", "..", "c:x.frm", "@h.frm" };
    tree.lists[1] = { "hmjmps", "hfjmps", "mrat,99", "mrat2,-1" };
    init();
    EXPECT_EQ(name(art_id(0, 0, 0, 0, 0)), "(null)");
    EXPECT_EQ(name(art_id(0, 1, 0, 0, 0)), "art\\items\\ok.frm");
    for (int index = 2; index < 6; index++)
        EXPECT_EQ(name(art_id(0, index, 0, 0, 0)), "(null)") << index;
    EXPECT_EQ(art_exists(art_id(0, 0, 0, 0, 0)), 0);
    // The alias targets 99 and -1 lie outside the four critters. That blocks the aliased animation
    // 29, while animation 0 uses the critter's own name and still works.
    for (int index : { 2, 3 }) {
        EXPECT_EQ(name(art_id(1, index, 29, 0, 0)), "(null)");
        EXPECT_EQ(art_alias_fid(art_id(1, index, 29, 0, 0)), -1);
        EXPECT_EQ(name(art_id(1, index, 0, 0, 0)), index == 2 ? "art\\critters\\mrataa.frm" : "art\\critters\\mrat2aa.frm");
    }
}

TEST_F(ArtTest, DirectionFilesOfCritterAnimationsTwentyToThirtyFive)
{
    init();
    // Critter 3 is "mrat"; its files live in the critter database only.
    EXPECT_EQ(fid_direction(art_id(1, 3, 20, 0, 3)), 0);

    // The content does not matter, as the lookup just tests whether the file exists. With .fr0
    // alone, direction 3 falls back to field value 1; once .fr2 exists, its own value 3 is
    // returned.
    ASSERT_TRUE(critters.patch("art/critters/mratba.fr0", std::vector<uint8_t>(62, 0)));
    EXPECT_EQ(fid_direction(art_id(1, 3, 20, 0, 3)), 1);
    ASSERT_TRUE(critters.patch("art/critters/mratba.fr2", std::vector<uint8_t>(62, 0)));
    EXPECT_EQ(fid_direction(art_id(1, 3, 20, 0, 3)), 3);
    EXPECT_EQ(db_current(), master_db);
    // Code 33 and codes outside 20 to 35 always name the one file.
    ASSERT_TRUE(critters.patch("art/critters/mratbn.fr2", std::vector<uint8_t>(62, 0)));
    EXPECT_EQ(fid_direction(art_id(1, 3, 33, 0, 3)), 0);
    EXPECT_EQ(fid_direction(art_id(1, 3, 19, 0, 3)), 0);

    // Built by hand so that the direction bits are exactly those added below: critter type,
    // animation 20, index 3.
    const int walk = (1 << 24) | (20 << 16) | 3; // direction field 0
    EXPECT_EQ(art_exists(walk | (1 << 28)), 1);
    // Field 0 names mratba.frm, which was not written; having direction files does not make the
    // plain file exist.
    EXPECT_EQ(art_exists(walk), 0);
    EXPECT_EQ(art_fid_valid(walk | (3 << 28)), 1);
    EXPECT_EQ(art_fid_valid(walk | (4 << 28)), 0);
    EXPECT_EQ(db_current(), master_db);
    ASSERT_TRUE(db.patch("art/items/sword.frm", std::vector<uint8_t>(62, 0)));
    EXPECT_EQ(art_exists(art_id(0, 0, 0, 0, 0)), 1);
    EXPECT_EQ(art_exists(art_id(0, 1, 0, 0, 0)), 0);
}

// The numbers after a head's name are the fidget counts for animations 1, 4 and 7, in that order.
// Missing numbers count as 0, and a semicolon ends the list: "odd,5;x" gives 5 for the first and 0
// for the second.
TEST_F(ArtTest, HeadFidgets)
{
    tree.lists[8] = { "elder,2,3,1", "kid", "odd,5;x" };
    init();
    struct Case {
        int fid, count;
    } cases[] = {
        { art_id(8, 0, 1, 0, 0), 2 }, { art_id(8, 0, 4, 0, 0), 3 }, { art_id(8, 0, 7, 0, 0), 1 },
        { art_id(8, 0, 2, 0, 0), 0 }, { art_id(8, 1, 1, 0, 0), 0 }, { art_id(8, 2, 1, 0, 0), 5 },
        { art_id(8, 2, 4, 0, 0), 0 }, { art_id(8, 3, 1, 0, 0), 0 }, { art_id(0, 0, 1, 0, 0), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(art_head_fidgets(c.fid), c.count) << std::hex << c.fid;
}

} // namespace
