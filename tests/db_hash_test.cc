// The patch-directory bitmap, which switches on for the rest of the process, so it lives in its own test
// program (db_hooks_test checks it off before anything turns it on).
#include "plib/db/db.h"
#include "plib/db/db_internal.h"
#include "support/db_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace drovane;
using namespace drovane::test;

TEST(DbHash, BitmapSparesHostLookupsUntilRebuilt)
{
    DbFixture fx;
    db_enable_hash_table();
    fx.archive.add("ART\\LATE.FRM", "archive copy");
    ASSERT_TRUE(fx.patch("art/deep/early.frm", "loose early"));
    ASSERT_NE(fx.open(), DB_INVALID);

    dir_entry_s e {};
    // Files anywhere below the patch directory are in the bitmap by their bare names.
    ASSERT_EQ(db_dir_entry("art\\deep\\early.frm", &e), 0);
    EXPECT_EQ(e.flags, 4);
    // A file dropped in afterwards stays behind the archive until the bitmap is rebuilt.
    ASSERT_TRUE(fx.patch("art/late.frm", "loose late"));
    ASSERT_EQ(db_dir_entry("art\\late.frm", &e), 0);
    EXPECT_EQ(e.flags, 0x28);
    EXPECT_EQ(db_reset_hash_tables(), 0);
    ASSERT_EQ(db_dir_entry("art\\late.frm", &e), 0);
    EXPECT_EQ(e.flags, 4);

    // Files written through the database are marked as they are created.
    ASSERT_TRUE(write_file(fx.dir.join("patch/save/.keep"), std::string()));
    DB_FILE* f = db_fopen("save\\new.sav", "wb");
    ASSERT_NE(f, nullptr);
    db_fputs("saved", f);
    db_fclose(f);
    f = db_fopen("save\\new.sav", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), bytes_of("saved"));
    db_fclose(f);
    EXPECT_EQ(db_add_hash_entry("any\\path\\X.FRM", '\\'), 0);
    EXPECT_EQ(db_add_hash_entry(nullptr, '/'), -1);
}

TEST(DbHash, DatabaseWithoutPatchesHasNoBitmap)
{
    DbFixture fx;
    db_enable_hash_table();
    fx.archive.add("A.TXT", "a");
    ASSERT_NE(fx.open(false), DB_INVALID);
    EXPECT_EQ(db_add_hash_entry("A.TXT", '/'), -1);
    dir_entry_s e {};
    EXPECT_EQ(db_dir_entry("a.txt", &e), 0);
}

TEST(DbHash, WorkedExamplesSetTheirBits)
{
    // Bits of an empty patch directory's bitmap after one name each: h = product of the first ceil(L/2)
    // upper-cased characters as signed bytes, low 31 bits kept at each step, then the low 15 bits.
    DbFixture fx;
    db_enable_hash_table();
    ASSERT_TRUE(write_file(fx.dir.join("patch/.keep"), std::string()));
    ASSERT_NE(fx.open(), DB_INVALID);
    DB_DATABASE* db = db_current();
    struct Case {
        const char* path;
        int sep;
        int bit; // the hash
    } cases[] = {
        {"art/ab.frm", '/', 732},        // 'A' 'B' '.': 65 x 66 x 46 = 197340, low 15 bits 732
        {"art\\abc", '\\', 4290},       // L = 3 takes two characters: 65 x 66
        {"\xE9z", '/', 32745},           // a signed byte: 1 x -23 kept to 31 bits is 0x7FFFFFE9
        {"dir/", '/', 1},                // an empty base name
        {"PQRSTUVW.X", '/', 0},          // 80 x 81 x ... x 84: the low 31 bits of the running product
    };
    // The last row's bit, worked out the long way.
    uint32_t h = 1;
    for (const char* c = "PQRST"; *c != '\0'; c++) {
        h = (h * static_cast<uint32_t>(static_cast<int8_t>(*c))) & 0x7FFFFFFF;
    }
    cases[4].bit = static_cast<int>(h & 0x7FFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        memset(db->hash_table, 0, DB_HASH_TABLE_SIZE);
        ASSERT_EQ(db_add_hash_entry(c.path, c.sep), 0);
        for (int byte = 0; byte < DB_HASH_TABLE_SIZE; byte++) {
            int expected = byte == c.bit / 8 ? 1 << (c.bit % 8) : 0;
            ASSERT_EQ(db->hash_table[byte], expected) << byte;
        }
        int present = 0;
        ASSERT_EQ(db_get_hash_value(db, c.path, c.sep, &present), 0);
        EXPECT_EQ(present, 1);
    }
    // Case and the second half of the name do not matter.
    int present = 0;
    memset(db->hash_table, 0, DB_HASH_TABLE_SIZE);
    ASSERT_EQ(db_add_hash_entry("x/AB.FRM", '/'), 0);
    ASSERT_EQ(db_get_hash_value(db, "y/ab.xyz", '/', &present), 0);
    EXPECT_EQ(present, 1);
    ASSERT_EQ(db_get_hash_value(db, "y/ac.frm", '/', &present), 0);
    EXPECT_EQ(present, 0);
}

TEST(DbHash, FilesTheSaveHelperWritesOrMovesInAreFoundByLaterReads)
{
    DbFixture fx;
    db_enable_hash_table();
    fx.archive.add("MAPS\\AUTOMAP.DB", "archive copy");
    fx.archive.add("SAVES\\SLOT\\GAME.DAT", "archive copy");
    ASSERT_TRUE(write_file(fx.dir.join("patch/maps/.keep"), std::string()));
    ASSERT_TRUE(write_file(fx.dir.join("patch/new/GAME.DAT"), std::string("moved in")));
    ASSERT_TRUE(write_file(fx.dir.join("patch/saves/.keep"), std::string()));
    // The bitmap is filled before either file is where reads look for it.
    ASSERT_TRUE(write_file(fx.dir.join("patch/.keep"), std::string()));
    ASSERT_NE(fx.open(), DB_INVALID);
    ASSERT_EQ(db_reset_hash_tables(), 0);
    // GAME.DAT was marked by the fill; start from a bitmap that knows neither name.
    memset(db_current()->hash_table, 0, DB_HASH_TABLE_SIZE);

    // A host file written by its own module through the save helper.
    DbSaveFile save;
    ASSERT_TRUE(db_save_begin(&save, fx.dir.join("patch/maps/AUTOMAP.DB").c_str(), false));
    ASSERT_TRUE(db_save_write(&save, "drawn", 5));
    ASSERT_TRUE(db_save_commit(&save));
    DB_FILE* f = db_fopen("maps\\automap.db", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), bytes_of("drawn"));
    db_fclose(f);

    // A directory renamed into place: the files in it.
    ASSERT_EQ(db_save_move(fx.dir.join("patch/new").c_str(), fx.dir.join("patch/saves/slot").c_str()), 0);
    f = db_fopen("saves\\slot\\game.dat", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), bytes_of("moved in"));
    db_fclose(f);
}

// A file put in the patch directory after the bitmap was filled (a character file copied in while the game
// runs) is offered by the file list, and the read of the name it offers finds it.
TEST(DbHash, AFileTheListOffersOpens)
{
    DbFixture fx;
    db_enable_hash_table();
    ASSERT_TRUE(write_file(fx.dir.join("patch/.keep"), std::string()));
    ASSERT_NE(fx.open(), DB_INVALID);
    ASSERT_EQ(db_reset_hash_tables(), 0);
    ASSERT_TRUE(fx.patch("KESTRELW.GCD", "copied in"));
    ASSERT_EQ(db_fopen("KESTRELW.GCD", "rb"), nullptr) << "the bitmap knew the name before the list";

    char** list = nullptr;
    ASSERT_EQ(db_get_file_list("*.GCD", &list, nullptr, 0), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0], "KESTRELW.GCD");
    DB_FILE* f = db_fopen(list[0], "rb");
    db_free_file_list(&list, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), bytes_of("copied in"));
    db_fclose(f);
}
